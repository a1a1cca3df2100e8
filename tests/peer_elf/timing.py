#!/usr/bin/env python3
"""Cycle-exact code under the Code Compressor: bit-banged pulses made with _delay_us, _delay_ms
and _delay_loop_1/2, a cycle-counted assembler wait loop (programs/timing/count.S) and a
pulseIn-style measurement around it, in a program whose printf is still compressed. Linked by
bkwlink --mcu plain, -O and --compress=max (and through avr-gcc -B<dir>/ in ld mode), each run
in the simulator with every write to PORTB logged at its cycle: every pulse must be as many
cycles wide in each mode, the output the same, and -O and --compress=max must still save words.
Exits 77 (skip) without avr-gcc or the simulator front end.

    timing.py --linker L [--sim S] [--keep]"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "programs", "timing")
UART_DIR = os.path.join(HERE, "programs", "cprog")
MODES = [("plain", []), ("opt", ["-O"]), ("max", ["--compress=max"])]
# The C wrapper around the loop is compiled code without a delay: named, it is kept too.
KEEP = ["--no-compress=pulse_in"]
MIN_SAVED = 20  # words the compressor must still save on the rest of the program


def run(cmd, cwd, timeout=120):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=timeout)


def pulse_widths(trace):
    """(bit, cycles from its rise to its fall) of each pulse on PORTB, in the order they end."""
    widths, rose, last = [], {}, 0
    for m in re.finditer(r"^port B 0x([0-9A-F]{2}) at cycle (\d+)$", trace, re.M):
        value, cycle = int(m.group(1), 16), int(m.group(2))
        for bit in range(8):
            was, now = last >> bit & 1, value >> bit & 1
            if now and not was:
                rose[bit] = cycle
            elif was and not now:
                widths.append((bit, cycle - rose.pop(bit)))
        last = value
    return widths


def saved_words(stderr):
    m = re.search(r"(\d+) words before Code Compression, (\d+) after", stderr)
    return int(m.group(1)) - int(m.group(2)) if m else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    ap.add_argument("--sim")
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    linker = os.path.abspath(args.linker)
    sim = args.sim or os.path.join(os.path.dirname(linker), "avrsim")
    if not shutil.which("avr-gcc") or not shutil.which("avr-objcopy"):
        print("timing: no avr-gcc; skipped")
        return 77
    if not os.path.exists(sim):
        print("timing: no simulator front end (scripts/build-sim); skipped")
        return 77
    work = tempfile.mkdtemp(prefix="bkw-timing-")
    failures = []
    try:
        bindir = os.path.join(work, "bin")
        os.mkdir(bindir)
        os.symlink(linker, os.path.join(bindir, "ld"))
        for level in ("-Os", "-O2"):
            d = os.path.join(work, level[1:])
            os.mkdir(d)
            objects = []
            for src in [os.path.join(SOURCES, f) for f in ("main.c", "pulses.c", "count.S")] + \
                    [os.path.join(UART_DIR, "uart.c")]:
                obj = os.path.basename(src) + ".o"
                c = run(["avr-gcc", "-mmcu=atmega328p", level, "-I" + UART_DIR, "-c", src, "-o", obj], d)
                if c.returncode:
                    print("FAIL: compiling %s:\n%s" % (src, c.stderr))
                    return 1
                objects.append(obj)
            links = [(name, [linker, "--mcu=atmega328p"] + flags + KEEP + objects + ["-o", name], name + ".hex")
                     for name, flags in MODES]
            # ld mode: avr-gcc runs bkwlink as its ld; the HEX comes from the executable.
            links.append(("ld-max", ["avr-gcc", "-B%s/" % bindir, "-mmcu=atmega328p",
                                     "-Wl,--compress=max," + ",".join(KEEP)] + objects + ["-o", "ld-max.elf"],
                          "ld-max.hex"))
            results = {}
            for name, cmd, hexfile in links:
                r = run(cmd, d)
                if r.returncode == 0 and name.startswith("ld"):
                    r2 = run(["avr-objcopy", "-O", "ihex", "-R", ".eeprom", "ld-max.elf", hexfile], d)
                    r = r2 if r2.returncode else r
                if r.returncode:
                    failures.append("%s %s: link failed:\n%s%s" % (level, name, r.stdout, r.stderr))
                    continue
                s = run([sim, "-t", "B", hexfile], d, timeout=60)
                if s.returncode:
                    failures.append("%s %s: simulator status %d:\n%s" % (level, name, s.returncode, s.stderr[-2000:]))
                    continue
                results[name] = (s.stdout, pulse_widths(s.stderr), saved_words(r.stderr))
            if "plain" not in results:
                continue
            out, widths, _ = results["plain"]
            if len(widths) != 13:
                failures.append("%s: %d pulses seen, not the program's 13" % (level, len(widths)))
            for name, (o, w, saved) in results.items():
                if o != out:
                    failures.append("%s %s: prints\n%s\nnot\n%s" % (level, name, o, out))
                if w != widths:
                    diff = ["PB%d %d cycles, plain %d" % (b, c, pc) for (b, c), (_, pc) in zip(w, widths) if c != pc]
                    failures.append("%s %s: pulse widths differ: %s" % (level, name, "; ".join(diff) or
                                                                         "%d pulses, plain %d" % (len(w), len(widths))))
                if name in ("opt", "max") and saved < MIN_SAVED:
                    failures.append("%s %s: %d words saved, fewer than %d" % (level, name, saved, MIN_SAVED))
                print("%s %s: %d pulses, %d words saved" % (level, name, len(w), saved))
    finally:
        if args.keep:
            print("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
