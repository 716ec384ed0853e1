"""vlmtool doctor on the host: a fixture of broken installations, each problem once, with the
finding and the exit status each must give; --repair on a copy, checked afterwards with doctor;
credentials never shown; a report that cannot be written exits 2."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VLMTOOL = os.environ.get("VLMTOOL", "vlmtool")
SOURCE_DIR = os.environ.get("VLM_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "testing", "install.d"))
import presets  # noqa: E402

USER = "tester"
EASY_ID = "EASYID-9f3k2"
EASY_TOKEN = "EASYTOKEN-7q8w9e0r1t2y"
PLAYER_TOKEN = "PLAYERTOKEN-a1b2c3d4e5"
DECL = '<?xml version="1.0" encoding="UTF-8"?>\n'


# The launcher-wide key configuration's first CONVENIENCE key of slot 1, and a key no action may have.
FIRST_KEY = b'<param name="Data" value="28"/>'
FORBIDDEN_KEY = b'<param name="Data" value="58"/>'


def tool(*args, stdout=subprocess.PIPE):
    return subprocess.run([VLMTOOL] + list(args), stdout=stdout, stderr=subprocess.PIPE)


def user_key(name):
    """CRC-32 (MSB first, polynomial 0x04C11DB7, initial 0, no final XOR) over the name and its zero."""
    crc = 0
    for b in name.encode() + b"\0":
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc


def read(path):
    with open(path, "rb") as f:
        return f.read()


def stored(name):
    return tool("name", name).stdout.decode().strip()


class Installation:
    """An installation and a user's home laid out like the launcher keeps them."""

    def __init__(self, root):
        self.root = root
        self.install = os.path.join(root, "install")
        self.home = os.path.join(root, "home")
        self.title = os.path.join(self.home, "Documents", "My Games", "VALMORA")
        for folder, programs in {"launcher": ["VLMLauncher.exe", "vlmBoot.exe", "vlmTitle.exe"],
                                 "boot": ["VLMConfigMini.exe"],
                                 "game": ["VLMGame.exe", "VLMOffline.exe", "VLMConfig.exe"]}.items():
            os.makedirs(os.path.join(self.install, folder), exist_ok=True)
            for p in programs:
                with open(os.path.join(self.install, folder, p), "wb") as f:
                    f.write(b"MZ")
        self.write(os.path.join(self.install, "boot", "Boot.ver"), b"2026.12.01.0000.0001\r\n")
        self.write(os.path.join(self.install, "game", "Game.ver"), b"2026.12.10.0000.0003\r\n")
        self.write(os.path.join(self.install, "game", "Content", "ApplicationRevisionProduct.txt"), b"7:1:3\r\n")
        presets.install(self.install)
        os.makedirs(self.title, exist_ok=True)

    @staticmethod
    def write(path, data):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def fixed_scramble(self, data):
        src = os.path.join(self.root, "plain.tmp")
        dst = os.path.join(self.root, "scrambled.tmp")
        with open(src, "wb") as f:
            f.write(data)
        assert tool("scramble", src, dst).returncode == 0
        with open(dst, "rb") as f:
            return f.read()

    def keyed(self, data, key):
        src = os.path.join(self.root, "plain.tmp")
        dst = os.path.join(self.root, "scrambled.tmp")
        with open(src, "wb") as f:
            f.write(data)
        assert tool("scramble", "--key", str(key), src, dst).returncode == 0
        with open(dst, "rb") as f:
            return f.read()

    def conf(self, logical, player=None, offline=False):
        base = self.title if player is None else os.path.join(self.title, "Players", "%02d" % (player - 1))
        return os.path.join(base, "save", "OfflineConf" if offline else "Conf", stored(logical))

    def read_conf(self, logical, player=None):
        with open(self.conf(logical, player), "rb") as f:
            return self.fixed_scramble(f.read())  # the fixed scrambler is its own inverse

    def write_conf(self, logical, text, player=None):
        self.write(self.conf(logical, player), self.fixed_scramble(text))

    def player_list(self, text, user=USER):
        self.write(os.path.join(self.title, stored("vlmPlayerList.xml")), self.keyed(text.encode(), user_key(user)))

    def save(self, number, *options):
        path = os.path.join(self.title, "Players", "%02d" % (number - 1), "save", "bin", "system.bin")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        r = tool("savedata", "make", "--user", USER, path, *options)
        assert r.returncode == 0, r.stderr

    def doctor(self, *args, stdout=subprocess.PIPE, user=USER):
        return tool("doctor", "--home", self.home, "--install", self.install, "--user", user, *args, stdout=stdout)


