#!/usr/bin/python3
"""Checks that the platform layer's folders include one another without a circle.

Reads every `#include "platform/..."` line under src/ and fails, naming the circle, if a file
or a folder of src/platform reaches itself again through them.
"""
import pathlib
import re
import sys

SOURCE = pathlib.Path(sys.argv[1])
INCLUDE = re.compile(r'^\s*#\s*include\s+"(platform/[^"]+)"', re.MULTILINE)


def folder(path):
    parts = pathlib.PurePath(path).parts
    return parts[1] if len(parts) > 2 and parts[0] == "platform" else None


def circle(graph):
    """A circle of the graph as a list of its nodes, or None."""
    done, path = set(), []

    def visit(node):
        if node in path:
            return path[path.index(node):] + [node]
        if node in done:
            return None
        path.append(node)
        for target in sorted(graph.get(node, ())):
            found = visit(target)
            if found:
                return found
        path.pop()
        done.add(node)
        return None

    for node in sorted(graph):
        found = visit(node)
        if found:
            return found
    return None


files, folders = {}, {}
for path in sorted(SOURCE.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    name = path.relative_to(SOURCE).as_posix()
    targets = INCLUDE.findall(path.read_text(encoding="utf-8"))
    files[name] = set(targets)
    for target in targets:
        if folder(name) and folder(target) and folder(name) != folder(target):
            folders.setdefault(folder(name), set()).add(folder(target))

failed = False
for kind, graph in (("files", files), ("folders", folders)):
    found = circle(graph)
    if found:
        print(f"{kind} include one another in a circle: {' -> '.join(found)}")
        failed = True
for source, targets in sorted(folders.items()):
    print(f"{source} uses {', '.join(sorted(targets))}")
sys.exit(1 if failed else 0)
