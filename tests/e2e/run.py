#!/usr/bin/env python3
"""End-to-end runner: links each fixture under --cases in a fresh directory and
compares status, standard streams and output files with the fixture's
expectations. The fixture format is described in tests/e2e/README.md."""

import argparse
import concurrent.futures
import difflib
import fnmatch
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

TIMEOUT = int(os.environ.get("BKW_E2E_TIMEOUT", "60"))  # seconds per linker run or check
# Files of a case that describe the run instead of being inputs to it.
CONTROL = {"args", "env", "stdin", "status", "stdout", "stderr",
           "stdout.lines", "stderr.lines", "expect", "absent", "check"}
CLEARED_ENV = ("BKW_LIB", "BKWAVR_LINKER_OPTS")
SREC_INFO = shutil.which("srec_info")  # srecord, when installed
SKIP_STATUS = 77  # a check script's way to say a peer tool is missing
MAX_DIFF_LINES = 200
# A sanitizer report means failure even when status and expected lines match.
SANITIZER = re.compile(rb"^==\d+==ERROR: |^SUMMARY: \w+Sanitizer|runtime error: ",
                       re.M)
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Result:
    def __init__(self, name):
        self.name = name
        self.problems = []   # text blocks describing what differed
        self.updated = []    # files rewritten by --update
        self.skipped = None  # reason, when a check script skipped
        self.kept = None


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def as_text(data):
    return data.decode("utf-8", "surrogateescape")


def diff(label, expected, actual):
    """Unified diff of two byte strings, or a short note for binary data."""
    if b"\0" in expected or b"\0" in actual:
        at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
                  min(len(expected), len(actual)))
        return (f"{label}: binary files differ at offset {at:#x} "
                f"(expected {len(expected)} bytes, got {len(actual)})\n"
                f"  expected: {expected[at:at + 16].hex(' ')}\n"
                f"  actual:   {actual[at:at + 16].hex(' ')}\n")
    lines = list(difflib.unified_diff(
        as_text(expected).splitlines(keepends=True),
        as_text(actual).splitlines(keepends=True),
        fromfile=f"expected/{label}", tofile=f"actual/{label}"))
    if len(lines) > MAX_DIFF_LINES:
        more = len(lines) - MAX_DIFF_LINES
        lines = lines[:MAX_DIFF_LINES] + [f"... ({more} more diff lines)\n"]
    out = "".join(l if l.endswith("\n") else l + "\n\\ No newline at end of file\n"
                  for l in lines)
    return out.encode("utf-8", "surrogateescape").decode("utf-8", "replace")


def missing_lines(wanted, actual):
    """Lines of `wanted` not found, in order, among the lines of `actual`."""
    have = as_text(actual).splitlines()
    pos = 0
    for i, line in enumerate(as_text(wanted).splitlines()):
        while pos < len(have) and have[pos] != line:
            pos += 1
        if pos == len(have):
            return as_text(wanted).splitlines()[i:]
        pos += 1
    return []


def mask(name, data):
    # The COFF header carries the link time in bytes 4..7.
    if name.endswith(".cof") and len(data) >= 8:
        return data[:4] + b"\0\0\0\0" + data[8:]
    return data


