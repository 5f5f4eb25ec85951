#!/usr/bin/python3
"""Rebuilds every embedded clip, picture, the tray icon and the click sound
under assets/data, and the desktop icons under packaging/linux/icons, byte for
byte.

    /usr/bin/python3 tools/make_repertoire.py [clips|pictures|misc|icons ...] [--button N ...]

Needs lame, sox, espeak-ng, ImageMagick, qrencode, python3-numpy and
libmpg123; the build itself needs none of them, the outputs are committed.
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

from repertoire import encode, formats, onset, sounds  # noqa: E402

# The longest wait from a clip's first sample to its sound (s).
PROMPT = 0.008


def prompt_clip(row):
    """The clip's sound, starting at once. A recipe that waits before its
    first sound is built again that much longer and the wait cut off, so its
    end stays where the recipe put it and the clip keeps its length."""
    x = sounds.build(row.button, row.length)
    lead = encode.lead_in(row, x)
    if lead < 0.002:
        return x
    x = sounds.build(row.button, row.length + lead)
    return x[int(encode.lead_in(row, x) * sounds.SR):]


def make_clips(buttons, start=None):
    os.makedirs(os.path.join(DATA, "clips"), exist_ok=True)
    rows = formats.ROWS
    if start is not None:  # resume in table order
        rows = rows[[r.button for r in rows].index(start):]
    late = []
    for row in rows:
        if buttons and row.button not in buttons:
            continue
        x = prompt_clip(row)
        for _ in range(3):
            data, stream = encode.render(row, x, seed=row.button)
            # The encoder and the final level move the onset a little: cut
            # what the decoder still gives before the sound, and encode again.
            lead = onset.lead_in(row, data)
            if lead <= PROMPT:
                break
            x = x[int((lead - 0.003) * sounds.SR):]
        else:
            late.append(f"clip {row.button}: sounds {lead * 1000:.0f} ms after its start")
        got = encode.decoded_length(row, stream)
        if abs(got - row.length) > 0.05 * row.length:
            raise SystemExit(f"clip {row.button}: {got:.2f} s, expected {row.length} s")
        with open(os.path.join(DATA, "clips", f"clip_{row.button}.mp3"), "wb") as f:
            f.write(data)
        print(f"clip_{row.button:<3} {row.label:<8} {len(data):>8} B {got:6.2f} s {lead * 1000:5.1f} ms", flush=True)
    if late:
        raise SystemExit("\n".join(late))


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
