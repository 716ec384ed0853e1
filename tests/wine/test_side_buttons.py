"""The side buttons of the real launcher under Wine: the link buttons open their addresses
through the shell (the prefix's https handler is a copy of the game stand-in, which records its
command line), and the opening-movie button's dialog lists the installed movies, starts the movie
player with the chosen one and remembers the choice when asked. The service holds its login
pages, so the ready window stays up while the test works."""
import glob
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402
from test_player_data import catalogue_text, windows_path  # noqa: E402

PLAY_GUIDE, OFFICIAL, MOVIE = 1010, 1013, 1022
MOVIE_LIST, MOVIE_REMEMBER, OK = 1069, 1070, 1


class SideButtons(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            cls.wine = vlmwine.WineSession(service=True, expansions=[2000, 3000], scenario={"login_delay": 300})
        except TypeError:
            raise unittest.SkipTest("the Wine harness cannot start the game service")
        cls.handler = os.path.join(cls.wine.root, "urlopen")
        os.makedirs(cls.handler)
        shutil.copy(os.path.join(cls.wine.install, "game", "VLMGame.exe"), cls.handler)
        command = '"%s" "%%1"' % windows_path(os.path.join(cls.handler, "VLMGame.exe"))
        for protocol in ("http", "https"):
            r = cls.wine.run("reg", "add", "HKCR\\%s\\shell\\open\\command" % protocol, "/ve", "/d", command, "/f")
            assert r.returncode == 0, r.stderr

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def opened(self):
        log = os.path.join(self.handler, "VLMGame.log")
        if not os.path.exists(log):
            return []
        import json
        with open(log, encoding="utf-8") as f:
            return [json.loads(line)["commandLine"] for line in f if line.strip()]

    def wait_for(self, what, probe, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            got = probe()
            if got:
                return got
            time.sleep(0.3)
        self.fail(what)

    def movie_dialog(self):
        code, lines = self.wine.driver("wait-window", "#32770", "確認", "--timeout", "20", timeout=40)
        self.assertEqual(code, 0, "no movie dialog")
        return lines[0].strip()

    def items(self, dialog):
        code, lines = self.wine.driver("items", dialog, str(MOVIE_LIST))
        self.assertEqual(code, 0)
        fields = dict(line.split("\t", 1) for line in lines if "\t" in line)
        return int(fields["selected"]), [fields[str(i)] for i in range(int(fields["count"]))]

    def test_links_and_opening_movie(self):
        launcher = self.wine.start_after_game()
        try:
            hwnd = self.wine.wait_main_window()
            self.assertIsNotNone(hwnd, "the main window did not appear")

            # The link buttons: the shell opens the catalogue's addresses.
            for button, number in ((PLAY_GUIDE, 302653), (OFFICIAL, 302660)):
                seen = len(self.opened())
                self.wine.driver("click", hwnd, str(button))
                line = self.wait_for("button %d opened nothing" % button, lambda: self.opened()[seen:])[0]
                self.assertTrue(line.endswith('"%s"' % catalogue_text(number)), line)

            # The movie dialog lists the base game's movie and the two installed expansions'.
            starts = len(self.wine.standin_starts("vlmTitle"))
            self.wine.driver("click", hwnd, str(MOVIE))
            dialog = self.movie_dialog()
            selected, names = self.items(dialog)
            self.assertEqual(len(names), 3, names)
            self.assertEqual(selected, 0)
            self.wine.screenshot("movie-dialog")
            self.wine.driver("select", dialog, str(MOVIE_LIST), "2")
            self.wine.driver("check", dialog, str(MOVIE_REMEMBER), "1")
            self.wine.driver("click", dialog, str(OK))
            record = self.wait_for("the movie player was not started",
                                   lambda: self.wine.standin_starts("vlmTitle")[starts:])[0]
            self.assertTrue(record["commandLine"].endswith(" -MovieType=3000"), record)
            self.assertTrue(record["tokenValid"], record)

            # Remembered: the dialog opens on that movie again; closing it starts nothing.
            self.wine.driver("click", hwnd, str(MOVIE))
            dialog = self.movie_dialog()
            self.assertEqual(self.items(dialog)[0], 2)
            self.wine.driver("send", dialog, "0x10", "0", "0")
            time.sleep(2)
            self.assertEqual(len(self.wine.standin_starts("vlmTitle")), starts + 1)
            self.assertEqual(self.wine.end_launcher(launcher), 0)
        finally:
            if launcher.poll() is None:
                launcher.kill()
                launcher.communicate()
        inis = glob.glob(os.path.join(self.wine.prefix, "drive_c", "users", "*", "**", "launcher.ini"), recursive=True)
        self.assertTrue(inis, "no launcher.ini")
        with open(inis[0], "rb") as f:
            data = f.read()
        text = data.decode("utf-16") if data.startswith(b"\xff\xfe") else data.decode("cp932")
        self.assertIn("SaveMovieSelection=1", text.replace(" ", ""))


if __name__ == "__main__":
    unittest.main()
