; call to `target' minus 2 bytes: an undefined weak one is below 0, a --defsym one anywhere.
.text
.global main
.weak target
main:
  call target-2
