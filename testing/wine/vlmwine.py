"""The Wine harness of our tests: one Xvfb and a fresh 32-bit prefix per session (copied from a
template made once per build), the Japanese locale (code page 932), a test installation laid out
in a temporary folder, and vlmdriver.exe to act and look inside the prefix."""
import fcntl
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.environ.get("VLM_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
WIN32_BIN = os.environ.get("VLM_WIN32_BIN", os.path.join(SOURCE_DIR, "build", "win32", "bin"))
# The prefix's architecture: "win32", or "win64" for a 64-bit (WOW64) prefix where the 32-bit
# programs run as on 64-bit Windows ("Program Files (x86)", registry redirection). Each
# architecture has its own template.
WINE_ARCH = os.environ.get("VLM_WINE_ARCH", "win32")
if WINE_ARCH not in ("win32", "win64"):
    raise RuntimeError("VLM_WINE_ARCH must be win32 or win64, not %r" % WINE_ARCH)
TEMPLATE_ROOT = os.environ.get("VLM_WINE_TEMPLATE", os.path.join(SOURCE_DIR, "build", "wine-template"))
if WINE_ARCH != "win32":
    TEMPLATE_ROOT += "-" + WINE_ARCH


def _base_env():
    env = dict(os.environ)
    env.update({
        "WINEDEBUG": "-all",
        "WINEARCH": WINE_ARCH,
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "LC_ALL": "ja_JP.UTF-8",
        "LANG": "ja_JP.UTF-8",
    })
    for k in ("QWMPB7XNLHVS", "TJDF3WRUYENO"):
        env.pop(k, None)
    return env


def ensure_template():
    """A booted prefix of WINE_ARCH to copy from; made once, under a lock, by whoever needs it first."""
    os.makedirs(os.path.dirname(TEMPLATE_ROOT), exist_ok=True)
    prefix = os.path.join(TEMPLATE_ROOT, "prefix")
    with open(TEMPLATE_ROOT + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(TEMPLATE_ROOT, "ready-2")):
            return prefix
        shutil.rmtree(TEMPLATE_ROOT, ignore_errors=True)
        os.makedirs(TEMPLATE_ROOT)
        env = _base_env()
        env["WINEPREFIX"] = prefix
        env.pop("DISPLAY", None)
        subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        # Closing a managed window costs about two seconds under Xvfb; unmanaged windows close at once.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/t", "REG_SZ",
                        "/d", "N", "/f"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        # Wine links Documents, Desktop, Music... to the Linux home folder; every prefix would then
        # share one "My Games". Real folders inside the prefix keep each test to itself.
        for user_dir in glob.glob(os.path.join(prefix, "drive_c", "users", "*")):
            for entry in os.listdir(user_dir):
                path = os.path.join(user_dir, entry)
                if os.path.islink(path):
                    os.unlink(path)
                    os.makedirs(path)
        open(os.path.join(TEMPLATE_ROOT, "ready-2"), "w").close()
        return prefix


def _service_port():
    with open(os.path.join(SOURCE_DIR, "deploy", "local.ini"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("ServicePort="):
                return int(line.split("=", 1)[1])
    return 44300


def _seconds_arg(args):
    """The waiting time a driver command was given (--timeout S, or no-box S), for its deadline."""
    args = list(args)
    for i, a in enumerate(args):
        if a == "--timeout" and i + 1 < len(args):
            return float(args[i + 1])
    if args and args[0] == "no-box" and len(args) > 1:
        return float(args[1])
    return 0


def _driver_result(out):
    """The exit code and lines of a driver run's output; (None, lines) without its last line."""
    lines = out.splitlines()
    for i in range(len(lines) - 1, -1, -1):
        if lines[i].startswith("vlmdriver-exit "):
            return int(lines[i].split()[1]), lines[:i]
    return None, lines


def _set_user_registry(prefix, dpi=None):
    """Settings of the prefix's user, written into its registry file before Wine starts in it:
    "MS UI Gothic" (the launcher's dialog font) drawn with a proportional Japanese font, as on
    Windows, instead of the fixed-pitch substitute that spaces Japanese text out; and the DPI."""
    lines = ["", r"[Software\\Wine\\Fonts\\Replacements] 1765584000",
             '"MS UI Gothic"="IPAPGothic"', ""]
    if dpi:
        lines += [r"[Control Panel\\Desktop] 1765584000", '"LogPixels"=dword:%08x' % int(dpi), ""]
    with open(os.path.join(prefix, "user.reg"), "a", encoding="utf-8") as f:
        f.write("\n".join(lines))


def screenshot_differs(path, previous, region=None):
    """Refuses a stage's screenshot that shows nothing new: the same bytes as the previous
    screenshot, or (region = (left, top, right, bottom) in the screenshot's pixels, what the stage
    is about) no changed pixel in that region. Returns the number of changed pixels there;
    raises AssertionError otherwise."""
    if previous is None:
        return None
    if read_bytes(path) == read_bytes(previous):
        raise AssertionError("screenshot %s is byte-identical to %s" % (path, previous))
    crop = []
    if region:
        left, top, right, bottom = region
        crop = ["-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage"]
    r = subprocess.run(["compare", "-metric", "AE", "(", path] + crop + [")", "(", previous] + crop + [")", "null:"],
                       capture_output=True, text=True)
    try:
        changed = int(float(r.stderr.split()[0]))
    except (IndexError, ValueError):
        raise AssertionError("cannot compare %s with %s: %s" % (path, previous, r.stderr.strip()))
    if changed == 0:
        raise AssertionError("screenshot %s shows no change in %s against %s" % (path, region or "the picture", previous))
    return changed


def _free_display():
    for n in range(90, 250):
        if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n):
            return n
    raise RuntimeError("no free X display")


class WineSession:
    """One prefix, one display, one test installation."""

    def __init__(self, expansions=(), service=False, scenario=None, dpi=None, screen="1280x1024"):
        """dpi: the screen's logical pixels per inch for every program of this prefix (Wine's
        LogPixels; None keeps 96). screen: the Xvfb screen's size (a window of 1600 x 1200, the
        launcher at 192 DPI, needs 2048x1536)."""
        template = ensure_template()
        self.root = tempfile.mkdtemp(prefix="vlmwine.")
        self.prefix = os.path.join(self.root, "prefix")
        subprocess.run(["cp", "-a", template, self.prefix], check=True)
        _set_user_registry(self.prefix, dpi)
        # A 64-bit prefix has the 32-bit system folder beside the 64-bit one; a session of the
        # wrong kind would pass for the other without this check.
        has_wow64 = os.path.isdir(os.path.join(self.prefix, "drive_c", "windows", "syswow64"))
        if has_wow64 != (WINE_ARCH == "win64"):
            raise RuntimeError("the template prefix %s is not a %s prefix" % (template, WINE_ARCH))
        self.display = None
        self.xvfb = None
        for _ in range(5):
            n = _free_display()
            xvfb = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", screen + "x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists("/tmp/.X11-unix/X%d" % n):
                    break
                if xvfb.poll() is not None:
                    break
                time.sleep(0.1)
            if xvfb.poll() is None:
                self.display, self.xvfb = ":%d" % n, xvfb
                break
        if not self.xvfb:
            raise RuntimeError("Xvfb did not start")
        self.env = _base_env()
        self.env["WINEPREFIX"] = self.prefix
        self.env["DISPLAY"] = self.display
        # The test installation: launcher/, boot/, game/ side by side.
        self.install = os.path.join(self.root, "install")
        self.launcher_dir = os.path.join(self.install, "launcher")
        sys.path.insert(0, os.path.join(SOURCE_DIR, "testing"))
        import install  # noqa: E402
        install.lay_out(self.install, WIN32_BIN, expansions=expansions)
        self.screenshots = os.environ.get("VLM_SCREENSHOT_DIR", os.path.join(self.root, "shots"))
        os.makedirs(self.screenshots, exist_ok=True)
        self.user = self.run_wine(["cmd", "/c", "echo %USERNAME%"], cwd=self.launcher_dir).stdout.strip()
        self.service = None
        if service:
            self.start_service(scenario)

    # -- the local game service ----------------------------------------------------------------
    def start_service(self, scenario=None):
        """Starts the local HTTPS game service and makes the prefix trust its CA."""
        self.service_state = os.path.join(self.root, "service")
        os.makedirs(self.service_state, exist_ok=True)
        args = [sys.executable, os.path.join(SOURCE_DIR, "testing", "service", "gameservice.py"),
                "--state", self.service_state]
        if scenario:
            import json
            path = os.path.join(self.root, "scenario.json")
            with open(path, "w") as f:
                json.dump(scenario, f)
            args += ["--scenario", path]
        # The port is the deployment's; another test run on this machine may hold it for a while.
        for attempt in range(60):
            err_path = os.path.join(self.root, "service.err")
            self.service = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=open(err_path, "w"))
            for _ in range(300):
                if os.path.exists(os.path.join(self.service_state, "ready")) or self.service.poll() is not None:
                    break
                time.sleep(0.1)
            if os.path.exists(os.path.join(self.service_state, "ready")):
                break
            err = open(err_path).read()
            self.service = None
            if "Address already in use" not in err:
                raise RuntimeError("the game service did not start: " + err)
            time.sleep(2)
        else:
            raise RuntimeError("the game service's port stayed busy")
        ca = "Z:" + os.path.join(self.service_state, "ca.pem").replace("/", "\\")
        r = self.run("vlmtool.exe", "cert", "trust", ca)
        if r.returncode != 0:
            raise RuntimeError("cannot trust the test CA: " + r.stdout + r.stderr)

    def service_control(self, scenario):
        """Merges a scenario into the running service's (POST /_control/scenario)."""
        import http.client
        import json
        import ssl
        ctx = ssl.create_default_context(cafile=os.path.join(self.service_state, "ca.pem"))
        conn = http.client.HTTPSConnection("localhost", _service_port(), context=ctx, timeout=10)
        conn.request("POST", "/_control/scenario", body=json.dumps(scenario), headers={"Content-Type": "application/json"})
        r = conn.getresponse()
        body = r.read()
        conn.close()
        return json.loads(body or b"{}")

    def service_log(self):
        """The requests the service received, oldest first."""
        import json
        path = os.path.join(self.service_state, "requests.log")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def stop_service(self):
        if self.service:
            self.service.terminate()
            try:
                self.service.wait(10)
            except subprocess.TimeoutExpired:
                self.service.kill()
            self.service = None

    def standin_starts(self, program):
        """The starts of a stand-in program (its records with a command line), oldest first."""
        return [r for r in self.standin_log(program) if "commandLine" in r]

    def standin_log(self, program):
        """The records a stand-in program wrote, oldest first."""
        import json
        folder = {"VLMGame": "game", "VLMOffline": "game", "VLMConfig": "game", "VLMConfigMini": "boot"}.get(program, "launcher")
        path = os.path.join(self.install, folder, program + ".log")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    # -- running programs --------------------------------------------------------------------
    def _cmd(self, exe, args):
        path = exe if os.path.isabs(exe) or exe in ("cmd", "reg", "regedit") else os.path.join(self.launcher_dir, exe)
        return ["wine", path] + list(args)

    def set_documents_folder(self, windows_path):
        """Names `windows_path` as the user's Documents folder in both shell-folder keys, as
        Explorer leaves them when a user moves the folder (the folder itself is the caller's)."""
        value = windows_path.replace("\\", "\\\\")
        key = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer"
        reg = "Windows Registry Editor Version 5.00\r\n\r\n" + "".join(
            '[%s\\%s]\r\n"Personal"="%s"\r\n\r\n' % (key, sub, value)
            for sub in ("User Shell Folders", "Shell Folders"))
        reg_file = os.path.join(self.root, "documents.reg")
        with open(reg_file, "wb") as f:
            f.write(b"\xff\xfe" + reg.encode("utf-16-le"))
        r = self.run_wine(["regedit", "/s", reg_file])
        assert r.returncode == 0, r

    def run_wine(self, argv, cwd=None, timeout=60, env=None):
        e = dict(self.env)
        e.update(env or {})
        return subprocess.run(["wine"] + argv, cwd=cwd or self.launcher_dir, env=e, capture_output=True,
                              timeout=timeout, text=True, encoding="utf-8", errors="replace")

    def run(self, exe, *args, timeout=60, env=None, cwd=None):
        e = dict(self.env)
        e.update(env or {})
        return subprocess.run(self._cmd(exe, args), cwd=cwd or self.launcher_dir, env=e, capture_output=True,
                              timeout=timeout, text=True, encoding="utf-8", errors="replace")

    def start(self, exe, *args, env=None, cwd=None):
        e = dict(self.env)
        e.update(env or {})
        return subprocess.Popen(self._cmd(exe, args), cwd=cwd or self.launcher_dir, env=e, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, encoding="utf-8", errors="replace")

    def start_after_game(self, env=None):
        """The launcher as it starts again after a game (start state 6: no splash, no update)."""
        return self.start("VLMLauncher.exe", "-StartupToken=" + self.token(), "-EndStateLabel=6", env=env)

    def wait_main_window(self, timeout=60):
        """The handle of the launcher's main window once it shows; None when it does not."""
        code, lines = self.driver("wait-window", "VLMLauncher.MainWindow", "--timeout", str(timeout), timeout=timeout + 30)
        return lines[0].strip() if code == 0 and lines else None

    def driver(self, *args, timeout=60):
        """Runs one vlmdriver.exe command: (exit code, output lines)."""
        # A program started under Wine at the very moment another one starts up can hang before
        # its first line (seen with the launcher's start-up), and one can hang while ending. The
        # driver's last line names its exit code: a run that hangs after it is taken as done (its
        # command acted, as a box it pressed), one that hangs before it is given up and retried.
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            proc = subprocess.Popen(self._cmd("vlmdriver.exe", args), cwd=self.launcher_dir, env=self.env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                    encoding="utf-8", errors="replace")
            try:
                out, _ = proc.communicate(timeout=max(5, min(left, 15 + _seconds_arg(args))))
            except subprocess.TimeoutExpired:
                proc.kill()
                out, _ = proc.communicate()
            code, lines = _driver_result(out)
            if code is not None:
                return code, lines
            if time.monotonic() >= deadline:
                raise subprocess.TimeoutExpired("vlmdriver.exe", timeout)

    def token(self, age_ms=0):
        code, lines = self.driver("token", "--age", str(age_ms))
        assert code == 0 and lines, "vlmdriver token failed"
        return lines[0].strip()

    def read_box(self, timeout=20, shot=None, press=True):
        """The caption and text of the next message box (then OK is pressed, unless press is
        false), or None. With shot, a screenshot of the screen with the box is saved under that
        name first."""
        deadline = time.monotonic() + timeout
        while True:
            args = ["box", "--timeout", "3"] + (["--no-press"] if shot or not press else [])
            code, lines = self.driver(*args, timeout=max(20, deadline - time.monotonic() + 20))
            if code == 0:
                break
            if time.monotonic() >= deadline:
                return None
        if shot:
            self.screenshot(shot)
        if shot and press:
            self.driver("box", "--timeout", "5")
        fields = dict(line.split("\t", 1) for line in lines if "\t" in line)
        return {k: v.replace("\\n", "\n") for k, v in fields.items()}

    def end_launcher(self, proc, timeout=120):
        """Closes a launcher the way a user would (its boxes answered, then its window closed) and
        returns its exit code."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                return proc.returncode
            self.driver("box", "--timeout", "1")
            code, lines = self.driver("wait-window", "VLMLauncher.MainWindow", "--timeout", "1")
            if code == 0:
                self.driver("send", lines[0].strip(), "0x10", "0", "0")
            try:
                return proc.wait(2)
            except subprocess.TimeoutExpired:
                pass
        proc.kill()
        raise AssertionError("the launcher did not end")

    def screenshot(self, name, title=None):
        path = os.path.join(self.screenshots, name + ".png")
        target = ["-window", "root"]
        if title:
            r = subprocess.run(["xdotool", "search", "--name", title], env=self.env, capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                target = ["-window", ids[0]]
        subprocess.run(["import"] + target + [path], env=self.env, capture_output=True, timeout=60)
        return path

    def close(self):
        self.stop_service()
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        if not os.environ.get("VLM_KEEP_WINE"):
            shutil.rmtree(self.root, ignore_errors=True)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    """Writes a file, making its folders first."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def catalogue_text(number):
    """A message as the catalogue source gives it (with the local deployment's addresses)."""
    for pack in ("pack266.txt", "pack270.txt", "pack271.txt"):
        with open(os.path.join(SOURCE_DIR, "resources", "messages", pack), encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or "\t" not in line:
                    continue
                num, text = line.rstrip("\n").split("\t", 1)
                if int(num) == number:
                    return text.replace("\\n", "\n").replace("\\t", "\t").replace("\\\\", "\\")
    raise KeyError(number)


# -- the stand-in WebView2 runtime (testing/webview2) --------------------------------------------
WEBVIEW2_PRODUCT = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"


def _webview2_prefix(session_or_prefix):
    """(prefix path, environment for wine in it) of a WineSession or a prefix path."""
    if isinstance(session_or_prefix, WineSession):
        return session_or_prefix.prefix, dict(session_or_prefix.env)
    env = _base_env()
    env["WINEPREFIX"] = session_or_prefix
    env.pop("DISPLAY", None)
    return session_or_prefix, env


def _webview2_control(session_or_prefix):
    prefix, _ = _webview2_prefix(session_or_prefix)
    return os.path.join(prefix, "drive_c", "vlm-webview2")


def install_webview2(session_or_prefix, version="130.0.2849.80", per_user=False, behaviour=None):
    """Installs the stand-in WebView2 runtime the way the real runtime's installer does: the
    updater's registry values in the 32-bit view (HKLM, or HKCU with per_user) and the versioned
    folder with EBWebView\\x86\\EmbeddedBrowserWebView.dll ("Program Files (x86)" in a 64-bit
    prefix). behaviour: dict written to C:\\vlm-webview2\\behaviour.ini. Clears the runtime's log
    and command file. Returns the versioned folder's Windows path."""
    prefix, env = _webview2_prefix(session_or_prefix)
    dll = os.path.join(WIN32_BIN, "webview2", "EmbeddedBrowserWebView.dll")
    if not os.path.exists(dll):
        raise RuntimeError("no stand-in WebView2 runtime at %s (build target EmbeddedBrowserWebView)" % dll)
    wow64 = os.path.isdir(os.path.join(prefix, "drive_c", "windows", "syswow64"))
    env["WINEARCH"] = "win64" if wow64 else "win32"
    if per_user:
        users = [u for u in os.listdir(os.path.join(prefix, "drive_c", "users")) if u.lower() != "public"]
        if len(users) != 1:
            raise RuntimeError("cannot tell the prefix's user among %r" % users)
        win_folder = "C:\\users\\%s\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\%s" % (users[0], version)
        hive = "HKCU"
    else:
        program_files = "Program Files (x86)" if wow64 else "Program Files"
        win_folder = "C:\\%s\\Microsoft\\EdgeWebView\\Application\\%s" % (program_files, version)
        hive = "HKLM"
    unix_folder = os.path.join(prefix, "drive_c", *win_folder[3:].split("\\"))
    target = os.path.join(unix_folder, "EBWebView", "x86")
    os.makedirs(target, exist_ok=True)
    shutil.copy(dll, os.path.join(target, "EmbeddedBrowserWebView.dll"))
    # A 64-bit prefix: the 32-bit view (WOW6432Node), written through /reg:32.
    view = ["/reg:32"] if wow64 else []
    values = [("ClientState", "EBWebView", win_folder), ("Clients", "pv", version)]
    for key, name, data in values:
        path = "%s\\SOFTWARE\\Microsoft\\EdgeUpdate\\%s\\%s" % (hive, key, WEBVIEW2_PRODUCT)
        r = subprocess.run(["wine", "reg", "add", path, "/v", name, "/t", "REG_SZ", "/d", data, "/f"] + view,
                           env=env, capture_output=True, text=True, encoding="utf-8", errors="replace", timeout=120)
        if r.returncode != 0:
            raise RuntimeError("wine reg add %s failed: %s%s" % (path, r.stdout, r.stderr))
    control = _webview2_control(session_or_prefix)
    os.makedirs(control, exist_ok=True)
    for name in ("log.txt", "commands.txt", "behaviour.ini"):
        if os.path.exists(os.path.join(control, name)):
            os.remove(os.path.join(control, name))
    if behaviour:
        with open(os.path.join(control, "behaviour.ini"), "w", encoding="utf-8", newline="\n") as f:
            for k, v in behaviour.items():
                f.write("%s=%s\n" % (k, v))
    return win_folder


def webview2_log(session_or_prefix):
    """The stand-in runtime's log lines, oldest first."""
    path = os.path.join(_webview2_control(session_or_prefix), "log.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def webview2_command(session_or_prefix, line):
    """Appends one command for the stand-in runtime (run within about 100 ms by a runtime that is
    running; see testing/webview2/README.md)."""
    control = _webview2_control(session_or_prefix)
    os.makedirs(control, exist_ok=True)
    with open(os.path.join(control, "commands.txt"), "a", encoding="utf-8", newline="\n") as f:
        f.write(line + "\n")


def webview2_wait(session_or_prefix, predicate, timeout=30):
    """Waits until a line of the runtime's log satisfies predicate (a function of the line, or a
    text the line starts with); returns that line, or None after the time-out."""
    test = predicate if callable(predicate) else (lambda line: line.startswith(predicate))
    deadline = time.monotonic() + timeout
    while True:
        for line in webview2_log(session_or_prefix):
            if test(line):
                return line
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.2)
