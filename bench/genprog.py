#!/usr/bin/env python3
"""Writes a large valid program in the linker's object format, for the link benchmarks.

genprog.py DIR --modules 2000 --symbols 20000 --code-bytes 120000 [--seed N]
Every module defines its share of the symbols in "text" and calls functions of other
modules with CALL (word address relocation) and its own with RCALL.
"""
import argparse
import os
import random


def module_text(index, n_defs, code_bytes, all_names, rng, first):
    words = max(code_bytes // 2, n_defs * 2)
    lines = ["XL"]
    defs = ["f%d_%d" % (index, k) for k in range(n_defs)]
    refs = sorted({rng.choice(all_names) for _ in range(max(1, n_defs // 2))} - set(defs))
    symbols = defs + refs
    areas = ["func_lit", "text"] if first else ["text"]
    lines.append("H %X areas %X global symbols" % (len(areas), len(symbols)))
    lines.append("M mod%d" % index)
    text_area = len(areas) - 1
    if first:
        lines.append("A func_lit size 0 flags 0")
    lines.append("A text size %X flags 0" % (words * 2))
    step = words // n_defs
    for k, name in enumerate(defs):
        lines.append("S %s Def%04X" % (name, k * step * 2))
    for name in refs:
        lines.append("S %s Ref0000" % name)
    offset = 0
    while offset < words * 2:
        # One record: a CALL to another module (2 words), an RCALL to this module's first
        # function, and padding NOPs, at most 14 data bytes.
        chunk = min(14, words * 2 - offset)
        data = [0] * chunk
        entries = []
        if chunk >= 6 and refs:
            sym = symbols.index(rng.choice(refs))
            data[0:4] = [0x0E, 0x94, 0, 0]
            entries.append("12 04 %02X %02X" % (sym & 0xFF, sym >> 8))
            data[4:6] = [0x00, 0xD0]
            entries.append("82 06 00 00")
        values = " ".join("%02X" % v for v in [offset & 0xFF, offset >> 8] + data)
        lines.append("T " + values)
        lines.append("R 00 00 %02X 00 %s" % (text_area, " ".join(entries)))
        offset += chunk
    return "\n".join(lines) + "\n"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--modules", type=int, default=2000)
    p.add_argument("--symbols", type=int, default=20000)
    p.add_argument("--code-bytes", type=int, default=120000)
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    rng = random.Random(a.seed)
    os.makedirs(a.dir, exist_ok=True)
    per_module = max(1, a.symbols // a.modules)
    all_names = ["f%d_%d" % (m, k) for m in range(a.modules) for k in range(per_module)]
    code = a.code_bytes // a.modules
    for m in range(a.modules):
        with open(os.path.join(a.dir, "mod%05d.o" % m), "w") as f:
            f.write(module_text(m, per_module, code, all_names, rng, m == 0))


if __name__ == "__main__":
    main()
