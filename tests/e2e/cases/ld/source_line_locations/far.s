; A branch out of reach, in an assembler source with stabs: file:line, then the section.
        .text
        .global start
start:
        rjmp far
        rcall far
        breq far
        ret
        .section .text.far,"ax",@progbits
        .global far
        .space 6000
far:    ret
