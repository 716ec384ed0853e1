"""The configuration files of the Windows build under Wine, against the host build: the
environment option file it writes under "My Games" (same bytes as the host's, read back with the
same values), the Direct3D 9 display-mode query (the Xvfb screen), the input lists 165/166 the
launcher takes from its own module, and the input presets read from ../boot/bin/."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

HOST_VLMTOOL = os.environ.get("VLM_HOST_VLMTOOL",
                              os.path.join(vlmwine.SOURCE_DIR, "build", "host", "tools", "vlmtool", "vlmtool"))
SILENT = {"QWMPB7XNLHVS": "1"}


def host(*args, home=None, cwd=None, check=True):
    env = dict(os.environ)
    if home:
        env["VLM_HOST_HOME"] = home
    r = subprocess.run([HOST_VLMTOOL] + list(args), env=env, cwd=cwd, capture_output=True, timeout=60)
    if check and r.returncode != 0:
        raise AssertionError("host vlmtool %s: %s" % (" ".join(args), r.stderr.decode("utf-8", "replace")))
    return r


def fields(text):
    """'name<TAB>value' lines as a dict (the last of equal names wins)."""
    return dict(line.split("\t", 1) for line in text.splitlines() if "\t" in line)


def game_folder(wine):
    return os.path.join(wine.prefix, "drive_c", "users", wine.user, "Documents", "My Games", "VALMORA")


def prefix_path(wine, windows_path):
    """A C:\\ path the Windows build printed, as a path of this machine."""
    m = re.match(r"^[Cc]:[\\/](.*)$", windows_path)
    assert m, windows_path
    return os.path.join(wine.prefix, "drive_c", *re.split(r"[\\/]+", m.group(1)))


read = vlmwine.read_bytes
write = vlmwine.write_bytes


def start_to_main_window_and_close(test, wine):
    """A silent start (no service: its check fails without a box); start-up has loaded the
    configuration once the main window is there, which is then closed with its end button."""
    launcher = wine.start_after_game(env=SILENT)
    hwnd = wine.wait_main_window()
    test.assertIsNotNone(hwnd, "the main window did not appear")
    wine.driver("click", hwnd, "1039")
    launcher.communicate(timeout=60)
    test.assertEqual(launcher.returncode, 0)


class HostTool:
    """A scratch folder for host vlmtool runs, with the fixed scrambler both ways."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vlmhost.")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def stored_name(self, logical):
        return host("name", logical).stdout.decode().strip()

    def unscramble(self, data):
        src, dst = os.path.join(self.dir, "in.bin"), os.path.join(self.dir, "out.bin")
        write(src, data)
        host("unscramble", src, dst)
        return read(dst)

    def scramble(self, data):
        src, dst = os.path.join(self.dir, "in.bin"), os.path.join(self.dir, "out.bin")
        write(src, data)
        host("scramble", src, dst)
        return read(dst)


