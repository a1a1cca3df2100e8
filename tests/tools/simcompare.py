#!/usr/bin/env python3
"""Links object modules with and without the Code Compressor, runs both images in the
simulator and fails unless both halt cleanly, print the same, and the compressed image is
not larger (a program with nothing worth compressing stays the same size). With --seeds, generates the programs first (avrgen.py, both vector forms).
--mode picks the compressor's option: -O (the default) or --compress=max; --mode both
compares the plain image with each.

    simcompare.py --linker L --sim S [--keep DIR] [--mode O|max|both]
                  (--object prog.o --device D | --seeds A-B)
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def flash_bytes(hex_path):
    n = 0
    with open(hex_path) as f:
        for line in f:
            if line.startswith(":") and line[7:9] == "00":
                n += int(line[1:3], 16)
    return n


MODES = {"O": [("opt", ["-O"])], "max": [("max", ["--compress=max"])]}
MODES["both"] = MODES["O"] + MODES["max"]


def one(linker, sim, obj, device, work, mode):
    results = {}
    for name, extra in [("plain", [])] + MODES[mode]:
        link = subprocess.run([linker, "-R", "-fintelhex", *extra, "-o", os.path.join(work, name), obj],
                              capture_output=True, text=True)
        if link.returncode != 0:
            return "%s link failed (%d): %s" % (name, link.returncode, link.stderr.strip())
        run = subprocess.run([sim, "-m", device, os.path.join(work, name + ".hex")],
                             capture_output=True, timeout=60)
        if run.returncode != 0:
            return "%s image did not halt cleanly (%d)" % (name, run.returncode)
        results[name] = (run.stdout, flash_bytes(os.path.join(work, name + ".hex")), link.stderr)
    if not results["plain"][0].endswith(b"\n"):
        return "the program did not finish its output"
    for name, _ in MODES[mode]:
        if results["plain"][0] != results[name][0]:
            return "%s outputs differ:\n  %r\n  %r" % (name, results["plain"][0], results[name][0])
        if results[name][1] > results["plain"][1]:
            return "%s image larger (%d > %d bytes)" % (name, results[name][1], results["plain"][1])
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--linker", required=True)
    p.add_argument("--sim", required=True)
    p.add_argument("--object")
    p.add_argument("--device", default="atmega328p")
    p.add_argument("--seeds")
    p.add_argument("--keep")
    p.add_argument("--mode", choices=sorted(MODES), default="O")
    a = p.parse_args()
    work = a.keep or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    jobs = []
    if a.seeds:
        lo, hi = (int(x) for x in a.seeds.split("-"))
        for seed in range(lo, hi + 1):
            for device in ("atmega328p", "atmega8"):
                obj = os.path.join(work, "s%d-%s.o" % (seed, device))
                subprocess.run([sys.executable, os.path.join(HERE, "avrgen.py"), "--seed", str(seed),
                                "--device", device, "-o", obj], check=True)
                jobs.append((obj, device, "seed %d %s" % (seed, device)))
    else:
        jobs.append((a.object, a.device, a.object))
    failed = 0
    for obj, device, label in jobs:
        error = one(a.linker, a.sim, obj, device, work, a.mode)
        if error:
            failed += 1
            print("FAIL %s: %s" % (label, error))
    option = {"O": "-O", "max": "--compress=max", "both": "-O and --compress=max"}[a.mode]
    print("%d of %d programs behave the same with %s" % (len(jobs) - failed, len(jobs), option))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
