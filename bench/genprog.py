#!/usr/bin/env python3
"""Writes a seeded AVR program twice: as bkwlink object modules and as GNU assembler sources
with an avr-ld linker script that places every section where bkwlink places its areas.

genprog.py DIR --words N [--modules M] [--seed S] [--library K] [--repeats P]

DIR/obj/*.o, DIR/obj/lib.a    bkwlink inputs; DIR/bkw.args holds its argument line
DIR/gnu/*.s, DIR/gnu/link.ld  avr-as sources and the avr-ld script; DIR/gnu/objects lists the
                              object modules in link order, DIR/gnu/members the archive's
                              members in archive order (for avr-ar)
Modules use every radix and both byte orders; CALL, JMP and word-address pointers appear
only in low-byte-first modules, where their 16-bit fields are valid AVR code.
The generator places the areas itself (first fit over 64 KB / 128 KB blocks, "text" rounded
up to even) and chooses every relative branch target within reach from those addresses.
"""
import argparse
import bisect
import os
import random

AREAS = ["vector", "func_lit", "strings", "text", "idata", "data"]
FLAGS = {"data": 0x20}
GNU_FLAGS = {"vector": '"ax",@progbits', "func_lit": '"a",@progbits', "strings": '"a",@progbits',
             "text": '"ax",@progbits', "idata": '"a",@progbits', "data": '"aw",@nobits'}
DATA_BASE, DATA_TOP = 0x100, 0xFFFF
RADIXES = ["XL", "XL", "XH", "DL", "QH", "DH", "QL"]
MAX_VALUES = 14           # data values per text record
CODE_POINTER_LIMIT = 0x20000  # 16-bit word addresses (CALL, gs) reach this far on both sides


class Item:
    """One instruction or data field: its bytes as the object side writes them before
    relocation, its size in the image, its relocation entry and its GNU assembler line."""

    def __init__(self, values, size, gnu, reloc=None):
        self.values, self.size, self.gnu, self.reloc = values, size, gnu, reloc
        self.offset = 0


class Reloc:
    def __init__(self, mode, index, target, addend=None):
        # target: ("sym", name) or ("area", area name); index counts from the item's start
        self.mode, self.index, self.target, self.addend = mode, index, target, addend


class Module:
    def __init__(self, name, radix):
        self.name, self.radix = name, radix
        self.items = {a: [] for a in AREAS}
        self.labels = []        # (area, offset, name, is_global)
        self.gnu_name = {}
        self.sizes = {}
        self.address = {}

    @property
    def high_first(self):
        return self.radix[1] == "H"

    def area_list(self):
        return [a for a in self.area_order if a in self.sizes]


def word_values(word):
    return [word & 0xFF, word >> 8]


FILLERS = []


def filler_word(rng):
    kind = rng.randrange(9)
    d, r = rng.randrange(32), rng.randrange(32)
    d16, k = rng.randrange(16, 32), rng.randrange(256)
    if kind == 0:
        return 0xE000 | (k & 0xF0) << 4 | (d16 - 16) << 4 | k & 0x0F      # ldi
    if kind in (1, 2, 3, 4):
        op = [0x0C00, 0x2C00, 0x2400, 0x2000][kind - 1]                    # add mov eor and
        return op | (r & 0x10) << 5 | d << 4 | r & 0x0F
    if kind == 5:
        return [0x5000, 0x7000, 0x6000][rng.randrange(3)] | (k & 0xF0) << 4 | (d16 - 16) << 4 | k & 0x0F
    return [0x9403, 0x940A, 0x9406][kind - 6] | d << 4                    # inc dec lsr


