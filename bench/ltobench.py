#!/usr/bin/env python3
"""LTO link time: elfbench.py's generated program compiled with -flto, linked by avr-gcc -flto
with GNU ld and with bkwlink (-B<dir>/, ld a link to it), both hosting GCC's LTO plugin, whose
compilation is most of the time. bkwlink's own share comes from its --time-phases (own command
line, everything but the "lto plugin" phase), beside its plain link of the same program
compiled without -flto.

bench/ltobench.py [--linker PATH] [--objects N] [--runs N] [--mcu DEV]
Prints one row; exits 1 when the two executables differ. Needs gcc-avr and avr-libc.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import elfbench  # noqa: E402  (its program generator)


def compile_all(sources, d, mcu, flags):
    objs = []
    for src in sources:
        obj = os.path.basename(src)[:-2] + flags[0].replace("-", "_") + ".o"
        subprocess.run(["avr-gcc", "-mmcu=" + mcu, "-Os", "-ffunction-sections", "-fdata-sections"] + flags +
                       ["-c", src, "-o", obj], cwd=d, check=True)
        objs.append(obj)
    return objs


def own_phases(linker, mcu, objs, d):
    """bkwlink --mcu's phase times in ms, by name."""
    p = subprocess.run([linker, "--mcu=" + mcu, "--gc-sections", "--time-phases", "-o", "own"] + objs + ["-lm"],
                       cwd=d, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return {m.group(1): float(m.group(2)) for m in re.finditer(r"^phase (.+?)\s+([\d.]+) ms", p.stderr, re.M)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", default=os.path.join(ROOT, "build", "bkwlink"))
    ap.add_argument("--objects", type=int, default=60)
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--mcu", default="atmega1284p")
    args = ap.parse_args()
    linker = os.path.abspath(args.linker)
    d = tempfile.mkdtemp(prefix="ltobench")
    bindir = os.path.join(d, "bin")
    os.mkdir(bindir)
    os.symlink(linker, os.path.join(bindir, "ld"))
    sources = elfbench.generate(d, args.objects, 1)
    lto, plain = compile_all(sources, d, args.mcu, ["-flto"]), compile_all(sources, d, args.mcu, ["-fno-lto"])
    link = ["avr-gcc", "-mmcu=" + args.mcu, "-Os", "-flto", "-Wl,--gc-sections"] + lto + ["-lm"]
    sides = {"ld": link + ["-o", "ld.elf"], "bkwlink": link + ["-B%s/" % bindir, "-o", "bkwlink.elf"]}
    times = {side: [] for side in sides}
    for _ in range(args.runs):  # interleaved, so that both see the same machine
        for side, cmd in sides.items():
            t = time.perf_counter()
            subprocess.run(cmd, cwd=d, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[side].append(time.perf_counter() - t)
    same = open(os.path.join(d, "ld.elf"), "rb").read() == open(os.path.join(d, "bkwlink.elf"), "rb").read()
    own = [own_phases(linker, args.mcu, lto, d) for _ in range(args.runs)]
    own_ms = statistics.median(p["total"] - p.get("lto plugin", 0.0) for p in own)
    plugin_ms = statistics.median(p.get("lto plugin", 0.0) for p in own)
    plain_ms = statistics.median(own_phases(linker, args.mcu, plain, d)["total"] for _ in range(args.runs))
    ld_s, bkw_s = statistics.median(times["ld"]), statistics.median(times["bkwlink"])
    print("| LTO link (%s, --gc-sections) | objects | avr-gcc -flto, ld s | with bkwlink s | ratio "
          "| bkwlink's own ms | its plugin phase ms | bkwlink plain link ms | same |" % args.mcu)
    print("|---|---:|---:|---:|---:|---:|---:|---:|---|")
    print("| generated C program + libc, libm, libgcc | %d | %.3f | %.3f | %.2f | %.1f | %.0f | %.1f | %s |"
          % (len(lto), ld_s, bkw_s, bkw_s / ld_s, own_ms, plugin_ms, plain_ms, "yes" if same else "NO"))
    shutil.rmtree(d, ignore_errors=True)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
