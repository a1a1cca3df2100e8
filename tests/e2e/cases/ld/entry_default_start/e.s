; ld's default entry for avr is the symbol start (not _start): the ELF header names it.
	.text
	.global main
main:	nop
	.global start
start:	ret
	.global _start
_start:	nop
	ret
