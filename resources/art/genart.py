#!/usr/bin/env python3
"""Renders the launcher's skin: every PNG of the main window and the controls, the splash bitmap
and the program icon, into one folder, together with png.rc that lists the PNG resources.

    genart.py OUTDIR

Everything is drawn with ImageMagick's `convert` from the shapes, colours and captions below, so
the art is reproducible and reviewable as text. One style throughout: dark walnut panels on the
window colour RGB(74,48,24), thin gold rules, parchment-gold captions, and a parchment title strip
under the window's black title text.

Besides the resources it writes, for the tests of the art (never compiled in):
- art.txt: what each picture declares, one line each: "panel ID X0 Y0 X1 Y1 TOP BOTTOM" (a wooden
  panel whose rows X0..X1 within Y0..Y1 show the gradient TOP..BOTTOM of the picture's full height),
  "frame ID X0 Y0 X1 Y1 RADIUS COLOUR" (a one-pixel edge on that rectangle), and
  "text splash X0 Y0 X1 Y1 COLOUR" (a caption of the splash and the box its glyphs take);
- splash_bare.png: the splash without its captions, what the captions are read against;
- banner.png: the special-information banner (652 x 197) that the test game service serves."""
import math
import os
import shutil
import subprocess
import sys

WINDOW = "#4a3018"       # RGB(74,48,24)
CLEAR = "#322205"        # ARGB 0xFF322205
LIST_BG = "#2b1e15"      # COLORREF 0x151E2B
WEB_BG = "#211a14"       # RGB(0x21,0x1A,0x14)
GOLD = "#c9a45c"
GOLD_LIGHT = "#f3e2b3"
GOLD_DEEP = "#8a6a2e"
INK = "#1a1006"

FONT_CANDIDATES = [
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
]


def find_font():
    for f in FONT_CANDIDATES:
        if os.path.exists(f):
            return f
    try:
        out = subprocess.run(["fc-match", "-f", "%{file}", ":lang=ja"], capture_output=True, text=True, check=True)
        if out.stdout and os.path.exists(out.stdout):
            return out.stdout
    except (OSError, subprocess.CalledProcessError):
        pass
    sys.exit("genart: no Japanese font found (install fonts-ipafont-gothic)")


FONT = None
OUT = None
CONVERT = shutil.which("convert") or "convert"
PNGS = []
DECLARED = []   # lines of art.txt
PENDING = []    # declarations of the picture being built, given its number by png()


def run(args):
    subprocess.run([CONVERT] + [str(a) for a in args], check=True)


def png(resid, args, w, h):
    """One PNG resource: `args` draws on a w x h canvas; written as 8-bit RGBA."""
    path = os.path.join(OUT, f"{resid}.png")
    run(args + ["-depth", "8", "-define", "png:exclude-chunks=date,time", "+set", "date:create",
                "+set", "date:modify", f"PNG32:{path}"])
    PNGS.append(resid)
    for kind, fields in PENDING:
        DECLARED.append(" ".join([kind, str(resid)] + [str(f) for f in fields]))
    PENDING.clear()


def opaque(color):
    return color.startswith("#") and len(color) == 7


def text(caption, size, color, gravity="center", dx=0, dy=0, stroke=None, shadow=True):
    """Annotate arguments for a caption, with a soft dark shadow under it."""
    out = ["-font", FONT, "-pointsize", size, "-gravity", gravity]
    if shadow:
        out += ["-fill", "#00000099", "-stroke", "none", "-annotate", f"+{dx + 1}+{dy + 1}" if dx >= 0 else f"{dx + 1}+{dy + 1}", caption]
    out += ["-fill", color]
    out += ["-stroke", stroke, "-strokewidth", "0.4"] if stroke else ["-stroke", "none"]
    out += ["-annotate", f"+{dx}+{dy}" if dx >= 0 else f"{dx}+{dy}", caption]
    return out


