"""The board's pictures, drawn here in one look: sound cards on the desk,
mixer and effect-preset screens, the title artwork and the contact code.

Drawn with ImageMagick from seeded layouts; JPEGs are baseline JFIF with three
components, PNGs carry no timestamps.
"""

import os
import random
import re
import shutil
import subprocess
import tempfile
import zlib
import math
import struct

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
CONVERT = shutil.which("convert") or "convert"
BOARD = "青岚音效大师"

SLIDES = {
    4: [(290, 200), (290, 200), (300, 300), (290, 200), (368, 220), (750, 556), (244, 235)],
    5: [(299, 220), (319, 220), (407, 220), (213, 220), (300, 208), (376, 220), (301, 295)],
    6: [(330, 220), (220, 220), (300, 300), (221, 220), (221, 220), (233, 220), (248, 176)],
}
GALLERY = {7: (430, 570), 9: (530, 540), 10: (857, 784), 11: (938, 384), 12: (1295, 584)}

PRESETS = ["KTV混响", "喊麦", "唱歌", "聊天", "电音", "搞笑变声", "男变女", "女变男", "录音棚",
           "演唱会", "直播主持", "朗诵", "低音炮", "空灵", "回声", "原声"]
CHANNELS = ["麦克风", "伴奏", "音效", "混响", "延时", "监听", "话筒2", "主输出"]


def im(*args):
    subprocess.run([CONVERT, *args], check=True, capture_output=True)


def _jpeg_out(path, quality):
    return ["-type", "TrueColor", "-strip", "-interlace", "none", "-sampling-factor", "2x2",
            "-quality", str(quality), path]


def _png_out(path):
    return ["-strip", "-define", "png:exclude-chunks=date,time", path]


def _q(s):
    return "'" + s.replace("'", "") + "'"


class Mvg:
    """An ImageMagick drawing script."""

    def __init__(self):
        self.lines = [f"font {_q(FONT)}"]

    def add(self, *cmds):
        self.lines += cmds

    def rect(self, x0, y0, x1, y1, fill, stroke="none", r=0, sw=1):
        self.add(f"fill {fill}", f"stroke {stroke}", f"stroke-width {sw}")
        if r:
            self.add(f"roundrectangle {x0:.1f},{y0:.1f} {x1:.1f},{y1:.1f} {r},{r}")
        else:
            self.add(f"rectangle {x0:.1f},{y0:.1f} {x1:.1f},{y1:.1f}")

    def circle(self, cx, cy, rad, fill, stroke="none", sw=1):
        self.add(f"fill {fill}", f"stroke {stroke}", f"stroke-width {sw}",
                 f"circle {cx:.1f},{cy:.1f} {cx + rad:.1f},{cy:.1f}")

    def line(self, x0, y0, x1, y1, color, sw=1):
        self.add("fill none", f"stroke {color}", f"stroke-width {sw}", f"line {x0:.1f},{y0:.1f} {x1:.1f},{y1:.1f}")

    def text(self, x, y, s, size, color, weight=None):
        self.add("stroke none", f"fill {color}", f"font-size {size:.1f}")
        self.add(f"text {x:.1f},{y:.1f} {_q(s)}")

    def polyline(self, pts, color, sw=2):
        # segment by segment: a polyline primitive gets closed by its fill
        self.add("fill none", f"stroke {color}", f"stroke-width {sw}", "stroke-linecap round")
        for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
            self.add(f"line {xa:.1f},{ya:.1f} {xb:.1f},{yb:.1f}")

    def render(self, w, h, background, out_args, pre=()):
        # inline: the system's ImageMagick policy forbids reading @files
        im("-size", f"{w}x{h}", *background, *pre, "-draw", "\n".join(self.lines), *out_args)


# ------------------------------------------------------------ sound cards

BODY_COLOURS = ["#1c1c22", "#2a2d34", "#b8bcc4", "#8b0f1a", "#0f3d6e", "#d9d9d9", "#202a20", "#5a4632"]
DESKS = [("#6b4a2b", "#3a2614"), ("#2b3440", "#11161c"), ("#d8d2c8", "#a39a8c"), ("#384d5c", "#1b2630"),
         ("#5c5c5c", "#262626"), ("#7a5a3a", "#4a321c")]


