#!/usr/bin/env python3
"""Holds the layering written in docs/architecture.md.

Reads the table under the heading "## Layering" (which folder may include which),
scans every #include "..." and #include <...> of the C++ sources in src/, tests/
and bench/, resolves each as the compiler does (a quoted name in the including
file's folder first, then the include roots: src/, the repository root,
resources/ and the generated folder), and prints file:line for each include that
  - names no folder ("Handles.h" instead of "base/Handles.h"), or names a file of
    this tree other than by its folder form,
  - is ambiguous: its name matches more than one file,
  - reaches a folder its own folder may not include (a climb back up the layers),
  - comes from a folder the table does not list.
Headers found in no root (the system's, GoogleTest's) and the files of resources/
and the generated folder are not ours to check.

With --link-graph (the file cmake/LinkGraph.cmake writes into a configured build
tree) it also holds the CMake link graph to the table: a target stands for the
folders of its sources, and each library it links must hold only files one of
those folders may include. A library without sources (an interface library)
stands for what it links. Exits 1 when it printed anything.

Usage: check-layers.py [--root DIR] [--doc FILE] [--generated DIR] [--link-graph FILE]
"""

import argparse
import fnmatch
import os
import re
import sys

SCANNED = ("src", "tests", "bench")
SOURCE_SUFFIXES = (".c", ".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
HEADING = re.compile(r"^##\s+Layering\s*$")
CELL_ITEM = re.compile(r"`([^`]+)`")
LINK_NAME = re.compile(r"[A-Za-z0-9_.+-]+(?:::[A-Za-z0-9_.+-]+)*")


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


def is_ours(path):
    """Whether a repository path lies in the scanned folders."""
    return path.split("/", 1)[0] in SCANNED


def source_files(root):
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


class Resolver:
    """Finds the files an include name may mean, in the compiler's order."""

    def __init__(self, root, generated, files):
        self.root = root
        # Include roots as (absolute folder, how a path below it is written).
        self.roots = [os.path.join(root, "src"), root, os.path.join(root, "resources")]
        if generated:
            self.roots.append(os.path.abspath(generated))
        self.by_name = {}
        for path in files:
            self.by_name.setdefault(os.path.basename(path), []).append(path)

    def label(self, full):
        """A repository path, or the absolute path of a file outside the repository."""
        rel = os.path.relpath(full, self.root).replace(os.sep, "/")
        return full if rel.startswith("../") else rel

    def matches(self, including, name, quoted):
        """Every file the name may mean, the one the compiler takes first."""
        folders = [os.path.join(self.root, os.path.dirname(including))] if quoted else []
        found = []
        for folder in folders + self.roots:
            full = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(full):
                label = self.label(full)
                if label not in found:
                    found.append(label)
        if "/" not in name:
            # A bare name may mean any file of that name here, compiled or not.
            found += [p for p in self.by_name.get(name, []) if p not in found]
        return found


def folder_form(path):
    """How an include names a file: src/ folders by their own name, the rest in full."""
    return path[len("src/"):] if path.startswith("src/") else path


def check_includes(root, rows, resolver, files, doc_name):
    faults = []
    for path in files:
        own_folder = os.path.dirname(path)
        allowed = rule_for(own_folder, rows)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quoted = match.group(1) is not None
                name = match.group(1) if quoted else match.group(2)
                shown = f'"{name}"' if quoted else f"<{name}>"
                where = f"{path}:{number}"
                found = resolver.matches(path, name, quoted)
                if not found:
                    if quoted and "/" in name:
                        faults.append(f"{where}: {shown} names no file of this tree")
                    continue  # a system header, or a generated one of an unconfigured tree
                if len(found) > 1:
                    faults.append(f"{where}: {shown} is ambiguous: it matches {', '.join(found)}")
                    continue
                target = found[0]
                if not is_ours(target):
                    continue
                if name != folder_form(target):
                    faults.append(f'{where}: {shown} names no folder (write "{folder_form(target)}")')
                if allowed is None:
                    faults.append(f"{where}: {own_folder} is not in the layering table of {doc_name}")
                elif not allows(allowed, own_folder, target):
                    faults.append(f"{where}: {own_folder} may not include {target} "
                                  f"(allowed: {', '.join(allowed) or 'nothing'})")
    return faults


def read_link_graph(root, graph_path):
    """{target: (CMakeLists.txt it was made in, [its files here], [link items], has sources)}."""
    graph = {}
    with open(graph_path, encoding="utf-8") as graph_file:
        for line in graph_file:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                continue
            name, _type, folder, sources, links = fields
            files = []
            for source in filter(None, sources.split(";")):
                if "$<" in source:
                    continue
                full = os.path.normpath(os.path.join(folder, source))
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                if not rel.startswith("../") and is_ours(rel) and rel.endswith(SOURCE_SUFFIXES):
                    files.append(rel)
            made_in = os.path.relpath(os.path.join(folder, "CMakeLists.txt"), root).replace(os.sep, "/")
            graph[name] = (made_in, files, [i for i in links.split(";") if i], bool(sources))
    return graph


def linked_targets(graph, items):
    """The targets of the graph that link items name, generator expressions included."""
    names = []
    for item in items:
        for name in LINK_NAME.findall(item):
            if name in graph and name not in names:
                names.append(name)
    return names


def carried_files(graph, library, seen=None):
    """The files of ours a library brings: its own, or for one without sources
    (an interface library) those of what it links."""
    seen = seen if seen is not None else set()
    if library in seen:
        return []
    seen.add(library)
    _made_in, files, links, has_sources = graph[library]
    if has_sources:
        return files
    carried = []
    for name in linked_targets(graph, links):
        carried += carried_files(graph, name, seen)
    return carried


def check_links(rows, graph, doc_name):
    faults = []
    for target, (made_in, files, links, _has_sources) in graph.items():
        folders = sorted({os.path.dirname(f) for f in files})
        if not folders:
            continue  # not ours (GoogleTest), or made of generated files alone
        rules = [(f, rule_for(f, rows)) for f in folders]
        if all(allowed is None for _f, allowed in rules):
            faults.append(f"{made_in}: target {target} ({', '.join(folders)}) is not in the "
                          f"layering table of {doc_name}")
            continue
        for library in linked_targets(graph, links):
            if library == target:
                continue
            brought = carried_files(graph, library)
            if any(allowed is not None and all(allows(allowed, f, b) for b in brought)
                   for f, allowed in rules):
                continue
            barred = sorted({os.path.dirname(b) for b in brought
                             if not any(allowed is not None and allows(allowed, f, b)
                                        for f, allowed in rules)})
            faults.append(f"{made_in}: target {target} ({', '.join(folders)}) links {library}, "
                          f"which brings {', '.join(barred)} it may not include")
    return faults


def check(root, doc_path, generated=None, link_graph=None):
    """The faults as 'file:line: text' lines."""
    rows = read_table(doc_path)
    doc_name = os.path.relpath(doc_path, root)
    files = list(source_files(root))
    resolver = Resolver(root, generated, files)
    faults = check_includes(root, rows, resolver, files, doc_name)
    if link_graph:
        faults += check_links(rows, read_link_graph(root, link_graph), doc_name)
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--doc", help="default: <root>/docs/architecture.md")
    parser.add_argument("--generated", help="the build tree's folder of generated headers")
    parser.add_argument("--link-graph", help="the link-graph.txt of a configured build tree")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    doc = args.doc or os.path.join(root, "docs", "architecture.md")
    faults = check(root, doc, args.generated, args.link_graph)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
