#!/usr/bin/env python3
"""Debugger peer test: programs/debugged/prog.c compiled with stabs (-g), -gdwarf-2 and
-gdwarf-4, linked by avr-gcc (GNU ld) and by bkwlink --mcu --elf, each executable run in
simavr's gdb server (simavr -g) under one scripted avr-gdb session (target remote, breakpoints
on a static function by name and on file:line, continue, bt, info frame, print of locals, a
global and a static table): the transcripts must be the same, and show the stops and values
the program has. Also bkwlink's --compress=max --compress-keep-lines executable: its
transcript is ld's but for the addresses, and a stop in its first mini procedure shows that
procedure by its symbol and the caller chain up to main (with DWARF, the return address its
.debug_frame rule finds there is the caller's; avr-gdb itself unwinds by prologue analysis
with every debugging format). With DWARF the plain link's decoded line table is
ld's, and every code address the compressed links' DWARF gives lies in their code. Exits 77 (skip) without avr-gcc, avr-gdb or simavr, or when simavr's port
stays taken."""
import argparse
import fcntl
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PORT = 1234  # simavr -g listens here and nowhere else
MCU = "atmega328p"
SESSION = """set pagination off
set confirm off
target remote :%d
break bump
break prog.c:17
break prog.c:24
continue
bt
print k
print total
continue
bt
print by
print counter
info frame
continue
print k
print total
disable 1 2
continue
print result
print counter
print table
kill
""" % PORT
# What the program does, as the session must show it.
EXPECTED = ["Breakpoint 2, sum (n=4 '\\004') at prog.c:17", "Breakpoint 1, bump (by=3) at prog.c:8",
            "#1  0x", " in sum (n=4 '\\004') at prog.c:17", "Breakpoint 3, main () at prog.c:24",
            "$5 = 1 '\\001'", "$6 = 3", "$7 = 24", "$8 = 9", '$9 = "\\003\\001\\004\\001"']


def run(cmd, cwd, timeout=120):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout)
    if p.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s" % (" ".join(cmd), p.returncode, p.stdout))
    return p.stdout


def port_free():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("", PORT))
            return True
        except OSError:
            return False


def session(elf, cwd):
    """The avr-gdb transcript of the session on elf in a fresh simavr."""
    log_path = os.path.join(cwd, "simavr.log")
    with open(log_path, "w") as log:
        sim = subprocess.Popen(["simavr", "-g", "-m", MCU, "-f", "16000000", elf], cwd=cwd, stdout=log, stderr=log)
    try:
        for _ in range(200):  # until it listens (its log is buffered: the port says it)
            if not port_free():
                break
            time.sleep(0.05)
        p = subprocess.run(["avr-gdb", "-batch", "-nx", "-x", "session.gdb", elf], cwd=cwd, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, timeout=60)
        return p.stdout
    finally:
        sim.kill()
        sim.wait()


def masked(transcript):
    return re.sub(r"0x[0-9a-f]+", "0x?", transcript)


def code_range(elf, cwd):
    for line in run(["avr-readelf", "-SW", elf], cwd).splitlines():
        f = line.replace("[ ", "[").split()
        if len(f) > 5 and f[1] == ".text":
            return int(f[3], 16), int(f[3], 16) + int(f[5], 16)
    raise RuntimeError("no .text in " + elf)


def stray_addresses(elf, cwd):
    """The code addresses of elf's DWARF (line rows, function bounds, address ranges, call
    frames) that lie outside its code."""
    start, end = code_range(elf, cwd)
    found = []
    for line in run(["avr-objdump", "--dwarf=decodedline", elf], cwd).splitlines():
        m = re.match(r"\S+\s+\d+\s+(0x[0-9a-f]+)$", line.strip())
        if m:
            found.append(("line", int(m.group(1), 16)))
    version, low = 0, None
    for line in run(["avr-readelf", "--debug-dump=info", elf], cwd).splitlines():
        if "Version:" in line:
            version = int(line.split()[-1])
        m = re.search(r"DW_AT_(low|high)_pc\s*:\s*(0x[0-9a-f]+)", line)
        if not m:
            continue
        value = int(m.group(2), 16)
        if m.group(1) == "low":
            low = value
            found.append(("low_pc", value))
        else:
            found.append(("high_pc", low + value if version >= 4 and low is not None else value))
    in_ranges = False
    for line in run(["avr-readelf", "--debug-dump=aranges", elf], cwd).splitlines():
        f = line.split()
        if f == ["Address", "Length"]:
            in_ranges = True
        elif in_ranges and len(f) == 2 and all(re.fullmatch(r"[0-9a-f]{8}", x) for x in f) and int(f[0], 16):
            found += [("arange", int(f[0], 16)), ("arange end", int(f[0], 16) + int(f[1], 16))]
    for line in run(["avr-readelf", "--debug-dump=frames", elf], cwd).splitlines():
        m = re.search(r"FDE cie=\S+ pc=([0-9a-f]+)\.\.([0-9a-f]+)", line)
        if m:
            found += [("frame", int(m.group(1), 16)), ("frame end", int(m.group(2), 16))]
    return ["%s 0x%x" % (what, a) for what, a in found if not start <= a <= end]


