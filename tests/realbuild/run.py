#!/usr/bin/env python3
"""Real builds linked through avr-gcc -B<dir>/ (<dir>/ld a link to bkwlink) and by avr-gcc's own
GNU ld, each project built unchanged but for that flag: the executables byte for byte, the maps
line for line (but the OUTPUT line and the compiler's temporary object names), avr-size plain and
-A, and for failing links the same messages and status with no executable left. LTO builds
(-flto, the LTO plugin hosted) also compare what the programs print in the simulator, and when
bkwlink links them with --compress=max.
Prints one line per comparison; exits 77 without avr-gcc, 1 on any difference."""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "peer_elf"))
import arduino  # noqa: E402  (its core recipes and build steps)

TOOLS = ("avr-gcc", "avr-g++", "avr-size", "avr-objcopy", "avr-objdump", "make")
TEMP_OBJECT = re.compile(r"/tmp/cc[A-Za-z0-9]{6}(\.ltrans\d+\.ltrans)?\.o")
TEMP_OBJECT_BYTES = re.compile(rb"/tmp/cc[A-Za-z0-9]{6}")


class Results:
    def __init__(self):
        self.lines, self.failed = [], False

    def ok(self, project, what):
        self.lines.append("ok    %s: %s" % (project, what))

    def differ(self, project, what, detail):
        self.lines.append("DIFF  %s: %s (%s)" % (project, what, detail))
        self.failed = True

    def known(self, project, what, reason):
        self.lines.append("known %s: %s: %s" % (project, what, reason))

    def finish(self, root, keep):
        """Prints the lines and the verdict, removes the builds unless kept or failed; the status."""
        for line in self.lines:
            print(line)
        if not self.failed and not keep:
            shutil.rmtree(root, ignore_errors=True)
        elif self.failed:
            print("builds kept in " + root)
        known = " (but the known differences)" if any(l.startswith("known") for l in self.lines) else ""
        print("differences found" if self.failed else "all identical" + known)
        return 1 if self.failed else 0


def run(cmd, cwd, env=None, check=True):
    p = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    if check and p.returncode != 0:
        raise RuntimeError("%s failed (%d) in %s:\n%s%s" % (" ".join(cmd), p.returncode, cwd, p.stdout, p.stderr))
    return p


def temp_names(text):
    # The compiler's temporary objects by their order of appearance, as both builds make them.
    names = {}
    return TEMP_OBJECT.sub(lambda m: names.setdefault(m.group(0), "<temp%d.o>" % len(names)), text)


def map_lines(path):
    with open(path) as f:
        return [line for line in temp_names(f.read()).splitlines() if not line.startswith("OUTPUT(")]


def size_output(elf, cwd, flags):
    return run(["avr-size"] + flags + [elf], cwd).stdout.replace(elf, "ELF").splitlines()


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d: %r / %r" % (i + 1, x, y)
    return "%d lines / %d lines" % (len(a), len(b))


def compare_link(res, project, ours, theirs, map_ours=None, map_theirs=None):
    """ours, theirs: (directory, executable) of the -B build and of ld's. The names of the
    compiler's temporary objects (LTO's, in their stabs) are masked, as long as they were."""
    with open(os.path.join(*ours), "rb") as f, open(os.path.join(*theirs), "rb") as g:
        a, b = (TEMP_OBJECT_BYTES.sub(rb"/tmp/ccXXXXXX", x) for x in (f.read(), g.read()))
    if a == b:
        res.ok(project, "executable identical (%d bytes)" % len(a))
    else:
        at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        res.differ(project, "executable", "first differing byte at %d, sizes %d / %d" % (at, len(a), len(b)))
    if map_ours:
        x, y = map_lines(os.path.join(ours[0], map_ours)), map_lines(os.path.join(theirs[0], map_theirs))
        if x == y:
            res.ok(project, "map identical (%d lines)" % len(x))
        else:
            res.differ(project, "map", first_difference(x, y))
    for flags in ([], ["-A"]):
        x, y = size_output(ours[1], ours[0], flags), size_output(theirs[1], theirs[0], flags)
        what = "avr-size" + (" -A" if flags else "")
        if x == y:
            res.ok(project, what + " identical")
        else:
            res.differ(project, what, first_difference(x, y))


