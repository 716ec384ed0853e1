"""vlmtool.exe doctor under Wine, as a player or the support desk runs it from the launcher's
folder: a prefix with a registered player, the report in code page 932 on the console, the JSON
in UTF-8, and a damaged save header found with exit status 1; a Documents folder whose name is
outside code page 932 used through its short name."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "wine"))
sys.path.insert(0, HERE)
import vlmwine  # noqa: E402
from road import Road, windows_path  # noqa: E402

TOKEN = "TOKEN-0123456789abcdef"


def doctor(wine, *args):
    return subprocess.run(wine._cmd("vlmtool.exe", ("doctor",) + args), cwd=wine.launcher_dir, env=wine.env,
                          capture_output=True, timeout=120)


class DoctorUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        cls.road = Road(cls.wine)
        cls.road.seed(players=[(TOKEN, "勇者ヴァル")])

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def doctor(self, *args):
        return doctor(self.wine, *args)

    def test_report_for_a_registered_player(self):
        r = self.doctor()
        text = r.stdout.decode("cp932")
        self.assertIn("ヴァルモラ　オンライン　ランチャー診断", text)
        self.assertIn("プレイヤー 1: 勇者ヴァル（トークン %d バイト）" % len(TOKEN), text)
        self.assertIn("このユーザーの鍵でプレイヤーリストを開けます。", text)
        self.assertIn("バージョン　7.1.3", text)
        self.assertNotIn(TOKEN, text)
        # The player's own configuration files are not there yet: notes, not problems.
        report = json.loads(self.doctor("--json").stdout.decode("utf-8"))
        self.assertEqual([f for f in report["findings"] if f["level"] == "problem"], [])
        self.assertEqual((r.returncode, report["status"]), (0, 0))
        self.assertIn("player", [f["code"] for f in report["findings"]])
        # vlmtool.exe carries the launcher's input lists, so the key repair rules are checked.
        self.assertNotIn("no-lists", [f["code"] for f in report["findings"]])

    def test_damaged_save_header_is_found(self):
        save = os.path.join(self.road.title_folder(), "Players", "01", "save", "bin", "system.bin")
        os.makedirs(os.path.dirname(save), exist_ok=True)
        listing = vlmwine.read_bytes(self.road.player_list_file())
        self.road.tool("players", "add", windows_path(self.road.player_list_file()), "--token", "SECOND-TOKEN")
        self.road.tool("savedata", "make", windows_path(save), "--name", "0=Two", "--format", "12")
        try:
            r = self.doctor("--json")
            report = json.loads(r.stdout.decode("utf-8"))
            self.assertEqual(r.returncode, 1)
            damaged = [f for f in report["findings"] if f["code"] == "save-header-damaged"]
            self.assertEqual([f["subject"] for f in damaged], ["Player 2"])
            # Listed without a character, as the launcher shows it, and its folders looked at.
            self.assertIn("Players listed: 2", [f["en"] for f in report["findings"]])
            self.assertTrue(any(f["en"].startswith("(player 2 Conf) ") for f in report["findings"]), report["findings"])
        finally:
            os.remove(save)
            vlmwine.write_bytes(self.road.player_list_file(), listing)


class DocumentsFolderOutsideTheCodePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        Road(cls.wine).seed(players=[(TOKEN, "勇者ヴァル")])
        # The user's Documents folder, files and all, moved to a name with "é", as Explorer leaves both
        # shell-folder keys when a user moves it.
        user_dir = os.path.join(cls.wine.prefix, "drive_c", "users", cls.wine.user)
        os.rename(os.path.join(user_dir, "Documents"), os.path.join(user_dir, "Documents é"))
        cls.wine.set_documents_folder("C:\\users\\%s\\Documents é" % cls.wine.user)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def test_short_name_is_noted_and_the_files_are_found_through_it(self):
        r = doctor(self.wine, "--json")
        findings = json.loads(r.stdout.decode("utf-8"))["findings"]
        self.assertEqual([f for f in findings if f["level"] == "problem"], [])
        self.assertEqual(r.returncode, 0)
        note = [f for f in findings if f["code"] == "documents-short-path"]
        self.assertEqual([(f["level"], f["subject"]) for f in note],
                         [("note", "C:\\users\\%s\\Documents é" % self.wine.user)], findings)
        self.assertIn("player", [f["code"] for f in findings])


if __name__ == "__main__":
    unittest.main()
