; An object's commons follow all of .bss as one block at the block's alignment; with SECOND,
; another object's .bss and block.
.text
.ifndef SECOND
.global main
main:
  ret
.section .bss
  .byte 0
.comm c4, 4, 4
.comm c1, 1
.else
.section .bss
  .byte 0
.comm c2, 2, 2
.comm c8, 3, 8
.endif
