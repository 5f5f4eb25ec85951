#!/usr/bin/python3
"""Rebuilds every embedded clip, picture, the tray icon and the click sound
under assets/data, and the desktop icons under packaging/linux/icons, byte for
byte.

    /usr/bin/python3 tools/make_repertoire.py [clips|pictures|misc|icons ...] [--button N ...]

Needs lame, sox, espeak-ng, ImageMagick, qrencode and python3-numpy; the
build itself needs none of them, the outputs are committed.
"""

import argparse
import os
import sys

try:
    import numpy  # noqa: F401
except ImportError:  # another python3 on PATH: use the system's, which has numpy
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.path.join(ROOT, "assets", "data")
sys.path.insert(0, HERE)

from repertoire import encode, formats, sounds  # noqa: E402


def make_clips(buttons, start=None):
    os.makedirs(os.path.join(DATA, "clips"), exist_ok=True)
    rows = formats.ROWS
    if start is not None:  # resume in table order
        rows = rows[[r.button for r in rows].index(start):]
    for row in rows:
        if buttons and row.button not in buttons:
            continue
        x = sounds.build(row.button, row.length)
        data, stream = encode.render(row, x, seed=row.button)
        got = encode.decoded_length(row, stream)
        if abs(got - row.length) > 0.05 * row.length:
            raise SystemExit(f"clip {row.button}: {got:.2f} s, expected {row.length} s")
        with open(os.path.join(DATA, "clips", f"clip_{row.button}.mp3"), "wb") as f:
            f.write(data)
        print(f"clip_{row.button:<3} {row.label:<8} {len(data):>8} B {got:6.2f} s", flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("parts", nargs="*", default=["clips", "pictures", "misc", "icons"])
    ap.add_argument("--button", type=int, action="append", default=[])
    ap.add_argument("--start", type=int, help="resume the clips from this button, in table order")
    a = ap.parse_args()
    if "clips" in a.parts:
        make_clips(set(a.button), a.start)
    if "pictures" in a.parts:
        from repertoire import pictures
        pictures.make_all(os.path.join(DATA, "pictures"), ROOT)
    if "misc" in a.parts:
        from repertoire import misc
        misc.make_all(DATA)
    if "icons" in a.parts:  # after misc: the 64 x 64 icon is the tray icon's own picture
        from repertoire import misc
        misc.desktop_icons(os.path.join(DATA, "tray_icon.ico"),
                           os.path.join(ROOT, "packaging", "linux", "icons"))
        print("desktop icons 64 x 64, 256 x 256")


if __name__ == "__main__":
    main()
