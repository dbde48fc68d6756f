#!/usr/bin/env python3
"""The layering check on small trees: a clean one passes, and each kind of fault
fails the run naming its file and line.

Usage: check_layers_test.py <tools/check-layers.py>
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

TABLE = """# Architecture

## Layering

| Folder | May include |
|---|---|
| `src/base` | nothing else |
| `src/ui` | `src/base` |
| `src/forms` | `src/base`, `src/ui` |
| `tests/support` | `src/base` |
| `tests/*` | `src/*`, `tests/support` |

## Next section

| `src/ui` | `src/forms` |
"""

# Each tree: its files besides the table, and the faults expected (file:line and a
# word of the message), none for a tree that passes.
CLEAN = {
    "src/base/Handles.h": "#pragma once\n",
    "src/base/Handles.cpp": '#include "base/Handles.h"\n',
    "src/ui/Window.h": '#pragma once\n#include "base/Handles.h"\n#include <windows.h>\n',
    "src/ui/Window.cpp": '#include "ui/Window.h"\n#include "Generated.h"\n',
    "src/forms/Main.cpp": '#include "ui/Window.h"\n#include "base/Handles.h"\n',
    "tests/support/Files.h": '#include "base/Handles.h"\n',
    "tests/ui/WindowTest.cpp": '#include "ui/Window.h"\n#include "tests/support/Files.h"\n',
}
CASES = [
    ("a clean tree", {}, []),
    ("a climbing include",
     {"src/ui/Window.cpp": '#include "ui/Window.h"\n// the form\n#include "forms/Main.h"\n',
      "src/forms/Main.h": "#pragma once\n"},
     [("src/ui/Window.cpp:3", "may not include src/forms/Main.h")]),
    ("the bottom layer reaching up",
     {"src/base/Handles.cpp": '#include "base/Handles.h"\n#include "ui/Window.h"\n'},
     [("src/base/Handles.cpp:2", "may not include src/ui/Window.h")]),
    ("a climb written without its folder",
     {"src/ui/Window.cpp": '#include "ui/Window.h"\n#include "Main.h"\n',
      "src/forms/Main.h": "#pragma once\n"},
     [("src/ui/Window.cpp:2", 'names no folder (write "forms/Main.h")'),
      ("src/ui/Window.cpp:2", "may not include src/forms/Main.h")]),
    ("an include without its folder",
     {"src/forms/Main.cpp": '#include "Window.h"\n'},
     [("src/forms/Main.cpp:1", 'names no folder (write "ui/Window.h")')]),
    ("test support reaching the ui",
     {"tests/support/Files.h": '#include "base/Handles.h"\n  #  include "ui/Window.h"\n'},
     [("tests/support/Files.h:2", "may not include src/ui/Window.h")]),
    ("a folder the table lacks",
     {"src/extra/Thing.cpp": '#include "base/Handles.h"\n'},
     [("src/extra/Thing.cpp:1", "not in the layering table")]),
    ("a folder-form include of nothing",
     {"src/forms/Main.cpp": '#include "ui/Gone.h"\n'},
     [("src/forms/Main.cpp:1", "names no file")]),
]


def run_check(files, *extra):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "architecture.md"), "w", encoding="utf-8") as doc:
            doc.write(TABLE)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root, *extra],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout.splitlines()


class LayeringCheck(unittest.TestCase):
    def test_cases(self):
        for what, changes, expected in CASES:
            with self.subTest(what):
                code, lines = run_check({**CLEAN, **changes})
                self.assertEqual(len(lines), len(expected), "\n".join(lines))
                for (where, words), line in zip(expected, lines):
                    self.assertTrue(line.startswith(where + ":"), line)
                    self.assertIn(words, line)
                self.assertEqual(code, 1 if expected else 0, "\n".join(lines))

    def test_bare_includes_may_be_let_through_but_not_climbs(self):
        tree = {**CLEAN, "src/forms/Main.cpp": '#include "Window.h"\n',
                "src/ui/Window.cpp": '#include "Main.h"\n', "src/forms/Main.h": ""}
        code, lines = run_check(tree, "--allow-bare")
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["src/ui/Window.cpp:1: src/ui may not include src/forms/Main.h "
                                 "(allowed: src/base)"])


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
