SECTIONS
{
  .text 0x7e00 : { KEEP(*(.vectors)) *(.text*) } > text
  .version 0x7ffe : { KEEP(*(.version)) }
}
