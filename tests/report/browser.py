#!/usr/bin/env python3
"""The size report of a compressed avr-gcc program of real size (bench's generated C program,
with a delay that the compressor keeps whole), checked two ways:
- the JSON against avr-size -A and avr-nm -S of the same link's ELF (totals, every function's
  and variable's address and size), and the compressor's facts against each other;
- the page, opened from disk by headless chromium after its script ran (--dump-dom): the
  treemap's rectangles hold the flash total, each sized by its bytes; a click on a column title
  sorts the table (?sort=size: clicked once, descending; twice: ascending), a filter narrows it
  (?filter=...). A screenshot of the page goes to --artifacts.
The links with and without --report must write the same HEX and ELF files. The JSON of the
strong mode (--compress=max) is checked against its ELF as well.
Exits 77 (skip) without avr-gcc or chromium.

    browser.py --linker L [--artifacts DIR] [--keep]"""
import argparse
import concurrent.futures
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import elfbench  # noqa: E402

MCU = "atmega1284p"
PULSE = """#define F_CPU 16000000UL
#include <avr/io.h>
#include <util/delay.h>
void pulse(void) { PORTB = 1; _delay_us(3); PORTB = 0; }
"""
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
    if p.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), p.stdout, p.stderr))
    return p.stdout


def chromium():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return name
    return None


def browse(browser, page, query, extra):
    # A fresh profile each time: headless chromium shares nothing between the runs.
    with tempfile.TemporaryDirectory(prefix="bkwprofile") as profile:
        cmd = [browser, "--headless", "--disable-gpu", "--no-sandbox", "--user-data-dir=" + profile,
               "--window-size=1280,1800"] + extra + ["file://" + page + query]
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
        if p.returncode != 0:
            sys.exit("chromium failed: %s\n%s" % (" ".join(cmd), p.stderr[-2000:]))
        return p.stdout


class Dom(html.parser.HTMLParser):
    """The parts of the rendered page the test reads: each element by id, the treemap leaves by
    treemap, and the table rows (cell texts) by table."""

    def __init__(self):
        super().__init__()
        self.by_id, self.leaves, self.rows = {}, {}, {}
        self.stack, self.cell = [], None

    def container(self, prefix):
        for tag, attrs in reversed(self.stack):
            if attrs.get("id", "").startswith(prefix):
                return attrs["id"]
        return None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.by_id[attrs["id"]] = attrs
        if tag == "div" and attrs.get("class") == "leaf":
            self.leaves.setdefault(self.container("treemap-"), []).append(attrs)
        if tag == "tr" and self.stack and self.stack[-1][0] == "tbody":
            self.rows.setdefault(self.container("table-"), []).append([])
        if tag == "td":
            self.cell = ""
        if tag not in ("input", "meta", "br", "img"):
            self.stack.append((tag, attrs))

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[self.container("table-")][-1].append(self.cell)
            self.cell = None
        while self.stack:
            if self.stack.pop()[0] == tag:
                break

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def parse(text):
    dom = Dom()
    dom.feed(text)
    return dom


def style_box(style):
    values = dict(re.findall(r"(left|top|width|height):\s*([0-9.]+)%", style))
    return [float(values[k]) for k in ("left", "top", "width", "height")]


