"""vlmtool as a support engineer uses it: stored names, the two scramblers, the message packs,
and a clear one-line error with a non-zero exit on bad input."""
import os
import subprocess
import sys
import tempfile
import unittest

VLMTOOL = os.environ.get("VLMTOOL", "vlmtool")
SOURCE_DIR = os.environ.get("VLM_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def tool(*args):
    return subprocess.run([VLMTOOL] + list(args), capture_output=True)


class VlmTool(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_stored_name_keeps_length_and_folder(self):
        r = tool("name", "save/Conf/EnvironmentOption.win32.xml")
        self.assertEqual(r.returncode, 0)
        name = r.stdout.decode().strip()
        self.assertTrue(name.startswith("save/Conf/"))
        self.assertEqual(len(name), len("save/Conf/EnvironmentOption.win32.xml"))
        self.assertNotIn(".", name[len("save/Conf/"):])

    def test_scramblers_round_trip(self):
        data = bytes(range(256)) * 3
        with open(self.path("plain"), "wb") as f:
            f.write(data)
        for key in ([], ["--key", "0x11223344"], ["--key", "305419896"]):
            with self.subTest(key=key):
                self.assertEqual(tool("scramble", *key, self.path("plain"), self.path("s")).returncode, 0)
                with open(self.path("s"), "rb") as f:
                    scrambled = f.read()
                self.assertNotEqual(scrambled, data)
                self.assertEqual(scrambled.count(0), data.count(0), "zero bytes stay")
                self.assertEqual(tool("unscramble", *key, self.path("s"), self.path("back")).returncode, 0)
                with open(self.path("back"), "rb") as f:
                    self.assertEqual(f.read(), data)

    def test_pack_build_and_dump(self):
        with open(self.path("src.txt"), "w", encoding="utf-8") as f:
            f.write("# test\n302663\tこれ以上のプレイヤーは登録出来ません。\n100\ta\\nb\n")
        self.assertEqual(tool("etp", "build", self.path("src.txt"), self.path("p.etp")).returncode, 0)
        r = tool("etp", "dump", self.path("p.etp"))
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stdout.decode("utf-8"), "100\ta\\nb\n302663\tこれ以上のプレイヤーは登録出来ません。\n")

    def test_the_programs_packs(self):
        pack = os.path.join(os.environ.get("VLM_BINARY_DIR", ""), "resources", "bin", "ETP_271.bin")
        r = tool("etp", "dump", pack)
        self.assertEqual(r.returncode, 0)
        lines = r.stdout.decode("utf-8").splitlines()
        self.assertEqual(len(lines), 1)
        self.assertTrue(lines[0].startswith("331953\tセーブファイルの読み込みに失敗しました。\\n"))

    def test_bad_input_fails_with_one_line(self):
        with open(self.path("junk"), "wb") as f:
            f.write(b"RIFF....")
        with open(self.path("bad.txt"), "w") as f:
            f.write("12 no tab\n")
        cases = [
            ("missing file", ["scramble", self.path("none"), self.path("x")], 1),
            ("bad key", ["scramble", "--key", "0x1ffffffff", self.path("junk"), self.path("x")], 1),
            ("not a pack", ["etp", "dump", self.path("junk")], 1),
            ("bad source", ["etp", "build", self.path("bad.txt"), self.path("x")], 1),
            ("usage", ["name"], 2),
            ("unknown command", ["frobnicate"], 2),
        ]
        for name, args, code in cases:
            with self.subTest(name):
                r = tool(*args)
                self.assertEqual(r.returncode, code, r.stderr)
                if code == 1:
                    self.assertEqual(len(r.stderr.decode().strip().splitlines()), 1, r.stderr)
                    self.assertTrue(r.stderr.startswith(b"vlmtool: "))


if __name__ == "__main__":
    unittest.main()
