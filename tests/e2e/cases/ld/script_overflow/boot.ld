MEMORY { text (rx) : ORIGIN = 0x7e00, LENGTH = 8 }
SECTIONS {
  .text : { KEEP(*(.vectors)) *(.text*) } > text
  .version : { KEEP(*(.version)) } > text
}
