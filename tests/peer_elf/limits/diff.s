; Assembled for relaxation: differences of code labels become R_AVR_DIFF8/16/32 whose fields
; hold the difference, which a link without relaxation leaves as it is.
.text
.global main
main:
  rjmp 1f
  nop
1: call main
  ret
end:
.data
  .byte end - 1b
  .word end - 1b
  .long end - 1b
