"""The system information under Wine: the button of a stand-in main window (syscheck.exe, wired
as the launcher wires it) collects through Wine's WMI on the worker thread, the wait dialog sits
over the main window until the worker reports, and the information window lists the rows; its
copy button puts exactly the composed text on the clipboard in the ANSI code page."""
import os
import queue
import re
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

SYSCHECK = os.path.join(vlmwine.WIN32_BIN, "syscheck.exe")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "\\": "\\"}.get(m.group(1), m.group(1)), text)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class SysCheck:
    """syscheck.exe running, its lines read as they come."""

    def __init__(self, wine, env=None):
        self.proc = wine.start(SYSCHECK, "--seconds", "150", env=env)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def next(self, kind, timeout=60):
        """The fields of the next line of this kind; lines of other kinds before it are returned too."""
        seen = []
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError("no %s line; saw %r" % (kind, seen))
            if line is None:
                raise AssertionError("syscheck ended before %s; saw %r" % (kind, seen))
            fields = line.split("\t")
            if fields[0] == kind:
                return fields[1:], seen
            seen.append(fields)

    def quiet(self, seconds):
        """The lines printed within that time."""
        seen = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.1)
            except queue.Empty:
                continue
            if line is None:
                break
            seen.append(line.split("\t"))
        return seen


def expected_text(rows):
    """The text the rows stand for: padded keys, the empty line before the launcher settings."""
    out = []
    for key, value in rows:
        if key == "VirtualPad":
            out.append("\n")
        elif key == "PlayerName":
            out.append("\n\n")
        out.append(key.ljust(30) + "= " + value + "\n")
    return "".join(out)


@unittest.skipUnless(os.path.exists(SYSCHECK), "syscheck.exe is not built")
class SystemInformation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def controls(self, hwnd):
        out = {}
        for line in self.wine.driver("controls", hwnd)[1]:
            f = line.split("\t")
            if len(f) >= 6:
                out[int(f[1])] = (f[2], f[5])
        return out

    def test_window_filled_from_wmi_and_copied(self):
        # The OneDrive folder holds the program (syscheck.exe) but not the work folder.
        check = SysCheck(self.wine, env={"ONEDRIVE": windows_path(vlmwine.WIN32_BIN)})
        self.addCleanup(lambda: (check.proc.kill(), check.proc.wait()))
        (main,), _ = check.next("MAIN", timeout=60)

        self.wine.driver("click", main, "1007")
        wait, seen = check.next("WAIT", timeout=30)
        self.assertNotIn(["NOWAIT"], seen)
        text, dx, dy, visible = wait
        self.assertEqual(text, "システム情報取得中...")
        self.assertLessEqual(abs(int(dx)), 1, "the wait dialog is not centred over the main window")
        self.assertLessEqual(abs(int(dy)), 1, "the wait dialog is not centred over the main window")
        self.assertEqual(visible, "1")

        check.next("READY", timeout=120)
        (enabled,), _ = check.next("BUTTON")
        self.assertEqual(enabled, "1")
        (info, count), seen = check.next("INFO", timeout=30)
        self.assertEqual(count, "1")
        columns, rows = [], []
        while True:
            fields, seen = check.next("ROWS")
            for f in seen:
                if f[0] == "COLUMN":
                    columns.append((f[1], int(f[2])))
                elif f[0] == "ROW":
                    rows.append((unescape(f[1]), unescape(f[2])))
            self.assertEqual(int(fields[0]), len(rows))
            break
        self.wine.screenshot("system-information", title="システム情報")
        self.assertEqual(columns, [("項目", 200), ("内容", 400)])

        values = dict(rows)
        keys = [k for k, _ in rows]
        # Wine's WMI: the product, Windows 7 SP1 (build 7601), its processor, display and sound device.
        self.assertEqual(keys[:3], ["Vendor", "ComputerSystemProductName", "OSName"])
        self.assertEqual(values["ComputerSystemProductName"], "Wine")
        self.assertIn("Windows 7", values["OSName"])
        self.assertEqual(values["BuildNumber"], "7601")
        for key in ("FreePhysicalMemory", "TotalVisibleMemorySize"):
            self.assertRegex(values[key], r"^\d+KB$")
        self.assertIn("CPUName", values)
        self.assertEqual(values["CurrentBitsPerPixel"], "32")
        self.assertRegex(values["AdapterRAM"], r"^\d+$")
        self.assertEqual(values["SoundName"], "Wine Audio Device")
        self.assertLess(keys.index("SoundName"), keys.index("SYSID"))
        self.assertRegex(values["SYSID"], r"^([0-9a-f]{24}|Unknown)$")
        # No controllers under Wine, no players: the launcher settings end the list.
        self.assertFalse(any(k.startswith("ConnectedPad") for k in keys))
        self.assertEqual(rows[-3:], [("VirtualPad", "Disable"), ("TouchCharacter", "Disable"),
                                     ("OneDriveUsageStatus", "121")])

        c = self.controls(info)
        self.assertEqual(c[1045][1], "クリップボードにコピー")
        self.assertEqual(c[1][1], "閉じる")
        self.assertIn("　ご使用のPCのシステム情報を確認できます。", [t for _, t in c.values()])

        # The copy: the composed text in code page 932, line feeds only.
        self.wine.driver("click", info, "1045")
        (clip,), _ = check.next("CLIP", timeout=20)
        data = bytes.fromhex(clip)
        self.assertNotIn(b"\r", data)
        self.assertEqual(data.decode("cp932"), expected_text(rows))

        # A second press with the window open brings it forward: no new window, no new collection.
        self.wine.driver("click", main, "1007")
        later = check.quiet(3)
        self.assertIn(["NOWAIT"], later)
        self.assertFalse([f for f in later if f[0] in ("INFO", "READY", "WAIT")], later)

        # "閉じる" destroys the window.
        self.wine.driver("click", info, "1")
        check.next("CLOSED", timeout=20)
        self.assertEqual(check.proc.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
