#!/usr/bin/env python3
"""Dropouts heard at the sound server on a loaded machine. One engine process
(engine_play_probe) plays a steady 12 s tone (bench/fixtures/tone_1khz_12s.mp3)
three times, its device resting between plays, while HOGS busy processes at
the same priority load every core; the default sink's monitor is recorded on
the end-to-end desktop's PulseAudio. The engine runs as it ships (its block
adapts: it starts small and opens with a larger block after it fell behind)
and at fixed block sizes; the floor player of key_to_sound_bench.py (a 10 ms
target length, the yardstick of key-to-sound) plays the tone too. A dropout
is a stretch of at least 1 ms inside the tone where the level falls below a
tenth of the tone's: the stream ran dry and the sink mixed silence for it,
heard as a click. Everything runs RUNS times, interleaved, so the load falls
on all alike.

Usage: python3 bench/output_underrun_bench.py [BUILD_BIN_DIR]
Environment: SB_BENCH_RUNS (3), SB_BENCH_HOGS (2 x cores), SB_BENCH_BLOCKS
("adaptive 512 256": "adaptive" is the engine as it ships, a number a fixed
block in frames).
Target: as few dropouts as the floor player or fewer.

The tone: 1 kHz, mono, 44.1 kHz, 32 kbit/s, encoded with lame from a
generated sine (python3 + lame --noreplaygain -m m -b 32).
"""

import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
sys.path.insert(0, HERE)
if len(sys.argv) > 1:
    os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[1])
import harness  # noqa: E402
import key_to_sound_bench  # noqa: E402

RUNS = int(os.environ.get("SB_BENCH_RUNS", "3"))
HOGS = int(os.environ.get("SB_BENCH_HOGS", str(2 * os.cpu_count())))
BLOCKS = os.environ.get("SB_BENCH_BLOCKS", "adaptive 512 256").split()
PLAYS = 3     # per engine process, the device resting between them
REST = 3.0    # longer than the engine keeps an idle device open
FIRST_BLOCK = 256
TONE = os.path.join(HERE, "fixtures", "tone_1khz_12s.mp3")
RATE = 48000
WINDOW = RATE // 1000  # 1 ms: one period of the tone


def library():
    # The engine library as built: engine/bass.dll beside the bin folder.
    path = os.path.join(os.path.dirname(harness.bin_dir()), "engine", "bass.dll")
    if not os.path.isfile(path):
        sys.exit("build the bass target first (%s)" % path)
    return path


def dropouts(samples):
    """Stretches of quiet 1 ms windows inside the tone (its first and last
    50 ms left out: the encoder's ramps)."""
    levels = []
    for i in range(0, len(samples) - WINDOW, WINDOW):
        w = samples[i:i + WINDOW]
        levels.append(math.sqrt(sum(s * s for s in w) / WINDOW))
    loud = [i for i, lv in enumerate(levels) if lv > 1000]
    if not loud:
        return None
    body = levels[loud[0] + 50:loud[-1] - 50]
    tone = sorted(body)[len(body) // 2]
    count, quiet = 0, False
    for lv in body:
        if lv < tone / 10 and not quiet:
            count += 1
        quiet = lv < tone / 10
    return count


def play_series(env, block, plays):
    """One engine process plays the tone `plays` times, resting its device
    between plays (so an adapting device may open with another block);
    returns the dropouts of each play."""
    exe = os.path.join(harness.bin_dir(), "engine_play_probe")
    penv = dict(env.env)
    if block != "adaptive":
        penv["SB_ENGINE_BLOCK_FRAMES"] = block
    proc = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", exe, library(), TONE],
                            env=penv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    if proc.stdout.readline().strip() != "ready":
        sys.exit("engine_play_probe did not start")
    found = []
    for n in range(plays):
        if n:
            time.sleep(REST)
        with env.record(rate=RATE) as rec:
            start = rec.now()
            proc.stdin.write("p\n")
            proc.stdin.flush()
            proc.stdout.readline()
            time.sleep(12.5)
            found.append(dropouts(rec.samples(start)))
    proc.stdin.write("q\n")
    proc.stdin.flush()
    proc.wait(10)
    return found


def floor_once(env, wav):
    """The floor player (key_to_sound_bench.py's yardstick: a 10 ms target
    length) playing the same tone on F5."""
    player = env.spawn("floor", [os.path.join(harness.bin_dir(), "floor_player"), "--wav", wav,
                                 "--key", "F5"])
    try:
        with env.record(rate=RATE) as rec:
            time.sleep(1.0)  # its stream is open and fed silence
            start = rec.now()
            env.key_hold("F5")
            time.sleep(12.5)
            samples = rec.samples(start)
    finally:
        player.terminate()
        player.wait(10)
    return dropouts(samples)


def main():
    if not os.path.isfile(os.path.join(harness.bin_dir(), "engine_play_probe")):
        sys.exit("build the engine_play_probe target first")
    with harness.Environment(tray=False, window_manager=False) as env:
        wav = os.path.join(env.root, "tone.wav")
        key_to_sound_bench.decode_to_wav(TONE, wav)
        hogs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(HOGS)]
        try:
            found = {block: [] for block in BLOCKS}
            floor = []
            for _ in range(RUNS):
                for block in BLOCKS:
                    found[block].append(play_series(env, block, PLAYS))
                floor.append(floor_once(env, wav))
        finally:
            for h in hogs:
                h.kill()
    print("dropouts in a 12 s tone at the sink monitor, %d busy processes on %d cores:"
          % (HOGS, os.cpu_count()))
    for block in BLOCKS:
        name = ("adapting (from %d frames)" % FIRST_BLOCK if block == "adaptive" else
                "%s-frame block (%.1f ms)" % (block, 1000.0 * int(block) / 44100))
        print("  %-27s %s" % (name, ", ".join(" ".join(
            "none heard" if n is None else str(n) for n in series) for series in found[block])))
    print("  %-27s %s" % ("floor player (10 ms target)", ", ".join(
        "none heard" if n is None else str(n) for n in floor)))
    print("  (a fixed or adapting engine: one group per process, a number per play)")


if __name__ == "__main__":
    main()
