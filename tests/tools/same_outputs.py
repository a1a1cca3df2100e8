#!/usr/bin/env python3
"""Checks that two linker binaries write the same bytes: status, standard streams and every
file a run leaves behind (HEX, EEPROM, map, COFF, ELF, debug file, listings), over the
end-to-end fixtures, generated text programs (bench/genprog.py: plain, -O, -O -D -g,
--compress=max) and the avr-gcc programs of tests/peer_elf (its C, C++, archive, shape and
fixed csmith programs, bench/elfbench.py's generated ones and those of compress.py: plain,
--gc-sections, --elf, -O, --compress=max), compiled once for each device of compress.py and
each a program names for itself. Where the old linker cannot link a program for a device
(too large), only that plain run is compared.

same_outputs.py OLD NEW [--no-fixtures] [--no-text] [--no-elf] [--words N,N]
                [--elf-devices D,D] [--with-expected] [--jobs N] [-v] [-k NAME]
Prints one line per run that differs and a summary; exits 1 when anything differs. Runs
that are known to differ today (EXPECTED_TO_DIFFER) are left out unless --with-expected
asks for them, and their lines then say so. Use it before and after a change that must not
change behaviour. The ELF part is skipped, with a note, without avr-gcc.
"""
import argparse
import concurrent.futures
import os
import runpy
import shlex
import shutil
import subprocess
import sys
import tempfile
import types

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
import run as e2e  # noqa: E402

PEER_ELF = os.path.join(REPO, "tests", "peer_elf")
# The devices of the Code Compressor's ELF test; a program also gets those its peer test names.
ELF_DEVICES = "atmega328p,atmega8,attiny85,atmega2560"
# ELF link modes: name, objects built for --gc-sections, extra arguments.
ELF_MODES = [("plain", False, []), ("gc", True, ["--gc-sections"]), ("elf", False, ["--elf"]),
             ("-O", False, ["-O"]), ("max", False, ["--compress=max"]), ("-O -D", False, ["-O", "-D"])]
# Runs whose outputs may differ, by the end of their label, and why.
EXPECTED_TO_DIFFER = {
    "-O -D": "the base linker refuses -D in an ELF link",
}


def expected_reason(label):
    return next((why for tail, why in EXPECTED_TO_DIFFER.items()
                 if label.startswith("elf ") and label.endswith(" " + tail)), None)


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


def clean_env():
    env = {k: v for k, v in os.environ.items() if k not in e2e.CLEARED_ENV}
    env["SOURCE_DATE_EPOCH"] = "0"
    return env


def case_setup(case):
    args_path = os.path.join(case, "args")
    args = shlex.split(e2e.read_bytes(args_path).decode()) if os.path.exists(args_path) else []
    env = clean_env()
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


def text_programs(gen, words_list, patterns):
    runs = []
    for words in words_list:
        d = os.path.join(gen, f"w{words}")
        subprocess.run([sys.executable, os.path.join(REPO, "bench", "genprog.py"), d, "--words",
                        str(words), "--seed", "7", "--library", "40"], check=True,
                       stdout=subprocess.DEVNULL)
        base = e2e.read_bytes(os.path.join(d, "bkw.args")).decode().split()
        for extra in ([], ["-O"], ["-O", "-D", "-g", "-m"], ["--compress=max"], ["--compress=max", "-D"]):
            label = f"gen{words} {' '.join(extra) or 'plain'}"
            if e2e.selected(label, patterns):
                runs.append((label, d, base + extra, clean_env(), None))
    return runs


def load(name, path):
    """A test script's functions and tables, without running its main."""
    return types.SimpleNamespace(**runpy.run_path(path, run_name=name))


def elf_programs(work):
    """The peer test's programs (its C, C++, archive, code-shape and fixed csmith programs and
    elfbench's generated ones) and those only the compressor's test links."""
    peer = load("peer_elf_run", os.path.join(PEER_ELF, "run.py"))
    compress = load("peer_elf_compress", os.path.join(PEER_ELF, "compress.py"))
    progs = peer.programs(os.path.exists("/usr/include/csmith/random_inc.h"), work)
    names, sources = {p["name"] for p in progs}, {tuple(p["sources"]) for p in progs}
    for p in compress.fixed_programs():
        if "sources" in p and tuple(p["sources"]) not in sources:
            # compress.py's wrap (RCALLs around the flash) is not the shape wrap (--wrap).
            progs.append(dict(p, name=p["name"] if p["name"] not in names else "compress-" + p["name"]))
    return progs, peer.has_uart


