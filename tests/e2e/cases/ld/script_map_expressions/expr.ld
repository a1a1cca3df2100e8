/* Expressions as ld's map prints them: constants folded, each operation in parentheses, values
   computed again from the symbols' last values. */
MEMORY { text (rx) : ORIGIN = 0, LENGTH = 8K
  data (rw!x) : ORIGIN = 0x800100, LENGTH = 0x800 }
a1 = 1 + 2 * 3;
a2 = -a1;
a3 = !a1;
a4 = ~ a1;
a5 = MAX(a1, 4);
a6 = ALIGN(a1, 4);
a7 = a1 ? 1 : 2;
a8 = ORIGIN(text) + LENGTH(data);
a9 = 100;
a1 += 5;
a10 = ABSOLUTE(a9);
a11 = LOG2CEIL(a9);
a12 = CONSTANT(MAXPAGESIZE);
PROVIDE(a13 = 7);
PROVIDE(start = 7);
HIDDEN(a14 = 3);
a15 = a1 << 2 | 1 & 3;
a16 = 16K;
SECTIONS {
  .text : { *(.vectors) boot.o(.text) *(.text .text.*) . = ALIGN(2); x1 = .; LONG(0x1234) BYTE(a1) . += 4; FILL(0xab) . = . + 3; PROVIDE(x2 = .); } > text
  .data : AT(0x100) { *(.data) } > data
  .bss : { *(.bss) *(COMMON) } > data
  a17 = ADDR(.data) + SIZEOF(.data) + LOADADDR(.data);
  a18 = DEFINED(a1) ? a1 : 0;
}
