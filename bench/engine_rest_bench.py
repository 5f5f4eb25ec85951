#!/usr/bin/env python3
"""Rest and play-to-sound of two builds of the engine library, in the same
run at the end-to-end desktop's sound server (PulseAudio null sinks):

- rest: CPU (user + system) of a process that has the engine open on the
  default output and plays nothing, over REST seconds, as a share of a core;
- play-to-sound: from the play call to the sound's onset in the sink's
  monitor recording, median of RUNS, both after a rest (the device idle for
  longer than the engine keeps it open) and warm (0.6 s after the last play).

The process is engine_play_probe, a stand-in for the board's playback. The
onset is taken from the recording in 5 ms blocks; the recorder's own lag is
in both figures alike, so compare the two libraries, not the absolute values.

Usage: python3 bench/engine_rest_bench.py NEW_LIBRARY OLD_LIBRARY [BUILD_BIN_DIR]
"""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
if len(sys.argv) > 3:
    os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[3])
import harness  # noqa: E402

RUNS = int(os.environ.get("SB_BENCH_RUNS", "9"))
REST = float(os.environ.get("SB_BENCH_REST", "10"))
SETTLE = 3.0  # longer than the engine keeps an idle device open
CLIP = os.path.join(REPO, "tests", "engine", "fixtures", "mpeg1_44100_mono_cbr.mp3")
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


class Probe:
    def __init__(self, env, library, clip=CLIP):
        exe = os.path.join(harness.bin_dir(), "engine_play_probe")
        self.proc = subprocess.Popen(
            ["setpriv", "--pdeathsig", "KILL", "--", exe, library, clip], env=env.env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            raise harness.HarnessError("engine_play_probe did not start with " + library)

    def play(self):
        self.proc.stdin.write("p\n")
        self.proc.stdin.flush()
        self.proc.stdout.readline()

    def close(self):
        self.proc.stdin.write("q\n")
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def play_to_sound(probe, rec, pause):
    time.sleep(pause)
    start = rec.now()
    probe.play()
    onset = rec.wait_sound(threshold=0.02, after=start, block=0.005)
    return (onset - start) * 1000


def measure(env, library):
    probe = Probe(env, library)
    try:
        time.sleep(SETTLE)
        c0, t0 = cpu_seconds(probe.proc.pid), time.monotonic()
        time.sleep(REST)
        rest = (cpu_seconds(probe.proc.pid) - c0) / (time.monotonic() - t0)
        with env.record() as rec:
            rested = [play_to_sound(probe, rec, SETTLE) for _ in range(RUNS)]
            warm = [play_to_sound(probe, rec, 0.6) for _ in range(RUNS)]
    finally:
        probe.close()
    return rest, statistics.median(rested), statistics.median(warm)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    new_lib, old_lib = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with harness.Environment() as env:
        figures = {}
        for name, lib in (("new", new_lib), ("old", old_lib)):
            figures[name] = measure(env, lib)
    for name in ("new", "old"):
        rest, rested, warm = figures[name]
        print("%s: CPU at rest %.2f %% of a core; play-to-sound median %.1f ms after a rest, "
              "%.1f ms warm" % (name, rest * 100, rested, warm))
    (nr, nd, nw), (orr, od, ow) = figures["new"], figures["old"]
    print("new/old: play-to-sound after a rest %.2fx, warm %.2fx" % (nd / od, nw / ow))


if __name__ == "__main__":
    main()
