#!/usr/bin/env python3
"""Links seeded generated programs with bkwlink and with GNU avr-ld and requires the same
flash image byte for byte and the same symbol values (map file against avr-nm).

run.py --linker PATH [--seeds 1,2,3] [--words N] [--library K] [--keep DIR]
Exits 77 (skipped) when the AVR binutils are not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GENPROG = os.path.join(HERE, "..", "..", "bench", "genprog.py")
TOOLS = ["avr-as", "avr-ld", "avr-ar", "avr-objcopy", "avr-nm"]


def run(cmd, cwd, what):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        raise RuntimeError("%s failed (%d): %s\n%s%s" % (what, p.returncode, " ".join(cmd[:6]),
                                                        p.stdout[-2000:], p.stderr[-2000:]))
    return p


def map_symbols(path):
    """name -> byte address; "text" symbols are listed as word addresses."""
    symbols, area = {}, None
    for line in open(path):
        m = re.match(r"^\s+(\S+)\s+[0-9A-F]{4,}\s+[0-9A-F]{4,} =", line)
        if m:
            area = m.group(1)
            continue
        m = re.match(r"^\s+([0-9A-F]{4,})  (\S+)$", line)
        if m and area:
            value = int(m.group(1), 16)
            symbols[m.group(2)] = (area, value)
        if line.startswith("Files Linked"):
            break
    return symbols


def nm_symbols(gnu):
    out = run(["avr-nm", "prog.elf"], gnu, "avr-nm").stdout
    symbols = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1].isupper():
            symbols[parts[2]] = int(parts[0], 16)
    return symbols


def link_bkw(linker, d):
    args = open(os.path.join(d, "bkw.args")).read().split()
    run([linker] + args, d, "bkwlink")
    run(["avr-objcopy", "-I", "ihex", "-O", "binary", "--gap-fill", "0xff", "prog.hex", "prog.bin"],
        d, "avr-objcopy (hex)")


def link_gnu(d):
    gnu = os.path.join(d, "gnu")
    objects = [n.strip() + ".o" for n in open(os.path.join(gnu, "objects"))]
    members = []
    if os.path.exists(os.path.join(gnu, "members")):
        members = [n.strip() + ".o" for n in open(os.path.join(gnu, "members"))]
    for o in objects + members:
        run(["avr-as", "-mmcu=avr5", "-o", o, o[:-2] + ".s"], gnu, "avr-as " + o)
    inputs = list(objects)
    if members:
        run(["avr-ar", "rcs", "lib.a"] + members, gnu, "avr-ar")
        inputs.append("lib.a")
    run(["avr-ld", "-m", "avr5", "-T", "link.ld", "-o", "prog.elf"] + inputs, gnu, "avr-ld")
    run(["avr-objcopy", "-O", "binary", "--gap-fill", "0xff", "prog.elf", "prog.bin"], gnu,
        "avr-objcopy (elf)")


def compare(d):
    """Returns a list of differences, empty when both linkers agree."""
    problems = []
    ours = open(os.path.join(d, "prog.bin"), "rb").read()
    theirs = open(os.path.join(d, "gnu", "prog.bin"), "rb").read()
    if ours != theirs:
        first = next((i for i in range(min(len(ours), len(theirs))) if ours[i] != theirs[i]),
                     min(len(ours), len(theirs)))
        problems.append("flash images differ: %d vs %d bytes, first difference at 0x%X (%s vs %s)" % (
            len(ours), len(theirs), first, ours[first:first + 4].hex(), theirs[first:first + 4].hex()))
    mapped = map_symbols(os.path.join(d, "prog.mp"))
    nm = nm_symbols(os.path.join(d, "gnu"))
    for name, (area, value) in sorted(mapped.items()):
        if name not in nm:
            problems.append("%s: in the map, not in avr-nm" % name)
            continue
        expected = nm[name] // 2 if area == "text" else nm[name]
        if value != expected:
            problems.append("%s (%s): map 0x%X, avr-nm 0x%X" % (name, area, value, expected))
    for name in sorted(set(nm) - set(mapped)):
        problems.append("%s: in avr-nm, not in the map" % name)
    if not mapped:
        problems.append("no symbols in the map")
    return problems


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--linker", required=True)
    p.add_argument("--seeds", default="1,2,3,4")
    p.add_argument("--words", type=int, default=3000)
    p.add_argument("--library", type=int, default=0)
    p.add_argument("--keep", help="keep the programs under this directory")
    a = p.parse_args()
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        print("skipped: %s not installed (package binutils-avr)" % ", ".join(missing))
        return 77
    linker = os.path.abspath(a.linker)
    root = a.keep or tempfile.mkdtemp(prefix="peer-")
    os.makedirs(root, exist_ok=True)
    failures = 0
    try:
        for seed in [int(s) for s in a.seeds.split(",")]:
            d = os.path.join(root, "seed%d" % seed)
            shutil.rmtree(d, ignore_errors=True)
            gen = [sys.executable, GENPROG, d, "--words", str(a.words), "--seed", str(seed)]
            if a.library:
                gen += ["--library", str(a.library)]
            try:
                run(gen, root, "genprog")
                link_bkw(linker, d)
                link_gnu(d)
                problems = compare(d)
            except RuntimeError as e:
                problems = [str(e)]
            status = "ok" if not problems else "FAIL"
            print("seed %d (%d words%s): %s" % (seed, a.words, ", library %d" % a.library if a.library else "", status))
            for line in problems[:20]:
                print("   ", line)
            failures += bool(problems)
    finally:
        if not a.keep:
            shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
