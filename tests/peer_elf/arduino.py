#!/usr/bin/env python3
"""Arduino Mega 2560 peer test: Debian's Arduino core (arduino-core-avr) built as arduino-builder
builds it, with the flags of the package's platform.txt (plus -fno-lto, or -ffat-lto-objects),
archived into core.a, and a generated sketch of about 150 KB whose code lies above 128 KB and
takes a few hundred gs() addresses (function pointer tables in RAM and flash, virtuals).
avr-gcc links them as arduino-builder does (the sketch's object, core.a by its path, -lm) and so
does bkwlink; the flash images, and in them the linker stubs, must be identical. Exits 77 (skip)
without avr-gcc or the Arduino core.

Links: the core and sketch with -fno-lto and platform.txt's -g (stabs), with core.a named by its
path and as -lcore; with -ffat-lto-objects, linked by avr-gcc -fno-lto (the link that uses such
objects' own code: with the LTO plugin ld would link their LTO code instead)."""
import argparse
import concurrent.futures
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ARDUINO = "/usr/share/arduino/hardware/arduino/avr"
BOARD, MCU = "mega", "atmega2560"
TOOLS = ("avr-gcc", "avr-g++", "avr-gcc-ar", "avr-objcopy", "avr-nm")


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
    if p.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s%s" % (" ".join(cmd), p.returncode, p.stdout, p.stderr))
    return p.stdout


def properties(path):
    props = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#") and "=" in line:
                key, value = line.split("=", 1)
                props[key] = value
    return props


def expand(text, props):
    # {key} as arduino-builder expands it; an unknown key is empty.
    for _ in range(10):
        new = re.sub(r"\{([^{}]+)\}", lambda m: props.get(m.group(1), ""), text)
        if new == text:
            break
        text = new
    return shlex.split(text)


def recipes():
    props = properties(os.path.join(ARDUINO, "platform.txt"))
    board = properties(os.path.join(ARDUINO, "boards.txt"))
    for key, value in board.items():
        for prefix in (BOARD + ".menu.cpu." + MCU + ".", BOARD + "."):
            if key.startswith(prefix + "build."):
                props.setdefault(key[len(prefix):], value)
    props["compiler.warning_flags"] = props.get("compiler.warning_flags.none", "-w")
    props["compiler.path"] = ""
    props["runtime.ide.version"] = "10807"
    props["build.arch"] = "AVR"
    core = os.path.join(ARDUINO, "cores", props["build.core"])
    variant = os.path.join(ARDUINO, "variants", props["build.variant"])
    common = ["-mmcu=" + props["build.mcu"]] + expand(
        "-DF_CPU={build.f_cpu} -DARDUINO={runtime.ide.version} -DARDUINO_{build.board} -DARDUINO_ARCH_{build.arch}",
        props) + ["-I" + core, "-I" + variant]
    return dict(
        core=core,
        c=[props["compiler.c.cmd"]] + expand("{compiler.c.flags}", props) + common,
        # Debian's core names DECIMAL_DIG in C++, which avr-gcc 5's <float.h> defines for C only.
        cpp=[props["compiler.cpp.cmd"]] + expand("{compiler.cpp.flags}", props) + common +
        ["-DDECIMAL_DIG=__DECIMAL_DIG__"],
        S=[props["compiler.c.cmd"]] + expand("{compiler.S.flags}", props) + common,
        ar=["avr-gcc-ar"] + expand("{compiler.ar.flags}", props),
        elf=[props["compiler.c.elf.cmd"]] + expand("{compiler.c.elf.flags}", props) + ["-mmcu=" + props["build.mcu"]])


