#!/usr/bin/env python3
"""Programs that fit their flash only once compressed: generated avr-gcc programs that GNU ld
refuses by a few kilobytes (an ATmega328P; an ATmega1284P whose code and function pointers pass
128 KB; an ATmega2560 past 256 KB, with linker stubs) must link with -O and --compress=max, in
bkwlink's own line and in ld mode, fit the device and print in the simulator what the program
must print (worked out here from the source generated), as the same program linked for a larger
device does; one that does not fit even compressed is refused with its overflow in bytes and
nothing written.
Exits 77 (skip) without avr-gcc or the simulator front end.

    overflow.py --linker L [--sim S] [--keep]"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CPROG = os.path.join(HERE, "programs", "cprog")
UART = os.path.join(CPROG, "uart.c")


# The statements of the generated functions, in C and as what they do to (ga, gb, gc): all
# unsigned 16-bit arithmetic on the AVR.
M = 0xFFFF
OPS = [
    ("ga += gb;", lambda a, b, c, k: ((a + b) & M, b, c)),
    ("gb ^= ga << 1;", lambda a, b, c, k: (a, b ^ ((a << 1) & M), c)),
    ("gc = ga + gc;", lambda a, b, c, k: (a, b, (a + c) & M)),
    ("gb += gc >> 2;", lambda a, b, c, k: (a, (b + (c >> 2)) & M, c)),
    ("ga ^= gc;", lambda a, b, c, k: (a ^ c, b, c)),
    ("gc -= gb;", lambda a, b, c, k: (a, b, (c - b) & M)),
    ("ga = (ga << 3) | (ga >> 13);", lambda a, b, c, k: (((a << 3) | (a >> 13)) & M, b, c)),
    ("gb += %d;", lambda a, b, c, k: (a, (b + k) & M, c)),
    ("gc ^= %d;", lambda a, b, c, k: (a, b, c ^ k)),
    ("ga += gc * %d;", lambda a, b, c, k: ((a + c * k) & M, b, c)),
    ("if (ga & %d) gb ^= gc; else gc += gb;", lambda a, b, c, k: (a, b ^ c, c) if a & k else (a, b, (c + b) & M)),
]


def program(functions, seed):
    """Functions of random statements over a few globals (their repeats are what the compressor
    finds), each printing a checksum, all called through a table of function pointers; with
    what the program prints."""
    rnd = random.Random(seed)
    out = ["#include <stdint.h>", "#include <stdio.h>", '#include "uart.h"',
           "volatile uint16_t ga, gb, gc; uint16_t acc;",
           "static void put_hex(uint16_t v) { for (int8_t s = 12; s >= 0; s -= 4) {"
           " uint8_t d = (v >> s) & 15; putchar(d < 10 ? 48 + d : 87 + d); } putchar(10); }"]
    a, b, c, acc, printed = 1, 2, 3, 0, []
    for i in range(functions):
        mul = 3 + 2 * (i % 7)
        acc = (acc * mul + i) & M
        a ^= acc
        body = []
        for _ in range(rnd.randint(12, 30)):
            text, effect = rnd.choice(OPS)
            k = rnd.randint(1, 255) if "%d" in text else 0
            body.append(text % k if k else text)
            a, b, c = effect(a, b, c, k)
        printed.append("%04x\n" % (a ^ b ^ c))
        out.append("__attribute__((noinline)) void f%d(void) { acc = acc * %d + %d; ga ^= acc; %s"
                   " put_hex(ga ^ gb ^ gc); }" % (i, mul, i, " ".join(body)))
    out.append("typedef void (*fn)(void);")
    out.append("const fn table[] = {%s};" % ", ".join("f%d" % i for i in range(functions)))
    out.append("int main(void) { uart_init(); ga = 1; gb = 2; gc = 3;"
               " for (uint16_t i = 0; i < %d; ++i) table[i](); uart_done(); return 0; }" % functions)
    return "\n".join(out) + "\n", (0, ("".join(printed) + "lines 0\n").encode())


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)


class Check:
    def __init__(self):
        self.failures = 0

    def __call__(self, ok, what):
        print("%s %s" % ("ok  " if ok else "FAIL", what))
        self.failures += not ok
        return ok


def compile_for(mcu, source, d):
    objects = []
    for src in (source, UART):
        obj = "%s-%s.o" % (os.path.splitext(os.path.basename(src))[0], mcu)
        c = run(["avr-gcc", "-mmcu=" + mcu, "-Os", "-I" + CPROG, "-c", src, "-o", obj], d)
        if c.returncode:
            raise RuntimeError(c.stderr.decode())
        objects.append(obj)
    return objects


def gnu_overflow(mcu, objects, d):
    """By how many bytes avr-gcc's own link overflows the flash (None: it links)."""
    p = run(["avr-gcc", "-mmcu=" + mcu] + objects + ["-o", "gnu.elf"], d)
    m = re.search(r"region `text' overflowed by (\d+) bytes", p.stderr.decode())
    return int(m.group(1)) if p.returncode and m else None


