"""The launcher's DirectSound player and its skinned controls and dialogs, run for real under
Wine through their check programs (soundcheck.exe, vlmuidemo.exe)."""
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402


class SoundAndControls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        for name in ("soundcheck.exe", "vlmuidemo.exe"):
            shutil.copy(os.path.join(vlmwine.WIN32_BIN, name), cls.wine.launcher_dir)
        shutil.copytree(os.path.join(vlmwine.WIN32_BIN, "soundcheck"), os.path.join(cls.wine.launcher_dir, "soundcheck"))

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def checks(self, result):
        return {line.split()[1]: line for line in result.stdout.splitlines() if line.startswith("check ")}

    def test_sound_player_with_a_sound_device(self):
        # The null ALSA device of scripts/setup.sh stands in for a sound card.
        r = self.wine.run("soundcheck.exe", "all", timeout=300)
        checks = self.checks(r)
        for name in ("music", "loop2", "noloop", "jingle", "broken", "controller"):
            with self.subTest(name):
                self.assertIn(name, checks, r.stdout)
                self.assertTrue(checks[name].endswith(" ok"), checks[name])
        self.assertEqual(r.returncode, 0)

    def test_sound_player_without_a_device_stays_silent(self):
        home = os.path.join(self.wine.root, "no-sound-home")
        os.makedirs(home, exist_ok=True)
        r = self.wine.run("soundcheck.exe", "--expect-no-device", "all", env={"HOME": home}, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_countdown_refuses_enter_until_it_ends(self):
        r = self.wine.run("vlmuidemo.exe", "check-countdown", timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("PASS", r.stdout)

    def test_movie_selection_lists_the_installed_movies(self):
        r = self.wine.run("vlmuidemo.exe", "check-movies", timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_gallery_screenshot(self):
        p = self.wine.start("vlmuidemo.exe", "gallery", "--seconds", "40")
        code, lines = self.wine.driver("wait-window", "#32770", "vlmuidemo gallery", "--timeout", "30")
        self.assertEqual(code, 0, "the gallery window did not appear")
        time.sleep(2)
        self.wine.screenshot("controls-gallery")
        p.kill()
        p.wait(60)


if __name__ == "__main__":
    unittest.main()