def sketch(path, functions=380, tables=3, table_size=28000):
    """Code above the flash tables (3 x 28000 bytes), so that most of it lies beyond 128 KB:
    functions reached directly, through pointer tables in RAM and in flash, and as virtuals."""
    r = random.Random(1)
    out = ["#include <Arduino.h>", "#include <avr/pgmspace.h>", "typedef long (*op_t)(long);"]
    for t in range(tables):
        out.append("const uint8_t table%d[%d] PROGMEM = {%s};" %
                   (t, table_size, ",".join(str(r.randrange(256)) for _ in range(table_size))))
    for i in range(functions):
        a, b, t = r.randrange(1, 999), r.randrange(1, 31), r.randrange(tables)
        out.append("__attribute__((noinline)) long f%d(long x) { x = x * %d + pgm_read_byte_far("
                   "pgm_get_far_address(table%d) + (x & 255)); if (x & %d) x ^= %dL << (x & 7); "
                   "Serial.print(x); return x + %d; }" % (i, a, t, b, 7 * a, b))
    out.append("op_t ops[] = {%s};" % ",".join("f%d" % i for i in range(0, functions, 3)))
    out.append("const op_t flash_ops[] PROGMEM = {%s};" % ",".join("f%d" % i for i in range(1, functions, 3)))
    out.append("struct Op { virtual long run(long x) = 0; };")
    for k in range(8):
        out.append("struct Op%d : Op { long run(long x) override { return f%d(x) + %d; } } op%d;"
                   % (k, 37 * k % functions, k, k))
    out.append("Op* const objects[] = {%s};" % ",".join("&op%d" % k for k in range(8)))
    out.append("void setup() { Serial.begin(9600); }")
    out.append("void loop() { static long v;")
    out.append("  for (uint8_t i = 0; i < sizeof ops / sizeof *ops; ++i) v = ops[i](v);")
    out.append("  for (uint8_t i = 0; i < sizeof flash_ops / sizeof *flash_ops; ++i)"
               " v = ((op_t)pgm_read_ptr(&flash_ops[i]))(v);")
    out += ["  v = f%d(v);" % i for i in range(2, functions, 3)]
    out.append("  for (uint8_t i = 0; i < 8; ++i) v = objects[i]->run(v);")
    out.append("  Serial.println(v); delay(v & 7); }")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# --relax: the core and sketch compiled with -mrelax, relaxed by both links.
RELAX = []


def build(rec, work, lto, jobs):
    """The core's objects (.S, then .c, then .cpp, as arduino-builder compiles and archives
    them; here sorted by name) in core.a, and the sketch's object."""
    os.makedirs(os.path.join(work, "core"))
    compiles = []
    for ext in ("S", "c", "cpp"):
        for name in sorted(os.listdir(rec["core"])):
            if name.endswith("." + ext):
                obj = os.path.join("core", name + ".o")
                extra = ([] if ext == "S" else [lto]) + RELAX
                compiles.append((rec[ext] + extra + [os.path.join(rec["core"], name), "-o", obj], obj))
    sketch(os.path.join(work, "sketch.cpp"))
    compiles.append((rec["cpp"] + [lto] + RELAX + ["sketch.cpp", "-o", "sketch.cpp.o"], None))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for f in [pool.submit(run, cmd, work) for cmd, _ in compiles]:
            f.result()
    for _, obj in compiles:
        if obj:
            run(rec["ar"] + ["core.a", obj], work)


def symbols(elf, cwd):
    values = {}
    for line in run(["avr-nm", elf], cwd).splitlines():
        parts = line.split()
        if len(parts) == 3:
            values[parts[2]] = int(parts[0], 16)
    return values


def flash(elf, cwd):
    run(["avr-objcopy", "-O", "binary", "-j", ".text", "-j", ".data", elf, elf + ".bin"], cwd)
    with open(os.path.join(cwd, elf + ".bin"), "rb") as f:
        return f.read()


def section_names(elf, work):
    """The executable's sections in order (a fat LTO object's intermediate code is not among them)."""
    table = subprocess.run(["avr-readelf", "-S", "-W", elf], cwd=work, stdout=subprocess.PIPE, check=True).stdout.decode()
    return re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", table, re.M)


