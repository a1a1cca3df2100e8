#!/usr/bin/env python3
"""Peer test of GNU ld's map: programs of programs/ compiled as run.py compiles them, linked by
avr-gcc with -Wl,-Map=ref.map,--cref and by bkwlink --mcu with --Map=out.ld.map --cref; the maps
must be the same line for line once paths are compared as paths (each absolute path taken to
its normal form: avr-gcc hands ld /usr/lib/gcc/avr/<version>/../../../avr/lib/..., bkwlink
prints the path it found) and the executable's name in OUTPUT() is set aside. Exits 77 (skip)
without avr-gcc."""
import argparse
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run as peer  # noqa: E402

P = os.path.join(HERE, "programs")
C = os.path.join(P, "cprog")
CFILES = [os.path.join(C, f) for f in ("main.c", "other.c", "uart.c")]
CXX = [os.path.join(P, "cxx", f) for f in ("main.cpp", "other.cpp", "uartc.c")]
COMMONS = [os.path.join(P, "commons", f) for f in ("main.c", "a.c", "b.c", "kept.c", "dropped.c")] + [os.path.join(C, "uart.c")]
ARCH = [os.path.join(P, "archrules", f) for f in ("main.c", "data.c", "common.c")] + [os.path.join(C, "uart.c")]
CORE = [os.path.join(P, "cxxcore", f) for f in ("sketch.cpp", "serial.cpp", "timer.cpp")] + [os.path.join(C, "uart.c")]

# name, sources, members of libpeer.a, libraries, devices, --gc-sections
CASES = [
    ("cprog", CFILES, [], ["-lm"], ["atmega328p", "atmega8", "atmega2560"], False),
    ("cprog", CFILES, [], ["-lm"], ["atmega328p"], True),
    ("cprog-archive", CFILES, ["other.c", "uart.c"], ["-lm"], ["atmega328p"], False),
    ("cxx", CXX, [], [], ["atmega8", "atmega2560"], False),
    ("cxx", CXX, [], [], ["atmega328p"], True),
    ("commons", COMMONS, [], [], ["atmega328p"], False),
    ("commons", COMMONS, [], [], ["atmega328p"], True),
    ("archrules", ARCH, ["data.c", "common.c"], [], ["atmega328p"], False),
    ("cxxcore", CORE, ["serial.cpp", "timer.cpp", "uart.c"], [], ["atmega328p"], True),
    ("tinycore", [os.path.join(P, "shapes", "tinycore.c")], [], [], ["attiny10"], False),
]
# With debugging information: stabs (ld's sizes after merging them, its own .stabstr) and DWARF
# (the merged .debug_str), plain and with --gc-sections, and stripped by -S (the debugging
# inputs discarded); name, sources, libraries, compiler flag, -S.
DEBUG_CASES = [
    ("cprog-stabs", CFILES, ["-lm"], "-g", False), ("cxx-stabs", CXX, [], "-g", False),
    ("cprog-dwarf", CFILES, ["-lm"], "-gdwarf-4", False), ("cprog-stabs-S", CFILES, ["-lm"], "-g", True),
]


def normal(path_text):
    lines = []
    for line in path_text.splitlines():
        line = re.sub(r"/[^\s()]+", lambda m: os.path.normpath(m.group()), line)
        if line.startswith("OUTPUT("):
            line = "OUTPUT(<executable> elf32-avr)"
        lines.append(line)
    return lines


# --relax: -mrelax objects, relaxed by both linkers.
RELAX = []


def one(linker, work, name, sources, members, libs, mcu, gc, extra=(), strip=False):
    d = os.path.join(work, "%s-%s%s" % (name, mcu, "-gc" if gc else ""))
    os.makedirs(d)
    cflags = ["-mmcu=" + mcu, "-Os", "-I" + C] + (["-ffunction-sections", "-fdata-sections"] if gc else []) + \
        (["-mrelax"] if RELAX else []) + list(extra)
    objects, archived = [], []
    for src in sources:
        obj = os.path.splitext(os.path.basename(src))[0] + ".o"
        peer.run(["avr-g++" if src.endswith(".cpp") else "avr-gcc"] + cflags + ["-c", src, "-o", obj], d)
        (archived if os.path.basename(src) in members else objects).append(obj)
    inputs = list(objects)
    if archived:
        peer.run(["avr-ar", "rcs", "libpeer.a"] + archived, d)
        inputs += ["-L.", "-lpeer"]
    inputs += libs
    gcflag = ["--gc-sections"] if gc else []
    peer.run(["avr-gcc", "-mmcu=" + mcu] + ["-Wl," + f for f in gcflag + ["-S"] * strip + RELAX] + ["-o", "ref.elf"]
             + inputs + ["-Wl,-Map=ref.map,--cref"], d)
    peer.run([linker, "--mcu=" + mcu, "-o", "out", "--Map=out.ld.map", "--cref"] + gcflag + ["--strip-debug"] * strip
             + RELAX + inputs, d)
    with open(os.path.join(d, "ref.map")) as f:
        ref = normal(f.read())
    with open(os.path.join(d, "out.ld.map")) as f:
        ours = normal(f.read())
    if ref == ours:
        return None
    import difflib
    diff = list(difflib.unified_diff(ref, ours, "ld", "bkwlink", n=1, lineterm=""))
    return "%s: %d lines differ\n%s" % (os.path.basename(d), len(diff), "\n".join(diff[:40]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--relax", action="store_true", help="-mrelax objects, relaxed by both linkers")
    args = ap.parse_args()
    if args.relax:
        RELAX.append("--relax")
    for tool in ("avr-gcc", "avr-g++", "avr-ar"):
        if not shutil.which(tool):
            print("ldmap: %s not found (gcc-avr, binutils-avr); skipped" % tool)
            return 77
    linker = os.path.abspath(args.linker)
    work = tempfile.mkdtemp(prefix="peer_ldmap")
    failures, count = [], 0
    try:
        cases = CASES + [(name, sources, [], libs, ["atmega328p"], gc, [flag], strip)
                         for name, sources, libs, flag, strip in DEBUG_CASES for gc in (False, True)]
        for name, sources, members, libs, mcus, gc, *extra in cases:
            for mcu in mcus:
                count += 1
                problem = one(linker, work, name, sources, members, libs, mcu, gc, *extra)
                if problem:
                    failures.append(problem)
                    print(problem)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept", work)
    print("ldmap: %d of %d maps identical" % (count - len(failures), count))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
