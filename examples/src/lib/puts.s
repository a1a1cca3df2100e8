; String output on the UART: print_str writes a NUL-terminated string from SRAM,
; puts does the same and ends the line, newline only ends it.

.module puts

.area text
.global print_str, puts, newline

; print_str(r25:r24 = string); clobbers r24, r25.
print_str:
        push    r28
        push    r29
        movw    r28, r24
next_char:
        ld      r24, Y+
        tst     r24
        breq    done
        rcall   uart_putc               ; another module: a relocated relative call
        rjmp    next_char
done:
        pop     r29
        pop     r28
        ret

; puts(r25:r24 = string): the string and a newline.
puts:
        rcall   print_str
; newline(): clobbers r24, r25.
newline:
        ldi     r24, '\n'
        jmp     uart_putc