def build_one(root, project, command, ldflags, name):
    """The project's tree copied to root/name and built by its own command with LDFLAGS."""
    work = os.path.join(root, name)
    shutil.copytree(os.path.join(HERE, project), work)
    env = dict(os.environ, LDFLAGS=ldflags.strip())
    env.pop("MAKEFLAGS", None)
    return work, run(command, work, env)


def build_both(root, project, command, bindir, extra_ldflags="", variant=""):
    """The project's tree copied twice and built by its own command: with -B, then plain."""
    base = project + variant + extra_ldflags.replace(",", "_").replace("-", "").replace(" ", "")
    return [build_one(root, project, command, flag + extra_ldflags, base + "." + side)
            for side, flag in (("bkwlink", "-B%s/ " % bindir), ("ld", ""))]


def makefile_project(res, root, bindir):
    (ours, _), (theirs, _) = build_both(root, "makefile", ["make", "-s"], bindir)
    compare_link(res, "makefile", (ours, "thermo.elf"), (theirs, "thermo.elf"), "thermo.map", "thermo.map")


def makefile_relaxed(res, root, bindir):
    # Objects compiled without -mrelax (the assembler marks them ready anyway), linked -mrelax.
    (ours, _), (theirs, _) = build_both(root, "makefile", ["make", "-s"], bindir, "-mrelax")
    compare_link(res, "makefile -mrelax", (ours, "thermo.elf"), (theirs, "thermo.elf"), "thermo.map", "thermo.map")


def bootloader_project(res, root, bindir):
    (ours, _), (theirs, _) = build_both(root, "bootloader", ["sh", "build.sh"], bindir)
    compare_link(res, "bootloader", (ours, "boot.elf"), (theirs, "boot.elf"), "boot.map", "boot.map")


def cxx_project(res, root, bindir, gc):
    name = "cxx_comdat" + (" --gc-sections" if gc else "")
    (ours, _), (theirs, _) = build_both(root, "cxx_comdat", ["make", "-s"], bindir, "-Wl,--gc-sections" if gc else "")
    compare_link(res, name, (ours, "pipeline.elf"), (theirs, "pipeline.elf"), "pipeline.map", "pipeline.map")


def simulate(sim, elf, cwd, mcu):
    """What the program prints on UART0 in simavr (the HEX image of the executable)."""
    hex_file = elf + ".sim.hex"
    run(["avr-objcopy", "-O", "ihex", "-R", ".eeprom", "-R", ".fuse", "-R", ".lock", "-R", ".signature",
         elf, hex_file], cwd)
    p = subprocess.run([sim, "-m", mcu, "-c", "20000000", hex_file], cwd=cwd, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=120)
    return p.returncode, p.stdout


def compare_runs(res, project, sim, mcu, runs):
    """runs: (label, directory, executable), the first the reference; all must print the same."""
    if not sim:
        res.known(project, "simulator", "skipped: no avrsim beside the linker (scripts/build-sim)")
        return
    outputs = [(label, simulate(sim, elf, cwd, mcu)) for label, cwd, elf in runs]
    (ref_label, ref), others = outputs[0], outputs[1:]
    if ref[0] not in (0, 3) or not ref[1]:
        res.differ(project, "simulator", "%s: status %d, %d bytes printed" % (ref_label, ref[0], len(ref[1])))
        return
    for label, out in others:
        if out == ref:
            res.ok(project, "simulator: %s prints as %s (%d bytes)" % (label, ref_label, len(ref[1])))
        else:
            res.differ(project, "simulator: " + label, "status %d / %d, output %r / %r" % (out[0], ref[0], out[1][:60], ref[1][:60]))


def flash_bytes(elf, cwd):
    run(["avr-objcopy", "-O", "binary", "-j", ".text", "-j", ".data", elf, elf + ".bin"], cwd)
    with open(os.path.join(cwd, elf + ".bin"), "rb") as f:
        return f.read()