def compare(name, work, gcc_link, ours_inputs, linker):
    run(gcc_link + RELAX + ["-o", "gcc.elf"], work)
    run([linker, "--mcu=" + MCU, "--gc-sections"] + (["--relax"] if RELAX else []) + ours_inputs
        + ["-o", "ours", "--elf"], work)
    theirs, ours = flash("gcc.elf", work), flash("ours.elf", work)
    sym = symbols("gcc.elf", work)
    start, end = sym["__trampolines_start"], sym["__trampolines_end"]
    stubs = (end - start) // 4
    text = sym.get("_etext", len(theirs))
    # Relaxed, only the targets beyond 128 KB keep their stubs.
    if stubs < (5 if RELAX else 40) or text < 128 * 1024:
        print("FAIL %s: the program no longer needs stubs (%d stubs, code to 0x%x)" % (name, stubs, text))
        return False
    names = [section_names(e, work) for e in ("gcc.elf", "ours.elf")]
    if names[0] != names[1]:
        odd = sorted(set(names[0]) ^ set(names[1]))
        print("FAIL %s: the executables' sections differ (%d): %s" % (name, len(odd), " ".join(odd[:5]) or "their order"))
        return False
    if theirs == ours:
        print("ok   %s: %d bytes of flash, %d stubs" % (name, len(theirs), stubs))
        return True
    moved = sum(theirs[start + 4 * k:start + 4 * k + 4] != ours[start + 4 * k:start + 4 * k + 4] for k in range(stubs))
    differ = sum(a != b for a, b in zip(theirs, ours)) + abs(len(theirs) - len(ours))
    print("FAIL %s: %d bytes differ (sizes %d, %d); %d of %d stubs in another place (kept in %s)"
          % (name, differ, len(theirs), len(ours), moved, stubs, work))
    return False


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--linker", required=True)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--keep", action="store_true", help="keep the build directory")
    ap.add_argument("--relax", action="store_true", help="-mrelax objects, relaxed by both links")
    args = ap.parse_args()
    if args.relax:
        RELAX.append("-mrelax")
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing or not os.path.isfile(os.path.join(ARDUINO, "platform.txt")):
        print("SKIP: needs %s" % (", ".join(missing) if missing else "arduino-core-avr (" + ARDUINO + ")"))
        return 77
    linker = os.path.abspath(args.linker)
    rec = recipes()
    root = tempfile.mkdtemp(prefix="bkw-arduino-")
    ok = True
    try:
        plain, fat = os.path.join(root, "nolto"), os.path.join(root, "fatlto")
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            for f in [pool.submit(build, rec, plain, "-fno-lto", args.jobs),
                      pool.submit(build, rec, fat, "-ffat-lto-objects", args.jobs)]:
                f.result()
        shutil.copy(os.path.join(plain, "core.a"), os.path.join(plain, "libcore.a"))
        # arduino-builder's link: its objects, core.a, -L<build dir> -lm.
        link = rec["elf"] + ["sketch.cpp.o", "core.a", "-L.", "-lm"]
        ok &= compare("-fno-lto, core.a", plain, link, ["sketch.cpp.o", "core.a", "-L.", "-lm"], linker)
        ok &= compare("-fno-lto, -lcore", plain, rec["elf"] + ["sketch.cpp.o", "-L.", "-lcore", "-lm"],
                      ["sketch.cpp.o", "-L.", "-lcore", "-lm"], linker)
        no_lto_link = [a for a in link if a not in ("-flto", "-fuse-linker-plugin")] + ["-fno-lto"]
        ok &= compare("-ffat-lto-objects, linked -fno-lto", fat, no_lto_link,
                      ["sketch.cpp.o", "core.a", "-L.", "-lm"], linker)
    finally:
        if ok and not args.keep:
            shutil.rmtree(root, ignore_errors=True)
    print("%s" % ("all identical" if ok else "differences found"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
