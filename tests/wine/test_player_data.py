"""The per-user player data under Wine: vlmtool.exe reads the player list and the save data the
host vlmtool wrote for the prefix's user name (the same user-name key, the same bytes both ways),
and the launcher's start-up, loading the player list, reports a save data file with a damaged
header in its box, lists that player all the same and deletes it when asked."""
import os
import subprocess
import sys
import shutil
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

HOST_VLMTOOL = os.environ.get("VLM_HOST_VLMTOOL",
                              os.path.join(vlmwine.SOURCE_DIR, "build", "host", "tools", "vlmtool", "vlmtool"))


def host(*args, check=True):
    r = subprocess.run([HOST_VLMTOOL] + list(args), capture_output=True, timeout=60)
    if check and r.returncode != 0:
        raise AssertionError("host vlmtool %s: %s" % (" ".join(args), r.stderr.decode("utf-8", "replace")))
    return r


def catalogue_text(number):
    """A catalogue message with the local deployment's host names filled in ({{ShortLinkHost}}
    and the like become "localhost:44300", the port left out only when it is 443)."""
    import configparser
    import re
    ini = configparser.ConfigParser(inline_comment_prefixes=(";",))
    ini.read(os.path.join(vlmwine.SOURCE_DIR, "deploy", "local.ini"), encoding="utf-8")
    service = ini["Service"]
    port = service.get("ServicePort", "443")

    def address(m):
        host_name = service[m.group(1)]
        return host_name if port == "443" else "%s:%s" % (host_name, port)

    return re.sub(r"\{\{(\w+Host)\}\}", address, vlmwine.catalogue_text(number))


read = vlmwine.read_bytes
copy_to = vlmwine.write_bytes


def game_folder(wine):
    return os.path.join(wine.prefix, "drive_c", "users", wine.user, "Documents", "My Games", "VALMORA")


def windows_path(path):
    """A path of this machine as the prefix sees it (drive Z:)."""
    return "Z:" + path.replace("/", "\\")


@unittest.skipUnless(os.path.exists(HOST_VLMTOOL), "the host vlmtool is not built")
class PlayerDataFiles(unittest.TestCase):
    """Files written by one build, read by the other, for the prefix's user name."""

    # players add: token, yahoo
    PLAYERS = [("4f1c9a7e2b", False), ("yh-77aa01", True), ("c0ffee1234", False)]
    # savedata make options: a name, a second name per record, the record indexes, hidden or not
    SAVES = [
        ("named", ["--name", "0=アリシア", "--second", "0=ミナ", "--name", "3=Bram", "--first", "3",
                   "--second-index", "0"]),
        ("second names only", ["--second", "1=ユウ", "--second", "4=Kai", "--first", "255", "--second-index", "255"]),
        ("hidden", ["--name", "0=Hidden", "--hide", "--first", "0"]),
        ("bad header", ["--format", "12", "--valid", "0"]),
    ]

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        cls.dir = tempfile.mkdtemp(prefix="vlmhost.")

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def win(self, *args):
        return self.wine.run("vlmtool.exe", *args)

    def test_player_list(self):
        host_file = os.path.join(self.dir, "host-list.bin")
        win_file = os.path.join(self.dir, "win-list.bin")
        for token, yahoo in self.PLAYERS:
            extra = ["--yahoo"] if yahoo else []
            h = host("players", "add", "--user", self.wine.user, host_file, "--token", token, *extra)
            w = self.win("players", "add", windows_path(win_file), "--token", token, *extra)
            self.assertEqual(w.returncode, 0, w.stderr)
            self.assertEqual(w.stdout, h.stdout.decode())
            # The same document under the same key: the files are equal byte for byte.
            self.assertEqual(read(win_file), read(host_file), "after adding " + token)

        shown = host("players", "show", "--user", self.wine.user, "--show-tokens", host_file).stdout.decode()
        self.assertIn('player 2 token "yh-77aa01" yahoo 1', shown)
        w = self.win("players", "show", "--show-tokens", windows_path(host_file))
        self.assertEqual(w.returncode, 0, w.stderr)
        self.assertEqual(w.stdout, shown)

        # Another user's key: the Windows build refuses the file and leaves it as it is.
        other = os.path.join(self.dir, "other-list.bin")
        host("players", "add", "--user", self.wine.user + "x", other, "--token", "t1")
        before = read(other)
        for args in (["show", windows_path(other)], ["add", windows_path(other), "--token", "t2"]):
            w = self.win("players", *args)
            self.assertEqual(w.returncode, 1, args)
            self.assertIn("not a player list of user \"%s\"" % self.wine.user, w.stderr)
        self.assertEqual(read(other), before)

    def test_save_data(self):
        for name, options in self.SAVES:
            with self.subTest(name):
                host_file = os.path.join(self.dir, "host-%s.bin" % name.replace(" ", "-"))
                win_file = os.path.join(self.dir, "win-%s.bin" % name.replace(" ", "-"))
                host("savedata", "make", "--user", self.wine.user, host_file, *options)
                w = self.win("savedata", "make", windows_path(win_file), *options)
                self.assertEqual(w.returncode, 0, w.stderr)
                self.assertEqual(len(read(host_file)), 32768)
                self.assertEqual(read(win_file), read(host_file))

                shown = host("savedata", "show", "--user", self.wine.user, host_file).stdout.decode("utf-8")
                w = self.win("savedata", "show", windows_path(host_file))
                self.assertEqual(w.returncode, 0, w.stderr)
                self.assertEqual(w.stdout, shown)
        # What the player list shows for them, as both builds read it.
        shown = self.win("savedata", "show", windows_path(os.path.join(self.dir, "host-named.bin"))).stdout
        self.assertIn('shown: "Bram" (easy play: "Bram")', shown)
        shown = self.win("savedata", "show", windows_path(os.path.join(self.dir, "host-second-names-only.bin"))).stdout
        self.assertIn('shown: "ユウ" (easy play: "キャラ未作成")', shown)
        shown = self.win("savedata", "show", windows_path(os.path.join(self.dir, "host-bad-header.bin"))).stdout
        self.assertIn("format mark: 12 (bad)", shown)
        self.assertIn("valid mark: 0 (bad)", shown)


