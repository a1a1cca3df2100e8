; The twins' body written in assembler: left as linked unless --compress-asm.
    .text
    .global asm_twin
    .type asm_twin, @function
asm_twin:
    ldi r30, lo8(g)
    ldi r31, hi8(g)
    ld r24, Z
    subi r24, -7
    st Z, r24
    ld r25, Z
    ldd r24, Z+1
    eor r24, r25
    std Z+1, r24
    ldd r25, Z+1
    ldd r24, Z+3
    add r24, r25
    std Z+2, r24
    ldd r25, Z+2
    ldd r24, Z+4
    sub r24, r25
    std Z+4, r24
    ldd r25, Z+4
    ldd r24, Z+5
    or r24, r25
    std Z+5, r24
    ldd r24, Z+5
    add r24, r24
    std Z+6, r24
    ldd r25, Z+6
    ldd r24, Z+7
    add r24, r25
    std Z+7, r24
    ret
    .size asm_twin, . - asm_twin
