#!/usr/bin/env python3
"""Module dependency graph of linker/ and util/ from the #include lines, a source and its
header counted as one module; prints each module's dependencies and every include cycle
(strongly connected component of more than one module).

include_graph.py [--dot]
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:linker|util)/[^"]+)\.h"', re.M)


def graph():
    deps = {}
    for d in ("linker", "util"):
        for name in sorted(os.listdir(os.path.join(ROOT, d))):
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            module = f"{d}/{stem}"
            text = open(os.path.join(ROOT, d, name)).read()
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
    return 0


if __name__ == "__main__":
    sys.exit(main())
