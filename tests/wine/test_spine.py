"""The launcher's start-up checks as a user and the other programs see them under Wine: which
launchers may start, which end, which boxes appear with which texts."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

# Exit codes of VLMLauncher.exe: the start-up step that ended it.
RAN_THROUGH, ANOTHER_LAUNCHER, NO_SLOT, NO_TOKEN = 0, 10, 11, 13


class Spine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def launch(self, *args, env=None, timeout=60):
        return self.wine.run("VLMLauncher.exe", *args, env=env, timeout=timeout)

    def hold(self, *names, window=False, seconds=40):
        args = ["hold", "--seconds", str(seconds)] + (["--window"] if window else []) + list(names)
        p = self.wine.start("vlmdriver.exe", *args)
        self.assertEqual(p.stdout.readline().strip(), "ready")
        self.addCleanup(lambda: (p.kill(), p.wait()))
        return p

    def test_token_rules(self):
        cases = [
            ("no arguments", [], NO_TOKEN),
            ("fresh token", ["-StartupToken=" + self.wine.token()], RAN_THROUGH),
            ("token made 61 s ago", ["-StartupToken=" + self.wine.token(age_ms=61000)], NO_TOKEN),
            ("token made 50 s ago", ["-StartupToken=" + self.wine.token(age_ms=50000)], RAN_THROUGH),
            ("launch code 64 is accepted", ["-StartupToken=" + self.wine.token(), "-LaunchCode=64"], RAN_THROUGH),
            ("launch code 63", ["-LaunchCode=63", "-StartupToken=" + self.wine.token()], RAN_THROUGH),
            ("garbage token", ["-StartupToken=abcdefgh"], NO_TOKEN),
            ("other arguments only", ["-LaunchCode=1"], NO_TOKEN),
        ]
        # Silent, and as after a game (no splash): an accepted token runs start-up to its end.
        quiet = {"QWMPB7XNLHVS": "1"}
        for name, args, expected in cases:
            with self.subTest(name):
                p = self.wine.start("VLMLauncher.exe", *(args + ["-EndStateLabel=6"]), env=quiet)
                self.assertEqual(self.wine.end_launcher(p), expected)

    def test_second_launcher_warns_and_raises_the_first(self):
        holder = self.hold("launcher", window=True)
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token())
        box = self.wine.read_box(shot="second-launcher-warning")
        self.assertIsNotNone(box, "no message box appeared")
        self.assertEqual(box["text"], vlmwine.catalogue_text(302686))
        self.assertEqual(box["caption"], vlmwine.catalogue_text(300673))
        self.assertEqual(launcher.wait(30), ANOTHER_LAUNCHER)
        self.assertEqual(holder.stdout.readline().strip(), "raised")

    def test_second_launcher_after_a_game_ends_silently(self):
        self.hold("launcher", window=True)
        launcher = self.wine.start_after_game()
        code, lines = self.wine.driver("no-box", "6")
        self.assertEqual(code, 0, lines)
        self.assertEqual(launcher.wait(30), ANOTHER_LAUNCHER)

    def test_four_busy_slots(self):
        self.hold("slot1", "slot2", "slot3", "slot4")
        started = time.monotonic()
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token())
        box = self.wine.read_box(timeout=30)
        elapsed = time.monotonic() - started
        self.assertIsNotNone(box)
        self.assertEqual(box["text"], vlmwine.catalogue_text(302684))
        self.assertGreaterEqual(elapsed, 2.4, "each slot is tried six times for 100 ms")
        self.assertEqual(launcher.wait(30), NO_SLOT)

    def test_silent_mode_shows_no_box(self):
        self.hold("launcher", window=True)
        for var in ("QWMPB7XNLHVS", "TJDF3WRUYENO"):
            with self.subTest(var):
                launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token(), env={var: "1"})
                code, lines = self.wine.driver("no-box", "6")
                self.assertEqual(code, 0, lines)
                self.assertEqual(launcher.wait(30), ANOTHER_LAUNCHER)


if __name__ == "__main__":
    unittest.main()