def sound_card(path, w, h, seed):
    rnd = random.Random(seed)
    m = Mvg()
    s = min(w, h) / 220
    bw, bh = w * rnd.uniform(0.7, 0.86), h * rnd.uniform(0.38, 0.52)
    x0, y0 = (w - bw) / 2 + rnd.uniform(-8, 8) * s, (h - bh) / 2 + rnd.uniform(-6, 12) * s
    body = rnd.choice(BODY_COLOURS)
    light = body in ("#b8bcc4", "#d9d9d9")
    ink = "#202020" if light else "#e8e8e8"
    m.rect(x0 + 6 * s, y0 + bh - 2 * s, x0 + bw + 6 * s, y0 + bh + 10 * s, "rgba(0,0,0,0.35)", r=8 * s)
    m.rect(x0, y0, x0 + bw, y0 + bh, body, "#000000" if light else "#555555", r=8 * s, sw=max(1, s))
    m.rect(x0 + 4 * s, y0 + 3 * s, x0 + bw - 4 * s, y0 + 10 * s, "rgba(255,255,255,0.18)", r=4 * s)
    model = f"QL-{rnd.randint(1, 9)}{rnd.choice(['00', '10', '66', '88'])}"
    m.text(x0 + 10 * s, y0 + 22 * s, "青岚 " + model, 11 * s, ink)
    m.text(x0 + bw - 70 * s, y0 + 22 * s, "USB AUDIO", 8 * s, ink)
    knobs = rnd.randint(2, 5)
    kr = min(bh * 0.18, bw / (knobs * 3.2))
    accent = rnd.choice(["#ff4040", "#40c0ff", "#ffd040", "#60ff80", "#ff80ff"])
    for k in range(knobs):
        cx = x0 + bw * (k + 0.7) / (knobs + 0.6)
        cy = y0 + bh * 0.55
        m.circle(cx, cy + kr * 0.1, kr * 1.05, "rgba(0,0,0,0.5)")
        m.circle(cx, cy, kr, "#3c3c3c" if not light else "#6a6a6a", "#909090", max(1, s))
        m.circle(cx, cy, kr * 0.7, "#505050" if not light else "#888888")
        a = rnd.uniform(-2.3, 2.3)
        m.line(cx, cy, cx + math.sin(a) * kr * 0.85, cy - math.cos(a) * kr * 0.85, accent, max(1.5, 2 * s))
        m.text(cx - kr * 0.8, cy + kr + 12 * s, rnd.choice(["音量", "混响", "监听", "麦克", "伴奏", "音效"]), 8 * s, ink)
    for k in range(rnd.randint(4, 8)):
        on = rnd.random() < 0.6
        m.circle(x0 + 14 * s + k * 9 * s, y0 + bh - 10 * s, 2.5 * s, ("#30ff60" if k < 5 else "#ff3030") if on else "#404040")
    for k in range(2):
        jx = x0 + bw - (22 + 24 * k) * s
        m.circle(jx, y0 + bh - 14 * s, 7 * s, "#101010", "#a0a0a0", max(1, s))
        m.circle(jx, y0 + bh - 14 * s, 3 * s, "#000000")
    if rnd.random() < 0.6:
        lx, ly = x0 + bw * 0.35, y0 + 28 * s
        m.rect(lx, ly, lx + 60 * s, ly + 16 * s, "#143c2a", "#0a0a0a", r=2 * s)
        m.text(lx + 4 * s, ly + 12 * s, rnd.choice(["48kHz", "KTV 01", "MIC ON", "ECHO 7"]), 9 * s, "#7dffb0")
    a, b = rnd.choice(DESKS)
    m.render(w, h, [f"gradient:{a}-{b}"],
             ["-seed", str(seed), "-attenuate", "0.25", "+noise", "Gaussian", "-blur", "0x0.5"]
             + _jpeg_out(path, rnd.randint(72, 92)))


# --------------------------------------------------------------- screens

def _title_bar(m, w, text, s):
    m.rect(0, 0, w, 26 * s, "#1f6fb2")
    m.text(10 * s, 18 * s, text, 13 * s, "white")
    for k, c in enumerate(("#ff5f57", "#febc2e", "#28c840")):
        m.circle(w - (16 + 20 * k) * s, 13 * s, 6 * s, c)


