#!/usr/bin/env python3
"""The board at rest, thread by thread: for one build, or two builds side by
side (each in a desktop of its own, measured over the same seconds, so that
both see the same load on the machine).

For each board: the window shown, F5 played and F4 stopped it, 3 s to rest;
then REST seconds measured with the window shown, then again hidden (F10).
Per thread: CPU time (the scheduler's nanoseconds, /proc/PID/task/TID/schedstat,
far finer than the 10 ms ticks of /proc/PID/stat) and wakes (voluntary context
switches: each is a sleep the thread came back from). Threads that start or
end meanwhile (the banner's runs) are read every 20 ms and shown together.
The X server of each desktop is measured as well: what the board sends to the
display costs there too.

Usage: python3 bench/rest_threads_bench.py [NAME=VALUE ...] BIN_DIR [[NAME=VALUE ...] BIN_DIR]
(variables before a folder are set for that board only: the same build with
and without a setting, side by side)
Environment: SB_BENCH_REST (seconds per phase, default 30).
"""

import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
import harness  # noqa: E402

REST = float(os.environ.get("SB_BENCH_REST", "30"))


def threads(pid):
    """{tid: (name, run ns, wakes)} of the process's live threads."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            with open(base + "comm") as f:
                name = f.read().strip()
            with open(base + "schedstat") as f:
                run_ns = int(f.read().split()[0])
            wakes = 0
            with open(base + "status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        wakes = int(line.split()[1])
        except OSError:
            continue  # ended meanwhile
        out[int(tid)] = (name, run_ns, wakes)
    return out


def follow(pids, seconds, every=0.02):
    """Per process, per thread over `seconds`:
    [{tid: (name, run ns, wakes, lived throughout)}]. The threads are read
    every `every` seconds, so that short-lived ones (a banner run lasts one
    second) are counted up to their last reading."""
    first = [threads(pid) for pid in pids]
    last = [dict(f) for f in first]
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(every)
        for pid, seen in zip(pids, last):
            seen.update(threads(pid))
    out = []
    for pid, start, seen in zip(pids, first, last):
        now = threads(pid)
        seen.update(now)
        rows = {}
        for tid, (name, run, wakes) in seen.items():
            _, run0, wakes0 = start.get(tid, (name, 0, 0))
            rows[tid] = (name, run - run0, wakes - wakes0, tid in start and tid in now)
        out.append(rows)
    return out


def summary(rows, seconds):
    """[(name, % of a core, wakes a second)]: the threads that lived
    throughout one by one, the others (born or ended meanwhile) together."""
    out = [(name, run / seconds / 1e7, wakes / seconds)
           for name, run, wakes, whole in rows.values() if whole]
    short = [(run, wakes) for _, run, wakes, whole in rows.values() if not whole]
    if short:
        out.append(("%d short-lived" % len(short), sum(r for r, _ in short) / seconds / 1e7,
                    sum(w for _, w in short) / seconds))
    return out


class Board:
    def __init__(self, bin_dir, variables):
        self.name = " ".join(["%s=%s" % kv for kv in variables.items()] + [bin_dir])
        self.env = harness.Environment().start()
        exe = os.path.join(bin_dir, harness.PROGRAM_NAME)
        self.prog = self.env.start_program(exe=exe, extra_env=variables)
        self.prog.wait_window()
        # The desktop's first process is its X server (setpriv runs it in
        # its own process).
        self.x_server = self.env._procs[0][1].pid

    def rest_after_a_play(self):
        time.sleep(2)
        self.env.key_hold("F5", 0.05)
        time.sleep(0.5)
        self.env.key_hold("F4", 0.05)
        time.sleep(3)

    def hide(self):
        self.env.key_hold("F10", 0.05)
        harness.wait_until(lambda: not self.prog.windows(), 10, "the window hidden")
        time.sleep(1)

    def close(self):
        self.env.stop()


def in_parallel(boards, act):
    workers = [threading.Thread(target=act, args=(b,)) for b in boards]
    for w in workers:
        w.start()
    for w in workers:
        w.join()


def measure(boards):
    """Per board: (its threads' rows, the X server's % of a core)."""
    pids = [pid for b in boards for pid in (b.prog.pid, b.x_server)]
    t0 = time.monotonic()
    rows = follow(pids, REST)
    seconds = time.monotonic() - t0
    return [(summary(rows[2 * i], seconds),
             sum(cpu for _, cpu, _ in summary(rows[2 * i + 1], seconds)))
            for i in range(len(boards))]


def report(phase, boards, results):
    print("%s, %.0f s:" % (phase, REST))
    for board, (rows, server) in zip(boards, results):
        total = sum(r[1] for r in rows)
        wakes = sum(r[2] for r in rows)
        print("  %s: %.3f %% of a core, %.1f wakes/s (X server %.3f %%)"
              % (board.name, total, wakes, server))
        for name, cpu, w in sorted(rows, key=lambda r: -r[1]):
            if cpu >= 0.0005 or w >= 0.05:
                print("    %-18s %7.3f %%  %6.1f wakes/s" % (name, cpu, w))


def main():
    builds, variables = [], {}
    for arg in sys.argv[1:]:
        if "=" in arg:
            name, value = arg.split("=", 1)
            variables[name] = value
        else:
            builds.append((os.path.abspath(arg), variables))
            variables = {}
    builds = builds or [(harness.bin_dir(), {})]
    boards = []
    try:
        for d, v in builds:
            boards.append(Board(d, v))
        in_parallel(boards, Board.rest_after_a_play)
        report("shown", boards, measure(boards))
        in_parallel(boards, Board.hide)
        report("hidden", boards, measure(boards))
    finally:
        for b in boards:
            b.close()


if __name__ == "__main__":
    main()
