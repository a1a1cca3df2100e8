; A conditional branch at 0x100 to the absolute `target' (--defsym): R_AVR_7_PCREL.
.text
.global main
main:
  .skip 0x100
  brne target
  nop
