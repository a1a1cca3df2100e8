#!/usr/bin/env python3
"""Seeded random AVR test programs as linker object modules.

Each program has a vector table (JMP form for the atmega328p, RJMP form for the atmega8),
a function-pointer table used through ICALL, many functions built from a pool of shared
snippets (so the text holds repeats of varied lengths) with branches, skips, loops,
PUSH/POP pairs and calls, a timer interrupt, and a main routine that prints the state of
its registers over the UART after every call and then halts. Linked with and without the
Code Compressor, the program must print the same.

    avrgen.py --seed N [--device atmega328p|atmega8] [-o prog.o]
"""
import argparse
import random
import sys

DEVICES = {
    # vectors, timer0 overflow vector, RAMEND, long vectors
    "atmega328p": dict(vectors=26, timer_vector=16, ramend=0x8FF, long=True),
    "atmega8": dict(vectors=19, timer_vector=9, ramend=0x45F, long=False),
}

ACC = [16, 17, 18, 19, 20, 22, 23]  # r21 counts loops, r24/r25 print, r26/r27 scratch, Z calls
SRAM_VARS = 0x0160  # scratch variables; 0x0180 is the interrupt counter
TICKS = 0x0180


def ldi(d, k):
    return 0xE000 | (k & 0xF0) << 4 | (d - 16) << 4 | (k & 0x0F)


def imm(op, d, k):
    return op | (k & 0xF0) << 4 | (d - 16) << 4 | (k & 0x0F)


def rr(op, d, r):
    return op | (r & 0x10) << 5 | d << 4 | (r & 0x0F)


def one(op, d):
    return op | d << 4


def io(op, a, r):
    return op | (a & 0x30) << 5 | r << 4 | (a & 0x0F)


OUT, IN = 0xB800, 0xB000
RET, RETI, ICALL, CLI, SEI, SLEEP = 0x9508, 0x9518, 0x9509, 0x94F8, 0x9478, 0x9588
BRANCHES = {"brne": 0xF401, "breq": 0xF001, "brcs": 0xF000, "brcc": 0xF400}


class Asm:
    """Text items: words, labels and references; relative references are resolved here,
    absolute ones become relocation entries against the module's symbols."""

    def __init__(self):
        self.items = []

    def w(self, *words):
        for x in words:
            self.items.append(("w", x))

    def label(self, name):
        self.items.append(("label", name))

    def rel(self, op, name):  # rjmp/rcall within the text
        self.items.append(("rel", op, name))

    def br(self, cond, name):
        self.items.append(("br", BRANCHES[cond], name))

    def absolute(self, op, name):  # jmp/call with a relocated second word
        self.items.append(("abs", op, name))

    def ldi_sym(self, d, high, name, addend):
        self.items.append(("ldi", d, high, name, addend))

    def layout(self):
        labels, pc = {}, 0
        for it in self.items:
            if it[0] == "label":
                labels[it[1]] = pc
            else:
                pc += 2 if it[0] == "abs" else 1
        words, relocs = [], []
        for it in self.items:
            kind = it[0]
            here = len(words)
            if kind == "label":
                continue
            if kind == "w":
                words.append(it[1])
            elif kind == "rel":
                words.append(it[1] | ((labels[it[2]] - here - 1) & 0x0FFF))
            elif kind == "br":
                k = labels[it[2]] - here - 1
                assert -64 <= k <= 63, "branch out of reach"
                words.append(it[1] | (k & 0x7F) << 3)
            elif kind == "abs":
                words += [it[1], 0]
                relocs.append((here + 1, 0x12, it[2], None))
            elif kind == "ldi":
                words.append(ldi(it[1], 0))
                relocs.append((here, 0x42 if it[2] else 0x22, it[3], it[4]))
        return words, relocs, labels


