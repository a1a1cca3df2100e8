#!/usr/bin/env python3
"""The Code Compressor on avr-gcc programs: each program is linked by bkwlink --mcu plain, with -O
and with --compress=max; all three images must halt cleanly in the simulator and print the same,
the --elf output must hold the same flash as the HEX file, and its __data_load_start, _etext and
__data_load_end must bound the .data initialisers after the code; its code symbols, locals too,
must follow the moved code, each sized one spanning its new extent; with --emit-relocs every
relocation it keeps must still describe the bytes it stands at. Programs: the peer test's C
and C++ programs and its fixed csmith programs, one with data in a code section (which the
compressor must refuse, leaving the image as linked), one of more than 2K words that calls a
function by wrapping around the flash of an 8 KB device without CALL (ATmega8, ATtiny85) and
whose mini procedures an RCALL reaches only by wrapping (both are checked there), or with
--seeds A-B csmith programs generated on the spot (the sweep; --combine N links N of them
into one program, calling each in turn, for programs beyond an RCALL's reach). On a device without a UART
(ATtiny85, ATtiny45) the programs print on GPIOR0 (uart.c with PEER_GPIOR_OUTPUT, avrsim -p).
Prints the words saved per device and mode. Exits 77 (skip) without avr-gcc or the simulator
front end.

    compress.py --linker L [--sim S] [--seeds A-B] [--mcus atmega328p,atmega8] [--jobs N]
                [--cflags "-mcall-prologues"] [--gc-sections] [--relax] [--keep] [--csmith-funcs N]
                [--combine N]"""
import argparse
import concurrent.futures
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CS = os.path.join(HERE, "csmith")
UART = os.path.join(HERE, "programs", "cprog", "uart.c")
MODES = [("plain", []), ("opt", ["-O"]), ("max", ["--compress=max"])]
CSMITH_FLAGS = ["--no-argc", "--max-funcs", "5", "--max-block-depth", "3", "--max-array-dim", "1",
                "--max-array-len-per-dim", "4", "--max-struct-fields", "4", "--no-bitfields",
                "--no-volatiles", "--quiet"]
# csmith's main under another name, called after the UART is set up.
HARNESS = """#include "uart.h"
int csmith_main(void);
int main(void) { uart_init(); csmith_main(); __asm__ volatile("cli\\n\\tsleep"); return 0; }
"""


# No output of a run may grow without bound (a lower limit from the shell stays).
def limited():
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    cap = 200 << 20
    if soft == resource.RLIM_INFINITY or soft > cap:
        resource.setrlimit(resource.RLIMIT_FSIZE, (cap, hard))


def run(cmd, cwd, timeout=120):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, preexec_fn=limited)


def code_symbols(elf, cwd):
    """(name, value, size) of each symbol of .text in the --elf output's table, in its order."""
    sections = run(["avr-readelf", "-SW", elf], cwd).stdout.decode()
    m = re.search(r"\[\s*(\d+)\] \.text ", sections)
    out = []
    for line in run(["avr-readelf", "-sW", elf], cwd).stdout.decode().splitlines():
        f = line.split(None, 7)  # a name may hold spaces
        if m and len(f) >= 8 and f[0].endswith(":") and f[6] == m.group(1) and f[3] != "SECTION":
            out.append((f[7], int(f[1], 16), int(f[2], 0)))
    return out


def created_procedures(symbols):
    """The compressor's own procedures (named as no source can name them) apart from the rest:
    each sized, none overlapping another."""
    own = sorted((v, n) for n, v, z in symbols if n.startswith("<created procedure "))
    sizes = {n: z for n, v, z in symbols}
    rest = [s for s in symbols if not s[0].startswith("<created procedure ")]
    for (a, name), (b, _) in zip(own, own[1:] + [(None, None)]):
        if sizes[name] <= 0 or (b is not None and a + sizes[name] > b):
            return rest, "%s at 0x%x: size %d" % (name, a, sizes[name])
    return rest, None


