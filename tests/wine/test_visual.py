"""What the player sees, at 96, 120, 144 and 192 DPI (Wine's LogPixels; one prefix per DPI, every
mode in it): the update, ready, maintenance and no-service modes are photographed, the controls'
rectangles are compared with the layout table scaled for the DPI, the whole title fits its
static before the minimise button, the player rows keep the height of their pictures, the top
picture is the installed expansion's, and the dialog's styles are those of its template.

Screenshots go to $VLM_SCREENSHOT_DIR (else the session's folder), named visual-<dpi>-<mode>.png."""
import os
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing", "wine"))
import vlmwine  # noqa: E402

ART = os.path.join(vlmwine.WIN32_BIN, "..", "resources", "vlm_art")

# Window styles (winuser.h) and control styles.
WS_POPUP, WS_VISIBLE, WS_DISABLED, WS_CHILD = 0x80000000, 0x10000000, 0x08000000, 0x40000000
WS_CLIPSIBLINGS, WS_BORDER, WS_VSCROLL, WS_TABSTOP = 0x04000000, 0x00800000, 0x00200000, 0x00010000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x00020000, 0x00010000
DS_SETFONT, DS_SETFOREGROUND, DS_CENTER = 0x40, 0x200, 0x800
WS_EX_APPWINDOW, WS_EX_TRANSPARENT, WS_EX_CLIENTEDGE, WS_EX_STATICEDGE = 0x40000, 0x20, 0x200, 0x20000
WS_EX_NOPARENTNOTIFY = 0x4
LBS_NOTIFY, LBS_OWNERDRAWVARIABLE, LBS_NOINTEGRALHEIGHT = 0x1, 0x20, 0x100
SS_NOTIFY = 0x100
LB_GETITEMHEIGHT = 0x1A1

# The template's styles, as the window must run with them (the opening adds the minimise and
# maximise boxes, so that the task bar can minimise the window). Visibility and the enabled state
# change with the mode and are not compared. The dialog manager adds WS_CLIPSIBLINGS, DS_3DLOOK
# and WS_EX_CONTROLPARENT to the dialog and WS_EX_NOPARENTNOTIFY to every control. A list box
# shows and hides its own scroll bar (WS_VSCROLL) as its rows need.
STATE_BITS = WS_VISIBLE | WS_DISABLED
DS_3DLOOK, WS_EX_CONTROLPARENT = 0x4, 0x10000
EXPECTED_STYLES = {
    "window": (WS_POPUP | DS_CENTER | DS_SETFOREGROUND | DS_SETFONT | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
               | WS_CLIPSIBLINGS | DS_3DLOOK, WS_EX_APPWINDOW | WS_EX_CONTROLPARENT),
    1040: (WS_CHILD | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT,
           WS_EX_NOPARENTNOTIFY),
    1033: (WS_CHILD, WS_EX_TRANSPARENT | WS_EX_NOPARENTNOTIFY),
    1050: (WS_CHILD | SS_NOTIFY, WS_EX_NOPARENTNOTIFY),
    1067: (WS_CHILD | SS_NOTIFY, WS_EX_NOPARENTNOTIFY),
}
IGNORED_STYLE_BITS = {1040: STATE_BITS | WS_VSCROLL}

# A status line shows the text of the WM_COPYDATA before its message; the messages are posted,
# so each pair is given time to arrive before the next text replaces it, as the update program's
# texts come in.
UPDATE = "\n".join([
    "copydata ゲームデータを更新しています…",
    "post 0xbd3 0 0",
    "sleep 400",
    "copydata 残り 12 ファイル",
    "post 0xbd4 0 0",
    "sleep 400",
    "copydata 45%",
    "post 0xbd5 0 0",
    "sleep 400",
    "copydata 1.2 MB/秒",
    "post 0xbd6 0 0",
    "progress 0 45 15 50",
    "sleep 120000",
]) + "\n"

# slot: token, Yahoo! JAPAN account, character name
PLAYERS = [("tok-alicia", False, "アリシア"), ("yh-bram", True, "Bram Oakheart"), ("tok-mina", False, "ミナ")]

# Per DPI: the installed expansions and the top picture (with its overlay) they choose.
SETUPS = {
    96: ([2000], ("239", "240")),
    120: ([2000, 3000], ("248", "249")),
    144: ([], ("234", "233")),
    192: ([5000], ("251", None)),
}
ALL_PICTURES = [("234", "233"), ("239", "240"), ("248", "249"), ("250", None), ("251", None), ("252", None),
                ("268", None)]


