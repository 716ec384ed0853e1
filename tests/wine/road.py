"""What the login-road tests share: a prefix with the stand-in WebView2 runtime (or without it),
the local game service's login pages to fill in, and what the player, the service, the runtime
and the game stand-in saw. Used by test_login_road.py and by the easy-play scenario that runs in
a network namespace of its own (login_road_easy_play.py)."""
import json
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

PLAYER_LIST, ADD_PLAYER = 1040, 1041
NEWS = 1020
LOGIN_PAGES = ("/oauth/sp/sso/vlmwin/login", "/account/app/svc/bridgelogingate")
TLS_HINT = 302655      # the login area's warning when the page cannot be loaded (IE under Wine)
TOUCH_NOTICE = 1071    # the text of the notice a new player gets on a PC without touch input


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_for(what, probe, timeout=30, interval=0.25):
    """probe()'s first true answer; an AssertionError naming `what` when none comes in time."""
    deadline = time.monotonic() + timeout
    while True:
        got = probe()
        if got:
            return got
        if time.monotonic() >= deadline:
            raise AssertionError("timed out after %ss waiting for %s" % (timeout, what))
        time.sleep(interval)


class Road:
    """One test prefix on the login road. `wine` is a vlmwine.WineSession with the service."""

    def __init__(self, wine):
        self.wine = wine

    # -- the prefix ---------------------------------------------------------------------------
    def tool(self, *args):
        """vlmtool.exe in the prefix (the prefix's user, as the launcher sees it)."""
        r = self.wine.run("vlmtool.exe", *args)
        if r.returncode != 0:
            raise AssertionError("vlmtool.exe %s: %s%s" % (" ".join(args), r.stdout, r.stderr))
        return r.stdout

    def title_folder(self):
        return os.path.join(self.wine.prefix, "drive_c", "users", self.wine.user, "Documents", "My Games", "VALMORA")

    def stored_name(self, logical):
        return self.tool("name", logical).strip()

    def player_list_file(self):
        return os.path.join(self.title_folder(), self.stored_name("vlmPlayerList.xml"))

    def seed(self, players=()):
        """An environment file (no first-run tool) and registered players: (token, character)."""
        # The runtime's profile below the launcher's user data folder (AppData\Local\My Games\
        # <title>), as a first run leaves it: the stand-in runtime cannot yet make that folder
        # itself from the mixed "\" and "/" path the launcher gives it.
        os.makedirs(os.path.join(self.wine.prefix, "drive_c", "users", self.wine.user, "AppData", "Local",
                                 "My Games", "VALMORA", "EBWebView"), exist_ok=True)
        folder = self.title_folder()
        for sub in ("Conf", "OfflineConf"):
            env = os.path.join(folder, "save", sub, self.stored_name("EnvironmentOption.win32.xml"))
            os.makedirs(os.path.dirname(env), exist_ok=True)
            self.tool("config", "new-env", windows_path(env))
        listing = self.player_list_file()
        for slot, (token, character) in enumerate(players):
            self.tool("players", "add", windows_path(listing), "--token", token)
            self.make_save_data(slot, character)

    def make_save_data(self, slot, character):
        """A player's save data as the game leaves it (system.bin with the character's name)."""
        save = os.path.join(self.title_folder(), "Players", "%02d" % slot, "save", "bin", "system.bin")
        os.makedirs(os.path.dirname(save), exist_ok=True)
        self.tool("savedata", "make", windows_path(save), "--name", "0=" + character, "--first", "0")

    def players_shown(self):
        """The player list as vlmtool.exe reads it for this Windows user ("" when there is none)."""
        listing = self.player_list_file()
        if not os.path.exists(listing):
            return ""
        return self.tool("players", "show", "--show-tokens", windows_path(listing))

    def set_browser_type(self, value):
        """BrowserType in section General of launcher.ini (None: the key absent)."""
        ini = os.path.join(self.title_folder(), "work", "launcher.ini")
        os.makedirs(os.path.dirname(ini), exist_ok=True)
        lines = []
        if os.path.exists(ini):
            with open(ini, encoding="cp932", errors="replace") as f:
                lines = [l.rstrip("\r\n") for l in f if not l.lower().startswith("browsertype=")]
        if value is not None:
            if "[General]" not in lines:
                lines.insert(0, "[General]")
            lines.insert(lines.index("[General]") + 1, "BrowserType=%d" % value)
        with open(ini, "w", encoding="cp932", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")

    def register_url_handler(self):
        """The prefix's http/https handler: a copy of the game stand-in, which logs its command
        line (what the launcher opened in the user's browser)."""
        self.handler = os.path.join(self.wine.root, "urlopen")
        os.makedirs(self.handler, exist_ok=True)
        vlmwine.shutil.copy(os.path.join(self.wine.install, "game", "VLMGame.exe"), self.handler)
        command = '"%s" "%%1"' % windows_path(os.path.join(self.handler, "VLMGame.exe"))
        for protocol in ("http", "https"):
            r = self.wine.run("reg", "add", "HKCR\\%s\\shell\\open\\command" % protocol, "/ve", "/d", command, "/f")
            assert r.returncode == 0, r.stderr

    def opened_externally(self):
        log = os.path.join(self.handler, "VLMGame.log")
        if not os.path.exists(log):
            return []
        with open(log, encoding="utf-8") as f:
            return [json.loads(line)["commandLine"] for line in f if line.strip()]

    # -- the service --------------------------------------------------------------------------
    def service_root(self):
        port = vlmwine._service_port()
        return "https://localhost/" if port == 443 else "https://localhost:%d/" % port

    def requests(self, since=0, path=None):
        log = self.wine.service_log()[since:]
        return [e for e in log if path is None or e["path"] in ((path,) if isinstance(path, str) else path)]

    def decode_session(self, encoded):
        import http.client
        import ssl
        ctx = ssl.create_default_context(cafile=os.path.join(self.wine.service_state, "ca.pem"))
        conn = http.client.HTTPSConnection("localhost", vlmwine._service_port(), context=ctx, timeout=10)
        conn.request("POST", "/_control/decode-session", body=encoded.encode("ascii"))
        answer = json.loads(conn.getresponse().read())
        conn.close()
        return answer

    # -- the stand-in runtime -----------------------------------------------------------------
    def runtime_log(self):
        return vlmwine.webview2_log(self.wine)

    def runtime_lines(self, pattern, since=0):
        rx = re.compile(pattern)
        return [l for l in self.runtime_log()[since:] if rx.search(l)]

    def wait_runtime(self, pattern, since=0, timeout=30):
        return wait_for("the runtime's log line %r" % pattern, lambda: self.runtime_lines(pattern, since), timeout)

    def command(self, line):
        vlmwine.webview2_command(self.wine, line)

    def wait_login_form(self, mode, since_requests, since_log, timeout=30):
        """The launcher's request of a login page with this mode (None: any), and its form page
        shown."""
        request = wait_for("the launcher's login request (mode %s)" % mode, lambda: [
            e for e in self.requests(since_requests, LOGIN_PAGES) if mode in (None, e.get("form", {}).get("vlmmode"))
            and "login_id" not in e.get("form", {})], timeout)[0]
        self.wait_runtime(r"^NavigationCompleted https://\S+/(oauth|account)/\S+ ok", since_log, timeout)
        return request

    def submit(self, login_id="valmora-player", password="correct horse"):
        """The player fills in the page's form and sends it; the service's answer to it."""
        seen = len(self.wine.service_log())
        self.command("submit login_id=%s&password=%s" % (login_id, password.replace(" ", "%20")))
        return wait_for("the submitted form at the service", lambda: [
            e for e in self.requests(seen, LOGIN_PAGES) if "login_id" in e.get("form", {})], 30)[0]

    def not_implemented(self):
        return [l for l in self.runtime_log() if l.startswith("NOTIMPL")]

    # -- the launcher and the game ------------------------------------------------------------
    def main_window(self):
        hwnd = self.wine.wait_main_window()
        assert hwnd, "the main window did not appear"
        return hwnd

    def items(self, hwnd):
        code, lines = self.wine.driver("items", hwnd, str(PLAYER_LIST))
        fields = dict(line.split("\t", 1) for line in lines if "\t" in line)
        return int(fields["count"]), int(fields["selected"])

    def page_window(self, hwnd):
        """The runtime's page window inside the main window: (visible, left, top, right, bottom)."""
        for line in self.wine.driver("controls", hwnd)[1]:
            f = line.split("\t")
            if len(f) >= 5 and f[2] == "VLMWebView2Page":
                left, top, right, bottom = (int(v) for v in f[3].split(","))
                return f[4] == "1", left, top, right, bottom
        return None

    def game_starts(self, program="VLMGame", since=0):
        return self.wine.standin_starts(program)[since:]

    def wait_game(self, program="VLMGame", since=0, timeout=40):
        return wait_for("the start of " + program, lambda: self.game_starts(program, since), timeout)[0]

    def top_windows(self, cls):
        return [l for l in self.wine.driver("windows")[1] if "\t%s\t" % cls in l]

    def answer_touch_notice(self, timeout=30):
        """The notice a new player gets on a PC without touch input, closed with Enter as a user
        would. Its text, as it showed."""
        def notice():
            for line in self.wine.driver("windows")[1]:
                f = line.split("\t")
                if len(f) >= 4 and f[1] == "#32770" and f[3] == "1":
                    texts = {int(c.split("\t")[1]): c.split("\t")[5] for c in self.wine.driver("controls", f[0])[1]
                             if len(c.split("\t")) >= 6}
                    if TOUCH_NOTICE in texts:
                        return f[0], texts[TOUCH_NOTICE]
            return None
        hwnd, text = wait_for("the touch-input notice", notice, timeout)
        # The Enter key, typed on the X display where the notice has the focus.
        import subprocess
        subprocess.run(["xdotool", "key", "Return"], env=self.wine.env, capture_output=True, timeout=30)
        wait_for("the notice to close after Enter", lambda: notice() is None, 15)
        return text