def _mixer(m, rnd, x0, y0, x1, y1, s):
    n = max(3, int((x1 - x0) // (70 * s)))
    sw = (x1 - x0) / n
    for c in range(n):
        cx0 = x0 + c * sw
        m.rect(cx0 + 3 * s, y0, cx0 + sw - 3 * s, y1, "#3a3f47", "#50565f", r=4 * s)
        m.text(cx0 + 8 * s, y0 + 18 * s, CHANNELS[c % len(CHANNELS)], 11 * s, "#d0d6e0")
        for k in range(2):
            ky = y0 + (42 + 34 * k) * s
            m.circle(cx0 + sw / 2, ky, 11 * s, "#24282e", "#7a8290", max(1, s))
            a = rnd.uniform(-2.3, 2.3)
            m.line(cx0 + sw / 2, ky, cx0 + sw / 2 + 9 * s * math.sin(a), ky - 9 * s * math.cos(a), "#4fc3f7", 2 * s)
        ft, fb = y0 + 100 * s, y1 - 36 * s
        fx = cx0 + sw * 0.35
        m.rect(fx - 2 * s, ft, fx + 2 * s, fb, "#15181c")
        pos = ft + (fb - ft) * rnd.uniform(0.15, 0.8)
        m.rect(fx - 10 * s, pos - 6 * s, fx + 10 * s, pos + 6 * s, "#c9ced6", "#6b7280", r=2 * s)
        mx = cx0 + sw * 0.68
        level = rnd.uniform(0.3, 0.95)
        segs = 18
        for k in range(segs):
            yk = fb - (k + 1) * (fb - ft) / segs
            col = "#2ecc71" if k < segs * 0.65 else ("#f1c40f" if k < segs * 0.85 else "#e74c3c")
            lit = k < level * segs
            m.rect(mx - 5 * s, yk + 1, mx + 5 * s, yk + (fb - ft) / segs - 1, col if lit else "#2a2e33")
        for k, lab in enumerate(("M", "S")):
            bx = cx0 + 8 * s + k * 24 * s
            on = rnd.random() < 0.3
            m.rect(bx, y1 - 28 * s, bx + 20 * s, y1 - 10 * s, ("#e67e22" if k == 0 else "#f1c40f") if on else "#4a5058", r=3 * s)
            m.text(bx + 6 * s, y1 - 14 * s, lab, 11 * s, "#111111" if on else "#d0d0d0")


def _presets(m, rnd, x0, y0, x1, y1, s, cols=1):
    m.rect(x0, y0, x1, y1, "#2f343b", "#50565f", r=4 * s)
    m.text(x0 + 10 * s, y0 + 20 * s, "效果预设", 13 * s, "#ffffff")
    names = PRESETS[:]
    rnd.shuffle(names)
    rows = max(1, int((y1 - y0 - 36 * s) // (28 * s)))
    cw = (x1 - x0 - 16 * s) / cols
    sel = rnd.randrange(rows * cols)
    for i in range(min(len(names), rows * cols)):
        cx, ry = x0 + 8 * s + (i % cols) * cw, y0 + 30 * s + (i // cols) * 28 * s
        m.rect(cx, ry, cx + cw - 6 * s, ry + 24 * s, "#1f6fb2" if i == sel else "#3a3f47", r=3 * s)
        m.text(cx + 8 * s, ry + 17 * s, names[i], 12 * s, "#ffffff")


def _eq(m, rnd, x0, y0, x1, y1, s):
    m.rect(x0, y0, x1, y1, "#15191e", "#50565f", r=4 * s)
    for k in range(1, 6):
        yy = y0 + (y1 - y0) * k / 6
        m.line(x0 + 4, yy, x1 - 4, yy, "#2a3038", 1)
    bands = ["31", "62", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"]
    for k, lab in enumerate(bands):
        xx = x0 + (x1 - x0) * (k + 0.5) / len(bands)
        m.line(xx, y0 + 4, xx, y1 - 18 * s, "#2a3038", 1)
        m.text(xx - 8 * s, y1 - 5 * s, lab, 10 * s, "#8a94a3")
    g = [rnd.uniform(-1, 1) for _ in bands]
    pts = []
    for i in range(91):
        u = i / 90 * (len(bands) - 1)
        j = min(int(u), len(bands) - 2)
        ease = 0.5 - 0.5 * math.cos(math.pi * (u - j))
        v = g[j] + (g[j + 1] - g[j]) * ease
        pts.append((x0 + (x1 - x0) * (0.5 + u) / len(bands), (y0 + y1 - 18 * s) / 2 - v * (y1 - y0) * 0.3))
    m.polyline(pts, "#4fc3f7", 3 * s)


def screen(path, w, h, seed, layout):
    rnd = random.Random(seed)
    s = max(0.8, min(w / 600, h / 450))
    m = Mvg()
    _title_bar(m, w, f"{BOARD} · 声卡调音台 v{rnd.randint(2, 6)}.{rnd.randint(0, 9)}", s)
    top, pad = 34 * s, 8 * s
    if layout == "presets":
        _eq(m, rnd, pad, top, w - pad, top + h * 0.3, s)
        _presets(m, rnd, pad, top + h * 0.3 + pad, w - pad, h - pad, s, cols=2)
    elif layout == "mixer":
        _mixer(m, rnd, pad, top, w - pad, h - pad, s)
    elif layout == "mixer+presets":
        _mixer(m, rnd, pad, top, w * 0.68, h - pad, s)
        _presets(m, rnd, w * 0.68 + pad, top, w - pad, h - pad, s)
    elif layout == "eq":
        _eq(m, rnd, pad, top, w * 0.62, h - pad, s)
        _presets(m, rnd, w * 0.62 + pad, top, w - pad, h - pad, s, cols=2)
    else:  # console: mixer, EQ and presets side by side
        _mixer(m, rnd, pad, top, w * 0.55, h - pad, s)
        _eq(m, rnd, w * 0.55 + pad, top, w * 0.8, top + (h - top) * 0.55, s)
        _presets(m, rnd, w * 0.8 + pad, top, w - pad, h - pad, s)
        m.text(w * 0.56, h - 40 * s, "专业声卡调试 · 远程安装 · 一对一调音", 16 * s, "#ffd54f")
    m.render(w, h, ["xc:#23272e"], _jpeg_out(path, 88))


# ------------------------------------------------------------ title, code

def title_art(path):
    m = Mvg()
    for k in range(24):  # equaliser bars behind the name
        x = 8 + k * 17
        hgt = 14 + (k * 37 % 23) * 2
        m.rect(x, 88 - hgt, x + 11, 88, "rgba(255,255,255,0.16)")
    wave = [(x, 45 + 14 * math.sin(x / 9.0) * math.sin(x / 61.0)) for x in range(0, 421, 4)]
    m.polyline(wave, "rgba(255,255,255,0.35)", 2)
    m.add("stroke #0b3c5d", "stroke-width 4", "fill #ffffff", "font-size 46", f"text 18,60 {_q(BOARD)}")
    m.add("stroke none", "fill #ffffff", f"text 18,60 {_q(BOARD)}")
    m.text(300, 82, "直播 · 主持 · 录段子", 12, "#ffe082")
    m.render(420, 90, ["gradient:#1aa3c8-#0b4f8a"], _png_out(path), pre=["-rotate", "-90", "-resize", "420x90!"])


def _read_links(root):
    text = open(os.path.join(root, "assets", "links_config.h"), encoding="utf-8").read()
    return dict(re.findall(r'constexpr char (\w+)\[\] = "([^"]*)";', text))


def _png_grey(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(row) for row in rows)

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)


def contact_code(path, root):
    """375 x 375: a QR code of the portal address (error correction H, which
    leaves room for the logo) with the board's mark in its centre."""
    url = _read_links(root)["kPortalStartUrl"]
    out = subprocess.run(["qrencode", "-l", "H", "-m", "0", "-t", "ASCII", url], capture_output=True,
                         check=True, text=True).stdout
    lines = [ln for ln in out.splitlines() if ln.strip() or ln]
    mods = [[ln[i] == "#" for i in range(0, len(ln), 2)] for ln in lines]
    n = len(mods)
    px = 375 // (n + 6)
    margin = (375 - px * n) // 2
    rows = [[255] * 375 for _ in range(375)]
    for y in range(n):
        for x in range(n):
            if mods[y][x]:
                for yy in range(margin + y * px, margin + (y + 1) * px):
                    rows[yy][margin + x * px: margin + (x + 1) * px] = [0] * px
    with tempfile.TemporaryDirectory() as d:
        base = os.path.join(d, "qr.png")
        _png_grey(base, rows)
        m = Mvg()
        c, half = 187.5, 34
        m.rect(c - half - 5, c - half - 5, c + half + 5, c + half + 5, "white", r=10)
        m.rect(c - half, c - half, c + half, c + half, "#1a8fc0", r=9)
        m.add("stroke none", "fill white", "font-size 46", f"text {c - 23:.1f},{c + 16:.1f} '青'")
        m.render(375, 375, [base], ["-type", "TrueColor"] + _png_out(path))
    if shutil.which("zbarimg"):
        got = subprocess.run(["zbarimg", "--raw", "-q", path], capture_output=True, text=True).stdout.strip()
        if got != url:
            raise SystemExit(f"contact code reads {got!r}, expected {url!r}")
    return url


def make_all(out_dir, root):
    os.makedirs(out_dir, exist_ok=True)
    for box, sizes in SLIDES.items():
        for i, (w, h) in enumerate(sizes, start=1):
            sound_card(os.path.join(out_dir, f"slide{box}_{i}.jpg"), w, h, seed=box * 100 + i)
    layouts = {7: "presets", 9: "mixer", 10: "mixer+presets", 11: "eq", 12: "console"}
    for n, (w, h) in GALLERY.items():
        screen(os.path.join(out_dir, f"gallery_{n}.jpg"), w, h, seed=700 + n, layout=layouts[n])
    title_art(os.path.join(out_dir, "title_art.png"))
    url = contact_code(os.path.join(out_dir, "contact_code.png"), root)
    print(f"21 slides, 5 gallery screens, title art, contact code ({url})")
