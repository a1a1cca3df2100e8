#!/usr/bin/env python3
"""Writes raw seed inputs for every fuzz target from the end-to-end fixtures and the example
program, in each target's input format. scripts/fuzz --seed merges them into the kept
corpora (fuzz/corpus/<target>/), which keeps only inputs that add coverage.

Usage: make_seeds.py OUTDIR
"""
import pathlib
import re
import shlex
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CASES = ROOT / "tests/e2e/cases"
SEP = b"\n%%\n"


def join(parts):
    return SEP.join(p if p.endswith(b"\n") or not p else p + b"\n" for p in parts)


def case_files(case, suffix):
    return sorted(p for p in case.rglob("*" + suffix) if "expect" not in p.parts)


def code_bytes(module):
    out = bytearray()
    for line in module.decode().splitlines():
        if line.startswith("T "):
            out += bytes(int(f, 16) for f in line.split()[3:])
    return bytes(out)


def damaged(obj, name, first=8, step=7, mask=0x5A):
    """obj with every step-th byte of its section name from first on garbled by mask."""
    shoff, = struct.unpack_from("<I", obj, 32)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", obj, 46)
    names = struct.unpack_from("<IIIIII", obj, shoff + shstrndx * shentsize)[4]
    for k in range(shnum):
        sh_name, _, _, _, offset, size = struct.unpack_from("<IIIIII", obj, shoff + k * shentsize)
        if obj[names + sh_name:].split(b"\0", 1)[0] == name:
            out = bytearray(obj)
            for at in range(offset + first, offset + size, step):
                out[at] ^= mask
            return bytes(out)
    raise ValueError("no section %r" % name)