def check_json(report, work, elf):
    sizes = {}
    for line in run(["avr-size", "-A", elf], work).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0].startswith(".") and parts[1].isdigit():
            sizes[parts[0]] = int(parts[1])
    totals = report["totals"]
    flash = sizes.get(".text", 0) + sizes.get(".data", 0)
    ram = sizes.get(".data", 0) + sizes.get(".bss", 0) + sizes.get(".noinit", 0)
    check(totals["flash"]["used"] == flash, "flash used %d, avr-size %d" % (totals["flash"]["used"], flash))
    check(totals["ram"]["used"] == ram, "RAM used %d, avr-size %d" % (totals["ram"]["used"], ram))
    check(totals["eeprom"]["used"] == sizes.get(".eeprom", 0), "EEPROM used")
    check(totals["flash"]["capacity"] == 128 * 1024 and totals["flash"]["free"] == 128 * 1024 - flash, "flash free")
    check(sum(p["compressed_size"] for p in report["flash"]) == flash, "the flash pieces do not add up")
    # The pieces tile the flash (the linker's fill, spread over it, apart).
    placed = sorted((p["address"], p["compressed_size"]) for p in report["flash"]
                    if p["compressed_size"] and p["object"] != "(linker)")
    check(all(a + n <= b for (a, n), (b, _) in zip(placed, placed[1:])) and all(n < flash for _, n in placed),
          "%s: flash pieces overlap" % elf)
    check(sum(p["size"] for p in report["ram"]) == ram, "the RAM pieces do not add up")
    # Every function and variable as avr-nm sees it in the ELF (names defined once only).
    seen, nm = {}, {}
    for line in run(["avr-nm", "--size-sort", "-S", elf], work).splitlines():
        parts = line.split()
        if len(parts) == 4:
            seen[parts[3]] = seen.get(parts[3], 0) + 1
            nm[parts[3]] = (int(parts[0], 16), int(parts[1], 16), parts[2])
    pieces = {}
    for p in report["flash"] + report["ram"]:
        if p["name"]:
            pieces.setdefault(p["name"], []).append(p)
    matched = 0
    for name, (address, size, kind) in nm.items():
        if seen[name] > 1 or len(pieces.get(name, [])) != 1 or kind.lower() not in "tdb":
            continue
        p = pieces[name][0]
        got = (p["address"], p["compressed_size"] if kind.lower() == "t" else p["size"])
        matched += check(got == (address, size), "%s %s: report %s, avr-nm %s" % (elf, name, got, (address, size)))
    check(matched >= 150, "%s: only %d functions and variables compared with avr-nm" % (elf, matched))
    c = report["compressor"]
    check(c["compressed"] and c["code_bytes_after"] < c["code_bytes_before"], "nothing compressed")
    moved = sum(p["moved_words"] for p in report["flash"])
    made = sum(s["words"] for m in report["mini_procedures"] for s in m["sites"])
    check(moved == made and moved > 0, "words moved %d, the mini procedures' places %d" % (moved, made))
    check(all(len(m["sites"]) >= 2 for m in report["mini_procedures"] if not m["in_code"]),
          "a mini procedure made from one place")
    check(any(k["place"].startswith("pulse") for k in report["kept_whole"]), "the delay is not kept whole")
    return flash


