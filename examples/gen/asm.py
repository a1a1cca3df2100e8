#!/usr/bin/env python3
"""Assembles the example's AVR sources (examples/src/*.s) into bkwlink object modules.

A deliberately small two-pass assembler: the instructions the example needs, labels,
a few directives, and the relocations the linker's text/relocation records express.
Usage: asm.py [-o OUT.o] SRC.s            one module per source file
       asm.py --archive OUT.a SRC.s ...   the modules between ".start" and ".end" lines
"""

import argparse
import re
import sys

# Relocation modes of the object format.
R_SYM = 0x02      # the number names a symbol (else an area of this module)
R_WORD = 0x10     # word address: the value is halved
R_IMM_LO = 0x20   # immediate field of LDI/CPI/...: low byte
R_IMM_HI = 0x60   # immediate field: high byte
R_REL12 = 0x80    # RJMP/RCALL 12-bit offset

MAX_TEXT = 14     # data bytes per text record

AREA_FLAGS = {"data": 0x20}   # SRAM; every other area of the example is relocatable ROM


class AsmError(Exception):
    pass


class Operand:
    """sym + addend, optionally wrapped in lo8(), hi8() or pm()."""

    def __init__(self, sym=None, addend=0, func=None):
        self.sym, self.addend, self.func = sym, addend, func


ESCAPES = {"n": 10, "r": 13, "t": 9, "0": 0, "\\": 92, "'": 39, '"': 34}


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            i += 1
            if i == len(body) or body[i] not in ESCAPES:
                raise AsmError(f"bad escape in {body!r}")
            out.append(ESCAPES[body[i]])
        else:
            out.append(ord(c))
        i += 1
    return out


def strip_comment(line):
    # A ';' inside a string or character literal is not a comment.
    quote = None
    for i, c in enumerate(line):
        if quote:
            if c == "\\":
                continue
            if c == quote and line[i - 1] != "\\":
                quote = None
        elif c in "\"'":
            quote = c
        elif c == ";":
            return line[:i]
    return line


def split_operands(text):
    parts, depth, cur, quote = [], 0, "", None
    for i, c in enumerate(text):
        if quote:
            cur += c
            if c == quote and text[i - 1] != "\\":
                quote = None
            continue
        if c in "\"'":
            quote = c
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(cur.strip())
            cur = ""
            continue
        cur += c
    if cur.strip():
        parts.append(cur.strip())
    return parts


REGISTER = re.compile(r"^r(\d+)$", re.I)
TOKEN = re.compile(r"\s*(0x[0-9a-fA-F]+|0b[01]+|\d+|'(?:\\.|[^\\'])'|[A-Za-z_.$][\w.$]*|[-+])")


