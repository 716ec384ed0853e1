"""The player panel of the real launcher under Wine, with three registered players: the rows, the
login request a selected row makes to the service, and deleting a player (the question, the list
file and the player's save data). The service holds its login pages' replies, so the ready window
stays up while the test works (without an HTML engine a page that arrived would end in the
launcher's connection warning)."""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402
from test_player_data import HOST_VLMTOOL, copy_to, game_folder, host, read  # noqa: E402

PLAYER_LIST = 1040
DELETE_PLAYER = 1042
# slot: token, Yahoo! JAPAN account, character name
PLAYERS = [("tok-alicia", False, "アリシア"), ("yh-bram", True, "Bram"), ("tok-mina", False, "ミナ")]


@unittest.skipUnless(os.path.exists(HOST_VLMTOOL), "the host vlmtool is not built")
class PlayerPanel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            cls.wine = vlmwine.WineSession(service=True, scenario={"login_delay": 300})
        except TypeError:
            raise unittest.SkipTest("the Wine harness cannot start the game service")
        cls.dir = tempfile.mkdtemp(prefix="vlmpanel.")
        cls.folder = game_folder(cls.wine)
        user = cls.wine.user
        name = lambda logical: host("name", logical).stdout.decode().strip()  # noqa: E731
        env = os.path.join(cls.dir, "env.bin")
        host("config", "new-env", env)
        copy_to(os.path.join(cls.folder, "save", "Conf", name("EnvironmentOption.win32.xml")), read(env))
        cls.list_file = os.path.join(cls.folder, name("vlmPlayerList.xml"))
        staged = os.path.join(cls.dir, "list.bin")
        for token, yahoo, _ in PLAYERS:
            host("players", "add", "--user", user, staged, "--token", token, *(["--yahoo"] if yahoo else []))
        copy_to(cls.list_file, read(staged))
        for slot, (_, _, character) in enumerate(PLAYERS):
            save = os.path.join(cls.dir, "save%d.bin" % slot)
            host("savedata", "make", "--user", user, save, "--name", "0=" + character, "--first", "0")
            copy_to(os.path.join(cls.folder, "Players", "%02d" % slot, "save", "bin", "system.bin"), read(save))

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def items(self, hwnd):
        code, lines = self.wine.driver("items", hwnd, str(PLAYER_LIST))
        self.assertEqual(code, 0)
        fields = dict(line.split("\t", 1) for line in lines if "\t" in line)
        return int(fields["count"]), int(fields["selected"])

    def login_requests(self, since=0):
        """The login page requests the service received (after the first `since` of them)."""
        pages = ("/oauth/sp/sso/vlmwin/login", "/account/app/svc/bridgelogingate")
        return [e for e in self.wine.service_log() if e["path"] in pages][since:]

    def wait_login_request(self, since):
        deadline = time.time() + 20
        while time.time() < deadline:
            got = self.login_requests(since)
            if got:
                return got[0]
            time.sleep(0.3)
        self.fail("no login page request")

    def test_select_and_delete(self):
        launcher = self.wine.start_after_game()
        try:
            hwnd = self.wine.wait_main_window()
            self.assertIsNotNone(hwnd, "the main window did not appear")
            # Three players, the separator, the guest row and the easy-play row; with no earlier
            # choice the easy-play row is selected and its login page requested (mode 4).
            self.assertEqual(self.items(hwnd), (6, 5))
            first = self.wait_login_request(0)
            self.assertEqual(first["form"].get("vlmmode"), "4", first)
            time.sleep(1)
            self.wine.screenshot("player-panel")

            # The second player has a Yahoo! JAPAN account: its page is the bridge gate, with its token.
            seen = len(self.login_requests())
            self.wine.driver("select", hwnd, str(PLAYER_LIST), "1")
            request = self.wait_login_request(seen)
            self.assertEqual(request["path"], "/account/app/svc/bridgelogingate")
            self.assertEqual(request["form"].get("vlmmode"), "2")
            self.assertEqual(request["form"].get("id"), "yh-bram")
            self.assertEqual(self.items(hwnd), (6, 1))

            # Deleting it asks first; then the list has two players and its folder is gone.
            self.wine.driver("click", hwnd, str(DELETE_PLAYER))
            box = self.wine.read_box(timeout=20, shot="player-delete-question")
            self.assertIsNotNone(box, "no question before deleting")
            self.assertTrue(box["text"].startswith("プレイヤー2を削除します。"), box)
            deadline = time.time() + 20
            while time.time() < deadline and self.items(hwnd)[0] != 5:
                time.sleep(0.3)
            self.assertEqual(self.items(hwnd)[0], 5)
            self.assertFalse(os.path.exists(os.path.join(self.folder, "Players", "01", "save", "bin", "system.bin")))
            shown = host("players", "show", "--user", self.wine.user, "--show-tokens", self.list_file).stdout.decode()
            self.assertIn('"tok-alicia"', shown)
            self.assertIn('"tok-mina"', shown)
            self.assertNotIn("yh-bram", shown)
            self.wine.screenshot("player-deleted")
            self.assertEqual(self.wine.end_launcher(launcher), 0)
        finally:
            if launcher.poll() is None:
                launcher.kill()
                launcher.communicate()
        # The other players' data is untouched.
        for slot in (0, 2):
            self.assertTrue(os.path.exists(os.path.join(self.folder, "Players", "%02d" % slot, "save", "bin", "system.bin")))


if __name__ == "__main__":
    unittest.main()