def compile_elf(prog, mcu, gc, d, has_uart):
    """Objects (and the archive) of one program in d; the link's input arguments, or None
    where avr-gcc cannot build it for the device."""
    os.makedirs(d)
    # compress.py's programs find uart.h by the include path it always gives.
    cflags = ["-mmcu=" + mcu, "-Os", "-I" + os.path.join(PEER_ELF, "programs", "cprog")] + prog.get("cflags", [])
    if not has_uart(mcu):
        cflags.append("-DPEER_GPIOR_OUTPUT")  # uart.c prints on GPIOR0 instead
    if gc:
        cflags += ["-ffunction-sections", "-fdata-sections"]
    objects, members = [], []
    for src in prog["sources"]:
        obj = os.path.splitext(os.path.basename(src))[0] + ".o"
        compiler = "avr-g++" if src.endswith(".cpp") else "avr-gcc"
        p = subprocess.run([compiler] + cflags + ["-c", src, "-o", obj], cwd=d, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if p.returncode != 0:
            return None
        (members if os.path.basename(src) in prog.get("archive", []) else objects).append(obj)
    inputs = list(objects)
    if members:
        where = "noindex" if prog.get("noindex") else "."
        os.makedirs(os.path.join(d, where), exist_ok=True)
        subprocess.run(["avr-ar", "rcS" if prog.get("noindex") else "rcs", os.path.join(where, "libpeer.a")]
                       + members, cwd=d, check=True)
        for m in members:
            os.remove(os.path.join(d, m))
        inputs += ["-L" + where, "-lpeer"]
    return inputs + prog.get("ours_libs", prog["libs"])


def elf_pairs(work, devices, own_devices, patterns, with_expected, jobs):
    """Compiles every (program, device) that some selected run needs; returns
    [(program name, device, {gc: (dir, inputs)}, [(mode, label, extra, gc)])], and the
    (program, device) pairs avr-gcc cannot build."""
    progs, has_uart = elf_programs(work)
    todo = []
    for prog in progs:
        mcus = list(devices) + [m for m in (prog.get("mcus", []) if own_devices else []) if m not in devices]
        for mcu in mcus:
            modes = []
            for mode, gc, extra in ELF_MODES:
                label = f"elf {prog['name']} {mcu} {mode}"
                if expected_reason(label) and not with_expected:
                    continue
                if e2e.selected(label, patterns):
                    modes.append((mode, label, extra, gc))
            if modes:
                todo.append((prog, mcu, modes))
    jobs_out = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for prog, mcu, modes in todo:
            # The plain objects are always built: the plain link decides whether the program fits.
            for gc in {False} | {gc for _, _, _, gc in modes}:
                d = os.path.join(work, "elf", f"{prog['name']}-{mcu}{'-gc' if gc else ''}")
                jobs_out[(prog["name"], mcu, gc)] = (d, pool.submit(compile_elf, prog, mcu, gc, d, has_uart))
    pairs, unbuilt = [], []
    for prog, mcu, modes in todo:
        built = {}
        for gc in (False, True):
            if (prog["name"], mcu, gc) in jobs_out:
                d, f = jobs_out[(prog["name"], mcu, gc)]
                built[gc] = (d, f.result())
        if built[False][1] is None:
            unbuilt.append(f"{prog['name']} {mcu}")
            continue
        modes = [m for m in modes if built[m[3]][1] is not None]
        pairs.append((prog["name"], mcu, built, modes))
    return pairs, unbuilt


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--cases", default=os.path.join(REPO, "tests", "e2e", "cases"))
    ap.add_argument("--no-fixtures", action="store_true", help="leave out the end-to-end fixtures")
    ap.add_argument("--no-text", action="store_true", help="leave out the generated text programs")
    ap.add_argument("--no-elf", action="store_true", help="leave out the avr-gcc programs")
    ap.add_argument("--words", default="3000,16000", help="sizes of generated text programs")
    ap.add_argument("--elf-devices", default=ELF_DEVICES,
                    help="devices of the ELF links (default %(default)s, and the devices a program names "
                         "for itself in the peer test; given explicitly: only these)")
    ap.add_argument("--with-expected", action="store_true",
                    help="also the runs known to differ: " + "; ".join(
                        f"ELF '{k}' ({v})" for k, v in EXPECTED_TO_DIFFER.items()))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("-v", "--verbose", action="store_true", help="name the ELF programs left out or linked plainly only")
    ap.add_argument("-k", action="append", default=[], metavar="NAME",
                    help="runs whose label (fixture name, 'gen16000 -O', 'elf cprog atmega8 gc') matches")
    opts = ap.parse_args()
    old, new = os.path.abspath(opts.old), os.path.abspath(opts.new)
    for linker in (old, new):
        if not os.access(linker, os.X_OK):
            sys.exit(f"same_outputs: {linker} is not an executable")

    runs = []  # (label, source dir, args, env, stdin)
    if not opts.no_fixtures:
        for d in e2e.case_names(opts.cases):
            case = os.path.join(opts.cases, d)
            if e2e.selected(d, opts.k):
                runs.append((d, case) + case_setup(case))
    gen = tempfile.mkdtemp(prefix="bkw-same-gen-")
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs)
    try:
        if not opts.no_text:
            runs += text_programs(gen, [int(w) for w in opts.words.split(",") if w], opts.k)
        pairs, unbuilt, unfit = [], [], []
        if not opts.no_elf:
            missing = [t for t in ("avr-gcc", "avr-g++", "avr-ar") if not shutil.which(t)]
            if missing:
                print(f"ELF part skipped: {', '.join(missing)} not found (gcc-avr, binutils-avr)")
            else:
                devices = opts.elf_devices.split(",")
                pairs, unbuilt = elf_pairs(gen, devices, opts.elf_devices == ELF_DEVICES, opts.k,
                                           opts.with_expected, opts.jobs)

        def both(run):
            label, source, args, env, stdin = run
            return run_in_copy(old, source, args, env, stdin), run_in_copy(new, source, args, env, stdin)

        results = []  # (label, old result, new result)
        futures = [(r[0], pool.submit(both, r)) for r in runs]
        # The plain ELF link first: a program the old linker cannot link for a device (too
        # large) gets no further runs there.
        elf_first, elf_rest = [], []
        for name, mcu, built, modes in pairs:
            for mode, label, extra, gc in modes:
                d, inputs = built[gc]
                run = (label, d, ["--mcu=" + mcu, "-o", "out"] + extra + inputs, clean_env(), None)
                (elf_first if mode == "plain" else elf_rest).append((name, mcu, run))
        plain_ok = {}
        first = [(name, mcu, run, pool.submit(both, run)) for name, mcu, run in elf_first]
        for name, mcu, run, f in first:
            a, b = f.result()
            plain_ok[(name, mcu)] = a[0] == 0
            if a[0] != 0:
                unfit.append(f"{name} {mcu}")
            results.append((run[0], a, b))
        for name, mcu, run in elf_rest:
            if plain_ok.get((name, mcu), True):
                futures.append((run[0], pool.submit(both, run)))
        results = [(label,) + f.result() for label, f in futures[:len(runs)]] + results + \
                  [(label,) + f.result() for label, f in futures[len(runs):]]
        differ = expected = 0
        for label, a, b in results:
            if a != b:
                differ += 1
                why = expected_reason(label)
                expected += why is not None
                print(f"DIFF {label}: {describe(a, b)}" + (f" (expected: {why})" if why else ""))
        notes = []
        if expected:
            notes.append(f"{expected} of them expected")
        if pairs or unbuilt:
            notes.append(f"ELF: {len(pairs)} program/device pairs, {len(unbuilt)} that avr-gcc cannot build "
                         f"left out, {len(unfit)} that the old linker does not link (too large, mostly) linked plainly only")
            if opts.verbose:
                for what, names in (("not built", unbuilt), ("plain link only", unfit)):
                    if names:
                        print(f"ELF {what}: {', '.join(names)}")
        print(f"{len(results) - differ} same, {differ} differ" + "".join(f"; {n}" for n in notes))
        return 1 if differ else 0
    finally:
        pool.shutdown(wait=True, cancel_futures=True)
        shutil.rmtree(gen, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
