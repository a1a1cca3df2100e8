#!/bin/sh
# How the boot loader is built: compiled and linked in one step at the boot section.
avr-gcc $LDFLAGS -mmcu=atmega328p -Os -nostartfiles -Wl,--section-start=.text=0x7000 \
    -Wl,-Map=boot.map,--cref boot.S boot.c -o boot.elf
