; A byte holding `val' (--defsym) and one holding the address of a variable: R_AVR_8.
.data
.global var
var: .byte 1
.text
.global main
main:
  .byte val
  .byte var
