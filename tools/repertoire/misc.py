"""The tray icon, the chat badge, the click sound and the desktop icons."""

import os
import struct
import tempfile
import wave
import zlib

import numpy as np

from .pictures import FONT, im


def _supersampled(size, draw, k=4):
    """Draws an RGBA picture at k times the size and averages it down."""
    big = draw(size * k)
    big = big.reshape(size, k, size, k, 4).astype(float)
    rgba = big.mean(axis=(1, 3))
    return np.round(rgba).astype(np.uint8)


def _icon_rgba(s):
    """A rounded tile in the board's blue-green, a white speaker and two waves."""
    y, x = np.mgrid[0:s, 0:s] / s
    img = np.zeros((s, s, 4))
    # rounded square
    r = 0.18
    dx = np.maximum(np.abs(x - 0.5) - (0.5 - r - 0.02), 0)
    dy = np.maximum(np.abs(y - 0.5) - (0.5 - r - 0.02), 0)
    tile = (dx * dx + dy * dy) <= r * r
    top, bottom = np.array([40, 190, 200]), np.array([20, 90, 170])
    grad = top[None, None, :] * (1 - y[..., None]) + bottom[None, None, :] * y[..., None]
    img[..., :3] = grad
    img[..., 3] = tile * 255
    white = np.zeros((s, s), bool)
    # speaker body and cone
    white |= (x > 0.2) & (x < 0.34) & (y > 0.4) & (y < 0.6)
    cone = (x >= 0.34) & (x < 0.52) & (np.abs(y - 0.5) < 0.1 + (x - 0.34) * 1.2)
    white |= cone
    # sound waves: arcs around the cone's mouth
    d = np.hypot(x - 0.5, y - 0.5)
    ang = np.abs(np.arctan2(y - 0.5, x - 0.5))
    for rad in (0.16, 0.27):
        white |= (np.abs(d - rad) < 0.035) & (ang < 0.8) & (x > 0.5)
    img[white & tile, :3] = 255
    return img


def tray_icon(path):
    """ICO with one 64 x 64 32-bit bitmap: BGRA bottom-up, then the AND mask."""
    rgba = _supersampled(64, _icon_rgba)
    bgra = rgba[::-1][..., [2, 1, 0, 3]]
    mask_bits = (rgba[::-1][..., 3] == 0)
    mask = np.packbits(mask_bits, axis=1)  # 8 bytes per row, already 32-bit aligned
    image = (struct.pack("<IiiHHIIiiII", 40, 64, 128, 1, 32, 0, 64 * 64 * 4 + 512, 0, 0, 0, 0)
             + bgra.tobytes() + mask.tobytes())
    head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 64, 64, 0, 0, 1, 32, len(image), 22)
    data = head + image
    assert len(data) == 16958, len(data)
    with open(path, "wb") as f:
        f.write(data)


def _png_rgba(path, rgba):
    """An 8-bit RGBA PNG with no ancillary chunks (so the bytes never change)."""
    h, w = rgba.shape[:2]

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgba[y].astype(np.uint8).tobytes() for y in range(h))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def _ico_rgba(path):
    """The 64 x 64 picture of the tray ICO, back as top-down RGBA."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 6 + 12)[0]
    bgra = np.frombuffer(data, np.uint8, 64 * 64 * 4, offset + 40).reshape(64, 64, 4)
    return bgra[::-1][..., [2, 1, 0, 3]]


def desktop_icons(ico_path, icons_dir):
    """hicolor PNGs for menus and docks: the ICO's own 64 x 64 pixel for pixel,
    and a 256 x 256 drawn the same way, for large icon views."""
    for size, rgba in ((64, _ico_rgba(ico_path)), (256, _supersampled(256, _icon_rgba))):
        folder = os.path.join(icons_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        _png_rgba(os.path.join(folder, "qinglan-soundboard.png"), rgba)


def chat_badge(path):
    """61 x 16 animated badge, five frames of 0.1, 0.2, 0.1, 0.2 and 2 s."""
    looks = [("#1e88e5", "white"), ("#ff5080", "white"), ("#1e88e5", "#ffee58"), ("#ff5080", "#ffee58"),
             ("#1e88e5", "white")]
    delays = [10, 20, 10, 20, 200]
    with tempfile.TemporaryDirectory() as d:
        frames = []
        for i, (bg, fg) in enumerate(looks):
            p = os.path.join(d, f"f{i}.png")
            im("-size", "61x16", "xc:white", "-fill", bg, "-draw", "roundrectangle 0,0 60,15 4,4",
               "-fill", "white", "-draw", "circle 7,8 7,4", "-fill", bg, "-draw", "circle 7,8 7,6",
               "-font", FONT, "-pointsize", "11", "-fill", fg, "-annotate", "+15+12", "在线咨询", p)
            frames += ["-delay", str(delays[i]), p]
        im("-dispose", "none", *frames, "-loop", "0", path)


def click_sound(path):
    """About 58 ms of a soft mechanical click, 16-bit stereo at 22,050 Hz."""
    rate, n = 22050, 1279
    r = np.random.default_rng(58)
    t = np.arange(n) / rate
    tick = np.sin(2 * np.pi * 2200 * t) * np.exp(-t / 0.004)
    body = np.sin(2 * np.pi * 700 * t) * np.exp(-t / 0.012) * 0.5
    hiss = r.standard_normal(n) * np.exp(-t / 0.002) * 0.3
    x = tick + body + hiss
    x[:8] *= np.linspace(0, 1, 8)
    x[-200:] *= np.linspace(1, 0, 200)
    x = x / np.abs(x).max() * 0.7
    pcm = np.round(np.stack([x, x * 0.9], axis=1) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def make_all(data_dir):
    tray_icon(os.path.join(data_dir, "tray_icon.ico"))
    chat_badge(os.path.join(data_dir, "pictures", "chat_badge.gif"))
    click_sound(os.path.join(data_dir, "click_sound.wav"))
    print("tray_icon.ico, chat_badge.gif, click_sound.wav")
