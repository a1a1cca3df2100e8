; in and out at the I/O address `port' (--defsym): R_AVR_PORT6.
.text
.global main
main:
  in r24, port
  out port, r24
