MEMORY
{
  text    (rx)   : ORIGIN = 0x7e00, LENGTH = 0x1fe
  version (rx)   : ORIGIN = 0x7ffe, LENGTH = 2
  data    (rw!x) : ORIGIN = 0x800100, LENGTH = 0x800
}
SECTIONS
{
  .text : { KEEP(*(.vectors)) *(.text*) . = ALIGN(8); _etext = .; } > text =0xff
  .data : { *(.data*) } > data AT> text
  .bss : { *(.bss*) *(COMMON) } > data
  .version : { KEEP(*(.version)) } > version
  ASSERT(SIZEOF(.text) < 8, "the boot loader is too large")
}
