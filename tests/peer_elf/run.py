#!/usr/bin/env python3
"""ELF peer test: programs compiled with Debian's gcc-avr, linked by bkwlink (--mcu) and by
avr-gcc (GNU ld with its default script); the flash and EEPROM images and the values of the
global symbols must be identical, the --elf executable must be ld's byte for byte (with the
same avr-size and avr-nm output and, for the programs with stabs (-g) or DWARF (-gdwarf-2,
-gdwarf-4), the same decoded line tables and -s and -S forms; with -q, ld's .rela sections
too), and where the
simulator front end is built the images must print the same. Exits 77 (skip) without avr-gcc.

Programs: programs/cprog (printf, qsort with function pointers, libm and libgcc floating point,
EEPROM data, merged strings, common and weak symbols, a jump table), the same linked from a
user archive with and without a symbol index (-L/-l), programs/cxx (C++ with COMDAT groups,
vtables and a static constructor), programs/cxxcore (C++ objects with constructors in an
archive, as an Arduino core), programs/archrules (which archive members a common symbol
and a weak reference pull), programs/commons, the code shapes of programs/shapes (one
file each: switches, flash constants, EEPROM, interrupt handlers, many globals, libm, float
scanf, the heap, C++ virtuals, orphan sections), and the fixed csmith programs in csmith/ (generated once with
the seeds in their names; see csmith/README). Every program is built for an ATmega328P and an
ATmega8 (cprog, cprog -g, commons, cxx and cxxcore also for an ATmega2560, whose linker stubs must come out
in ld's order; the shape stubs2560 puts its code above 128 KB), plain and with
-ffunction-sections -fdata-sections / --gc-sections.

With --csmith-seeds and/or --shapes it is a sweep instead (README here): fresh csmith programs
and the shapes over devices, modes and compiler flag sets, reporting every difference."""
import argparse
import concurrent.futures
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MCUS = ["atmega328p", "atmega8"]
# --relax: objects from avr-gcc -mrelax, linked by avr-gcc -mrelax (ld --relax) and bkwlink --relax.
RELAX = []


def limits():
    # A runaway linker or compiler must not fill the shared disk.
    hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
    cap = 100 << 20 if hard == resource.RLIM_INFINITY else min(100 << 20, hard)
    resource.setrlimit(resource.RLIMIT_FSIZE, (cap, cap))


def run(cmd, cwd, check=True, timeout=300):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       preexec_fn=limits, timeout=timeout)
    if check and p.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s%s" % (" ".join(cmd), p.returncode, p.stdout, p.stderr))
    return p


