#!/usr/bin/env python3
"""What --relax saves on the ELF peer programs (tests/peer_elf/run.py's set), compiled with
avr-gcc -mrelax: the flash bytes of the plain link, of --relax (checked against avr-gcc
-mrelax, GNU ld --relax), of --compress=max and of --relax --compress=max, per device, with a
markdown table on standard output. It also checks that --relax --compress=max is never larger
than --compress=max alone nor than ld's relaxed image.

    bench/relax.py --linker build/bkwlink [--jobs N]"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "peer_elf"))
import run as peer  # noqa: E402


def flash_bytes(path):
    return sum(len(data) for _, data in peer.hex_runs(path))


def one(linker, prog, mcu, work):
    d = os.path.join(work, "%s-%s" % (prog["name"], mcu))
    os.makedirs(d)
    cflags = ["-mmcu=" + mcu, "-Os", "-mrelax"] + prog.get("cflags", [])
    objects = []
    for k, src in enumerate(prog["sources"]):
        obj = "%d.o" % k
        compiler = "avr-g++" if src.endswith(".cpp") else "avr-gcc"
        if peer.run([compiler] + cflags + ["-c", src, "-o", obj], d, check=False).returncode:
            return None
        objects.append(obj)
    ref = peer.run(["avr-gcc", "-mmcu=" + mcu, "-mrelax", "-o", "ref.elf"] + objects + prog["libs"], d, check=False)
    if ref.returncode:
        return None
    peer.run(["avr-objcopy", "-O", "ihex", "-R", ".eeprom", "-R", ".fuse", "-R", ".lock", "-R", ".signature",
              "-R", ".user_signatures", "-R", ".config", "ref.elf", "ref.hex"], d)
    sizes = {"ld --relax": flash_bytes(os.path.join(d, "ref.hex"))}
    for mode, extra in (("plain", []), ("--relax", ["--relax"]), ("max", ["--compress=max"]),
                        ("--relax max", ["--relax", "--compress=max"])):
        out = mode.replace(" ", "_").replace("-", "")
        p = peer.run([linker, "--mcu=" + mcu, "-o", out] + extra + objects + prog.get("ours_libs", prog["libs"]), d,
                     check=False)
        if p.returncode:
            return None
        sizes[mode] = flash_bytes(os.path.join(d, out + ".hex"))
    return prog["name"], mcu, sizes


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    if not shutil.which("avr-gcc"):
        print("relax: avr-gcc not found")
        return 77
    linker = os.path.abspath(args.linker)
    work = tempfile.mkdtemp(prefix="bench-relax")
    try:
        progs = [p for p in peer.programs(os.path.exists("/usr/include/csmith/random_inc.h"), work)
                 if not p.get("archive")]
        cases = [(p, m) for p in progs for m in p.get("mcus", ["atmega328p", "atmega2560"])
                 if m not in ("atmega8",)]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = [r for r in pool.map(lambda c: one(linker, c[0], c[1], work), cases) if r]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    bad = []
    totals = {}
    print("| program | device | plain | --relax (= ld) | --compress=max | --relax --compress=max |")
    print("|---|---|---:|---:|---:|---:|")
    for name, mcu, s in sorted(results, key=lambda r: (r[1], r[0])):
        if s["--relax"] != s["ld --relax"]:
            bad.append("%s %s: --relax %d bytes, ld %d" % (name, mcu, s["--relax"], s["ld --relax"]))
        if s["--relax max"] > min(s["max"], s["ld --relax"]):
            bad.append("%s %s: --relax --compress=max %d bytes, --compress=max %d, ld --relax %d" % (
                name, mcu, s["--relax max"], s["max"], s["ld --relax"]))
        t = totals.setdefault(mcu, dict.fromkeys(s, 0))
        for k in s:
            t[k] += s[k]
        pct = lambda v: "%d (%.1f %%)" % (v, 100.0 * (s["plain"] - v) / s["plain"])
        print("| %s | %s | %d | %s | %s | %s |" % (name, mcu, s["plain"], pct(s["--relax"]), pct(s["max"]),
                                                 pct(s["--relax max"])))
    for mcu, t in sorted(totals.items()):
        pct = lambda v: "%d (%.1f %%)" % (v, 100.0 * (t["plain"] - v) / t["plain"])
        print("| all | %s | %d | %s | %s | %s |" % (mcu, t["plain"], pct(t["--relax"]), pct(t["max"]),
                                                  pct(t["--relax max"])))
    for b in bad:
        print("PROBLEM", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