def mul_div(v, dpi):
    """MulDiv(v, dpi, 96), rounded half away from zero."""
    q, r = divmod(abs(v) * dpi, 96)
    q += 1 if 2 * r >= 96 else 0
    return q if v >= 0 else -q


def scale_factor(dpi):
    return mul_div(100, dpi) / 100.0


def png_size(resource):
    with open(os.path.join(ART, "%s.png" % resource), "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def add_players(wine):
    """Registered players with save data and an environment file, made with vlmtool.exe in the
    prefix (for its user name)."""
    folder = os.path.join(wine.prefix, "drive_c", "users", wine.user, "Documents", "My Games", "VALMORA")
    staging = os.path.join(wine.root, "staging")
    os.makedirs(staging, exist_ok=True)

    def tool(*args):
        args = ["Z:" + a.replace("/", "\\") if a.startswith("/") else a for a in args]
        r = wine.run("vlmtool.exe", *args)
        if r.returncode != 0:
            raise AssertionError("vlmtool %s: %s%s" % (" ".join(args), r.stdout, r.stderr))
        return r.stdout.strip()

    def place(path, staged):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.replace(staged, path)

    env = os.path.join(staging, "env.bin")
    tool("config", "new-env", env)
    env_name = tool("name", "EnvironmentOption.win32.xml")
    for sub in ("Conf", "OfflineConf"):
        subprocess.run(["cp", env, env + sub], check=True)
        place(os.path.join(folder, "save", sub, env_name), env + sub)
    staged = os.path.join(staging, "list.bin")
    for token, yahoo, _ in PLAYERS:
        tool("players", "add", "--user", wine.user, staged, "--token", token, *(["--yahoo"] if yahoo else []))
    place(os.path.join(folder, tool("name", "vlmPlayerList.xml")), staged)
    for slot, (_, _, character) in enumerate(PLAYERS):
        save = os.path.join(staging, "save%d.bin" % slot)
        tool("savedata", "make", "--user", wine.user, save, "--name", "0=" + character, "--first", "0")
        place(os.path.join(folder, "Players", "%02d" % slot, "save", "bin", "system.bin"), save)
    return True


def region_stats(path, left, top, right, bottom):
    """Darkest and lightest intensity (0..1) of a region of a picture."""
    r = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage",
                        "-colorspace", "gray", "-format", "%[fx:minima] %[fx:maxima]", "info:"],
                       capture_output=True, text=True, check=True)
    lo, hi = r.stdout.split()
    return float(lo), float(hi)


def picture_distance(shot, crop, pictures, size):
    """RMSE (0..1) between a region of the screenshot and an expansion picture with its overlay
    and the banner frame, composed and scaled to the region's size."""
    picture, overlay = pictures
    layers = [os.path.join(ART, picture + ".png")]
    if overlay:
        layers += [os.path.join(ART, overlay + ".png"), "-composite"]
    layers += [os.path.join(ART, "136.png"), "-composite"]
    w, h = size
    left, top, right, bottom = crop
    cut = ["-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage"]
    expected, seen = shot + ".expected.png", shot + ".seen.png"
    subprocess.run(["convert", "-background", "#322205"] + layers + ["-flatten", "-resize", "%dx%d!" % (w, h)] + cut
                   + ["PNG24:" + expected], check=True)
    subprocess.run(["convert", shot] + cut + ["PNG24:" + seen], check=True)
    r = subprocess.run(["compare", "-metric", "RMSE", expected, seen, "null:"], capture_output=True, text=True)
    os.remove(expected)
    os.remove(seen)
    try:
        return float(r.stderr.split("(")[1].split(")")[0])
    except (IndexError, ValueError):
        raise AssertionError("compare: " + r.stderr)