def programs(have_csmith, work):
    progs = []
    # Many objects: the benchmark's generated program (bench/elfbench.py), small enough for
    # an ATmega328P, and a larger one for an ATmega1284P (avr51, 128 KB).
    sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
    import elfbench
    for name, count, mcu in (("generated", 24, "atmega328p"), ("generated-large", 100, "atmega1284p")):
        gen = os.path.join(work, "src-" + name)
        os.makedirs(gen)
        progs.append(dict(name=name, sources=elfbench.generate(gen, count, 1), libs=["-lm"], sim=False,
                          mcus=[mcu]))
    c = os.path.join(HERE, "programs", "cprog")
    cxx = os.path.join(HERE, "programs", "cxx")
    cfiles = [os.path.join(c, f) for f in ("main.c", "other.c", "uart.c")]
    # avr6 too: ld's linker stubs for every gs() target, in its order.
    progs.append(dict(name="cprog", sources=cfiles, libs=["-lm"], sim=True, mcus=MCUS + ["atmega2560"]))
    # -g is stabs for avr-gcc: ld's merged .stabstr takes a section id, which moves the stubs;
    # -s and -S (--strip-all, --strip-debug) must give ld's executable.
    progs.append(dict(name="cprog-debug", sources=cfiles, libs=["-lm"], sim=False, cflags=["-g"], strip=True,
                      mcus=MCUS + ["atmega2560"]))
    # DWARF as LUFA builds it, with its relocations (R_AVR_32, the DIFFs of line tables and
    # frames) and merged .debug_str; the line tables must decode as ld's do. C++ for COMDAT
    # groups ld drops, -mrelax for the relocations the assembler keeps for relaxing.
    progs.append(dict(name="cprog-dwarf2", sources=cfiles, libs=["-lm"], sim=False, cflags=["-gdwarf-2"], strip=True))
    progs.append(dict(name="cprog-dwarf4", sources=cfiles, libs=["-lm"], sim=False, cflags=["-gdwarf-4", "-mrelax"],
                      mcus=["atmega328p"]))
    progs.append(dict(name="cxx-dwarf4", sources=[os.path.join(cxx, f) for f in ("main.cpp", "other.cpp", "uartc.c")],
                      libs=[], sim=False, cflags=["-gdwarf-4"], mcus=["atmega328p"]))
    progs.append(dict(name="cxx-stabs", sources=[os.path.join(cxx, f) for f in ("main.cpp", "other.cpp", "uartc.c")],
                      libs=[], sim=False, cflags=["-g"], mcus=["atmega328p"]))
    progs.append(dict(name="cprog-archive", sources=cfiles, archive=["other.c", "uart.c"],
                      libs=["-lm"], sim=True))
    progs.append(dict(name="cprog-noindex", sources=cfiles, archive=["other.c", "uart.c"],
                      noindex=True, libs=["-lm"], sim=True))
    fl = os.path.join(HERE, "programs", "cfloat")
    progs.append(dict(name="cfloat", sources=[os.path.join(fl, "main.c"), os.path.join(c, "uart.c")],
                      libs=["-Wl,-u,vfprintf", "-lprintf_flt", "-lm"],
                      ours_libs=["--undefined=vfprintf", "-lprintf_flt", "-lm"], sim=True))
    ex = os.path.join(HERE, "..", "..", "examples", "c")
    progs.append(dict(name="example-c", sources=[os.path.join(ex, f) for f in ("main.c", "calc.c")],
                      libs=[], sim=True, mcus=["atmega328p"]))
    cm = os.path.join(HERE, "programs", "commons")
    progs.append(dict(name="commons", sources=[os.path.join(cm, f) for f in ("main.c", "a.c", "b.c", "kept.c", "dropped.c")]
                      + [os.path.join(c, "uart.c")], libs=[], sim=True, mcus=MCUS + ["atmega2560"]))
    progs.append(dict(name="cxx", sources=[os.path.join(cxx, f) for f in ("main.cpp", "other.cpp", "uartc.c")],
                      libs=[], sim=True, mcus=MCUS + ["atmega2560"]))
    # --gc-sections keeps an object's debugging information for its common symbols alone.
    for name, flag in (("commons-stabs", "-g"), ("commons-dwarf4", "-gdwarf-4")):
        progs.append(dict(name=name, libs=[],
                          sources=[os.path.join(cm, f) for f in ("main.c", "a.c", "b.c", "kept.c", "dropped.c")]
                          + [os.path.join(c, "uart.c")], sim=False, cflags=[flag], mcus=["atmega328p"]))
    # The shapes also as -O3 code with call prologues and switches without jump tables.
    progs += [dict(p, opts=["-Os", "-O3 -mcall-prologues -fno-jump-tables"]) for p in shape_programs()]
    ar = os.path.join(HERE, "programs", "archrules")
    progs.append(dict(name="archrules", sources=[os.path.join(ar, f) for f in ("main.c", "data.c", "common.c")]
                      + [os.path.join(c, "uart.c")], archive=["data.c", "common.c"], libs=[], sim=True))
    core = os.path.join(HERE, "programs", "cxxcore")
    progs.append(dict(name="cxxcore", sources=[os.path.join(core, f) for f in ("sketch.cpp", "serial.cpp", "timer.cpp")]
                      + [os.path.join(c, "uart.c")], archive=["serial.cpp", "timer.cpp", "uart.c"], libs=[], sim=True,
                      mcus=MCUS + ["atmega2560"]))
    if have_csmith:
        cs = os.path.join(HERE, "csmith")
        for f in sorted(os.listdir(cs)):
            if f.endswith(".c"):
                progs.append(dict(name=f[:-2], sources=[os.path.join(cs, f)], libs=[], sim=False,
                                  cflags=["-I" + cs, "-I/usr/include/csmith", "-w"]))
    return progs


def nm_globals(elf, cwd, types=None):
    out = run(["avr-nm", elf], cwd).stdout
    symbols = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1].isupper() and parts[1] != "U":
            symbols[parts[2]] = int(parts[0], 16)
            if types is not None:
                types[parts[2]] = parts[1]
    return symbols


