; sbi to the I/O address `port' (--defsym): R_AVR_PORT5.
.text
.global main
main:
  sbi port, 3
