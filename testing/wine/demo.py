"""The demo: the real VLMLauncher.exe in a fresh test installation under Wine, with the local
HTTPS game service and the stand-in update program, as a newcomer would see it. Screenshots of
each stage are saved; on $DISPLAY the windows can be watched as they come."""
import os
import subprocess
import sys
import tempfile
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
    with the host vlmtool for the prefix's user name."""
    vlmtool = os.path.join(vlmwine.SOURCE_DIR, "build", "host", "tools", "vlmtool", "vlmtool")
    if not os.path.exists(vlmtool):
        print("(no host vlmtool: the demo starts without registered players)")
        return

    def tool(*args):
        return subprocess.run([vlmtool] + list(args), check=True, capture_output=True).stdout.decode().strip()

    title = os.path.join(wine.prefix, "drive_c", "users", wine.user, "Documents", "My Games", "VALMORA")
    staging = tempfile.mkdtemp(prefix="vlmdemo.")
    listing = os.path.join(staging, "list.bin")
    for token in ("demo-token-1", "demo-token-2"):
        tool("players", "add", "--user", wine.user, listing, "--token", token)
    os.makedirs(title, exist_ok=True)
    os.replace(listing, os.path.join(title, tool("name", "vlmPlayerList.xml")))
    for slot, name in ((0, "アリシア"), (1, "ベルナルド")):
        save = os.path.join(title, "Players", "%02d" % slot, "save", "bin", "system.bin")
        os.makedirs(os.path.dirname(save), exist_ok=True)
        tool("savedata", "make", "--user", wine.user, save, "--name", "0=" + name, "--first", "0")
    for sub in ("Conf", "OfflineConf"):
        env = os.path.join(title, "save", sub, tool("name", "EnvironmentOption.win32.xml"))
        os.makedirs(os.path.dirname(env), exist_ok=True)
        tool("config", "new-env", env)


def main():
    wine = vlmwine.WineSession(service=True, expansions=[2000, 3000])
    if os.environ.get("VLM_DEMO_DISPLAY"):
        wine.env["DISPLAY"] = os.environ["VLM_DEMO_DISPLAY"]
    try:
        with open(os.path.join(wine.launcher_dir, "vlmBoot.scenario"), "w", encoding="utf-8") as f:
            f.write(UPDATE)
        print("test installation:", wine.install)
        add_demo_players(wine)
        launcher = wine.start("VLMLauncher.exe", "-StartupToken=" + wine.token())
        time.sleep(2.5)
        print("1. splash:", wine.screenshot("01-splash"))
        code, lines = wine.driver("wait-window", "VLMLauncher.MainWindow", "--timeout", "90", timeout=120)
        if code != 0:
            print("the main window did not appear")
            return 1
        hwnd = lines[0].strip()
        time.sleep(3)
        print("2. update in progress:", wine.screenshot("02-update"))
        box = wine.read_box(timeout=60, shot="03-update-finished")
        print("3. end of the update:", box and box.get("text"))
        time.sleep(3)
        # Ready mode: the player list with the two demo players; the login area loads the login
        # page, which ends in its error under Wine (no HTML engine), shown in a box.
        print("4. ready:", wine.screenshot("04-ready"))
        box = wine.read_box(timeout=30, shot="05-login-page-error")
        print("5. login page under Wine:", box and box.get("text"))
        wine.end_launcher(launcher)
        for prog in ("vlmBoot", "VLMConfigMini", "vlmTitle"):
            for record in wine.standin_starts(prog):
                print("started:", record["commandLine"], "(token valid)" if record.get("tokenValid") else "")
        return 0
    finally:
        wine.close()


if __name__ == "__main__":
    sys.exit(main())
