"""The login road of the real launcher under Wine, with the stand-in WebView2 runtime installed as
the real one is and the local game service's login pages, which the player fills in: the page in
the login area, a new player, a registered player, the server's message and character-creation
requests, a result from another origin, new-window requests, the User-Agent, the choice between
WebView2 and Internet Explorer and the fallback to IE. Easy play runs in a network namespace
with an adapter of its own (login_road_easy_play.py). Each class has a fresh prefix; the
scenarios of a class share it."""
import hashlib
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road  # noqa: E402
from road import vlmwine, wait_for  # noqa: E402

ALICIA = ("tok-alicia", "アリシア")
TOUCH_NOTICE_TEXT = 302696  # the notice of a PC without touch input
HELP_PAGE = "sc/help"


def counted_adapters():
    """This machine's Ethernet adapters whose address starts with 0: they would enter the
    fingerprint with the description Wine gives them, which the test does not know."""
    out = []
    for name in os.listdir("/sys/class/net"):
        try:
            with open("/sys/class/net/%s/type" % name) as f:
                kind = f.read().strip()
            with open("/sys/class/net/%s/address" % name) as f:
                address = f.read().strip()
        except OSError:
            continue
        if kind == "1" and address.startswith("00:") and address != "00:00:00:00:00:00":
            out.append(name)
    return out


def expected_user_agent():
    """The launcher's User-Agent text on this machine as the game service expects it: the version,
    the system (Wine reports Windows 7), the language, then the check byte and the fingerprint
    (SHA-1 over the DNS host name in UTF-16 and the version tag, the five words XORed, when no
    Ethernet adapter with an address starting with 0 adds to it). None when one does."""
    if counted_adapters():
        return None
    name = socket.gethostname().split(".")[0]
    digest = hashlib.sha1(name.encode("utf-16-le") + b"V2").digest()
    fingerprint = 0
    for i in range(0, 20, 4):
        fingerprint ^= int.from_bytes(digest[i:i + 4], "big")
    check = (-sum(fingerprint.to_bytes(4, "big"))) & 0xFF
    return "VLMLauncher/2.0.0 (Windows 7; ja-jp; %02X%08X)" % (check, fingerprint)


def check_user_agent(test, agent):
    """The text alone: exactly the expected one, or (where it cannot be computed here) its form
    with a check byte that matches its fingerprint."""
    expected = expected_user_agent()
    if expected is not None:
        test.assertEqual(agent, expected)
        return
    m = re.match(r"^VLMLauncher/2\.0\.0 \(Windows 7; ja-jp; ([0-9A-F]{2})([0-9A-F]{8})\)$", agent or "")
    test.assertTrue(m, agent)
    fingerprint = int(m.group(2), 16)
    test.assertEqual(int(m.group(1), 16), (-sum(fingerprint.to_bytes(4, "big"))) & 0xFF, agent)


class RoadCase(unittest.TestCase):
    """A fresh prefix per class, with the service (login pages to fill in) and, unless the class
    says otherwise, the stand-in runtime."""
    RUNTIME = True
    PLAYERS = (ALICIA,)

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(service=True, scenario={"login": "interactive"})
        cls.road = road.Road(cls.wine)
        try:
            cls.road.seed(cls.PLAYERS)
            if cls.RUNTIME:
                vlmwine.install_webview2(cls.wine)
        except Exception:
            cls.wine.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def setUp(self):
        self.launcher = None
        self.wine.service_control({"login": "interactive", "login_attributes": {}, "login_order": [],
                                   "login_frame": ""})

    def tearDown(self):
        if self.launcher is not None and self.launcher.poll() is None:
            self.launcher.kill()
            self.launcher.communicate()
        if self.RUNTIME:
            self.assertEqual(self.road.not_implemented(), [], "the launcher called a slot it should not")

    def start(self):
        self.marks = (len(self.wine.service_log()), len(self.road.runtime_log()) if self.RUNTIME else 0)
        self.started = {p: len(self.road.game_starts(p)) for p in ("VLMGame", "VLMOffline")}
        self.launcher = self.wine.start_after_game()
        return self.road.main_window()

    def wait_game(self, program="VLMGame"):
        return self.road.wait_game(program, self.started[program])

    def no_game(self, program="VLMGame"):
        return self.road.game_starts(program, self.started[program]) == []

    def end(self):
        self.assertEqual(self.wine.end_launcher(self.launcher), 0)

    def ended_after_start(self):
        """The launcher ends by itself once it has started a program."""
        self.launcher.communicate(timeout=60)
        self.assertEqual(self.launcher.returncode, 0)


