"""Puts the input preset files of the test installation into DEST/boot/bin/, stored the way the
launcher reads them: scrambled names and scrambled contents.

    python3 testing/install.d/presets.py DEST WIN32_BIN
"""
import os
import sys

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PRESETS = os.path.join(SOURCE_DIR, "testing", "presets")
FILES = ["PresetKeyboard.win32.xml", "PresetPad.win32.xml", "PresetMouse.win32.xml"]

# The fixed scrambler of the shared configuration files (the same tables as src/config/Scramble).
KEY_BYTE = 0xA7
DIGITS = "#$%&'()+,-"
UPPER = [17, 4, 22, 9, 0, 13, 25, 6, 19, 2, 11, 23, 8, 15, 1, 20, 5, 24, 10, 3, 14, 21, 7, 18, 12, 16]
LOWER = [9, 21, 3, 14, 25, 0, 18, 7, 12, 23, 5, 16, 1, 24, 11, 19, 2, 8, 22, 6, 15, 4, 20, 10, 17, 13]


def scramble_name(name):
    n = len(name) & 0xFF
    out = []
    for ch in name:
        c = ord(ch)
        if "0" <= ch <= "9":
            o = DIGITS[(n + c - ord("0")) % 10]
        elif "A" <= ch <= "Z":
            o = chr(ord("A") + UPPER[(n + c - ord("A")) % 26])
        elif "a" <= ch <= "z":
            o = chr(ord("a") + LOWER[(n + c - ord("a")) % 26])
        elif ch == ".":
            o = "_"
        elif ch == "*":
            o = "~"
        else:
            o = ch
        out.append(o)
        n = (n + c) & 0xFF
    return "".join(out)


def scramble_bytes(data):
    return bytes(b if b in (0, KEY_BYTE) else b ^ KEY_BYTE for b in data)


def install(dest):
    target = os.path.join(dest, "boot", "bin")
    os.makedirs(target, exist_ok=True)
    for name in FILES:
        with open(os.path.join(PRESETS, name), "rb") as f:
            data = f.read()
        with open(os.path.join(target, scramble_name(name)), "wb") as f:
            f.write(scramble_bytes(data))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: presets.py DEST [WIN32_BIN]")
    install(sys.argv[1])
