"""The launcher as a whole under Wine: many launchers started at once, and a launcher killed
while it rewrites the game's configuration files."""
import glob
import os
import shutil
import subprocess
import sys
import time
import unittest
from xml.etree import ElementTree

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "wine"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "fixtures", "config-6.3.0"))
import layout  # noqa: E402
import vlmwine  # noqa: E402

ALREADY_RUNNING = 302686


class ManyLaunchersAtOnce(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(service=True)
        # A quick update: the first launcher reaches ready mode while the others are refused.
        with open(os.path.join(cls.wine.launcher_dir, "vlmBoot.scenario"), "w", encoding="utf-8") as f:
            f.write("sleep 500\npost 0xc35 1 0\n")

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def test_eight_launchers_one_window(self):
        tokens = [self.wine.token() for _ in range(8)]
        launchers = [self.wine.start("VLMLauncher.exe", "-StartupToken=" + t) for t in tokens]
        texts = []
        refused = []
        deadline = time.monotonic() + 180
        while len(refused) < 7 and time.monotonic() < deadline:
            box = self.wine.read_box(timeout=10)
            if box is None:
                continue
            texts.append(box["text"])  # the first launcher's end-of-update notice comes in between
            if box["text"] == vlmwine.catalogue_text(ALREADY_RUNNING):
                refused.append(box["text"])
        self.assertEqual(len(refused), 7, texts)
        codes = []
        for p in launchers:
            try:
                codes.append(p.wait(30))
            except subprocess.TimeoutExpired:
                codes.append(None)
        self.assertEqual(codes.count(None), 1, codes)  # the one with the window still runs
        self.assertTrue(all(c in (9, 10) for c in codes if c is not None), codes)
        code, lines = self.wine.driver("windows")
        windows = [l for l in lines if "\tVLMLauncher.MainWindow\t" in l]
        self.assertEqual(len(windows), 1, windows)
        self.wine.screenshot("eight-launchers-one-window")
        self.wine.driver("send", windows[0].split("\t")[0], "0x10", "0", "0")


class KilledWhileWritingConfiguration(unittest.TestCase):
    """Start-up rewrites the old files; a launcher killed at any moment leaves each file whole:
    as it was, as the finished rewrite makes it, or as one of the rewrite's complete steps left it
    (the upgrade writes a file once per step), from which the next start finishes the rewrite."""

    FILES = ["EnvironmentOption.win32.xml", "KeyConfigFile.xml", "PadButtonCaption.win32.xml"]

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        docs = os.path.join(cls.wine.prefix, "drive_c", "users", cls.wine.user, "Documents")
        cls.title = os.path.join(docs, "My Games", "VALMORA")
        vlmtool = os.path.join(vlmwine.SOURCE_DIR, "build", "host", "tools", "vlmtool", "vlmtool")
        cls.stored = {n: subprocess.run([vlmtool, "name", n], capture_output=True, text=True).stdout.strip()
                      for n in cls.FILES}

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def snapshot(self):
        out = {}
        for sub in ("save/Conf", "save/OfflineConf"):
            for logical, name in self.stored.items():
                path = os.path.join(self.title, sub, name)
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        out[(sub, logical)] = f.read()
        return out

    def fresh_old_files(self):
        shutil.rmtree(self.title, ignore_errors=True)
        layout.lay_out(self.title)
        return self.snapshot()

    def run_launcher(self, kill_after=None):
        quiet = {"QWMPB7XNLHVS": "1"}
        p = self.wine.start_after_game(env=quiet)
        if kill_after is None:
            code, lines = self.wine.driver("wait-window", "VLMLauncher.MainWindow", "--timeout", "60", timeout=90)
            self.wine.driver("send", lines[0].strip(), "0x10", "0", "0")
            p.wait(60)
        else:
            time.sleep(kill_after)
            subprocess.run(["wineserver", "-k"], env=self.wine.env, capture_output=True, timeout=60)
            p.wait(60)

    def whole_document(self, data):
        """The bytes are a complete XML document, as stored or unscrambled."""
        try:
            ElementTree.fromstring(data)
            return True
        except ElementTree.ParseError:
            vlmtool = os.path.join(vlmwine.SOURCE_DIR, "build", "host", "tools", "vlmtool", "vlmtool")
            src, dst = os.path.join(self.wine.root, "stored.bin"), os.path.join(self.wine.root, "plain.xml")
            with open(src, "wb") as f:
                f.write(data)
            subprocess.run([vlmtool, "unscramble", src, dst], check=True, capture_output=True)
            with open(dst, "rb") as f:
                data = f.read()
        try:
            ElementTree.fromstring(data)
            return True
        except ElementTree.ParseError:
            return False

    def test_files_are_old_or_new_never_half(self):
        old = self.fresh_old_files()
        self.run_launcher()
        new = self.snapshot()
        self.assertNotEqual(old, new, "the start rewrites the old files")
        for delay in (0.4, 0.8, 1.2, 1.6, 2.0, 2.5, 3.0, 4.0):
            with self.subTest(kill_after=delay):
                self.fresh_old_files()
                self.run_launcher(kill_after=delay)
                after = self.snapshot()
                for key, data in after.items():
                    if data not in (old.get(key), new.get(key)):
                        self.assertTrue(self.whole_document(data), "%s is half written" % (key,))
                for key in old:
                    self.assertIn(key, after, "%s disappeared" % (key,))
                if any(data not in (old.get(key), new.get(key)) for key, data in after.items()):
                    # Killed between two steps of the upgrade: the next start finishes it.
                    self.run_launcher()
                    self.assertEqual(self.snapshot(), new, "the next start finishes the rewrite")




class SystemInformationFromTheLauncher(unittest.TestCase):
    """The system information button of the running launcher opens the filled window."""

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(service=True)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def test_button_opens_the_window(self):
        # During a long update: in ready mode the login page's error (no HTML engine under Wine)
        # would end the window.
        with open(os.path.join(self.wine.launcher_dir, "vlmBoot.scenario"), "w", encoding="utf-8") as f:
            f.write("copydata 更新データを確認しています…\npost 0xbd3 0 0\nsleep 120000\n")
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token(), env={"QWMPB7XNLHVS": "1"})
        main = self.wine.wait_main_window()
        self.assertIsNotNone(main)
        self.wine.driver("click", main, "1007")
        code, lines = self.wine.driver("wait-window", "#32770", "システム情報", "--timeout", "60", timeout=90)
        self.assertEqual(code, 0, "the system information window did not open")
        time.sleep(1)
        self.wine.screenshot("system-information")
        rows = "\n".join(self.wine.driver("controls", lines[0].strip())[1])
        self.assertIn("SysListView32", rows)
        launcher.kill()
        launcher.wait(60)


class RestartAfterAGame(unittest.TestCase):
    """The game ends and starts the launcher again with start state 6: no splash, no update,
    ready at once."""

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(service=True)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def test_ready_at_once(self):
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token(), "-EndStateLabel=6",
                                   env={"QWMPB7XNLHVS": "1"})
        self.assertIsNotNone(self.wine.wait_main_window())
        self.wine.end_launcher(launcher)
        self.assertEqual(self.wine.standin_starts("vlmBoot"), [], "no update program")
        self.assertEqual(self.wine.standin_starts("vlmTitle"), [], "no opening movie")


if __name__ == "__main__":
    unittest.main()
