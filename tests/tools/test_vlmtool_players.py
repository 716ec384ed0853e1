"""vlmtool players and savedata on the host, as the support desk uses them: the player list and
save data of a given Windows user, tokens shortened unless asked for, another user's files
refused, and output that cannot be written reported with a non-zero exit."""
import os
import resource
import signal
import subprocess
import tempfile
import unittest

VLMTOOL = os.environ.get("VLMTOOL", "vlmtool")


def tool(*args, stdout=subprocess.PIPE):
    return subprocess.run([VLMTOOL] + list(args), stdout=stdout, stderr=subprocess.PIPE)


class PlayersAndSaveData(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.list = self.path("list.bin")

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def add(self, token, *extra, user="tester"):
        r = tool("players", "add", "--user", user, self.list, "--token", token, *extra)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.decode().strip()

    def test_players_take_the_lowest_free_numbers_and_show_shortened_tokens(self):
        tokens = ["LONGTOKEN-0123456789", "abcd", "abcdefgh", "abcdefghi"]
        self.assertEqual([self.add(t) for t in tokens], ["player 1", "player 2", "player 3", "player 4"])
        shown = tool("players", "show", "--user", "tester", self.list)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        out = shown.stdout.decode()
        # Every token is shortened, the short ones too: none appears whole.
        for t in tokens:
            self.assertNotIn('"%s"' % t, out)
            self.assertIn("(%d bytes)" % len(t), out)
        self.assertNotIn("0123456789", out)
        whole = tool("players", "show", "--user", "tester", "--show-tokens", self.list).stdout.decode()
        for t in tokens:
            self.assertIn('"%s"' % t, whole)

    def test_another_users_list_is_refused_and_left_as_it_is(self):
        self.add("TOKEN-A")
        with open(self.list, "rb") as f:
            before = f.read()
        for args in (["players", "show", "--user", "someone", self.list],
                     ["players", "add", "--user", "someone", self.list, "--token", "X"]):
            with self.subTest(args[1]):
                r = tool(*args)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(len(r.stderr.decode().strip().splitlines()), 1, r.stderr)
        with open(self.list, "rb") as f:
            self.assertEqual(f.read(), before)

    def test_savedata_round_trip_and_the_launchers_name_rules(self):
        save = self.path("system.bin")
        r = tool("savedata", "make", "--user", "tester", save, "--name", "2=勇者", "--second", "0=Second",
                 "--first", "5")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(os.path.getsize(save), 32768)
        out = tool("savedata", "show", "--user", "tester", save).stdout.decode("utf-8")
        self.assertIn("first record index: 5\n", out)
        self.assertIn('record 2: name "勇者"', out)
        # Index 5 is past the five records: the scan takes record 0's second name first.
        self.assertIn('shown: "Second" (easy play: "勇者")', out)
        other = tool("savedata", "show", "--user", "someone", save).stdout.decode("utf-8", "replace")
        self.assertIn("format mark", other)
        self.assertIn("(bad)", other)
        with open(save, "r+b") as f:
            f.truncate(32767)
        short = tool("savedata", "show", "--user", "tester", save).stdout.decode("utf-8")
        self.assertIn("size: 32767 (short: the launcher rejects it)", short)
        self.assertNotIn("shown:", short)

    def test_output_that_cannot_be_written_is_a_failure(self):
        self.add("TOKEN-A")
        save = self.path("system.bin")
        self.assertEqual(tool("savedata", "make", "--user", "tester", save).returncode, 0)
        for args in (["players", "show", "--user", "tester", self.list],
                     ["savedata", "show", "--user", "tester", save],
                     ["name", "KeyConfigFile.xml"]):
            with self.subTest(args[0]):
                with open("/dev/full", "wb") as full:
                    r = tool(*args, stdout=full)
                self.assertNotEqual(r.returncode, 0)
                lines = r.stderr.decode().strip().splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertIn("cannot write the output", lines[0])

    def test_a_write_failing_part_way_keeps_the_old_list(self):
        self.add("TOKEN-A")
        with open(self.list, "rb") as f:
            before = f.read()

        def small_files():
            # A file may not grow past 64 bytes; a write past it fails (EFBIG) instead of ending us.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))

        r = subprocess.run([VLMTOOL, "players", "add", "--user", "tester", self.list, "--token", "TOKEN-B"],
                           capture_output=True, preexec_fn=small_files)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(b"cannot write", r.stderr)
        with open(self.list, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["list.bin"], "a temporary file was left")

if __name__ == "__main__":
    unittest.main()
