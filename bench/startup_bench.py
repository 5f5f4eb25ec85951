#!/usr/bin/env python3
"""Start-up and rest figures of the whole program, in the end-to-end desktop
(Xvfb, openbox, trayer, PulseAudio null sinks):

- start-up: process start to the window shown (mapped and viewable), median
  and worst of RUNS starts, each in a fresh folder;
- rest: CPU (user + system) over REST seconds with nothing playing (F5
  played and F4 stopped it 3 s before), as a share of one core: with the
  window shown beside the bare window's, then with the window hidden (F10);
- memory at rest: resident set of the board against a bare Qt Widgets window
  (startup_bare_window) measured in the same run.

Usage: python3 bench/startup_bench.py [BUILD_BIN_DIR]   (default build/bin)
Targets: shown within 0.3 s; at rest at most 0.5 % of a core shown and 0.2 %
hidden; at most 1.3x the bare window's resident memory.
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
if len(sys.argv) > 1:
    os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[1])
import harness  # noqa: E402

RUNS = int(os.environ.get("SB_BENCH_RUNS", "7"))
REST = float(os.environ.get("SB_BENCH_REST", "20"))
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def visible_window(env, pid):
    out = env.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
    return [w for w in out.split() if w.isdigit()]


def time_to_shown(env, exe=None):
    """Seconds from the program's start to its first viewable window."""
    exe = exe or harness.program_path()
    folder = env.new_folder()
    target = os.path.join(folder, os.path.basename(exe))
    shutil.copy2(exe, target)  # copied before the clock starts
    began = time.monotonic()
    prog = env.start_program(exe=target, copy=False)
    harness.wait_until(lambda: visible_window(env, prog.pid), 20, "a window", 0.002)
    return time.monotonic() - began, prog


def main():
    bare = os.path.join(harness.bin_dir(), "startup_bare_window")
    if not os.path.isfile(bare):
        sys.exit("build the startup_bare_window target first (%s)" % bare)
    with harness.Environment() as env:
        shown, bare_shown = [], []
        for _ in range(RUNS):
            seconds, prog = time_to_shown(env)
            shown.append(seconds)
            prog.stop()
            seconds, prog = time_to_shown(env, exe=bare)
            bare_shown.append(seconds)
            prog.stop()

        _, board = time_to_shown(env)
        _, yardstick = time_to_shown(env, exe=bare)
        time.sleep(2)
        # A clip played and stopped, then 3 s for the engine's device to rest.
        env.key_hold("F5", 0.05)
        time.sleep(0.5)
        env.key_hold("F4", 0.05)
        time.sleep(3)

        def rest():
            c0, b0 = cpu_seconds(board.pid), cpu_seconds(yardstick.pid)
            t0 = time.monotonic()
            time.sleep(REST)
            elapsed = time.monotonic() - t0
            return ((cpu_seconds(board.pid) - c0) / elapsed,
                    (cpu_seconds(yardstick.pid) - b0) / elapsed)

        cpu, bare_cpu = rest()
        rss_board, rss_bare = resident_kib(board.pid), resident_kib(yardstick.pid)
        shown_windows = len(visible_window(env, board.pid))  # the window and its tray icon
        env.key_hold("F10", 0.05)
        harness.wait_until(lambda: len(visible_window(env, board.pid)) < shown_windows, 10,
                           "the window hidden")
        time.sleep(1)
        hidden_cpu, _ = rest()

        print("start-up to window shown: median %.0f ms, worst %.0f ms (%d runs; target 300 ms)"
              % (statistics.median(shown) * 1000, max(shown) * 1000, RUNS))
        print("bare window for comparison: median %.0f ms" % (statistics.median(bare_shown) * 1000))
        print("CPU at rest over %.0f s: %.2f %% of one core shown (target 0.5 %%; bare window "
              "%.2f %%), %.2f %% hidden (target 0.2 %%)"
              % (REST, cpu * 100, bare_cpu * 100, hidden_cpu * 100))
        print("resident memory at rest: board %.1f MiB, bare window %.1f MiB, ratio %.2f "
              "(target 1.3)" % (rss_board / 1024, rss_bare / 1024, rss_board / rss_bare))


if __name__ == "__main__":
    main()
