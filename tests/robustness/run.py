#!/usr/bin/env python3
"""Feeds the linker seeded random and mutated object files.

Every run must end with status 0 or 1, within a few seconds, and without a sanitizer
report: broken input is reported, never crashed on. The seeds are fixed so that a
failure can be repeated with --seed.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer")


def random_bytes(rng):
    kind = rng.randrange(4)
    size = rng.choice([0, 1, 10, 200, 3000])
    if kind == 0:  # any byte at all, NULs and high bytes included
        return bytes(rng.randrange(256) for _ in range(size))
    if kind == 1:  # record letters and digits, the alphabet of real modules
        alphabet = b"XDQHLMASTRPEd!b;0123456789ABCDEFabcdef \t\n\r.-_$"
        return bytes(rng.choice(alphabet) for _ in range(size))
    if kind == 2:  # one very long line without a newline
        return b"T " + b"FF " * rng.randrange(100, 2000)
    return b"XL\nH %d areas %d global symbols\n" % (rng.randrange(1 << 32), rng.randrange(1 << 32))


def mutate(rng, text):
    data = bytearray(text)
    for _ in range(rng.randrange(1, 6)):
        if not data:
            break
        op = rng.randrange(5)
        i = rng.randrange(len(data))
        if op == 0:
            data[i] = rng.randrange(256)
        elif op == 1:
            data[i] = rng.choice(b"0123456789ABCDEF")
        elif op == 2:
            del data[i:i + rng.randrange(1, 8)]
        elif op == 3:
            data[i:i] = rng.choice([b" FF", b" 7F", b"\n", b"R 00 00 ", b"T 00 00 ", b"S x Def0000\n", b"A t size FFFF flags 0\n"])
        else:
            j = rng.randrange(len(data))
            data[i:i] = data[j:j + rng.randrange(1, 40)]
    return bytes(data)


def seed_modules(cases_dir):
    modules = []
    for root, _, files in os.walk(cases_dir):
        for name in files:
            if name.endswith(".o"):
                with open(os.path.join(root, name), "rb") as f:
                    modules.append(f.read())
    return modules


def run_one(linker, seed, modules):
    rng = random.Random(seed)
    with tempfile.TemporaryDirectory() as work:
        names = []
        for k in range(rng.randrange(1, 4)):
            data = mutate(rng, rng.choice(modules)) if modules and rng.random() < 0.7 else random_bytes(rng)
            name = "m%d.o" % k
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
            names.append(name)
        args = [linker, "-R"] + rng.sample(["-O", "-W", "-D", "-fintelhex", "-F0"], rng.randrange(3)) + names
        try:
            proc = subprocess.run(args, cwd=work, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return seed, "timeout"
        err = proc.stderr.decode("latin-1")
        if any(mark in err for mark in SANITIZER_MARKS):
            return seed, "sanitizer report:\n" + err[-3000:]
        if proc.returncode not in (0, 1):
            return seed, "status %d:\n%s" % (proc.returncode, err[-2000:])
    return seed, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linker", required=True)
    parser.add_argument("--cases", required=True)
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--seed", type=int)
    opts = parser.parse_args()
    modules = seed_modules(opts.cases)
    seeds = [opts.seed] if opts.seed is not None else range(opts.runs)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        for seed, problem in pool.map(lambda s: run_one(opts.linker, s, modules), seeds):
            if problem:
                failed += 1
                print("FAIL seed %d: %s" % (seed, problem))
    print("%d passed, %d failed" % (len(seeds) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