class Program:
    def __init__(self, seed, device):
        self.rng = random.Random(seed)
        self.dev = DEVICES[device]
        self.device = device
        self.asm = Asm()
        self.n_labels = 0
        self.pointer_targets = []  # function names in the func_lit table

    def fresh(self, stem):
        self.n_labels += 1
        return "%s%d" % (stem, self.n_labels)

    # ---- small pieces ----

    def alu(self):
        rng, d, r = self.rng, self.rng.choice(ACC), self.rng.choice(ACC)
        return rng.choice([
            lambda: [ldi(d, rng.randrange(256))],
            lambda: [rr(0x0C00, d, r)],  # add
            lambda: [rr(0x1C00, d, r)],  # adc
            lambda: [rr(0x2400, d, r)],  # eor
            lambda: [rr(0x2800, d, r)],  # or
            lambda: [rr(0x1800, d, r)],  # sub
            lambda: [imm(0x5000, d, rng.randrange(256))],  # subi
            lambda: [imm(0x7000, d, rng.randrange(256))],  # andi
            lambda: [one(0x9403, d)],  # inc
            lambda: [one(0x940A, d)],  # dec
            lambda: [one(0x9402, d)],  # swap
            lambda: [one(0x9407, d)],  # ror
            lambda: [one(0x9406, d)],  # lsr
            lambda: [rr(0x2C00, d, r)],  # mov
        ])()

    def snippet(self):
        """A list of emitters; the same snippet emitted twice gives the same words."""
        rng = self.rng
        parts = []
        for _ in range(rng.randint(2, 6)):
            kind = rng.random()
            if kind < 0.45:
                parts.append(("words", self.alu()))
            elif kind < 0.55:  # skip over one instruction
                parts.append(("words", [0xFC00 | rng.choice(ACC) << 4 | rng.randrange(8)] + self.alu()))
            elif kind < 0.65:  # a forward branch inside the sequence
                parts.append(("fwd", rng.choice(list(BRANCHES)), [x for _ in range(rng.randint(1, 3)) for x in self.alu()]))
            elif kind < 0.75:  # balanced push/pop around work on the pushed register
                d = rng.choice(ACC)
                body = [x for _ in range(rng.randint(1, 3)) for x in self.alu()]
                parts.append(("words", [one(0x920F, d)] + body + [one(0x900F, d)]))
            elif kind < 0.85:  # memory round trip
                a = SRAM_VARS + rng.randrange(16)
                d, e = rng.choice(ACC), rng.choice(ACC)
                parts.append(("words", [one(0x9200, d), a, one(0x9000, e), a]))
            elif kind < 0.92:  # the stack pointer read into the result
                d = rng.choice(ACC)
                parts.append(("words", [io(IN, 0x3D, 26), rr(0x0C00, d, 26)]))
            else:  # a short loop
                parts.append(("loop", rng.randint(1, 4), [x for _ in range(rng.randint(1, 3)) for x in self.alu()]))
        return parts

    def emit(self, parts):
        a = self.asm
        for kind, *rest in parts:
            if kind == "words":
                a.w(*rest[0])
            elif kind == "fwd":
                cond, body = rest
                skip = self.fresh("f")
                a.br(cond, skip)
                a.w(*body)
                a.label(skip)
            elif kind == "loop":
                n, body = rest
                top = self.fresh("l")
                a.w(ldi(21, n))
                a.label(top)
                a.w(*body)
                a.w(one(0x940A, 21))
                a.br("brne", top)

    def call(self, name):
        if self.dev["long"] and self.rng.random() < 0.4:
            self.asm.absolute(0x940E, name)
        else:
            self.asm.rel(0xD000, name)

    def icall(self, index):
        a = self.asm
        a.ldi_sym(30, False, "__func_lit_start", 2 * index)
        a.ldi_sym(31, True, "__func_lit_start", 2 * index)
        a.w(0x9185 | 0 << 4, 0x9194)  # lpm r24,Z+ ; lpm r25,Z
        a.w(0x01FC)  # movw r30,r24
        a.w(ICALL)

    # ---- the program ----

    def reset_code(self):
        """The text's start: the stack pointer, the UART's transmitter, r1 = 0."""
        a, dev = self.asm, self.dev
        a.label("__text_start")
        a.label("reset")
        a.w(ldi(16, dev["ramend"] & 0xFF), io(OUT, 0x3D, 16))
        a.w(ldi(16, dev["ramend"] >> 8), io(OUT, 0x3E, 16))
        a.w(ldi(24, 0x08))
        if self.device == "atmega8":
            a.w(io(OUT, 0x0A, 24))
        else:
            a.w(one(0x9200, 24), 0xC1)
        a.w(0x2411)  # eor r1,r1

    def build(self):
        rng, a, dev = self.rng, self.asm, self.dev
        pool = [self.snippet() for _ in range(rng.randint(6, 12))]
        n_funcs = rng.randint(10, 18)
        leaves = list(range(n_funcs // 2, n_funcs))
        self.pointer_targets = ["fn%d" % i for i in rng.sample(leaves, min(4, len(leaves)))]

        self.reset_code()
        for d in ACC:
            a.w(ldi(d, rng.randrange(256)))
        if dev["long"]:
            a.absolute(0x940C, "main")  # shortened by the compressor
        else:
            a.rel(0xC000, "main")
        a.label("main")
        order = list(range(n_funcs))
        rng.shuffle(order)
        for i in order:
            if rng.random() < 0.25 and ("fn%d" % i) in self.pointer_targets:
                self.icall(self.pointer_targets.index("fn%d" % i))
            else:
                self.call("fn%d" % i)
            a.rel(0xD000, "print_state")
        a.rel(0xD000, "wait_tick")
        for i in range(len(self.pointer_targets)):
            self.icall(i)
        a.rel(0xD000, "print_state")
        a.w(ldi(24, 0x0A))
        a.rel(0xD000, "putc")
        a.label("halt")
        a.w(CLI, SLEEP)

        for i in range(n_funcs):
            a.label("fn%d" % i)
            for _ in range(rng.randint(2, 6)):
                if rng.random() < 0.7:
                    self.emit(rng.choice(pool))
                else:
                    self.emit(self.snippet())
                if i < n_funcs // 2 and rng.random() < 0.2:
                    self.call("fn%d" % rng.choice(leaves))
                if i < n_funcs // 2 and rng.random() < 0.1:
                    self.icall(rng.randrange(len(self.pointer_targets)))
            a.w(RET)

        # print r16, r17, r18, r19 as hex digits
        a.label("print_state")
        for d in (16, 17, 18, 19):
            a.w(rr(0x2C00, 24, d))
            a.rel(0xD000, "print_byte")
        a.w(RET)
        a.label("print_byte")
        a.w(one(0x920F, 24), one(0x9402, 24), imm(0x7000, 24, 0x0F))
        a.rel(0xD000, "nibble")
        a.w(one(0x900F, 24), imm(0x7000, 24, 0x0F))
        a.label("nibble")
        a.w(imm(0x5000, 24, 0xD0), imm(0x3000, 24, 0x3A))  # subi r24,-'0' ; cpi r24,':'
        a.br("brcs", "putc")
        a.w(imm(0x5000, 24, 0xF9))  # subi r24,-7
        a.label("putc")
        if self.device == "atmega8":
            a.w(0x9B5D)  # sbis UCSRA,5
            a.rel(0xC000, "putc")
            a.w(io(OUT, 0x0C, 24), RET)
        else:
            a.w(one(0x9000, 25), 0xC0, 0xFF95)  # lds r25,UCSR0A ; sbrs r25,5
            a.rel(0xC000, "putc")
            a.w(one(0x9200, 24), 0xC6, RET)

        # run timer 0 until its interrupt has counted one overflow
        a.label("wait_tick")
        a.w(one(0x9200, 1), TICKS)
        if self.device == "atmega8":
            a.w(ldi(24, 1), io(OUT, 0x39, 24), io(OUT, 0x33, 24))
        else:
            a.w(ldi(24, 1), one(0x9200, 24), 0x6E, io(OUT, 0x25, 24))
        a.w(SEI)
        a.label("spin")
        a.w(one(0x9000, 24), TICKS, imm(0x3000, 24, 0))
        a.br("breq", "spin")
        a.w(CLI, ldi(24, 0))
        if self.device == "atmega8":
            a.w(io(OUT, 0x33, 24))
        else:
            a.w(io(OUT, 0x25, 24))
        a.w(ldi(24, ord("T")))
        a.rel(0xD000, "putc")
        a.w(RET)

        a.label("timer_isr")
        a.w(one(0x920F, 24), io(IN, 0x3F, 24), one(0x920F, 24))
        a.w(one(0x9000, 24), TICKS, one(0x9403, 24), one(0x9200, 24), TICKS)
        a.w(one(0x900F, 24), io(OUT, 0x3F, 24), one(0x900F, 24), RETI)
        a.label("bad_isr")
        a.w(ldi(24, ord("!")))
        a.rel(0xD000, "putc")
        a.rel(0xC000, "halt")

    # ---- the object module ----

    def module(self):
        self.build()
        words, relocs, labels = self.asm.layout()
        assert len(words) < 2000, "text too large for one-word calls"
        dev = self.dev
        symbols = ["__func_lit_start"] + sorted(labels, key=lambda n: labels[n])
        index = {n: i for i, n in enumerate(symbols)}
        vec_words = dev["vectors"] * (2 if dev["long"] else 1)
        lines = ["XL", "H 3 areas %X global symbols" % len(symbols), "M prog"]
        lines.append("A vector size %X flags 0" % (2 * vec_words))
        lines.append("A func_lit size %X flags 0" % (2 * len(self.pointer_targets)))
        lines.append("S __func_lit_start Def0000")
        lines.append("A text size %X flags 0" % (2 * len(words)))
        for n in symbols[1:]:
            lines.append("S %s Def%04X" % (n, 2 * labels[n]))

        def records(area, ws, rel):
            by_word = {}
            for at, mode, name, addend in rel:
                by_word[at] = (mode, name, addend)
            for start in range(0, len(ws), 7):
                chunk = ws[start:start + 7]
                t = ["T", "%02X" % (2 * start & 0xFF), "%02X" % (2 * start >> 8)]
                for x in chunk:
                    t += ["%02X" % (x & 0xFF), "%02X" % (x >> 8)]
                r = ["R", "00", "00", "%02X" % area, "00"]
                for k in range(len(chunk)):
                    if start + k in by_word:
                        mode, name, addend = by_word[start + k]
                        s = index[name]
                        r += ["%02X" % mode, "%02X" % (2 + 2 * k), "%02X" % (s & 0xFF), "%02X" % (s >> 8)]
                        if addend is not None:
                            r += ["%02X" % (addend & 0xFF), "%02X" % (addend >> 8)]
                lines.append(" ".join(t))
                lines.append(" ".join(r))

        vec, vrel = [], []
        for v in range(dev["vectors"]):
            target = "reset" if v == 0 else "timer_isr" if v == dev["timer_vector"] else "bad_isr"
            if dev["long"]:
                vrel.append((len(vec) + 1, 0x12, target, None))
                vec += [0x940C, 0]
            else:
                vrel.append((len(vec), 0x82, target, None))
                vec.append(0xC000)
        records(0, vec, vrel)
        ptr = [0] * len(self.pointer_targets)
        records(1, ptr, [(i, 0x12, n, None) for i, n in enumerate(self.pointer_targets)])
        records(2, words, relocs)
        return "\n".join(lines) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--seed", type=int, required=True)
    p.add_argument("--device", choices=sorted(DEVICES), default="atmega328p")
    p.add_argument("-o", "--output")
    args = p.parse_args()
    text = Program(args.seed, args.device).module()
    if args.output:
        with open(args.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
