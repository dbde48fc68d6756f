#!/usr/bin/env python3
"""One-shot rewrite: every include names its folder.

Rewrites each bare #include "X.h" in the C++ sources under src/, tests/ and bench/
to the folder form that tools/check-layers.py asks for ("base/Handles.h" for a
file of src/base, "tests/support/Files.h" for the tests' own headers), and points
the include directories of the CMake files there at the roots those names start
from (src/ and the repository). Includes that name no file of the tree (generated
headers, resources/) stay as they are.

Safe to run again, also on a tree with new files: what is in folder form already
is left alone, and a name found twice in the tree is reported, not guessed.
Exits 1 when a name was ambiguous.

Usage: name-include-folders.py [--root DIR] [--dry-run]
"""

import argparse
import os
import re
import sys

SCANNED = ("src", "tests", "bench")
SOURCE_SUFFIXES = (".c", ".cpp", ".h")
INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"/\\]+)(".*)$')
INCLUDE_DIRS = re.compile(r"target_include_directories\s*\((.*?)\)", re.S)
DIR_TOKEN = re.compile(r"\$\{(CMAKE_CURRENT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}((?:/[\w.+-]+)*)")


def tree_files(root, suffixes):
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(suffixes):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def folder_form(path):
    return path[len("src/"):] if path.startswith("src/") else path


QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def sort_include_runs(before, after):
    """Sorts each run of adjacent quoted includes that the rewrite changed, so the
    folder names keep the usual order."""
    out, i = list(after), 0
    while i < len(out):
        if not QUOTED.match(out[i]):
            i += 1
            continue
        j = i
        while j < len(out) and QUOTED.match(out[j]):
            j += 1
        if out[i:j] != before[i:j]:
            out[i:j] = sorted(out[i:j], key=lambda line: QUOTED.match(line).group(1))
        i = j
    return out


def rewrite_sources(root, dry_run):
    files = list(tree_files(root, SOURCE_SUFFIXES))
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    changed, ambiguous = 0, []
    for path in files:
        full = os.path.join(root, path)
        with open(full, encoding="utf-8", newline="") as f:
            lines = f.read().splitlines(keepends=True)
        out = []
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            found = by_name.get(match.group(2), []) if match else []
            if len(found) == 1:
                line = match.group(1) + folder_form(found[0]) + match.group(3) + \
                    line[len(line.rstrip("\r\n")):]
            elif len(found) > 1:
                ambiguous.append(f"{path}:{number}: \"{match.group(2)}\" is "
                                 + " and ".join(found))
            out.append(line)
        out = sort_include_runs(lines, out)
        if out != lines:
            changed += 1
            if not dry_run:
                with open(full, "w", encoding="utf-8", newline="") as f:
                    f.write("".join(out))
    return changed, ambiguous


def include_root(folder):
    """The CMake token for the root an include directory of ours becomes, or None."""
    parts = folder.split("/")
    if parts[0] == "src" and len(parts) >= 2:
        return "${CMAKE_SOURCE_DIR}/src"
    if parts[0] in ("tests", "bench"):
        return "${CMAKE_SOURCE_DIR}"
    return None


def rewrite_cmake(root, dry_run):
    changed = 0
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            for name in files:
                if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                    continue
                full = os.path.join(folder, name)
                here = os.path.relpath(folder, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", newline="") as f:
                    text = f.read()

                def token(m):
                    base = here if m.group(1) == "CMAKE_CURRENT_SOURCE_DIR" else ""
                    target = os.path.normpath(os.path.join(base, m.group(2).lstrip("/")) or ".")
                    target = target.replace(os.sep, "/")
                    # Only a source folder of ours, never resources/ or the generated headers.
                    if not os.path.isdir(os.path.join(root, target)) or target == "src":
                        return m.group(0)
                    return include_root(target) or m.group(0)

                def call(m):
                    return m.group(0).replace(m.group(1), DIR_TOKEN.sub(token, m.group(1)))

                new = INCLUDE_DIRS.sub(call, text)
                if new != text:
                    changed += 1
                    if not dry_run:
                        with open(full, "w", encoding="utf-8", newline="") as f:
                            f.write(new)
    return changed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--dry-run", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    sources, ambiguous = rewrite_sources(root, args.dry_run)
    cmake = rewrite_cmake(root, args.dry_run)
    print(f"{sources} source files and {cmake} CMake files rewritten")
    for line in ambiguous:
        print(line)
    return 1 if ambiguous else 0


if __name__ == "__main__":
    sys.exit(main())
