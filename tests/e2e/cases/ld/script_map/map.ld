/* A boot loader's layout: regions with attributes, a load region, kept and provided symbols,
   data, fills and an assertion, and sections the script does not name (orphans). */
MEMORY
{
  text    (rx)   : ORIGIN = 0x7e00, LENGTH = 0x1fe
  version (rx)   : ORIGIN = 0x7ffe, LENGTH = 2
  data    (rw!x) : ORIGIN = 0x800100, LENGTH = 0x800
  spare   (rwxail) : ORIGIN = 0x900000, LENGTH = 16K
  plain          : ORIGIN = 0xa00000, LENGTH = 1M
}
boot_size = LENGTH(text) + LENGTH(version);
SECTIONS
{
  .text : {
    KEEP(*(.vectors))
    *(.text .text.*)
    . = ALIGN(8);
    _etext = .;
    BYTE(0x5a) SHORT(boot_size) LONG(ADDR(.data))
    FILL(0xa5a5)
    . += 3;
    PROVIDE(__unused = .);
    PROVIDE(start = 0);
  } > text =0xff
  text_end = . ;
  .data : { PROVIDE(__data_start = .); *(.data*) _edata = .; } > data AT> text
  __data_load_start = LOADADDR(.data);
  __data_load_end = __data_load_start + SIZEOF(.data);
  .bss : { *(.bss*) *(COMMON) __bss_end = . ; } > data
  .version : { KEEP(*(.version)) } > version
  /DISCARD/ : { *(.comment) *(.note*) }
  ASSERT(SIZEOF(.text) < 0x1fe, "the boot loader is too large")
  ASSERT(__data_load_end <= 0x7ffe, overlap)
}
