"""browsercheck.exe (one browser of the launcher, made the way the main window makes it) against
the stand-in WebView2 runtime installed in the prefix as the real runtime is installed, and the
local game service: which browser the launcher's own loader and fallback choose, what the runtime
was asked (its log), what the service received, and the notifications the browser sends."""
import os
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

QUERY = "client_id=vlm_win&redirect_uri=https%3a%2f%2flocalhost%3a44300%2f&response_type=code"
LOGIN = "https://localhost:44300/oauth/sp/sso/vlmwin/login"


def lines_with(lines, prefix):
    return [line for line in lines if line.startswith(prefix)]


class BrowserCheck(unittest.TestCase):
    """One prefix: first without the runtime, then with it installed (behaviours changed between
    the cases; each case clears the runtime's log)."""

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(service=True)
        cls.exe = os.path.join(vlmwine.WIN32_BIN, "browsercheck.exe")

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def check(self, *args, timeout=90):
        r = self.wine.run(self.exe, *args, timeout=timeout)
        return r.returncode, r.stdout.splitlines()

    def assert_no_notimpl(self):
        self.assertEqual(lines_with(vlmwine.webview2_log(self.wine), "NOTIMPL"), [])

    def test_1_without_runtime_the_browser_is_internet_explorer(self):
        code, out = self.check("--kind", "3", "--query", QUERY, "--body", "vlmmode=2&id=tok")
        self.assertIn("browser ready=1 webview2=0", out)
        # Wine's Internet Explorer has no HTML engine: its error path.
        self.assertTrue(any(line.startswith("notify 0x1503") for line in out), out)
        self.assertEqual(vlmwine.webview2_log(self.wine), [])

    def test_2_installed_runtime_loads_the_login_page_with_the_post(self):
        folder = vlmwine.install_webview2(self.wine)
        self.assertEqual(folder, r"C:\Program Files\Microsoft\EdgeWebView\Application\130.0.2849.80")
        start = len(self.wine.service_log())
        code, out = self.check("--kind", "3", "--query", QUERY, "--body", "vlmmode=2&id=tok%20a", "--linger", "1500")
        self.assertEqual(code, 0, out)
        # Creation is asynchronous: not ready at first, ready at the end, and still WebView2.
        self.assertIn("browser ready=0 webview2=1", out)
        self.assertIn("final ready=1 webview2=1", out)
        address = LOGIN + "?" + QUERY + "&lv=2"
        self.assertIn("notify 0x1502 lparam=0 address=" + address, out)
        sids = [line for line in out if line.startswith("notify 0x1500 sid=")]
        self.assertEqual(len(sids), 1, out)

        log = vlmwine.webview2_log(self.wine)
        created = lines_with(log, "CreateEnvironment ")
        self.assertEqual(len(created), 1, log)
        self.assertIn(" kind=0 check=1 ", created[0])
        self.assertIn(r"dll=" + folder + r"\EBWebView\x86\EmbeddedBrowserWebView.dll", created[0])
        agent = lines_with(log, "Setting UserAgent User-Agent: ")
        self.assertEqual(len(agent), 1, log)
        ua = agent[0][len("Setting UserAgent User-Agent: "):]
        self.assertTrue(ua, log)
        self.assertIn("AddHostObjectToScript user", log)
        for event in ("WebResourceResponseReceived", "DOMContentLoaded", "NavigationCompleted", "NewWindowRequested",
                      "AcceleratorKeyPressed", "MoveFocusRequested", "ContextMenuRequested"):
            self.assertIn("AddHandler " + event, log)
        self.assertIn("POST " + address + " UA=" + ua + " body=vlmmode=2&id=tok%20a", log)
        self.assertIn("ExecuteScript window.document.querySelector('body').style.overflow='hidden'", log)
        self.assertIn("NavigationCompleted " + address + " ok", log)
        self.assert_no_notimpl()

        # What the service saw: one POST with the body unchanged, the form's content type and the
        # User-Agent text itself (the request's own header).
        posts = [e for e in self.wine.service_log()[start:] if e["path"].endswith("/vlmwin/login")]
        self.assertEqual(len(posts), 1, posts)
        self.assertEqual(posts[0]["method"], "POST")
        self.assertEqual(posts[0]["body"], "vlmmode=2&id=tok%20a")
        self.assertEqual(posts[0]["agent"], ua)
        self.assertEqual(posts[0]["headers"]["content-type"], "application/x-www-form-urlencoded")
        self.assertEqual(urllib.parse.parse_qs(posts[0]["query"])["lv"], ["2"])

    def test_3_get_carries_the_settings_user_agent_and_new_windows_stay_closed(self):
        vlmwine.install_webview2(self.wine)
        start = len(self.wine.service_log())
        proc = self.wine.start(self.exe, "--kind", "3", "--query", QUERY, "--linger", "20000", "--timeout", "60000")
        try:
            done = vlmwine.webview2_wait(self.wine, "NavigationCompleted ", timeout=60)
            self.assertIsNotNone(done, vlmwine.webview2_log(self.wine))
            time.sleep(0.5)  # the page's repaint
            # The page's text drawn in the login area: the login page's title and its form.
            shot = self.wine.screenshot("browsercheck-login-page", title="browsercheck")
            self.assertTrue(os.path.getsize(shot) > 0)
            vlmwine.webview2_command(self.wine, "windowopen /sc/help")
            vlmwine.webview2_command(self.wine, "hostcall user hello")
            self.assertIsNotNone(vlmwine.webview2_wait(self.wine, "HostCall ", timeout=20), vlmwine.webview2_log(self.wine))
        finally:
            proc.kill()
            proc.communicate()
        log = vlmwine.webview2_log(self.wine)
        ua = lines_with(log, "Setting UserAgent ")[0][len("Setting UserAgent "):]
        self.assertTrue(ua.startswith("User-Agent: "), ua)
        gets = [e for e in self.wine.service_log()[start:] if e["path"] == "/oauth/sp/sso/vlmwin/login"]
        self.assertEqual(len(gets), 1)
        self.assertEqual(gets[0]["method"], "GET")
        self.assertEqual(gets[0]["agent"], ua)  # the setting, verbatim
        self.assertTrue(any(line.startswith("Page " + LOGIN + "?") and " title=ログイン forms=1 " in line for line in log), log)
        self.assertIn("NewWindowRequested https://localhost:44300/sc/help handled=1 handlers=1", log)
        self.assertEqual(lines_with(log, "PopupWindow"), [])
        # Text without "link=" opens nothing; the host object answers E_NOTIMPL as always.
        self.assertIn("HostCall user hello -> 0x80004001", log)
        self.assert_no_notimpl()

    def test_4_refusals_fall_back_to_internet_explorer(self):
        cases = [
            ("environment refused at once", {"environment": "refuse"}, "browser ready=1 webview2=0", "EnvironmentRefused"),
            ("environment failed later", {"environment": "fail"}, "browser ready=0 webview2=1",
             "EnvironmentCompleted 0x80004005"),
            ("controller refused", {"controller": "refuse"}, "browser ready=0 webview2=1", "ControllerRefused"),
            ("controller failed later", {"controller": "fail"}, "browser ready=0 webview2=1",
             "ControllerCompleted 0x80004005"),
            ("no ICoreWebView2_11", {"webview11": "0"}, "browser ready=0 webview2=1", "ControllerCompleted 0x00000000"),
        ]
        for name, behaviour, first, logged in cases:
            with self.subTest(name):
                vlmwine.install_webview2(self.wine, behaviour=behaviour)
                code, out = self.check("--kind", "3", "--query", QUERY, "--body", "vlmmode=2&id=tok")
                self.assertIn(first, out)
                self.assertIn("final ready=1 webview2=0", out)
                # The request made before the fallback is replayed on Internet Explorer (its error
                # path under Wine).
                self.assertTrue(any(line.startswith("notify 0x1503") for line in out), out)
                log = vlmwine.webview2_log(self.wine)
                self.assertIn(logged, log)
                self.assertEqual(lines_with(log, "Navigate"), [])
                self.assert_no_notimpl()

    def test_4b_a_runtime_whose_library_does_not_load_falls_back_at_once(self):
        # Detection succeeds (registry values, versioned folder, the file is there), creation
        # cannot: the browser is Internet Explorer from the start.
        folder = vlmwine.install_webview2(self.wine)
        dll = os.path.join(self.wine.prefix, "drive_c", *folder[3:].split("\\"), "EBWebView", "x86",
                           "EmbeddedBrowserWebView.dll")
        with open(dll, "wb") as f:
            f.write(b"MZ not a library")
        code, out = self.check("--kind", "3", "--query", QUERY, "--body", "vlmmode=2&id=tok")
        self.assertIn("browser ready=1 webview2=0", out)
        self.assertTrue(any(line.startswith("notify 0x1503") for line in out), out)
        self.assertEqual(vlmwine.webview2_log(self.wine), [])

    def test_5_browser_type_1_keeps_internet_explorer(self):
        vlmwine.install_webview2(self.wine)
        code, out = self.check("--browser-type", "1", "--kind", "3", "--query", QUERY, "--body", "vlmmode=2&id=tok")
        self.assertIn("browser ready=1 webview2=0", out)
        self.assertEqual(vlmwine.webview2_log(self.wine), [])

    def test_6_per_user_runtime_comes_first(self):
        vlmwine.install_webview2(self.wine, version="130.0.2849.80")
        user_folder = vlmwine.install_webview2(self.wine, version="131.0.2903.70", per_user=True)
        code, out = self.check("--kind", "5", "--login", "0")
        self.assertIn("final ready=1 webview2=1", out)
        created = lines_with(vlmwine.webview2_log(self.wine), "CreateEnvironment ")
        self.assertEqual(len(created), 1)
        self.assertIn("dll=" + user_folder + r"\EBWebView\x86\EmbeddedBrowserWebView.dll", created[0])


if __name__ == "__main__":
    unittest.main()
