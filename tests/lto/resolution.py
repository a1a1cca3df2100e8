#!/usr/bin/env python3
"""The LTO plugin interface against GNU ld: a test plugin (fake_plugin.cpp) claims two objects
with a table of symbols (a_ir.syms, b_ir.syms) between objects it does not claim (real.s, late.s), and
writes what get_symbols answers (one symbol is -u's); avr-ld and bkwlink in ld mode must answer
the same for every symbol, then link the object the plugin adds (ltrans.s) into the same executable.
Exits 77 without avr-as and avr-ld."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--linker", required=True)
    ap.add_argument("--plugin", required=True)
    args = ap.parse_args()
    if not shutil.which("avr-as") or not shutil.which("avr-ld"):
        print("SKIP: needs avr-as and avr-ld")
        return 77
    work = tempfile.mkdtemp(prefix="bkw-lto-resolution-")
    try:
        for name in ("a_ir.syms", "b_ir.syms"):
            shutil.copy(os.path.join(HERE, name), work)
        for src, obj in (("real.s", "real.o"), ("late.s", "late.o"), ("ltrans.s", "ltrans.o")):
            subprocess.run(["avr-as", "-mmcu=avr5", os.path.join(HERE, src), "-o", obj], cwd=work, check=True)
        empty = os.path.join(work, "empty.s")
        open(empty, "w").close()
        for obj in ("a_ir.o", "b_ir.o"):
            subprocess.run(["avr-as", "-mmcu=avr5", empty, "-o", obj], cwd=work, check=True)
        dumps, elfs = [], []
        for side, cmd in (("ld", ["avr-ld"]), ("bkwlink", [os.path.abspath(args.linker), "--flavor=ld"])):
            run = subprocess.run(cmd + ["-mavr5", "-plugin", os.path.abspath(args.plugin), "-plugin-opt=dump=%s.txt" % side,
                                        "-plugin-opt=add=ltrans.o", "-u", "ir_kept", "-o", side + ".elf", "real.o", "a_ir.o", "b_ir.o", "late.o"],
                                 cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if run.returncode != 0:
                print("FAIL: %s exits %d:\n%s" % (side, run.returncode, run.stdout))
                return 1
            with open(os.path.join(work, side + ".txt")) as f:
                dumps.append(f.read().splitlines())
            with open(os.path.join(work, side + ".elf"), "rb") as f:
                elfs.append(f.read())
        failed = False
        for theirs, ours in zip(dumps[0], dumps[1]):
            same = theirs == ours
            failed |= not same
            print("%s %s%s" % ("ok  " if same else "FAIL", theirs, "" if same else "  (bkwlink: %s)" % ours.split()[-1]))
        if len(dumps[0]) != len(dumps[1]) or not dumps[0]:
            print("FAIL: %d resolutions from ld, %d from bkwlink" % (len(dumps[0]), len(dumps[1])))
            failed = True
        if elfs[0] == elfs[1]:
            print("ok   the executables are identical (%d bytes)" % len(elfs[0]))
        else:
            print("FAIL the executables differ")
            failed = True
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
