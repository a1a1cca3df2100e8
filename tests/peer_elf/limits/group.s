; A COMDAT group of two sections of which the vectors refer to one: --gc-sections keeps both,
; and drops the unreferenced .text.
.section .vectors,"ax",@progbits
  rjmp used
.section .text.used,"axG",@progbits,pair,comdat
.global used
used:
  ret
.section .text.unused,"axG",@progbits,pair,comdat
.global unused
unused:
  nop
  ret
.text
.global other
other:
  rjmp other
