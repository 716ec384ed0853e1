"""Hostile and broken servers against the real launcher: each fault of
testing/service/faultservice.py answers start-up's maintenance check on the service's port. For
each, from a fresh copy of a prefix that a clean run prepared: the launcher's windows keep
answering while the request runs, the unreachable-service message comes within the request's
time limit, start-up goes on to the main window (the service-unreachable state), and the files
under "My Games" are byte for byte what the clean run left. Nothing from a server whose
certificate is refused, nor from a redirect's target, is used."""
import json
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

FAULTS = ["hang", "trickle", "trickle-headers", "reset", "huge", "redirect", "garbage", "untrusted", "wrongname"]
# VLM_FAULTS=name,name runs only those (to look at one fault while working on it).
if os.environ.get("VLM_FAULTS"):
    _picked = [f.strip() for f in os.environ["VLM_FAULTS"].split(",") if f.strip()]
    _unknown = [f for f in _picked if f not in FAULTS]
    if _unknown or not _picked:
        raise SystemExit("VLM_FAULTS names no fault or unknown faults %s; known: %s" % (_unknown, ", ".join(FAULTS)))
    FAULTS = _picked
LIMIT = 10.0  # seconds a request may take from its start
SLACK = 4.0   # the driver's polling and Wine's process starts on a loaded machine
SERVICE_PORT = vlmwine._service_port()


def snapshot(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            files[os.path.relpath(path, folder)] = vlmwine.read_bytes(path)
    return files


class NetworkFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = vlmwine.WineSession(service=True)
        cls.my_games = os.path.join("drive_c", "users", cls.wine.user, "Documents", "My Games")
        # The clean run: start-up against the working service (after a game: straight to ready
        # mode), ended as a user would. What it leaves is the reference of every fault run.
        launcher = cls.wine.start_after_game()
        assert cls.wine.wait_main_window(timeout=90), "the clean run's main window"
        assert cls.wine.end_launcher(launcher) == 0
        cls.clean = snapshot(os.path.join(cls.wine.prefix, cls.my_games))
        assert cls.clean, "the clean run wrote the game's files"
        cls.wine.stop_service()
        subprocess.run(["wineserver", "-k"], env=cls.wine.env, capture_output=True, timeout=60)
        cls.seed = cls.wine.prefix
        cls.state = cls.wine.service_state  # the CA the prefix trusts, with its key

    @classmethod
    def tearDownClass(cls):
        cls.wine.env["WINEPREFIX"] = cls.seed
        cls.wine.close()

    def start_fault_server(self, fault):
        ready = os.path.join(self.state, "faults.json")
        for attempt in range(300):  # the port is the deployment's; another run may hold it a while
            if os.path.exists(ready):
                os.remove(ready)
            err_path = os.path.join(self.state, "faults.err")
            server = subprocess.Popen([sys.executable, os.path.join(vlmwine.SOURCE_DIR, "testing", "service",
                                                                    "faultservice.py"),
                                       "--state", self.state, "--fault", fault, "--port", str(SERVICE_PORT)],
                                      stdout=subprocess.DEVNULL, stderr=open(err_path, "w"))
            for _ in range(600):
                if os.path.exists(ready) or server.poll() is not None:
                    break
                time.sleep(0.1)
            if os.path.exists(ready):
                return server
            server.kill()
            if "Address already in use" not in open(err_path).read():
                raise RuntimeError("the fault server did not start: " + open(err_path).read())
            time.sleep(2)
        raise RuntimeError("the service's port stayed busy")

    def fault_log(self):
        with open(os.path.join(self.state, "faults.log"), encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def splash(self):
        code, lines = self.wine.driver("windows")
        for line in lines:
            fields = line.split("\t")
            if len(fields) >= 4 and fields[1] == "#32770" and fields[3] == "1":
                return fields[0]
        return None

    def run_fault(self, fault):
        # A fresh prefix for this fault: a copy of the one the clean run left.
        prefix = os.path.join(self.wine.root, "prefix-" + fault)
        subprocess.run(["cp", "-a", self.seed, prefix], check=True)
        self.wine.env["WINEPREFIX"] = prefix
        server = self.start_fault_server(fault)
        try:
            launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token())
            # While the check runs, the splash answers at once.
            answered = None
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and answered is None:
                hwnd = self.splash()
                if hwnd:
                    code, lines = self.wine.driver("answers", hwnd)
                    if lines and lines[0].startswith(("answered", "no answer")):
                        answered = (code, lines[0])
                        break
                time.sleep(0.3)
            self.assertIsNotNone(answered, "the splash was shown")
            self.assertEqual(answered[0], 0, "the splash answers during the request: %s" % answered[1])
            self.assertLess(int(answered[1].split("\t")[1]), 1000)

            box = self.wine.read_box(timeout=LIMIT + 30, shot="fault-" + fault if fault == "hang" else None)
            seen = time.time()
            self.assertIsNotNone(box, "a message")
            self.assertEqual(box["text"], vlmwine.catalogue_text(302643))
            log = self.fault_log()
            self.assertTrue(log, "the launcher reached the server")
            self.assertLess(seen - log[0]["time"], LIMIT + SLACK, "the message within the request's limit")

            # Start-up goes on: the main window opens (service unreachable) and answers.
            hwnd = self.wine.wait_main_window(timeout=60)
            self.assertIsNotNone(hwnd, "the main window after the message")
            code, lines = self.wine.driver("answers", hwnd)
            self.assertEqual(code, 0, lines)
            self.assertEqual(self.wine.end_launcher(launcher), 0)
        finally:
            server.terminate()
            server.wait(10)
            subprocess.run(["wineserver", "-k"], env=self.wine.env, capture_output=True, timeout=60)
        after = snapshot(os.path.join(prefix, self.my_games))
        self.assertEqual(sorted(after), sorted(self.clean), "the same files under My Games")
        for name, data in self.clean.items():
            self.assertEqual(after[name], data, name)
        shutil.rmtree(prefix, ignore_errors=True)
        return log

    def test_faults(self):
        for fault in FAULTS:
            with self.subTest(fault):
                log = self.run_fault(fault)
                hosts = [e.get("host", "") for e in log]
                self.assertFalse([h for h in hosts if h.startswith("127.0.0.1")], "a redirect is not followed")
                if fault in ("untrusted", "wrongname"):
                    self.assertFalse([e for e in log if "request" in e], "no request to a refused server: %s" % log)
                else:
                    self.assertTrue([e for e in log if "request" in e], log)


if __name__ == "__main__":
    unittest.main()