MINI_SESSION = """set pagination off
set confirm off
target remote :%d
break *%s
continue
bt
x/2xb $sp+%d
kill
"""


def mini_procedures(elf, cwd):
    """The compressed executable's mini procedures: (address, name), in address order."""
    found = []
    for line in run(["avr-nm", "-n", elf], cwd).splitlines():
        m = re.match(r"([0-9a-f]+) t (<created procedure \d+>)$", line)
        if m:
            found.append((int(m.group(1), 16), m.group(2)))
    return found


def frame_rule(elf, cwd, pc):
    """The .debug_frame rule at pc: (CFA's offset from SP, the return address's offset below
    the CFA), None without one."""
    rule, covered = None, False
    for line in run(["avr-readelf", "--debug-dump=frames-interp", elf], cwd).splitlines():
        m = re.search(r"FDE cie=\S+ pc=([0-9a-f]+)\.\.([0-9a-f]+)", line)
        if m:
            covered = int(m.group(1), 16) <= pc < int(m.group(2), 16)
            continue
        m = re.match(r"([0-9a-f]{8}) r32\+(\d+)\s+c-(\d+)", line)
        if covered and m and int(m.group(1), 16) <= pc:
            rule = (int(m.group(2)), int(m.group(3)))
    return rule


def mini_procedure_stop(elf, d, with_frames):
    """Stops at the first mini procedure and checks the backtrace there: it names the mini
    procedure, ends in main and, where .debug_frame describes the frame, the return address
    its rule finds is the caller gdb shows. Returns a failure's text, or None."""
    procedures = mini_procedures(elf, d)
    if not procedures:
        return "no mini procedure symbols"
    address, name = procedures[0]
    rule = frame_rule(elf, d, address)
    if with_frames and rule is None:
        return "no .debug_frame rule for %s" % name
    cfa, below = rule or (2, 1)
    with open(os.path.join(d, "session.gdb"), "w") as f:
        f.write(MINI_SESSION % (PORT, hex(address), cfa - below))
    out = session(elf, d)
    frames = re.findall(r"^#\d+\s+(?:0x[0-9a-f]+ in )?(.+?) \(", out, re.M)
    if len(frames) < 2 or frames[0] != name or frames[-1] != "main":
        return "the backtrace in %s is not its caller chain\n%s" % (name, out)
    caller = re.search(r"^#1\s+(0x[0-9a-f]+)", out, re.M)
    stack = re.search(r"^0x[0-9a-f]+:\s+0x([0-9a-f]{2})\s+0x([0-9a-f]{2})", out, re.M)
    found = stack and 2 * int(stack.group(1) + stack.group(2), 16)
    if with_frames and (not caller or found != int(caller.group(1), 16)):
        return "the return address .debug_frame gives in %s is not the caller's\n%s" % (name, out)
    return None


def frame_table(elf, cwd):
    """.debug_frame's rows: per FDE (start, end, rows), each row (location, CFA register, CFA
    offset, {column: offset below the CFA}), the return address as column "ra"."""
    fdes, columns = [], []
    for line in run(["avr-readelf", "--debug-dump=frames-interp", elf], cwd).splitlines():
        f = line.split()
        m = re.search(r"FDE cie=\S+ pc=([0-9a-f]+)\.\.([0-9a-f]+)", line)
        if m:
            fdes.append((int(m.group(1), 16), int(m.group(2), 16), []))
        elif f[:2] == ["LOC", "CFA"]:
            columns = f[2:]
        elif fdes and len(f) == len(columns) + 2 and re.fullmatch(r"[0-9a-f]{8}", f[0]):
            cfa = re.fullmatch(r"r(\d+)\+(\d+)", f[1])
            saved = {c: int(v[2:]) for c, v in zip(columns, f[2:]) if v.startswith("c-")}
            if cfa:
                fdes[-1][2].append((int(f[0], 16), int(cfa.group(1)), int(cfa.group(2)), saved))
    return fdes


def functions(elf, cwd):
    """The executable's functions: (start, end, name without gcc's clone suffixes)."""
    found = []
    for line in run(["avr-nm", "-n", "-S", elf], cwd).splitlines():
        f = line.split(None, 3)
        if len(f) == 4 and f[2] in "tTW":
            found.append((int(f[0], 16), int(f[0], 16) + int(f[1], 16), f[3].split(".")[0]))
    return found


