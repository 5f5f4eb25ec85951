#!/usr/bin/env python3
"""What the virtual microphone costs while the board is not running, and how
its clock holds, in the end-to-end desktop (PulseAudio by default, or
PipeWire with pipewire-pulse: pass --pipewire):

1. The set a closed board leaves behind, the stand-in microphone carrying a
   steady tone (the host speaking): the sound server's CPU over 30 s with
   the set against the same desktop without it (before the board, and
   again at the end: the spread is the noise), for the loopbacks' target
   latency as the board makes them (20 ms) and as 25 and 60 ms (the two
   loopbacks loaded again with that latency), each with the host's voice
   latency through the set (bench/virtual_mic_bench.py's measure).
2. The microphone's clock: 青岚音效麦克风 read by parec for SB_BENCH_CLOCK
   seconds (600 by default): samples received against the system clock, in
   parts per million, and the longest wait between two reads.

Usage: python3 bench/virtual_mic_idle_bench.py [BUILD_BIN_DIR] [--pipewire]
"""

import os
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import virtual_mic_bench as vb  # noqa: E402  (sets SB_BIN_DIR from the arguments)
harness = vb.harness

CPU_SECONDS = 30
CLOCK_SECONDS = float(os.environ.get("SB_BENCH_CLOCK", "600"))
LATENCIES = (20, 25, 60)
RATE = 48000


def server_cpu(env):
    pids = vb.server_pids(env)
    s0, t0 = vb.cpu_seconds(pids), time.monotonic()
    time.sleep(CPU_SECONDS)
    return 100 * (vb.cpu_seconds(pids) - s0) / (time.monotonic() - t0)


def reload_loopbacks(env, latency):
    for index, name, arg in vb.ours(env):
        if name != "module-loopback":
            continue
        before = [a for a in arg.split() if a.startswith("latency_msec=")][0]
        harness._run(["pactl", "unload-module", str(index)], env.env)
        harness._run(["pactl", "load-module", name,
                      arg.replace(before, "latency_msec=%d" % latency)], env.env)
    harness.wait_until(lambda: len(vb.ours(env)) == 5, 10, "the loopbacks loaded again")


def clock(env, seconds):
    proc = env.spawn("bench-clock", [
        "parec", "-d", vb.VMIC, "--raw", "--format=s16le", "--channels=1", "--rate=%d" % RATE,
        "--latency-msec=20"], stdout=subprocess.PIPE)
    marks = []   # (monotonic time, bytes so far)

    def read():
        total, fd = 0, proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 65536)
            if not chunk:
                return
            total += len(chunk)
            marks.append((time.monotonic(), total))
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    harness.wait_until(lambda: len(marks) > 10, 10, "the microphone's samples")
    time.sleep(seconds + 2)
    harness._end_process(proc)
    reader.join(timeout=5)
    # From two seconds in (parec's start-up fill) to the end.
    first = next(m for m in marks if m[0] >= marks[0][0] + 2)
    last = marks[-1]
    elapsed = last[0] - first[0]
    samples = (last[1] - first[1]) / 2
    ppm = (samples / RATE - elapsed) / elapsed * 1e6
    gap = max(b[0] - a[0] for a, b in zip(marks, marks[1:]))
    return elapsed, ppm, gap * 1000


def main():
    options = {"microphone": True}
    if vb.PIPEWIRE:
        options["sound_server"] = "pipewire"
    rows = []
    with harness.Environment(**options) as env:
        tone = env.play_tone(harness.MIC_SINK, 440)
        time.sleep(2)
        without = server_cpu(env)
        print("  (without the set: server %.2f %%)" % without, flush=True)
        prog = vb.start_board(env, env.new_folder(), vmic=True)
        prog.proc.send_signal(signal.SIGTERM)
        prog.wait_exit()
        if len(vb.ours(env)) != 5:
            raise harness.HarnessError("the closed board did not leave the set")
        for latency in LATENCIES:
            if latency != 20:
                reload_loopbacks(env, latency)
            time.sleep(2)
            cpu = server_cpu(env)
            harness._end_process(tone)
            voice = vb.voice_latency(env)
            tone = env.play_tone(harness.MIC_SINK, 440)
            rows.append((latency, cpu, voice))
            print("  (loopbacks at %d ms: server %.2f %%, voice %.1f ms)" % (
                latency, cpu, vb.median(voice)), flush=True)
        reload_loopbacks(env, 20)
        elapsed, ppm, gap = clock(env, CLOCK_SECONDS)
        # Last made first; a module gone with its sink already is no failure.
        for index, _, _ in sorted(vb.ours(env), reverse=True):
            harness._run(["pactl", "unload-module", str(index)], env.env, check=False)
        time.sleep(2)
        without_after = server_cpu(env)

    server = "PipeWire 0.3 + pipewire-pulse" if vb.PIPEWIRE else "PulseAudio"
    print("virtual microphone left by a closed board, on %s:" % server)
    print("  sound server CPU without the set: %.2f %% of one core before, %.2f %% after (%d s)"
          % (without, without_after, CPU_SECONDS))
    for latency, cpu, voice in rows:
        print("  loopbacks at %d ms: server %.2f %% (+%.2f), voice latency median %.1f ms [%s]"
              % (latency, cpu, cpu - without, vb.median(voice),
                 " ".join("%.0f" % d for d in voice)))
    print("  clock over %.0f s: %+.1f ppm against the system clock, longest wait between "
          "reads %.0f ms" % (elapsed, ppm, gap))


if __name__ == "__main__":
    main()
