"""A full disk under Wine: the launcher's own save of a configuration file (run through vlmtool.exe
wincheck) onto a small file system mounted where the file lives. The old file stays whole, no
temporary file is left beside it, and the player is told. Needs the right to mount (root); skipped
where the machine does not allow it."""
import os
import subprocess
import sys
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "wine"))
sys.path.insert(0, HERE)
import vlmwine  # noqa: E402
from road import Road  # noqa: E402

ENV = "EnvironmentOption.win32.xml"


def can_mount():
    return os.geteuid() == 0 and os.path.exists("/bin/mount")


@unittest.skipUnless(can_mount(), "mounting a small file system needs root")
class FullDisk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        cls.road = Road(cls.wine)
        cls.conf = os.path.join(cls.road.title_folder(), "save", "Conf")
        os.makedirs(cls.conf, exist_ok=True)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0777", "tmpfs", cls.conf],
                           capture_output=True, text=True)
        if r.returncode != 0:
            cls.wine.close()
            raise unittest.SkipTest("cannot mount a small file system here: " + r.stderr.strip())

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["umount", "-l", cls.conf], capture_output=True)
        cls.wine.close()

    def test_save_on_a_full_disk_keeps_the_old_file_and_tells_the_player(self):
        r = self.wine.run("vlmtool.exe", "wincheck", "env-save")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        stored = os.path.join(self.conf, self.road.stored_name(ENV))
        old = vlmwine.read_bytes(stored)
        # Fill the file system to its last byte.
        with open(os.path.join(self.conf, "filler"), "wb", buffering=0) as f:
            for size in (4096, 256, 1):
                try:
                    while True:
                        f.write(b"\0" * size)
                except OSError:
                    pass
        before = sorted(os.listdir(self.conf))

        result = {}
        run = threading.Thread(target=lambda: result.update(
            r=self.wine.run("vlmtool.exe", "wincheck", "env-save", "--set", "VSync=Disable", timeout=120)))
        run.start()
        box = self.wine.read_box(timeout=60, shot="full-disk-box")
        run.join(120)
        self.assertIsNotNone(box, "no message about the failed write")
        self.assertTrue(box["text"].startswith("ファイルを書き込めませんでした。"), box)
        self.assertNotEqual(result["r"].returncode, 0, "a failed save reported as done")
        self.assertEqual(vlmwine.read_bytes(stored), old)
        self.assertEqual(sorted(os.listdir(self.conf)), before, "a temporary file was left")


if __name__ == "__main__":
    unittest.main()