def run_process(argv, cwd, env, stdin):
    """Runs argv in its own process group; returns (status, out, err) or None on timeout."""
    proc = subprocess.Popen(argv, cwd=cwd, env=env, start_new_session=True,
                            stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        out, err = proc.communicate(stdin, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return None
    return proc.returncode, out, err


def script_argv(path):
    if os.access(path, os.X_OK):
        return [path]
    with open(path, "rb") as f:
        first = f.readline()
    if first.startswith(b"#!"):
        return shlex.split(first[2:].decode()) + [path]
    return ["sh", path]


def find_sim(linker):
    for d in (os.path.dirname(linker), os.path.join(REPO, "build")):
        p = os.path.join(d, "avrsim")
        if os.access(p, os.X_OK):
            return p
    return ""


def substitute(text, work):
    return text.replace("${WORK}", work).replace("$WORK", work)


def compare_stream(case, res, name, actual, update):
    exact = os.path.join(case, name)
    lines = exact + ".lines"
    if os.path.exists(lines):
        if os.path.exists(exact):
            res.problems.append(f"fixture has both {name} and {name}.lines\n")
        left = missing_lines(read_bytes(lines), actual)
        if left:
            res.problems.append(f"{name}: line not found in order: {left[0]!r}\n"
                                f"--- actual {name} ---\n{as_text(actual)}")
        return
    expected = read_bytes(exact) if os.path.exists(exact) else b""
    if expected == actual:
        return
    if update:
        if actual:
            write_bytes(exact, actual)
        else:
            os.remove(exact)
        res.updated.append(name)
    else:
        res.problems.append(diff(name, expected, actual))


def compare_outputs(case, work, res, update):
    expect = os.path.join(case, "expect")
    if not os.path.isdir(expect):
        return
    for root, _, files in os.walk(expect):
        for f in sorted(files):
            want_path = os.path.join(root, f)
            rel = os.path.relpath(want_path, expect)
            got_path = os.path.join(work, rel)
            if not os.path.isfile(got_path):
                res.problems.append(f"{rel}: expected output file was not written\n")
                continue
            want, got = read_bytes(want_path), read_bytes(got_path)
            if mask(f, want) == mask(f, got):
                continue
            if update:
                write_bytes(want_path, got)
                res.updated.append("expect/" + rel)
            else:
                res.problems.append(diff(rel, mask(f, want), mask(f, got)))


def run_case(case, linker, sim, update, keep):
    name = os.path.basename(case)
    res = Result(name)
    work = os.path.realpath(tempfile.mkdtemp(prefix=f"bkw-e2e-{name}-"))
    try:
        for entry in os.listdir(case):
            if entry in CONTROL:
                continue
            src, dst = os.path.join(case, entry), os.path.join(work, entry)
            if os.path.isdir(src):
                shutil.copytree(src, dst, symlinks=True)
            else:
                shutil.copy2(src, dst)

        args_path = os.path.join(case, "args")
        args_text = read_bytes(args_path).decode() if os.path.exists(args_path) else ""
        args = [substitute(a, work) for a in shlex.split(args_text)]

        env = {k: v for k, v in os.environ.items() if k not in CLEARED_ENV}
        env_path = os.path.join(case, "env")
        if os.path.exists(env_path):
            for line in read_bytes(env_path).decode().splitlines():
                if not line.strip() or line.startswith("#"):
                    continue
                key, sep, value = line.partition("=")
                if not sep:
                    raise ValueError(f"env line without '=': {line!r}")
                env[key] = substitute(value, work)

        stdin_path = os.path.join(case, "stdin")
        stdin = read_bytes(stdin_path) if os.path.exists(stdin_path) else None

        ran = run_process([linker] + args, work, env, stdin)
        if ran is None:
            res.problems.append(f"linker timed out after {TIMEOUT} s\n")
            return res
        status, out, err = ran
        # Messages that name the working directory compare as $WORK, the program's own name
        # (ld mode's messages start with it) as $LINKER.
        out = out.replace(linker.encode(), b"$LINKER").replace(work.encode(), b"$WORK")
        err = err.replace(linker.encode(), b"$LINKER").replace(work.encode(), b"$WORK")

        if SANITIZER.search(err):
            res.problems.append("sanitizer report on stderr:\n" + as_text(err))

        status_path = os.path.join(case, "status")
        want_status = int(read_bytes(status_path)) if os.path.exists(status_path) else None
        if want_status != status:
            if update:
                write_bytes(status_path, f"{status}\n".encode())
                res.updated.append("status")
            else:
                res.problems.append(f"status: expected {want_status}, got {status}\n")

        compare_stream(case, res, "stdout", out, update)
        compare_stream(case, res, "stderr", err, update)
        compare_outputs(case, work, res, update)

        absent_path = os.path.join(case, "absent")
        if os.path.exists(absent_path):
            for f in read_bytes(absent_path).decode().splitlines():
                if f.strip() and os.path.lexists(os.path.join(work, f.strip())):
                    res.problems.append(f"{f.strip()}: file exists but must not\n")

        # Every HEX file a successful run wrote must read back in srecord without complaint.
        if status == 0 and SREC_INFO:
            for root, _, files in os.walk(work):
                for f in sorted(files):
                    path = os.path.join(root, f)
                    # A file of just the end record is valid; srecord only says it holds no data.
                    if f.endswith((".hex", ".eep")) and os.path.getsize(path) > 12:
                        ran = run_process([SREC_INFO, path, "-Intel"], work, env, None)
                        if ran is None or ran[0] != 0 or ran[2].strip():
                            res.problems.append(f"srec_info rejects {f}:\n"
                                                + (as_text(ran[1] + ran[2]) if ran else "timeout\n"))

        check = os.path.join(case, "check")
        if os.path.exists(check):
            cenv = dict(env, LINKER=linker, WORK=work, CASE=case, AVRSIM=sim)
            ran = run_process(script_argv(check), work, cenv, None)
            if ran is None:
                res.problems.append(f"check timed out after {TIMEOUT} s\n")
            elif ran[0] == SKIP_STATUS and not res.problems:
                res.skipped = (as_text(ran[1] + ran[2]).strip().splitlines() or [""])[-1]
            elif ran[0] != 0:
                res.problems.append(f"check failed with status {ran[0]}:\n"
                                    + as_text(ran[1] + ran[2]))
        return res
    except (OSError, ValueError, UnicodeDecodeError) as e:
        res.problems.append(f"fixture error: {e}\n")
        return res
    finally:
        if keep and res.problems:
            res.kept = work
        else:
            shutil.rmtree(work, ignore_errors=True)


def case_names(root):
    """Cases by their path below root ("text/cli_help"): a folder with a status file is a
    case, any other folder a group of cases (one per front end)."""
    names = []
    for d, subdirs, files in os.walk(root):
        if "status" in files and d != root:
            names.append(os.path.relpath(d, root))
            subdirs[:] = []
        else:
            subdirs.sort()
    return sorted(names)


def selected(name, patterns):
    return not patterns or any(p in name or fnmatch.fnmatchcase(name, p) for p in patterns)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--linker", required=True, help="linker executable to test")
    ap.add_argument("--cases", required=True, help="directory with one folder per case, or groups of them")
    ap.add_argument("-k", action="append", default=[], metavar="NAME",
                    help="run only cases whose name contains NAME or matches it as a glob")
    ap.add_argument("--only", metavar="NAME", help="run just the case named NAME")
    ap.add_argument("--update", action="store_true",
                    help="rewrite status, stdout, stderr and expect/ files from the actual run")
    ap.add_argument("--keep", action="store_true",
                    help="keep the working directories of failing cases")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 1, help="parallel cases")
    opts = ap.parse_args()

    linker = os.path.abspath(opts.linker)
    if not os.access(linker, os.X_OK):
        print(f"linker not found or not executable: {linker}", file=sys.stderr)
        return 2
    root = os.path.abspath(opts.cases)
    cases = [os.path.join(root, d) for d in case_names(root)
             if selected(d, opts.k) and (opts.only is None or d == opts.only)]
    sim = find_sim(linker)

    passed = failed = skipped = 0
    with concurrent.futures.ThreadPoolExecutor(max(1, opts.j)) as pool:
        jobs = [pool.submit(run_case, c, linker, sim, opts.update, opts.keep) for c in cases]
        for job in jobs:
            res = job.result()
            if res.problems:
                failed += 1
                print(f"FAIL {res.name}")
                for p in res.problems:
                    sys.stdout.write(p if p.endswith("\n") else p + "\n")
                if res.kept:
                    print(f"  (working directory kept: {res.kept})")
            elif res.skipped is not None:
                skipped += 1
                print(f"SKIP {res.name}: {res.skipped}")
            else:
                passed += 1
                print(f"PASS {res.name}")
            if res.updated:
                print(f"  updated {res.name}: {', '.join(res.updated)}")
            sys.stdout.flush()

    summary = f"{passed} passed, {failed} failed"
    print(summary + (f", {skipped} skipped" if skipped else ""))
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
