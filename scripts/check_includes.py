#!/usr/bin/env python3
"""Holds every #include "..." of src/, apps/ and tests/ to the declared library graph.

    check_includes.py GRAPH [ROOT]

GRAPH is the file CMake writes at configure time (build/<config>/lantern_graph.txt),
one target a line: "name folder deps...", folder "-" for a target without sources
of its own. ROOT is the repository (default: the folder above scripts/).

A file belongs to the target whose folder holds it. An include is fine when the
included file lies in the includer's folder, in a folder of a target the
includer's target reaches through its declared deps, or (for tests) in another
test folder: shared fixtures are headers. Everything else is reported with file
and line, and so is every cycle between folders, whether declared or included.

ROOT/scripts/include_exceptions.txt may list "file include" pairs that are let
through for now; a pair that is no longer needed is reported too, so the list
only shrinks. Exit status 1 on any problem.
"""
import os
import re
import sys

SCANNED = ("src", "apps", "tests")
SOURCES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def read_graph(path):
    targets, problems = {}, []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if len(words) < 2:
                problems.append(f"{path}:{number}: expected \"name folder deps...\"")
                continue
            name, folder, deps = words[0], words[1], words[2:]
            targets[name] = {"folder": None if folder == "-" else folder, "deps": deps, "line": number}
    for name, t in targets.items():
        for d in t["deps"]:
            if d not in targets:
                problems.append(f"{path}:{t['line']}: {name} names an unknown library '{d}'")
    return targets, problems


def reach(targets, name):
    seen, pending = set(), [name]
    while pending:
        n = pending.pop()
        if n in seen or n not in targets:
            continue
        seen.add(n)
        pending.extend(targets[n]["deps"])
    return seen


def read_exceptions(path):
    allowed = {}
    if not os.path.exists(path):
        return allowed
    with open(path) as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if len(words) == 2:
                allowed[(words[0], words[1])] = number
    return allowed


def find_cycle(edges):
    """One cycle of the directed graph {node: {node, ...}} as a node list, or None."""
    state = {}

    def visit(n, path):
        state[n] = "open"
        path.append(n)
        for m in sorted(edges.get(n, ())):
            if state.get(m) == "open":
                return path[path.index(m):] + [m]
            if m not in state:
                found = visit(m, path)
                if found:
                    return found
        path.pop()
        state[n] = "done"
        return None

    for n in sorted(edges):
        if n not in state:
            found = visit(n, [])
            if found:
                return found
    return None


def without_edge(edges, a, b):
    return {n: {m for m in ms if (n, m) != (a, b)} for n, ms in edges.items()}


def all_cycles(edges):
    """Enough cycles that each edge taking part in one shows up: break each found cycle at its last edge."""
    cycles = []
    while True:
        c = find_cycle(edges)
        if not c:
            return cycles
        cycles.append(c)
        edges = without_edge(edges, c[-2], c[-1])


def check(graph_path, root):
    targets, problems = read_graph(graph_path)
    owner = {t["folder"]: name for name, t in targets.items() if t["folder"]}
    exceptions_path = os.path.join(root, "scripts", "include_exceptions.txt")
    allowed = read_exceptions(exceptions_path)
    used = set()
    includes = {}  # (owner, owner) -> first "file:line"
    reaches = {}  # target -> what its declared deps reach, once per target
    count = 0

    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            rel_folder = os.path.relpath(folder, root)
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                rel = os.path.join(rel_folder, name)
                mine = owner.get(rel_folder)
                if mine is None:
                    if top == "src":
                        problems.append(f"{rel}:1: {rel_folder} is the folder of no library")
                    continue
                if mine not in reaches:
                    reaches[mine] = reach(targets, mine)
                reachable = reaches[mine]
                with open(os.path.join(root, rel), errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        count += 1
                        inc = m.group(1)
                        where = f"{rel}:{number}"
                        if (rel, inc) in allowed:
                            used.add((rel, inc))
                            continue
                        candidates = [os.path.join(rel_folder, inc), os.path.join("src", inc)]
                        found = next((os.path.normpath(c) for c in candidates if os.path.isfile(os.path.join(root, c))), None)
                        if found is None:
                            problems.append(f"{where}: \"{inc}\" is no file of the tree")
                            continue
                        its_folder = os.path.dirname(found)
                        if its_folder == rel_folder:
                            continue
                        theirs = owner.get(its_folder)
                        if found.startswith("tests" + os.sep):
                            if top != "tests":
                                problems.append(f"{where}: {mine} includes the test file {found}")
                            continue
                        if theirs is None:
                            problems.append(f"{where}: \"{inc}\" lies in {its_folder}, the folder of no library")
                            continue
                        includes.setdefault((mine, theirs), where)
                        if theirs not in reachable:
                            problems.append(f"{where}: includes \"{inc}\" of {theirs}, which {mine} does not declare")

    for pair, number in sorted(allowed.items(), key=lambda p: p[1]):
        if pair not in used:
            problems.append(f"{os.path.relpath(exceptions_path, root)}:{number}: "
                            f"{pair[0]} no longer includes {pair[1]}: remove the exception")

    declared = {name: set(t["deps"]) for name, t in targets.items()}
    for c in all_cycles(declared):
        problems.append(f"{graph_path}:{targets[c[0]]['line']}: declared dependencies form a cycle: " + " -> ".join(c))
    included = {}
    for a, b in includes:
        included.setdefault(a, set()).add(b)
    for c in all_cycles(included):
        steps = "; ".join(f"{a} -> {b} at {includes[(a, b)]}" for a, b in zip(c, c[1:]))
        first = includes[(c[0], c[1])]
        problems.append(f"{first}: includes form a cycle between folders: {steps}")
    return problems, count, len(targets)


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) >= 2 else 2
    root = argv[2] if len(argv) > 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems, count, libraries = check(argv[1], root)
    for p in problems:
        print(p)
    if problems:
        print(f"include check: {len(problems)} problem(s)")
        return 1
    print(f"include check: {count} includes across {libraries} targets follow the declared graph")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
