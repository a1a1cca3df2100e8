#!/usr/bin/env python3
"""Object modules for the compressor's fixtures, made with avrgen.py's assembler and module
writer (vector table, func_lit, text):

  stackargs: four calls of a function that reads its two arguments from the stack through
    SPL/SPH, each call site pushing them, calling, popping and storing their sum; prints the
    arguments of each call as hex (a mini procedure around the call would shift what the
    callee reads; the sum's words may be shared).
  timed: EEPROM writes (EEMPE then EEPE, the second write by SBI or STS) and watchdog
    changes (WDCE then the new value, by STS) in repeated sequences whose heaviest repeat
    ends between the two writes; never run, its listing is checked.

    compressfixtures.py stackargs|timed [--device atmega328p|atmega8] -o FILE
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import avrgen  # noqa: E402
from avrgen import CLI, IN, OUT, RET, RETI, SLEEP, imm, io, ldi, one, rr  # noqa: E402


class Fixture(avrgen.Program):
    def __init__(self, kind, device):
        super().__init__(0, device)
        self.kind = kind

    def prologue(self):
        self.reset_code()

    def epilogue(self):
        a = self.asm
        a.label("halt")
        a.w(CLI, SLEEP)
        a.label("print_byte")
        a.w(one(0x920F, 24), one(0x9402, 24), imm(0x7000, 24, 0x0F))
        a.rel(0xD000, "nibble")
        a.w(one(0x900F, 24), imm(0x7000, 24, 0x0F))
        a.label("nibble")
        a.w(imm(0x5000, 24, 0xD0), imm(0x3000, 24, 0x3A))
        a.br("brcs", "putc")
        a.w(imm(0x5000, 24, 0xF9))
        a.label("putc")
        if self.device == "atmega8":
            a.w(0x9B5D)
            a.rel(0xC000, "putc")
            a.w(io(OUT, 0x0C, 24), RET)
        else:
            a.w(one(0x9000, 25), 0xC0, 0xFF95)
            a.rel(0xC000, "putc")
            a.w(one(0x9200, 24), 0xC6, RET)
        a.label("timer_isr")
        a.label("bad_isr")
        a.w(RETI)

    def stackargs(self):
        a = self.asm
        for x, y in ((0x12, 0x34), (0x56, 0x78), (0x9A, 0xBC), (0xDE, 0xF0)):
            a.w(ldi(16, x), ldi(17, y))
            # the repeated call site: push both, call, drop both
            a.w(one(0x920F, 16), one(0x920F, 17))
            self.call("show")
            a.w(one(0x900F, 0), one(0x900F, 0))
            # and work that may be shared: r20 = first + second, kept in SRAM
            a.w(rr(0x2C00, 20, 16), rr(0x0C00, 20, 17), one(0x9200, 20), 0x0100)
        a.rel(0xC000, "halt")
        # show: prints the first and the second argument, read through the stack pointer
        a.label("show")
        a.w(one(0x920F, 28), one(0x920F, 29))  # push r28, r29
        a.w(io(IN, 0x3D, 28), io(IN, 0x3E, 29))  # Y = SP
        # SP+1, +2: r29, r28; +3, +4: return address; +5: second; +6: first
        a.w(0x8000 | 0x0008 | 24 << 4 | 6)  # ldd r24,Y+6
        a.rel(0xD000, "print_byte")
        a.w(0x8000 | 0x0008 | 24 << 4 | 5)  # ldd r24,Y+5
        a.rel(0xD000, "print_byte")
        a.w(ldi(24, 0x0A))
        a.rel(0xD000, "putc")
        a.w(one(0x900F, 29), one(0x900F, 28), RET)

    def call(self, name):
        if self.dev["long"]:
            self.asm.absolute(0x940E, name)
        else:
            self.asm.rel(0xD000, name)

    def timed(self):
        a = self.asm
        eecr = 0x1C if self.device == "atmega8" else 0x1F
        wdt = 0x41 if self.device == "atmega8" else 0x60
        common = [ldi(18, 0x21), ldi(19, 0x43), io(OUT, eecr + 2, 18), io(OUT, eecr + 1, 19)]
        for i in range(6):
            a.w(ldi(20, i + 1))
            a.w(*common)
            a.w(0x9A00 | eecr << 3 | 2)  # sbi EECR,EEMPE
            if i % 2:
                a.w(0x9A00 | eecr << 3 | 1)  # sbi EECR,EEPE
            else:
                a.w(ldi(20, 0x02), one(0x9200, 20), eecr + 0x20)  # sts EECR,r20 (r20 loaded first)
            a.w(ldi(21, 0x50 + i))
        dog = [0x95A8, ldi(24, 0x18), ldi(25, 0x0E), imm(0x7000, 25, 0x2F)]  # wdr; ldi; ldi; andi
        for i in range(6):
            a.w(ldi(22, i + 1))
            a.w(*dog)
            a.w(one(0x9200, 24), wdt)  # sts WDTCSR,r24: WDCE|WDE
            if i % 2:
                a.w(one(0x9200, 25), wdt)  # sts WDTCSR,r25: the new value
            else:
                a.w(one(0x9200, 1), wdt)  # sts WDTCSR,r1: off
            a.w(ldi(23, 0x60 + i))
        a.rel(0xC000, "halt")

    def build(self):
        self.prologue()
        getattr(self, self.kind)()
        self.epilogue()


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("kind", choices=["stackargs", "timed"])
    p.add_argument("--device", choices=sorted(avrgen.DEVICES), default="atmega328p")
    p.add_argument("-o", "--output", required=True)
    a = p.parse_args()
    with open(a.output, "w") as f:
        f.write(Fixture(a.kind, a.device).module())


if __name__ == "__main__":
    main()
