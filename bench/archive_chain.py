#!/usr/bin/env python3
"""Speed of the archive search on its worst case: a chain of members, each calling the next
one's function, stored backwards so that every walk of the index pulls only one member.

bench/archive_chain.py [--linker PATH] [--sizes 2500,5000,10000,20000] [--runs N]
Prints per size the median wall time of bkwlink (ld mode) and of avr-ld, run interleaved.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIGITS = 6  # the member numbers patched into the template object's names


def template(d):
    # f_AAAAAA calls f_BBBBBB; every member is this object with the two numbers replaced.
    src = os.path.join(d, "t.s")
    with open(src, "w") as f:
        f.write(".text\n.global f_%s\nf_%s:\n call f_%s\n ret\n" % ("A" * DIGITS, "A" * DIGITS, "B" * DIGITS))
    subprocess.run(["avr-as", "-mmcu=avr5", "-o", os.path.join(d, "t.o"), src], check=True)
    with open(os.path.join(d, "t.o"), "rb") as f:
        return f.read()


def build(d, n, tmpl):
    members = os.path.join(d, "m%d" % n)
    os.makedirs(members, exist_ok=True)
    names = []
    for k in reversed(range(n)):  # f_0's member last: each pull needs the member before it
        name = "m%06d.o" % k
        data = tmpl.replace(b"A" * DIGITS, b"%06d" % k).replace(b"B" * DIGITS, b"%06d" % (k + 1))
        with open(os.path.join(members, name), "wb") as f:
            f.write(data)
        names.append(name)
    lib = os.path.abspath(os.path.join(d, "chain%d.a" % n))
    with open(os.path.join(members, "list"), "w") as f:
        f.write("\n".join(names) + "\n")
    subprocess.run("avr-ar rcs %s $(cat list)" % lib, shell=True, cwd=members, check=True)
    main = os.path.join(d, "main%d.s" % n)
    with open(main, "w") as f:
        f.write(".text\n.global main\nmain:\n call f_%06d\n.global f_%06d\nf_%06d:\n ret\n" % (0, n, n))
    subprocess.run(["avr-as", "-mmcu=avr5", "-o", main[:-2] + ".o", main], check=True)
    return main[:-2] + ".o", lib


def timed(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", default=os.path.join(ROOT, "build", "bkwlink"))
    ap.add_argument("--sizes", default="2500,5000,10000,20000")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as d:
        tmpl = template(d)
        print("%8s %12s %12s" % ("members", "bkwlink s", "avr-ld s"))
        for n in (int(s) for s in args.sizes.split(",")):
            obj, lib = build(d, n, tmpl)
            common = ["-mavr5", "-e", "main", obj, lib]
            ours = [args.linker, "--flavor=ld", "-o", os.path.join(d, "ours.elf")] + common
            theirs = ["avr-ld", "-o", os.path.join(d, "theirs.elf")] + common
            a, b = [], []
            for _ in range(args.runs):
                a.append(timed(ours))
                b.append(timed(theirs))
            print("%8d %12.3f %12.3f" % (n, statistics.median(a), statistics.median(b)), flush=True)


if __name__ == "__main__":
    sys.exit(main())
