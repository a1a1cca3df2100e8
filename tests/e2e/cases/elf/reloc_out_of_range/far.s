; a branch and an rjmp to labels of another object too far away
        .text
        .global start
start:  brne    near_end
        rjmp    far_end