class VisualBase:
    DPI = 96

    @classmethod
    def setUpClass(cls):
        expansions, cls.pictures = SETUPS[cls.DPI]
        # A window of 1600 x 1200 at 192 DPI needs a larger screen than the usual one.
        screen = "2048x1536" if cls.DPI > 144 else "1280x1024"
        special = "banner" if cls.DPI == 144 else "missing-image"
        cls.wine = vlmwine.WineSession(service=True, expansions=expansions, dpi=cls.DPI, screen=screen,
                                       scenario={"login_delay": 300, "special": special})
        cls.players = add_players(cls.wine)
        with open(os.path.join(cls.wine.launcher_dir, "vlmBoot.scenario"), "w", encoding="utf-8") as f:
            f.write(UPDATE)
        cls.shots = {}

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    # -- helpers ----------------------------------------------------------------------------
    def X(self, v):
        return mul_div(v, self.DPI)

    def Y(self, v):
        return mul_div(v, self.DPI)

    def launch(self, *args, maintenance="normal", box=None, splash=False):
        """Starts the launcher and waits for its main window; box: the text of the box start-up
        shows first."""
        if maintenance:
            self.wine.service_control({"maintenance": maintenance})
        launcher = self.wine.start("VLMLauncher.exe", "-StartupToken=" + self.wine.token(), *args)
        self.addCleanup(self.wine.end_launcher, launcher)
        if splash:
            time.sleep(2)
            self.wine.screenshot("visual-%d-splash" % self.DPI)
        if box:
            shown = self.wine.read_box(timeout=60)
            self.assertIsNotNone(shown, "no box at start-up")
            self.assertEqual(shown["text"], box)
        hwnd = self.wine.wait_main_window()
        self.assertIsNotNone(hwnd, "the main window did not appear")
        return hwnd

    def settle(self, hwnd, cid, text=None, timeout=60):
        """Waits until control cid shows (with that text), then for the window to paint."""
        deadline = time.monotonic() + timeout
        while True:
            code, lines = self.wine.driver("controls", hwnd)
            rows = {f[1]: f for f in (line.split("\t") for line in lines) if len(f) >= 6}
            row = rows.get(str(cid))
            if row and row[4] == "1" and (text is None or row[5] == text):
                break
            self.assertLess(time.monotonic(), deadline, "control %d did not show %r" % (cid, text))
            time.sleep(1)
        time.sleep(3)

    def windows(self, hwnd):
        """id -> (style, exstyle, class, (l, t, r, b) relative to the window) of the window (id 0)
        and its controls."""
        code, lines = self.wine.driver("styles", hwnd)
        self.assertEqual(code, 0)
        out = {}
        for line in lines:
            f = line.split("\t")
            if len(f) >= 5:
                # the first line is the window itself; a child without an id (the browser's host) is left out
                key = "window" if not out else int(f[0])
                if key == 0:
                    continue
                out[key] = (int(f[1], 16), int(f[2], 16), f[3], tuple(int(v) for v in f[4].split(",")))
        ox, oy = out["window"][3][0], out["window"][3][1]
        return {k: (s, e, c, (r[0] - ox, r[1] - oy, r[2] - ox, r[3] - oy)) for k, (s, e, c, r) in out.items()}, (ox, oy)

    def shoot(self, mode, hwnd):
        """A screenshot of the window alone, as the player sees it."""
        wins, origin = self.windows(hwnd)
        l, t, r, b = wins["window"][3]
        full = self.wine.screenshot("visual-%d-%s-screen" % (self.DPI, mode))
        path = os.path.join(self.wine.screenshots, "visual-%d-%s.png" % (self.DPI, mode))
        subprocess.run(["convert", full, "-crop", "%dx%d+%d+%d" % (r - l, b - t, origin[0], origin[1]), "+repage", path],
                       check=True)
        os.remove(full)
        self.shots[mode] = path
        return path, wins

    def check_window_size(self, wins, restored=False):
        """restored: the window took its place from the saved centre, which rebuilds it from half
        its width and height and so drops the last pixel of an odd size (1199 at 144 DPI)."""
        l, t, r, b = wins["window"][3]
        want = (800, 600) if self.DPI == 96 else (self.X(798) + 2, self.Y(600))
        if restored:
            want = (want[0] // 2 * 2, want[1] // 2 * 2)
        self.assertEqual((r - l, b - t), want)

    def check_rect(self, wins, cid, left=None, top=None, right=None, bottom=None, slack=0):
        rect = wins[cid][3]
        for i, want in enumerate((left, top, right, bottom)):
            if want is not None:
                self.assertLessEqual(abs(rect[i] - want), slack,
                                     "control %d edge %d: %s against %s at %d DPI" % (cid, i, rect, want, self.DPI))

    def check_buttons(self, wins, ids):
        """Skinned buttons at (x * s, y * s) with their normal picture's size scaled (truncated)."""
        table = {1019: (192, 659, 35), 1020: (180, 659, 75), 1022: (182, 665, 170), 1006: (172, 656, 230),
                 1012: (176, 656, 302), 1011: (178, 656, 374), 1007: (190, 656, 446), 1013: (184, 656, 518),
                 1010: (174, 656, 544), 1031: (159, 731, 1), 1039: (158, 764, 1), 1041: (195, 24, 496),
                 1042: (197, 171, 496), 1049: (213, 502, 513)}
        s = scale_factor(self.DPI)
        for cid in ids:
            picture, x, y = table[cid]
            w, h = png_size(picture)
            left, top = (x, y) if s == 1.0 else (int(x * s), int(y * s))
            self.check_rect(wins, cid, left, top, left + int(w * s), top + int(h * s))

    def check_title(self, hwnd, wins, shot):
        # The title static starts at (10, 4) and ends before the minimise button.
        self.check_rect(wins, 1033, left=self.X(10), top=self.Y(4))
        self.assertLessEqual(wins[1033][3][2], wins[1031][3][0])
        self.assertLessEqual(wins[1033][3][2], self.X(727))
        # The whole title, with the boot and game versions, fits the static in its font.
        code, lines = self.wine.driver("text-width", hwnd, "1033", str(self.Y(12)))
        self.assertEqual(code, 0)
        f = dict(line.split("\t", 1) for line in lines if "\t" in line)
        self.assertLessEqual(int(f["text"]), int(f["client"]), f)
        self.assertGreater(int(f["text"]), self.X(300), f)
        # Black text on the light strip: both show in the title's rectangle.
        l, t, r, b = wins[1033][3]
        dark, light = region_stats(shot, l, t, r, b)
        self.assertLess(dark, 0.2, "no dark title text in %s" % shot)
        self.assertGreater(light, 0.6, "no light title strip in %s" % shot)

    def check_top_picture(self, shot, wins):
        crop = (self.X(16), self.Y(40), self.X(640), self.Y(190))
        size = (self.X(656) - self.X(4), self.Y(225) - self.Y(28))
        # The picture's region in the window, moved to the picture's own origin for the compare.
        subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (size[0], size[1], self.X(4), self.Y(28)),
                        "+repage", shot + ".top.png"], check=True)
        distances = {p: picture_distance(shot + ".top.png", (crop[0] - self.X(4), crop[1] - self.Y(28),
                                                             crop[2] - self.X(4), crop[3] - self.Y(28)), p, size)
                     for p in ALL_PICTURES}
        os.remove(shot + ".top.png")
        best = min(distances, key=distances.get)
        self.assertEqual(best, self.pictures, distances)

    # -- the modes ----------------------------------------------------------------------------
    def test_1_update(self):
        hwnd = self.launch(splash=True)
        self.settle(hwnd, 1074, "1.2 MB/秒")
        shot, wins = self.shoot("update", hwnd)
        self.check_window_size(wins)
        self.check_buttons(wins, [1019, 1020, 1022, 1006, 1012, 1011, 1007, 1013, 1010, 1031, 1039, 1049])
        self.check_title(hwnd, wins, shot)
        s = scale_factor(self.DPI)
        self.check_rect(wins, 1061, right=self.X(639), top=self.Y(199))
        self.check_rect(wins, 1045, left=self.X(97), top=self.Y(358))
        self.check_rect(wins, 1047, right=self.X(557), bottom=self.Y(456))
        self.check_rect(wins, 1074, left=self.X(159), top=self.Y(437))
        self.check_rect(wins, 1046, self.X(107), self.Y(406), self.X(147), self.Y(424))
        fw, fh = png_size(211)
        self.check_rect(wins, 1048, self.X(158), self.Y(399), self.X(158) + int(fw * s), self.Y(399) + int(fh * s))
        self.check_rect(wins, 1067, self.X(30), self.Y(529), self.X(71), self.Y(546))
        if self.DPI != 144:  # at 144 DPI the service's banner lies over the top picture
            self.check_top_picture(shot, wins)

    def test_2_ready(self):
        hwnd = self.launch("-EndStateLabel=6")
        self.settle(hwnd, 1040)
        if self.players:
            self.wine.driver("select", hwnd, "1040", "0")
            time.sleep(1)
        shot, wins = self.shoot("ready", hwnd)
        self.check_window_size(wins, restored=True)
        self.check_buttons(wins, [1019, 1020, 1022, 1006, 1012, 1011, 1007, 1013, 1010, 1031, 1039, 1041, 1042])
        self.check_title(hwnd, wins, shot)
        self.check_rect(wins, 1040, self.X(36), self.Y(292), self.X(228), self.Y(492))
        # The rows are 1.5 font heights of the scaled 12-pixel font, as high as their pictures.
        row = int(self.Y(12) * 1.5)
        code, lines = self.wine.driver("controls", hwnd)
        list_hwnd = [line.split("\t")[0] for line in lines if line.split("\t")[1:2] == ["1040"]][0]
        code, lines = self.wine.driver("send", list_hwnd, hex(LB_GETITEMHEIGHT), "0", "0")
        self.assertEqual(int(lines[0]), row)
        self.assertLessEqual(abs(row - int(18 * scale_factor(self.DPI))), 1)
        if self.DPI == 96:
            self.check_styles(wins)
        else:
            for cid, (style, ex, cls, _) in wins.items():
                self.assertFalse(style & WS_BORDER or ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), cid)

    def check_styles(self, wins):
        for cid, (want_style, want_ex) in EXPECTED_STYLES.items():
            style, ex, cls, _ = wins[cid]
            ignored = IGNORED_STYLE_BITS.get(cid, STATE_BITS)
            self.assertEqual(hex(style & ~ignored), hex(want_style & ~ignored), "style of %s" % cid)
            self.assertEqual(hex(ex), hex(want_ex), "extended style of %s" % cid)
        for cid, (style, ex, cls, _) in wins.items():
            if cid in EXPECTED_STYLES:
                continue
            self.assertFalse(style & WS_BORDER, "control %d (%s) has a border" % (cid, cls))
            self.assertFalse(ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), "control %d (%s) has an edge" % (cid, cls))

    def test_3_maintenance(self):
        hwnd = self.launch("-EndStateLabel=6", maintenance="maintenance", box="ただいまメンテナンス中です。終了予定は15:00です。")
        self.settle(hwnd, 1074, "1.2 MB/秒")
        shot, wins = self.shoot("maintenance", hwnd)
        self.check_rect(wins, 1062, self.X(64), self.Y(90), self.X(334), self.Y(190))
        # White text on the darkened top picture.
        l, t, r, b = wins[1062][3]
        dark, light = region_stats(shot, l, t, r, b)
        self.assertGreater(light, 0.9, "no maintenance text in %s" % shot)

    def test_4_no_service(self):
        # The service cannot be reached: start-up says so, and the window opens without it.
        self.wine.stop_service()
        hwnd = self.launch("-EndStateLabel=6", maintenance=None, box=vlmwine.catalogue_text(302643))
        self.settle(hwnd, 1050)
        shot, wins = self.shoot("no-service", hwnd)
        self.check_rect(wins, 1050, left=self.X(311), top=self.Y(380), right=self.X(311 + 310))
        l, t, r, b = wins[1050][3]
        # The yellow notice text shows on its dark background.
        r_ = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (r - l, b - t, l, t), "+repage",
                             "-fx", "(r>0.8&&g>0.8&&b<0.3)?1:0", "-format", "%[fx:mean]", "info:"],
                            capture_output=True, text=True, check=True)
        self.assertGreater(float(r_.stdout), 0.01, "no yellow notice text in %s" % shot)