class WebView2Road(RoadCase):
    """The runtime installed, BrowserType absent or 0: the whole road in the WebView2 browser."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.road.register_url_handler()

    def test_a_ready_mode_shows_the_login_page(self):
        # No earlier choice: the easy-play row is selected and its login page (mode 4) requested.
        hwnd = self.start()
        request = self.road.wait_login_form("4", *self.marks)
        time.sleep(0.5)
        shot = self.wine.screenshot("login-road-a-ready")
        self.assertEqual(self.road.items(hwnd), (4, 3))
        # No warning: the page arrived.
        code, _ = self.wine.driver("no-box", "1")
        self.assertEqual(code, 0, "a box came up over the login page")
        # The runtime's page sits, visible, on the login area (255, 229, 401 x 344 at 96 DPI).
        page = self.road.page_window(hwnd)
        self.assertIsNotNone(page, "no page window in the main window")
        visible, left, top, right, bottom = page
        self.assertTrue(visible)
        self.assertEqual((right - left, bottom - top), (401, 344))
        main = [l for l in self.wine.driver("windows")[1] if l.startswith(hwnd + "\t")]
        self.assertTrue(main)
        # The launcher's request: a POST with the form body, shown once it has loaded.
        self.assertEqual(request["method"], "POST")
        self.assertEqual(request["body"], "vlmmode=4")
        self.assertTrue(request["query"].endswith("&response_type=code&lv=2"), request["query"])
        sent = self.road.runtime_lines(r"^NavigateWithWebResourceRequest POST ", self.marks[1])
        self.assertEqual(len(sent), 1, sent)
        self.assertIn("Content-Type: application/x-www-form-urlencoded", sent[0])
        self.assertTrue(os.path.exists(shot))
        self.end()

    def test_b_new_player(self):
        hwnd = self.start()
        self.road.wait_login_form(None, *self.marks)
        before = self.road.players_shown()
        seen = (len(self.wine.service_log()), len(self.road.runtime_log()))
        self.wine.driver("click", hwnd, str(road.ADD_PLAYER))
        request = self.road.wait_login_form("1", *seen)
        self.assertEqual(request["body"], "vlmmode=1")
        time.sleep(0.5)
        self.wine.screenshot("login-road-b-add-player-page")
        answer = self.road.submit()
        self.assertEqual(answer["element"]["mode"], "1")
        token = answer["element"]["id"]
        # Wine reports no touch digitizer: the notice comes before the game, answered with Enter.
        self.assertEqual(self.road.answer_touch_notice().replace("\\n", "\n"), vlmwine.catalogue_text(TOUCH_NOTICE_TEXT))
        start = self.wait_game()
        self.ended_after_start()
        # The new player's slot is 1 (the first one holds slot 0); off2PlayFlag 0: initial data 0.
        self.assertRegex(start["commandLine"],
                         r"^VLMGame\.exe -StartupToken=\S+ -SessionID=\S+ -PlayerNumber=1 -InitData=0$")
        self.assertTrue(start["tokenValid"], start)
        self.assertTrue(start["launcherMutexFree"], start)
        decoded = self.road.decode_session(start["sessionId"])
        self.assertEqual((decoded.get("sid"), decoded.get("known")), (answer["element"]["sid"], True), decoded)
        # The player list of this Windows user holds the new player after the first.
        shown = self.road.players_shown()
        self.assertNotIn(token, before)
        self.assertIn('player 1 token "%s"' % ALICIA[0], shown)
        self.assertIn('player 2 token "%s"' % token, shown)
        # The game has made the new player's save data (the launcher lists only players that
        # have some); started again after the game, the launcher lists both players, the new
        # one selected, and asks for its login page.
        self.road.make_save_data(1, "ミナ")
        hwnd = self.start()
        self.assertEqual(self.road.items(hwnd), (5, 1))
        request = self.road.wait_login_form("2", *self.marks)
        self.assertEqual(request["form"].get("id"), token)
        time.sleep(0.5)
        self.wine.screenshot("login-road-b-restarted")
        self.end()

    def test_c_registered_player(self):
        hwnd = self.start()
        self.road.wait_login_form(None, *self.marks)
        seen = (len(self.wine.service_log()), len(self.road.runtime_log()))
        self.wine.driver("select", hwnd, str(road.PLAYER_LIST), "0")
        request = self.road.wait_login_form("2", *seen)
        self.assertEqual(request["body"], "vlmmode=2&id=" + ALICIA[0])
        time.sleep(0.5)
        self.wine.screenshot("login-road-c-registered-player-page")
        answer = self.road.submit()
        start = self.wait_game()
        self.ended_after_start()
        m = re.match(r"^VLMGame\.exe -StartupToken=(\S+) -SessionID=(\S+) -PlayerNumber=0$", start["commandLine"])
        self.assertTrue(m, start["commandLine"])
        self.assertTrue(start["tokenValid"], start)
        self.assertTrue(start["launcherMutexFree"], start)
        self.assertTrue(start["cwd"].replace("\\", "/").rstrip("/").lower().endswith("/game"), start["cwd"])
        decoded = self.road.decode_session(m.group(2))
        self.assertTrue(decoded.get("ok"), decoded)
        self.assertEqual((decoded["sid"], decoded["known"]), (answer["element"]["sid"], True))

    def test_e_server_message_then_character_creation(self):
        hwnd = self.start()
        self.road.wait_login_form(None, *self.marks)
        # The page's result carries a message (after its sid): the message shows, no game starts.
        text = "メンテナンスのお知らせです。\\r\\n15時に終了します。"
        self.wine.service_control({"login_attributes": {"message": text}})
        self.road.submit()
        dialog = wait_for("the server message", lambda: self.countdown_dialog(), 30)
        time.sleep(0.5)
        self.wine.screenshot("login-road-e-message")
        shown = self.dialog_texts(dialog)
        self.assertEqual(shown[1035].replace("\\n", "\n").strip(), "メンテナンスのお知らせです。\n15時に終了します。")
        # The OK button counts down first; then the player answers it.
        wait_for("the message's OK button", lambda: self.dialog_texts(dialog).get(1) == "OK", 30)
        self.wine.driver("click", dialog, "1")
        wait_for("the message to close", lambda: self.countdown_dialog() is None, 15)
        self.assertTrue(self.no_game())
        self.assertIsNone(self.launcher.poll(), "the launcher ended after the message")
        # A result asking for a character: the offline mode starts and the launcher ends.
        self.wine.service_control({"login_attributes": {"makechara": "1"}})
        seen = (len(self.wine.service_log()), len(self.road.runtime_log()))
        self.wine.driver("select", hwnd, str(road.PLAYER_LIST), "0")
        self.road.wait_login_form("2", *seen)
        self.road.submit()
        start = self.wait_game("VLMOffline")
        self.ended_after_start()
        # No session for the offline mode: the token's trailing blank, then the player number.
        self.assertRegex(start["commandLine"], r"^VLMOffline\.exe -StartupToken=\S+  -PlayerNumber=0$")
        self.assertTrue(start["tokenValid"], start)
        self.assertTrue(self.no_game())

    def countdown_dialog(self):
        for line in self.wine.driver("windows")[1]:
            f = line.split("\t")
            if len(f) >= 4 and f[1] == "#32770" and f[3] == "1" and 1035 in self.dialog_texts(f[0]):
                return f[0]
        return None

    def dialog_texts(self, hwnd):
        out = {}
        for line in self.wine.driver("controls", hwnd)[1]:
            f = line.split("\t")
            if len(f) >= 6:
                out[int(f[1])] = f[5]
        return out

    def test_f_result_from_another_origin_is_ignored(self):
        # The login page carries an iframe from the second port whose page holds a complete
        # result of a registered player with a session the service handed out.
        self.wine.service_control({"login_frame": "other"})
        hwnd = self.start()
        self.road.wait_login_form(None, *self.marks)
        frame = self.road.wait_runtime(r"^WebResourceResponseReceived https://localhost:%d/frame/result "
                                       % (vlmwine._service_port() + 1), self.marks[1])
        self.assertTrue(frame)
        # The launcher read the frame's content, and let it be.
        self.road.wait_runtime(r"^GetContent https://localhost:%d/frame/result " % (vlmwine._service_port() + 1),
                               self.marks[1])
        served = self.road.requests(self.marks[0], "/frame/result")
        self.assertEqual([e["port"] for e in served], [vlmwine._service_port() + 1])
        time.sleep(2)
        self.wine.screenshot("login-road-f-other-origin-frame")
        self.assertTrue(self.no_game(), "a result from another origin started the game")
        self.assertIsNone(self.launcher.poll())
        code, _ = self.wine.driver("no-box", "1")
        self.assertEqual(code, 0, "a box came up")
        # The login server's own result still works: the player logs in and the game gets the
        # session of that result, not the frame's.
        answer = self.road.submit()
        start = self.wait_game()
        self.ended_after_start()
        decoded = self.road.decode_session(re.search(r"-SessionID=(\S+)", start["commandLine"]).group(1))
        self.assertEqual(decoded.get("sid"), answer["element"]["sid"])
        self.assertNotEqual(decoded.get("sid"), served[0]["element"]["sid"])

    def test_i_new_windows_open_nothing(self):
        hwnd = self.start()
        self.road.wait_login_form(None, *self.marks)
        help_page = self.road.service_root() + HELP_PAGE
        seen = (len(self.wine.service_log()), len(self.road.runtime_log()))
        # window.open from the page, then the page's target=_blank link clicked.
        self.road.command("windowopen " + help_page)
        self.road.command("click 1")
        asked = self.road.wait_runtime(r"^NewWindowRequested ", seen[1])
        asked = wait_for("both new-window requests",
                         lambda: len(self.road.runtime_lines(r"^NewWindowRequested ", seen[1])) >= 2 and
                         self.road.runtime_lines(r"^NewWindowRequested ", seen[1]), 20)
        for line in asked:
            self.assertRegex(line, r"^NewWindowRequested https://localhost:\d+/sc/help handled=1( |$)")
        time.sleep(2)
        # No pop-up window, nothing opened in the user's browser, the help page never fetched:
        # where the IE component sends such a request (it cancels it), and the login page stays.
        self.assertEqual(self.road.runtime_lines(r"^PopupWindow ", seen[1]), [])
        self.assertEqual(self.road.top_windows("VLMWebView2Popup"), [])
        self.assertEqual(self.road.opened_externally(), [])
        self.assertEqual(self.road.requests(seen[0], "/sc/help"), [])
        # (The news panel's own page, which the window's timer may load meanwhile, aside.)
        self.assertEqual([l for l in self.road.runtime_lines(r"^(Navigate|GET|POST) ", seen[1])
                          if "/sc/rotationbanner" not in l], [])
        page = self.road.page_window(hwnd)
        self.assertTrue(page and page[0], page)
        self.wine.screenshot("login-road-i-after-new-windows")
        # The page's own way out: the host object "user" with "link=" opens the user's browser.
        self.road.command("hostcall user link=" + help_page)
        opened = wait_for("the link in the user's browser", self.road.opened_externally, 30)
        self.assertEqual(len(opened), 1, opened)
        self.assertTrue(opened[0].rstrip().endswith(help_page) or opened[0].rstrip().endswith('"%s"' % help_page),
                        opened)
        self.end()

    def test_j_user_agent_on_get_and_post(self):
        hwnd = self.start()
        request = self.road.wait_login_form(None, *self.marks)
        # The news button loads the portal's banner page in the news area: a GET.
        seen = len(self.wine.service_log())
        self.wine.driver("click", hwnd, str(road.NEWS))
        banner = wait_for("the banner page request",
                          lambda: self.road.requests(seen, "/sc/rotationbanner"), 30)[0]
        # The POST carries the request's own User-Agent header: the text alone.
        ua = request["agent"]
        check_user_agent(self, ua)
        # A GET carries the settings' User-Agent, which the launcher sets with its "User-Agent: " prefix.
        self.assertEqual(banner["method"], "GET")
        self.assertEqual(banner["agent"], "User-Agent: " + ua)
        self.assertEqual(self.road.runtime_lines(r"^Setting UserAgent ", self.marks[1])[0],
                         "Setting UserAgent User-Agent: " + ua)
        time.sleep(1)
        self.wine.screenshot("login-road-j-news")
        self.end()


class BrowserChoice(RoadCase):
    """BrowserType and the fallback: Internet Explorer, whose page load ends in its warning under
    Wine (no HTML engine), unless a working WebView2 runtime is installed and chosen."""
    RUNTIME = False
    PLAYERS = ()

    def ie_warning(self):
        """The login area's warning of the IE component; the window closes after it."""
        box = self.wine.read_box(timeout=40)
        self.assertIsNotNone(box, "no warning from the IE component")
        self.assertEqual(box["text"], vlmwine.catalogue_text(road.TLS_HINT))
        self.launcher.communicate(timeout=60)

    def runtime_created(self):
        log = vlmwine.webview2_log(self.wine) if self.installed else []
        return [l for l in log if l.startswith("CreateEnvironment")]

    def test_g_h_browser_type_and_fallback(self):
        self.installed = False
        # No runtime: IE for BrowserType absent and 0.
        for value in (None, 0):
            with self.subTest(runtime=False, browser_type=value):
                self.road.set_browser_type(value)
                self.start()
                self.ie_warning()
        # The runtime installed: BrowserType 1 still chooses IE; the runtime is not even asked.
        vlmwine.install_webview2(self.wine)
        self.installed = True
        with self.subTest(runtime=True, browser_type=1):
            self.road.set_browser_type(1)
            self.start()
            self.ie_warning()
            self.assertEqual(self.runtime_created(), [])
        self.road.set_browser_type(0)
        # A runtime that refuses the controller, or the environment, falls back to IE, which
        # loads the page the launcher asked for (and shows its warning under Wine).
        for behaviour, asked in (({"controller": "refuse"}, r"^CreateController "),
                                 ({"environment": "refuse"}, r"^CreateEnvironment ")):
            with self.subTest(behaviour=behaviour):
                vlmwine.install_webview2(self.wine, behaviour=behaviour)
                self.start()
                self.ie_warning()
                log = vlmwine.webview2_log(self.wine)
                self.assertTrue([l for l in log if re.match(asked, l)], log)
                self.assertFalse([l for l in log if l.startswith("NavigateWithWebResourceRequest")], log)
                self.assertEqual([l for l in log if l.startswith("NOTIMPL")], [])
        # BrowserType 0 with the working runtime: WebView2, the page shows and no warning comes.
        vlmwine.install_webview2(self.wine)
        with self.subTest(runtime=True, browser_type=0):
            self.start()
            self.road.wait_login_form("4", *self.marks)
            code, _ = self.wine.driver("no-box", "1")
            self.assertEqual(code, 0, "a warning over the WebView2 page")
            self.wine.screenshot("login-road-g-webview2-chosen")
            self.end()


