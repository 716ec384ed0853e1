"""The demo: the real VLMLauncher.exe in a fresh test installation under Wine, as a newcomer
would see it, with screenshots of each stage."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import vlmwine  # noqa: E402


def main():
    use_display = os.environ.get("DISPLAY")
    wine = vlmwine.WineSession()
    if use_display:
        wine.env["DISPLAY"] = use_display
    try:
        print("test installation:", wine.install)
        token = wine.token()
        print("starting VLMLauncher.exe -StartupToken=%s" % token)
        r = wine.run("VLMLauncher.exe", "-StartupToken=" + token, timeout=300)
        print("launcher ended with", r.returncode)

        print("a second launcher while one runs: the warning, and the first window comes to the front")
        holder = wine.start("vlmdriver.exe", "hold", "--window", "--seconds", "30", "launcher")
        holder.stdout.readline()
        second = wine.start("VLMLauncher.exe", "-StartupToken=" + wine.token())
        box = wine.read_box(shot="02-second-launcher")
        print("box:", box)
        second.wait(30)
        holder.kill()
    finally:
        wine.close()


if __name__ == "__main__":
    main()