class ScreenshotRefusal(unittest.TestCase):
    """The harness refuses a stage's screenshot that shows nothing new."""

    def test_identical_and_unchanged_region_are_refused(self):
        import tempfile
        d = tempfile.mkdtemp(prefix="vlmshots.")
        a, b, c = (os.path.join(d, n) for n in ("a.png", "b.png", "c.png"))
        subprocess.run(["convert", "-size", "40x30", "xc:#202020", a], check=True)
        subprocess.run(["cp", a, b], check=True)
        subprocess.run(["convert", a, "-fill", "white", "-draw", "rectangle 30,20 39,29", c], check=True)
        self.assertIsNone(vlmwine.screenshot_differs(a, None))
        with self.assertRaises(AssertionError):
            vlmwine.screenshot_differs(b, a)  # the same bytes
        self.assertEqual(vlmwine.screenshot_differs(c, a), 100)
        self.assertEqual(vlmwine.screenshot_differs(c, a, (30, 20, 40, 30)), 100)  # up to the edge
        self.assertEqual(vlmwine.screenshot_differs(c, a, (39, 29, 40, 30)), 1)  # the last pixel alone
        with self.assertRaises(AssertionError):
            vlmwine.screenshot_differs(c, a, (0, 0, 30, 30))  # changed elsewhere only
        subprocess.run(["rm", "-rf", d])


class Visual96(VisualBase, unittest.TestCase):
    DPI = 96


class Visual120(VisualBase, unittest.TestCase):
    DPI = 120


class Visual144(VisualBase, unittest.TestCase):
    DPI = 144


class Visual192(VisualBase, unittest.TestCase):
    DPI = 192


if __name__ == "__main__":
    unittest.main()
