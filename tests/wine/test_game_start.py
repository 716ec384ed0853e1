"""The game start from the main window under Wine: the hidden start button starts the game
stand-in with the exact command line, a valid startup token, the game folder as its working
directory and the launcher's mutexes already free; the launcher then ends. The configuration
button during the update is refused with its warning."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402


class GameStart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            cls.wine = vlmwine.WineSession(service=True)
        except TypeError:
            raise unittest.SkipTest("the Wine harness cannot start the game service")

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def window(self):
        hwnd = self.wine.wait_main_window()
        self.assertIsNotNone(hwnd, "the main window did not appear")
        return hwnd

    def test_start_button_starts_the_game(self):
        # The launcher-wide configuration asks for the apartment-threaded input (UseTSF); no
        # profile folder has files of its own, so the game gets this one.
        r = self.wine.run("vlmtool.exe", "wincheck", "env-save", "--set", "UseTSF=Enable")
        self.assertEqual(r.returncode, 0, r.stderr)
        # Back from a game (end state 6): ready mode at once, the guest row has no player number.
        launcher = self.wine.start_after_game()
        # Wine has no HTML engine here: the login page fails and its warning comes up over the
        # ready window, which closes once the warning is answered. The page's start button is
        # pressed while the warning shows.
        box = self.wine.read_box(timeout=40, shot="game-start-ready", press=False)
        self.assertIsNotNone(box, "no ready window")
        self.assertEqual(box["text"], vlmwine.catalogue_text(302655))
        self.wine.driver("click", self.window(), "1008")
        launcher.communicate(timeout=60)
        deadline = time.time() + 30
        starts = []
        while time.time() < deadline and not starts:
            starts = self.wine.standin_starts("VLMGame")
            time.sleep(0.5)
        self.assertEqual(len(starts), 1, "the game was not started")
        r = starts[0]
        # No registered player: the easy-play row is selected, whose player number is 99; no login
        # result, so no session id; the start button gives no initial data; UseTSF is on.
        self.assertRegex(r["commandLine"], r"^VLMGame\.exe -StartupToken=\S+  -PlayerNumber=99 -USE_APARTMENTTHREADED$")
        self.assertTrue(r["tokenValid"], r)
        self.assertTrue(r["launcherMutexFree"], r)
        self.assertTrue(r["cwd"].replace("\\", "/").rstrip("/").lower().endswith("/game"), r["cwd"])

    def test_configuration_button_during_the_update(self):
        scenario = os.path.join(self.wine.launcher_dir, "vlmBoot.scenario")
        with open(scenario, "w", encoding="utf-8") as f:
            f.write("sleep 30000\n")  # the update program keeps running
        self.addCleanup(os.remove, scenario)
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token())
        hwnd = self.window()
        time.sleep(1)
        self.wine.driver("click", hwnd, "1006")
        box = self.wine.read_box(shot="config-during-update")
        self.assertIsNotNone(box, "no warning")
        self.assertIn("バージョンアップ中のため、起動できません。", box.get("text", ""), box)
        self.assertEqual(self.wine.standin_starts("VLMConfig"), [])
        self.wine.driver("send", hwnd, "0x10", "0", "0")
        self.wine.read_box(timeout=5)  # the cancel question, answered with OK
        launcher.communicate(timeout=60)


if __name__ == "__main__":
    unittest.main()
