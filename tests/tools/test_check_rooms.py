"""The room order check: the project's own tree keeps the order, and made-up trees show that an
upward include, a folder missing from the order and an unreadable order each fail."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get("VLM_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE_DIR, "scripts", "check-rooms.py")

DOC = "# rooms\n\nRoom order: base < core < ui < ui/framework < app\n"


def run(root):
    return subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)


class RoomOrder(unittest.TestCase):
    def test_project_tree_keeps_the_order(self):
        r = run(SOURCE_DIR)
        self.assertEqual(r.returncode, 0, r.stderr)

    def tree(self, files, doc=DOC):
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        os.makedirs(os.path.join(d.name, "docs"))
        if doc is not None:
            with open(os.path.join(d.name, "docs", "architecture.md"), "w") as f:
                f.write(doc)
        for rel, text in files.items():
            path = os.path.join(d.name, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return d.name

    def test_made_up_trees(self):
        cases = [
            # (what, files, exit code, text the report must name)
            ("downward and own includes", {"app/A.cpp": '#include "app/A.h"\n#include "core/P.h"\n#include "ui/framework/W.h"\n',
                                           "core/P.cpp": '#include "core/P.h"\n#include "base/U.h"\n#include <string>\n'}, 0, ""),
            ("not a room", {"core/P.cpp": '#include "vlm_deploy.h"\n#include "nlohmann/json.hpp"\n#include "Beside.h"\n'}, 0, ""),
            ("upward include", {"core/P.cpp": '#include "core/P.h"\n#include "app/A.h"\n'}, 1, "src/core/P.cpp:2"),
            ("upward include on the last line, no line end", {"base/U.h": '#pragma once\n#include "core/P.h"'}, 1, "src/base/U.h:2"),
            ("spaced directive", {"base/U.h": '  #  include  "app/A.h"\n'}, 1, "src/base/U.h:1"),
            ("deepest folder decides", {"ui/R.h": '#include "ui/framework/W.h"\n'}, 1, "room ui includes ui/framework/W.h"),
            ("sub-room reaches above", {"ui/framework/W.cpp": '#include "app/A.h"\n'}, 1, "room ui/framework includes app/A.h"),
            ("folder missing from the order", {"extra/X.cpp": "int x;\n"}, 1, "src/extra/X.cpp: its folder is not in the room order"),
        ]
        for what, files, code, text in cases:
            with self.subTest(what):
                r = run(self.tree(files))
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertIn(text, r.stderr)

    def test_unreadable_order(self):
        for what, doc in [("no document", None), ("no order line", "# rooms\n"),
                          ("two order lines", DOC + "Room order: base < app\n"),
                          ("repeated room", "Room order: base < core < base\n"),
                          ("empty room", "Room order: base <  < app\n")]:
            with self.subTest(what):
                r = run(self.tree({"base/U.h": "#pragma once\n"}, doc))
                self.assertEqual(r.returncode, 2, r.stderr)


if __name__ == "__main__":
    unittest.main()