def lto_project(res, root, bindir, sim):
    """LTO objects with one compiled without -flto and archives of LTO objects (tests/realbuild/lto),
    and the Makefile project built with -flto; bkwlink's links also with -Wl,--compress=max."""
    (ours, _), (theirs, _) = build_both(root, "lto", ["make", "-s"], bindir)
    packed, _ = build_one(root, "lto", ["make", "-s"], "-B%s/ -Wl,--compress=max" % bindir, "lto.max")
    for elf in ("mixed.elf", "archived.elf"):
        name = "lto " + elf[:-4]
        compare_link(res, name, (ours, elf), (theirs, elf), elf[:-4] + ".map", elf[:-4] + ".map")
        compare_runs(res, name, sim, "atmega328p",
                     [("ld", theirs, elf), ("bkwlink", ours, elf), ("bkwlink --compress=max", packed, elf)])
    # bkwlink's own command line links LTO objects as avr-gcc -mmcu=<device> -flto does.
    objects = ["main.o", "stats.o", "plain.o", "-L.", "-lfilters"]
    run(["avr-gcc", "-mmcu=atmega328p", "-flto"] + objects + ["-o", "plain_link.elf"], theirs)
    run([os.path.realpath(os.path.join(bindir, "ld")), "--mcu=atmega328p", "--elf", "-o", "own"] + objects, theirs)
    flash = [flash_bytes(elf, theirs) for elf in ("plain_link.elf", "own.elf")]
    if flash[0] == flash[1]:
        res.ok("lto --mcu", "bkwlink --mcu's flash is avr-gcc -flto's (%d bytes)" % len(flash[0]))
    else:
        res.differ("lto --mcu", "flash", "bkwlink --mcu against avr-gcc -mmcu=atmega328p -flto")
    cflags = "CFLAGS=-mmcu=atmega328p -Os -ffunction-sections -fdata-sections -Wall -flto"
    (ours, _), (theirs, _) = build_both(root, "makefile", ["make", "-s", cflags], bindir, "-flto", "_lto")
    compare_link(res, "makefile -flto", (ours, "thermo.elf"), (theirs, "thermo.elf"), "thermo.map", "thermo.map")
    packed, _ = build_one(root, "makefile", ["make", "-s", cflags], "-B%s/ -flto -Wl,--compress=max" % bindir,
                          "makefile_lto.max")
    compare_runs(res, "makefile -flto", sim, "atmega328p", [("ld", theirs, "thermo.elf"), ("bkwlink", ours, "thermo.elf"),
                                                            ("bkwlink --compress=max", packed, "thermo.elf")])


def cxx_lto_project(res, root, bindir):
    cxxflags = ("CXXFLAGS=-mmcu=atmega2560 -std=gnu++11 -Os -ffunction-sections -fdata-sections -fno-exceptions "
                "-fno-rtti -fno-threadsafe-statics -flto")
    (ours, _), (theirs, _) = build_both(root, "cxx_comdat", ["make", "-s", cxxflags], bindir, "-flto", "_lto")
    compare_link(res, "cxx_comdat -flto", (ours, "pipeline.elf"), (theirs, "pipeline.elf"), "pipeline.map", "pipeline.map")


def errors_project(res, root, bindir):
    (ours, a), (theirs, b) = build_both(root, "errors", ["sh", "build.sh"], bindir)

    def messages(p, prefix):
        return temp_names(p.stderr.replace(prefix, "LD")).splitlines(), p.stdout.split()

    x, status_x = messages(a, bindir + "/ld")
    y, status_y = messages(b, "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld")
    if x == y:
        res.ok("errors", "messages identical (%d lines, the linker's path as LD)" % len(x))
    else:
        res.differ("errors", "messages", first_difference(x, y))
    if status_x == status_y == ["status", "1"] * 3:
        res.ok("errors", "status 1 for the undefined function, the flash overflow and the LTO compile error")
    else:
        res.differ("errors", "status", "%s / %s" % (" ".join(status_x), " ".join(status_y)))
    for elf in ("undefined.elf", "toobig.elf", "ltoerror.elf"):
        left = [os.path.exists(os.path.join(d, elf)) for d in (ours, theirs)]
        if left == [False, False]:
            res.ok("errors", "no %s left (ld removes its output too)" % elf)
        else:
            res.differ("errors", elf + " left", "bkwlink %s, ld %s" % tuple("yes" if e else "no" for e in left))


