; table_byte(i): byte i of a table kept in .text, read with LPM.
    .section .text
    .global table_byte
table_byte:
    ldi r30, lo8(table)
    ldi r31, hi8(table)
    add r30, r24
    adc r31, r1
    lpm r24, Z
    ret
table:
    .byte 0x0c, 0x94, 0x0e, 0x94, 0x08, 0x95, 0xff, 0xcf
