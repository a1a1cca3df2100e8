; Commons whose definitions in two.s come with another size (x), the same size (y), weak (z).
        .comm x,4,1
        .comm y,2,1
        .comm z,2,1
        .text
        .global main
main:   lds r24, x
        lds r24, y
        lds r24, z
        ret
