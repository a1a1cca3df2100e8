#!/usr/bin/env python3
"""Checks a ".ds2" listing by structure: every enabling write of a timed I/O sequence
(SBI EECR,EEMPE; STS WDTCSR,R24 on the ATmega328P, OUT-free STS WDTCR,R24 on the ATmega8)
is followed, within four instructions and with no call, jump or return between, by the
write it enables. Prints what it finds wrong; exits 1 then.

    timed_check.py LISTING EECR WDT  (I/O address of EECR, data address of the watchdog register)
"""
import re
import sys


def main():
    listing, eecr, wdt = sys.argv[1], int(sys.argv[2], 16), int(sys.argv[3], 16)
    lines = []
    with open(listing) as f:
        for line in f:
            if "<ext>" in line:
                continue
            lines.append(line[11:].strip())
    enabling = {"SBI     0x%02X,2" % eecr: ("SBI     0x%02X,1" % eecr, "STS     0x%04X,R20" % (eecr + 0x20)),
                "STS     0x%04X,R24" % wdt: ("STS     0x%04X,R1" % wdt, "STS     0x%04X,R25" % wdt)}
    transfer = re.compile(r"^(RCALL|CALL|RJMP|JMP|RET|RETI|IJMP|ICALL)\b")
    seen = bad = 0
    for i, text in enumerate(lines):
        if text not in enabling:
            continue
        seen += 1
        for j in range(i + 1, min(i + 5, len(lines))):
            if lines[j] in enabling[text]:
                break
            if transfer.match(lines[j]):
                print("%s: %r then %r before its enabled write" % (listing, text, lines[j]))
                bad += 1
                break
        else:
            print("%s: %r without its enabled write" % (listing, text))
            bad += 1
    if seen == 0:
        print("%s: no timed sequence found" % listing)
        return 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
