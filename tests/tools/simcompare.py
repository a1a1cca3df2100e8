#!/usr/bin/env python3
"""Links object modules with and without the Code Compressor, runs both images in the
simulator and fails unless both halt cleanly, print the same, and the compressed image is
not larger (a program with nothing worth compressing stays the same size). With --seeds, generates the programs first (avrgen.py, both vector forms).

    simcompare.py --linker L --sim S [--keep DIR] (--object prog.o --device D | --seeds A-B)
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


def one(linker, sim, obj, device, work):
    results = {}
    for name, extra in (("plain", []), ("opt", ["-O"])):
        link = subprocess.run([linker, "-R", "-fintelhex", *extra, "-o", os.path.join(work, name), obj],
                              capture_output=True, text=True)
        if link.returncode != 0:
            return "%s link failed (%d): %s" % (name, link.returncode, link.stderr.strip())
        run = subprocess.run([sim, "-m", device, os.path.join(work, name + ".hex")],
                             capture_output=True, timeout=60)
        if run.returncode != 0:
            return "%s image did not halt cleanly (%d)" % (name, run.returncode)
        results[name] = (run.stdout, flash_bytes(os.path.join(work, name + ".hex")), link.stderr)
    if results["plain"][0] != results["opt"][0]:
        return "outputs differ:\n  %r\n  %r" % (results["plain"][0], results["opt"][0])
    if not results["plain"][0].endswith(b"\n"):
        return "the program did not finish its output"
    if results["opt"][1] > results["plain"][1]:
        return "compressed image larger (%d > %d bytes)" % (results["opt"][1], results["plain"][1])
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--linker", required=True)
    p.add_argument("--sim", required=True)
    p.add_argument("--object")
    p.add_argument("--device", default="atmega328p")
    p.add_argument("--seeds")
    p.add_argument("--keep")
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
        error = one(a.linker, a.sim, obj, device, work)
        if error:
            failed += 1
            print("FAIL %s: %s" % (label, error))
    print("%d of %d programs behave the same with -O" % (len(jobs) - failed, len(jobs)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
