#!/usr/bin/env python3
"""Module dependency graph of linker/ and util/ from the #include lines, a source and its
header counted as one module; prints each module's dependencies and every include cycle
(strongly connected component of more than one module).

Also checks the layering: util/ includes nothing of linker/; the Code Compressor
(linker/compress/) and the shared services (linker/common/) include no front end; the two
front ends (linker/text/, linker/elf/) do not include each other; only the driver and the
entry point include the driver. Exits 1 on a cycle or a layering break.

include_graph.py [--dot]
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:linker|util)/[^"]+)\.h"', re.M)


def graph():
    deps = {}
    for top in ("linker", "util"):
        for d, _, names in sorted(os.walk(os.path.join(ROOT, top))):
            for name in sorted(names):
                stem, ext = os.path.splitext(name)
                if ext not in (".h", ".cpp"):
                    continue
                module = os.path.relpath(os.path.join(d, stem), ROOT)
                text = open(os.path.join(d, name)).read()
                deps.setdefault(module, set()).update(m for m in INCLUDE.findall(text) if m != module)
    return deps


def cycles(deps):
    """Tarjan's strongly connected components with more than one member."""
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(deps.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                out.append(sorted(component))

    for v in sorted(deps):
        if v not in index:
            visit(v)
    return out


# Folder -> folders it may not include.
FORBIDDEN = {
    "util": ("linker/",),
    "linker/common": ("linker/text/", "linker/elf/", "linker/compress/", "linker/driver/"),
    "linker/compress": ("linker/text/", "linker/elf/", "linker/driver/"),
    "linker/text": ("linker/elf/", "linker/driver/"),
    "linker/elf": ("linker/text/", "linker/driver/"),
}


def layering_breaks(deps):
    out = []
    for m in sorted(deps):
        folder = os.path.dirname(m)
        for d in sorted(deps[m]):
            if any(d.startswith(p) for p in FORBIDDEN.get(folder, ())):
                out.append(f"{m} -> {d}")
    return out


def main():
    deps = graph()
    if "--dot" in sys.argv[1:]:
        print("digraph includes {")
        for m in sorted(deps):
            for d in sorted(deps[m]):
                print(f'  "{m}" -> "{d}";')
        print("}")
        return 0
    for m in sorted(deps):
        print(f"{m}: {' '.join(sorted(deps[m]))}")
    found = cycles(deps)
    print("cycles:" if found else "cycles: none")
    for c in found:
        print("  " + " <-> ".join(c))
    breaks = layering_breaks(deps)
    print("layering breaks:" if breaks else "layering breaks: none")
    for b in breaks:
        print("  " + b)
    return 1 if found or breaks else 0


if __name__ == "__main__":
    sys.exit(main())
