; rjmp and rcall at 0x1000 to the absolute `target' (--defsym): R_AVR_13_PCREL.
.text
.global main
main:
  .skip 0x1000
  rjmp target
  rcall target
