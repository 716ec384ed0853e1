"""The main window under Wine as the update program and the user see it: the stand-in update
program drives the progress and the status lines through WM_COPYDATA, its ping is answered, the
end of the update switches the window to ready mode, and the title shows the installed versions.
Screenshots of the update and ready modes are saved for a look."""
import os
import subprocess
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

    def test_reload_config_keeps_what_another_program_saved(self):
        # The launcher-wide environment file as the launcher finds it at start-up.
        r = self.wine.run("vlmtool.exe", "wincheck", "env-save", "--set", "OPMovieToPlay=2nd_OPMovie")
        self.assertEqual(r.returncode, 0, r.stderr)
        # The service holds its login pages: the ready window stays up while the test works.
        self.wine.service_control({"login_delay": 300})
        self.addCleanup(self.wine.service_control, {"login_delay": 0})
        launcher = self.wine.start_after_game()
        try:
            hwnd = self.wine.wait_main_window()
            self.assertIsNotNone(hwnd, "the main window did not appear")
            # The configuration tool saves a launcher-wide value while the launcher runs, and
            # tells it so.
            r = self.wine.run("vlmtool.exe", "wincheck", "env-save", "--set", "OPMovieToPlay=2nd_OPMovie",
                              "--set", "Gamma=Level10", "--set", "Shadow=Low")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.wine.driver("send", hwnd, "0x160d", "0", "0")
            # The user picks the title movie and has it remembered: the launcher saves its copy.
            self.wine.driver("click", hwnd, "1022")
            code, lines = self.wine.driver("wait-window", "#32770", "確認", "--timeout", "20", timeout=40)
            self.assertEqual(code, 0, "no movie dialog")
            dialog = lines[0].strip()
            self.wine.driver("select", dialog, "1069", "0")
            self.wine.driver("check", dialog, "1070", "1")
            self.wine.driver("click", dialog, "1")
            deadline = time.time() + 30
            while time.time() < deadline and not self.wine.standin_starts("vlmTitle"):
                time.sleep(0.3)
            self.assertEqual(self.wine.end_launcher(launcher), 0)
        finally:
            if launcher.poll() is None:
                launcher.kill()
                launcher.communicate()
        r = self.wine.run("vlmtool.exe", "wincheck", "env-load")
        self.assertEqual(r.returncode, 0, r.stderr)
        values = dict(line.split("\t", 1) for line in r.stdout.splitlines() if "\t" in line)
        self.assertEqual(values["OPMovieToPlay"], "1st_OPMovie", "the choice was not remembered")
        self.assertEqual(values["Gamma"], "Level10", "the launcher wrote its stale copy back")
        self.assertEqual(values["Shadow"], "Low")

    def control_rects(self, hwnd):
        """id -> (left, top, right, bottom) of the window's visible child controls, on the screen."""
        out = {}
        for line in self.wine.driver("controls", hwnd)[1]:
            f = line.split("\t")
            if len(f) >= 6 and f[4] == "1":
                out[int(f[1])] = tuple(int(v) for v in f[3].split(","))
        return out

    def test_keys_drag_and_the_saved_position(self):
        self.wine.service_control({"login_delay": 300})
        self.addCleanup(self.wine.service_control, {"login_delay": 0})
        launcher = self.wine.start_after_game()
        try:
            hwnd = self.wine.wait_main_window()
            self.assertIsNotNone(hwnd, "the main window did not appear")
            time.sleep(1)
            opened = self.control_rects(hwnd)
            # Enter and Escape reach a dialog as IDOK and IDCANCEL: neither ends the window.
            for command in ("1", "2"):
                self.wine.driver("send", hwnd, "0x111", command, "0")
            time.sleep(1)
            self.assertIsNone(launcher.poll(), "Enter or Escape ended the window")
            self.assertEqual(self.wine.wait_main_window(timeout=5), hwnd)

            # A drag from a background point (below the top band, on no control) moves the window.
            title = opened[1033]
            window_left, window_top = title[0] - 10, title[1] - 4
            taken = list(opened.values())
            point = next((x, y) for y in range(window_top + 60, window_top + 560, 20)
                         for x in range(window_left + 20, window_left + 780, 20)
                         if not any(l - 2 <= x <= r + 2 and t - 2 <= y <= b + 2 for l, t, r, b in taken))
            dx, dy = -90, 40
            xdo = ["xdotool", "mousemove", str(point[0]), str(point[1]), "mousedown", "1", "sleep", "0.3",
                   "mousemove", str(point[0] + dx // 2), str(point[1] + dy // 2), "sleep", "0.3",
                   "mousemove", str(point[0] + dx), str(point[1] + dy), "sleep", "0.3", "mouseup", "1"]
            subprocess.run(xdo, env=self.wine.env, check=True, timeout=30)
            time.sleep(1)
            dragged = self.control_rects(hwnd)
            self.wine.screenshot("main-window-dragged")
            self.assertEqual(dragged[1033], (title[0] + dx, title[1] + dy, title[2] + dx, title[3] + dy),
                             "the window did not follow the drag from %s" % (point,))
            self.assertEqual(self.wine.end_launcher(launcher), 0)
        finally:
            if launcher.poll() is None:
                launcher.kill()
                launcher.communicate()

        # Written when the window went, restored when it opens again.
        launcher = self.wine.start_after_game()
        try:
            hwnd = self.wine.wait_main_window()
            self.assertIsNotNone(hwnd, "the main window did not appear again")
            time.sleep(1)
            self.assertEqual(self.control_rects(hwnd)[1033], dragged[1033], "the window did not open where it was left")
            self.assertEqual(self.wine.end_launcher(launcher), 0)
        finally:
            if launcher.poll() is None:
                launcher.kill()
                launcher.communicate()


if __name__ == "__main__":
    unittest.main()
