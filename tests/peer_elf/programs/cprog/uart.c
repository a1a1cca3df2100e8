/* UART0 output for the peer programs: a stdio stream on the transmitter, polled. With
 * PEER_GPIOR_OUTPUT (compress.py, on devices without a UART) each byte goes to GPIOR0
 * instead, which the simulator front end prints (avrsim -p). */
#include <avr/io.h>
#include <stdio.h>
#include "uart.h"

#ifdef UDR0
#define UDR_ UDR0
#define UCSRA_ UCSR0A
#define UCSRB_ UCSR0B
#define UDRE_ UDRE0
#define TXEN_ TXEN0
#else
#define UDR_ UDR
#define UCSRA_ UCSRA
#define UCSRB_ UCSRB
#define UDRE_ UDRE
#define TXEN_ TXEN
#endif

static int put(char c, FILE *stream)
{
    (void)stream;
#ifdef PEER_GPIOR_OUTPUT
    GPIOR0 = c;
#else
    while (!(UCSRA_ & (1 << UDRE_)))
        ;
    UDR_ = c;
#endif
    return 0;
}

static FILE uart_stream = FDEV_SETUP_STREAM(put, NULL, _FDEV_SETUP_WRITE);
int uart_lines;  /* common with -fcommon: also declared in main.c */

void uart_init(void)
{
#ifndef PEER_GPIOR_OUTPUT
    UCSRB_ |= 1 << TXEN_;
#endif
    stdout = &uart_stream;
}

void uart_done(void)
{
    printf("lines %d\n", uart_lines);
    __asm__ volatile("cli\n\tsleep");
}
