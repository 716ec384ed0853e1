"""The demo: the real VLMLauncher.exe in a fresh test installation under Wine, with the local
HTTPS game service, the stand-in update program and the stand-in WebView2 runtime, as a newcomer
would see it: the update, the login page in the login area, a registered player's login (the
page's form filled in and sent) and the game start. Screenshots of each stage are saved; on
$DISPLAY the windows can be watched as they come."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import vlmwine  # noqa: E402

UPDATE = "\n".join([
    "copydata 更新データを確認しています…",
    "post 0xbd3 0 0",
    "ping",
    "post 0xbe7 0 0",
    "progress 0 40 5 600",
    "copydata 残り 12 ファイル",
    "post 0xbd4 0 0",
    "progress 45 100 5 600",
    "copydata 更新が完了しました。",
    "post 0xbd4 0 0",
    "sleep 1500",
    "post 0xc35 1 0",
]) + "\n"


def add_demo_players(wine):
    """Two registered players with save data, and an environment file (no first-run tool), made
    with vlmtool.exe in the prefix (for the prefix's user, as the launcher reads them)."""
    def tool(*args):
        r = wine.run("vlmtool.exe", *args)
        if r.returncode != 0:
            raise RuntimeError("vlmtool.exe %s: %s%s" % (" ".join(args), r.stdout, r.stderr))
        return r.stdout.strip()

    def windows(path):
        return "Z:" + path.replace("/", "\\")

    title = os.path.join(wine.prefix, "drive_c", "users", wine.user, "Documents", "My Games", "VALMORA")
    os.makedirs(title, exist_ok=True)
    listing = os.path.join(title, tool("name", "vlmPlayerList.xml"))
    for token in ("demo-token-1", "demo-token-2"):
        tool("players", "add", windows(listing), "--token", token)
    for slot, name in ((0, "アリシア"), (1, "ベルナルド")):
        save = os.path.join(title, "Players", "%02d" % slot, "save", "bin", "system.bin")
        os.makedirs(os.path.dirname(save), exist_ok=True)
        tool("savedata", "make", windows(save), "--name", "0=" + name, "--first", "0")
    for sub in ("Conf", "OfflineConf"):
        env = os.path.join(title, "save", sub, tool("name", "EnvironmentOption.win32.xml"))
        os.makedirs(os.path.dirname(env), exist_ok=True)
        tool("config", "new-env", windows(env))
    # The runtime keeps its profile below the launcher's user data folder; the stand-in cannot
    # yet make that folder itself from the mixed "\" and "/" path the launcher gives it.
    os.makedirs(os.path.join(wine.prefix, "drive_c", "users", wine.user, "AppData", "Local", "My Games",
                             "VALMORA", "EBWebView"), exist_ok=True)


def wait_for(probe, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = probe()
        if got:
            return got
        time.sleep(0.3)
    return None


def control_rect(wine, hwnd, control_id):
    """A control's rectangle on the screen (the root screenshots' pixels), or None."""
    code, lines = wine.driver("controls", hwnd)
    for line in lines if code == 0 else []:
        fields = line.split("\t")
        if len(fields) >= 4 and fields[1] == str(control_id):
            return tuple(int(v) for v in fields[3].split(","))
    return None


class Stages:
    """Each stage's screenshot must show something new where the stage is about: never the same
    picture as the stage before it (the harness refuses it)."""

    def __init__(self, wine):
        self.wine = wine
        self.previous = None

    def shot(self, name, region=None):
        path = self.wine.screenshot(name)
        vlmwine.screenshot_differs(path, self.previous, region)
        self.previous = path
        return path


def main():
    # The login pages ask the player to fill in their form, as the real login server does.
    wine = vlmwine.WineSession(service=True, expansions=[2000, 3000], scenario={"login": "interactive"})
    if os.environ.get("VLM_DEMO_DISPLAY"):
        wine.env["DISPLAY"] = os.environ["VLM_DEMO_DISPLAY"]
    try:
        with open(os.path.join(wine.launcher_dir, "vlmBoot.scenario"), "w", encoding="utf-8") as f:
            f.write(UPDATE)
        print("test installation:", wine.install)
        add_demo_players(wine)
        # The stand-in WebView2 runtime, installed where and as the real one is.
        print("WebView2 runtime (stand-in):", vlmwine.install_webview2(wine))
        launcher = wine.start("VLMLauncher.exe", "-StartupToken=" + wine.token())
        time.sleep(2.5)
        stages = Stages(wine)
        print("1. splash:", stages.shot("01-splash"))
        code, lines = wine.driver("wait-window", "VLMLauncher.MainWindow", "--timeout", "90", timeout=120)
        if code != 0:
            print("the main window did not appear")
            return 1
        hwnd = lines[0].strip()
        time.sleep(1)
        print("2. update in progress:", stages.shot("02-update"))
        box = wine.read_box(timeout=60, shot="03-update-finished")
        print("3. end of the update:", box and box.get("text"))
        finished = os.path.join(wine.screenshots, "03-update-finished.png")
        if box and os.path.exists(finished):
            vlmwine.screenshot_differs(finished, stages.previous)
            stages.previous = finished

        def login_pages(mode):
            return [e for e in wine.service_log() if e["path"] == "/oauth/sp/sso/vlmwin/login"
                    and e.get("form", {}).get("vlmmode") == mode and "login_id" not in e.get("form", {})]

        def pages_shown():
            return [l for l in vlmwine.webview2_log(wine) if l.startswith("NavigationCompleted ") and l.endswith(" ok")]

        # Ready mode: the login area shows the login page of the selected row (easy play).
        wait_for(lambda: login_pages("4"), 30)
        wait_for(pages_shown, 30)
        time.sleep(1.5)
        print("4. ready, the login page in the login area:", stages.shot("04-ready-login-page"))
        # The player picks the first registered player: that player's login page.
        shown = len(pages_shown())
        wine.driver("select", hwnd, "1040", "0")
        wait_for(lambda: login_pages("2"), 30)
        wait_for(lambda: len(pages_shown()) > shown, 30)
        time.sleep(1.5)
        print("5. the first player's login page:",
              stages.shot("05-player-login-page", control_rect(wine, hwnd, 1040)))
        # The player fills in the form and sends it; the page's result starts the game.
        vlmwine.webview2_command(wine, "submit login_id=alicia&password=demo-password")
        started = wait_for(lambda: wine.standin_starts("VLMGame"), 60)
        try:
            launcher.wait(60)
        except Exception:
            pass
        if not started:
            print("the game did not start")
            wine.end_launcher(launcher)
            return 1
        # The game stand-in has no window: what it received is in its log.
        record = started[0]
        print("6. the game started (%s):" % os.path.join(wine.install, "game", "VLMGame.log"), record["commandLine"],
              "(token valid)" if record.get("tokenValid") else "(token NOT valid)")
        for prog in ("vlmBoot", "VLMConfigMini", "vlmTitle"):
            for record in wine.standin_starts(prog):
                print("started:", record["commandLine"], "(token valid)" if record.get("tokenValid") else "")
        return 0
    finally:
        wine.close()


if __name__ == "__main__":
    sys.exit(main())
