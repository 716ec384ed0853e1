"""Start-up after the checks, as the user and the installation's other programs see it: the
splash, the service check, the first-run configuration tool and the opening movie."""
import glob
import ntpath
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402


class FirstStartWithoutService(unittest.TestCase):
    """A fresh installation whose game service cannot be reached."""

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(expansions=[4000])
        # The first-run tool leaves the opening movie switched on, with the fourth expansion's movie.
        with open(os.path.join(cls.wine.install, "boot", "VLMConfigMini.settings"), "w") as f:
            f.write("OpeningMovie=Enable\nOPMovieToPlay=4th_OPMovie\n")

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def test_first_start(self):
        started = time.monotonic()
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token())
        box = self.wine.read_box(timeout=40, shot="startup-service-unreachable")
        self.assertIsNotNone(box, "the unreachable service is reported")
        self.assertEqual(box["text"], vlmwine.catalogue_text(302643))
        self.assertEqual(box["owner"], "none", "start-up boxes have no owner, not even the splash")
        self.assertEqual(self.wine.end_launcher(launcher), 0)
        self.assertGreaterEqual(time.monotonic() - started, 3.0, "the splash stays at least three seconds")

        tool = self.wine.standin_starts("VLMConfigMini")
        self.assertEqual(len(tool), 1, "the first-run tool runs once")
        self.assertTrue(tool[0]["commandLine"].endswith("VLMConfigMini.exe -FirstMode"), tool[0])
        self.assertEqual(ntpath.basename(tool[0]["cwd"].rstrip("\\/")), "game")

        self.assertIn("environment written", [r.get("event") for r in self.wine.standin_log("VLMConfigMini")])
        movie = self.wine.standin_starts("vlmTitle")
        self.assertEqual(len(movie), 1, "the first run plays the opening movie")
        self.assertTrue(movie[0]["tokenValid"], movie[0])
        self.assertTrue(movie[0]["commandLine"].endswith(" -MovieType=4000"), movie[0])

        docs = glob.glob(os.path.join(self.wine.prefix, "drive_c", "users", "*", "*", "My Games", "VALMORA"))
        self.assertTrue(docs, "the game's folder under My Games")
        self.assertTrue(os.path.isdir(os.path.join(docs[0], "save", "Conf")))
        self.assertTrue(os.path.isdir(os.path.join(docs[0], "save", "OfflineConf")))


    def test_later_starts_play_the_movie_only_when_its_expansion_is_there(self):
        if not self.wine.standin_starts("VLMConfigMini"):
            self.test_first_start()
        tools_before = len(self.wine.standin_starts("VLMConfigMini"))
        for installed in (True, False):
            if not installed:
                os.remove(os.path.join(self.wine.install, "game", "Content", "Ex4000", "Bin", "ex4_cpw04.win32.bin"))
            before = len(self.wine.standin_starts("vlmTitle"))
            launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token(), "-EndStateLabel=6",
                                       env={"QWMPB7XNLHVS": "1"})
            self.assertEqual(self.wine.end_launcher(launcher), 0)
            movies = self.wine.standin_starts("vlmTitle")[before:]
            self.assertEqual(len(movies), 1)
            self.assertEqual(movies[0]["commandLine"].endswith(" -MovieType=4000"), installed, movies[0])
        self.assertEqual(len(self.wine.standin_starts("VLMConfigMini")), tools_before, "no first-run tool any more")


class StartWithService(unittest.TestCase):
    """The local HTTPS game service answers; the configuration tool already ran once."""

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(service=True)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def start(self, *extra):
        return self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token(), *extra)

    def test_maintenance_shows_the_servers_message(self):
        self.wine.service_control({"maintenance": "maintenance"})
        self.addCleanup(self.wine.service_control, {"maintenance": "normal"})
        launcher = self.start("-EndStateLabel=6")
        box = self.wine.read_box(timeout=40, shot="startup-maintenance")
        self.assertIsNotNone(box)
        self.assertEqual(box["text"], "ただいまメンテナンス中です。終了予定は15:00です。")
        self.assertEqual(box["caption"], vlmwine.catalogue_text(300673))
        self.wine.end_launcher(launcher)

    def test_service_answers_and_the_banner_is_fetched(self):
        before = len(self.wine.service_log())
        launcher = self.start("-EndStateLabel=6")
        # No maintenance box: the first box is the login page's error, since Wine has no HTML engine.
        box = self.wine.read_box(timeout=60, shot="ready-login-error")
        self.assertIsNotNone(box)
        self.assertEqual(box["text"], vlmwine.catalogue_text(302655))
        self.assertEqual(box["owner"], "VLMLauncher.MainWindow", "once the main window exists, it owns the boxes")
        self.assertEqual(self.wine.end_launcher(launcher), 0)
        paths = [entry.get("path", "") for entry in self.wine.service_log()[before:]]
        self.assertTrue(any(p.startswith("/smgame/gameRequest/mainte/check") for p in paths), paths)
        self.assertTrue(any(p.startswith("/special/banner.png") for p in paths), paths)

    def test_busy_start_lock_ends_with_its_warning(self):
        holder = self.wine.start("vlmdriver.exe", "hold", "--seconds", "40", "startlock")
        self.assertEqual(holder.stdout.readline().strip(), "ready")
        self.addCleanup(lambda: (holder.kill(), holder.wait()))
        launcher = self.start()
        box = self.wine.read_box(timeout=30)
        self.assertIsNotNone(box, "no warning")
        self.assertEqual(box["text"], vlmwine.catalogue_text(302686))
        self.assertEqual(box["owner"], "none")
        self.assertEqual(launcher.wait(30), 9, "exit code 9: the start lock was busy")


if __name__ == "__main__":
    unittest.main()