def panel(w, h, top, bottom, seed, grain=0.10, probe=True):
    """A wooden panel: vertical gradient with a faint deterministic grain. The grain is a texture
    levelled around mid grey and added to the gradient (gradient + texture - 50%), so the panel
    keeps the colours it declares; `probe` (True: all but a 3-pixel border; None: not declared)
    is where nothing is drawn over it, which the art test reads."""
    if probe:
        x0, y0, x1, y1 = (3, 3, w - 3, h - 3) if probe is True else probe
        PENDING.append(("panel", (x0, y0, x1, y1, top, bottom)))
    half = grain * 50
    return ["-size", f"{w}x{h}", f"gradient:{top}-{bottom}",
            "(", "-size", f"{w}x{h}", "-seed", seed, "plasma:fractal", "-colorspace", "gray",
            "-motion-blur", "0x12+0", "-auto-level", "+level", f"{50 - half:g}%,{50 + half:g}%",
            "-colorspace", "sRGB", ")",
            "-compose", "Mathematics", "-define", "compose:args=0,1,1,-0.5", "-composite",
            "-compose", "over"]


def frame(w, h, color=GOLD, inset=0.5, radius=0, width=1):
    """A rectangle's edge; radius 0 gives square corners (a round rectangle of radius 0 draws
    nothing)."""
    if opaque(color) and width == 1 and inset % 1 == 0.5 and radius == 0:
        PENDING.append(("frame", (int(inset), int(inset), w - 1 - int(inset), h - 1 - int(inset), radius, color)))
    args = ["-fill", "none", "-stroke", color, "-strokewidth", width]
    if radius > 0:
        return args + ["-draw", f"roundrectangle {inset},{inset} {w - 1 - inset},{h - 1 - inset} {radius},{radius}"]
    # Square corners: on whole pixels (ImageMagick's pixel centres), so a one-pixel edge is crisp.
    i = int(inset)
    return args + ["-draw", f"rectangle {i},{i} {w - 1 - i},{h - 1 - i}"]


def rounded_mask(w, h, r):
    return ["(", "-size", f"{w}x{h}", "xc:none", "-fill", "white", "-draw",
            f"roundrectangle 0,0 {w - 1},{h - 1} {r},{r}", ")", "-compose", "DstIn", "-composite", "-compose", "over"]


BUTTON_STATES = {
    "normal": ("#6b4a26", "#3a2510", GOLD, GOLD_LIGHT),
    "hover": ("#94693a", "#553818", "#f5d58a", "#ffffff"),
    "selected": ("#e2c27e", "#a47c36", "#fff1c4", INK),
    "disabled": ("#5c5752", "#3b3835", "#7a736c", "#a49e96"),
}


def button(resid, w, h, caption, state, size=13, radius=5, icon=None):
    top, bottom, border, ink = BUTTON_STATES[state]
    args = ["-size", f"{w}x{h}", f"gradient:{top}-{bottom}"]
    # a highlight band over the upper half
    args += ["(", "-size", f"{w}x{max(1, h // 2)}", "gradient:#ffffff30-#ffffff00", ")", "-geometry", "+0+1",
             "-composite"]
    args += rounded_mask(w, h, radius)
    args += frame(w, h, border, 0.5, radius)
    args += ["-fill", "none", "-stroke", "#00000060", "-draw", f"roundrectangle 1.5,1.5 {w - 2.5},{h - 2.5} {radius},{radius}"]
    if icon:
        args += icon
    args += text(caption, size, ink, shadow=(state != "selected"))
    png(resid, args, w, h)


def glyph_button(resid, w, h, draw, state):
    top, bottom, border, ink = BUTTON_STATES[state]
    args = panel(w, h, top, bottom, resid, 0.05, probe=None) + rounded_mask(w, h, 3) + frame(w, h, border, 0.5, 3)
    args += ["-stroke", ink, "-strokewidth", 2, "-fill", "none", "-draw", draw]
    png(resid, args, w, h)


