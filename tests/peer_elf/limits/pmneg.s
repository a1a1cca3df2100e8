; The negated word address of `target' in three LDIs: R_AVR_{LO8,HI8,HH8}_LDI_PM_NEG.
.text
.global main
main:
  ldi r24, lo8(-(pm(target)))
  ldi r25, hi8(-(pm(target)))
  ldi r26, hh8(-(pm(target)))
