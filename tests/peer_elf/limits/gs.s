; A gs() code address (R_AVR_LO8_LDI_GS, R_AVR_HI8_LDI_GS) of `far', laid out at
; FAR bytes after main's 6 (an assembler --defsym): a linker stub from 128 KB on.
.text
.global main
main:
  ldi r30, lo8(gs(far))
  ldi r31, hi8(gs(far))
  ijmp
.section .text.far,"ax",@progbits
  .skip FAR
.global far
far:
  ret
