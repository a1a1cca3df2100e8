#!/usr/bin/env python3
"""ld-mode messages against GNU ld's on generated C programs compiled with debugging information:
functions in one .text and in sections of their own, static and inline ones, inline functions
from a header (N_SOL), statements on several lines, each calling undefined functions, so that
every reference is reported with its source line as ld finds it; stabs (-g) and DWARF 2 and 4,
C and C++. Each program is linked by avr-gcc -nostdlib with GNU ld and with bkwlink (-B<dir>/),
alone (undefined references) and with a second copy compiled otherwise (multiple definitions);
the messages must be the same.
Exits 77 without avr-gcc; 1 on any difference."""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

FLAGS = [["-g", "-Os"], ["-g", "-O2", "-ffunction-sections"], ["-g", "-O1", "-fno-inline"],
         ["-g", "-Os", "-ffunction-sections", "-fno-inline"], ["-gdwarf-2", "-Os"],
         ["-gdwarf-2", "-O2", "-ffunction-sections"], ["-gdwarf-4", "-O1", "-fno-inline"],
         ["-gdwarf-4", "-Os", "-ffunction-sections"], ["-gdwarf-4", "-Os", "-x", "c++"]]


def program(seed):
    """A source and its header: every function calls a few of the undefined ext<k>()."""
    r = random.Random(seed)
    header = ["extern int ext%d(int);" % k for k in range(6)]
    for h in range(3):
        header.append("static inline int inl%d(int v)\n{\n  v += ext%d(v);\n  return v * %d;\n}"
                      % (h, r.randrange(6), r.randrange(2, 9)))
    source = ['#include "gen.h"', "volatile int sink;"]
    names = []
    for f in range(r.randrange(3, 8)):
        name = "f%d" % f
        static = r.random() < 0.4
        lines = []
        for _ in range(r.randrange(1, 5)):
            kind = r.randrange(4)
            if kind == 0:
                lines.append("  x = ext%d(x) + %d;" % (r.randrange(6), r.randrange(100)))
            elif kind == 1:
                lines.append("  x += inl%d(x);" % r.randrange(3))
            elif kind == 2 and names:
                lines.append("  x ^= %s(x);" % r.choice(names))
            else:
                lines.append("  if (x & %d)\n    sink = ext%d(\n      x);" % (1 << r.randrange(8), r.randrange(6)))
        source.append("%sint %s(int x)\n{\n%s\n  return x;\n}" % ("static " if static else "", name, "\n".join(lines)))
        names.append(name)
    source.append("int main(void)\n{\n  int v = 1;\n%s\n  return v;\n}" % "\n".join("  v = %s(v);" % n for n in names))
    return "\n".join(header) + "\n", "\n".join(source) + "\n"


DEFINITIONS = "".join("\t.global ext%d\next%d:\n" % (k, k) for k in range(6)) + "\tret\n"


def link_both(work, bindir, inputs):
    out = {}
    for side, extra in (("ld", []), ("bkwlink", ["-B%s/" % bindir])):
        p = subprocess.run(["avr-gcc", "-mmcu=atmega328p", "-nostdlib"] + extra + inputs + ["-o", side + ".elf"],
                           cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        out[side] = (p.returncode, p.stderr)
    return out


def check(seed, root, bindir):
    work = os.path.join(root, "p%d" % seed)
    os.makedirs(work)
    header, source = program(seed)
    with open(os.path.join(work, "gen.h"), "w") as f:
        f.write(header)
    with open(os.path.join(work, "gen.c"), "w") as f:
        f.write(source)
    with open(os.path.join(work, "defs.s"), "w") as f:
        f.write(DEFINITIONS)
    subprocess.run(["avr-gcc", "-mmcu=atmega328p", "-c", "defs.s", "-o", "defs.o"], cwd=work, check=True)
    failures = []
    c_flags = [f for f in FLAGS if "c++" not in f]
    for k, flags in enumerate(FLAGS):
        subprocess.run(["avr-gcc", "-mmcu=atmega328p"] + flags + ["-c", "gen.c", "-o", "gen.o"], cwd=work, check=True)
        links = [("undefined", ["gen.o"])]
        if "c++" not in flags:
            # The same functions again, compiled otherwise: multiple definitions, found before the layout.
            other = c_flags[(k + 1 + seed) % len(c_flags)]
            subprocess.run(["avr-gcc", "-mmcu=atmega328p"] + other + ["-c", "gen.c", "-o", "again.o"], cwd=work,
                           check=True)
            links.append(("duplicates with " + " ".join(other), ["gen.o", "again.o", "defs.o"]))
        for what, inputs in links:
            out = link_both(work, bindir, inputs)
            if out["ld"] != out["bkwlink"]:
                failures.append("seed %d %s, %s:\n--- ld\n%s--- bkwlink\n%s" % (
                    seed, " ".join(flags), what, out["ld"][1], out["bkwlink"][1]))
    if not failures:
        shutil.rmtree(work)
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--linker", required=True)
    ap.add_argument("--programs", type=int, default=40)
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    if shutil.which("avr-gcc") is None:
        print("SKIP: needs avr-gcc")
        return 77
    root = tempfile.mkdtemp(prefix="bkw-messages-")
    bindir = os.path.join(root, "bin")
    os.mkdir(bindir)
    os.symlink(os.path.abspath(args.linker), os.path.join(bindir, "ld"))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        failures = [f for result in pool.map(lambda s: check(s, root, bindir), range(args.programs)) for f in result]
    for f in failures[:5]:
        print(f)
    print("%d programs, %d links with other messages" % (args.programs, len(failures)))
    if failures:
        print("kept in " + root)
        return 1
    shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