def check_page(browser, page, report, flash, artifacts):
    dom = parse(browse(browser, page, "", ["--dump-dom"]))
    leaves = dom.leaves.get("treemap-flash", [])
    total = int(dom.by_id["treemap-flash"].get("data-total", -1))
    check(total == flash and sum(int(l["data-bytes"]) for l in leaves) == flash,
          "treemap total %d, leaves %d, flash %d" % (total, sum(int(l["data-bytes"]) for l in leaves), flash))
    area = 0.0
    for leaf in leaves:
        x, y, w, h = style_box(leaf["style"])
        share = int(leaf["data-bytes"]) / flash
        area += w * h / 1e4
        check(abs(w * h / 1e4 - share) < 1e-4 + share * 1e-3 and x + w <= 100.01 and y + h <= 100.01,
              "leaf %s: %.3f%% x %.3f%% for %.4f of the flash" % (leaf.get("data-name"), w, h, share))
    check(abs(area - 1) < 1e-3, "the leaves cover %.4f of the treemap" % area)
    check(len(leaves) == sum(1 for p in report["flash"] if p["compressed_size"] > 0), "a piece without its leaf")

    columns = ["object", "section", "label", "address", "size", "compressed_size"]
    word = "f3_"
    expected = sum(1 for p in report["flash"] if word in (p["object"] + p["section"] + (p["name"] or "(%s)" % p["section"])).lower())
    for query, direction in (("?sort=size&filter=" + word, "desc"), ("?sort=size,size&filter=" + word, "asc")):
        dom = parse(browse(browser, page, query, ["--dump-dom"]))
        table = dom.by_id["table-flash"]
        rows = dom.rows.get("table-flash", [])
        check(table.get("data-sort") == "size" and table.get("data-dir") == direction, "%s: %s" % (query, table))
        check(len(rows) == expected == int(table["data-rows"]) and expected < int(table["data-all-rows"]),
              "%s: %d rows, %d expected of %s" % (query, len(rows), expected, table["data-all-rows"]))
        check(all(word in " ".join(r[:3]).lower() for r in rows), "%s: a row without %s" % (query, word))
        sizes = [int(r[columns.index("size")]) for r in rows]
        check(sizes == sorted(sizes, reverse=direction == "desc"), "%s: not sorted by size" % query)
    os.makedirs(artifacts, exist_ok=True)
    shot = os.path.join(artifacts, "size-report.png")
    browse(browser, page, "", ["--screenshot=" + shot, "--window-size=1280,2400"])
    check(os.path.getsize(shot) > 10000, "no screenshot")
    print("screenshot: %s" % shot)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linker", required=True)
    ap.add_argument("--artifacts", default=os.path.join(os.getcwd(), "report-artifacts"))
    ap.add_argument("--objects", type=int, default=40)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    browser = chromium()
    if not shutil.which("avr-gcc") or not browser:
        print("SKIP: needs avr-gcc and chromium")
        return 77
    linker = os.path.abspath(args.linker)
    work = tempfile.mkdtemp(prefix="bkwreport")
    sources = elfbench.generate(work, args.objects, 1)
    with open(os.path.join(work, "pulse.c"), "w") as f:
        f.write(PULSE)
    sources.append(os.path.join(work, "pulse.c"))
    objects = [os.path.basename(s)[:-2] + ".o" for s in sources]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        list(pool.map(lambda so: run(["avr-gcc", "-mmcu=" + MCU, "-Os", "-ffunction-sections", "-fdata-sections",
                                      "-c", so[0], "-o", so[1]], work), zip(sources, objects)))
    link = [linker, "--mcu=" + MCU, "--gc-sections", "--elf", "-O", "--undefined=pulse", "-o", "prog"] + objects + ["-lm"]
    images = {}
    for report in ("", "prog.json", "prog.html"):
        run(link + (["--report=" + report] if report else []), work)
        images[report] = [open(os.path.join(work, "prog." + e), "rb").read() for e in ("hex", "elf")]
    check(images[""] == images["prog.json"] == images["prog.html"], "--report changed the link's outputs")
    with open(os.path.join(work, "prog.json")) as f:
        report = json.load(f)
    flash = check_json(report, work, "prog.elf")
    # The strong mode's shared tails too.
    run(link[:-len(objects) - 3] + ["--compress=max", "-o", "max"] + objects + ["-lm", "--report=max.json"], work)
    with open(os.path.join(work, "max.json")) as f:
        strong = json.load(f)
    check_json(strong, work, "max.elf")
    check(strong["compressor"]["mode"] == "max", "not the strong mode")
    page = os.path.join(work, "prog.html")
    with open(page) as f:
        text = f.read()
    check(not re.search(r"""(src|href)\s*=\s*["']?(https?:|//)""", text), "the page loads something from elsewhere")
    check_page(browser, page, report, flash, args.artifacts)
    print("%d flash pieces, %d bytes of flash, %d mini procedures, %d kept whole"
          % (len(report["flash"]), flash, len(report["mini_procedures"]), len(report["kept_whole"])))
    if args.keep or failures:
        print("kept", work)
    else:
        shutil.rmtree(work)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
