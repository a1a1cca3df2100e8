#!/usr/bin/env python3
"""Checks that two linker binaries write the same bytes: status, standard streams and every
file a run leaves behind (HEX, EEPROM, map, COFF, debug file, listings), over the end-to-end
fixtures and a few generated programs linked plainly, with -O and with -O -D -g.

same_outputs.py OLD_LINKER NEW_LINKER [--cases DIR] [--words N,N] [-k NAME]
Prints one line per run that differs and a summary; exits 1 when anything differs.
Use it before and after a change that must not change behaviour.
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
import run as e2e  # noqa: E402


def snapshot(work):
    """Every file under work, by relative path, COFF time stamps masked."""
    files = {}
    for root, _, names in os.walk(work):
        for n in names:
            path = os.path.join(root, n)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            rel = os.path.relpath(path, work)
            files[rel] = e2e.mask(n, e2e.read_bytes(path))
    return files


def run_in_copy(linker, source, args, env, stdin):
    work = os.path.realpath(tempfile.mkdtemp(prefix="bkw-same-"))
    try:
        for entry in os.listdir(source):
            if entry in e2e.CONTROL:
                continue
            src, dst = os.path.join(source, entry), os.path.join(work, entry)
            if os.path.isdir(src):
                shutil.copytree(src, dst, symlinks=True)
            else:
                shutil.copy2(src, dst)
        argv = [linker] + [e2e.substitute(a, work) for a in args]
        env = {k: e2e.substitute(v, work) for k, v in env.items()}
        ran = e2e.run_process(argv, work, env, stdin)
        if ran is None:
            return ("timeout",)
        status, out, err = ran
        return (status, out.replace(work.encode(), b"$WORK"),
                err.replace(work.encode(), b"$WORK"), snapshot(work))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def case_setup(case):
    args_path = os.path.join(case, "args")
    args = shlex.split(e2e.read_bytes(args_path).decode()) if os.path.exists(args_path) else []
    env = {k: v for k, v in os.environ.items() if k not in e2e.CLEARED_ENV}
    env["SOURCE_DATE_EPOCH"] = "0"
    env_path = os.path.join(case, "env")
    if os.path.exists(env_path):
        for line in e2e.read_bytes(env_path).decode().splitlines():
            if line.strip() and not line.startswith("#"):
                k, _, v = line.partition("=")
                env[k] = v
    stdin_path = os.path.join(case, "stdin")
    stdin = e2e.read_bytes(stdin_path) if os.path.exists(stdin_path) else None
    return args, env, stdin


def describe(a, b):
    if a[0] != b[0]:
        return f"status {a[0]} vs {b[0]}"
    if len(a) < 4 or len(b) < 4:
        return "timeout"
    what = []
    if a[1] != b[1]:
        what.append("stdout")
    if a[2] != b[2]:
        what.append("stderr")
    for name in sorted(set(a[3]) | set(b[3])):
        if a[3].get(name) != b[3].get(name):
            what.append(name if name in a[3] and name in b[3] else name + " (only in one)")
    return ", ".join(what)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--cases", default=os.path.join(REPO, "tests", "e2e", "cases"))
    ap.add_argument("--words", default="3000,16000", help="sizes of generated programs")
    ap.add_argument("-k", action="append", default=[], metavar="NAME")
    opts = ap.parse_args()
    old, new = os.path.abspath(opts.old), os.path.abspath(opts.new)

    runs = []  # (label, source dir, args, env, stdin)
    for d in e2e.case_names(opts.cases):
        case = os.path.join(opts.cases, d)
        if e2e.selected(d, opts.k):
            runs.append((d, case) + case_setup(case))
    gen = tempfile.mkdtemp(prefix="bkw-same-gen-")
    try:
        for words in [int(w) for w in opts.words.split(",") if w]:
            d = os.path.join(gen, f"w{words}")
            subprocess.run([sys.executable, os.path.join(REPO, "bench", "genprog.py"), d, "--words",
                            str(words), "--seed", "7", "--library", "40"], check=True,
                           stdout=subprocess.DEVNULL)
            base = e2e.read_bytes(os.path.join(d, "bkw.args")).decode().split()
            env = {k: v for k, v in os.environ.items() if k not in e2e.CLEARED_ENV}
            env["SOURCE_DATE_EPOCH"] = "0"
            for extra in ([], ["-O"], ["-O", "-D", "-g", "-m"], ["--compress=max"], ["--compress=max", "-D"]):
                label = f"gen{words} {' '.join(extra) or 'plain'}"
                if e2e.selected(label, opts.k):
                    runs.append((label, d, base + extra, env, None))
        differ = 0
        for label, source, args, env, stdin in runs:
            a = run_in_copy(old, source, args, env, stdin)
            b = run_in_copy(new, source, args, env, stdin)
            if a != b:
                differ += 1
                print(f"DIFF {label}: {describe(a, b)}")
        print(f"{len(runs) - differ} same, {differ} differ")
        return 1 if differ else 0
    finally:
        shutil.rmtree(gen, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
