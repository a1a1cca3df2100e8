; The reset vector's jump to the code in the boot section.
    .section .reset, "ax", @progbits
    jmp __vectors