def cfi_backtrace(fdes, funcs, pc, sp, regs, stack):
    """The names of the frames .debug_frame's rules unwind from pc, sp and regs (r28, r29)
    through stack (data address -> byte), up to main."""
    names = []
    for _ in range(32):
        look = pc - 1 if names else pc  # a caller's pc is after its call, maybe past its end
        name = next((n for a, e, n in funcs if a <= look < e), "??")
        names.append(name)
        if name == "main":
            break
        fde = next((rows for a, e, rows in fdes if a <= look < e), None)
        row = fde and [r for r in fde if r[0] <= look]
        if not row:
            names.append("(no frame rule)")
            break
        _, register, offset, saved = row[-1]
        base = sp if register == 32 else regs[28] | regs[29] << 8 if register == 28 else None
        if base is None or "ra" not in saved:
            names.append("(unknown frame rule)")
            break
        cfa = base + offset
        at = cfa - saved["ra"]
        if at not in stack or at + 1 not in stack:
            names.append("(outside the stack)")
            break
        for r in (28, 29):
            if "r%d" % r in saved:
                regs[r] = stack.get(cfa - saved["r%d" % r], 0)
        pc, sp = 2 * (stack[at] << 8 | stack[at + 1]), cfa
    return names


CSMITH_SESSION = """set pagination off
set confirm off
target remote :%d
break %s
continue
bt
p/x $pc
p/x $sp
p/x $r28
p/x $r29
eval "x/%%dxb $sp+1", %d - (int)$sp
kill
"""


def stop_backtraces(elf, d, where):
    """At the first stop at where: avr-gdb's backtrace (a frame of code by the function the
    others of its pc were inlined into) and the one .debug_frame's rules give, as function
    names; (None, transcript) without a stop."""
    with open(os.path.join(d, "session.gdb"), "w") as f:
        f.write(CSMITH_SESSION % (PORT, where, 0x8FF))
    out = session(elf, d)
    shown = []
    for level, address, name in re.findall(r"^#(\d+)\s+(0x[0-9a-f]+ in )?(.+?) \(", out, re.M):
        if address or level == "0":
            shown.append(name)
        elif shown:
            shown[-1] = name  # the function the one before was inlined into
    values = [int(v, 16) for v in re.findall(r"^\$\d+ = (0x[0-9a-f]+)$", out, re.M)]
    stack = {}
    for line in out.splitlines():
        m = re.match(r"0x([0-9a-f]+):((?:\s+0x[0-9a-f]{2})+)$", line)
        if m:
            for k, b in enumerate(m.group(2).split()):
                stack[(int(m.group(1), 16) & 0xFFFF) + k] = int(b, 16)
    if len(values) != 4 or not shown:
        return None, out
    pc, sp, r28, r29 = values  # avr-gdb's $pc counts words
    return shown, cfi_backtrace(frame_table(elf, d), functions(elf, d), 2 * pc, sp, {28: r28, 29: r29}, stack)


