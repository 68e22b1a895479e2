#!/usr/bin/env python3
"""Checks the engine's include order against docs/architecture.md's layers.

    scripts/check-layers.py [--graph] [ROOT]

Layers, lowest first: engine/scene, engine/nodes, engine/core, engine/editor,
engine/BuiltInNodeTypes.cpp, game. A file includes headers of its own layer or of layers below
it. The one way up is the World: any engine file may include engine/core/World.h and the core
headers World.h itself includes (the contact handler interfaces), and nothing World.h reaches
may be a header of engine/nodes or engine/core/Application.h. Headers include each other in no
circle.

Prints one line per fault and exits 1 when there is any; --graph also prints every include
between layers ("from -> to") and the circles between file pairs (a header with its source
file), for comparing the graph before and after a change.
"""

import os
import re
import sys

LAYERS = [
    ("engine/scene/", 0),
    ("engine/nodes/", 1),
    ("engine/core/", 2),
    ("engine/editor/", 3),
    ("engine/BuiltInNodeTypes.cpp", 4),
    ("game/", 5),
]
DOORWAY = "engine/core/World.h"
FORBIDDEN_BEHIND_DOORWAY = ("engine/nodes/", "engine/core/Application.h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:engine|game)/[^"]+)"', re.MULTILINE)


def layer_of(path):
    for prefix, rank in LAYERS:
        if path == prefix or path.startswith(prefix):
            return rank
    return None


def read_includes(root):
    """Every source file of the layers, with the project headers it includes, in file order."""
    includes = {}
    for top in ("engine", "game"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(folder, name)
                path = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8") as source:
                    includes[path] = INCLUDE.findall(source.read())
    return includes


def reached_from(start, includes):
    """The headers `start` includes, directly or through other headers."""
    seen = set()
    pending = [start]
    while pending:
        for header in includes.get(pending.pop(), []):
            if header not in seen:
                seen.add(header)
                pending.append(header)
    return seen


def header_circles(includes):
    """Circles of headers including each other (strongly connected parts of more than one
    header, or a header including itself)."""
    headers = sorted(path for path in includes if path.endswith(".h"))
    index = {}
    low = {}
    stack = []
    on_stack = set()
    circles = []
    counter = [0]

    def visit(node):
        # Iterative Tarjan: each frame is (node, iterator over its includes).
        work = [(node, iter(includes.get(node, [])))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, children = work[-1]
            advanced = False
            for child in children:
                if child not in includes:
                    continue
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(includes.get(child, []))))
                    advanced = True
                    break
                if child in on_stack:
                    low[current] = min(low[current], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[current])
            if low[current] == index[current]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == current:
                        break
                if len(part) > 1 or current in includes.get(current, []):
                    circles.append(sorted(part))

    for header in headers:
        if header not in index:
            visit(header)
    return circles


def pair_circles(includes):
    """Circles between file pairs (a header and its source file counted as one), which the
    checks above allow: a source file may use what includes it, as Node.cpp uses the World."""
    units = {}
    for path, headers in includes.items():
        unit = path.rsplit(".", 1)[0] + ".h"
        units.setdefault(unit, [])
        units[unit].extend(h for h in headers if h != unit)
    return header_circles(units)


def check(root, show_graph):
    includes = read_includes(root)
    if show_graph:
        for circle in pair_circles(includes):
            names = ", ".join(unit[:-2] for unit in circle)
            print(f"circle of {len(circle)} file pairs (allowed): {names}")
    faults = []
    doorway_reach = reached_from(DOORWAY, includes)
    doorway = {DOORWAY} | {h for h in doorway_reach if h.startswith("engine/core/")}
    for header in sorted(doorway_reach):
        if header.startswith(FORBIDDEN_BEHIND_DOORWAY):
            faults.append(f"{DOORWAY} reaches {header}: the World must not pull in presentation "
                          "or the application")
    for path in sorted(includes):
        own = layer_of(path)
        for header in includes[path]:
            target = layer_of(header)
            if target is None:
                continue
            if show_graph and target != own:
                print(f"{path} -> {header}")
            if header not in includes:
                faults.append(f"{path} includes {header}, which does not exist")
            elif target > own and header not in doorway:
                faults.append(f"{path} includes {header}: a layer above its own "
                              "(see docs/architecture.md, Layers)")
    for circle in header_circles(includes):
        faults.append("headers include each other in a circle: " + ", ".join(circle))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def main(argv):
    show_graph = "--graph" in argv
    rest = [arg for arg in argv if arg != "--graph"]
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    return check(os.path.abspath(root), show_graph)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