def healthy(root):
    """One registered player with a whole save, and the configuration files the launcher writes."""
    inst = Installation(root)
    inst.player_list(DECL + '<Valmora>\n\t<PlayerList Version="0.9.0" LastSelect="1">\n'
                     '\t\t<TrialInfo ID="%s" Token="%s" Code="C0DE"/>\n'
                     '\t\t<Player Number="1" Token="%s" YahooUser="0"/>\n'
                     '\t</PlayerList>\n</Valmora>\n' % (EASY_ID, EASY_TOKEN, PLAYER_TOKEN))
    inst.save(1, "--name", "0=Hero", "--first", "0")
    r = inst.doctor("--repair")
    assert r.returncode in (0, 1), r.stderr
    return inst


class Doctor(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = tempfile.mkdtemp(prefix="vlmdoctor.")
        cls.template = os.path.join(cls.base, "template")
        healthy(cls.template)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, ignore_errors=True)

    def copy(self):
        root = tempfile.mkdtemp(dir=self.base)
        shutil.rmtree(root)
        shutil.copytree(self.template, root, symlinks=True)
        inst = Installation.__new__(Installation)
        inst.root = root
        inst.install = os.path.join(root, "install")
        inst.home = os.path.join(root, "home")
        inst.title = os.path.join(inst.home, "Documents", "My Games", "VALMORA")
        return inst

    def findings(self, inst, *args, user=USER):
        r = inst.doctor("--json", *args, user=user)
        self.assertIn(r.returncode, (0, 1, 2), r.stderr)
        report = json.loads(r.stdout.decode("utf-8"))
        self.assertEqual(report["status"], r.returncode)
        return r.returncode, report["findings"]

    def test_repaired_installation_is_healthy(self):
        inst = self.copy()
        code, findings = self.findings(inst)
        self.assertEqual(code, 0, [f for f in findings if f["level"] == "problem"])
        codes = {f["code"] for f in findings}
        self.assertIn("player", codes)
        self.assertIn("list-opens", codes)
        # Both files of the player's folder were made by the repair, online and offline.
        for logical in ("EnvironmentOption.win32.xml", "KeyConfigFile.xml"):
            for offline in (False, True):
                self.assertTrue(os.path.exists(inst.conf(logical, player=1, offline=offline)), logical)
        text = inst.doctor().stdout.decode("utf-8")
        self.assertIn("問題は見つかりませんでした。", text)
        self.assertIn("プレイヤー 1: Hero", text)
        self.assertIn("バージョン　7.1.3\u3000(2026.12.01.0000.0001 / 2026.12.10.0000.0003)", text)
        english = inst.doctor("--lang", "en").stdout.decode("utf-8")
        self.assertIn("No problems found.", english)
        self.assertIn("Player 1: Hero", english)

    def test_each_broken_installation_gives_its_finding(self):
        env = "EnvironmentOption.win32.xml"

        def remove(path):
            return lambda inst: os.remove(os.path.join(inst.install, path))

        def env_edit(old, new, player=None):
            def edit(inst):
                text = inst.read_conf(env, player)
                self.assertIn(old.encode(), text)
                inst.write_conf(env, text.replace(old.encode(), new.encode(), 1), player)
            return edit

        def plain_name(inst):
            path = inst.conf(env)
            os.rename(path, os.path.join(os.path.dirname(path), env))

        def list_text(players):
            return DECL + '<Valmora>\n\t<PlayerList Version="0.9.0" LastSelect="1">\n%s\t</PlayerList>\n</Valmora>\n' % (
                "".join('\t\t<Player Number="%d" Token="T%d" YahooUser="0"/>\n' % (n, i) for i, n in enumerate(players)))

        def work_ini_without_separator(inst):
            work = os.path.join(inst.root, "Work")
            os.makedirs(work)
            inst.write(os.path.join(inst.home, "AppData", "Local", "My Games", "VALMORA", "work.ini"),
                       ("[Default]\r\nWorkPath=%s\r\n" % work).encode())

        def launcher_ini(inst):
            inst.write(os.path.join(inst.title, "work", "launcher.ini"), b"[General]\r\nPlayBGM=on\r\n")

        def key_edit(old, new, player=None):
            def edit(inst):
                text = inst.read_conf("KeyConfigFile.xml", player)
                self.assertIn(old, text)
                inst.write_conf("KeyConfigFile.xml", text.replace(old, new, 1), player)
            return edit

        # Key 58 is on the list of keys no action may have; it goes to the second slot of CONVENIENCE.
        forbidden_key = key_edit(FIRST_KEY, FORBIDDEN_KEY)

        def damaged_save_and_forbidden_key(inst):
            inst.save(1, "--format", "12")
            key_edit(FIRST_KEY, FORBIDDEN_KEY, player=1)(inst)

        def listed_and_checked(inst, findings):
            # Listed without a character, like any player its folders are checked.
            self.assertEqual([f["en"] for f in findings if f["code"] == "listed"], ["Players listed: 1"])
            self.assertIn("プレイヤー 1 【キャラ未作成】", [f for f in findings if f["code"] == "save-header-damaged"][0]["ja"])
            self.assertEqual([f["subject"] for f in findings if f["code"] == "repair-would-change"],
                             [inst.conf("KeyConfigFile.xml", player=1)])

        def documents_outside_the_code_page(inst):
            home = os.path.join(inst.root, "home é")
            os.rename(inst.home, home)
            inst.home = home

        def nothing_checked_or_written(inst, findings):
            # Start-up would end, so nothing of the user's is looked at, nor made in the current folder.
            self.assertEqual({f["area"] for f in findings}, {"install", "work"})

            def tree():
                return sorted(os.path.join(d, n) for d, dirs, files in os.walk(inst.root) for n in dirs + files)
            before = tree()
            self.assertEqual(inst.doctor("--repair").returncode, 1)
            self.assertEqual(tree(), before)

        cases = [
            ("key that may not be assigned", forbidden_key, None, "repair-would-change", 1),
            ("game program missing", remove("game/VLMGame.exe"), None, "program-missing", 1),
            ("update program missing", remove("launcher/vlmBoot.exe"), None, "program-missing", 1),
            ("version file missing", remove("game/Game.ver"), None, "version-missing", 1),
            # The folder's programs and version file are then missing too.
            ("boot folder missing", lambda inst: shutil.rmtree(os.path.join(inst.install, "boot")), None,
             "folder-missing", 1),
            ("another user's list", lambda inst: None, "someone", "key-mismatch", 1),
            ("duplicate player number", lambda inst: inst.player_list(list_text([1, 1])), None, "duplicate-number", 1),
            ("player number outside 1 to 9", lambda inst: inst.player_list(list_text([1, 12])), None,
             "number-out-of-range", 1),
            ("damaged save header", damaged_save_and_forbidden_key, None, ("save-header-damaged", "repair-would-change"),
             1, listed_and_checked),
            ("short save data", lambda inst: open(os.path.join(inst.title, "Players", "00", "save", "bin",
                                                               "system.bin"), "r+b").truncate(32767), None,
             "save-unreadable", 1),
            ("configuration file under its plain name", plain_name, None, "plain-name", 1),
            ("damaged configuration file", lambda inst: inst.write(inst.conf(env), b"\x01\x02garbage"), None,
             "unreadable", 1),
            ("newer environment option file", env_edit('value="7.0.0"', 'value="9.1.0"'), None, "newer", 1),
            ("older environment option file", env_edit('value="7.0.0"', 'value="6.3.0"', player=1), None,
             "migratable", 0),
            ("value the reader ignores", env_edit('name="VSync" value="', 'name="VSync" value="Sometimes'), None,
             "value-ignored", 1),
            ("launcher-wide key configuration missing", lambda inst: os.remove(inst.conf("KeyConfigFile.xml")), None,
             "missing", 0),
            ("newer game's window settings", key_edit(b'<WindowsConfig>\n\t\t<param name="Version" value="16"/>',
                                                      b'<WindowsConfig>\n\t\t<param name="Version" value="17"/>'),
             None, "window-settings-newer", 0),
            ("Documents folder outside the code page", documents_outside_the_code_page, None, "documents-unusable", 1,
             nothing_checked_or_written),
            ("relocated work folder without a separator", work_ini_without_separator, None, "relocated-no-separator", 1),
            ("launcher.ini value that is not a number", launcher_ini, None, "launcher-ini-value", 1),
        ]
        # (what, damage, user, the finding or findings it must give, exit status[, a further check])
        for what, damage, user, codes, status, *check in cases:
            with self.subTest(what):
                codes = (codes,) if isinstance(codes, str) else codes
                inst = self.copy()
                damage(inst)
                got, findings = self.findings(inst, user=user or USER)
                for code in codes:
                    self.assertIn(code, [f["code"] for f in findings], findings)
                self.assertEqual(got, status, [f for f in findings if f["level"] == "problem"])
                if status and codes != ("folder-missing",):
                    problems = [f for f in findings if f["level"] == "problem"]
                    self.assertTrue(all(f["code"] in codes for f in problems), problems)
                for further in check:
                    further(inst, findings)

    def test_credentials_never_appear(self):
        inst = self.copy()
        for args in ([], ["--json"], ["--lang", "en"]):
            out = inst.doctor(*args).stdout.decode("utf-8")
            for secret in (EASY_ID, EASY_TOKEN, PLAYER_TOKEN, PLAYER_TOKEN[:8], EASY_TOKEN[:8]):
                self.assertNotIn(secret, out)
        english = inst.doctor("--lang", "en").stdout.decode("utf-8")
        self.assertIn("easy-play Token: present (%d bytes)" % len(EASY_TOKEN), english)
        self.assertIn("token %d bytes" % len(PLAYER_TOKEN), english)

    def test_repair_keeps_a_dated_backup_and_the_player_data(self):
        inst = self.copy()
        env = "EnvironmentOption.win32.xml"
        text = inst.read_conf(env, player=1)
        inst.write_conf(env, text.replace(b'value="7.0.0"', b'value="6.3.0"', 1), player=1)
        old = inst.read_conf(env, player=1)
        os.remove(inst.conf("KeyConfigFile.xml"))
        list_path = os.path.join(inst.title, stored("vlmPlayerList.xml"))
        save_path = os.path.join(inst.title, "Players", "00", "save", "bin", "system.bin")
        before = [read(p) for p in (list_path, save_path)]

        code, findings = self.findings(inst, "--repair")
        changed = [f for f in findings if f["code"] == "changed"]
        self.assertEqual(len(changed), 2, changed)
        backups = [d for d in os.listdir(inst.title) if d.startswith("doctor-backup-")]
        self.assertEqual(len(backups), 1)
        self.assertRegex(backups[0], r"^doctor-backup-\d{8}-\d{6}$")
        backup = os.path.join(inst.title, backups[0], "Players", "00", "save", "Conf", stored(env))
        with open(backup, "rb") as f:
            self.assertEqual(inst.fixed_scramble(f.read()), old)
        self.assertEqual([read(p) for p in (list_path, save_path)], before)
        self.assertFalse(os.path.exists(os.path.join(inst.title, "save", "doctor-backup")))
        # Checked afterwards: healthy.
        code, findings = self.findings(inst)
        self.assertEqual(code, 0, [f for f in findings if f["level"] == "problem"])
        self.assertIn(b'value="7.0.0"', inst.read_conf(env, player=1))

    def test_repair_mends_a_key_that_may_not_be_assigned(self):
        inst = self.copy()
        text = inst.read_conf("KeyConfigFile.xml")
        inst.write_conf("KeyConfigFile.xml", text.replace(FIRST_KEY, FORBIDDEN_KEY, 1))
        code, findings = self.findings(inst, "--repair")
        self.assertEqual(len([f for f in findings if f["code"] == "changed"]), 1, findings)
        self.assertNotIn(FORBIDDEN_KEY, inst.read_conf("KeyConfigFile.xml"))
        code, findings = self.findings(inst)
        self.assertEqual(code, 0, [f for f in findings if f["level"] == "problem"])

    def test_cannot_run_or_cannot_write_exits_2(self):
        inst = self.copy()
        with open("/dev/full", "wb") as full:
            r = inst.doctor(stdout=full)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(len(r.stderr.decode().strip().splitlines()), 1, r.stderr)
        r = tool("doctor", "--home", inst.home, "--install", os.path.join(inst.root, "nowhere"))
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stdout, b"")


if __name__ == "__main__":
    unittest.main()
