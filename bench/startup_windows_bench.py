#!/usr/bin/env python3
"""The Windows board under Wine beside the Linux board, in one run of the
end-to-end desktop: file size, start-up to window shown (median of RUNS,
each in a fresh folder, after one warm-up start that makes the Wine prefix),
CPU over REST seconds at rest and resident memory at rest. The Windows
process's figures are those of its own Wine process; the Wine server's CPU
over the same seconds is given beside it (at rest the board is its only
client: every key-state query of the hotkey poll is a request to it), Wine's
explorer is left out. The Windows board's rest is measured shown, then
minimised, then (restored, F10) hidden.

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


def wine_server_pid(env):
    """The environment's Wine server (started with its first Windows program)."""
    return next(proc.pid for name, proc in env._procs if name == "wineserver")


def rest_cpu(pids):
    """Each process's share of a core over REST seconds."""
    before, t0 = [bench.cpu_seconds(pid) for pid in pids], time.monotonic()
    time.sleep(REST)
    elapsed = time.monotonic() - t0
    return tuple((bench.cpu_seconds(pid) - b) / elapsed for pid, b in zip(pids, before))


def windows_off_screen(env, prog, server):
    """The board's and the server's rest minimised, then hidden with F10 (the
    window restored and active first: Wine sees keys only then)."""
    window = prog.wait_window()
    window.minimize()
    time.sleep(2)
    rests = [("minimised", rest_cpu((prog.pid, server)))]
    env.x("xdotool", "windowactivate", "--sync", str(window.id), check=False)
    time.sleep(2)
    shown = len(bench.visible_window(env, prog.pid))
    env.key_hold("F10", 0.1)
    harness.wait_until(lambda: len(bench.visible_window(env, prog.pid)) < shown, 10,
                       "the window hidden")
    time.sleep(2)
    rests.append(("hidden", rest_cpu((prog.pid, server))))
    return rests


def main():
    linux_exe = harness.program_path()
    windows_exe = os.path.abspath(sys.argv[2])
    with harness.Environment() as env:
        _, warm = bench.time_to_shown(env, exe=windows_exe)
        warm.stop()
        figures, off_screen = {}, {}
        for name, exe in (("Linux", linux_exe), ("Windows (Wine)", windows_exe)):
            shown = []
            for _ in range(RUNS):
                seconds, prog = bench.time_to_shown(env, exe=exe)
                shown.append(seconds)
                prog.stop()
            _, prog = bench.time_to_shown(env, exe=exe)
            time.sleep(2)
            server = wine_server_pid(env) if harness.is_windows_program(exe) else None
            s0 = bench.cpu_seconds(server) if server else 0.0
            c0, t0 = bench.cpu_seconds(prog.pid), time.monotonic()
            time.sleep(REST)
            elapsed = time.monotonic() - t0
            cpu = (bench.cpu_seconds(prog.pid) - c0) / elapsed
            server_cpu = (bench.cpu_seconds(server) - s0) / elapsed if server else None
            figures[name] = (os.path.getsize(exe), statistics.median(shown), cpu,
                             bench.resident_kib(prog.pid), server_cpu)
            if server:
                off_screen[name] = windows_off_screen(env, prog, server)
            prog.stop()
        for name, (size, shown, cpu, rss, server_cpu) in figures.items():
            server = "" if server_cpu is None else " (+ Wine server %.2f %%)" % (server_cpu * 100)
            print("%-15s file %.1f MiB, shown in %.0f ms (median of %d), CPU at rest %.2f %%%s, "
                  "resident %.1f MiB" % (name, size / 2**20, shown * 1000, RUNS, cpu * 100,
                                         server, rss / 1024))
        for name, rests in off_screen.items():
            print("%-15s at rest %s" % (name, ", ".join(
                "%s %.2f %% (+ Wine server %.2f %%)" % (state, cpu * 100, server_cpu * 100)
                for state, (cpu, server_cpu) in rests)))
        (ls, lt, lc, lr, _), (ws, wt, wc, wr, _) = figures.values()
        print("Windows / Linux: file %.2fx, start-up %.2fx, CPU %.2fx, memory %.2fx"
              % (ws / ls, wt / lt, wc / lc if lc else float("inf"), wr / lr))


if __name__ == "__main__":
    main()