@unittest.skipUnless(os.path.exists(HOST_VLMTOOL), "the host vlmtool is not built")
class LauncherWithDamagedSave(unittest.TestCase):
    """Two registered players; the second one's system.bin has a damaged header."""

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        cls.dir = tempfile.mkdtemp(prefix="vlmhost.")
        folder = game_folder(cls.wine)
        user = cls.wine.user
        name = lambda logical: host("name", logical).stdout.decode().strip()  # noqa: E731
        # An environment file: no first-run tool.
        env = os.path.join(cls.dir, "env.bin")
        host("config", "new-env", env)
        copy_to(os.path.join(folder, "save", "Conf", name("EnvironmentOption.win32.xml")), read(env))
        cls.list_file = os.path.join(folder, name("vlmPlayerList.xml"))
        staged = os.path.join(cls.dir, "list.bin")
        for token in ("tok-first", "tok-second"):
            host("players", "add", "--user", user, staged, "--token", token)
        copy_to(cls.list_file, read(staged))
        for slot, options in ((0, ["--name", "0=アリシア", "--first", "0"]), (1, ["--format", "12"])):
            save = os.path.join(cls.dir, "save%d.bin" % slot)
            host("savedata", "make", "--user", user, save, *options)
            copy_to(os.path.join(folder, "Players", "%02d" % slot, "save", "bin", "system.bin"), read(save))

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_start_reports_the_damaged_save(self):
        launcher = self.wine.start_after_game()
        try:
            # No game service here: its box comes first, then start-up loads the player list.
            box = self.wine.read_box(timeout=40)
            self.assertIsNotNone(box, "the unreachable service is reported")
            self.assertEqual(box["text"], vlmwine.catalogue_text(302643))
            box = self.wine.read_box(timeout=40, shot="player-list-damaged-save")
            self.assertIsNotNone(box, "no box for the damaged save data")
            self.assertEqual(box["text"], catalogue_text(331953))
            self.assertEqual(box["caption"], vlmwine.catalogue_text(300673))
            # Only the one damaged save is reported.
            hwnd = self.wine.wait_main_window()
            self.assertIsNotNone(hwnd, "the main window did not appear")
            code, _ = self.wine.driver("no-box", "2")
            self.assertEqual(code, 0, "a further box")
            # The player with the damaged save keeps its registration and is listed (as player 2,
            # without a character), so it can be deleted: both players and the three other rows.
            self.assertEqual(self.items(hwnd)[0], 5)
            self.wine.driver("select", hwnd, "1040", "1")
            self.assertEqual(self.items(hwnd)[1], 1)
            self.wine.screenshot("player-list-damaged-save-listed")
            self.wine.driver("click", hwnd, "1042")
            box = self.wine.read_box(timeout=20)
            self.assertIsNotNone(box, "no question before deleting")
            self.assertTrue(box["text"].startswith("プレイヤー2を削除します。"), box)
            deadline = time.time() + 20
            while time.time() < deadline and self.items(hwnd)[0] != 4:
                time.sleep(0.3)
            self.assertEqual(self.items(hwnd)[0], 4)
            self.assertFalse(os.path.exists(self.save_file(1)))
            self.wine.driver("click", hwnd, "1039")
            launcher.communicate(timeout=60)
            self.assertEqual(launcher.returncode, 0)
        finally:
            if launcher.poll() is None:
                launcher.kill()
                launcher.communicate()
        # The player whose save data is readable stays registered; the deleted one is gone.
        shown = host("players", "show", "--user", self.wine.user, "--show-tokens", self.list_file).stdout.decode()
        self.assertIn('player 1 token "tok-first"', shown)
        self.assertNotIn("tok-second", shown)
        self.assertTrue(os.path.exists(self.save_file(0)))

    def save_file(self, slot):
        return os.path.join(game_folder(self.wine), "Players", "%02d" % slot, "save", "bin", "system.bin")

    def items(self, hwnd):
        code, lines = self.wine.driver("items", hwnd, "1040")
        self.assertEqual(code, 0)
        fields = dict(line.split("\t", 1) for line in lines if "\t" in line)
        return int(fields["count"]), int(fields["selected"])


if __name__ == "__main__":
    unittest.main()
