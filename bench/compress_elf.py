#!/usr/bin/env python3
"""The Code Compressor on the avr-gcc programs the tests link (tests/peer_elf/compress.py's
fixed programs): per program and device the code words before, after -O and after
--compress=max (and, with --before OLD, after an earlier binary's --compress=max), the words
that shortening alone saves, and the link times against GNU ld's plain link of the same
objects (the ld command avr-gcc runs, without its LTO plugin; medians of --runs runs).

bench/compress_elf.py [--linker PATH] [--before PATH] [--mcus atmega328p,atmega8] [--runs N]
"""
import argparse
import os
import re
import runpy
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ELFBENCH = runpy.run_path(os.path.join(ROOT, "bench", "elfbench.py"), run_name="elfbench")
PEER = runpy.run_path(os.path.join(ROOT, "tests", "peer_elf", "compress.py"), run_name="peer_elf_compress")
SUMMARY = re.compile(r"(\d+) words before Code Compression, (\d+) after")
SPLIT = re.compile(r"(\d+) words saved by shortening")


def median_wall(cmd, cwd, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    times.sort()
    return times[len(times) // 2]


def ld_command(d, mcu, objects, libs):
    gcc_libs = ["-Wl," + a if a.startswith("--") else a for a in libs]
    return ELFBENCH["gcc_ld_command"](d, ["-mmcu=" + mcu, "-o", "ld.elf"] + objects + gcc_libs)


def words_after(linker, d, mcu, flags, objects, libs):
    p = subprocess.run([linker, "--mcu=" + mcu, "-o", "out"] + flags + objects + libs, cwd=d,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    m = SUMMARY.search(p.stderr)
    return (int(m.group(1)), int(m.group(2))) if m else None, p.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", default=os.path.join(ROOT, "build", "bkwlink"))
    ap.add_argument("--before", default=None, help="an earlier bkwlink for the 'max before' column")
    ap.add_argument("--mcus", default="atmega328p,atmega8")
    ap.add_argument("--runs", type=int, default=11)
    args = ap.parse_args()
    linker = os.path.abspath(args.linker)
    work = tempfile.mkdtemp(prefix="compress_elf")
    print("| program | device | words before | shortening | -O | max before | max | max / before | ld s | -O / ld "
          "| max before / ld | max / ld |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    totals = {}
    for prog in PEER["fixed_programs"]():
        for mcu in args.mcus.split(","):
            if mcu not in prog.get("mcus", [mcu]) or prog.get("refused"):
                continue
            d = os.path.join(work, "%s-%s" % (prog["name"], mcu))
            os.makedirs(d)
            sources = prog.get("sources") or [prog["csmith"], os.path.join(d, "harness.c"), PEER["UART"]]
            if "csmith" in prog:
                with open(os.path.join(d, "harness.c"), "w") as f:
                    f.write(PEER["HARNESS"])
            cflags = ["-mmcu=" + mcu, "-Os", "-I" + os.path.dirname(PEER["UART"]), "-I" + PEER["CS"],
                      "-I/usr/include/csmith", "-w"]
            objects = []
            for k, src in enumerate(sources):
                own = ["-Dmain=csmith_main"] if k == 0 and "csmith" in prog else []
                compiler = "avr-g++" if src.endswith(".cpp") else "avr-gcc"
                subprocess.run([compiler] + cflags + own + ["-c", src, "-o", "%d.o" % k], cwd=d, check=True)
                objects.append("%d.o" % k)
            libs = prog.get("libs", [])
            opt, _ = words_after(linker, d, mcu, ["-O"], objects, libs)
            best, _ = words_after(linker, d, mcu, ["--compress=max"], objects, libs)
            _, split = words_after(linker, d, mcu, ["--compress=max", "-D"], objects, libs)
            old = words_after(os.path.abspath(args.before), d, mcu, ["--compress=max"], objects, libs)[0] \
                if args.before else None
            if not opt or not best:
                continue
            m = SPLIT.search(split)
            ld = ld_command(d, mcu, objects, libs)
            ld_s = median_wall(ld, d, args.runs)
            opt_s = median_wall([linker, "--mcu=" + mcu, "-o", "out", "-O"] + objects + libs, d, args.runs)
            max_s = median_wall([linker, "--mcu=" + mcu, "-o", "out", "--compress=max"] + objects + libs, d, args.runs)
            old_s = median_wall([os.path.abspath(args.before), "--mcu=" + mcu, "-o", "out", "--compress=max"] + objects
                                + libs, d, args.runs) if args.before else None
            before = opt[0]
            t = totals.setdefault(mcu, [0, 0, 0, 0])
            t[0] += before
            t[1] += opt[1]
            t[2] += old[1] if old else 0
            t[3] += best[1]
            print("| %s | %s | %d | %s | %d | %s | %d | %s | %.4f | %.2f | %s | %.2f |" % (
                prog["name"], mcu, before, m.group(1) if m else "-", opt[1], old[1] if old else "-", best[1],
                "%.3f" % (best[1] / old[1]) if old else "-", ld_s, opt_s / ld_s,
                "%.2f" % (old_s / ld_s) if old_s else "-", max_s / ld_s))
    for mcu, (before, opt, old, best) in totals.items():
        print("| all | %s | %d | | %d | %s | %d | %s | | | | |" % (
            mcu, before, opt, old or "-", best, "%.3f" % (best / old) if old else "-"))
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
