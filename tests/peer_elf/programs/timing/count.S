; A cycle-counted wait in the manner of a pulse-width measurement: each pass of the three
; loops polls a pin and counts a 32-bit timeout down in exactly 10 cycles.
; uint32_t count_pulse(uint8_t mask, uint8_t state, uint32_t maxloops): the loops left when
; the pin left `state` again, 0 on a timeout. PB3 is high while it runs.
#include <avr/io.h>

    .text
    .global count_pulse
    .type count_pulse, @function
count_pulse:
    sbi _SFR_IO_ADDR(PORTB), 3
1:  in r25, _SFR_IO_ADDR(PIND)      ; a pulse in progress ends
    and r25, r24
    cp r25, r22
    brne 2f
    subi r18, 1
    sbc r19, r1
    sbc r20, r1
    sbc r21, r1
    brcc 1b
    rjmp 9f
2:  in r25, _SFR_IO_ADDR(PIND)      ; the pulse starts
    and r25, r24
    cp r25, r22
    breq 3f
    subi r18, 1
    sbc r19, r1
    sbc r20, r1
    sbc r21, r1
    brcc 2b
    rjmp 9f
3:  in r25, _SFR_IO_ADDR(PIND)      ; the pulse lasts
    and r25, r24
    cp r25, r22
    brne 4f
    subi r18, 1
    sbc r19, r1
    sbc r20, r1
    sbc r21, r1
    brcc 3b
9:  clr r18
    clr r19
    movw r20, r18
4:  movw r22, r18
    movw r24, r20
    cbi _SFR_IO_ADDR(PORTB), 3
    ret
    .size count_pulse, . - count_pulse