class EasyPlayInNetworkNamespace(unittest.TestCase):
    """Easy play needs a network adapter the launcher can take its device id from: the scenario
    runs, service and Wine included, in a network namespace of its own with one veth adapter.
    Where no namespace can be made the test fails: easy play must not go untested."""

    def test_d_easy_play(self):
        self.assertTrue(shutil.which("unshare") and shutil.which("ip"), "unshare and ip are needed for easy play")
        probe = subprocess.run(["unshare", "-n", "true"], capture_output=True, text=True)
        self.assertEqual(probe.returncode, 0, "no network namespace can be made here: " + probe.stderr)
        script = "\n".join([
            "set -e",
            "ip link set lo up",
            "ip link add v0 type veth peer name v1",
            "ip link set v0 address 02:00:00:aa:bb:cc",
            "ip link set v1 address 02:00:00:11:22:33",
            "ip addr add 10.77.0.1/24 dev v0",
            "ip link set v0 up",
            "ip link set v1 up",
            'exec "$PYTHON" -m unittest -v login_road_easy_play',
        ])
        env = dict(os.environ, VLM_ROAD_NETNS="1", PYTHON=sys.executable)
        r = subprocess.run(["unshare", "-n", "sh", "-c", script], cwd=os.path.dirname(os.path.abspath(__file__)),
                           env=env, capture_output=True, text=True, encoding="utf-8", errors="replace", timeout=600)
        sys.stderr.write(r.stderr[-4000:])
        self.assertEqual(r.returncode, 0, "easy play failed:\n" + r.stdout[-2000:] + r.stderr[-6000:])
        self.assertRegex(r.stderr, r"Ran 1 test .*\n\nOK")


if __name__ == "__main__":
    unittest.main()
