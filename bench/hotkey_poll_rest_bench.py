#!/usr/bin/env python3
"""The hotkey poll's CPU at rest under Wine, in one run of the end-to-end
desktop: hotkey_poll_rest.exe with the board's eight bindings as the board
polls them (a watcher thread asks the table's codes and the tick rests while
every key is up), the tick asking the table's codes every 10 ms (the poll
before the watcher), the same asking every code 1..255 (the poll before
that), and a bare 10 ms timer; each over REST seconds, ROUNDS times, its own
Wine process and the Wine server (whose only client it is) apart.

Usage: python3 bench/hotkey_poll_rest_bench.py build-windows/bin/hotkey_poll_rest.exe
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
if len(sys.argv) != 2:
    sys.exit(__doc__)
sys.path.insert(0, HERE)
import startup_bench as bench  # noqa: E402
from startup_bench import harness  # noqa: E402

REST = float(os.environ.get("SB_BENCH_REST", "15"))
ROUNDS = int(os.environ.get("SB_BENCH_RUNS", "2"))
MODES = (("watcher, tick at rest", ("watched",)), ("tick, the table's codes", ()), ("every code 1..255", ("all",)), ("bare 10 ms timer", ("timer",)))


def main():
    exe = os.path.abspath(sys.argv[1])
    with harness.Environment(sinks=(), tray=False) as env:
        for _ in range(ROUNDS):
            for name, args in MODES:
                prog = env.start_program(exe=exe, args=args, copy=False)
                prog.wait_window(timeout=120)
                time.sleep(2)
                server = next(proc.pid for what, proc in env._procs if what == "wineserver")
                c0, s0, t0 = bench.cpu_seconds(prog.pid), bench.cpu_seconds(server), time.monotonic()
                time.sleep(REST)
                elapsed = time.monotonic() - t0
                print("%-24s process %5.2f %% of a core, Wine server %5.2f %%"
                      % (name, 100 * (bench.cpu_seconds(prog.pid) - c0) / elapsed,
                         100 * (bench.cpu_seconds(server) - s0) / elapsed), flush=True)
                prog.stop()


if __name__ == "__main__":
    main()
