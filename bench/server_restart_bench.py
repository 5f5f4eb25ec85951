#!/usr/bin/env python3
"""Sound after a sound server restart, for two builds of the engine library
in the same run at the end-to-end desktop's PulseAudio (null sinks):
PulseAudio killed (kill -9) or ended (SIGTERM) while the engine is idle or
while a 12 s clip plays, then started again as it was; a play 0.5 s after it
answers. Per case, median and worst of RUNS:

- answer to heard: from the new server's first answer to the play's onset
  in the default sink's monitor ("never" when nothing is heard in 8 s);
- stream on the server: from the play to the engine's stream showing on
  the new server (its "new sink-input" event; 0 when the engine was back
  before the play, as it is while a clip plays): the engine's own part. A
  null sink of a fresh server delivers nothing to its monitor for about
  2 s, whoever plays, so the sound is heard only once the monitor delivers;
  "heard after the monitor" is the onset after the monitor's first data.

The process is engine_play_probe (the board's playback on the default
output). Usage: python3 bench/server_restart_bench.py NEW_LIBRARY OLD_LIBRARY [BUILD_BIN_DIR]
"""

import os
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
if len(sys.argv) > 3:
    os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[3])
import harness  # noqa: E402

RUNS = int(os.environ.get("SB_BENCH_RUNS", "3"))
LONG_CLIP = os.path.join(HERE, "fixtures", "tone_1khz_12s.mp3")
SHORT_CLIP = os.path.join(REPO, "tests", "engine", "fixtures", "mpeg1_44100_mono_cbr.mp3")
SETTLE = 3.0  # the short clip ends and the engine rests: no device open
AFTER_ANSWER = 0.5
LISTEN = 8.0


class Probe:
    def __init__(self, env, library, clip):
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
        self.proc.wait(timeout=10)


def answers(env):
    return subprocess.run(["pactl", "info"], env=env.env, capture_output=True).returncode == 0


def restart(env, how):
    """Ends PulseAudio with `how`, starts it again from its own command line
    and environment; returns the monotonic time of its first answer."""
    name, proc = next((n, p) for n, p in reversed(env._procs)
                      if n == "pulseaudio" and p.poll() is None)
    with open("/proc/%d/cmdline" % proc.pid, "rb") as f:
        args = [a.decode() for a in f.read().split(b"\0") if a]
    with open("/proc/%d/environ" % proc.pid, "rb") as f:
        server_env = dict(e.decode().split("=", 1) for e in f.read().split(b"\0") if b"=" in e)
    proc.send_signal(how)
    proc.wait(timeout=10)
    env.spawn(name, args, extra_env=server_env)
    harness.wait_until(lambda: answers(env), 15, "the sound server to answer again", 0.005)
    answered = time.monotonic()
    subprocess.run(["pactl", "set-default-sink", env.default_sink], env=env.env,
                   capture_output=True, timeout=10)
    return answered


class NewStreams:
    """Times (monotonic) of the server's "new sink-input" events."""

    def __init__(self, env):
        self.times = []
        self.proc = env.spawn("subscribe", ["pactl", "subscribe"], stdout=subprocess.PIPE)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in iter(self.proc.stdout.readline, b""):
            if b"'new' on sink-input" in line:
                self.times.append(time.monotonic())

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def trial(env, library, how, playing):
    probe = Probe(env, library, LONG_CLIP if playing else SHORT_CLIP)
    try:
        with env.record(timeout=20) as rec:
            probe.play()
            rec.wait_sound(timeout=10)
        if not playing:
            time.sleep(SETTLE)
        answered = restart(env, how)
        streams = NewStreams(env)
        pressed = []

        def press():
            time.sleep(max(0.0, answered + AFTER_ANSWER - time.monotonic()))
            # While a clip played the engine may be back on the server
            # before the play: its stream counts as there at once.
            already = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=env.env,
                                     capture_output=True, text=True, timeout=10).stdout.strip()
            pressed.append((time.monotonic(), bool(already)))
            probe.play()
        timer = threading.Thread(target=press)
        timer.start()
        rec = env.record(timeout=20)
        delivering = time.monotonic()
        try:
            timer.join()
            onset = rec.wait_sound(timeout=LISTEN)
        except harness.HarnessError:
            return None, None, None
        finally:
            rec.stop()
            streams.stop()
        heard = delivering + onset
        # The recorder's own stream is a source output, not a sink input.
        at, already = pressed[0]
        stream = 0.0 if already else next((t - at for t in streams.times if t >= at), None)
        return heard - answered, heard - delivering, stream
    finally:
        probe.close()


def figure(values):
    if any(v is None for v in values):
        return "never (%d of %d)" % (sum(v is None for v in values), len(values))
    return "median %.3f s, worst %.3f s" % (statistics.median(values), max(values))


def main():
    new, old = sys.argv[1], sys.argv[2]
    with harness.Environment(tray=False, window_manager=False) as env:
        for how in (signal.SIGKILL, signal.SIGTERM):
            for playing in (True, False):
                for label, library in (("new", new), ("old", old)):
                    got = [trial(env, library, how, playing) for _ in range(RUNS)]
                    print("%s, %s, %s: answer to heard %s; heard after the monitor %s; play to "
                          "stream on the server %s" % (
                              how.name, "while playing" if playing else "idle", label,
                              figure([g[0] for g in got]), figure([g[1] for g in got]),
                              figure([g[2] for g in got])), flush=True)


if __name__ == "__main__":
    main()
