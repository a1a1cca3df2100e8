; 9000 bytes of code and 2000 bytes of static data: more than an ATmega8 has (8 KB flash, 1 KB RAM)
        .text
        .global main
main:   .space  9000
        .section .bss,"aw",@nobits
buffer: .space  2000