def main():
    out = pathlib.Path(sys.argv[1])
    seeds = {t: [] for t in ("object", "archive", "definitions", "arguments", "compress", "elf")}
    # ELF link: objects and an archive made by avr-gcc from fuzz/elf-seeds/*.c.
    elf = ROOT / "fuzz/elf-seeds"
    a, b, lib = (elf / "a.o").read_bytes(), (elf / "b.o").read_bytes(), (elf / "libb.a").read_bytes()
    seeds["elf"] += [b"\x00" + join([a, b]), b"\x0b" + join([a, b]), b"\x06" + join([lib, a])]
    # An avr6 link (option 0x40) with gs() targets: linker stubs.
    seeds["elf"] += [b"\x42" + join([(elf / "c.o").read_bytes()]), b"\x53" + join([(elf / "c.o").read_bytes(), b])]
    # ld's options (option 0x80) over the two objects.
    seeds["elf"] += [b"\x82" + join([a, b])]
    # ld's options given in a first part: addresses past or around the regions' ends, --defsym
    # cycles, signs and references, wrapped symbols.
    for options in ([b"--section-start=.data=0xffffffff"],
                    [b"--section-start=.bss=0x7fffffff", b"--section-start=.eeprom=0xfffffff0"],
                    [b"--section-start=.text=0x7ffe", b"--section-start=.data=0x800100"],
                    [b"--defsym=a=a+2", b"--defsym=x=y", b"--defsym=y=x"],
                    [b"--defsym=v=-128", b"--defsym=w=main+-2", b"--defsym=g=counter+1"],
                    [b"--wrap=f", b"--defsym=__wrap_f=__real_f"],
                    [b"--wrap=f", b"--wrap=main", b"--section-start=.text.f=0x300"]):
        seeds["elf"].append(b"\x82" + join([b"\n".join(options), a, b]))
    seeds["elf"].append(b"\xc2" + join([b"--section-start=.text=0x3fff0", (elf / "c.o").read_bytes()]))
    # COMDAT groups two objects share (C++ inline functions and their static data), and an
    # archive with long member names.
    d1, d2 = (elf / "d1.o").read_bytes(), (elf / "d2.o").read_bytes()
    seeds["elf"] += [b"\x00" + join([d1, d2]), b"\x03" + join([d1, d2]), b"\x10" + join([d2, d1]),
                     b"\x05" + join([(elf / "libdlongmembername.a").read_bytes(), d1])]
    # Debugging information through the compressor (-O 0x10, --compress=max 0x20, with --elf):
    # stabs, DWARF 2 and (avr6, 0x40) DWARF 4, and each with a damaged debugging section, which
    # must leave that section out with a note.
    stabs, dwarf2, dwarf4 = ((elf / n).read_bytes() for n in ("e-stabs.o", "e-dwarf2.o", "e-dwarf4.o"))
    seeds["elf"] += [b"\x22" + join([stabs]), b"\x12" + join([dwarf2]), b"\x22" + join([dwarf2]),
                     b"\x62" + join([dwarf4])]
    # (The stabs: odd addresses in every third entry's value, as the strings must stay.)
    seeds["elf"].append(b"\x22" + join([damaged(stabs, b".stab", 20, 36, 0x01)]))
    for obj, section, option in ((dwarf2, b".debug_frame", b"\x22"), (dwarf2, b".debug_line", b"\x12"),
                                 (dwarf4, b".debug_info", b"\x62")):
        seeds["elf"].append(option + join([damaged(obj, section)]))
    app = [ROOT / "examples/lib/crtAVR.o", ROOT / "examples/app/main.o", ROOT / "examples/app/calc.o"]
    library = (ROOT / "examples/lib/libcAVR.a").read_bytes()

    for case in sorted(p.parent for p in CASES.rglob("status")):
        objects = [p.read_bytes() for p in case_files(case, ".o")]
        archives = [p.read_bytes() for p in case_files(case, ".a")]
        if objects:
            seeds["object"].append(b"\x00" + join(objects[:8]))
        for archive in archives:
            seeds["archive"].append(join([archive] + objects[:7]))
        args_file = case / "args"
        if args_file.exists():
            args = shlex.split(args_file.read_text())
            lines = []
            i = 0
            while i < len(args):
                a = args[i]
                if a[:2] in ("-b", "-d"):
                    value = a[2:] or (args[i + 1] if i + 1 < len(args) else "")
                    if not a[2:]:
                        i += 1
                    lines.append(a[1] + value)
                elif a == "-O":
                    lines.append("O")
                i += 1
            if lines:
                seeds["definitions"].append("\n".join(lines).encode() + b"\n")

    seeds["object"].append(b"\x01" + join([p.read_bytes() for p in app]))
    seeds["archive"].append(join([library] + [p.read_bytes() for p in app[1:]]))
    seeds["definitions"] += [
        b"bfunc_lit=0x0.0x7FFF\nbtext=0x100\nbdata=0x60.0x8FF\ndx=start+2\ndy=fixed*2-1\n",
        b"obtext=0x200\nbtext=0x200\nod=0x60\nO\nbfunc_lit=0.0x3FFF\n",
        b"dz=(((1+2)*3)<<2)|~0&>0x1234^<0x55\nde='\\n'+\"AB\"%3/0\n",
    ]
    seeds["arguments"] += [
        join([b"", b"@r1", b"-R -o out main.o\n"]),
        join([b"\"-R -fintelhex -o envout\"", b"main.o"]),
        join([b"", b"@r1", b"@r2 -O\n", b"main.o calc.o -o app\n"]),
        join([b"", b"@r1", b"@r1\n"]),
        join([b"-R", b"@-r1 main.o", b"-fintelhex -g -S2\n"]),
        join([b"", b"main.o calc.o -L . -u crtAVR.o -lcAVR -F0x55 -W -D -O"]),
        join([b"\"-O \"-W", b"@ r1", b"\"-o spaced\" main.o calc.o\n"]),
    ]
    base = code_bytes(b"".join(p.read_bytes() for p in app[1:]))
    seeds["compress"] += [base, base + base[:64] * 4, b""]

    for target, inputs in seeds.items():
        d = out / target
        d.mkdir(parents=True, exist_ok=True)
        for n, data in enumerate(inputs):
            (d / f"seed{n:03d}").write_bytes(data)


if __name__ == "__main__":
    main()
