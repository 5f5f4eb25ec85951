#!/usr/bin/python3
"""How soon each clip sounds once a decoder starts giving samples.

    /usr/bin/python3 tools/clip_onsets.py [--over MS] [FOLDER]

Prints, per button, the time from the first sample the clip's format lets a
decoder give to its first sample above -40 dBFS (repertoire/onset.py), then
the median and the worst. FOLDER defaults to assets/data/clips.
"""

import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from repertoire import onset  # noqa: E402
from repertoire.formats import ROWS  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder", nargs="?", default=os.path.join(os.path.dirname(HERE), "assets", "data", "clips"))
    ap.add_argument("--over", type=float, default=0.0, help="list only clips with more lead-in (ms)")
    a = ap.parse_args()
    leads = {}
    for row in ROWS:
        with open(os.path.join(a.folder, f"clip_{row.button}.mp3"), "rb") as f:
            leads[row.button] = onset.lead_in(row, f.read())
    for b, s in sorted(leads.items(), key=lambda kv: -kv[1]):
        if s * 1000 > a.over:
            print(f"按钮{b:<3} {s * 1000:7.1f} ms")
    ms = [s * 1000 for s in leads.values()]
    print(f"median {statistics.median(ms):.1f} ms, over 10 ms: {sum(m > 10 for m in ms)}, "
          f"over 20 ms: {sum(m > 20 for m in ms)} of {len(ms)}, worst {max(ms):.1f} ms")


if __name__ == "__main__":
    main()