def flash_bytes(hex_path):
    """The end of the flash image of an Intel HEX file."""
    end, base = 0, 0
    with open(hex_path) as f:
        for line in f:
            n, addr, kind = int(line[1:3], 16), int(line[3:7], 16), int(line[7:9], 16)
            if kind == 4:
                base = int(line[9:13], 16) << 16
            elif kind == 2:
                base = int(line[9:13], 16) << 4
            elif kind == 0:
                end = max(end, base + addr + n)
    return end


def simulate(sim, mcu, hex_path, d):
    r = run([sim, "-m", mcu, hex_path], d)
    return r.returncode, r.stdout


def elf_to_hex(elf, d):
    return run(["avr-objcopy", "-O", "ihex", "-R", ".eeprom", elf, elf + ".hex"], d).returncode == 0


def fits_after_compression(check, linker, sim, ldbin, d, mcu, flash, objects, reference):
    """The program links compressed in both command lines, fits the flash and prints what it must."""
    for mode, flags in (("opt", ["-O"]), ("max", ["--compress=max"])):
        p = run([linker, "--mcu=" + mcu, "-o", mode] + flags + objects, d)
        err = p.stderr.decode(errors="replace")
        if not check(p.returncode == 0, "%s %s links (%s)" % (mcu, mode, err.strip().splitlines()[-1:] or "")):
            continue
        check(flash_bytes(os.path.join(d, mode + ".hex")) <= flash, "%s %s: the image fits %d bytes" % (mcu, mode, flash))
        check(simulate(sim, mcu, mode + ".hex", d) == reference, "%s %s prints what it must" % (mcu, mode))
    ld_flag = "-Wl,--compress"
    p = run(["avr-gcc", "-B" + ldbin + "/", "-mmcu=" + mcu] + objects + ["-o", "ldmode.elf", ld_flag], d)
    if check(p.returncode == 0 and elf_to_hex("ldmode.elf", d), "%s ld mode %s links" % (mcu, ld_flag)):
        check(flash_bytes(os.path.join(d, "ldmode.elf.hex")) <= flash, "%s ld mode: the image fits" % mcu)
        check(simulate(sim, mcu, "ldmode.elf.hex", d) == reference, "%s ld mode prints what it must" % mcu)


NOTES = re.compile(r"^(no worthwhile duplicate found|Sorry\. No code saving|Code Compressor not run:|\d+ words before)")