def to_binary(args, cwd, out):
    run(["avr-objcopy"] + args + [out], cwd)
    with open(os.path.join(cwd, out), "rb") as f:
        return f.read()


def hex_runs(path):
    """The bytes of an Intel HEX file as (address, bytes) runs, merged where they meet: a
    flash image with a section far up (an orphan after .signature) stays small."""
    runs, base = [], 0
    with open(path) as f:
        for line in f:
            rec = bytes.fromhex(line.strip()[1:])
            count, offset, kind = rec[0], rec[1] << 8 | rec[2], rec[3]
            if kind == 0:
                at = base + offset
                if runs and runs[-1][0] + len(runs[-1][1]) == at:
                    runs[-1][1].extend(rec[4:4 + count])
                else:
                    runs.append((at, bytearray(rec[4:4 + count])))
            elif kind == 2:
                base = (rec[4] << 8 | rec[5]) << 4
            elif kind == 4:
                base = (rec[4] << 8 | rec[5]) << 16
    return sorted(runs)


def to_runs(args, cwd, out):
    run(["avr-objcopy"] + args + [out], cwd)
    return hex_runs(os.path.join(cwd, out))


def first_difference(a, b):
    """The first address where two run lists differ (None when they are the same)."""
    bytes_a = {at + k: v for at, data in a for k, v in enumerate(data)}
    bytes_b = {at + k: v for at, data in b for k, v in enumerate(data)}
    differ = [at for at in set(bytes_a) | set(bytes_b) if bytes_a.get(at) != bytes_b.get(at)]
    return min(differ) if differ else None


def first_error(text):
    lines = [l for l in text.strip().splitlines() if not l.startswith("collect2")] or text.strip().splitlines() or [""]
    return next((l for l in lines if "rror" in l or "overflow" in l or "undefined" in l), lines[-1])[:200]


class Skip(Exception):
    """The program cannot be built for the device by avr-gcc itself (too big, no such feature)."""


UART_CACHE = {}


