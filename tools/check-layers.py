#!/usr/bin/env python3
"""Holds the layering written in docs/architecture.md.

Reads the table under the heading "## Layering" (which folder may include which),
scans every #include "..." of the C++ sources in src/, tests/ and bench/, and
prints file:line for each include that
  - names no folder ("Handles.h" instead of "base/Handles.h"),
  - reaches a folder its own folder may not include (a climb back up the layers),
  - comes from a folder the table does not list.
Includes of files outside the scanned folders (generated headers, resources) are
not ours to check. Exits 1 when it printed anything.

Usage: check-layers.py [--root DIR] [--doc FILE] [--allow-bare]
"""

import argparse
import fnmatch
import os
import re
import sys

SCANNED = ("src", "tests", "bench")
SOURCE_SUFFIXES = (".c", ".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
HEADING = re.compile(r"^##\s+Layering\s*$")
CELL_ITEM = re.compile(r"`([^`]+)`")


def read_table(doc_path):
    """The table's rows as (folder pattern, [allowed targets]), in order."""
    with open(doc_path, encoding="utf-8") as doc:
        lines = doc.read().splitlines()
    start = next((i for i, line in enumerate(lines) if HEADING.match(line)), None)
    if start is None:
        raise SystemExit(f"{doc_path}: no '## Layering' section")
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            if rows:
                break  # the table has ended
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2:
            continue
        folder = CELL_ITEM.findall(cells[0])
        if len(folder) != 1:
            continue  # the header and its rule
        rows.append((folder[0].rstrip("/"), CELL_ITEM.findall(cells[1])))
    if not rows:
        raise SystemExit(f"{doc_path}: the '## Layering' section holds no table rows")
    return rows


def rule_for(folder, rows):
    """The allowed targets of the first row whose pattern matches the folder."""
    for pattern, allowed in rows:
        if fnmatch.fnmatchcase(folder, pattern):
            return allowed
    return None


def allows(allowed, own_folder, target_file):
    """Whether a file of own_folder may include target_file (repository paths)."""
    target_folder = os.path.dirname(target_file)
    if target_folder == own_folder:
        return True
    for item in allowed:
        item = item.rstrip("/")
        if fnmatch.fnmatchcase(target_file, item) or fnmatch.fnmatchcase(target_folder, item):
            return True
    return False


def source_files(root):
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, name, by_name):
    """(repository path, names its folder) of an include, or (None, _) when not ours."""
    if "/" in name:
        for base in ("src", "."):
            candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(root, candidate)):
                return candidate, True
        return None, True
    found = by_name.get(name, [])
    return (found[0] if len(found) == 1 else None), False


def check(root, doc_path, allow_bare=False):
    """The faults as 'file:line: text' lines."""
    rows = read_table(doc_path)
    files = list(source_files(root))
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    faults = []
    for path in files:
        own_folder = os.path.dirname(path)
        allowed = rule_for(own_folder, rows)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                target, named = resolve(root, name, by_name)
                if target is None:
                    if named:
                        faults.append(f'{path}:{number}: "{name}" names no file of this tree')
                    continue
                if not named and not allow_bare:
                    faults.append(f'{path}:{number}: "{name}" names no folder '
                                  f'(write "{folder_form(target)}")')
                if allowed is None:
                    faults.append(f"{path}:{number}: {own_folder} is not in the layering "
                                  f"table of {os.path.relpath(doc_path, root)}")
                elif not allows(allowed, own_folder, target):
                    faults.append(f"{path}:{number}: {own_folder} may not include {target} "
                                  f"(allowed: {', '.join(allowed) or 'nothing'})")
    return faults


def folder_form(path):
    """How an include names a file: src/ folders by their own name, the rest in full."""
    return path[len("src/"):] if path.startswith("src/") else path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--doc", help="default: <root>/docs/architecture.md")
    parser.add_argument("--allow-bare", action="store_true",
                        help="accept includes that name no folder (the layering still holds)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    doc = args.doc or os.path.join(root, "docs", "architecture.md")
    faults = check(root, doc, args.allow_bare)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
