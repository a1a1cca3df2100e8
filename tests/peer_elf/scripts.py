#!/usr/bin/env python3
"""Linker scripts (-T) against GNU ld: avr-gcc programs linked with -Wl,-T<script> by its ld and
by bkwlink (avr-gcc -B<dir>/, <dir>/ld being bkwlink) must give the same executable, byte for
byte, and the same -Map (but for MAP_UNMATCHED), or fail with the same messages and status and leave nothing; the boot loader is also
linked by bkwlink's own line (--script=), whose image must hold the same bytes. Scripts ld would
take but bkwlink refuses, and broken ones, must end with status 1, a message naming the script's
file and line, and no output.
Exits 77 (skip) without avr-gcc.

    scripts.py --linker L [--keep]"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# A boot loader at the top of a 32 KB flash: its code from 0x7e00, a version word in the last two
# bytes, data copied from flash and cleared bss by hand (no start-up files).
BOOT_C = r"""
#include <avr/io.h>
#include <avr/pgmspace.h>
const unsigned short version __attribute__((section(".version"), used)) = 0x0801;
static const char msg[] PROGMEM = "boot";
unsigned char buf[16];
unsigned char counter = 3;
extern unsigned char __data_start[], __data_end[], __bss_start[], __bss_end[];
extern const unsigned char __data_load_start[];
__attribute__((naked, section(".init9"))) void start(void);
void start(void) {
    asm volatile("clr r1");
    SP = RAMEND;
    for (unsigned char *p = __data_start; p != __data_end; ++p) *p = pgm_read_byte(__data_load_start + (p - __data_start));
    for (unsigned char *p = __bss_start; p != __bss_end; ++p) *p = 0;
    for (unsigned char i = 0; i < sizeof buf; ++i) buf[i] = pgm_read_byte(&msg[i & 3]) + counter;
    UDR0 = buf[3];
    asm volatile("jmp 0");
}
"""
BOOT_LD = """OUTPUT_FORMAT("elf32-avr","elf32-avr","elf32-avr")
OUTPUT_ARCH(avr:5)
MEMORY
{
  text    (rx)   : ORIGIN = 0x7e00, LENGTH = 0x1fe
  version (rx)   : ORIGIN = 0x7ffe, LENGTH = 2
  data    (rw!x) : ORIGIN = 0x800100, LENGTH = 0x800
}
SECTIONS
{
  .text :
  {
    *(.vectors)
    KEEP(*(.vectors))
    *(.progmem*)
    . = ALIGN(2);
    *(.init*)
    KEEP(*(.init9))
    *(.text)
    . = ALIGN(2);
    *(.text.*)
    _etext = . ;
  } > text
  .data :
  {
    PROVIDE (__data_start = .) ;
    *(.data)
    *(.data*)
    *(.rodata*)
    . = ALIGN(2);
    _edata = . ;
    PROVIDE (__data_end = .) ;
  } > data AT> text
  __data_load_start = LOADADDR(.data);
  __data_load_end = __data_load_start + SIZEOF(.data);
  .bss ADDR(.data) + SIZEOF (.data) : AT (ADDR (.bss))
  {
    PROVIDE (__bss_start = .) ;
    *(.bss)
    *(.bss*)
    *(COMMON)
    PROVIDE (__bss_end = .) ;
  } > data
  .version :
  {
    KEEP(*(.version))
  } > version
  .stab 0 : { *(.stab) }
  .stabstr 0 : { *(.stabstr) }
  .comment 0 : { *(.comment) }
}
"""

# The non-allocated sections of ldscripts/avr5.x.
DEFAULT_TAIL = "".join("  %s 0 : { *(%s) }\n" % (name, patterns or name) for name, patterns in [
    (".stab", ""), (".stabstr", ""), (".stab.excl", ""), (".stab.exclstr", ""), (".stab.index", ""),
    (".stab.indexstr", ""), (".comment", ""), (".debug", ""), (".line", ""), (".debug_srcinfo", ""),
    (".debug_sfnames", ""), (".debug_aranges", ""), (".debug_pubnames", ""),
    (".debug_info", ".debug_info .gnu.linkonce.wi.*"), (".debug_abbrev", ""),
    (".debug_line", ".debug_line .debug_line.* .debug_line_end"), (".debug_frame", ""), (".debug_str", ""),
    (".debug_loc", ""), (".debug_macinfo", ""), (".debug_weaknames", ""), (".debug_funcnames", ""),
    (".debug_typenames", ""), (".debug_varnames", ""), (".debug_pubtypes", ""), (".debug_ranges", ""),
    (".debug_macro", "")])

# A program with avr-libc's start-up files, its library code, commons, EEPROM data, a section
# thrown away, one kept unreferenced under --gc-sections, and symbols only the script provides.
MAIN_C = r"""
#include <avr/io.h>
#include <avr/eeprom.h>
#include <avr/pgmspace.h>
int common_a;
long common_b;
char data_c[5] = "data";
static const char table[] PROGMEM = {1, 2, 3, 4, 5, 6, 7};
unsigned char ee_byte EEMEM = 0x42;
extern char provided_mark[];
volatile unsigned char sink;
__attribute__((section(".discard_me"))) void thrown_away(void) { sink = 9; }
__attribute__((section(".keepme"), used)) void kept(void) { sink = 7; }
__attribute__((section(".sorted.b"))) void sorted_b(void) { sink = 2; }
__attribute__((section(".sorted.a"))) void sorted_a(void) { sink = 1; }
volatile unsigned long divisor = 7;
int main(void) {
    common_a = pgm_read_byte(&table[data_c[1] & 3]);
    common_b = 1000000UL / divisor;
    sorted_a();
    sorted_b();
    sink = (unsigned char)(unsigned)provided_mark + eeprom_read_byte(&ee_byte);
    return 0;
}
"""
REGIONS_LD = """MEMORY
{
  flash (rx)   : ORIGIN = 0, LENGTH = 32K
  ram   (rw!x) : ORIGIN = 0x800100, LENGTH = 2K
  ee    (rw!x) : ORIGIN = 0x810000, LENGTH = 1K
}
ENTRY(main)
SECTIONS
{
  .text :
  {
    KEEP(*(.vectors))
    *(.progmem*)
    . = ALIGN(2);
    *(.trampolines*)
    *(.init*)
    KEEP(*(.init*))
    *(EXCLUDE_FILE(*libgcc.a:*) .text .text.*)
    . = ALIGN(4);
    lib_start = .;
    *libgcc.a:*(.text*)
    KEEP(*(.keepme))
    *(SORT(.sorted.*))
    *(.fini*)
    BYTE(0x12) SHORT(0x3456) LONG(lib_start)
    . = ALIGN(8);
    _etext = .;
  } > flash =0xa5
  .data :
  {
    PROVIDE(__data_start = .);
    *(.data*) *(.rodata*)
    . = ALIGN(2);
    __data_end = .;
  } > ram AT> flash
  __data_load_start = LOADADDR(.data);
  __data_load_end = __data_load_start + SIZEOF(.data);
  .bss :
  {
    __bss_start = .;
    *(.bss*) *(COMMON)
    __bss_end = .;
    offset_in_bss = 3;
    HIDDEN(bss_hidden = . - 1);
  } > ram
  counted = 1;
  counted += SIZEOF(.bss) * 2;
  .noinit (NOLOAD) : { *(.noinit*) } > ram
  PROVIDE(__heap_start = .);
  PROVIDE_HIDDEN(provided_mark = 0x1234);
  PROVIDE(never_used = 1);
  .eeprom : { KEEP(*(.eeprom*)) __eeprom_end = .; } > ee
  /DISCARD/ : { *(.discard_me*) }
  total = SIZEOF(.text) + SIZEOF(.data);
  text_end = ABSOLUTE(_etext);
  ASSERT(total < 0x7000, "the program is too large")
""" + DEFAULT_TAIL + "}\n"

# Which section a value is relative to, inside an output section and between them, by the
# kind of expression (ld 2.26's rules); a loaded orphan after the assignments that follow .text.
VALUES_C = "volatile char v; int main(void) { return v; }\n"
VALUES_LD = """SECTIONS {
 e = 7;
 . = 0x100;
 .text : { *(.text*) a = 5; b = .; c = ABSOLUTE(.); d = . - ADDR(.text); g = ADDR(.text); h = SIZEOF(.text);
   i = b + 1; j3 = LOADADDR(.text); j4 = ALIGN(4); j5 = e; j6 = e + 1; j7 = b - a; j8 = -b; j9 = b * 2; }
 f = ADDR(.text) + 2;
 j = b;
 k = . ;
 m = . + 2;
 n = ADDR(.text) - ADDR(.text);
 oo = b + 2;
 p = b - b;
 q = LOADADDR(.text) + 1;
 r = e + 1;
 s = ALIGN(4);
 t = MAX(b, 3);
 u = DEFINED(b) ? b : 0;
 .data 0x800100 : AT (m) { *(.data*) }
 .bss : { __bss_start = .; *(.bss*) *(COMMON) __bss_end = .; }
 .tab : { LONG(ADDR(.data)) SHORT(later) }
 later = ADDR(.bss) + 1;
""" + DEFAULT_TAIL + "}\n"

# Fill patterns of their written width and data statements, in a section of odd size before
# the stub section's empty orphan.
FILL_LD = """SECTIONS {
 .text 0x100 : { *(.text*) . = ALIGN(16); BYTE(1) . = . + 5; FILL(0xabcd) . = . + 5; QUAD(0x1122334455667788) } =0x123
 .bss 0x800100 : { __bss_start = .; *(.bss*) *(COMMON) __bss_end = .; }
""" + DEFAULT_TAIL + "}\n"

# A script whose assertion fails, and one whose flash is too small.
ASSERT_LD = REGIONS_LD.replace('total < 0x7000', 'total < 0x10')
OVERFLOW_LD = REGIONS_LD.replace("LENGTH = 32K", "LENGTH = 256")

# (name, source, script, avr-gcc options); ld's own link decides what must come out.
LINKS = [
    ("boot-loader", BOOT_C, BOOT_LD, ["-nostartfiles", "-Wl,--relax"]),
    ("boot-loader-plain", BOOT_C, BOOT_LD, ["-nostartfiles"]),
    ("boot-loader-dwarf", BOOT_C, BOOT_LD, ["-nostartfiles", "-gdwarf-4", "-Wl,-q"]),
    ("regions", MAIN_C, REGIONS_LD, ["-ffunction-sections", "-Wl,--gc-sections"]),
    # No non-allocated section named: .comment, the notes and the debugging sections orphans.
    ("regions-orphan-debug", MAIN_C, REGIONS_LD.replace(DEFAULT_TAIL, ""), ["-gstabs"]),
    ("regions-orphan-dwarf", MAIN_C, REGIONS_LD.replace(DEFAULT_TAIL, ""), ["-gdwarf-2"]),
    ("regions-relax", MAIN_C, REGIONS_LD, ["-Wl,--relax", "-mrelax"]),
    ("values", VALUES_C, VALUES_LD, ["-nostartfiles"]),
    ("fill-data", VALUES_C, FILL_LD, ["-nostartfiles"]),
    ("assert-fails", MAIN_C, ASSERT_LD, []),
    ("region-overflow", MAIN_C, OVERFLOW_LD, []),
]

# The links whose -Map bkwlink does not print as ld does yet (the rest must be the same, line
# for line): ld's padding left at 0 bytes by relaxing, an empty orphan ld puts at the end, an
# empty section ld keeps under --gc-sections.
MAP_UNMATCHED = {"regions-relax", "fill-data", "avr5-emptysecs-gc"}

# GNU ld's own scripts given with -T: each device's program linked plain, with --gc-sections
# and relaxed as with the built-in layout (the tiny core's program has no EEPROM data).
INSTALLED = [("atmega328p", "avr5"), ("atmega2560", "avr6"), ("attiny85", "avr25"), ("atmega8", "avr4"),
             ("atmega103", "avr31"), ("atxmega32a4", "avrxmega2"), ("atxmega128a1", "avrxmega7"),
             ("attiny10", "avrtiny")]
INSTALLED_OPTIONS = [[], ["-ffunction-sections", "-Wl,--gc-sections"], ["-mrelax", "-Wl,--relax"]]
TINY_C = r"""
#include <avr/io.h>
#include <avr/pgmspace.h>
int common_a; char data_c[] = "hi"; static const char table[] PROGMEM = "tab";
__attribute__((section(".noinit"))) int kept_over_reset;
__attribute__((section(".mysection"))) const char orphan[] = "orphan";
int main(void) { common_a = data_c[1] + pgm_read_byte(&table[2]) + orphan[1]; PORTB = common_a; return 0; }
"""

# Scripts bkwlink must refuse (ld mode, the boot loader's object): the text its message must hold.
BAD = [
    ("unterminated-comment", "SECTIONS { .text : { *(.text) } }\n/* no end\n", "bad.ld:2"),
    ("unknown-command", "SECTIONS { .text : { *(.text) } }\nFROBNICATE(1)\n", "bad.ld:2"),
    ("include-itself", "INCLUDE bad.ld\n", "bad.ld:1: includes nested too deeply"),
    ("huge-align", "SECTIONS { .text : { *(.text*) . = ALIGN(0x10000000); } }\n",
     "bad.ld:1: .text would grow beyond 8 MB"),
    ("symbol-cycle", "SECTIONS { .text : { *(.text*) . = . + grows; } grows = SIZEOF(.text) + 1; }\n",
     "bad.ld: the layout does not settle"),
    ("undefined-symbol", "SECTIONS {\n .text : { *(.text*) }\n a = b + 1;\n}\n",
     "bad.ld:3: undefined symbol `b' referenced in expression"),
    ("backwards", "SECTIONS { .text : { *(.text*) . = 0; } }\n", "bad.ld:1 cannot move location counter backwards"),
    ("overflow", "MEMORY { text (rx) : ORIGIN = 0x7e00, LENGTH = 4 }\nSECTIONS { .text : { *(.text*) } > text }\n",
     "section `.text' will not fit in region `text'"),
    ("insert", "SECTIONS { .foo : { *(.foo) } } INSERT AFTER .text;\n", "bad.ld:1: INSERT is not supported"),
]


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)


def first_difference(a, b):
    return next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))


def hex_bytes(path):
    """An Intel hex file as {address: byte}, with its start address."""
    image, base, start = {}, 0, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line.startswith(":"):
                continue
            raw = bytes.fromhex(line[1:])
            count, address, kind, data = raw[0], (raw[1] << 8) | raw[2], raw[3], raw[4:4 + raw[0]]
            if kind == 0:
                for k in range(count):
                    image[base + address + k] = data[k]
            elif kind == 2:
                base = ((data[0] << 8) | data[1]) << 4
            elif kind == 4:
                base = ((data[0] << 8) | data[1]) << 16
            elif kind in (3, 5):
                start = int.from_bytes(data, "big")
    return image, start


def sections_and_symbols(path):
    p = run(["avr-readelf", "-SW", "-sW", path], os.path.dirname(path))
    return p.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    for tool in ("avr-gcc", "avr-objcopy", "avr-readelf"):
        if not shutil.which(tool):
            print("scripts: %s not found (gcc-avr, binutils-avr); skipped" % tool)
            return 77
    linker = os.path.abspath(args.linker)
    work = tempfile.mkdtemp(prefix="scripts")
    failures = 0
    links = []
    try:
        bin_dir = os.path.join(work, "bin")
        os.makedirs(bin_dir)
        os.symlink(linker, os.path.join(bin_dir, "ld"))
        ld_name = run(["avr-gcc", "-print-prog-name=ld"], work).stdout.strip()

        def normalized(text, ours):
            # The two ld's names aside, the messages must be the same.
            text = text.replace("out.elf" if ours else "ref.elf", "app.elf")
            return text.replace(os.path.join(bin_dir, "ld") if ours else ld_name, "LD")

        links = list(LINKS)
        for mcu, arch in INSTALLED:
            path = os.path.join("/usr/lib/avr/lib/ldscripts", arch + ".x")
            if not os.path.exists(path):
                continue
            with open(path) as f:
                text = f.read()
            for options in INSTALLED_OPTIONS:
                name = "%s-%s%s" % (arch, mcu, {0: "", 1: "-gc", 2: "-relax"}[INSTALLED_OPTIONS.index(options)])
                links.append((name, TINY_C if arch == "avrtiny" else MAIN_C, text, ["-mmcu=" + mcu] + options))
        # Shapes of the peer programs with orphans, through avr5.x under --gc-sections.
        avr5 = "/usr/lib/avr/lib/ldscripts/avr5.x"
        if os.path.exists(avr5):
            with open(avr5) as f:
                text = f.read()
            for shape in ("tinycore", "emptysecs", "orphansig", "bootsection"):
                with open(os.path.join(HERE, "programs", "shapes", shape + ".c")) as f:
                    links.append(("avr5-%s-gc" % shape, f.read(), text,
                                  ["-ffunction-sections", "-fdata-sections", "-Wl,--gc-sections"]))
        for name, source, script, options in links:
            d = os.path.join(work, name)
            os.makedirs(d)
            with open(os.path.join(d, "x.c"), "w") as f:
                f.write(source)
            with open(os.path.join(d, "x.ld"), "w") as f:
                f.write(script)
            mcu = [o for o in options if o.startswith("-mmcu=")] or ["-mmcu=atmega328p"]
            common = ["avr-gcc"] + mcu + ["-Os", "-g"] + [o for o in options if not o.startswith("-mmcu=")]
            p = run(common + ["-c", "x.c", "-o", "x.o"], d)
            if p.returncode:
                print("%-22s FAIL avr-gcc: %s" % (name, p.stderr.strip()[:300]))
                failures += 1
                continue
            link = common + ["-Wl,-Tx.ld", "x.o"]
            ref = run(link + ["-o", "ref.elf", "-Wl,-Map=ref.map"], d)
            ours = run(link + ["-B" + bin_dir + "/", "-o", "out.elf", "-Wl,-Map=out.map"], d)
            problem = None
            if ref.returncode != ours.returncode:
                problem = "status %d (ld) against %d: %s" % (ref.returncode, ours.returncode,
                                                            (ref.stderr + ours.stderr).strip()[:400])
            elif normalized(ref.stderr, False) != normalized(ours.stderr, True):
                problem = "messages differ:\n--- ld\n%s--- bkwlink\n%s" % (ref.stderr, ours.stderr)
            elif ref.returncode:
                if os.path.exists(os.path.join(d, "out.elf")):
                    problem = "a failed link left out.elf"
            else:
                with open(os.path.join(d, "ref.elf"), "rb") as f, open(os.path.join(d, "out.elf"), "rb") as g:
                    a, b = f.read(), g.read()
                if a != b:
                    problem = "the executables differ (%d against %d bytes, first at %#x)" % (
                        len(a), len(b), first_difference(a, b))
                    ra = sections_and_symbols(os.path.join(d, "ref.elf")).splitlines()
                    rb = sections_and_symbols(os.path.join(d, "out.elf")).splitlines()
                    shown = [x for x in zip(ra, rb) if x[0] != x[1]][:6]
                    problem += "".join("\n  ld:      %s\n  bkwlink: %s" % x for x in shown)
            if not problem and not ref.returncode and name not in MAP_UNMATCHED:
                with open(os.path.join(d, "ref.map")) as f, open(os.path.join(d, "out.map")) as g:
                    a = f.read().replace("OUTPUT(ref.elf ", "OUTPUT(app.elf ")
                    b = g.read().replace("OUTPUT(out.elf ", "OUTPUT(app.elf ")
                if a != b:
                    at = next((k for k, x in enumerate(zip(a.splitlines(), b.splitlines())) if x[0] != x[1]), 0)
                    problem = "the maps differ from line %d:\n  ld:      %s\n  bkwlink: %s" % (
                        at + 1, (a.splitlines() + [""])[at], (b.splitlines() + [""])[at])
            if not problem and name == "boot-loader":
                # bkwlink's own line: the same bytes in its image.
                own = run([linker, "--mcu=atmega328p", "--no-startfiles", "--relax", "--script=x.ld", "x.o", "-o", "own"], d)
                run(["avr-objcopy", "-O", "ihex", "-R", ".eeprom", "ref.elf", "ref.hex"], d)
                if own.returncode:
                    problem = "own line: status %d: %s" % (own.returncode, own.stderr.strip()[:300])
                elif hex_bytes(os.path.join(d, "own.hex")) != hex_bytes(os.path.join(d, "ref.hex")):
                    problem = "own line: own.hex holds other bytes than ld's executable"
            print("%-22s %s" % (name, "FAIL " + problem if problem else "ok"))
            failures += bool(problem)

        plain = os.path.join(work, "plain.o")
        with open(os.path.join(work, "plain.c"), "w") as f:
            f.write("int main(void) { return 0; }\n")
        run(["avr-gcc", "-mmcu=atmega328p", "-Os", "-c", "plain.c", "-o", plain], work)
        for name, script, expected in BAD:
            d = os.path.join(work, "bad-" + name)
            os.makedirs(d)
            with open(os.path.join(d, "bad.ld"), "w") as f:
                f.write(script)
            p = run([linker, "--flavor=ld", "-mavr5", "-T", "bad.ld", plain, "-o", "app.elf"], d)
            problem = None
            if p.returncode != 1:
                problem = "status %d" % p.returncode
            elif expected not in p.stderr:
                problem = "no %r in: %s" % (expected, p.stderr.strip()[:300])
            elif os.path.exists(os.path.join(d, "app.elf")):
                problem = "app.elf written"
            print("%-22s %s" % ("bad " + name, "FAIL " + problem if problem else "ok"))
            failures += bool(problem)
    finally:
        if args.keep:
            print("scripts: kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    total = len(links) + len(BAD)
    print("scripts: %d of %d as expected" % (total - failures, total))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