def ridge(w, base, amp, seed, step=4):
    pts = []
    for x in range(0, w + step, step):
        y = base + amp * (0.55 * math.sin(x / 37.0 + seed) + 0.3 * math.sin(x / 13.0 + seed * 2.1)
                          + 0.15 * math.sin(x / 5.0 + seed * 3.7))
        pts.append(f"{x},{y:.1f}")
    return pts


def landscape(resid, w, h, sky_top, sky_bottom, hills, moon, title, subtitle, seed):
    args = ["-size", f"{w}x{h}", f"gradient:{sky_top}-{sky_bottom}"]
    # stars
    stars = []
    for i in range(60):
        x = (i * 97 + seed * 31) % w
        y = (i * 53 + seed * 17) % int(h * 0.5)
        stars.append(f"point {x},{y}")
    args += ["-fill", "#ffffffb0", "-stroke", "none", "-draw", " ".join(stars)]
    mx, my, mr, mc = moon
    args += ["(", "-size", f"{w}x{h}", "xc:none", "-fill", mc, "-draw", f"circle {mx},{my} {mx + mr},{my}",
             "-blur", "0x6", ")", "-composite"]
    args += ["-fill", mc, "-draw", f"circle {mx},{my} {mx + mr * 0.7:.0f},{my}"]
    for i, (color, base, amp) in enumerate(hills):
        pts = ridge(w, base, amp, seed + i * 1.7)
        args += ["-fill", color, "-stroke", "none", "-draw", "polygon " + " ".join(pts + [f"{w},{h}", f"0,{h}"])]
    args += ["(", "-size", f"{w}x{h // 3}", "gradient:#00000000-#000000a0", ")", "-geometry", f"+0+{h - h // 3}",
             "-composite"]
    args += text("VALMORA ONLINE", 30, GOLD_LIGHT, "northwest", 26, 22, stroke=GOLD_DEEP)
    args += text("ヴァルモラ　オンライン", 15, GOLD, "northwest", 30, 62)
    if subtitle:
        # Above the strip where the window writes its version text (window y 199 on).
        args += text(subtitle, 17, "#ffffff", "southeast", 24, 44, stroke="#00000080")
    png(resid, args, w, h)


def overlay(resid, w, h, caption, tint):
    args = ["-size", f"{w}x{h}", "xc:none",
            "(", "-size", f"{w}x{h // 2}", f"gradient:{tint}-#00000000", ")", "-geometry", "+0+0", "-composite"]
    args += ["-fill", "none", "-stroke", "#ffffff40", "-strokewidth", 1,
             "-draw", f"line 26,92 {w // 2},92"]
    args += text(caption, 13, GOLD_LIGHT, "northwest", 30, 100)
    png(resid, args, w, h)


