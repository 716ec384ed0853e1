"""The system information under Wine: the button of a stand-in main window (syscheck.exe, wired
as the launcher wires it) collects through Wine's WMI on the worker thread, the wait dialog sits
over the main window until the worker reports, and the information window lists the rows; its
copy button puts exactly the composed text on the clipboard in the ANSI code page."""
import hashlib
import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

SYSCHECK = os.path.join(vlmwine.WIN32_BIN, "syscheck.exe")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "\\": "\\"}.get(m.group(1), m.group(1)), text)


def deploy_value(key):
    with open(os.path.join(vlmwine.SOURCE_DIR, "deploy", "local.ini"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line.rstrip("\n").split("=", 1)[1]
    raise KeyError(key)


def adapter_id(mac):
    """The id the launcher derives from an adapter address (12 hex digits)."""
    b = hashlib.sha1(mac.encode()).hexdigest()
    return hashlib.sha1((b + deploy_value("DeviceIdSalt")).encode()).hexdigest()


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


    # -- the ids in a network namespace of our own -------------------------------------------
    def ids_in_namespace(self, setup, *known):
        """syscheck deviceid run in a fresh network namespace (with its own wineserver, whose
        network driver then sees only that namespace) after the setup commands."""
        subprocess.run(["wineserver", "-k"], env=self.wine.env, capture_output=True, timeout=60)
        script = "set -e\n" + "\n".join(setup) + "\n" + \
            "wine \"$SYSCHECK\" deviceid \"$@\"; rc=$?; wineserver -k; exit $rc\n"
        env = dict(self.wine.env, SYSCHECK=SYSCHECK)
        r = subprocess.run(["unshare", "-n", "sh", "-c", script, "sh"] + list(known), env=env,
                           cwd=self.wine.launcher_dir, capture_output=True, text=True, encoding="utf-8",
                           errors="replace", timeout=180)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        out = {"ADAPTER": [], "KNOWN": {}}
        for line in r.stdout.splitlines():
            f = line.split("\t")
            if f[0] == "ADAPTER":
                out["ADAPTER"].append(f[1])
            elif f[0] == "KNOWN":
                out["KNOWN"][f[1]] = f[2] == "1"
            elif f[0] in ("DEVICEID", "SYSID"):
                out[f[0]] = f[1] if len(f) > 1 else ""
        return out

    @unittest.skipUnless(shutil.which("unshare") and shutil.which("ip"), "unshare and ip are needed")
    def test_ids_from_chosen_adapters(self):
        if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
            self.skipTest("no network namespaces here")
        wired, idle = "020000aabbcc", "020000112233"
        stranger = adapter_id("020000999999")
        out = self.ids_in_namespace([
            "ip link add v0 type veth peer name v1",
            "ip link set v0 address 02:00:00:aa:bb:cc",
            "ip link set v1 address 02:00:00:11:22:33",
            "ip addr add 10.77.0.1/24 dev v0",
            "ip link set v0 up",
            "ip link set v1 up",
        ], adapter_id(wired), adapter_id(idle), stranger)
        self.assertEqual(sorted(out["ADAPTER"]), sorted([wired, idle]))
        # Both Ethernet without "USB" or "Virtual"; only v0 has an address, so its id wins.
        self.assertEqual(out["DEVICEID"], adapter_id(wired))
        self.assertEqual(out["KNOWN"], {adapter_id(wired): True, adapter_id(idle): True, stranger: False})
        # SYSID: the MD5 of the first listed adapter's digits, 24 hex digits of it.
        self.assertEqual(out["SYSID"], hashlib.md5(out["ADAPTER"][0].encode()).hexdigest()[:24])

    @unittest.skipUnless(shutil.which("unshare"), "unshare is needed")
    def test_ids_with_loopback_only(self):
        if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
            self.skipTest("no network namespaces here")
        out = self.ids_in_namespace(["ip link set lo up || true"], adapter_id("000000000000"))
        self.assertEqual(out["ADAPTER"], [])
        self.assertEqual(out["DEVICEID"], "")
        self.assertEqual(out["SYSID"], "Unknown")
        self.assertEqual(out["KNOWN"], {adapter_id("000000000000"): False})


if __name__ == "__main__":
    unittest.main()