class Module:
    def __init__(self, path):
        self.path = path
        self.name = None
        self.bases = []
        self.areas = []          # declaration order: the module's area numbers
        self.sizes = {}
        self.labels = {}         # name -> (area, offset)
        self.equs = {}
        self.globals = []
        self.lines = []          # (lineno, area, offset, offset in its image area, op, rest)

    def error(self, lineno, msg):
        raise AsmError(f"{self.path}:{lineno}: {msg}")

    # ---- operands -------------------------------------------------------------------------

    def reg(self, lineno, text, lo=0, hi=31):
        m = REGISTER.match(text.strip())
        if not m or not lo <= int(m.group(1)) <= hi:
            self.error(lineno, f"expected a register r{lo}..r{hi}, got {text!r}")
        return int(m.group(1))

    def operand(self, lineno, text):
        text = text.strip()
        m = re.match(r"^(lo8|hi8|pm)\((.*)\)$", text)
        func = None
        if m:
            func, text = m.group(1), m.group(2)
        sym, addend, sign, pos = None, 0, 1, 0
        expect_term = True
        while pos < len(text):
            t = TOKEN.match(text, pos)
            if not t:
                self.error(lineno, f"cannot read {text!r}")
            tok, pos = t.group(1), t.end()
            if tok in "+-" and len(tok) == 1:
                sign = sign * (-1 if tok == "-" else 1)
                continue
            if not expect_term:
                self.error(lineno, f"operator expected in {text!r}")
            if tok[0] == "'":
                value = unescape(tok[1:-1])
                if len(value) != 1:
                    self.error(lineno, f"bad character constant {tok}")
                addend += sign * value[0]
            elif tok[0].isdigit():
                addend += sign * int(tok, 0)
            elif tok in self.equs:
                addend += sign * self.equs[tok]
            else:
                if sym is not None or sign < 0:
                    self.error(lineno, f"one added symbol per operand: {text!r}")
                sym = tok
            sign, expect_term = 1, False
            nxt = TOKEN.match(text, pos)
            if nxt and nxt.group(1) in "+-":
                expect_term = True
        return Operand(sym, addend, func)

    def const(self, lineno, text, lo, hi):
        op = self.operand(lineno, text)
        if op.sym is not None or op.func is not None:
            self.error(lineno, f"constant expected, got {text!r}")
        if not lo <= op.addend <= hi:
            self.error(lineno, f"{op.addend} out of range {lo}..{hi}")
        return op.addend

    # ---- pass 1: statements, sizes, labels ------------------------------------------------

    def read(self):
        area = None
        with open(self.path, encoding="utf-8") as f:
            for lineno, raw in enumerate(f, 1):
                line = strip_comment(raw.rstrip("\n")).strip()
                while True:
                    m = re.match(r"^([A-Za-z_.$][\w.$]*):\s*(.*)$", line)
                    if not m:
                        break
                    if area is None:
                        self.error(lineno, "label outside an area")
                    if m.group(1) in self.labels:
                        self.error(lineno, f"label {m.group(1)} defined twice")
                    self.labels[m.group(1)] = (area, self.sizes[area])
                    line = m.group(2)
                if not line:
                    continue
                word, _, rest = line.partition(" ")
                word, rest = word.lower(), rest.strip()
                if word == ".module":
                    self.name = rest
                elif word == ".base":
                    self.bases.append(rest)
                elif word == ".global":
                    self.globals += [g.strip() for g in rest.split(",")]
                elif word == ".equ":
                    name, value = split_operands(rest)
                    self.equs[name] = self.const(lineno, value, -(1 << 31), 1 << 32)
                elif word == ".area":
                    area = rest
                    # Initialised data: the bytes live in "idata" (flash), the labels in "data".
                    for a in (["idata", "data"] if area == "data" else [area]):
                        if a not in self.sizes:
                            self.areas.append(a)
                            self.sizes[a] = 0
                else:
                    if area is None:
                        self.error(lineno, "statement outside an area")
                    size = self.size_of(lineno, word, rest)
                    where = self.sizes["idata"] if area == "data" else self.sizes[area]
                    self.lines.append((lineno, area, self.sizes[area], where, word, rest))
                    self.sizes[area] += size
                    if area == "data":
                        self.sizes["idata"] += size
        if not self.name:
            raise AsmError(f"{self.path}: no .module line")
        for g in self.globals:
            if g not in self.labels:
                raise AsmError(f"{self.path}: global {g} is not defined here")

    def size_of(self, lineno, word, rest):
        if word == ".byte":
            return len(split_operands(rest))
        if word == ".word":
            return 2 * len(split_operands(rest))
        if word in (".ascii", ".asciz"):
            return len(self.string(lineno, rest)) + (word == ".asciz")
        if word in ("jmp", "call", "lds", "sts"):
            return 4
        if word.startswith("."):
            self.error(lineno, f"unknown directive {word}")
        return 2

    def string(self, lineno, text):
        if not (len(text) >= 2 and text[0] == text[-1] == '"'):
            self.error(lineno, f"string expected, got {text!r}")
        return unescape(text[1:-1])

    # ---- pass 2: encoding -----------------------------------------------------------------

    def symbols(self):
        """S records in table order: this module's globals by area, then the references."""
        defs = [g for a in self.areas for g in self.globals if self.labels[g][0] == a]
        refs = []
        for lineno, area, offset, _, word, rest in self.lines:
            for text in split_operands(rest):
                if text.startswith('"') or text.startswith("'"):
                    continue
                if REGISTER.match(text) or re.match(r"^[XYZ]\+?$|^-[XYZ]$", text):
                    continue
                op = self.operand(lineno, text)
                if op.sym and op.sym not in self.labels and op.sym not in refs:
                    refs.append(op.sym)
        return defs, refs

    def encode(self):
        defs, refs = self.symbols()
        self.symnum = {name: i for i, name in enumerate(defs + refs)}
        items = {a: [] for a in self.areas}  # area -> [(offset, bytes, unit, relocs)]
        for lineno, area, offset, where, word, rest in self.lines:
            data, relocs = self.instruction(lineno, area, offset, word, rest)
            unit = {".byte": 1, ".ascii": 1, ".asciz": 1, ".word": 2}.get(word, len(data))
            if area == "data":
                area = "idata"
                if relocs:
                    self.error(lineno, "initialised data cannot hold relocated values")
            items[area].append((where, data, unit, relocs))
        return defs, refs, items

    def target(self, lineno, op):
        """(relocation number, is symbol, addend in bytes) for op's symbol."""
        if op.sym in self.labels:
            area, offset = self.labels[op.sym]
            return self.areas.index(area), False, offset + op.addend
        return self.symnum[op.sym], True, op.addend

    def word_reloc(self, lineno, op, index, words=False):
        """A 16-bit field: a byte address, or with words a word address (pm)."""
        if op.sym is None:
            value = op.addend // 2 if words else op.addend
            return value & 0xFFFF, []
        num, is_sym, addend = self.target(lineno, op)
        if words:
            if addend % 2:
                self.error(lineno, "odd code address")
            addend //= 2
        mode = (R_WORD if words else 0) | (R_SYM if is_sym else 0)
        return addend & 0xFFFF, [(mode, index, num, None)]

    def imm8(self, lineno, text, index):
        op = self.operand(lineno, text)
        if op.sym is None:
            v = op.addend
            if op.func == "lo8":
                v &= 0xFF
            elif op.func == "hi8":
                v = (v >> 8) & 0xFF
            elif op.func is not None or not -128 <= v <= 255:
                self.error(lineno, f"bad immediate {text!r}")
            return v & 0xFF, []
        if op.func not in ("lo8", "hi8"):
            self.error(lineno, f"a symbol in an immediate needs lo8() or hi8(): {text!r}")
        num, is_sym, addend = self.target(lineno, op)
        mode = (R_IMM_LO if op.func == "lo8" else R_IMM_HI) | (R_SYM if is_sym else 0)
        return 0, [(mode, index, num, addend & 0xFFFF)]

    def branch_offset(self, lineno, area, offset, text, bits):
        op = self.operand(lineno, text)
        if op.sym not in self.labels or self.labels[op.sym][0] != area:
            return None, op
        k = (self.labels[op.sym][1] + op.addend - offset - 2) // 2
        if not -(1 << (bits - 1)) <= k < (1 << (bits - 1)):
            self.error(lineno, f"branch to {text} out of reach")
        return k & ((1 << bits) - 1), op

    def instruction(self, lineno, area, offset, word, rest):
        ops = split_operands(rest)
        words, relocs = [], []

        def want(n):
            if len(ops) != n:
                self.error(lineno, f"{word} takes {n} operand(s)")

        def emit(*ws):
            words.extend(ws)

        if word in (".byte", ".ascii", ".asciz"):
            if word == ".byte":
                data = [self.const(lineno, t, -128, 255) & 0xFF for t in ops]
            else:
                data = self.string(lineno, rest) + ([0] if word == ".asciz" else [])
            return bytes(data), []
        if word == ".word":
            data = bytearray()
            for t in ops:
                op = self.operand(lineno, t)
                value, r = self.word_reloc(lineno, op, len(data), words=op.func == "pm")
                relocs += r
                data += value.to_bytes(2, "little")
            return bytes(data), relocs

        r = lambda i, lo=0, hi=31: self.reg(lineno, ops[i], lo, hi)
        if word in IMPLIED:
            want(0)
            emit(IMPLIED[word])
        elif word in TWO_REG:
            want(2)
            d, s = r(0), r(1)
            emit(TWO_REG[word] | (s & 0x10) << 5 | d << 4 | (s & 0x0F))
        elif word in ONE_REG_ALIAS:
            want(1)
            d = r(0)
            emit(ONE_REG_ALIAS[word] | (d & 0x10) << 5 | d << 4 | (d & 0x0F))
        elif word in ONE_REG:
            want(1)
            emit(ONE_REG[word] | r(0) << 4)
        elif word in IMMEDIATE:
            want(2)
            k, relocs = self.imm8(lineno, ops[1], 0)
            emit(IMMEDIATE[word] | (k & 0xF0) << 4 | (r(0, 16) - 16) << 4 | (k & 0x0F))
        elif word == "movw":
            want(2)
            d, s = r(0), r(1)
            if d % 2 or s % 2:
                self.error(lineno, "movw takes even registers")
            emit(0x0100 | (d // 2) << 4 | s // 2)
        elif word in ("adiw", "sbiw"):
            want(2)
            d, k = r(0, 24), self.const(lineno, ops[1], 0, 63)
            if d % 2:
                self.error(lineno, f"{word} takes r24, r26, r28 or r30")
            emit((0x9600 if word == "adiw" else 0x9700) | (k & 0x30) << 2 | (d - 24) // 2 << 4
                 | (k & 0x0F))
        elif word in ("in", "out"):
            want(2)
            reg_i, io_i = (0, 1) if word == "in" else (1, 0)
            a, d = self.const(lineno, ops[io_i], 0, 63), r(reg_i)
            emit((0xB000 if word == "in" else 0xB800) | (a & 0x30) << 5 | d << 4 | (a & 0x0F))
        elif word in ("sbrc", "sbrs"):
            want(2)
            emit((0xFC00 if word == "sbrc" else 0xFE00) | r(0) << 4
                 | self.const(lineno, ops[1], 0, 7))
        elif word in ("ld", "st", "lpm"):
            if word == "lpm" and not ops:
                emit(0x95C8)
            else:
                want(2)
                reg_i, ptr_i = (0, 1) if word != "st" else (1, 0)
                forms = LPM_FORMS if word == "lpm" else POINTER_FORMS
                ptr = ops[ptr_i].upper()
                if ptr not in forms:
                    self.error(lineno, f"{word} cannot use {ops[ptr_i]}")
                base = forms[ptr] | (0x0200 if word == "st" else 0)
                emit(base | r(reg_i) << 4)
        elif word in ("lds", "sts"):
            want(2)
            reg_i, addr_i = (0, 1) if word == "lds" else (1, 0)
            value, relocs = self.word_reloc(lineno, self.operand(lineno, ops[addr_i]), 2)
            emit((0x9000 if word == "lds" else 0x9200) | r(reg_i) << 4, value)
        elif word in BRANCH:
            want(1)
            k, op = self.branch_offset(lineno, area, offset, ops[0], 7)
            if k is None:
                self.error(lineno, f"{word} reaches only labels of its own area")
            emit(BRANCH[word] | k << 3)
        elif word in ("rjmp", "rcall"):
            want(1)
            opcode = 0xC000 if word == "rjmp" else 0xD000
            k, op = self.branch_offset(lineno, area, offset, ops[0], 12)
            if k is None:
                num, is_sym, addend = self.target(lineno, op)
                if addend % 2:
                    self.error(lineno, "odd code address")
                k = addend // 2 & 0x0FFF
                relocs = [(R_REL12 | (R_SYM if is_sym else 0), 0, num, None)]
            emit(opcode | k)
        elif word in ("jmp", "call"):
            want(1)
            op = self.operand(lineno, ops[0])
            value, relocs = self.word_reloc(lineno, op, 2, words=True)
            emit(0x940C if word == "jmp" else 0x940E, value)
        else:
            self.error(lineno, f"unknown instruction {word}")
        return b"".join(w.to_bytes(2, "little") for w in words), relocs

    # ---- output ---------------------------------------------------------------------------

    def render(self, source_name):
        defs, refs, items = self.encode()
        out = [f"; Module {self.name}, assembled by examples/gen/asm.py from {source_name};",
               "; regenerate with examples/gen/build.sh rather than editing it.",
               "XL",
               f"H {len(self.areas):X} areas {len(defs) + len(refs):X} global symbols",
               f"M {self.name}"]
        out += [f"!b{b}" for b in self.bases]
        for area in self.areas:
            out.append(f"A {area} size {self.sizes[area]:X} flags {AREA_FLAGS.get(area, 0):X}")
            out += [f"S {g} Def{self.labels[g][1]:04X}" for g in defs
                    if self.labels[g][0] == area]
        out += [f"S {name} Ref0000" for name in refs]
        for area in self.areas:
            out += self.records(self.areas.index(area), items[area])
        return "\n".join(out) + "\n"

    @staticmethod
    def records(area_num, items):
        """T records of at most MAX_TEXT bytes, each followed by its R record. A relocated
        instruction or word never straddles two records; plain data may."""
        chunks = []     # (offset, bytearray, relocs with record-relative byte positions)

        for offset, data, unit, relocs in items:
            for pos in range(0, len(data), unit):
                if (not chunks or chunks[-1][0] + len(chunks[-1][1]) != offset + pos
                        or len(chunks[-1][1]) + unit > MAX_TEXT):
                    chunks.append((offset + pos, bytearray(), []))
                start, buf, rel = chunks[-1]
                rel += [(m, len(buf) + i - pos, n, e) for m, i, n, e in relocs
                        if pos <= i < pos + unit]
                buf += data[pos:pos + unit]
        lines = []
        hx = lambda v: f"{v & 0xFF:02X} {v >> 8 & 0xFF:02X}"
        for start, buf, rel in chunks:
            lines.append("T " + hx(start) + "".join(f" {b:02X}" for b in buf))
            r = "R 00 00 " + hx(area_num)
            for mode, index, num, addend in rel:
                r += f" {mode:02X} {index + 2:02X} " + hx(num)
                if addend is not None:
                    r += " " + hx(addend)
            lines.append(r)
        return lines


IMPLIED = {"nop": 0x0000, "ret": 0x9508, "reti": 0x9518, "icall": 0x9509, "ijmp": 0x9409,
           "cli": 0x94F8, "sei": 0x9478, "sleep": 0x9588, "clc": 0x9488, "sec": 0x9408}
TWO_REG = {"cpc": 0x0400, "sbc": 0x0800, "add": 0x0C00, "cpse": 0x1000, "cp": 0x1400,
           "sub": 0x1800, "adc": 0x1C00, "and": 0x2000, "eor": 0x2400, "or": 0x2800,
           "mov": 0x2C00, "mul": 0x9C00}
ONE_REG_ALIAS = {"lsl": 0x0C00, "rol": 0x1C00, "tst": 0x2000, "clr": 0x2400}
ONE_REG = {"com": 0x9400, "neg": 0x9401, "swap": 0x9402, "inc": 0x9403, "asr": 0x9405,
           "lsr": 0x9406, "ror": 0x9407, "dec": 0x940A, "push": 0x920F, "pop": 0x900F}
IMMEDIATE = {"cpi": 0x3000, "sbci": 0x4000, "subi": 0x5000, "ori": 0x6000, "andi": 0x7000,
             "ldi": 0xE000}
BRANCH = {"brcs": 0xF000, "brlo": 0xF000, "breq": 0xF001, "brmi": 0xF002, "brlt": 0xF004,
          "brcc": 0xF400, "brsh": 0xF400, "brne": 0xF401, "brpl": 0xF402, "brge": 0xF404}
# Load forms; a store sets bit 0x0200 on top.
POINTER_FORMS = {"X": 0x900C, "X+": 0x900D, "-X": 0x900E, "Y+": 0x9009, "-Y": 0x900A,
                 "Z+": 0x9001, "-Z": 0x9002, "Y": 0x8008, "Z": 0x8000}
LPM_FORMS = {"Z": 0x9004, "Z+": 0x9005}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-o", dest="out")
    ap.add_argument("--archive")
    ap.add_argument("sources", nargs="+")
    args = ap.parse_args()
    try:
        texts = []
        for src in args.sources:
            m = Module(src)
            m.read()
            texts.append(m.render(src[src.find("examples/"):] if "examples/" in src else src))
        if args.archive:
            with open(args.archive, "w", encoding="utf-8", newline="\n") as f:
                f.write("".join(f".start\n{t}.end\n" for t in texts))
        else:
            if len(texts) != 1:
                raise AsmError("one source per object module; use --archive for several")
            with open(args.out or re.sub(r"\.s$", "", args.sources[0]) + ".o", "w",
                      encoding="utf-8", newline="\n") as f:
                f.write(texts[0])
    except (AsmError, OSError) as e:
        print(f"asm.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
