"""Lays out the test installation from the Windows build: launcher/, boot/ and game/ side by
side, as the real installation has them, with our stand-in programs in place of the others.

    python3 testing/install.py DEST [--win32-bin DIR] [--expansion 4000 ...]
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))

# Where each program lives in the installation.
PLACES = {
    "launcher": ["VLMLauncher.exe", "vlmdriver.exe", "vlmTitle.exe", "vlmBoot.exe", "vlmtool.exe"],
    "boot": ["VLMConfigMini.exe"],
    "game": ["VLMGame.exe", "VLMOffline.exe", "VLMConfig.exe"],
}

# The expansions' data files that tell the movie player which opening movies exist.
EXPANSION_FILES = {
    2000: "Ex2000/Bin/ex2_y22s03x0.win32.bin",
    3000: "Ex3000/Bin/ex3_cpw03.win32.bin",
    4000: "Ex4000/Bin/ex4_cpw04.win32.bin",
    5000: "Ex5000/Bin/ex5_cpw05.win32.bin",
    6000: "Ex6000/Bin/ex6_cpw06.win32.bin",
    7000: "Ex7000/Bin/ex7_cpw07.win32.bin",
}


def find_program(win32_bin, name):
    for candidate in [os.path.join(win32_bin, name)] + glob.glob(os.path.join(win32_bin, "*", name)):
        if os.path.exists(candidate):
            return candidate
    return None


def lay_out(dest, win32_bin=None, expansions=(), versions=True):
    win32_bin = win32_bin or os.path.join(SOURCE_DIR, "build", "win32", "bin")
    for folder, programs in PLACES.items():
        os.makedirs(os.path.join(dest, folder), exist_ok=True)
        for prog in programs:
            path = find_program(win32_bin, prog)
            if path:
                shutil.copy(path, os.path.join(dest, folder, prog))
    content = os.path.join(dest, "game", "Content")
    os.makedirs(os.path.join(content, "Bin"), exist_ok=True)
    with open(os.path.join(content, "Bin", "cpw01.win32.bin"), "wb") as f:
        f.write(b"\0" * 16)
    for ex in expansions:
        path = os.path.join(content, EXPANSION_FILES[int(ex)])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"\0" * 16)
    if versions:
        with open(os.path.join(dest, "boot", "Boot.ver"), "w", newline="") as f:
            f.write("2026.12.01.0000.0001\r\n")
        with open(os.path.join(dest, "game", "Game.ver"), "w", newline="") as f:
            f.write("2026.12.10.0000.0003\r\n")
        with open(os.path.join(content, "ApplicationRevisionProduct.txt"), "w", newline="") as f:
            f.write("7:1:3\r\n")
    # Optional pieces other parts of the build provide (sounds, presets).
    for hook in sorted(glob.glob(os.path.join(SOURCE_DIR, "testing", "install.d", "*.py"))):
        subprocess.run([sys.executable, hook, dest, win32_bin], check=True)
    return dest


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dest")
    ap.add_argument("--win32-bin")
    ap.add_argument("--expansion", action="append", default=[])
    a = ap.parse_args()
    lay_out(a.dest, a.win32_bin, a.expansion)
    print(a.dest)


if __name__ == "__main__":
    main()
