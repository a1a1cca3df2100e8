        .data
        .global x
        .type x, @object
        .size x, 8
x:      .space 8
        .global y
        .type y, @object
        .size y, 2
y:      .space 2
        .weak z
        .type z, @object
        .size z, 4
z:      .space 4
