"""A documents folder whose name has a character outside the Japanese code page ("é"): the
launcher says the name does not convert, and then keeps its files in that very folder through
the folder's short (8.3) name, never in a folder with "?" in place of the character."""
import glob
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402



class DocumentsFolderOutsideTheCodePage(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession()
        cls.folder_name = "Documents é"
        user_dir = os.path.join(cls.wine.prefix, "drive_c", "users", cls.wine.user)
        cls.docs = os.path.join(user_dir, cls.folder_name)
        os.makedirs(cls.docs)
        windows_path = "C:\\users\\%s\\%s" % (cls.wine.user, cls.folder_name)
        cls.wine.set_documents_folder(windows_path)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def test_files_go_to_the_folder_through_its_short_name(self):
        # Silent mode, as after a game: the conversion box is shown all the same.
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token(), "-EndStateLabel=6",
                                   env={"QWMPB7XNLHVS": "1"})
        box = self.wine.read_box(timeout=40, shot="documents-folder-outside-cp932")
        self.assertIsNotNone(box, "the user is told the folder name does not convert")
        self.assertEqual(box["caption"], "wcstombs_s Failed")
        self.assertEqual(box["text"], "wcstombs_s: error_no = 42")
        self.assertEqual(box["owner"], "none")
        self.assertIsNotNone(self.wine.wait_main_window(timeout=60), "the launcher goes on with the short path")
        self.assertEqual(self.wine.end_launcher(launcher), 0)

        game = os.path.join(self.docs, "My Games", "VALMORA")
        for sub in ("save/Conf", "save/OfflineConf", "work"):
            self.assertTrue(os.path.isdir(os.path.join(game, sub)), sub)
        self.assertTrue(os.path.isfile(os.path.join(game, "work", "launcher.ini")), "the launcher's settings")
        user_dir = os.path.dirname(self.docs)
        strays = [p for p in glob.glob(os.path.join(user_dir, "*", "My Games")) if os.path.dirname(p) != self.docs]
        strays += glob.glob(os.path.join(self.wine.launcher_dir, "*My Games*"))
        self.assertEqual(strays, [], "no files anywhere else")


if __name__ == "__main__":
    unittest.main()
