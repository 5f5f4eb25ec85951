#!/usr/bin/env python3
"""The Windows board under Wine beside the Linux board, in one run of the
end-to-end desktop: file size, start-up to window shown (median of RUNS,
each in a fresh folder, after one warm-up start that makes the Wine prefix),
CPU over REST seconds at rest and resident memory at rest. The Windows
process's figures are those of its own Wine process (Wine's server and its
explorer are shared by every Windows program and left out).

Usage: python3 bench/startup_windows_bench.py LINUX_BIN_DIR WINDOWS_EXE
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
if len(sys.argv) != 3:
    sys.exit(__doc__)
os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[1])
sys.path.insert(0, HERE)
import startup_bench as bench  # noqa: E402
from startup_bench import harness  # noqa: E402

RUNS = int(os.environ.get("SB_BENCH_RUNS", "5"))
REST = float(os.environ.get("SB_BENCH_REST", "20"))


def main():
    linux_exe = harness.program_path()
    windows_exe = os.path.abspath(sys.argv[2])
    with harness.Environment() as env:
        _, warm = bench.time_to_shown(env, exe=windows_exe)
        warm.stop()
        figures = {}
        for name, exe in (("Linux", linux_exe), ("Windows (Wine)", windows_exe)):
            shown = []
            for _ in range(RUNS):
                seconds, prog = bench.time_to_shown(env, exe=exe)
                shown.append(seconds)
                prog.stop()
            _, prog = bench.time_to_shown(env, exe=exe)
            time.sleep(2)
            c0, t0 = bench.cpu_seconds(prog.pid), time.monotonic()
            time.sleep(REST)
            cpu = (bench.cpu_seconds(prog.pid) - c0) / (time.monotonic() - t0)
            figures[name] = (os.path.getsize(exe), statistics.median(shown), cpu,
                             bench.resident_kib(prog.pid))
            prog.stop()
        for name, (size, shown, cpu, rss) in figures.items():
            print("%-15s file %.1f MiB, shown in %.0f ms (median of %d), CPU at rest %.2f %%, "
                  "resident %.1f MiB" % (name, size / 2**20, shown * 1000, RUNS, cpu * 100,
                                         rss / 1024))
        (ls, lt, lc, lr), (ws, wt, wc, wr) = figures.values()
        print("Windows / Linux: file %.2fx, start-up %.2fx, CPU %.2fx, memory %.2fx"
              % (ws / ls, wt / lt, wc / lc if lc else float("inf"), wr / lr))


if __name__ == "__main__":
    main()
