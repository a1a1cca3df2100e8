; Two functions that share a run of code; the second ends the code. -O moves the run into a
; mini procedure after the code, which is no part of the second function.
.macro run
  ldi r24, 1
  ldi r25, 2
  add r24, r25
  mov r18, r24
  eor r19, r19
  sub r18, r25
  lsl r18
  rol r19
.endm
.text
.global main
.type main, @function
main:
  rcall last
  run
  ret
.size main, .-main
.global last
.type last, @function
last:
  run
  inc r20
  run
  ret
.size last, .-last
