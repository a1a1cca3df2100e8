#!/usr/bin/env python3
"""What --report adds to an -O link: bench's generated C program (elfbench.generate) linked
with -O alone, with --report=.json and with --report=.html; prints the median of each link's
"compressor" phase (where the report takes the pieces and the compressor's facts), its "size
report" phase and its total from --time-phases over the runs. Needs gcc-avr and avr-libc.

bench/size_report.py [--linker PATH] [--objects N] [--runs N] [--mcu DEV]"""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import elfbench  # noqa: E402


def phases(cmd, cwd):
    err = subprocess.run(cmd + ["--time-phases"], cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr
    times = dict((m.group(1), float(m.group(2))) for m in re.finditer(r"phase (.+?) +([0-9.]+) ms", err))
    words = re.search(r"(\d+) words before Code Compression, (\d+) after", err)
    return times, words.groups() if words else ("-", "-")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", default=os.path.join(os.path.dirname(HERE), "build", "bkwlink"))
    ap.add_argument("--objects", type=int, default=150)
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--mcu", default="atmega2560")
    args = ap.parse_args()
    d = tempfile.mkdtemp(prefix="reportbench")
    sources = elfbench.generate(d, args.objects, 1)
    objects = [os.path.basename(s)[:-2] + ".o" for s in sources]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        list(pool.map(lambda so: subprocess.run(["avr-gcc", "-mmcu=" + args.mcu, "-Os", "-ffunction-sections",
                                                 "-fdata-sections", "-c", so[0], "-o", so[1]], cwd=d, check=True),
                      zip(sources, objects)))
    link = [os.path.abspath(args.linker), "--mcu=" + args.mcu, "--gc-sections", "-O", "-o", "p"] + objects + ["-lm"]
    print("| -O link (%s, %d objects) | words before / after | compressor ms | report ms | total ms |"
          % (args.mcu, len(objects)))
    print("|---|---|---:|---:|---:|")
    for name, extra in (("no report", []), ("--report=p.json", ["--report=p.json"]), ("--report=p.html", ["--report=p.html"])):
        runs = [phases(link + extra, d) for _ in range(args.runs)]
        compressor = statistics.median(t["compressor"] for t, _ in runs)
        report = statistics.median(t.get("size report", 0.0) for t, _ in runs)
        total = statistics.median(t["total"] for t, _ in runs)
        print("| %s | %s / %s | %.1f | %.2f | %.1f |" % ((name,) + runs[0][1] + (compressor, report, total)))


if __name__ == "__main__":
    main()
