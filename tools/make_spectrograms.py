#!/usr/bin/python3
"""Draws one sheet of spectrograms of all 89 clips, in the order of the
pages and their grid, so a reader can see at a glance what each one is.

    /usr/bin/python3 tools/make_spectrograms.py   # writes docs/spectrograms.png

Needs lame (to decode), sox and ImageMagick.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from repertoire.formats import BY_BUTTON  # noqa: E402
from repertoire.pictures import FONT  # noqa: E402

CONVERT = shutil.which("convert") or "convert"
TILE_W, TILE_H = 260, 110


def catalogue_order():
    """Buttons as the catalogue lists them (page, row, column)."""
    text = open(os.path.join(ROOT, "assets", "clip_catalogue.cpp"), encoding="utf-8").read()
    rows = re.findall(r"\{(\d), (\d), (\d), (\d+), \"", text)
    return [int(b) for _, _, _, b in rows]


def main():
    out = os.path.join(ROOT, "docs", "spectrograms.png")
    seen = set()
    with tempfile.TemporaryDirectory() as d:
        tiles = []
        for b in catalogue_order():
            if b == 41:  # plays 按钮28's clip
                continue
            row = BY_BUTTON[b]
            mp3 = os.path.join(ROOT, "assets", "data", "clips", f"clip_{b}.mp3")
            wav, plot, tile = (os.path.join(d, f"{b}.{e}") for e in ("wav", "plot.png", "tile.png"))
            subprocess.run(["lame", "--quiet", "--decode", mp3, wav], check=True)
            subprocess.run(["sox", "-R", wav, "-n", "remix", "-", "rate", "22050", "spectrogram", "-r",
                            "-x", str(TILE_W), "-y", str(TILE_H), "-z", "80", "-o", plot], check=True)
            caption = f"按钮{b} {row.label}  {row.length:g} s"
            subprocess.run([CONVERT, plot, "-background", "#202020", "-fill", "white", "-font", FONT,
                            "-pointsize", "13", "-gravity", "north", "-splice", "0x18", "-annotate", "+0+1",
                            caption, "-bordercolor", "#202020", "-border", "3", tile], check=True)
            tiles.append(tile)
            seen.add(b)
        rows = [tiles[i:i + 9] for i in range(0, len(tiles), 9)]
        strips = []
        for i, r in enumerate(rows):
            s = os.path.join(d, f"strip{i}.png")
            subprocess.run([CONVERT, *r, "-background", "#202020", "+append", s], check=True)
            strips.append(s)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        # a palette keeps the sheet small enough to keep in the repository
        subprocess.run([CONVERT, *strips, "-background", "#202020", "-append", "+dither", "-colors", "64",
                        "-strip", "-define", "png:exclude-chunks=date,time", out], check=True)
    print(f"{out}: {len(seen)} clips")


if __name__ == "__main__":
    main()