def has_uart(mcu):
    # What uart.c needs: UDR0/UCSR0A or UDR/UCSRA.
    if mcu not in UART_CACHE:
        p = subprocess.run(["avr-gcc", "-mmcu=" + mcu, "-fsyntax-only", os.path.join(HERE, "programs", "cprog", "uart.c")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        UART_CACHE[mcu] = p.returncode == 0
    return UART_CACHE[mcu]


def one_case(linker, sim, prog, mcu, gc, work, opt="-Os", sweep=False):
    if sweep and prog.get("sim") and not has_uart(mcu):
        # No UART to print on: the images are compared, not run.
        nouart = os.path.join(HERE, "programs", "cprog", "nouart.c")
        prog = dict(prog, sim=False, sources=[nouart if os.path.basename(s) == "uart.c" else s for s in prog["sources"]])
    name = "%s-%s%s%s" % (prog["name"], mcu, "-gc" if gc else "",
                          "" if opt == "-Os" else opt.replace(" ", "").replace("-", "_"))
    d = os.path.join(work, name)
    os.makedirs(d)
    cflags = ["-mmcu=" + mcu] + opt.split() + prog.get("cflags", []) + (["-mrelax"] if RELAX else [])
    if gc:
        cflags += ["-ffunction-sections", "-fdata-sections"]
    objects, members = [], []
    for src in prog["sources"]:
        obj = os.path.splitext(os.path.basename(src))[0] + ".o"
        compiler = "avr-g++" if src.endswith(".cpp") else "avr-gcc"
        p = run([compiler] + cflags + ["-c", src, "-o", obj], d, check=not sweep)
        if p.returncode != 0:
            raise Skip("compile: " + first_error(p.stderr))
        if os.path.basename(src) in prog.get("archive", []):
            members.append(obj)
        else:
            objects.append(obj)
    inputs = list(objects)
    ours_inputs = list(objects)
    if members:
        run(["avr-ar", "rcs", "libpeer.a"] + members, d)
        inputs += ["-L.", "-lpeer"]
        if prog.get("noindex"):
            # GNU ld refuses an archive without an index; it links the indexed copy.
            os.makedirs(os.path.join(d, "noindex"))
            run(["avr-ar", "rcS", "noindex/libpeer.a"] + members, d)
            ours_inputs += ["-Lnoindex", "-lpeer"]
        else:
            ours_inputs += ["-L.", "-lpeer"]
    inputs += prog["libs"]
    ours_inputs += prog.get("ours_libs", prog["libs"])
    ldflags = (["-Wl,--gc-sections"] if gc else []) + (["-mrelax"] if RELAX else []) + prog.get("ldflags", [])
    p = run(["avr-gcc", "-mmcu=" + mcu] + ldflags + ["-o", "ref.elf"] + inputs, d, check=not sweep)
    ours = [linker, "--mcu=" + mcu, "--elf", "-o", "out"] + (["--gc-sections"] if gc else []) + RELAX + ours_inputs
    if p.returncode != 0:
        # What ld refuses (too large for the device, out of range) bkwlink must refuse too.
        if run(ours, d, check=False, timeout=60).returncode == 0:
            return name, False, "ld refuses (%s), bkwlink links" % first_error(p.stderr)
        raise Skip("avr-gcc link: " + first_error(p.stderr))
    p = run(ours, d, check=False, timeout=60)
    if p.returncode != 0:
        return name, False, "bkwlink failed (%d): %s" % (p.returncode, p.stderr.strip())
    problems = []
    strip = ["-R", ".eeprom", "-R", ".fuse", "-R", ".lock", "-R", ".signature", "-R", ".user_signatures",
             "-R", ".config"]
    ref_flash = to_runs(["-O", "ihex"] + strip + ["ref.elf"], d, "ref.hex")
    out_flash = hex_runs(os.path.join(d, "out.hex"))
    flash_bytes = sum(len(data) for _, data in out_flash)
    if ref_flash != out_flash:
        problems.append("flash differs (%d vs %d bytes, first difference at %s)" % (
            sum(len(data) for _, data in ref_flash), flash_bytes, first_difference(ref_flash, out_flash)))
    # The --elf executable must give the same image to avr-objcopy.
    if to_runs(["-O", "ihex"] + strip + ["out.elf"], d, "outelf.hex") != ref_flash:
        problems.append("avr-objcopy of out.elf gives another flash image")
    ref_eep = to_binary(["-O", "binary", "-j", ".eeprom", "--change-section-lma", ".eeprom=0", "ref.elf"], d, "ref.eepbin")
    has_eep = os.path.exists(os.path.join(d, "out.eep"))
    out_eep = to_binary(["-I", "ihex", "-O", "binary", "out.eep"], d, "out.eepbin") if has_eep else b""
    if ref_eep != out_eep:
        problems.append("EEPROM differs (%d vs %d bytes)" % (len(ref_eep), len(out_eep)))
    # Fuse, lock and signature bytes exist only in the executable.
    for section in (".fuse", ".lock", ".signature", ".user_signatures", ".config"):
        ref_bytes = to_binary(["-O", "binary", "-j", section, "ref.elf"], d, "ref" + section)
        out_bytes = to_binary(["-O", "binary", "-j", section, "out.elf"], d, "out" + section)
        if ref_bytes != out_bytes:
            problems.append("%s differs (%s vs %s)" % (section, ref_bytes.hex(), out_bytes.hex()))
    ref_types, out_types = {}, {}
    ref_syms, out_syms = nm_globals("ref.elf", d, ref_types), nm_globals("out.elf", d, out_types)
    wrong = [s for s in ref_syms if out_syms.get(s) != ref_syms[s]]
    if wrong:
        problems.append("symbols differ: " + ", ".join("%s ld %#x ours %s" % (s, ref_syms[s], hex(out_syms[s]) if s in out_syms else "missing") for s in wrong[:8]))
    # Symbol kinds as avr-nm shows them (section, absolute, weak; "N" where ld moved a symbol
    # off an empty output section to .comment).
    kinds = [s for s in ref_syms if s in out_types and ref_types[s] != out_types[s]]
    if kinds:
        problems.append("symbol kinds differ: " + ", ".join("%s ld %s ours %s" % (s, ref_types[s], out_types[s]) for s in kinds[:8]))
    # No symbol ld does not have (none of what --gc-sections removed; ld may make a script
    # symbol local).
    ref_names = {line.split()[-1] for line in run(["avr-nm", "ref.elf"], d).stdout.splitlines() if line.strip()}
    extra = [s for s in out_syms if s not in ref_names]
    if extra:
        problems.append("symbols ld does not have: " + ", ".join(extra[:8]))
    # The executable itself must be ld's, byte for byte, and so what avr-size and avr-nm say of
    # it and how avr-objdump decodes its line tables.
    debug = any(f.startswith("-g") for f in prog.get("cflags", []))
    with open(os.path.join(d, "ref.elf"), "rb") as f, open(os.path.join(d, "out.elf"), "rb") as g:
        ref_bytes, out_bytes = f.read(), g.read()
    if ref_bytes != out_bytes:
        at = next((k for k in range(min(len(ref_bytes), len(out_bytes))) if ref_bytes[k] != out_bytes[k]),
                  min(len(ref_bytes), len(out_bytes)))
        problems.append("out.elf is not ld's executable (%d vs %d bytes, first difference at %#x)" % (
            len(ref_bytes), len(out_bytes), at))
    for tool in (["avr-size", "-A"], ["avr-size"], ["avr-nm"], ["avr-nm", "-a", "-n", "-S"]) + \
            ((["avr-objdump", "--dwarf=decodedline"],) if debug else ()):
        ref_text = run(tool + ["ref.elf"], d).stdout.replace("ref.elf", "ELF")
        out_text = run(tool + ["out.elf"], d).stdout.replace("out.elf", "ELF")
        if ref_text != out_text:
            problems.append("%s differs" % " ".join(tool))
    for ld_flag, our_flag in (("-s", "--strip-all"), ("-S", "--strip-debug")) if prog.get("strip") else ():
        run(["avr-gcc", "-mmcu=" + mcu] + ldflags + ["-Wl," + ld_flag, "-o", "ref-strip.elf"] + inputs, d)
        run(ours[:4] + ["out-strip", our_flag] + ours[5:], d)
        with open(os.path.join(d, "ref-strip.elf"), "rb") as f, open(os.path.join(d, "out-strip.elf"), "rb") as g:
            if f.read() != g.read():
                problems.append("out.elf with %s is not ld's with %s" % (our_flag, ld_flag))
    if prog.get("relocs", True) and not sweep:
        # -q (--emit-relocs): ld's executable with its .rela sections, byte for byte; refused
        # for debugging information this link does not write as ld does.
        run(["avr-gcc", "-mmcu=" + mcu] + ldflags + ["-Wl,-q", "-o", "ref-q.elf"] + inputs, d)
        p = run(ours[:4] + ["out-q", "--emit-relocs"] + ours[5:], d, check=False, timeout=60)
        if p.returncode != 0:
            problems.append("--emit-relocs failed: " + p.stderr.strip())
        else:
            with open(os.path.join(d, "ref-q.elf"), "rb") as f, open(os.path.join(d, "out-q.elf"), "rb") as g:
                if f.read() != g.read():
                    problems.append("out.elf with --emit-relocs is not ld's with -q")
    simnote = ""
    if sim and prog.get("sim"):
        outputs = []
        for hexfile in ("ref.hex", "out.hex"):
            cmd = [sim, "-m", mcu] + (["-c", str(prog["cycles"])] if "cycles" in prog else []) + [hexfile]
            r = subprocess.run(cmd, cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               preexec_fn=limits, timeout=120)
            outputs.append((r.returncode, r.stdout[:4000]))
        if outputs[0] != outputs[1]:
            problems.append("simulation differs: ld %r, ours %r" % (outputs[0], outputs[1]))
        elif sweep:
            # A generated program may never end or may crash; what counts is that both do the same.
            simnote = ", runs the same (%s)" % {0: "halts", 1: "no such device in simavr", 2: "crashes", 3: "out of cycles"}.get(
                outputs[0][0], "status %d" % outputs[0][0])
        elif outputs[0][0] != 0 or not outputs[0][1]:
            problems.append("simulation failed: %r" % (outputs[0],))
    if problems:
        return name, False, "; ".join(problems)
    if sweep:
        shutil.rmtree(d, ignore_errors=True)
    return name, True, "%d flash bytes, %d EEPROM bytes, %d symbols%s" % (
        flash_bytes, len(out_eep), len(ref_syms), simnote)


CSMITH_OPTIONS = ["--no-argc", "--max-funcs", "5", "--max-block-depth", "3", "--max-array-dim", "1",
                  "--max-array-len-per-dim", "4", "--max-struct-fields", "4", "--no-bitfields",
                  "--no-volatiles", "--quiet"]


def seed_list(text):
    seeds = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        seeds += range(int(lo), int(hi or lo) + 1)
    return seeds


def sweep_programs(args, work):
    """Programs of a sweep: fresh csmith programs of the given seeds (printing their checksum
    on the UART, so that the simulator compares what they compute), and the code-shape
    programs of programs/shapes."""
    progs = []
    cs = os.path.join(HERE, "csmith")
    uart = os.path.join(HERE, "programs", "cprog", "uart.c")
    gen = os.path.join(work, "csmith-src")
    os.makedirs(gen)
    for seed in seed_list(args.csmith_seeds) if args.csmith_seeds else []:
        src = os.path.join(gen, "s%d.%s" % (seed, "cpp" if args.csmith_cxx else "c"))
        options = args.csmith_options.split() if args.csmith_options else CSMITH_OPTIONS
        options = options + (["--lang-cpp"] if args.csmith_cxx else [])
        run(["csmith", "--seed", str(seed)] + options + ["-o", src], gen, timeout=60)
        progs.append(dict(name="s%d" % seed, sources=[src, uart], libs=[], sim=True, cycles=20000000,
                          cflags=["-I" + cs, "-I/usr/include/csmith", "-w", "-DPEER_UART"]
                          # csmith's C++ compares pointers with 0L, which is no null pointer
                          # constant where long is wider than a pointer.
                          + (["-fpermissive"] if args.csmith_cxx else [])))
    if args.shapes:
        progs += shape_programs()
    return progs


def shape_programs():
    """The code-shape programs: one C or C++ file each in programs/shapes, linked with the UART;
    a first-line comment "// libs: ... devices: a,b sim: no also: x.S" gives the libraries
    (same spelling for both links) and ld options (-Wl,--<option>, given to bkwlink as
    --<option>), the devices when not the usual ones, no simulation (a device without a UART),
    and further sources of the program."""
    progs = []
    sh = os.path.join(HERE, "programs", "shapes")
    uart = os.path.join(HERE, "programs", "cprog", "uart.c")
    for f in sorted(os.listdir(sh)):
        if not f.endswith((".c", ".cpp")):
            continue
        path = os.path.join(sh, f)
        with open(path) as fh:
            head = fh.readline()
        # "key: words" up to the next key.
        fields = {k: v.split() for k, v in re.findall(r"(libs|devices|sim|also):\s*((?:(?!\b(?:libs|devices|sim|also):).)*)", head)}
        libs = fields.get("libs", [])
        # ld's options as bkwlink spells them: -Wl,-u,<symbol> is --undefined=, -Wl,--<option> itself.
        ours = [("--undefined=" + l[len("-Wl,-u,"):]) if l.startswith("-Wl,-u,")
                else l[len("-Wl,"):] if l.startswith("-Wl,--") else l for l in libs]
        sim = fields.get("sim", ["yes"]) != ["no"]
        also = [os.path.join(sh, extra) for extra in fields.get("also", [])]
        prog = dict(name=os.path.splitext(f)[0], sources=[path] + also + ([uart] if sim else []), libs=libs,
                    ours_libs=ours, sim=sim, cflags=["-I" + os.path.join(HERE, "programs", "cprog")])
        if "devices" in fields:
            prog["mcus"] = fields["devices"][0].split(",")
        progs.append(prog)
    return progs


def main():
    ap = argparse.ArgumentParser(epilog="Without --csmith-seeds/--shapes: the CI programs. With them: a sweep "
                                 "(see tests/peer_elf/README).")
    ap.add_argument("--linker", required=True)
    ap.add_argument("--sim", default=None, help="avrsim front end (default: beside the linker)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--csmith-seeds", help="sweep: fresh csmith programs of these seeds, e.g. 1-300,512")
    ap.add_argument("--csmith-options", help="sweep: csmith options instead of those of csmith/README")
    ap.add_argument("--csmith-cxx", action="store_true", help="sweep: csmith writes C++, compiled by avr-g++")
    ap.add_argument("--shapes", action="store_true", help="sweep: the programs of programs/shapes")
    ap.add_argument("--devices", help="comma-separated devices (sweep default: atmega328p,atmega8,atmega1284p)")
    ap.add_argument("--modes", default="plain,gc", help="plain, gc or both (default both)")
    ap.add_argument("--opts", default="-Os", help="semicolon-separated compiler flag sets, e.g. --opts='-Os;-O2;-Os -mcall-prologues'")
    ap.add_argument("--workdir", default=None, help="parent of the work directory (default: the system's temporary directory)")
    ap.add_argument("--quiet", action="store_true", help="print only mismatches and the summary")
    ap.add_argument("--relax", action="store_true", help="-mrelax objects, relaxed by both linkers (--relax)")
    args = ap.parse_args()
    if args.relax:
        RELAX.append("--relax")
    sweep = bool(args.csmith_seeds or args.shapes)
    for tool in ("avr-gcc", "avr-g++", "avr-objcopy", "avr-nm", "avr-ar") + (("csmith",) if args.csmith_seeds else ()):
        if not shutil.which(tool):
            print("peer_elf: %s not found (gcc-avr, avr-libc, binutils-avr, csmith); skipped" % tool)
            return 77
    have_csmith = os.path.exists("/usr/include/csmith/random_inc.h")
    if not have_csmith:
        if args.csmith_seeds:
            print("peer_elf: libcsmith-dev headers missing")
            return 77
        print("peer_elf: libcsmith-dev headers missing; the csmith programs are left out")
    sim = os.path.abspath(args.sim or os.path.join(os.path.dirname(os.path.abspath(args.linker)), "avrsim"))
    if not os.path.exists(sim):
        sim = None
        print("peer_elf: no simulator front end (scripts/build-sim); images are compared, not run")
    work = tempfile.mkdtemp(prefix="bkw-elfsweep-" if sweep else "peer_elf", dir=args.workdir)
    # A stopped run still removes its work directory.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    modes = [m == "gc" for m in args.modes.split(",")]
    opts = [o.strip() for o in args.opts.split(";") if o.strip()]
    if sweep:
        devices = (args.devices or "atmega328p,atmega8,atmega1284p").split(",")
        cases = [(p, m, g, o) for p in sweep_programs(args, work) for m in p.get("mcus", devices)
                 for g in modes for o in opts]
    else:
        devices = args.devices.split(",") if args.devices else None
        cases = [(p, m, g, o) for p in programs(have_csmith, work) for m in (devices or p.get("mcus", MCUS))
                 for g in modes for o in p.get("opts", opts)]
    results = []
    tally = {}
    try:
        pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)
        try:
            futures = [(pool.submit(one_case, os.path.abspath(args.linker), sim, p, m, g, work, o, sweep), p, m, g, o)
                       for p, m, g, o in cases]
            for f, p, m, g, o in futures:
                key = (m, "gc" if g else "plain", o)
                t = tally.setdefault(key, [0, 0, 0])
                try:
                    name, ok, text = f.result()
                    t[0 if ok else 1] += 1
                except Skip as e:
                    t[2] += 1
                    name, ok, text = "%s-%s" % (p["name"], m), None, str(e)
                except Exception as e:  # a compile or reference link failed
                    t[1] += 1
                    name, ok, text = "%s-%s" % (p["name"], m), False, str(e)
                results.append((name, ok, text))
                if not args.quiet or ok is False:
                    print("%-32s %s %s" % (name, {True: "ok  ", False: "FAIL", None: "skip"}[ok], text), flush=True)
        finally:
            # A stopped run drops the cases not started yet.
            pool.shutdown(wait=True, cancel_futures=True)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("work directory:", work)
    passed = sum(1 for r in results if r[1] is True)
    failed = sum(1 for r in results if r[1] is False)
    if sweep:
        runs = {}
        for _, ok, text in results:
            if ok is not True:
                continue
            what = re.search(r"runs the same \((.*)\)", text)
            runs[what.group(1) if what else "not run"] = runs.get(what.group(1) if what else "not run", 0) + 1
        print("simulator, identical cases: " + ", ".join("%s %d" % kv for kv in sorted(runs.items())))
        for (m, mode, o), (ok, bad, skipped) in sorted(tally.items()):
            print("  %-12s %-5s %-24s %4d identical %3d differ %3d skipped" % (m, mode, o, ok, bad, skipped))
    print("peer_elf: %d passed, %d failed%s" % (passed, failed,
                                                ", %d skipped" % (len(results) - passed - failed) if sweep else ""))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
