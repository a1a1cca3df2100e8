SECTIONS { .text : { *(.text*) . = . + grows; } grows = SIZEOF(.text) + 1; }