def extents_problem(plain, moved):
    """After compression the symbols of one address stay together (locals too), and a sized
    symbol's size is its share of the new code: from where it is entered to where the code
    after it begins, never more than it had. One entered in shared code (another copy's tail,
    a mini procedure) has size 0; the code after such a one begins no earlier than it ends."""
    if [s[0] for s in plain] != [s[0] for s in moved]:
        return "another set of code symbols"
    at, own = {}, {}
    for (name, value, size), new in zip(plain, moved):
        at.setdefault(value, []).append(new[1])
        if size and new[2]:
            own[value] = new[1]
    for (name, value, size), new in zip(plain, moved):
        if len(set(at[value])) != 1:
            return "symbols at 0x%x (%s among them) parted" % (value, name)
        if new[2] > size:
            return "%s grew from %d to %d bytes" % (name, size, new[2])
        if not size or not new[2] or value + size not in at:
            continue
        end, after = value + size, None
        while end in at:  # the next code with a share of its own begins where this one ends
            if end in own:
                after = own[end]
                break
            nxt = [p for p in plain if p[1] == end and p[2]]
            if not nxt:
                after = at[end][0]
                break
            end += max(p[2] for p in nxt)
        if after is not None and new[1] + new[2] != after:
            return "%s ends at 0x%x, the code after it begins at 0x%x" % (name, new[1] + new[2], after)
    return None


def jump_target(image, at):
    """The target of a JMP or CALL at this flash address, or None."""
    if at + 4 > len(image) or (image[at] | image[at + 1] << 8) & 0xFE0C != 0x940C:
        return None
    op = image[at] | image[at + 1] << 8
    return ((op >> 4 & 0x1F) << 17 | (op & 1) << 16 | image[at + 2] | image[at + 3] << 8) * 2


def relocation_problem(elf, image, symbols, cwd):
    """--emit-relocs after the compressor: every relocation kept must still describe the bytes
    it stands at (a CALL/JMP's target, a code pointer, a data address)."""
    sections = {}
    for line in run(["avr-readelf", "-S", "-W", elf], cwd).stdout.decode().splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)", line)
        if m:
            sections[m.group(1)] = int(m.group(2), 16)
    checked = 0
    for line in run(["avr-readelf", "-r", "-W", elf], cwd).stdout.decode().splitlines():
        m = re.match(r"([0-9a-f]{8})\s+[0-9a-f]+\s+(R_AVR_\w+)\s+[0-9a-f]+\s+(\S+) ([+-]) ([0-9a-f]+)", line)
        if not m:
            continue
        at, kind, name = int(m.group(1), 16), m.group(2), m.group(3)
        base = symbols.get(name, sections.get(name))
        if base is None:
            continue
        value = base + (1 if m.group(4) == "+" else -1) * int(m.group(5), 16)
        if at >= 0x800000:
            at = at - sections[".data"] + symbols["__data_load_start"]
        word = image[at] | image[at + 1] << 8 if at + 1 < len(image) else None
        if kind == "R_AVR_CALL":
            target = jump_target(image, at)
            if target != value & 0x3FFFFF:
                return "R_AVR_CALL at 0x%x does not call 0x%x (%s)" % (int(m.group(1), 16), value, line.strip())
        elif kind == "R_AVR_16_PM" and word != (value >> 1) & 0xFFFF and jump_target(image, 2 * word) != value:
            return "R_AVR_16_PM at 0x%x is not 0x%x (%s)" % (int(m.group(1), 16), value, line.strip())
        elif kind == "R_AVR_16" and word != value & 0xFFFF:
            return "R_AVR_16 at 0x%x is not 0x%x (%s)" % (int(m.group(1), 16), value, line.strip())
        checked += 1
    return None if checked else "no relocation kept to check"


def fixed_programs():
    c = os.path.join(HERE, "programs", "cprog")
    progs = [dict(name="cprog", sources=[os.path.join(c, f) for f in ("main.c", "other.c", "uart.c")], libs=["-lm"]),
             dict(name="cfloat", sources=[os.path.join(HERE, "programs", "cfloat", "main.c"), UART],
                  libs=["--undefined=vfprintf", "-lprintf_flt", "-lm"]),
             dict(name="commons", sources=[os.path.join(HERE, "programs", "commons", f) for f in ("main.c", "a.c", "b.c", "kept.c", "dropped.c")]
                  + [UART], libs=[]),
             dict(name="cxx", sources=[os.path.join(HERE, "programs", "cxx", f) for f in ("main.cpp", "other.cpp", "uartc.c")],
                  libs=[]),
             dict(name="codeptrs", sources=[os.path.join(HERE, "programs", "codeptrs", "main.c"), UART], libs=[]),
             # data in a code section: the compressor must refuse it
             dict(name="codedata", sources=[os.path.join(HERE, "programs", "codedata", f) for f in ("main.c", "table.S")]
                  + [UART], libs=[], refused=True),
             # wrapping around an 8 KB flash (only devices without CALL link it); its assembler is
             # let go to the compressor
             dict(name="wrap", sources=[os.path.join(HERE, "programs", "wrap", f) for f in ("main.c", "start.S")]
                  + [UART], libs=[], compress_flags=["--compress-asm"], wraps=True, mcus=["atmega8", "attiny85"]),
             # code above 128 KB: function pointers and a switch table through the linker stubs
             dict(name="stubs2560", sources=[os.path.join(HERE, "programs", "shapes", "stubs2560.c"), UART],
                  libs=[], mcus=["atmega2560"])]
    for f in sorted(os.listdir(CS)):
        if f.endswith(".c"):
            progs.append(dict(name=f[:-2], csmith=os.path.join(CS, f)))
    return progs


