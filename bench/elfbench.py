#!/usr/bin/env python3
"""Speed of the ELF link: a generated avr-gcc program of many objects (>= 15K words of code
plus avr-libc, libm and libgcc) linked by bkwlink --mcu and by GNU ld with the arguments
avr-gcc gives it (the ld command itself, without the gcc driver and the LTO plugin).

bench/elfbench.py [--linker PATH] [--objects N] [--runs N] [--mcu DEV]
Prints one row: objects, code words, median wall time and peak memory of each, the ratio, and
whether the flash images are identical. Needs gcc-avr and avr-libc.
"""
import argparse
import os
import random
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def generate(d, objects, seed):
    r = random.Random(seed)
    sources = []
    for k in range(objects):
        lines = ["#include <stdio.h>", "#include <string.h>", "#include <stdlib.h>",
                 "extern int acc%d;" % ((k + 1) % objects), "int acc%d;" % k,
                 "static const char fmt%d[] = \"obj %d %%d\\n\";" % (k, k)]
        for f in range(8):
            body = []
            for s in range(r.randint(2, 5)):
                op = r.choice(["+", "-", "^", "*", "|"])
                body.append("    v = (v %s %d) + (v >> %d);" % (op, r.randint(1, 999), r.randint(1, 7)))
                if r.random() < 0.3:
                    body.append("    if (v & %d) v += acc%d;" % (r.randint(1, 255), (k + 1) % objects))
            if f > 0:
                body.append("    v += f%d_%d(v);" % (k, f - 1))
            lines.append("int f%d_%d(int v)\n{\n%s\n    return v;\n}" % (k, f, "\n".join(body)))
        lines.append("void run%d(void) { acc%d = f%d_7(acc%d + %d); printf(fmt%d, acc%d); }"
                     % (k, k, k, k, k, k, k))
        path = os.path.join(d, "m%d.c" % k)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        sources.append(path)
    main = ["#include <stdio.h>"] + ["void run%d(void);" % k for k in range(objects)]
    main.append("int main(void) {\n%s\n    return 0;\n}" % "\n".join("    run%d();" % k for k in range(objects)))
    with open(os.path.join(d, "main.c"), "w") as f:
        f.write("\n".join(main) + "\n")
    return sources + [os.path.join(d, "main.c")]


def gcc_ld_command(d, gcc_args):
    """The ld command avr-gcc runs for gcc_args in d, without the LTO plugin's options."""
    p = subprocess.run(["avr-gcc", "-v"] + gcc_args, cwd=d, stderr=subprocess.PIPE, text=True, check=True)
    collect = [l for l in p.stderr.splitlines() if "collect2" in l][-1].split()
    ld, skip = ["avr-ld"], False
    for a in collect[1:]:
        if skip:
            skip = False
        elif a == "-plugin":
            skip = True
        elif not a.startswith("-plugin-opt"):
            ld.append(a)
    return ld


def timed(cmd, cwd, runs):
    best, peak = None, 0
    for _ in range(runs):
        p = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + cmd, cwd=cwd, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
        if p.returncode != 0:
            sys.exit("failed: %s\n%s" % (" ".join(cmd), p.stderr))
        seconds, kb = p.stderr.strip().splitlines()[-1].split()
        # /usr/bin/time has 10 ms resolution: time the run ourselves too.
        best = float(seconds) if best is None else min(best, float(seconds))
        peak = max(peak, int(kb))
    return best, peak


def wall(cmd, cwd, runs):
    """The median wall time of `runs` runs (the minimum hides ld's slow file writes)."""
    import time
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
    times.sort()
    return times[len(times) // 2]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", default=os.path.join(ROOT, "build", "bkwlink"))
    ap.add_argument("--objects", type=int, default=60)
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--mcu", default="atmega1284p")
    args = ap.parse_args()
    d = tempfile.mkdtemp(prefix="elfbench")
    sources = generate(d, args.objects, 1)
    objs = []
    for src in sources:
        obj = os.path.basename(src)[:-2] + ".o"
        subprocess.run(["avr-gcc", "-mmcu=" + args.mcu, "-Os", "-ffunction-sections", "-fdata-sections",
                        "-c", src, "-o", obj], cwd=d, check=True)
        objs.append(obj)
    ld = gcc_ld_command(d, ["-mmcu=" + args.mcu, "-Wl,--gc-sections", "-o", "ref.elf"] + objs + ["-lm"])
    ours = [os.path.abspath(args.linker), "--mcu=" + args.mcu, "--gc-sections", "-o", "out"] + objs + ["-lm"]
    subprocess.run(ld, cwd=d, check=True)
    subprocess.run(ours, cwd=d, check=True, stderr=subprocess.DEVNULL)
    subprocess.run(["avr-objcopy", "-O", "binary", "-R", ".eeprom", "ref.elf", "ref.bin"], cwd=d, check=True)
    subprocess.run(["avr-objcopy", "-I", "ihex", "-O", "binary", "out.hex", "out.bin"], cwd=d, check=True)
    same = open(os.path.join(d, "ref.bin"), "rb").read() == open(os.path.join(d, "out.bin"), "rb").read()
    size = subprocess.run(["avr-size", "-A", "ref.elf"], cwd=d, stdout=subprocess.PIPE, text=True).stdout
    text = next(int(l.split()[1]) for l in size.splitlines() if l.startswith(".text"))
    ld_s, bkw_s = wall(ld, d, args.runs), wall(ours, d, args.runs)
    _, ld_kb = timed(ld, d, 1)
    _, bkw_kb = timed(ours, d, 1)
    print("| ELF link (%s, --gc-sections) | objects | code words | bkw s | bkw KB | ld s | ld KB | ratio | same |" % args.mcu)
    print("|---|---:|---:|---:|---:|---:|---:|---:|---|")
    print("| generated C program + libc, libm, libgcc | %d | %d | %.4f | %d | %.4f | %d | %.2f | %s |"
          % (len(objs), text // 2, bkw_s, bkw_kb, ld_s, ld_kb, bkw_s / ld_s, "yes" if same else "NO"))
    if os.environ.get("ELFBENCH_KEEP"):
        print("kept", d)
        with open(os.path.join(d, "ld.sh"), "w") as f:
            f.write(" ".join(ld) + "\n")
        with open(os.path.join(d, "bkw.sh"), "w") as f:
            f.write(" ".join(ours) + "\n")
    else:
        subprocess.run(["rm", "-rf", d])
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
