#!/usr/bin/env python3
"""Peer test of the relocation range limits and of what gcc's output seldom shows (commons,
relaxable differences, weak definitions, COMDAT groups under --gc-sections): the hand-written
sources of limits/ assembled by avr-as and linked by avr-ld and by bkwlink in ld mode with the
same command line, at each limit and one beyond. Both must produce the same .text and .data images and symbols, or both refuse;
rows marked "stricter" are where ld writes a wrong value with a warning at most and bkwlink refuses on purpose.
Exits 77 (skip) without binutils-avr."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LIMITS = os.path.join(HERE, "limits")

SAME, REFUSED, STRICTER = "same", "refused", "stricter"

# (source, architecture, avr-as --defsym values (or its options, "-..."), linker arguments,
# expectation); a list of (source, its --defsym values) as the source links several objects.
CASES = [
    # brne at 0x100, the PC after it 0x102: -128 and +126 bytes reach, one word beyond not.
    ("branch.s", "avr5", [], ["--defsym", "target=0x82"], SAME),
    ("branch.s", "avr5", [], ["--defsym", "target=0x80"], REFUSED),
    ("branch.s", "avr5", [], ["--defsym", "target=0x180"], SAME),
    ("branch.s", "avr5", [], ["--defsym", "target=0x182"], REFUSED),
    # ld only warns of an odd target ("internal error: out of range error") and leaves the
    # instruction unpatched; so for an odd pm() address and for I/O addresses beyond the field.
    ("branch.s", "avr5", [], ["--defsym", "target=0x103"], STRICTER),
    # rjmp at 0x1000 (PC 0x1002), rcall at 0x1002 (PC 0x1004): -2048 and +2047 words for both
    # take 0x4..0x2000; on avr5 one word beyond either fails, avr4 (8 KB, wraps) takes it.
    ("rjmp.s", "avr5", [], ["--defsym", "target=0x4"], SAME),
    ("rjmp.s", "avr5", [], ["--defsym", "target=0x2"], REFUSED),
    ("rjmp.s", "avr5", [], ["--defsym", "target=0x2000"], SAME),
    ("rjmp.s", "avr5", [], ["--defsym", "target=0x2002"], REFUSED),
    ("rjmp.s", "avr4", [], ["--defsym", "target=0x4"], SAME),
    ("rjmp.s", "avr4", [], ["--defsym", "target=0x2"], SAME),
    ("rjmp.s", "avr4", [], ["--defsym", "target=0x2002"], SAME),
    ("rjmp.s", "avr4", [], ["--defsym", "target=0x0"], SAME),
    ("rjmp.s", "avr25", [], ["--defsym", "target=0x2002"], SAME),
    ("rjmp.s", "avr35", [], ["--defsym", "target=0x2002"], REFUSED),
    ("rjmp.s", "avr5", [], ["--defsym", "target=0x1fff"], STRICTER),  # odd
    # Negated word addresses: all three bytes, and an odd address.
    ("pmneg.s", "avr6", [], ["--defsym", "target=0x2468a"], SAME),
    ("pmneg.s", "avr6", [], ["--defsym", "target=0x3fffe"], SAME),
    ("pmneg.s", "avr6", [], ["--defsym", "target=0x0"], SAME),
    ("pmneg.s", "avr6", [], ["--defsym", "target=0x101"], STRICTER),
    # gs(): `far' just below 128 KB (no stub), exactly at 128 KB (through a stub).
    ("gs.s", "avr6", ["FAR=0x1fff0"], [], SAME),
    ("gs.s", "avr6", ["FAR=0x1fff6"], [], SAME),
    ("gs.s", "avr6", ["FAR=0x20010"], [], SAME),
    # sbi/cbi reach I/O 0..0x1f, in/out 0..0x3f.
    ("sbi.s", "avr5", [], ["--defsym", "port=0x1f"], SAME),
    ("sbi.s", "avr5", [], ["--defsym", "port=0x20"], STRICTER),
    ("inout.s", "avr5", [], ["--defsym", "port=0x3f"], SAME),
    ("inout.s", "avr5", [], ["--defsym", "port=0x40"], STRICTER),
    # adiw/sbiw take 0..63.
    ("adiw.s", "avr5", [], ["--defsym", "imm=63"], SAME),
    ("adiw.s", "avr5", [], ["--defsym", "imm=64"], REFUSED),
    ("adiw.s", "avr5", [], ["--defsym", "imm=0-1"], REFUSED),
    # A byte takes -256..255; a variable's address once the core's address width masks off the
    # RAM's 0x800000 (16 bits on avr2/avr4, 22 on avr5), EEPROM's 0x810000 at 16 bits only.
    ("byte.s", "avr5", [], ["--defsym", "val=0-128", "-Tdata", "0x800060"], SAME),
    ("byte.s", "avr5", [], ["--defsym", "val=255", "-Tdata", "0x8000ff"], SAME),
    ("byte.s", "avr5", [], ["--defsym", "val=0-256", "-Tdata", "0x800060"], SAME),
    ("byte.s", "avr5", [], ["--defsym", "val=256", "-Tdata", "0x800060"], REFUSED),
    ("byte.s", "avr5", [], ["--defsym", "val=0-257", "-Tdata", "0x800060"], REFUSED),
    ("byte.s", "avr5", [], ["--defsym", "val=0", "-Tdata", "0x800100"], REFUSED),
    ("byte.s", "avr2", [], ["--defsym", "val=0", "-Tdata", "0x800060"], SAME),
    ("byte.s", "avr4", [], ["--defsym", "val=0", "-Tdata", "0x800100"], REFUSED),
    ("byte.s", "avr4", [], ["--defsym", "val=0x810010", "-Tdata", "0x800060"], SAME),
    ("byte.s", "avr5", [], ["--defsym", "val=0x810010", "-Tdata", "0x800060"], REFUSED),
    ("byte.s", "avr6", [], ["--defsym", "val=0x8000ff", "-Tdata", "0x800200"], REFUSED),
    ("byte.s", "avr5", [], ["--defsym", "val=0x8000ff", "-Tdata", "0x8000f0"], SAME),
    # ld's 16-bit mask turns RAM address 0xff80 into the byte 0x80.
    ("byte.s", "avr4", [], ["--defsym", "val=0x80ff80", "-Tdata", "0x800060"], STRICTER),
    # call/jmp: ld wraps a target below 0 or beyond 8 MB without a check.
    ("call.s", "avr5", [], ["--defsym", "target=0x800000"], SAME),
    ("call.s", "avr5", [], ["--defsym", "target=0x800002"], STRICTER),
    ("call.s", "avr5", [], [], STRICTER),
    # Commons aligned to 2, 4, 8 and 16 among byte-aligned ones.
    ("common.s", "avr5", [], [], SAME),
    ("common.s", "avr2", [], ["-Tdata", "0x800061"], SAME),
    # Each object's commons as a block after all of .bss, at the block's alignment.
    ([("commonblock.s", []), ("commonblock.s", ["SECOND=1"])], "avr5", [], [], SAME),
    ([("commonblock.s", []), ("commonblock.s", ["SECOND=1"])], "avr5", [], ["-Tdata", "0x800061"], SAME),
    # Objects assembled for relaxation, linked without: the differences stay as assembled.
    ("diff.s", "avr5", ["--mlink-relax"], [], SAME),
    # The first of two weak definitions is the one; a later strong one beats both.
    ([("weak.s", ["MAIN=1", "VALUE=1"]), ("weak.s", ["VALUE=2"])], "avr5", [], [], SAME),
    ([("weak.s", ["MAIN=1", "VALUE=1"]), ("weak.s", ["VALUE=2"]), ("weak.s", ["VALUE=3", "STRONG=1"])],
     "avr5", [], [], SAME),
    # --gc-sections keeps a COMDAT group whole.
    ("group.s", "avr5", [], ["--gc-sections"], SAME),
]


def run(cmd):
    p = subprocess.run(cmd, capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


def image(elf, section):
    rc, out = run(["avr-objcopy", "-O", "binary", "-j", section, elf, elf + section + ".bin"])
    if rc:
        return "objcopy failed: " + out
    with open(elf + section + ".bin", "rb") as f:
        return f.read()


def symbols(elf):
    rc, out = run(["avr-nm", "-n", elf])
    return out if rc == 0 else "nm failed: " + out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    args = ap.parse_args()
    for tool in ("avr-as", "avr-ld", "avr-objcopy", "avr-nm"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} not found")
            return 77
    linker = os.path.abspath(args.linker)
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for n, (source, arch, as_defs, ld_args, expect) in enumerate(CASES):
            sources = source if isinstance(source, list) else [(source, [])]
            names = " ".join(f + ("(" + ",".join(d) + ")" if d else "") for f, d in sources)
            what = f"{names} {arch} {' '.join(as_defs + ld_args)}"
            objs = []
            for k, (file, defs) in enumerate(sources):
                objs.append(os.path.join(tmp, f"{n}.{k}.o"))
                cmd = ["avr-as", f"-mmcu={arch}", "-o", objs[-1]]
                for d in as_defs + defs:
                    cmd += [d] if d.startswith("-") else ["--defsym", d]
                rc, out = run(cmd + [os.path.join(LIMITS, file)])
                if rc:
                    break
            if rc:
                print(f"FAIL {what}: avr-as: {out}")
                failures += 1
                continue
            ref, got = os.path.join(tmp, f"{n}.ld.elf"), os.path.join(tmp, f"{n}.bkw.elf")
            ld_rc, ld_out = run(["avr-ld", f"-m{arch}", "-o", ref] + objs + ld_args)
            bk_rc, bk_out = run([linker, "--flavor=ld", f"-m{arch}", "-o", got] + objs + ld_args)
            problem = None
            if expect == REFUSED:
                if ld_rc == 0 or bk_rc == 0:
                    problem = f"expected both to refuse: ld {ld_rc}, bkwlink {bk_rc}\n{ld_out}{bk_out}"
            elif expect == STRICTER:
                if ld_rc != 0 or bk_rc == 0:
                    problem = f"expected ld to link and bkwlink to refuse: ld {ld_rc}, bkwlink {bk_rc}\n{ld_out}{bk_out}"
                elif os.path.exists(got):
                    problem = "bkwlink refused but left an executable"
            elif ld_rc != 0 or bk_rc != 0:
                problem = f"expected both to link: ld {ld_rc}, bkwlink {bk_rc}\n{ld_out}{bk_out}"
            else:
                for section in (".text", ".data"):
                    if image(ref, section) != image(got, section):
                        problem = f"{section} differs"
                if not problem and symbols(ref) != symbols(got):
                    problem = f"symbols differ:\n{symbols(ref)}---\n{symbols(got)}"
            if problem:
                print(f"FAIL {what}: {problem}")
                failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} limit cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
