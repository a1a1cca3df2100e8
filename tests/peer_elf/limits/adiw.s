; adiw and sbiw with the immediate `imm' (--defsym): R_AVR_6_ADIW.
.text
.global main
main:
  adiw r24, imm
  sbiw r30, imm
