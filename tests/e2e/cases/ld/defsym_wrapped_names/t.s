.text
.global main
main:
  call f
  ret
.global f
f:
  ldi r24, 1
  ret
