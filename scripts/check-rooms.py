#!/usr/bin/env python3
"""Fails when a room of src/ includes a room above it.

The allowed order is the "Room order:" line of docs/architecture.md (bottom first, rooms separated
by "<"). A file belongs to the deepest listed folder that holds it (src/ui/framework/X.cpp is in
ui/framework, src/ui/ResourceIds.h in ui); an include line "room/..." names the room the same way.
A room may include itself and every room before it in the order. Includes of things that are not
rooms (the generated deployment header, a file beside the includer, system headers) are left alone.

  check-rooms.py [--root DIR]     exit 0: clean; 1: upward includes (listed); 2: order unreadable
"""
import argparse
import os
import re
import sys

ORDER_LINE = re.compile(r"^Room order:\s*(.+?)\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inl")


def read_order(doc_path):
    """The rooms bottom first, from the document's "Room order:" line."""
    with open(doc_path, encoding="utf-8") as f:
        lines = [m.group(1) for m in (ORDER_LINE.match(l.rstrip("\n")) for l in f) if m]
    if len(lines) != 1:
        raise ValueError(f"{doc_path}: expected exactly one 'Room order:' line, found {len(lines)}")
    rooms = [r.strip().strip("`") for r in lines[0].split("<")]
    if any(not r for r in rooms) or len(set(rooms)) != len(rooms):
        raise ValueError(f"{doc_path}: the room order has an empty or repeated room: {lines[0]}")
    return rooms


def room_of(rel_path, rooms):
    """The room of a path below src/ (or of an include path), or None when it is no room."""
    parts = rel_path.replace("\\", "/").split("/")
    for depth in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:depth])
        if candidate in rooms:
            return candidate
    return None


def check(root):
    rooms = read_order(os.path.join(root, "docs", "architecture.md"))
    rank = {r: i for i, r in enumerate(rooms)}
    src = os.path.join(root, "src")
    problems = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            own = room_of(rel, rooms)
            if own is None:
                problems.append(f"src/{rel}: its folder is not in the room order of docs/architecture.md")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = room_of(m.group(1), rooms)
                    if target is not None and rank[target] > rank[own]:
                        problems.append(f"src/{rel}:{number}: room {own} includes {m.group(1)} of room {target} above it")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    try:
        problems = check(os.path.abspath(args.root))
    except (OSError, ValueError) as e:
        print(f"check-rooms: {e}", file=sys.stderr)
        return 2
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-rooms: {len(problems)} include(s) against the room order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
