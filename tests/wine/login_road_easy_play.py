"""Easy play on the login road (modes 4, 6 and 5 with the device-token requests), run by
test_login_road.py inside a network namespace of its own, where the launcher sees one Ethernet
adapter (02:00:00:aa:bb:cc, with an address) and the local game service listens on the
namespace's loopback. Not a test module of its own: it needs that namespace."""
import hashlib
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road  # noqa: E402
from road import vlmwine, wait_for  # noqa: E402

ADAPTER = "020000aabbcc"


def deploy_value(key):
    with open(os.path.join(vlmwine.SOURCE_DIR, "deploy", "local.ini"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line.rstrip("\n").split("=", 1)[1]
    raise KeyError(key)


def device_id(mac):
    """The id the launcher derives from an adapter's address (12 hex digits)."""
    inner = hashlib.sha1(mac.encode()).hexdigest()
    return hashlib.sha1((inner + deploy_value("DeviceIdSalt")).encode()).hexdigest()


class EasyPlay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.environ.get("VLM_ROAD_NETNS") != "1":
            raise AssertionError("run by test_login_road.py in a network namespace of its own")
        cls.wine = vlmwine.WineSession(service=True, scenario={"login": "interactive"})
        cls.road = road.Road(cls.wine)
        try:
            cls.road.seed(())
            vlmwine.install_webview2(cls.wine)
        except Exception:
            cls.wine.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def run_to_game(self, expect_body, submit=True):
        """Starts the launcher after a game; the easy-play row's page, filled in; the game start."""
        marks = (len(self.wine.service_log()), len(self.road.runtime_log()))
        games = len(self.road.game_starts())
        launcher = self.wine.start_after_game()
        try:
            hwnd = self.road.main_window()
            self.assertEqual(self.road.items(hwnd), (3, 2))  # "-", guest, easy play (selected)
            request = self.road.wait_login_form("4", *marks)
            self.assertEqual(request["body"], expect_body)
            time.sleep(0.5)
            self.wine.screenshot("login-road-d-easy-play-page-%d" % (games + 1))
            answer = self.road.submit()
            start = self.road.wait_game(since=games, timeout=60)
            launcher.communicate(timeout=60)
            self.assertEqual(launcher.returncode, 0)
            return answer, start
        finally:
            if launcher.poll() is None:
                launcher.kill()
                launcher.communicate()

    def test_new_then_continued(self):
        me = device_id(ADAPTER)
        # A new easy-play account: mode 4 without values; the page's result (mode 4) makes the
        # launcher register this PC with the session it carries.
        answer, start = self.run_to_game("vlmmode=4")
        self.assertEqual(answer["element"]["mode"], "4")
        created = self.road.requests(0, "/oauth/api/device/create/token")
        self.assertEqual(len(created), 1, created)
        self.assertEqual(created[0]["headers"].get("x-cis-sessid"), answer["element"]["sid"])
        self.assertEqual(created[0]["headers"].get("x-cis-device-id"), me)
        self.assertEqual(created[0]["body"], "client_id=vlm_win&platform=PC")
        token = created[0]["device_token"]
        m = re.match(r"^VLMGame\.exe -StartupToken=\S+ -SessionID=(\S+) -PlayerNumber=99$", start["commandLine"])
        self.assertTrue(m, start["commandLine"])
        self.assertTrue(start["tokenValid"], start)
        decoded = self.road.decode_session(m.group(1))
        self.assertEqual((decoded.get("sid"), decoded.get("known")), (answer["element"]["sid"], True), decoded)
        # The credentials are in this user's player list.
        shown = self.road.players_shown()
        self.assertIn('trial id: "%s"' % me, shown)
        self.assertIn('trial token: "%s"' % token, shown)
        self.assertIn('trial code: "%s"' % answer["element"]["supportid"], shown)

        # Continued: the stored id and token go with mode 4; the page asks for the code (mode 6),
        # the launcher posts it back enciphered (mode 5), then authenticates the device.
        seen = len(self.wine.service_log())
        asked, start = self.run_to_game("vlmmode=4&deviceid=%s&easyplayid=%s" % (me, token))
        self.assertEqual((asked["element"]["mode"], asked["outcome"]), ("6", "login: code asked"))
        posted = [e for e in self.road.requests(seen, road.LOGIN_PAGES) if e["form"].get("vlmmode") == "5"]
        self.assertEqual(len(posted), 1, posted)
        self.assertEqual(posted[0]["outcome"], "login: code accepted")
        self.assertEqual(posted[0]["code"], asked["element"]["code"])
        self.assertEqual((posted[0]["form"]["deviceid"], posted[0]["form"]["easyplayid"]), (me, token))
        auth = self.road.requests(seen, "/oauth/api/device/auth")
        self.assertEqual(len(auth), 1, auth)
        self.assertEqual(auth[0]["headers"].get("x-cis-device-id"), me)
        self.assertEqual(auth[0]["headers"].get("x-cis-device-token"), token)
        self.assertEqual(auth[0]["body"], "client_id=vlm_win")
        m = re.match(r"^VLMGame\.exe -StartupToken=\S+ -SessionID=(\S+) -PlayerNumber=99$", start["commandLine"])
        self.assertTrue(m, start["commandLine"])
        decoded = self.road.decode_session(m.group(1))
        self.assertEqual((decoded.get("sid"), decoded.get("known")), (auth[0]["cis_sessid"], True), decoded)
        self.assertEqual(self.road.not_implemented(), [])


if __name__ == "__main__":
    unittest.main()
