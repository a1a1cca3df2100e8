; A definition of `value' (weak unless STRONG) returning VALUE; with MAIN, a main that calls it.
.text
.ifdef MAIN
.global main
main:
  call value
  ret
.endif
.ifdef STRONG
.global value
.else
.weak value
.endif
value:
  ldi r24, VALUE
  ret
