#!/usr/bin/env python3
"""scripts/check_includes.py on tiny trees: each fault is named by file and line."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_includes.py")

# Two libraries, "high" on "low", and a test binary on "high".
GRAPH = "low src/low\nhigh src/high low\nhigh_tests tests/high high\n"
FILES = {
    "src/low/low.h": "#pragma once\n",
    "src/low/low.cpp": '#include "low/low.h"\n',
    "src/high/high.h": '#include "low/low.h"\n',
    "src/high/high.cpp": '#include "high/high.h"\n#include "high.h"\n',
    "tests/high/fixture.h": '#include "low/low.h"\n',
    "tests/high/high_test.cpp": '#include "fixture.h"\n#include "high/high.h"\n',
}


def run(graph=GRAPH, changes=None):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**FILES, **(changes or {})}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        with open(os.path.join(root, "graph.txt"), "w") as f:
            f.write(graph)
        done = subprocess.run([sys.executable, CHECK, os.path.join(root, "graph.txt"), root],
                              capture_output=True, text=True)
        return done.returncode, done.stdout.replace(root + os.sep, "")


class CheckIncludesTest(unittest.TestCase):
    def test_a_tree_that_follows_its_graph_passes(self):
        code, out = run()
        self.assertEqual(code, 0, out)
        self.assertIn("follow the declared graph", out)

    def test_each_fault_fails_naming_file_and_line(self):
        cases = [
            ("an include running downwards, which also closes a cycle",
             GRAPH, {"src/low/low.cpp": '#include "low/low.h"\n#include "high/high.h"\n'},
             ['src/low/low.cpp:2: includes "high/high.h" of high, which low does not declare',
              "low -> high at src/low/low.cpp:2", "high -> low at src/high/high.h:1"]),
            ("a cycle in the declared graph itself",
             "low src/low high\nhigh src/high low\nhigh_tests tests/high high\n", {},
             ["graph.txt:2: declared dependencies form a cycle: high -> low -> high"]),
            ("a test including what its binary does not link",
             "low src/low\nhigh src/high low\nhigh_tests tests/high low\n", {},
             ['tests/high/high_test.cpp:2: includes "high/high.h" of high, which high_tests does not declare']),
            ("an include of no file",
             GRAPH, {"src/high/high.cpp": '#include "high/high.h"\n#include "low/gone.h"\n'},
             ['src/high/high.cpp:2: "low/gone.h" is no file of the tree']),
            ("a source folder without a library",
             GRAPH, {"src/stray/stray.cpp": '#include "low/low.h"\n'},
             ["src/stray/stray.cpp:1: src/stray is the folder of no library"]),
            ("a library including a test file",
             GRAPH, {"src/high/high.cpp": '#include "high/high.h"\n#include "../../tests/high/fixture.h"\n'},
             ["src/high/high.cpp:2: high includes the test file tests/high/fixture.h"]),
            ("a dependency on no library",
             "low src/low\nhigh src/high low lower\nhigh_tests tests/high high\n", {},
             ["graph.txt:2: high names an unknown library 'lower'"]),
        ]
        for name, graph, changes, expected in cases:
            with self.subTest(name):
                code, out = run(graph, changes)
                self.assertEqual(code, 1, out)
                for line in expected:
                    self.assertIn(line, out)

    def test_listed_exceptions_pass_until_no_longer_needed(self):
        upward = {"src/low/low.cpp": '#include "high/high.h"\n'}
        listed = {"scripts/include_exceptions.txt": "# waiting for a contract\nsrc/low/low.cpp high/high.h\n"}
        code, out = run(GRAPH, {**upward, **listed})
        self.assertEqual(code, 0, out)
        code, out = run(GRAPH, listed)
        self.assertEqual(code, 1, out)
        self.assertIn("scripts/include_exceptions.txt:2: src/low/low.cpp no longer includes high/high.h", out)


if __name__ == "__main__":
    unittest.main()
