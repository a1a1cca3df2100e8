#!/usr/bin/env python3
"""Sketches built by Debian's arduino-builder with the package's own platform.txt, once linked by
avr-gcc's GNU ld and once through the one flag -B<dir>/ (<dir>/ld a link to bkwlink) in
compiler.c.elf.extra_flags: the same .hex and .eep byte for byte, the same size lines, and the
same executable (the names of LTO's temporary objects in its stabs masked). A small sketch for
the Uno, and a Mega 2560 sketch of about 150 KB whose code lies above 128 KB (linker stubs),
each built with platform.txt's flags as they are (LTO on) and once with -fno-lto.
Exits 77 without arduino-builder, the Arduino core or avr-gcc; 1 on any difference."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "peer_elf"))
sys.path.insert(0, HERE)
import arduino  # noqa: E402  (the generated Mega sketch)
import run as realbuild  # noqa: E402  (results and comparisons)

TOOLS = ("arduino-builder", "arduino-ctags", "avr-gcc", "avr-objdump", "avr-size")
HARDWARE = os.path.dirname(os.path.dirname(arduino.ARDUINO))
# Debian's package has no tools folder with ctags' recipe; and its core names DECIMAL_DIG in C++,
# which avr-gcc 5's <float.h> defines for C only.
PREFS = [
    "tools.ctags.path=/usr/bin",
    'tools.ctags.pattern="{path}/arduino-ctags" -u --language-force=c++ -f - --c++-kinds=svpf '
    '--fields=KSTtzns --line-directives "{source_file}"',
    "compiler.cpp.extra_flags=-DDECIMAL_DIG=__DECIMAL_DIG__",
]
NO_LTO = ["compiler.c.extra_flags=-fno-lto", "compiler.cpp.extra_flags=-fno-lto -DDECIMAL_DIG=__DECIMAL_DIG__",
          "compiler.c.elf.extra_flags=-fno-lto"]
SIZE_LINE = re.compile(r"^(Sketch uses|Global variables use) .*$", re.M)

UNO_SKETCH = """\
const char greeting[] PROGMEM = "hello";
volatile uint16_t ticks;
void setup() { Serial.begin(9600); pinMode(LED_BUILTIN, OUTPUT); }
void loop() {
  Serial.println((const __FlashStringHelper*)greeting);
  Serial.println(millis() + ticks++);
  digitalWrite(LED_BUILTIN, ticks & 1);
  delay(100);
}
"""


def builder(work, fqbn, sketch, tools, ldflags, extra_prefs):
    os.makedirs(os.path.join(work, "build"), exist_ok=True)
    prefs = PREFS + extra_prefs
    # The -B flag goes after any other extra flags of the link.
    elf_extra = [p for p in prefs if p.startswith("compiler.c.elf.extra_flags=")]
    prefs = [p for p in prefs if not p.startswith("compiler.c.elf.extra_flags=")]
    prefs.append((elf_extra[-1] if elf_extra else "compiler.c.elf.extra_flags=") + " " + ldflags)
    cmd = ["arduino-builder", "-compile", "-hardware", HARDWARE, "-tools", tools, "-fqbn", fqbn,
           "-build-path", os.path.join(work, "build")]
    for p in prefs:
        cmd += ["-prefs", p]
    return realbuild.run(cmd + [sketch], work)


def project(res, root, bindir, label, name, fqbn, write_sketch, extra_prefs=()):
    work = os.path.join(root, label)
    folder = os.path.join(work, name)
    os.makedirs(folder)
    write_sketch(os.path.join(folder, name + ".ino"))
    tools = os.path.join(root, "tools")
    os.makedirs(tools, exist_ok=True)
    outputs = {}
    # One build folder for both links: the objects, their paths and so their stabs are the same.
    for side, flags in (("ld", ""), ("bkwlink", "-B%s/" % bindir)):
        p = builder(work, fqbn, folder, tools, flags, list(extra_prefs))
        side_dir = os.path.join(work, side)
        os.mkdir(side_dir)
        for ext in ("elf", "hex", "eep"):
            shutil.copy(os.path.join(work, "build", "%s.ino.%s" % (name, ext)), side_dir)
        outputs[side] = SIZE_LINE.findall(p.stdout)
    for ext in ("hex", "eep"):
        with open(os.path.join(work, "ld", "%s.ino.%s" % (name, ext)), "rb") as a, \
                open(os.path.join(work, "bkwlink", "%s.ino.%s" % (name, ext)), "rb") as b:
            (res.ok(label, ext + " identical") if a.read() == b.read() else res.differ(label, ext, "bytes differ"))
    if outputs["ld"] == outputs["bkwlink"]:
        res.ok(label, "size lines identical")
    else:
        res.differ(label, "size lines", realbuild.first_difference(outputs["bkwlink"], outputs["ld"]))
    ours, theirs = os.path.join("bkwlink", name + ".ino.elf"), os.path.join("ld", name + ".ino.elf")
    realbuild.compare_link(res, label, (work, ours), (work, theirs))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--linker", required=True)
    ap.add_argument("--keep", action="store_true", help="keep the build directories")
    args = ap.parse_args()
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing or not os.path.isfile(os.path.join(arduino.ARDUINO, "platform.txt")):
        print("SKIP: needs " + (", ".join(missing) or "arduino-core-avr"))
        return 77
    root = tempfile.mkdtemp(prefix="bkw-arduino-builder-")
    bindir = os.path.join(root, "bin")
    os.mkdir(bindir)
    os.symlink(os.path.abspath(args.linker), os.path.join(bindir, "ld"))
    res = realbuild.Results()
    try:
        mega = "arduino:avr:mega:cpu=atmega2560"
        for suffix, prefs in (("", []), ("-nolto", NO_LTO)):
            project(res, root, bindir, "Hello" + suffix, "Hello", "arduino:avr:uno",
                    lambda p: open(p, "w").write(UNO_SKETCH), prefs)
            project(res, root, bindir, "Large" + suffix, "Large", mega, lambda p: arduino.sketch(p, functions=300), prefs)
        # arduino-builder appends ",--relax" to the Mega's link flags; ending in a -D of no effect, the
        # same build links unrelaxed, where the linker stubs come in bfd's order.
        project(res, root, bindir, "Large-unrelaxed", "Large", mega, lambda p: arduino.sketch(p, functions=300),
                NO_LTO + ["compiler.c.elf.flags=-w -Os -g -Wl,--gc-sections -DUNRELAXED"])
    except BaseException:
        res.failed = True  # a build that broke: its lines so far, and the builds kept
        res.finish(root, True)
        raise
    return res.finish(root, args.keep)


if __name__ == "__main__":
    sys.exit(main())