class Program:
    def __init__(self, args):
        self.a = args
        self.rng = random.Random(args.seed)
        self.modules = []
        self.library = []
        self.pending = []       # symbol-relative branches, checked for reach once placed

    # ---- phase 1: contents with sizes fixed, branch targets left open -------------------

    def build(self):
        a, rng = self.a, self.rng
        n = max(2, a.modules)
        words_left = a.words
        self.snippets = [[filler_word(rng) for _ in range(rng.randint(4, 10))] for _ in range(40)]
        for m in range(n):
            radix = "XL" if m == 0 else rng.choice(RADIXES)
            mod = Module("m%05d" % m, radix)
            share = words_left // (n - m)
            words_left -= share
            self.plan_module(mod, max(share, 24), crt=(m == 0))
            self.modules.append(mod)
        for k in range(a.library):
            mod = Module("l%05d" % k, rng.choice(RADIXES))
            mod.library_index = k
            self.plan_module(mod, rng.randint(12, 40), crt=False, library=True)
            self.library.append(mod)
        self.plan_library_needs()

    def plan_module(self, mod, words, crt, library=False):
        rng = self.rng
        order = list(AREAS[1:])
        rng.shuffle(order)
        mod.area_order = (["vector"] + AREAS[1:]) if crt else order
        used = {"text"}
        if crt:
            # idata would fill the gap below a 128 KB boundary, inside the GNU side's .text
            used = set(AREAS) if self.a.flash_top == 0xFFFF else set(AREAS) - {"idata", "data"}
        else:
            if rng.random() < 0.5 and not mod.high_first:
                used.add("func_lit")
            if rng.random() < 0.4:
                used.add("strings")
            if rng.random() < (0.5 if self.a.flash_top == 0xFFFF else 0):
                used |= {"idata", "data"}
        mod.used = used
        # functions: global or local labels at the start of each
        nfun = max(1, words // 40)
        lengths = [words // nfun] * nfun
        lengths[-1] += words - sum(lengths)
        mod.functions = []
        for f, length in enumerate(lengths):
            name = "%s_f%d" % (mod.name, f)
            is_global = f == 0 or rng.random() < 0.7
            if library and f == 0:
                name = "lib%05d" % mod.library_index
            mod.functions.append((name, is_global, length))
        if crt:
            mod.functions[0] = ("__start", True, mod.functions[0][2])
        mod.text_plan = []
        for name, is_global, length in mod.functions:
            mod.text_plan.append(("label", name, is_global))
            # branch addends of one or two words land on these
            mod.text_plan += [("word", filler_word(rng)), ("word", filler_word(rng))]
            left = length - 3
            while left > 0:
                kind = self.pick_instruction(mod, left)
                mod.text_plan.append(kind)
                left -= 2 if kind[0] in ("call", "jmp", "calllocal") else (len(kind[1]) if kind[0] == "snippet" else 1)
            mod.text_plan.append(("ret",))

    def pick_instruction(self, mod, left):
        rng = self.rng
        x = rng.random()
        if left >= 2 and not mod.high_first and x < 0.10:
            return (rng.choice(["call", "call", "jmp"]),)
        if left >= 2 and not mod.high_first and x < 0.13:
            return ("calllocal",)
        if x < 0.25:
            return (rng.choice(["rcall", "rcall", "rjmp"]),)
        if x < 0.29:
            return ("rlocal",)
        if x < 0.37:
            return ("ldi",)
        if x < 0.37 + self.a.repeats:
            s = rng.choice(self.snippets)
            if len(s) <= left:
                return ("snippet", s)
        return ("word", filler_word(rng))

    def plan_library_needs(self):
        rng, lib = self.rng, self.library
        if not lib:
            return
        needed = sorted(rng.sample(range(len(lib)), len(lib) // 3))
        self.needed = set(needed)
        for mod in lib:
            pool = needed if mod.library_index in self.needed else range(len(lib))
            mod.lib_refs = sorted({"lib%05d" % rng.choice(pool) for _ in range(2)} - {mod.functions[0][0]})
        # roots from the object modules; add roots until the closure is the needed third
        refs = {"lib%05d" % i: lib[i].lib_refs for i in range(len(lib))}
        roots = set("lib%05d" % i for i in rng.sample(needed, max(1, len(needed) // 4)))
        while True:
            seen, stack = set(), list(roots)
            while stack:
                s = stack.pop()
                if s not in seen:
                    seen.add(s)
                    stack.extend(refs[s])
            missing = [i for i in needed if "lib%05d" % i not in seen]
            if not missing:
                break
            roots.add("lib%05d" % missing[0])
        self.lib_roots = sorted(roots)

    # ---- phase 2: items with sizes, placement ------------------------------------------

    def materialise(self, mod, crt):
        rng = self.rng
        it = mod.items
        if crt:
            for v in range(self.a.vectors):
                it["vector"].append(("jmpvec", v))
            it["func_lit"].append(("label", "__func_lit_start", True))
            it["text"].append(("label", "__text_start", True))
        for kind in mod.text_plan:
            it["text"].append(kind)
        if "func_lit" in mod.used:
            for _ in range(rng.randint(1, 6)):
                it["func_lit"].append(("fptr",))
        if "strings" in mod.used:
            for s in range(rng.randint(1, 4)):
                it["strings"].append(("string", "%s_s%d" % (mod.name, s), rng.randint(1, 9)))
        if "idata" in mod.used:
            for _ in range(rng.randint(1, 5)):
                kind = rng.choice(["dptr", "dptr", "cbyte", "bytes", "sbyte", "fptr"])
                it["idata"].append(("dptr",) if kind == "fptr" and mod.high_first else (kind,))
        # sizes
        for area in AREAS:
            size = 0
            for kind in it[area]:
                size += self.item_size(mod, kind)
            if area in mod.used:
                mod.sizes[area] = size
        if "data" in mod.used:
            mod.sizes["data"] = mod.sizes["idata"]

    def item_size(self, mod, kind):
        k = kind[0]
        if k == "label":
            return 0
        if k in ("call", "jmp", "calllocal", "jmpvec"):
            return 4
        if k == "snippet":
            return 2 * len(kind[1])
        if k in ("rcall", "rjmp", "rlocal", "ldi", "word", "ret", "fptr", "dptr", "cbyte"):
            return 2
        if k == "string":
            return kind[2]
        if k == "bytes":
            return 3
        if k == "sbyte":
            return 1
        raise ValueError(k)

    def place(self):
        a = self.a
        for m, mod in enumerate(self.modules):
            self.materialise(mod, m == 0)
        for mod in self.library:
            self.materialise(mod, False)
        linked = self.modules + [m for m in self.library if m.library_index in getattr(self, "needed", ())]
        self.linked = linked
        linked_set = self.linked_set = set(linked)
        top = a.flash_top
        ranges = {}

        def intervals(lo, hi):
            width = 0x20000 if hi > 0xFFFF else 0x10000
            out = []
            for block in range(lo // width, hi // width + 1):
                out.append([lo if block == lo // width else block * width,
                            hi if block == hi // width else block * width + width - 1])
            return out

        ranges["data"] = intervals(DATA_BASE, DATA_TOP)
        shared = intervals(0, top)
        self.area_base = {}
        self.area_end = {}
        for area in AREAS:
            if area == "data":
                lst = ranges["data"]
            elif area == "func_lit" and a.func_lit_base is not None:
                shared_flash = intervals(a.func_lit_base, top)
                lst = shared_flash
                self.func_lit_list = lst
            else:
                if area != "vector" and a.func_lit_base is not None and area != "func_lit":
                    lst = self.func_lit_list
                else:
                    lst = shared
                if area == "text" and lst[0][0] & 1:
                    lst[0][0] += 1
            base = lst[0][0] if not (area == "func_lit" and a.func_lit_base is not None) else a.func_lit_base
            self.area_base[area] = base
            last_addr, last_size = 0, 0
            any_seg = False
            for mod in linked:
                if area not in mod.sizes:
                    continue
                size = mod.sizes[area]
                for r in lst:
                    if r[1] >= r[0] and r[1] - r[0] + 1 >= size:
                        mod.address[area] = r[0]
                        r[0] += size
                        break
                else:
                    raise SystemExit("program does not fit: %s" % area)
                if not any_seg or mod.address[area] >= last_addr:
                    last_addr, last_size = mod.address[area], size
                any_seg = True
            self.area_end[area] = last_addr + last_size if any_seg else 0
        # labels and item offsets
        self.func_addr = []     # (address, name) of global text labels
        self.unlinked = [m for m in self.library if m.library_index not in getattr(self, "needed", ())]
        for mod in linked + self.unlinked:
            for area in AREAS:
                off = 0
                for kind in mod.items[area]:
                    if kind[0] == "label":
                        mod.labels.append((area, off, kind[1], kind[2]))
                        mod.gnu_name[kind[1]] = kind[1] if kind[2] else ".L" + kind[1]
                        if kind[2] and mod in linked_set and area == "text":
                            self.func_addr.append((mod.address[area] + off, kind[1]))
                    elif kind[0] == "string":
                        mod.labels.append((area, off, kind[1], True))
                    off += self.item_size(mod, kind)
        self.func_addr.sort()
        self.func_keys = [x[0] for x in self.func_addr]
        self.func_names = [f for _, f in self.func_addr]
        self.low16_funcs = [f for a_, f in self.func_addr if a_ < 0x10000]

    # ---- phase 3: targets and encoding -------------------------------------------------

    def near_function(self, p_next, limit_words=2040):
        lo = bisect.bisect_left(self.func_keys, p_next - 2 * limit_words)
        hi = bisect.bisect_right(self.func_keys, p_next + 2 * limit_words)
        if hi <= lo:
            return None
        return self.func_addr[self.rng.randrange(lo, hi)][1]

    def low_function(self):
        hi = bisect.bisect_left(self.func_keys, CODE_POINTER_LIMIT)
        return self.func_addr[self.rng.randrange(0, max(1, hi))][1]

    def encode(self):
        rng = self.rng
        self.data_syms = []
        self.string_syms = []
        for mod in self.linked:
            for area, off, name, g in mod.labels:
                if area == "strings":
                    self.string_syms.append(name)
            if "data" in mod.used:
                n = mod.sizes["data"]
                for k in range(0, n, 2):
                    name = "%s_v%d" % (mod.name, k)
                    mod.labels.append(("data", k, name, True))
                    self.data_syms.append(name)
        self.extra_labels = {}
        for mod in self.linked + self.unlinked:
            mod.out = {area: [] for area in AREAS}
            local = {name: off for area, off, name, g in mod.labels if area == "text"}
            local_list = sorted(local.items(), key=lambda x: x[1])
            for area in AREAS:
                off = 0
                for kind in mod.items[area]:
                    parts = [("word", w) for w in kind[1]] if kind[0] == "snippet" else [kind]
                    for part in parts:
                        item = self.encode_item(mod, area, off, part, local_list)
                        item.offset = off
                        mod.out[area].append(item)
                        off += self.item_size(mod, part)
        self.add_reach_edges()

    def sym(self, name):
        return ("sym", name)

    def encode_item(self, mod, area, off, kind, local_list):
        rng = self.rng
        k = kind[0]
        hf = mod.high_first
        linked = mod in self.linked_set
        addr = mod.address.get(area, 0) + off
        if k == "label":
            return Item([], 0, "%s:" % self.label_name(mod, kind[1], kind[2]))
        if k == "ret":
            return Item(word_values(0x9508), 2, "\tret")
        if k == "word":
            return Item(word_values(kind[1]), 2, "\t.word 0x%04X" % kind[1])
        if k == "snippet":
            vals = [b for w in kind[1] for b in word_values(w)]
            return Item(vals, len(vals), "\t.word " + ", ".join("0x%04X" % w for w in kind[1]))
        if k == "calllocal" and mod.address.get("text", 0) + mod.sizes["text"] > CODE_POINTER_LIMIT:
            k = "call"
        if k in ("call", "jmp"):
            target = self.low_function() if linked else self.library_target(mod)
            add = rng.choice([0, 0, 0, 1])
            op = 0x940E if k == "call" else 0x940C
            vals = word_values(op) + [add & 0xFF, add >> 8]
            return Item(vals, 4, "\t%s %s" % (k, self.plus(target, 2 * add)), Reloc(0x12, 2, self.sym(target)))
        if k == "calllocal":
            name, toff = rng.choice(local_list)
            vals = word_values(0x940E) + [(toff // 2) & 0xFF, (toff // 2) >> 8]
            return Item(vals, 4, "\tcall %s" % self.label_name(mod, name, False, local=True),
                        Reloc(0x10, 2, ("area", "text")))
        if k in ("rcall", "rjmp"):
            op = 0xD000 if k == "rcall" else 0xC000
            if linked and not hasattr(mod, "library_index"):
                target = self.near_function(addr + 2) or mod.functions[0][0]
            else:
                target = mod.functions[0][0]
            add = rng.choice([0, 0, 1, 2])
            item = Item(word_values(op | add), 2, "\t%s %s" % (k, self.plus(target, 2 * add)),
                        Reloc(0x82, 0, self.sym(target)))
            if linked:
                self.pending.append((mod, addr, item, op))
            return item
        if k == "rlocal":
            near = [(n, o) for n, o in local_list if abs(o - off) < 4000 and o < 8000]
            if not near:
                return Item(word_values(0), 2, "\tnop")
            name, toff = rng.choice(near)
            op = 0xD000 if rng.random() < 0.5 else 0xC000
            return Item(word_values(op | toff // 2), 2,
                        "\t%s %s" % ("rcall" if op == 0xD000 else "rjmp",
                                     self.label_name(mod, name, False, local=True)),
                        Reloc(0x80, 0, ("area", "text")))
        if k == "ldi":
            high = rng.random() < 0.5
            d = rng.randrange(16, 32)
            add = rng.randrange(0, 300)
            choice = rng.random()
            strings_local = [(o, n) for ar, o, n, g in mod.labels if ar == "strings"]
            if choice < 0.2 and strings_local:
                o, n = rng.choice(strings_local)
                target, tgnu = ("area", "strings"), self.plus(self.label_name(mod, n, True), add)
                addend = o + add
            else:
                pool = self.data_syms if choice < 0.6 and self.data_syms else self.func_names
                name = rng.choice(pool) if linked else self.library_target(mod) or mod.functions[0][0]
                target, tgnu, addend = self.sym(name), self.plus(name, add), add
            mode = (0x60 if high else 0x20) | (0x02 if target[0] == "sym" else 0)
            return Item(word_values(0xE000 | (d - 16) << 4), 2,
                        "\tldi r%d, %s(%s)" % (d, "hi8" if high else "lo8", tgnu),
                        Reloc(mode, 0, target, addend))
        if k == "jmpvec":
            target = self.low_function() if kind[1] else "__start"
            return Item(word_values(0x940C) + [0, 0], 4, "\tjmp %s" % target, Reloc(0x12, 2, self.sym(target)))
        if k == "fptr":
            target = self.low_function() if linked else (self.library_target(mod) or mod.functions[0][0])
            return Item([0, 0], 2, "\t.word gs(%s)" % target, Reloc(0x12, 0, self.sym(target)))
        if k == "string":
            vals = [rng.randrange(32, 127) for _ in range(kind[2])]
            return Item(vals, len(vals), "%s:\n\t.byte %s" % (self.label_name(mod, kind[1], True),
                                                            ", ".join(str(v) for v in vals)))
        if k == "bytes":
            vals = [rng.randrange(256) for _ in range(3)]
            return Item(vals, 3, "\t.byte " + ", ".join(str(v) for v in vals))
        if k in ("dptr", "cbyte", "sbyte"):
            pool = self.data_syms if k != "cbyte" else (self.string_syms or self.data_syms)
            if k == "cbyte" and rng.random() < 0.5:
                pool = self.low16_funcs or pool
            add = rng.randrange(0, 40)
            own_data = [(o, n) for ar, o, n, g in mod.labels if ar == "data"]
            if k in ("dptr", "sbyte") and own_data and rng.random() < 0.3:
                o, n = rng.choice(own_data)
                target, gnu_t, field = ("area", "data"), self.plus(n, add), o + add
            else:
                n = rng.choice(pool) if pool else None
                if n is None:
                    return Item([0], 1, "\t.byte 0")
                target, gnu_t, field = self.sym(n), self.plus(n, add), add
            mode = 0x02 if target[0] == "sym" else 0x00
            pair = [field >> 8, field & 0xFF] if hf else [field & 0xFF, field >> 8]
            if k == "sbyte":
                return Item(pair, 1, "\t.byte lo8(%s)" % gnu_t, Reloc(mode | 0x09, 0, target))
            gnu = ("\t.byte hi8(%s), lo8(%s)" % (gnu_t, gnu_t)) if hf else "\t.word %s" % gnu_t
            return Item(pair, 2, gnu, Reloc(mode, 0, target))
        raise ValueError(k)

    def library_target(self, mod):
        refs = getattr(mod, "lib_refs", None)
        if refs:
            return self.rng.choice(refs)
        return None

    def plus(self, name, add):
        return "%s+%d" % (name, add) if add else name

    def label_name(self, mod, name, is_global, local=False):
        return mod.gnu_name.get(name, name)

    def add_reach_edges(self):
        """Resolves the symbol-relative relative branches: when a chosen target is out of
        reach, another one in reach; a few are pinned at the exact limits of reach."""
        text_segments = sorted((m.address["text"], m) for m in self.linked)
        keys = [s[0] for s in text_segments]
        self.address_of("__start")
        pins = 0
        for mod, addr, item, op in self.pending:
            name = item.reloc.target[1]
            want_pin = pins < 6 and self.rng.random() < 0.02
            if want_pin:
                k = 2047 if pins % 2 == 0 else -2048
                g = addr + 2 + 2 * k
                placed = self.label_at(g, text_segments, keys)
                if placed:
                    pins += 1
                    item.values = word_values(op)
                    item.reloc.target = self.sym(placed)
                    item.gnu = "\t%s %s" % ("rcall" if op == 0xD000 else "rjmp", placed)
                    continue
            g = self.address_of(name) + 2 * (item.values[0] | (item.values[1] & 0x0F) << 8)
            if not -2048 <= (g - addr - 2) // 2 <= 2047:
                raise SystemExit("internal: branch out of reach")
        self.pins = pins

    def address_of(self, name):
        if not hasattr(self, "addr_index"):
            self.addr_index = {}
            for mod in self.linked:
                for area, off, n, g in mod.labels:
                    self.addr_index[n] = mod.address[area] + off
        return self.addr_index[name]

    def label_at(self, g, segs, keys):
        i = bisect.bisect_right(keys, g) - 1
        if i < 0:
            return None
        base, mod = segs[i]
        off = g - base
        if off < 0 or off >= mod.sizes["text"]:
            return None
        # only on an instruction boundary
        pos = 0
        for idx, it in enumerate(mod.out["text"]):
            if pos == off and it.size:
                name = "%s_edge%d" % (mod.name, off)
                if name not in self.extra_labels:
                    self.extra_labels[name] = True
                    mod.out["text"].insert(idx, Item([], 0, "%s:" % name))
                    mod.labels.append(("text", off, name, True))
                    self.addr_index[name] = g
                return name
            pos += it.size
            if pos > off:
                return None
        return None

    # ---- output --------------------------------------------------------------------------

    def fmt(self, mod, v):
        r = mod.radix[0]
        return "%02X" % v if r == "X" else "%d" % v if r == "D" else "%o" % v

    def pair(self, mod, v):
        lo, hi = v & 0xFF, v >> 8 & 0xFF
        return [hi, lo] if mod.high_first else [lo, hi]

    def symbols(self, mod, crt):
        """The module's definitions (area, offset, name) and its sorted references."""
        areas = [a for a in mod.area_order if a in mod.sizes]
        defs = []
        for area in areas:
            for ar, off, name, g in mod.labels:
                if ar == area and g:
                    defs.append((area, off, name))
        ref_names = set()
        for area in areas:
            for item in mod.out[area]:
                if item.reloc and item.reloc.target[0] == "sym":
                    ref_names.add(item.reloc.target[1])
        defined = {n for _, _, n in defs}
        refs = sorted(ref_names - defined)
        if hasattr(mod, "lib_refs"):
            refs = sorted(set(refs) | (set(mod.lib_refs) - defined))
        if crt:
            refs = sorted(set(refs) | set(self.lib_roots if self.library else []))
        return defs, refs

    def object_text(self, mod, crt):
        f = lambda v: self.fmt(mod, v)
        areas = [a for a in mod.area_order if a in mod.sizes]
        defs, refs = self.symbols(mod, crt)
        symbols = [n for _, _, n in defs] + refs
        number = {n: i for i, n in enumerate(symbols)}
        lines = ["; generated by genprog.py", mod.radix,
                 "H %s areas %s global symbols" % (f(len(areas)), f(len(symbols))), "M " + mod.name]
        if crt:
            lines.append("!bdata=0x%X.0x%X" % (DATA_BASE, DATA_TOP))
        for area in areas:
            lines.append("A %s size %s flags %s" % (area, f(mod.sizes[area]), f(FLAGS.get(area, 0))))
            for ar, off, name in defs:
                if ar == area:
                    lines.append("S %s Def%s" % (name, f(off)))
        for n in refs:
            lines.append("S %s Ref%s" % (n, f(0)))
        for ai, area in enumerate(areas):
            records, cur, cur_off, entries = [], [], 0, []
            for item in mod.out[area]:
                if not item.values:
                    continue
                if len(cur) + len(item.values) > MAX_VALUES:
                    records.append((cur_off, cur, entries))
                    cur_off += self.output_size(cur, entries)
                    cur, entries = [], []
                if item.reloc:
                    entries.append((item.reloc, len(cur) + 2 + item.reloc.index))
                cur = cur + item.values
            if cur:
                records.append((cur_off, cur, entries))
            for off, vals, ents in records:
                lines.append("T " + " ".join(f(v) for v in self.pair(mod, off) + vals))
                r = ["R", f(0), f(0)] + [f(v) for v in self.pair(mod, ai)]
                for rel, index in ents:
                    if rel.target[0] == "sym":
                        num = number[rel.target[1]]
                    else:
                        num = areas.index(rel.target[1])
                    r += [f(rel.mode), f(index)] + [f(v) for v in self.pair(mod, num)]
                    if rel.mode & 0x60:
                        r += [f(v) for v in self.pair(mod, rel.addend)]
                lines.append(" ".join(r))
        return "\n".join(lines) + "\n"

    def output_size(self, vals, entries):
        return len(vals) - sum(1 for rel, _ in entries if rel.mode & 0x01)

    def gnu_text(self, mod, crt=False):
        lines = ["; generated by genprog.py"]
        # references without a relocation pull archive members in all the same
        lines += ["\t.global %s" % n for n in self.symbols(mod, crt)[1]]
        for area in AREAS:
            if area not in mod.sizes:
                continue
            lines.append("\t.section %s,%s" % (area, GNU_FLAGS[area]))
            for ar, off, name, g in mod.labels:
                if ar == area and g:
                    lines.append("\t.global %s" % name)
            if area == "data":
                lines.append("data_%s:" % mod.name)
                pos = 0
                for ar, off, name, g in sorted((l for l in mod.labels if l[0] == "data"), key=lambda l: l[1]):
                    if off > pos:
                        lines.append("\t.skip %d" % (off - pos))
                        pos = off
                    lines.append("%s:" % name)
                lines.append("\t.skip %d" % (mod.sizes["data"] - pos))
                continue
            for item in mod.out[area]:
                lines.append(item.gnu)
        return "\n".join(lines) + "\n"

    def linker_script(self):
        out = ['OUTPUT_FORMAT("elf32-avr")', "OUTPUT_ARCH(avr:5)", "SECTIONS", "{"]
        for area in AREAS:
            segs = sorted((m.address[area], i, m) for i, m in enumerate(self.linked) if area in m.sizes)
            base = self.area_base[area]
            noload = " (NOLOAD)" if area == "data" else ""
            out.append("  .%s 0x%X%s : {" % (area, base, noload))
            pos = base
            for addr, _, m in segs:
                if addr != pos:
                    out.append("    . = 0x%X;" % (addr - base))
                member = ("*lib.a:%s.o" % m.name) if hasattr(m, "library_index") else "%s.o" % m.name
                out.append("    %s(%s)" % (member, area))
                pos = addr + m.sizes[area]
            out.append("  }%s" % (" =0xFFFF" if area != "data" else ""))
            if segs:
                out.append("  __%s_end = 0x%X;" % (area, self.area_end[area]))
        out.append("  /DISCARD/ : { *(.text .data .bss .comment) }")
        out.append("}")
        return "\n".join(out) + "\n"

    def write(self, d):
        os.makedirs(os.path.join(d, "obj"), exist_ok=True)
        os.makedirs(os.path.join(d, "gnu"), exist_ok=True)
        for i, mod in enumerate(self.modules):
            with open(os.path.join(d, "obj", mod.name + ".o"), "w") as f:
                f.write(self.object_text(mod, i == 0))
            with open(os.path.join(d, "gnu", mod.name + ".s"), "w") as f:
                f.write(self.gnu_text(mod, i == 0))
        args = ["-R", "-fintelhex", "-o", "prog"]
        if self.a.func_lit_base is not None:
            args.append("-bfunc_lit=0x%X.0x%X" % (self.a.func_lit_base, self.a.flash_top))
        args += ["obj/%s.o" % m.name for m in self.modules]
        if self.library:
            with open(os.path.join(d, "obj", "lib.a"), "w") as f:
                for mod in self.library:
                    f.write(".start %s\n" % mod.name)
                    f.write(self.object_text(mod, False))
                    f.write(".end %s\n" % mod.name)
            with open(os.path.join(d, "gnu", "members"), "w") as f:
                for mod in self.library:
                    with open(os.path.join(d, "gnu", mod.name + ".s"), "w") as g:
                        g.write(self.gnu_text(mod))
                    f.write(mod.name + "\n")
            args.append("obj/lib.a")
        with open(os.path.join(d, "bkw.args"), "w") as f:
            f.write(" ".join(args) + "\n")
        with open(os.path.join(d, "gnu", "objects"), "w") as f:
            f.write("".join("%s\n" % m.name for m in self.modules))
        with open(os.path.join(d, "gnu", "link.ld"), "w") as f:
            f.write(self.linker_script())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--words", type=int, default=4000, help="words of code in the object modules")
    p.add_argument("--modules", type=int, default=0, help="default: one per 80 words")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--library", type=int, default=0, help="modules in the archive lib.a")
    p.add_argument("--repeats", type=float, default=0.15, help="share of repeated snippets")
    p.add_argument("--vectors", type=int, default=8)
    a = p.parse_args()
    if a.modules == 0:
        a.modules = max(2, a.words // 80)
    total_bytes = 2 * a.words + 2 * 40 * a.library // 3 + 4 * a.vectors + 64 * a.modules
    a.flash_top = 0xFFFF if total_bytes < 0xF000 else 0x3FFFF
    a.func_lit_base = None if a.flash_top == 0xFFFF and a.seed % 2 else 4 * a.vectors
    prog = Program(a)
    prog.build()
    prog.place()
    prog.encode()
    prog.write(a.dir)


if __name__ == "__main__":
    main()
