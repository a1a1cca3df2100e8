SECTIONS {
  .text : { *(.text*)
    . = ALIGN(0x10000000);
  }
}
