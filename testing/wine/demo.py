"""The demo: the real VLMLauncher.exe in a fresh test installation under Wine, with the local
HTTPS game service and the stand-in update program, as a newcomer would see it. Screenshots of
each stage are saved; on $DISPLAY the windows can be watched as they come."""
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
    "progress 0 40 5 250",
    "copydata 残り 12 ファイル",
    "post 0xbd4 0 0",
    "progress 45 100 5 250",
    "copydata 更新が完了しました。",
    "post 0xbd4 0 0",
    "sleep 1500",
    "post 0xc35 1 0",
]) + "\n"


def main():
    wine = vlmwine.WineSession(service=True, expansions=[2000, 3000])
    if os.environ.get("VLM_DEMO_DISPLAY"):
        wine.env["DISPLAY"] = os.environ["VLM_DEMO_DISPLAY"]
    try:
        with open(os.path.join(wine.launcher_dir, "vlmBoot.scenario"), "w", encoding="utf-8") as f:
            f.write(UPDATE)
        print("test installation:", wine.install)
        launcher = wine.start("VLMLauncher.exe", "-StartupToken=" + wine.token())
        time.sleep(2.5)
        print("1. splash:", wine.screenshot("01-splash"))
        code, lines = wine.driver("wait-window", "VLMLauncher.MainWindow", "--timeout", "90", timeout=120)
        if code != 0:
            print("the main window did not appear")
            return 1
        hwnd = lines[0].strip()
        time.sleep(4)
        print("2. update in progress:", wine.screenshot("02-update"))
        box = wine.read_box(timeout=60, shot="03-update-finished")
        print("3. end of the update:", box and box.get("text"))
        time.sleep(3)
        print("4. ready:", wine.screenshot("04-ready"))
        wine.driver("send", hwnd, "0x10", "0", "0")  # WM_CLOSE, as the close button does
        launcher.wait(60)
        for prog in ("vlmBoot", "VLMConfigMini", "vlmTitle"):
            for record in wine.standin_starts(prog):
                print("started:", record["commandLine"], "(token valid)" if record.get("tokenValid") else "")
        return 0
    finally:
        wine.close()


if __name__ == "__main__":
    sys.exit(main())