# Devices without a UART: the data address of GPIOR0, on which the programs print instead.
GPIOR0_OUTPUT = {"attiny85": 0x31, "attiny45": 0x31, "attiny25": 0x31}
UART_CACHE = {}


def has_uart(mcu):
    # What uart.c needs: UDR0/UCSR0A or UDR/UCSRA.
    if mcu not in UART_CACHE:
        p = subprocess.run(["avr-gcc", "-mmcu=" + mcu, "-fsyntax-only", UART], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        UART_CACHE[mcu] = p.returncode == 0
    return UART_CACHE[mcu]


def wrapped_calls(image, symbols):
    """The RJMPs and RCALLs of the code (__init to _etext) that reach a word of the code only by
    wrapping around the flash (their plain target lies outside it), as (word address, word
    address reached); None where the flash does not wrap: larger than 8 KB or not a power of
    two, or a JMP for the first vector (CALL)."""
    flash = symbols.get("__TEXT_REGION_LENGTH__", 0)
    if not flash or flash > 0x2000 or flash & (flash - 1) or len(image) < 2 or image[1] & 0xF0 != 0xC0:
        return None
    words = flash // 2
    start, end = symbols["__init"] // 2, symbols["_etext"] // 2
    found = []
    pc = start
    while pc < end:
        w = image[2 * pc] | image[2 * pc + 1] << 8
        if w & 0xE000 == 0xC000:
            k = w & 0xFFF
            t = pc + 1 + (k - 0x1000 if k & 0x800 else k)
            if (t < 0 or t >= words) and start <= t % words < end:
                found.append((pc, t % words))
        pc += 2 if (w & 0xFE0F) in (0x9000, 0x9200) or (w & 0xFE0C) == 0x940C else 1
    return found


def one_case(linker, sim, prog, mcu, work, seed=None):
    name = "%s-%s" % (prog["name"], mcu)
    d = os.path.join(work, name)
    os.makedirs(d)
    try:
        cflags = ["-mmcu=" + mcu, "-Os", "-I" + os.path.dirname(UART)] + EXTRA_CFLAGS
        sim_flags = []
        if mcu in GPIOR0_OUTPUT and not has_uart(mcu):
            cflags.append("-DPEER_GPIOR_OUTPUT")
            sim_flags = ["-p", "0x%X" % GPIOR0_OUTPUT[mcu]]
        sources = prog.get("sources")
        mains = 1  # csmith programs, each main renamed
        if sources is None:
            src = prog.get("csmith")
            harness = HARNESS
            if src is None:
                # COMBINE programs of seeds seed * COMBINE and on, one after the other.
                mains = COMBINE
                generated = []
                for k in range(mains):
                    generated.append(os.path.join(d, "cs%d.c" % k))
                    g = run(["csmith", "--seed", str(seed * mains + k if mains > 1 else seed)] + CSMITH_FLAGS
                            + ["-o", generated[-1]], d)
                    if g.returncode != 0:
                        return name, None, "csmith failed", {}
                if mains > 1:
                    harness = HARNESS.replace("int csmith_main(void);", "".join(
                        "int csmith_main%d(void);" % k for k in range(mains))).replace(
                        "csmith_main();", "".join("csmith_main%d();" % k for k in range(mains)))
            else:
                generated = [src]
            with open(os.path.join(d, "harness.c"), "w") as f:
                f.write(harness)
            sources = generated + [os.path.join(d, "harness.c"), UART]
            cflags += ["-I" + CS, "-I/usr/include/csmith", "-w"]
        objects = []
        for k, src in enumerate(sources):
            obj = "%d.o" % k
            compiler = "avr-g++" if src.endswith(".cpp") else "avr-gcc"
            own = []
            if k < mains and "sources" not in prog:
                own = ["-Dmain=csmith_main%d" % k] if mains > 1 else ["-Dmain=csmith_main"]
            c = run([compiler] + cflags + own + ["-c", src, "-o", obj], d)
            if c.returncode != 0:
                return name, None, "does not compile", {}
        objects = ["%d.o" % k for k in range(len(sources))]
        outputs, saved, wrapped, symbols_of, code = {}, {}, {}, {}, {}
        for mode, extra in MODES:
            if extra:
                extra = extra + prog.get("compress_flags", [])
            p = run([linker, "--mcu=" + mcu, "--elf", "-o", mode] + LINK_FLAGS + extra + objects + prog.get("libs", []), d)
            if p.returncode != 0:
                if mode == "plain":
                    return name, None, "does not link (too large?)", {}
                return name, False, "%s link failed: %s" % (mode, p.stderr.decode(errors="replace").strip()), {}
            err = p.stderr.decode(errors="replace")
            if mode != "plain" and prog.get("refused") and "Code Compressor not run" not in err:
                return name, False, "%s: compressed code with data among it" % mode, {}
            why = re.search(r"Code Compressor not run: (?:[^:]*: section [^:]*: )?(.*)", err)
            if why and mode == "opt":
                key = (mcu, re.sub(r"^R_AVR_\w+ ", "", why.group(1)))
                REFUSALS[key] = REFUSALS.get(key, 0) + 1
            m = re.search(r"(\d+) words before Code Compression, (\d+) after", err)
            saved[mode] = (int(m.group(1)), int(m.group(1)) - int(m.group(2))) if m else None
            hexed = run(["avr-objcopy", "-I", "ihex", "-O", "binary", mode + ".hex", mode + ".bin"], d)
            elfed = run(["avr-objcopy", "-O", "binary", "-R", ".eeprom", mode + ".elf", mode + ".elfbin"], d)
            if hexed.returncode or elfed.returncode:
                return name, False, "%s: avr-objcopy failed" % mode, {}
            with open(os.path.join(d, mode + ".bin"), "rb") as a, open(os.path.join(d, mode + ".elfbin"), "rb") as b:
                image = a.read()
                if image != b.read():
                    return name, False, "%s: the ELF output holds another flash image" % mode, {}
            # The .data initialisers end the flash image, after the code however short it got.
            lines = (line.split() for line in run(["avr-nm", mode + ".elf"], d).stdout.decode().splitlines())
            symbols = {f[2]: int(f[0], 16) for f in lines if len(f) == 3}
            if symbols.get("__data_load_start") != symbols.get("_etext") or symbols.get("__data_load_end") != len(image):
                return name, False, "%s: __data_load_start/_etext/__data_load_end do not bound the initialisers" % mode, {}
            code[mode], problem = created_procedures(code_symbols(mode + ".elf", d))
            problem = problem or (extents_problem(code["plain"], code[mode]) if mode != "plain" else None)
            if problem:
                return name, False, "%s: --elf symbol table: %s" % (mode, problem), {}
            if mode == "max" and not prog.get("refused"):
                q = run([linker, "--mcu=" + mcu, "--elf", "--emit-relocs", "-o", "maxq"] + LINK_FLAGS + extra + objects +
                        prog.get("libs", []), d)
                problem = "link failed" if q.returncode else relocation_problem("maxq.elf", image, symbols, d)
                if problem:
                    return name, False, "max --emit-relocs: %s" % problem, {}
            if prog.get("wraps"):
                wrapped[mode] = wrapped_calls(image, symbols)
                symbols_of[mode] = symbols
            try:
                r = run([sim, "-m", mcu] + sim_flags + [mode + ".hex"], d, timeout=60)
                outputs[mode] = (r.returncode, r.stdout)
            except subprocess.TimeoutExpired:
                outputs[mode] = ("timeout", b"")
        plain = outputs["plain"]
        if plain[0] != 0 or not plain[1]:
            return name, None, "the plain link does not run cleanly (%r)" % (plain[0],), {}
        bad = [m for m in ("opt", "max") if outputs[m] != plain]
        if prog.get("refused"):
            with open(os.path.join(d, "plain.bin"), "rb") as f:
                image = f.read()
            for m in ("opt", "max"):
                with open(os.path.join(d, m + ".bin"), "rb") as f:
                    if f.read() != image:
                        bad.append(m + " (image changed)")
        if bad:
            return name, False, "prints otherwise with %s" % ", ".join(bad), saved
        text = " ".join("%s %s" % (m, "-" if saved[m] is None else "%d/%d" % (saved[m][1], saved[m][0]))
                        for m in ("opt", "max"))
        if wrapped.get("plain") is not None:
            # The program's own RCALL wraps; the mini procedures lie past the end of the
            # program's code, _exit's CLI and RJMP.
            if not wrapped["plain"]:
                return name, False, "the plain link has no RCALL that wraps (the program has changed?)", saved
            for m in ("opt", "max"):
                past = [pc for pc, t in wrapped[m] if 2 * t >= symbols_of[m]["_exit"] + 4]
                if not past:
                    return name, False, "%s: no RCALL reaches a mini procedure by wrapping (%s)" % (m, text), saved
                text += " %s %d wrapping" % (m, len(past))
        return name, True, text, saved
    finally:
        if not KEEP:
            shutil.rmtree(d, ignore_errors=True)


KEEP = False
COMBINE = 1
EXTRA_CFLAGS = []
LINK_FLAGS = []
REFUSALS = {}


def main():
    global KEEP, EXTRA_CFLAGS, COMBINE
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    ap.add_argument("--sim", default=None, help="avrsim front end (default: beside the linker)")
    ap.add_argument("--seeds", default=None, help="A-B: csmith programs generated with these seeds")
    ap.add_argument("--mcus", default="atmega328p,atmega8")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--cflags", default="", help="more avr-gcc options, e.g. -mcall-prologues")
    ap.add_argument("--gc-sections", action="store_true", help="-ffunction-sections -fdata-sections, --gc-sections")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--relax", action="store_true", help="-mrelax objects linked with --relax in every mode")
    ap.add_argument("--csmith-funcs", type=int, default=5,
                    help="csmith's --max-funcs: larger programs (30 or so give ATmega2560 programs of some 10K words)")
    ap.add_argument("--combine", type=int, default=1,
                    help="with --seeds: each case links this many csmith programs (seeds S*N to S*N+N-1)")
    args = ap.parse_args()
    COMBINE = args.combine
    CSMITH_FLAGS[CSMITH_FLAGS.index("--max-funcs") + 1] = str(args.csmith_funcs)
    KEEP = args.keep
    EXTRA_CFLAGS = args.cflags.split()
    if args.gc_sections:
        EXTRA_CFLAGS += ["-ffunction-sections", "-fdata-sections"]
        LINK_FLAGS.append("--gc-sections")
    if args.relax:
        EXTRA_CFLAGS.append("-mrelax")
        LINK_FLAGS.append("--relax")
    for tool in ("avr-gcc", "avr-g++", "avr-objcopy"):
        if not shutil.which(tool):
            print("compress: %s not found; skipped" % tool)
            return 77
    sim = args.sim or os.path.join(os.path.dirname(os.path.abspath(args.linker)), "avrsim")
    if not os.path.exists(sim):
        print("compress: no simulator front end (scripts/build-sim); skipped")
        return 77
    if not os.path.exists("/usr/include/csmith/random_inc.h"):
        print("compress: libcsmith-dev headers missing; skipped")
        return 77
    mcus = args.mcus.split(",")
    if args.seeds:
        if not shutil.which("csmith"):
            print("compress: csmith not found; skipped")
            return 77
        a, b = (int(x) for x in args.seeds.split("-"))
        cases = [(dict(name="seed%d" % s), m, s) for s in range(a, b + 1) for m in mcus]
    else:
        cases = [(p, m, None) for p in fixed_programs() for m in mcus if m in p.get("mcus", mcus)]
    work = tempfile.mkdtemp(prefix="compress_elf")
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [(m, pool.submit(one_case, os.path.abspath(args.linker), sim, p, m, work, s)) for p, m, s in cases]
        for m, f in futures:
            try:
                results.append((m,) + f.result())
            except Exception as e:
                results.append((m, "?", False, str(e), {}))
    totals = {}
    failed = 0
    for mcu, name, ok, text, saved in results:
        status = "ok  " if ok else ("skip" if ok is None else "FAIL")
        print("%-28s %s %s" % (name, status, text))
        failed += ok is False
        if ok:
            for mode in ("opt", "max"):
                t = totals.setdefault((mcu, mode), [0, 0, 0, 0])
                t[0] += 1
                if saved.get(mode):
                    t[1] += 1
                    t[2] += saved[mode][0]
                    t[3] += saved[mode][1]
    for (mcu, mode), (n, compressed, words, gained) in sorted(totals.items()):
        print("%-11s %-4s %d programs the same, %d compressed: %d of %d words saved (%.1f %%)"
              % (mcu, mode, n, compressed, gained, words, 100.0 * gained / words if words else 0.0))
    for (mcu, why), n in sorted(REFUSALS.items()):
        print("%-11s left as linked: %d x %s" % (mcu, n, why))
    shutil.rmtree(work, ignore_errors=True) if not KEEP else print("work directory:", work)
    passed = sum(1 for r in results if r[2])
    print("compress: %d the same, %d failed, %d skipped" % (passed, failed, len(results) - passed - failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