def arduino_lto_project(res, root, bindir, jobs, sim):
    """The Arduino core and sketch with platform.txt's flags as they are (LTO on), linked as
    arduino-builder links them; bkwlink's link also with -Wl,--compress=max."""
    if not os.path.isfile(os.path.join(arduino.ARDUINO, "platform.txt")):
        res.known("arduino -flto", "skipped", "no arduino-core-avr (" + arduino.ARDUINO + ")")
        return
    rec = arduino.recipes()
    work = os.path.join(root, "arduino_lto")
    arduino.build(rec, work, "-flto", jobs)
    inputs = ["sketch.cpp.o", "core.a", "-L.", "-lm"]
    for side, flag in (("bkwlink", ["-B%s/" % bindir]), ("ld", []), ("max", ["-B%s/" % bindir, "-Wl,--compress=max"])):
        run(rec["elf"] + flag + inputs + ["-o", side + ".elf", "-Wl,-Map=%s.map,--cref" % side], work)
    compare_link(res, "arduino -flto", (work, "bkwlink.elf"), (work, "ld.elf"), "bkwlink.map", "ld.map")
    compare_runs(res, "arduino -flto", sim, arduino.MCU,
                 [("ld", work, "ld.elf"), ("bkwlink", work, "bkwlink.elf"), ("bkwlink --compress=max", work, "max.elf")])


def arduino_project(res, root, bindir, jobs):
    if not os.path.isfile(os.path.join(arduino.ARDUINO, "platform.txt")):
        res.known("arduino", "skipped", "no arduino-core-avr (" + arduino.ARDUINO + ")")
        return
    rec = arduino.recipes()
    work = os.path.join(root, "arduino")
    arduino.build(rec, work, "-fno-lto", jobs)
    # arduino-builder's link (its objects, then core.a), with -fno-lto for objects without LTO code.
    link = [a for a in rec["elf"] if a not in ("-flto", "-fuse-linker-plugin")] + ["-fno-lto"]
    inputs = ["sketch.cpp.o", "core.a", "-L.", "-lm"]
    for side, flag in (("bkwlink", ["-B%s/" % bindir]), ("ld", [])):
        run(link + flag + inputs + ["-o", side + ".elf", "-Wl,-Map=%s.map,--cref" % side], work)
    # platform.txt's -g: the executables carry the stabs ld merged.
    compare_link(res, "arduino", (work, "bkwlink.elf"), (work, "ld.elf"), "bkwlink.map", "ld.map")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--linker", required=True)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--keep", action="store_true", help="keep the build directories")
    ap.add_argument("--sim", default=None, help="avrsim front end (default: beside the linker)")
    args = ap.parse_args()
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("SKIP: needs " + ", ".join(missing))
        return 77
    sim = os.path.abspath(args.sim or os.path.join(os.path.dirname(os.path.abspath(args.linker)), "avrsim"))
    sim = sim if os.access(sim, os.X_OK) else None
    root = tempfile.mkdtemp(prefix="bkw-realbuild-")
    bindir = os.path.join(root, "bin")
    os.mkdir(bindir)
    os.symlink(os.path.abspath(args.linker), os.path.join(bindir, "ld"))
    res = Results()
    try:
        probe = run(["avr-gcc", "-B%s/" % bindir, "-Wl,-v", "-mmcu=atmega328p", "-x", "c", "-", "-o",
                     os.path.join(root, "probe.elf")], root, check=False)
        if not re.search(r"^bkwlink .*ld mode", probe.stdout, re.M):
            print("FAIL: avr-gcc -B%s/ does not link with bkwlink:\n%s%s" % (bindir, probe.stdout, probe.stderr))
            return 1
        projects = [lambda r: makefile_project(r, root, bindir), lambda r: makefile_relaxed(r, root, bindir),
                    lambda r: bootloader_project(r, root, bindir),
                    lambda r: cxx_project(r, root, bindir, False), lambda r: cxx_project(r, root, bindir, True),
                    lambda r: errors_project(r, root, bindir), lambda r: arduino_project(r, root, bindir, args.jobs),
                    lambda r: lto_project(r, root, bindir, sim), lambda r: cxx_lto_project(r, root, bindir),
                    lambda r: arduino_lto_project(r, root, bindir, args.jobs, sim)]
        # Each project reports into its own record, printed in this order.
        records = [Results() for _ in projects]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for f in [pool.submit(p, r) for p, r in zip(projects, records)]:
                f.result()
        for r in records:
            res.lines += r.lines
            res.failed |= r.failed
    except BaseException:
        res.failed = True  # a build that broke: its lines so far, and the builds kept
        res.finish(root, True)
        raise
    return res.finish(root, args.keep)


if __name__ == "__main__":
    sys.exit(main())