def nothing_compressed(check, linker, ldbin, d, mcu, objects, gnu_over):
    """With every function kept as linked the program stays too large: the compressed link
    reports what the plain one does (ld mode, notes of the compressor aside), and GNU ld's
    overflow on bkwlink's own line; nothing is written."""
    before = set(os.listdir(d))
    p = run([linker, "--mcu=" + mcu, "-O", "--no-compress=*", "-o", "kept"] + objects, d)
    own = re.search(r"overflows the flash by (\d+) bytes", p.stderr.decode())
    check(p.returncode != 0 and own and int(own.group(1)) == gnu_over,
          "%s nothing compressed: GNU ld's overflow (%s bytes)" % (mcu, own.group(1) if own else None))
    ld = [run(["avr-gcc", "-B" + ldbin + "/", "-mmcu=" + mcu] + objects + ["-o", "kept.elf"] + flags, d)
          for flags in ([], ["-Wl,--compress", "-Wl,--no-compress=*"])]
    plain, kept = (p.stderr.decode().splitlines() for p in ld)
    check(ld[1].returncode != 0 and [line for line in kept if not NOTES.match(line)] == plain,
          "%s nothing compressed, ld mode: the plain link's messages" % mcu)
    check(set(os.listdir(d)) == before, "%s nothing compressed: nothing written" % mcu)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    ap.add_argument("--sim", default=None)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    linker = os.path.abspath(args.linker)
    sim = os.path.abspath(args.sim or os.path.join(os.path.dirname(linker), "avrsim"))
    if not shutil.which("avr-gcc") or not os.path.exists(sim):
        print("skipped: avr-gcc or the simulator front end missing")
        return 77
    check = Check()
    d = tempfile.mkdtemp(prefix="bkw-overflow-")
    try:
        ldbin = os.path.join(d, "ldbin")
        os.makedirs(ldbin)
        os.symlink(linker, os.path.join(ldbin, "ld"))

        # (device, its flash, functions, what refuses the plain link, how a larger device links
        # the program for reference: the same objects or the same source; None: only what the
        # program must print).
        space = b"Not enough space in FLASH"
        cases = [("atmega328p", 32768, 40, space, ("objects", "atmega1284p")),
                 # Code and function pointers past 128 KB on a device without linker stubs.
                 ("atmega1284p", 131072, 166, b"R_AVR_16_PM", ("source", "atmega2560")),
                 # Past 256 KB, with linker stubs (no larger device to compare with).
                 ("atmega2560", 262144, 330, space, None)]
        for mcu, flash, functions, refusal, larger in cases:
            source, expected = program(functions, 1)
            with open(os.path.join(d, mcu + ".c"), "w") as f:
                f.write(source)
            objects = compile_for(mcu, mcu + ".c", d)
            over = gnu_overflow(mcu, objects, d)
            check(over is not None and 1000 <= over <= 12000, "%s: GNU ld overflows by a few KB (%s bytes)" % (mcu, over))
            p = run([linker, "--mcu=" + mcu, "-o", "plain"] + objects, d)
            check(p.returncode != 0 and refusal in p.stderr, "%s: the plain link is refused (%s)" % (mcu, refusal.decode()))
            if larger:
                how, big = larger
                big_objects = objects if how == "objects" else compile_for(big, mcu + ".c", d)
                p = run([linker, "--mcu=" + big, "-o", "big"] + big_objects, d)
                reference = simulate(sim, big, "big.hex", d) if p.returncode == 0 else None
                check(reference == expected, "%s: linked for the %s (%s) it prints what it must" % (mcu, big, how))
            fits_after_compression(check, linker, sim, ldbin, d, mcu, flash, objects, expected)
            if mcu == "atmega1284p":
                nothing_compressed(check, linker, ldbin, d, mcu, objects, over)

        # Too large for its RAM as well: no provisional layout, ld's messages as GNU ld's.
        with open(os.path.join(d, "ram.c"), "w") as f:
            f.write(program(40, 1)[0] + "volatile char big[3000] = {1};\nvoid touch(void) { big[0]++; }\n")
        objects = compile_for("atmega328p", "ram.c", d)
        runs = [run(["avr-gcc"] + flags + ["-mmcu=atmega328p", "-Wl,-u,touch"] + objects + ["-o", "ram.elf"], d)
                for flags in ([], ["-B" + ldbin + "/", "-Wl,--compress"])]
        gnu, own = (re.sub(r"^\S*ld: ", "ld: ", r.stderr.decode(), flags=re.M) for r in runs)
        check(runs[1].returncode != 0 and "region `text' overflowed" in own and own == gnu,
              "too large for flash and RAM, ld mode: GNU ld's messages")

        # Too large even compressed: refused with the overflow in bytes, in both lines alike,
        # and nothing written.
        with open(os.path.join(d, "huge.c"), "w") as f:
            f.write(program(200, 1)[0])
        objects = compile_for("atmega328p", "huge.c", d)
        before = set(os.listdir(d))
        p = run([linker, "--mcu=atmega328p", "--elf", "-O", "-o", "huge"] + objects, d)
        own = re.search(r"overflows the flash by (\d+) bytes", p.stderr.decode())
        check(p.returncode != 0 and own and b"Not enough space in FLASH" in p.stderr,
              "too large compressed: refused with the overflow (%s bytes)" % (own.group(1) if own else None))
        p = run(["avr-gcc", "-B" + ldbin + "/", "-mmcu=atmega328p"] + objects + ["-o", "huge.elf", "-Wl,--compress"], d)
        ld = re.search(r"region `text' overflowed by (\d+) bytes", p.stderr.decode())
        check(p.returncode != 0 and ld and own and ld.group(1) == own.group(1),
              "too large compressed, ld mode: ld's region message, the same overflow")
        check(set(os.listdir(d)) == before, "too large compressed: nothing written")
    finally:
        if args.keep:
            print("kept", d)
        else:
            shutil.rmtree(d, ignore_errors=True)
    print("%d failed" % check.failures)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
