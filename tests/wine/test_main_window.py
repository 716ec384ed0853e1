"""The main window under Wine as the update program and the user see it: the stand-in update
program drives the progress and the status lines through WM_COPYDATA, its ping is answered, the
end of the update switches the window to ready mode, and the title shows the installed versions.
Screenshots of the update and ready modes are saved for a look."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

SCENARIO = "\n".join([
    "copydata 更新データを確認しています…",
    "post 0xbd3 0 0",
    "ping",
    "progress 0 60 20 100",
    "copydata 残り 3 ファイル",
    "post 0xbd4 0 0",
    "sleep 6000",
    "post 0xc35 1 0",
]) + "\n"


def controls(wine, hwnd):
    """id -> (visible, text) of the window's child controls."""
    out = {}
    for line in wine.driver("controls", hwnd)[1]:
        f = line.split("\t")
        if len(f) >= 6:
            out[int(f[1])] = (f[4] == "1", f[5])
    return out


class MainWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            cls.wine = vlmwine.WineSession(service=True)
        except TypeError:  # a harness without the local game service
            raise unittest.SkipTest("the Wine harness cannot start the game service")
        # The installed expansion decides the top picture.
        data = os.path.join(cls.wine.install, "game", "Content", "Ex3000", "Data", "data00150000.win32.dat0")
        os.makedirs(os.path.dirname(data), exist_ok=True)
        open(data, "wb").close()
        with open(os.path.join(cls.wine.launcher_dir, "vlmBoot.scenario"), "w", encoding="utf-8") as f:
            f.write(SCENARIO)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def test_update_then_ready(self):
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token())
        hwnd = self.wine.wait_main_window()
        self.assertIsNotNone(hwnd, "the main window did not appear")
        time.sleep(1.5)
        c = controls(self.wine, hwnd)
        self.wine.screenshot("main-window-update")
        # Update mode: status lines from WM_COPYDATA, progress and cancel shown, player list hidden.
        self.assertEqual(c[1045], (True, "更新データを確認しています…"))
        self.assertEqual(c[1047], (True, "残り 3 ファイル"))
        self.assertTrue(c[1048][0])
        self.assertTrue(c[1049][0])
        self.assertFalse(c[1040][0])
        # The title carries the revision and the boot and game versions of the installation.
        title = c[1033][1]
        self.assertIn("バージョン　7.1.3", title)
        self.assertIn("\u3000(2026.12.01.0000.0001 / 2026.12.10.0000.0003)", title)
        self.assertEqual(c[1061][1], "バージョン　7.1.3")

        box = self.wine.read_box(timeout=30)
        self.assertIsNotNone(box, "no box at the end of the update")
        self.assertEqual(box["text"], vlmwine.catalogue_text(302676))
        time.sleep(1)
        c = controls(self.wine, hwnd)
        self.wine.screenshot("main-window-ready")
        self.assertTrue(c[1040][0])
        self.assertFalse(c[1048][0])
        self.assertFalse(c[1049][0])

        events = [r.get("event") for r in self.wine.standin_log("vlmBoot")]
        self.assertIn("pong", events)
        boot = self.wine.standin_log("vlmBoot")[0]
        self.assertEqual(boot["commandLine"], "vlmBoot.exe hidden %d" % int(hwnd, 16))

        # Ready mode closes without the question.
        self.wine.driver("click", hwnd, "1039")
        self.assertEqual(launcher.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
