"""Configuration files of an older game version (6.3.0) under "My Games" come out of a launcher
start in the current versions, the user is told that resolutions were removed, and the flags are
left for the configuration tool."""
import glob
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "wine"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "fixtures", "config-6.3.0"))
import layout  # noqa: E402
import vlmwine  # noqa: E402

VLMTOOL = os.path.join(vlmwine.SOURCE_DIR, "build", "host", "tools", "vlmtool", "vlmtool")


def stored(folder, logical):
    out = subprocess.run([VLMTOOL, "name", logical], capture_output=True, text=True, check=True).stdout.strip()
    return os.path.join(folder, out)


def show(path):
    return subprocess.run([VLMTOOL, "config", "show", path], capture_output=True, text=True, check=True).stdout


class OldConfiguration(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(service=True)
        docs = os.path.join(cls.wine.prefix, "drive_c", "users", cls.wine.user, "Documents")
        cls.title = os.path.join(docs, "My Games", "VALMORA")
        layout.lay_out(cls.title)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def test_files_are_migrated_and_the_user_is_told(self):
        conf = os.path.join(self.title, "save", "Conf")
        self.assertIn('"6.3.0"', show(stored(conf, "EnvironmentOption.win32.xml")))
        launcher = self.wine.start_after_game()
        box = self.wine.read_box(timeout=60, shot="migration-notice")
        self.assertIsNotNone(box)
        self.assertEqual(box["text"], vlmwine.catalogue_text(316928))
        self.assertEqual(box["caption"], vlmwine.catalogue_text(302690))
        hwnd = self.wine.wait_main_window()
        self.assertIsNotNone(hwnd, "the main window opens after the notice")
        self.wine.driver("send", hwnd, "0x10", "0", "0")
        launcher.wait(60)

        with open(os.path.join(self.title, "work", "config_tool.ini"), encoding="ascii") as f:
            ini = f.read()
        self.assertIn("[Announce]", ini)
        flags = int(ini.split("DispUpdateInfo=")[1].split()[0])
        self.assertTrue(flags & 0x40 and flags & 0x01, ini)
        env = show(stored(conf, "EnvironmentOption.win32.xml"))
        self.assertIn('"7.0.0"', env)
        self.assertNotIn('"6.3.0"', env)
        self.assertTrue(os.path.exists(stored(os.path.join(self.title, "save", "OfflineConf"), "KeyConfigFile.xml")))


if __name__ == "__main__":
    unittest.main()
