#!/bin/sh
# Each program compiled and linked in one step, as a quick build does; both must fail.
avr-gcc $LDFLAGS -mmcu=atmega328p -Os undefined.c -o undefined.elf
echo "status $?"
avr-gcc $LDFLAGS -mmcu=atmega8 -Os toobig.c -o toobig.elf
echo "status $?"
avr-gcc $LDFLAGS -mmcu=atmega328p -Os -flto ltoerror.c -o ltoerror.elf
echo "status $?"