def main():
    global FONT, OUT
    if len(sys.argv) != 2:
        sys.exit("usage: genart.py OUTDIR")
    OUT = sys.argv[1]
    os.makedirs(OUT, exist_ok=True)
    FONT = find_font()

    # ---- window frame ----
    # The title text is black (the window draws it so), so the strip under it is light parchment.
    png(167, panel(800, 21, "#ecdcb4", "#cfb27a", 167, 0.06, probe=(0, 0, 800, 18))
        + ["-fill", GOLD_DEEP, "-draw", "line 0,20 800,20"], 800, 21)
    for rid in (204, 205):
        png(rid, ["-size", "4x579", "gradient:#2a1a0a-#5a3b1c", "-rotate", "0", "-fill", GOLD_DEEP,
                  "-draw", "line 1,0 1,579" if rid == 204 else "line 2,0 2,579"], 4, 579)
    png(206, ["-size", "800x9", f"gradient:{WINDOW}-#2c1c0c", "-fill", GOLD, "-draw", "line 0,1 800,1",
              "-fill", GOLD_DEEP, "-draw", "line 0,7 800,7"], 800, 9)
    png(207, ["-size", "800x4", "xc:#2c1c0c", "-fill", GOLD, "-draw", "line 0,1 800,1"], 800, 4)
    png(171, panel(800, 28, "#3b250f", "#23160a", 171, probe=(0, 2, 600, 26)) + ["-fill", GOLD_DEEP, "-draw", "line 0,0 800,0"]
        + text("© Valmora Online Project", 10, "#a08a60", "east", 14, 0, shadow=False), 800, 28)
    png(136, ["-size", "652x197", "xc:none"] + frame(652, 197, GOLD, 0.5, 0, 1) + frame(652, 197, "#00000080", 2.5)
        + ["-fill", GOLD, "-stroke", "none", "-draw",
           "polygon 0,0 14,0 0,14 polygon 651,0 637,0 651,14 polygon 0,196 14,196 0,182 polygon 651,196 637,196 651,182"],
        652, 197)
    png(194, panel(139, 197, "#553819", "#2e1d0b", 194) + frame(139, 197, GOLD_DEEP, 0.5), 139, 197)

    # ---- top pictures by expansion ----
    landscape(234, 652, 197, "#1d2a4a", "#9a6a3a",
              [("#3b2e40", 120, 18), ("#2a2030", 150, 14), ("#171018", 178, 8)], (520, 60, 22, "#ffe9b0"),
              "琥珀の渡り鳥", "", 1)
    landscape(239, 652, 197, "#0e1630", "#4a4f80",
              [("#2b3050", 115, 22), ("#1b1e38", 148, 16), ("#0d0e1c", 176, 10)], (110, 50, 26, "#f0f4ff"),
              "月影の回廊", "月影の回廊と灯守り", 2)
    landscape(248, 652, 197, "#3d4a52", "#a3aba6",
              [("#5c6a66", 110, 14), ("#3d4a47", 145, 12), ("#1f2826", 176, 9)], (330, 70, 30, "#ffffffa0"),
              "霧の谷", "霧の谷の古歌", 3)
    landscape(250, 652, 197, "#0b1d3a", "#d59a5a",
              [("#1d3550", 140, 10), ("#12253a", 165, 8), ("#08131f", 185, 5)], (560, 45, 18, "#fff6d0"),
              "星砂の航路", "星砂の航路　遠き岬へ", 4)
    landscape(251, 652, 197, "#2a1f3d", "#8c7a9e",
              [("#3e3052", 118, 20), ("#281e38", 150, 14), ("#140e1d", 178, 9)], (90, 58, 20, "#e8e0ff"),
              "銀鈴の司祭", "銀鈴の司祭と眠る獣", 5)
    landscape(252, 652, 197, "#16382e", "#a7c48a",
              [("#2e5a40", 112, 18), ("#1d3e2c", 146, 14), ("#0e2016", 176, 9)], (470, 52, 24, "#fdfbe0"),
              "翠嵐の旅人", "翠嵐の旅人たち", 6)
    landscape(268, 652, 197, "#2b1a10", "#d8a25e",
              [("#4d3020", 116, 19), ("#301d12", 148, 15), ("#170c06", 178, 9)], (300, 48, 28, "#ffe2a0"),
              "時の鍵", "時の鍵と微睡む画家", 7)
    overlay(233, 652, 197, "琥珀の渡り鳥", "#00000070")
    overlay(240, 652, 197, "月影の回廊と灯守り", "#0a1030a0")
    overlay(249, 652, 197, "霧の谷の古歌", "#20282880")
    png(235, ["-size", "652x197", "xc:#000000a8", "-fill", "none", "-stroke", GOLD, "-draw",
              "line 60,58 592,58", "-draw", "line 60,170 592,170"]
        + text("メンテナンスのお知らせ", 18, GOLD_LIGHT, "north", 0, 26), 652, 197)

    # ---- lower panels ----
    png(202, panel(255, 344, "#3e2913", "#24170a", 202, probe=(3, 3, 28, 341)) + frame(255, 344, GOLD_DEEP, 0.5)
        + ["-fill", "#00000050", "-stroke", "none", "-draw", "rectangle 30,56 234,266"]
        + ["-fill", LIST_BG, "-draw", "rectangle 34,61 230,264"]
        + ["-fill", "none", "-stroke", GOLD_DEEP, "-draw", "rectangle 33.5,60.5 230.5,264.5"]
        + text("プレイヤー選択", 15, GOLD_LIGHT, "northwest", 34, 22)
        + ["-fill", GOLD, "-stroke", "none", "-draw", "rectangle 34,46 120,47"], 255, 344)
    png(210, ["-size", "401x344", f"xc:{WEB_BG}"] + frame(401, 344, GOLD_DEEP, 0.5)
        + ["-fill", "none", "-stroke", "#5a4630", "-strokewidth", 3, "-draw", "arc 176,136 224,184 200,470"]
        + text("ログインページを読み込んでいます…", 13, "#b8a27a", "center", 0, 50, shadow=False), 401, 344)
    png(215, panel(656, 344, "#3e2913", "#21150a", 215) + frame(656, 344, GOLD_DEEP, 0.5), 656, 344)
    png(232, ["-size", "309x65", "xc:none"] + text("ゲームを更新しています", 22, GOLD_LIGHT, "center", 0, -6, stroke=GOLD_DEEP)
        + ["-fill", GOLD, "-stroke", "none", "-draw", "rectangle 40,50 269,51",
           "-draw", "polygon 154,46 159,51 154,56 149,51"], 309, 65)
    png(216, ["-size", "530x160", "xc:#00000000", "-fill", "#1b1108d0", "-stroke", GOLD_DEEP,
              "-draw", "roundrectangle 0.5,0.5 529.5,159.5 8,8", "-fill", "none", "-stroke", "#00000080",
              "-draw", "roundrectangle 3.5,3.5 526.5,156.5 6,6"], 530, 160)
    for rid, on in ((245, True), (244, False)):
        fill = "#e2c27e" if on else "#5c5752"
        knob = "29" if on else "11"
        png(rid, ["-size", "41x17", "xc:none", "-fill", "#1a1006", "-stroke", GOLD_DEEP,
                  "-draw", "roundrectangle 0.5,0.5 40.5,16.5 8,8", "-fill", fill, "-stroke", "none",
                  "-draw", f"circle {knob},8 {knob},2"]
            + ["-font", FONT, "-pointsize", 7, "-fill", GOLD_LIGHT if on else "#a49e96", "-gravity", "west",
               "-annotate", "+4+0" if on else "+21+0", "ON" if on else "OFF"], 41, 17)
    png(227, ["-size", "310x56", "xc:none", "-fill", "#140c05e0", "-stroke", GOLD,
              "-draw", "roundrectangle 0.5,0.5 309.5,55.5 6,6",
              "-fill", GOLD, "-stroke", "none", "-draw", "polygon 3,3 8,3 3,8"], 310, 56)

    # ---- buttons: (normal, hover, other, caption, size, point size, other state) ----
    buttons = [
        (192, 193, 221, "タイトル情報", (134, 36), 13, "selected"),
        (180, 181, 219, "お知らせ", (134, 36), 13, "selected"),
        (264, 265, 263, "スペシャル情報", (124, 44), 13, "selected"),
        (182, 183, None, "オープニングムービー", (124, 44), 11, None),
        (172, 173, None, "コンフィグ", (140, 68), 15, None),
        (176, 177, None, "メルカナ", (140, 68), 15, None),
        (178, 179, None, "アカウント管理", (140, 68), 14, None),
        (242, 243, None, "Yアカウント管理", (140, 68), 13, None),
        (190, 191, None, "システム情報", (140, 68), 14, None),
        (184, 185, None, "公式サイト", (140, 24), 12, None),
        (174, 175, None, "プレイガイド", (140, 24), 12, None),
        (195, 196, None, "新規プレーヤーを追加する", (140, 32), 10, None),
        (197, 198, None, "削除", (60, 32), 13, None),
        (213, 214, None, "キャンセル", (120, 34), 14, None),
        (225, 226, None, "キャラクタを作成する", (250, 40), 16, None),
    ]
    for normal, hover, other, caption, (w, h), size, other_state in buttons:
        button(normal, w, h, caption, "normal", size)
        button(hover, w, h, caption, "hover", size)
        if other:
            button(other, w, h, caption, other_state, size)
    button(222, 140, 68, "ただいま利用できません", "disabled", 11)
    glyph_button(159, 32, 18, "line 10,12 22,12", "normal")
    glyph_button(162, 32, 18, "line 10,12 22,12", "hover")
    glyph_button(158, 32, 18, "line 11,4 21,14 line 21,4 11,14", "normal")
    glyph_button(161, 32, 18, "line 11,4 21,14 line 21,4 11,14", "hover")

    # ---- player list ----
    png(199, ["-size", "14x14", "xc:none", "-fill", "#8a6a2e", "-stroke", GOLD, "-draw", "circle 7,5 7,2",
              "-draw", "path 'M 1.5,13.5 Q 7,6 12.5,13.5 Z'"], 14, 14)
    png(200, ["-size", "14x14", "xc:none", "-fill", "#f5d58a", "-stroke", "#fff1c4", "-draw", "circle 7,5 7,2",
              "-draw", "path 'M 1.5,13.5 Q 7,6 12.5,13.5 Z'"], 14, 14)
    png(203, ["-size", "192x18", "gradient:#6e5224-#3e2b10", "-fill", "none", "-stroke", "#f5d58a80",
              "-draw", "rectangle 0.5,0.5 191.5,17.5"], 192, 18)
    png(224, ["-size", "192x18", "xc:none", "-fill", "none", "-stroke", GOLD_DEEP, "-draw", "line 10,9 182,9",
              "-fill", GOLD, "-stroke", "none", "-draw", "polygon 96,6 99,9 96,12 93,9"], 192, 18)
    png(241, ["-size", "20x14", "xc:none", "-fill", "#b0263a", "-stroke", "#ffd0d0",
              "-draw", "roundrectangle 0.5,0.5 19.5,13.5 3,3", "-font", FONT, "-pointsize", 10, "-fill", "#ffffff",
              "-stroke", "none", "-gravity", "center", "-annotate", "+0+0", "Y!"], 20, 14)

    # ---- progress bar ----
    png(211, ["-size", "360x14", "xc:none", "-fill", "#120b04", "-stroke", GOLD_DEEP,
              "-draw", "roundrectangle 0.5,0.5 359.5,13.5 6,6"], 360, 14)
    png(212, ["-size", "360x14", "xc:none",
              "(", "-size", "356x10", "gradient:#ffe7a6-#b7862f", ")", "-geometry", "+2+2", "-composite",
              "(", "-size", "360x14", "xc:none", "-fill", "white", "-draw", "roundrectangle 2,2 357,11 4,4", ")",
              "-compose", "DstIn", "-composite", "-compose", "over"], 360, 14)

    # ---- splash bitmap and icon ----
    # A dark dusk with a darker band behind the captions, so they read in their own colours.
    splash_bare = os.path.join(OUT, "splash_bare.png")
    bare = ["-size", "640x480", "gradient:#120a20-#5a3220",
            "-fill", "#ffe9b0", "-stroke", "none", "-draw", "circle 528,84 528,60",
            "-fill", "#2c1a2a", "-draw", "polygon " + " ".join(ridge(640, 330, 26, 11) + ["640,480", "0,480"]),
            "-fill", "#140a12", "-draw", "polygon " + " ".join(ridge(640, 390, 18, 13) + ["640,480", "0,480"]),
            "-fill", "#0a0610c0", "-draw", "roundrectangle 70,160 570,290 14,14",
            "-fill", "none", "-stroke", GOLD_DEEP, "-strokewidth", 1, "-draw", "roundrectangle 74.5,164.5 565.5,285.5 11,11"]
    bare += frame(640, 480, GOLD, 6.5, 0, 2)
    DECLARED.append(f"frame splash 6 6 633 473 0 {GOLD}")
    PENDING.clear()
    run(bare + ["-depth", "8", f"PNG32:{splash_bare}"])
    captions = [("VALMORA ONLINE", 48, GOLD_LIGHT, "center", 0, -30, GOLD_DEEP),
                ("ヴァルモラ　オンライン", 22, GOLD, "center", 0, 28, None),
                ("起動しています…", 14, "#e8d8b8", "south", 0, 40, None)]
    splash_args = [splash_bare]
    for caption, size, color, gravity, dx, dy, stroke in captions:
        args = text(caption, size, color, gravity, dx, dy, stroke=stroke)
        box = subprocess.run([CONVERT, "-size", "640x480", "xc:none"] + [str(x) for x in args]
                             + ["-format", "%@", "info:"], capture_output=True, text=True, check=True).stdout
        bw, rest = box.split("x", 1)
        bh, bx, by = rest.replace("+", " ").split()
        DECLARED.append(f"text splash {bx} {by} {int(bx) + int(bw)} {int(by) + int(bh)} {color}")
        splash_args += args
    splash = os.path.join(OUT, "splash_src.png")
    run(splash_args + ["-depth", "8", splash])
    run([splash, "-alpha", "off", "-type", "TrueColor", f"BMP3:{os.path.join(OUT, 'splash.bmp')}"])

    # ---- the special-information banner the test game service serves ----
    banner = ["-size", "652x197", "gradient:#0c1a36-#7a3f3a"]
    banner += ["-fill", "#ffffffb0", "-stroke", "none", "-draw",
               " ".join(f"point {(i * 89 + 13) % 652},{(i * 41 + 7) % 90}" for i in range(70))]
    banner += ["-fill", "#221a30", "-draw", "polygon " + " ".join(ridge(652, 150, 14, 21) + ["652,197", "0,197"])]
    banner += ["-fill", "#00000080", "-draw", "roundrectangle 150,44 502,150 12,12"]
    banner += frame(652, 197, GOLD, 0.5) + frame(652, 197, GOLD_DEEP, 3.5)
    PENDING.clear()
    banner += text("スペシャル情報", 16, GOLD, "north", 0, 54)
    banner += text("冬の星祭り　開催中", 30, GOLD_LIGHT, "center", 0, -4, stroke=GOLD_DEEP)
    banner += text("12月20日〜1月10日", 14, "#f0e6d0", "north", 0, 122)
    run(banner + ["-depth", "8", "-define", "png:exclude-chunks=date,time", "+set", "date:create",
                  "+set", "date:modify", f"PNG32:{os.path.join(OUT, 'banner.png')}"])

    icon_src = os.path.join(OUT, "icon_src.png")
    run(["-size", "256x256", "xc:none", "-fill", WINDOW, "-stroke", GOLD, "-strokewidth", 10,
         "-draw", "roundrectangle 8,8 247,247 40,40", "-font", FONT, "-pointsize", 170, "-fill", GOLD_LIGHT,
         "-stroke", GOLD_DEEP, "-strokewidth", 4, "-gravity", "center", "-annotate", "+0+6", "V", f"PNG32:{icon_src}"])
    run([icon_src, "-define", "icon:auto-resize=256,48,32,16", os.path.join(OUT, "launcher.ico")])

    with open(os.path.join(OUT, "art.txt"), "w", encoding="ascii") as f:
        f.write("# generated by resources/art/genart.py: what the pictures declare, for the art test\n")
        for line in DECLARED:
            f.write(line + "\n")
    with open(os.path.join(OUT, "png.rc"), "w", encoding="ascii") as rc:
        rc.write("// generated by resources/art/genart.py\n")
        for rid in sorted(PNGS):
            rc.write(f'{rid} PNG "vlm_art/{rid}.png"\n')


if __name__ == "__main__":
    main()