@unittest.skipUnless(os.path.exists(HOST_VLMTOOL), "the host vlmtool is not built")
class EnvironmentOptionFile(unittest.TestCase):
    """vlmtool.exe runs the launcher's own save and load of the launcher-wide environment file."""

    # name, KEY=WORD settings given to both builds
    CASES = [
        ("defaults", []),
        ("full screen", ["ScreenMode=FullScreen", "ScreenSize=1920X1080", "FrameRate=120fps", "Gamma=Level10",
                         "UIScaleValue=1.35", "UIScalePartyValue=0.8", "OpeningMovie=Enable",
                         "OPMovieToPlay=4th_OPMovie", "Shadow=Low", "UseTSF=Enable"]),
        ("virtual full screen", ["ScreenMode=NonFrameWindow", "ScreenSize=3840X2160", "GraphicPreset=High",
                                 "UIScale=UIScale_Max", "NormalMap=Disable"]),
    ]

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        cls.tool = HostTool()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.tool.close()

    def test_written_and_read_back_as_the_host_build_does(self):
        conf = os.path.join(game_folder(self.wine), "save", "Conf")
        stored = self.tool.stored_name("EnvironmentOption.win32.xml")
        for name, settings in self.CASES:
            with self.subTest(name):
                args = [a for s in settings for a in ("--set", s)]
                r = self.wine.run("vlmtool.exe", "wincheck", "env-save", *args)
                self.assertEqual(r.returncode, 0, r.stderr)
                out = fields(r.stdout)
                self.assertEqual(out["exists"], "1")
                win_conf, win_offline = prefix_path(self.wine, out["conf"]), prefix_path(self.wine, out["offline"])
                self.assertEqual(os.path.dirname(win_conf), conf, "the launcher-wide folder under My Games")
                self.assertEqual(os.path.basename(win_conf), stored)
                # The file is replaced whole: nothing but the file is left in the folder.
                self.assertEqual(os.listdir(conf), [stored])
                written = read(win_conf)
                self.assertEqual(read(win_offline), written, "save/OfflineConf gets the same file")

                home = os.path.join(self.tool.dir, name.replace(" ", "-"))
                host_out = fields(host("wincheck", "env-save", *args, home=home).stdout.decode())
                self.assertEqual(written, read(host_out["conf"]), "the same bytes as the host build")
                if not settings:
                    new_env = os.path.join(self.tool.dir, "new-env.bin")
                    host("config", "new-env", new_env)
                    self.assertEqual(written, read(new_env))
                # Stored scrambled: the plain file is UTF-8 XML.
                text = self.tool.unscramble(written).decode("utf-8")
                self.assertTrue(text.startswith('<?xml version="1.0" encoding="UTF-8"?>'), text[:60])

                r = self.wine.run("vlmtool.exe", "wincheck", "env-load")
                self.assertEqual(r.returncode, 0, r.stderr)
                values = fields(r.stdout)
                self.assertEqual(len(values), 34)
                for s in settings:
                    key, word = s.split("=", 1)
                    self.assertEqual(values[key], word, s)
                self.assertEqual(values, fields(host("wincheck", "env-load", home=home).stdout.decode()))

    def test_reads_a_file_the_host_build_wrote(self):
        home = os.path.join(self.tool.dir, "from-host")
        settings = ["ScreenSize=2560X1440", "FrameRate=30fps", "OPMovieToPlay=7th_OPMovie", "UIScaleValue=2.9"]
        out = fields(host("wincheck", "env-save", *[a for s in settings for a in ("--set", s)], home=home).stdout.decode())
        target = os.path.join(game_folder(self.wine), "save", "Conf", os.path.basename(out["conf"]))
        write(target, read(out["conf"]))
        r = self.wine.run("vlmtool.exe", "wincheck", "env-load")
        self.assertEqual(r.returncode, 0, r.stderr)
        values = fields(r.stdout)
        for s in settings:
            key, word = s.split("=", 1)
            self.assertEqual(values[key], word, s)

    def test_direct3d_reports_the_xvfb_mode(self):
        r = self.wine.run("vlmtool.exe", "wincheck", "display")
        self.assertEqual(r.returncode, 0, r.stderr)
        out = fields(r.stdout)
        self.assertEqual(out.get("current"), "1280x1024", "the adapter's current mode, not the metrics: " + r.stdout)
        self.assertEqual(out["bits"], "32")
        modes = [v for line in r.stdout.splitlines() if line.startswith("mode\t") for v in [line.split("\t")[1]]]
        self.assertIn("1280x1024", modes)
        self.assertEqual(int(out["modes"]), len(modes))
        # 1360 and wider do not fit a 1280-wide screen; no 16:9 size is a mode of this adapter.
        self.assertEqual(out["window sizes"], "1280X720")
        self.assertEqual(out["full screen sizes"], "1280X720")


