#!/usr/bin/env python3
"""Peer test of relaxation's rules at their edges: small hand-written sources assembled by
avr-as (which marks them ready for relaxation) and linked with --relax by avr-ld and by
bkwlink in ld mode, with the same command line; the executables must be the same byte for
byte. Exits 77 (skip) without binutils-avr."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# A jump or call `FILL` bytes of padding away from its target, forward or back.
FORWARD = """
    .section {section},"ax",@progbits
    .global start
start:
    {insn} t
    .skip {fill}
t:  ret
"""
BACKWARD = """
    .section {section},"ax",@progbits
    .global start
start:
t:  ret
    .skip {fill}
    {insn} t
"""
# A section whose call shrinks ahead of one whose jump is then just in reach: the jump is
# judged where the last trip left the sections.
STALE = """
    .section .init6,"ax",@progbits
    call x
    .section .init9,"ax",@progbits
    jmp t
    .text
x:  ret
    .skip {fill}
    .section .fini9,"ax",@progbits
t:  ret
"""
# Calls before a RET become jumps; a RET after a jump goes unless a skip comes before the
# jump, a label or a relocation names it.
RETURNS = """
    .text
    .global start
start:
    call f
    ret
f:  rcall g
    ret
g:  nop
    rjmp f
    ret
    sbic 0x10, 1
    rjmp g
    ret
    nop
    rjmp f
named:
    ret
    nop
    rjmp g
.Lkept:
    ret
    .data
    .word pm(.Lkept)
"""
# Alignment records (with and without a fill) that the deleted bytes let move back, and
# differences of labels across shortened calls, one of them negative.
RECORDS = """
    .text
    .global start
start:
    call f
    call g
    .p2align 2
f:  nop
L1: call g
    call f
L2: ret
    .p2align 2, 0xff
g:  ret
    .data
    .word L2 - L1
    .word L1 - L2
    .byte L2 - L1
    .long L2 - start
"""
# A call from the bottom of the flash to the top: in reach only the short way round.
WRAP = """
    .text
    .global start
start:
    call top
    jmp top
    .skip {fill}
top: ret
"""
# A RET deleted in an object none of whose calls was shortened (no CALL on the core): ld leaves
# its local symbols where they were, and moves them where a call was.
LOCALS = """
    .text
    .global start
start:
    rcall f
    ret
f:  nop
g:  {last}
"""
# Code addresses for linker stubs, near (no stub needed once relaxed) and beyond 128 KB.
STUBS = """
    .text
    .global start
start:
    ldi r30, lo8(gs(near))
    ldi r31, hi8(gs(near))
    ldi r30, lo8(gs(far))
    ldi r31, hi8(gs(far))
    call near
near: ret
    .section .far,"ax",@progbits
far: jmp near
"""
# A call before a RET that relaxation turns into a jump, and a DWARF relocation whose number
# (an offset into .debug_str) may equal the RET's address: ld counts it at that section's
# place in the executable's .debug_str, after the first object's strings.
FIRST_STRINGS = """
    .section .debug_str,"",@progbits
    .string "abcdefgh"
"""
DEBUG_NUMBERS = (FIRST_STRINGS, """
    .text
    .global start
start:
    nop
    call f
    ret
    .section .text.f,"ax",@progbits
f:  ret
    .section .debug_str,"",@progbits
    .string "x"
    .section .debug_info
    .long .debug_str{addend}
""")

# (name, source or sources, fields, avr-as -mmcu, ld options)
CASES = [
    ("forward-reaches", FORWARD, dict(section=".text", insn="jmp", fill=4094), "atmega328p", []),
    ("forward-beyond", FORWARD, dict(section=".text", insn="call", fill=4096), "atmega328p", []),
    ("backward-reaches", BACKWARD, dict(section=".text", insn="call", fill=4092), "atmega328p", []),
    ("backward-beyond", BACKWARD, dict(section=".text", insn="jmp", fill=4094), "atmega328p", []),
    ("vectors-forward-reaches", FORWARD, dict(section=".vectors", insn="jmp", fill=4092), "atmega328p", []),
    ("vectors-forward-beyond", FORWARD, dict(section=".vectors", insn="jmp", fill=4094), "atmega328p", []),
    ("vectors-backward", BACKWARD, dict(section=".vectors", insn="jmp", fill=4092), "atmega328p", []),
    ("stale-places", STALE, dict(fill=4092), "atmega328p", []),
    ("returns", RETURNS, {}, "atmega328p", []),
    ("returns-kept", RETURNS, {}, "atmega328p", ["--no-call-ret-replacement"]),
    ("records", RECORDS, {}, "atmega328p", []),
    ("wrap-16k", WRAP, dict(fill=14000), "atmega16", ["--pmem-wrap-around=16k"]),
    ("no-wrap", WRAP, dict(fill=14000), "atmega16", []),
    ("stubs", STUBS, {}, "atmega2560", ["--section-start=.far=0x20100"]),
    ("locals-left", LOCALS, dict(last="ret"), "atmega8", []),
    ("locals-moved", LOCALS, dict(last="call start"), "atmega328p", []),
    ("debug-number-elsewhere", DEBUG_NUMBERS, dict(addend="+4"), "atmega328p", []),
    ("debug-number-on-ret", DEBUG_NUMBERS, dict(addend="-5"), "atmega328p", []),
]

ARCH = {"atmega328p": "avr5", "atmega16": "avr5", "atmega2560": "avr6", "atmega8": "avr4"}


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    args = ap.parse_args()
    for tool in ("avr-as", "avr-ld"):
        if not shutil.which(tool):
            print("relax_edges: %s not found (binutils-avr); skipped" % tool)
            return 77
    linker = os.path.abspath(args.linker)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="relax_edges") as work:
        for name, source, fields, mcu, options in CASES:
            d = os.path.join(work, name)
            os.makedirs(d)
            objects, problem = [], None
            for k, text in enumerate(source if isinstance(source, tuple) else (source,)):
                with open(os.path.join(d, "x%d.s" % k), "w") as f:
                    f.write(text.format(**fields))
                p = run(["avr-as", "-mmcu=" + mcu, "x%d.s" % k, "-o", "x%d.o" % k], d)
                problem = problem or (p.returncode and "avr-as: " + p.stderr.strip())
                objects.append("x%d.o" % k)
            if problem:
                print("%-26s FAIL %s" % (name, problem))
                failures += 1
                continue
            line = ["-m" + ARCH[mcu], "--relax"] + options + ["-e", "start"] + objects
            ref = run(["avr-ld"] + line + ["-o", "ref.elf"], d)
            ours = run([linker, "--flavor=ld"] + line + ["-o", "out.elf"], d)
            if ref.returncode or ours.returncode:
                problem = "avr-ld %d, bkwlink %d: %s" % (ref.returncode, ours.returncode,
                                                         (ref.stderr + ours.stderr).strip()[:300])
            else:
                with open(os.path.join(d, "ref.elf"), "rb") as f, open(os.path.join(d, "out.elf"), "rb") as g:
                    a, b = f.read(), g.read()
                problem = None if a == b else "the executables differ (%d vs %d bytes, first at %#x)" % (
                    len(a), len(b), next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b))))
            print("%-26s %s" % (name, "FAIL " + problem if problem else "ok"))
            failures += bool(problem)
    print("relax_edges: %d of %d identical" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
