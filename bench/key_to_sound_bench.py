#!/usr/bin/env python3
"""Key press to sound, as a listener hears it, in the end-to-end desktop
(Xvfb, openbox, trayer, PulseAudio null sinks): the board against the floor
(floor_player: a playback stream kept open with a 10 ms target length and fed
silence, the keyboard sampled every 1 ms, the clip's PCM written on the key's
down edge) and against sxhkd running paplay, all on the same clip decoded to
WAV, in the same run.

key_sound_probe presses the key through XTest and finds the onset (the first
sample above -50 dBFS) in the default sink's monitor, read in 2 ms fragments
and corrected by the recording stream's reported latency. Each player gets a
warm-up press (which also proves it is listening), then PRESSES measured
presses; between presses F4 stops the sound (the board's stop key; for
sxhkd a binding that ends its paplay) and the monitor falls quiet.

The clip's own lead-in is part of both figures: the clips without an Info
header start with 1105 samples of encoder and decoder delay (100 ms at the
11,025 Hz of F9's clip), the same for both players.

Usage: python3 bench/key_to_sound_bench.py [BUILD_BIN_DIR]   (default build/bin)
Needs the qinglan_soundboard, key_sound_probe and floor_player targets, sxhkd
and paplay. Targets for each key: board / floor <= 1.10, board / sxhkd+paplay
<= 1.0.
"""

import ctypes
import os
import re
import shutil
import subprocess
import sys
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
if len(sys.argv) > 1:
    os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[1])
import harness  # noqa: E402

PRESSES = int(os.environ.get("SB_BENCH_PRESSES", "9"))
KEYS = (("F9", 5), ("F5", 1))  # key -> the button whose clip it plays
STOP_KEY = "F4"


def decode_to_wav(mp3, wav):
    """The clip as 16-bit PCM, decoded by libmpg123 as the engine decodes it
    (gapless), so both players start from the same samples."""
    lib = ctypes.CDLL("libmpg123.so.0")
    lib.mpg123_new.restype = ctypes.c_void_p
    lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    lib.mpg123_param.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_long, ctypes.c_double]
    lib.mpg123_open_feed.argtypes = [ctypes.c_void_p]
    lib.mpg123_feed.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.mpg123_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                ctypes.POINTER(ctypes.c_size_t)]
    lib.mpg123_getformat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_long),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    lib.mpg123_delete.argtypes = [ctypes.c_void_p]
    if hasattr(lib, "mpg123_init"):
        lib.mpg123_init()
    add_flags, quiet, gapless, ok, new_format = 2, 0x20, 0x40, 0, -11
    data = open(mp3, "rb").read()
    mh = lib.mpg123_new(None, None)
    lib.mpg123_param(mh, add_flags, quiet | gapless, 0.0)
    lib.mpg123_open_feed(mh)
    lib.mpg123_feed(mh, data, len(data))
    buf = ctypes.create_string_buffer(1 << 16)
    got = ctypes.c_size_t()
    rate, channels, encoding = ctypes.c_long(), ctypes.c_int(), ctypes.c_int()
    pcm = bytearray()
    while True:
        rc = lib.mpg123_read(mh, buf, len(buf), ctypes.byref(got))
        if rc == new_format:
            lib.mpg123_getformat(mh, ctypes.byref(rate), ctypes.byref(channels), ctypes.byref(encoding))
        pcm += buf.raw[:got.value]
        if rc not in (ok, new_format):
            break
    lib.mpg123_delete(mh)
    with wave.open(wav, "wb") as w:
        w.setnchannels(channels.value)
        w.setsampwidth(2)  # libmpg123's default output: signed 16-bit
        w.setframerate(rate.value)
        w.writeframes(bytes(pcm))


def probe(env, key, presses, stop=True):
    """Runs key_sound_probe; returns the press-to-onset delays in ms, or None
    when a press was not heard."""
    args = [os.path.join(harness.bin_dir(), "key_sound_probe"), "--source",
            env.default_sink + ".monitor", "--key", key, "--presses", str(presses)]
    if stop:
        args += ["--stop-key", STOP_KEY]
    res = subprocess.run(args, env=env.env, capture_output=True, text=True, timeout=120 + 30 * presses)
    if res.returncode == 2:
        raise harness.HarnessError("key_sound_probe: " + res.stderr.strip())
    if res.returncode != 0:
        return None
    return [float(m) for m in re.findall(r"press \d+: ([\d.]+) ms", res.stdout)]


def measure(env, key):
    """A warm-up press until the player is heard, then the measured presses."""
    harness.wait_until(lambda: probe(env, key, 1) is not None, 60, "a first %s heard" % key, 0.5)
    delays = probe(env, key, PRESSES)
    if delays is None:
        raise harness.HarnessError("a measured %s press was not heard" % key)
    return delays


def median(values):
    s = sorted(values)
    m = len(s)
    return s[m // 2] if m % 2 else (s[m // 2 - 1] + s[m // 2]) / 2


def main():
    for exe in ("key_sound_probe", "floor_player"):
        path = os.path.join(harness.bin_dir(), exe)
        if not os.path.isfile(path):
            sys.exit("build the %s target first (%s; needs libpulse-dev)" % (exe, path))
    for tool in ("sxhkd", "paplay"):
        if not shutil.which(tool):
            sys.exit("%s is missing: bash scripts/install-deps.sh all" % tool)
    with harness.Environment() as env:
        results = []
        for key, button in KEYS:
            clip = os.path.join(harness.REPO, "assets", "data", "clips", "clip_%d.mp3" % button)
            wav = os.path.join(env.root, "clip_%d.wav" % button)
            decode_to_wav(clip, wav)

            prog = env.start_program()
            prog.wait_window()
            board = measure(env, key)
            prog.stop()

            floor_exe = os.path.join(harness.bin_dir(), "floor_player")
            player = env.spawn("floor-%s" % key, [floor_exe, "--wav", wav, "--key", key,
                                                  "--stop-key", STOP_KEY])
            floor = measure(env, key)
            player.terminate()
            player.wait(10)

            # The peer: a hotkey daemon that starts a player per press. F4
            # ends that player by the pid its shell wrote down.
            pidfile = os.path.join(env.root, "paplay.pid")
            config = os.path.join(env.root, "sxhkdrc-%s" % key)
            with open(config, "w") as f:
                f.write("%s\n    echo $$ > %s; exec paplay %s\n" % (key, pidfile, wav))
                f.write("%s\n    kill $(cat %s)\n" % (STOP_KEY, pidfile))
            daemon = env.spawn("sxhkd-%s" % key, ["sxhkd", "-c", config], extra_env={"SXHKD_SHELL": "/bin/sh"})
            peer = measure(env, key)
            daemon.terminate()
            daemon.wait(10)
            results.append((key, button, board, floor, peer))

        print("key to sound at the sink monitor, median of %d presses (onset above -50 dBFS):" % PRESSES)
        for key, button, board, floor, peer in results:
            b, f, p = median(board), median(floor), median(peer)
            print("  %s (按钮%d): board %.1f ms, floor %.1f ms, sxhkd + paplay %.1f ms; "
                  "board/floor %.2f (target 1.10), board/peer %.2f (target 1.0), "
                  "board - floor %+.1f ms" % (key, button, b, f, p, b / f, b / p, b - f))
            print("      board %s" % " ".join("%.0f" % d for d in board))
            print("      floor %s" % " ".join("%.0f" % d for d in floor))
            print("      peer  %s" % " ".join("%.0f" % d for d in peer))


if __name__ == "__main__":
    main()