@unittest.skipUnless(os.path.exists(HOST_VLMTOOL), "the host vlmtool is not built")
class InputListsAndPresets(unittest.TestCase):
    """The input presets from ../boot/bin/ and, in the launcher itself, the input lists 165/166
    from its own module."""

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        cls.tool = HostTool()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.tool.close()

    def test_presets_come_from_the_boot_folder(self):
        r = self.wine.run("vlmtool.exe", "wincheck", "input")
        self.assertEqual(r.returncode, 0, r.stderr)
        path = fields(r.stdout)["preset file"]
        self.assertTrue(path.replace("\\", "/").endswith("/launcher/../boot/bin/" + self.tool.stored_name(
            "PresetKeyboard.win32.xml")), path)

        def presets(text):
            return [line for line in text.splitlines() if re.match(r"^(keyboard|pad|mouse)( body| presets)?\t", line)]

        win = presets(r.stdout)
        # The host build reads the same installed files from the same working folder.
        hr = host("wincheck", "input", cwd=self.wine.launcher_dir)
        self.assertEqual(win, presets(hr.stdout.decode("utf-8")))
        counts = fields("\n".join(win))
        self.assertEqual((counts["keyboard presets"], counts["pad presets"], counts["mouse presets"]), ("3", "2", "1"))
        self.assertIn("keyboard\t標準\tregist 0 default 1 directchat 0 nodata 0", "\n".join(win))
        self.assertIn("keyboard\tダイレクトチャット\tregist 1 default 0 directchat 1", "\n".join(win))
        self.assertIn("keyboard\tカスタム\tregist 2 default 0 directchat 0 nodata 1", "\n".join(win))

        # Without the installation's boot folder there are no presets (and no crash).
        os.rename(os.path.join(self.wine.install, "boot", "bin"), os.path.join(self.wine.install, "boot", "bin.away"))
        try:
            r = self.wine.run("vlmtool.exe", "wincheck", "input")
        finally:
            os.rename(os.path.join(self.wine.install, "boot", "bin.away"), os.path.join(self.wine.install, "boot", "bin"))
        self.assertEqual(r.returncode, 0, r.stderr)
        counts = fields(r.stdout)
        self.assertEqual((counts["keyboard presets"], counts["pad presets"], counts["mouse presets"]), ("0", "0", "0"))

    def test_launcher_uses_its_input_lists_and_presets_at_start(self):
        """The launcher's start-up migration mends a key configuration whose shield-set keys were
        cleared by copying the cursor keys to the actions the common list 165 names beside them,
        and upgrades an environment file of an older version with the preset names of ../boot/bin/."""
        conf = os.path.join(game_folder(self.wine), "save", "Conf")
        key_name = self.tool.stored_name("KeyConfigFile.xml")
        env_name = self.tool.stored_name("EnvironmentOption.win32.xml")

        # The defaults of the installed presets, as the host build (with its own copy of 165/166)
        # writes them; the camera buttons do not move the cursor.
        defaults = os.path.join(self.tool.dir, "keys.bin")
        host("keyconfig", "new-keys", "--presets", os.path.join(self.wine.install, "boot", "bin"), defaults)
        expected = self.tool.unscramble(read(defaults)).decode("utf-8")
        expected, n = re.subn(r'(name="UseCameraButtonForCursor" value=")1"', r'\g<1>0"', expected)
        self.assertEqual(n, 1)
        damaged = expected
        for action in ("SHIELD_SET_PREV", "SHIELD_SET_NEXT"):
            # Keyboard slots 1 and 2 (the second and third element of the action) lose their keys.
            pattern = r"(<%s>(?:(?!</%s>).)*</%s>\s*)" % (action, action, action)
            blocks = list(re.finditer(pattern, damaged, re.S))
            self.assertGreaterEqual(len(blocks), 3, action)
            for b in reversed(blocks[1:3]):
                cleared = re.sub(r'(name="Data" value=")\d+"', r'\g<1>0"', b.group(1))
                damaged = damaged[:b.start()] + cleared + damaged[b.end():]
        self.assertNotEqual(damaged, expected)
        write(os.path.join(conf, key_name), self.tool.scramble(damaged.encode("utf-8")))

        # An environment file of version 6.3.0 choosing the direct-chat keyboard and the second pad
        # preset, in full screen at a size the Xvfb adapter does not offer.
        new_env = os.path.join(self.tool.dir, "env.bin")
        host("config", "new-env", new_env)
        env = self.tool.unscramble(read(new_env)).decode("utf-8")
        for key, word in (("VersionNum", "6.3.0"), ("ScreenMode", "FullScreen"), ("ScreenSize", "1920X1080"),
                          ("KeyboardPresetType", "ダイレクトチャット"), ("PadPresetType", "タイプB")):
            env, n = re.subn(r'(name="%s" value=")[^"]*"' % key, r'\g<1>%s"' % word, env)
            self.assertEqual(n, 1, key)
        write(os.path.join(conf, env_name), self.tool.scramble(env.encode("utf-8")))

        start_to_main_window_and_close(self, self.wine)

        mended = self.tool.unscramble(read(os.path.join(conf, key_name))).decode("utf-8")
        if mended != expected:
            import difflib
            diff = "".join(list(difflib.unified_diff(expected.splitlines(True), mended.splitlines(True), n=1))[:60])
            self.fail("the launcher's key configuration differs from the expected one:\n" + diff)

        upgraded = self.tool.unscramble(read(os.path.join(conf, env_name))).decode("utf-8")
        params = dict(re.findall(r'<param name="([^"]+)" value="([^"]*)"/>', upgraded))
        self.assertEqual(params["VersionNum"], "7.0.0")
        self.assertEqual(params["KeyboardPresetType"], "ダイレクトチャット")
        self.assertEqual(params["PadPresetType"], "タイプB")
        self.assertEqual(params["MousePresetType"], "標準")
        self.assertEqual(params["ScreenMode"], "FullScreen")
        self.assertEqual(params["ScreenSize"], "1280X720", "fitted to the modes Direct3D reports")


if __name__ == "__main__":
    unittest.main()
