#!/usr/bin/env python3
"""The layering check on small trees: a clean one passes, and each kind of fault
fails the run naming its file and line (or, for a link, its CMakeLists.txt), while
the allowed form of the same thing passes.

Usage: check_layers_test.py <tools/check-layers.py> [cmake]
(with cmake, the link graph also comes from a real configure of a planted project)
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None
CMAKE = None

TABLE = """# Architecture

## Layering

| Folder | May include |
|---|---|
| `src/base` | nothing else |
| `src/ui` | `src/base` |
| `src/forms` | `src/base`, `src/ui` |
| `src/saver` | `src/base`, `src/ui/Window.h` |
| `tests/support` | `src/base` |
| `tests/*` | `src/*`, `tests/support` |

## Next section

| `src/ui` | `src/forms` |
"""

# Each tree: its files besides the table (build/generated/ stands for the build
# tree's generated headers), and the faults expected (where and a word of the
# message), none for a tree that passes.
CLEAN = {
    "src/base/Handles.h": "#pragma once\n",
    "src/base/Handles.cpp": '#include "base/Handles.h"\n',
    "src/ui/Window.h": '#pragma once\n#include "base/Handles.h"\n#include <windows.h>\n',
    "src/ui/Window.cpp": '#include "ui/Window.h"\n#include "Generated.h"\n#include "Resources.h"\n',
    "src/forms/Main.cpp": '#include "ui/Window.h"\n#include "base/Handles.h"\n',
    "src/saver/Saver.cpp": '#include "ui/Window.h"\n',
    "tests/support/Files.h": '#include "base/Handles.h"\n',
    "tests/ui/WindowTest.cpp": '#include "ui/Window.h"\n#include "tests/support/Files.h"\n'
                               "#include <gtest/gtest.h>\n",
    "resources/Resources.h": "#define IDI_TRAY 1\n",
    "build/generated/Generated.h": "#define BUILT 1\n",
}

# The link graph of a configured tree, as cmake/LinkGraph.cmake writes it:
# target: (type, folder, sources, link items).
GRAPH = {
    "base": ("STATIC_LIBRARY", "src/base", "Handles.cpp", "user32"),
    "ui": ("STATIC_LIBRARY", "src/ui", "Window.cpp", "base;user32"),
    "forms": ("STATIC_LIBRARY", "src/forms", "Main.cpp", "base;ui;$<LINK_ONLY:shell32>"),
    "Program": ("EXECUTABLE", "src/forms", "main.cpp;../base/Handles.cpp;../../build/generated/V.rc",
                "forms"),
    "headers": ("INTERFACE_LIBRARY", "src/ui", "", ""),
    "saver": ("STATIC_LIBRARY", "src/saver", "Saver.cpp", "base;headers"),
    "support": ("STATIC_LIBRARY", "tests", "support/Files.cpp", "base;gtest"),
    "ui_tests": ("EXECUTABLE", "tests", "ui/WindowTest.cpp;support/FilesTest.cpp", "ui;forms;support;gtest"),
    "gtest": ("STATIC_LIBRARY", "/usr/src/googletest", "src/gtest-all.cc", ""),
}

CASES = [
    ("a clean tree", {}, {}, []),
    # Includes.
    ("a climbing include",
     {"src/ui/Window.cpp": '#include "ui/Window.h"\n// the form\n#include "forms/Main.h"\n',
      "src/forms/Main.h": "#pragma once\n"}, {},
     [("src/ui/Window.cpp:3", "may not include src/forms/Main.h")]),
    ("the bottom layer reaching up",
     {"src/base/Handles.cpp": '#include "base/Handles.h"\n#include "ui/Window.h"\n'}, {},
     [("src/base/Handles.cpp:2", "may not include src/ui/Window.h")]),
    ("a bare include of its own folder (which compiles)",
     {"src/base/Handles.cpp": '#include "Handles.h"\n'}, {},
     [("src/base/Handles.cpp:1", 'names no folder (write "base/Handles.h")')]),
    ("an include by a path from its own folder",
     {"src/ui/Window.cpp": '#include "../base/Handles.h"\n'}, {},
     [("src/ui/Window.cpp:1", 'names no folder (write "base/Handles.h")')]),
    ("a climb written without its folder",
     {"src/ui/Window.cpp": '#include "ui/Window.h"\n#include "Main.h"\n',
      "src/forms/Main.h": "#pragma once\n"}, {},
     [("src/ui/Window.cpp:2", 'names no folder (write "forms/Main.h")'),
      ("src/ui/Window.cpp:2", "may not include src/forms/Main.h")]),
    ("an include without its folder",
     {"src/forms/Main.cpp": '#include "Window.h"\n'}, {},
     [("src/forms/Main.cpp:1", 'names no folder (write "ui/Window.h")')]),
    ("an angle include of ours, allowed",
     {"src/forms/Main.cpp": "#include <ui/Window.h>\n#include <windows.h>\n"}, {}, []),
    ("an angle include climbing back",
     {"src/base/Handles.cpp": "#include <base/Handles.h>\n#  include <forms/Main.h>\n",
      "src/forms/Main.h": "#pragma once\n"}, {},
     [("src/base/Handles.cpp:2", "may not include src/forms/Main.h")]),
    ("an angle include of the tests' headers from the product",
     {"src/ui/Window.cpp": "#include <tests/support/Files.h>\n"}, {},
     [("src/ui/Window.cpp:1", "may not include tests/support/Files.h")]),
    ("a bare angle include of ours",
     {"src/forms/Main.cpp": "#include <Handles.h>\n"}, {},
     [("src/forms/Main.cpp:1", 'names no folder (write "base/Handles.h")')]),
    ("two files of one name, each included by its folder",
     {"src/ui/Names.h": "", "src/forms/Names.h": "",
      "tests/ui/WindowTest.cpp": '#include "ui/Names.h"\n#include "forms/Names.h"\n'}, {}, []),
    ("an ambiguous bare name",
     {"src/ui/Names.h": "", "src/forms/Names.h": "",
      "tests/ui/WindowTest.cpp": '#include "ui/Window.h"\n#include "Names.h"\n'}, {},
     [("tests/ui/WindowTest.cpp:2", "ambiguous: it matches src/forms/Names.h, src/ui/Names.h")]),
    ("a bare name that is a resource and a file of ours",
     {"src/forms/Resources.h": "", "src/ui/Window.cpp": '#include "Resources.h"\n'}, {},
     [("src/ui/Window.cpp:1", "ambiguous: it matches resources/Resources.h, src/forms/Resources.h")]),
    ("a bare name that is a generated header and a file of ours",
     {"src/base/Generated.h": ""}, {},
     [("src/ui/Window.cpp:2", "ambiguous: it matches build/generated/Generated.h, src/base/Generated.h")]),
    ("test support reaching the ui",
     {"tests/support/Files.h": '#include "base/Handles.h"\n  #  include "ui/Window.h"\n'}, {},
     [("tests/support/Files.h:2", "may not include src/ui/Window.h")]),
    ("a folder the table lacks",
     {"src/extra/Thing.cpp": '#include "base/Handles.h"\n'}, {},
     [("src/extra/Thing.cpp:1", "not in the layering table")]),
    ("a folder-form include of nothing",
     {"src/forms/Main.cpp": '#include "ui/Gone.h"\n'}, {},
     [("src/forms/Main.cpp:1", "names no file")]),
    # Links.
    ("a forbidden link",
     {}, {"base": ("STATIC_LIBRARY", "src/base", "Handles.cpp", "user32;ui")},
     [("src/base/CMakeLists.txt", "target base (src/base) links ui, which brings src/ui")]),
    ("a forbidden link in a generator expression",
     {}, {"ui": ("STATIC_LIBRARY", "src/ui", "Window.cpp", "base;$<$<CONFIG:Debug>:forms>")},
     [("src/ui/CMakeLists.txt", "target ui (src/ui) links forms, which brings src/forms")]),
    ("a forbidden link through an interface library",
     {}, {"headers": ("INTERFACE_LIBRARY", "src/ui", "", "forms")},
     [("src/saver/CMakeLists.txt", "target saver (src/saver) links headers, which brings src/forms")]),
    ("a link to a library of which one header is allowed",
     {}, {"saver": ("STATIC_LIBRARY", "src/saver", "Saver.cpp", "base;ui")},
     [("src/saver/CMakeLists.txt", "target saver (src/saver) links ui, which brings src/ui")]),
    ("test support linking the ui",
     {}, {"support": ("STATIC_LIBRARY", "tests", "support/Files.cpp", "base;ui")},
     [("tests/CMakeLists.txt", "target support (tests/support) links ui")]),
    ("a target of a folder the table lacks",
     {}, {"extra": ("STATIC_LIBRARY", "src/extra", "Thing.cpp", "base")},
     [("src/extra/CMakeLists.txt", "target extra (src/extra) is not in the layering table")]),
]


# A project as the product's CMakeLists.txt files make one: libraries in their
# folders, linked through an alias, and the link graph written at the end.
PROJECT = {
    "CMakeLists.txt": "cmake_minimum_required(VERSION 3.20)\nproject(planted LANGUAGES CXX)\n"
                      "foreach(d base ui forms)\n  add_subdirectory(src/${d})\nendforeach()\n"
                      "include(@REPO@/cmake/LinkGraph.cmake)\n"
                      "tarvel_write_link_graph(${CMAKE_BINARY_DIR}/link-graph.txt)\n",
    "src/base/CMakeLists.txt": "add_library(base STATIC Handles.cpp)\n",
    "src/ui/CMakeLists.txt": "add_library(ui STATIC Window.cpp)\n"
                             "target_link_libraries(ui PUBLIC base)\n"
                             "add_library(planted::ui ALIAS ui)\n",
    "src/forms/CMakeLists.txt": "add_library(forms STATIC Main.cpp)\n"
                                "target_link_libraries(forms PRIVATE base planted::ui)\n",
}


def write_tree(root, files):
    os.makedirs(os.path.join(root, "docs"), exist_ok=True)
    with open(os.path.join(root, "docs", "architecture.md"), "w", encoding="utf-8") as doc:
        doc.write(TABLE)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def configure(root):
    """The link graph a real configure of the planted project writes."""
    repo = os.path.dirname(os.path.dirname(os.path.abspath(CHECK)))
    build = os.path.join(root, "build", "tree")
    done = subprocess.run([CMAKE, "-S", root, "-B", build, "-G", "Unix Makefiles",
                           "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(
                               repo, "cmake", "toolchain-x86_64-w64-mingw32.cmake")],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("the planted project does not configure:\n" + done.stdout + done.stderr)
    return os.path.join(build, "link-graph.txt")


def run_check(files, graph=None, *extra):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        args = ["--root", root, "--generated", os.path.join(root, "build", "generated")]
        if graph == "configure":
            args += ["--link-graph", configure(root)]
        elif graph is not None:
            graph_path = os.path.join(root, "build", "link-graph.txt")
            with open(graph_path, "w", encoding="utf-8") as f:
                for name, (kind, folder, sources, links) in graph.items():
                    f.write(f"{name}\t{kind}\t{os.path.join(root, folder)}\t{sources}\t{links}\n")
            args += ["--link-graph", graph_path]
        done = subprocess.run([sys.executable, CHECK, *args, *extra],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout.splitlines(), done.stderr


class LayeringCheck(unittest.TestCase):
    def test_cases(self):
        for what, changes, graph_changes, expected in CASES:
            with self.subTest(what):
                code, lines, errors = run_check({**CLEAN, **changes}, {**GRAPH, **graph_changes})
                self.assertEqual(len(lines), len(expected), "\n".join(lines) + errors)
                for (where, words), line in zip(expected, lines):
                    self.assertTrue(line.startswith(where + ":"), line)
                    self.assertIn(words, line)
                self.assertEqual(code, 1 if expected else 0, "\n".join(lines) + errors)

    def test_the_graph_a_configure_writes(self):
        if not CMAKE:
            self.skipTest("no cmake given")
        repo = os.path.dirname(os.path.dirname(os.path.abspath(CHECK)))
        project = {path: text.replace("@REPO@", repo) for path, text in PROJECT.items()}
        cases = [
            ("the product's links", {}, []),
            ("the bottom layer linking the ui through its alias",
             {"src/base/CMakeLists.txt": "add_library(base STATIC Handles.cpp)\n"
                                         "target_link_libraries(base PRIVATE planted::ui)\n"},
             [("src/base/CMakeLists.txt", "target base (src/base) links ui, which brings src/ui")]),
            ("the ui linking the forms for a debug build alone",
             {"src/ui/CMakeLists.txt": PROJECT["src/ui/CMakeLists.txt"] +
              "target_link_libraries(ui INTERFACE $<$<CONFIG:Debug>:forms>)\n"},
             [("src/ui/CMakeLists.txt", "target ui (src/ui) links forms, which brings src/forms")]),
        ]
        for what, changes, expected in cases:
            with self.subTest(what):
                code, lines, errors = run_check({**CLEAN, **project, **changes}, "configure")
                self.assertEqual(len(lines), len(expected), "\n".join(lines) + errors)
                for (where, words), line in zip(expected, lines):
                    self.assertTrue(line.startswith(where + ":"), line)
                    self.assertIn(words, line)
                self.assertEqual(code, 1 if expected else 0, "\n".join(lines) + errors)

    def test_bare_includes_are_no_longer_let_through(self):
        tree = {**CLEAN, "src/base/Handles.cpp": '#include "Handles.h"\n'}
        code, lines, _ = run_check(tree)
        self.assertEqual(code, 1)
        self.assertEqual(len(lines), 1, lines)
        code, lines, errors = run_check(tree, None, "--allow-bare")
        self.assertEqual(code, 2, "the option that let bare includes through is gone")
        self.assertIn("--allow-bare", errors)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        CMAKE = sys.argv.pop(1)
    unittest.main()