def csmith_frames(linker, work):
    """A csmith program (fixed, DWARF 4, -Os without inlining) through --compress=max, with
    shared tails and a mini procedure inside func_1's frame set-up. At the first stop in
    func_16, the backtrace ld's executable shows in avr-gdb and the one the compressed
    executable's .debug_frame rules give must name the same functions (avr-gdb's own there
    need not reach main: its prologue analysis does not follow a set-up the compressor cut); at the first stop
    in the mini procedure that func_1 calls first, the rules must give it, func_1 and main.
    Returns a failure or None."""
    d = os.path.join(work, "csmith")
    os.makedirs(d)
    cs = os.path.join(HERE, "csmith")
    shutil.copy(os.path.join(cs, "cs13.c"), d)
    run(["avr-gcc", "-mmcu=" + MCU, "-Os", "-fno-inline", "-gdwarf-4", "-I" + cs, "-I/usr/include/csmith", "-w",
         "-c", "cs13.c", "-o", "p.o"], d)
    run(["avr-gcc", "-mmcu=" + MCU, "-o", "ld.elf", "p.o"], d)
    run([linker, "--mcu=" + MCU, "--elf", "--compress=max", "-o", "max", "p.o"], d)
    theirs, _ = stop_backtraces("ld.elf", d, "func_16")
    shown, ours = stop_backtraces("max.elf", d, "func_16")
    if not theirs or ours != theirs:
        return "cs13: at func_16 ld's backtrace is %s, the compressed executable's .debug_frame gives %s" % (
            theirs, ours)
    # With the lines kept the frame set-ups stay whole: avr-gdb's own backtrace is ld's.
    run([linker, "--mcu=" + MCU, "--elf", "--compress=max", "--compress-keep-lines", "-o", "lines", "p.o"], d)
    shown_lines, _ = stop_backtraces("lines.elf", d, "func_16")
    theirs_shown, _ = stop_backtraces("ld.elf", d, "func_16")
    if shown_lines != theirs_shown:
        return "cs13 --compress-keep-lines: at func_16 avr-gdb's backtrace is %s, with ld's executable %s" % (
            shown_lines, theirs_shown)
    start, end = next((a, e) for a, e, n in functions("max.elf", d) if n == "func_1")
    listing = run(["avr-objdump", "-d", "--start-address=%d" % start, "--stop-address=%d" % end, "max.elf"], d)
    calls = re.findall(r"call\s+\S+\s+; 0x([0-9a-f]+) <(<created procedure \d+>)>", listing)
    if not calls:
        return "cs13: func_1 calls no mini procedure"
    shown, ours = stop_backtraces("max.elf", d, "*0x" + calls[0][0])
    if ours != [calls[0][1], "func_1", "main"]:
        return "cs13: in %s, func_1's first mini procedure, .debug_frame gives %s" % (calls[0][1], ours)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--linker", required=True)
    args = ap.parse_args()
    missing = [t for t in ("avr-gcc", "avr-gdb", "simavr") if shutil.which(t) is None]
    if missing:
        print("SKIP: needs " + ", ".join(missing))
        return 77
    linker = os.path.abspath(args.linker)
    work = tempfile.mkdtemp(prefix="bkw-gdb-")
    failed = False
    # One simavr at a time on its fixed port, whichever test run starts it.
    with open(os.path.join(tempfile.gettempdir(), "bkwlink-simavr-gdb.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not port_free():
            print("SKIP: port %d is taken" % PORT)
            return 77
        for flag in ("-g", "-gdwarf-2", "-gdwarf-4"):
            d = os.path.join(work, flag.lstrip("-"))
            os.makedirs(d)
            shutil.copy(os.path.join(HERE, "programs", "debugged", "prog.c"), d)
            with open(os.path.join(d, "session.gdb"), "w") as f:
                f.write(SESSION)
            run(["avr-gcc", "-mmcu=" + MCU, "-O0", flag, "-c", "prog.c", "-o", "prog.o"], d)
            run(["avr-gcc", "-mmcu=" + MCU, "-o", "ld.elf", "prog.o"], d)
            run([linker, "--mcu=" + MCU, "--elf", "-o", "bkwlink", "prog.o"], d)
            theirs, ours = session("ld.elf", d), session("bkwlink.elf", d)
            lacking = [e for e in EXPECTED if e not in ours]
            run([linker, "--mcu=" + MCU, "--elf", "--compress=max", "-o", "max", "prog.o"], d)
            out = run([linker, "--mcu=" + MCU, "--elf", "--compress=max", "--compress-keep-lines", "-o", "lines",
                       "prog.o"], d)
            if "before Code Compression" not in out:
                failed = True
                print("FAIL %s: the compressor did not compress\n%s" % (flag, out))
            compressed = session("lines.elf", d)
            if masked(compressed) != masked(theirs):
                failed = True
                print("DIFF %s: the compressed link's session\n--- ld\n%s--- bkwlink\n%s" % (flag, theirs, compressed))
            wrong = mini_procedure_stop("lines.elf", d, flag != "-g")
            if wrong:
                failed = True
                print("FAIL %s: %s" % (flag, wrong))
            else:
                print("ok   %s: the backtrace from a mini procedure shows its callers" % flag)
            if flag != "-g":
                decoded = [run(["avr-objdump", "--dwarf=decodedline", e], d).split("\n", 2)[2] for e in ("ld.elf", "bkwlink.elf")]
                if decoded[0] != decoded[1]:
                    failed = True
                    print("DIFF %s: the decoded line tables differ" % flag)
                for elf in ("max.elf", "lines.elf"):
                    stray = stray_addresses(elf, d)
                    if stray:
                        failed = True
                        print("FAIL %s: %s's DWARF names addresses outside its code: %s" % (flag, elf, ", ".join(stray)))
            if theirs != ours:
                failed = True
                print("DIFF %s: the sessions differ\n--- ld\n%s--- bkwlink\n%s" % (flag, theirs, ours))
            elif lacking:
                failed = True
                print("FAIL %s: the session does not show %r\n%s" % (flag, lacking[0], ours))
            else:
                print("ok   %s: the same stops, backtraces and values (%d lines)" % (flag, len(ours.splitlines())))
        if os.path.exists(os.path.join(HERE, "csmith", "cs13.c")) and os.path.isdir("/usr/include/csmith"):
            wrong = csmith_frames(linker, work)
            if wrong:
                failed = True
                print("FAIL " + wrong)
            else:
                print("ok   cs13 --compress=max: .debug_frame unwinds as ld's backtrace, in a mini procedure too")
    if failed:
        print("kept in " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
