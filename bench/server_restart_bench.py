#!/usr/bin/env python3
"""Sound after a sound server restart, for two builds of the engine library
in the same run at the end-to-end desktop's sound servers (null sinks):
PulseAudio killed (kill -9) or ended (SIGTERM), PipeWire's pipewire-pulse
alone or all three of its processes killed, while the engine is idle or
while a 12 s clip plays, then started again as they were (as
tests/e2e/test_server_restart.py does); a play 0.5 s after the server
answers. Per case, median and worst of RUNS:

- answer to heard: from the new server's first answer to the play's onset
  in the default sink's monitor ("never" when nothing is heard in 8 s);
- play to stream on the server: from the play to the engine's stream on
  the new server (0 when it was back before the play, as it is while a clip
  plays): the engine's own part. A null sink of a fresh PulseAudio delivers
  nothing to its monitor for about 2 s, whoever plays, so there the sound is
  heard only once the monitor delivers ("heard after the monitor": the
  onset after the monitor's first data).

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
sys.path.insert(0, HERE)
import harness  # noqa: E402
from engine_rest_bench import Probe  # noqa: E402
from test_server_restart import restart_server  # noqa: E402

RUNS = int(os.environ.get("SB_BENCH_RUNS", "3"))
LONG_CLIP = os.path.join(HERE, "fixtures", "tone_1khz_12s.mp3")
SHORT_CLIP = os.path.join(REPO, "tests", "engine", "fixtures", "mpeg1_44100_mono_cbr.mp3")
SETTLE = 3.0  # the short clip ends and the engine rests: no device open
AFTER_ANSWER = 0.5
LISTEN = 8.0


def stream_on_server(env, pid):
    return any(stream.get("pid") == pid for stream in env.sink_inputs())


def trial(env, library, how, names, playing):
    probe = Probe(env, library, LONG_CLIP if playing else SHORT_CLIP)
    try:
        with env.record(timeout=20) as rec:
            probe.play()
            rec.wait_sound(timeout=10)
        if not playing:
            time.sleep(SETTLE)
        answered = restart_server(env, how, names)
        stream = []

        def press():
            time.sleep(max(0.0, answered + AFTER_ANSWER - time.monotonic()))
            # While a clip played the engine may be back on the server
            # before the play.
            if stream_on_server(env, probe.proc.pid):
                stream.append(0.0)
                probe.play()
                return
            at = time.monotonic()
            probe.play()
            try:
                harness.wait_until(lambda: stream_on_server(env, probe.proc.pid), LISTEN,
                                   "the engine's stream", 0.005)
                stream.append(time.monotonic() - at)
            except harness.HarnessError:
                stream.append(None)
        presser = threading.Thread(target=press)
        presser.start()
        rec = env.record(timeout=20)
        delivering = time.monotonic()
        try:
            onset = rec.wait_sound(timeout=LISTEN)
        except harness.HarnessError:
            onset = None
        finally:
            rec.stop()
            presser.join()
        if onset is None:
            return None, None, stream[0]
        heard = delivering + onset
        return heard - answered, heard - delivering, stream[0]
    finally:
        probe.close()


def figure(values):
    if any(v is None for v in values):
        return "never (%d of %d)" % (sum(v is None for v in values), len(values))
    return "median %.3f s, worst %.3f s" % (statistics.median(values), max(values))


SERVERS = [
    ("pulseaudio", [(signal.SIGKILL, ("pulseaudio",)), (signal.SIGTERM, ("pulseaudio",))]),
    ("pipewire", [(signal.SIGKILL, ("pipewire-pulse",)),
                  (signal.SIGKILL, ("pipewire", "wireplumber", "pipewire-pulse"))]),
]


def main():
    new, old = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3:
        os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[3])
    for server, restarts in SERVERS:
        with harness.Environment(tray=False, window_manager=False, sound_server=server) as env:
            for how, names in restarts:
                for playing in (True, False):
                    for label, library in (("new", new), ("old", old)):
                        got = [trial(env, library, how, names, playing) for _ in range(RUNS)]
                        print("%s %s of %s, %s, %s: answer to heard %s; heard after the "
                              "monitor %s; play to stream on the server %s" % (
                                  server, how.name, "+".join(names),
                                  "while playing" if playing else "idle", label,
                                  figure([g[0] for g in got]), figure([g[1] for g in got]),
                                  figure([g[2] for g in got])), flush=True)


if __name__ == "__main__":
    main()
