#!/usr/bin/env python3
"""The virtual microphone's figures, at the sound server, in the end-to-end
desktop (PulseAudio by default, or PipeWire with pipewire-pulse: pass
--pipewire), all in one run:

1. The host's voice through it: tone bursts play into the stand-in
   microphone; the onset is found in the stand-in source itself and in the
   virtual microphone, both read by parec in 2 ms fragments and timed by when
   each fragment arrived (both readers alike, so their own delay cancels).
   Target: added latency <= 30 ms (median).
2. Key press to the effect's onset, through key_sound_probe (XTest press,
   onset above -50 dBFS, corrected by the recording stream's latency): in the
   virtual microphone vs at the sink monitor of an ordinary device (the
   default output), same clip, same run. Target: <= ordinary + 10 ms.
3. CPU while the virtual microphone is live and nothing plays, 20 s: the
   board and the sound server's processes, against the board on an ordinary
   device in the same run.

Usage: python3 bench/virtual_mic_bench.py [BUILD_BIN_DIR] [--pipewire]
Needs the qinglan_soundboard and key_sound_probe targets.
"""

import os
import re
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
args = [a for a in sys.argv[1:] if not a.startswith("--")]
PIPEWIRE = "--pipewire" in sys.argv
if args:
    os.environ["SB_BIN_DIR"] = os.path.abspath(args[0])
import harness  # noqa: E402

RATE = 48000
FRAGMENT = 96                     # 2 ms
BURSTS = int(os.environ.get("SB_BENCH_BURSTS", "9"))
PRESSES = int(os.environ.get("SB_BENCH_PRESSES", "9"))
CPU_SECONDS = 20
MARK = "qinglan.vmic="
VMIC = "qinglan_vmic"


class TimedReader:
    """parec on one source; every sample gets the time its fragment arrived,
    less the samples that came after it in that fragment."""

    def __init__(self, env, source):
        self.samples, self.times = [], []
        self.proc = env.spawn("bench-parec-" + source, [
            "parec", "-d", source, "--raw", "--format=s16le", "--channels=1",
            "--rate=%d" % RATE, "--latency-msec=2"], stdout=subprocess.PIPE)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        import array
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, FRAGMENT * 2)
            t = time.monotonic()
            if not chunk:
                return
            values = array.array("h", chunk[:len(chunk) // 2 * 2])
            n = len(values)
            self.times.extend(t - (n - 1 - i) / RATE for i in range(n))
            self.samples.extend(values)

    def onsets(self, threshold=3000, quiet=0.3):
        """Times at which the signal rises above threshold after `quiet` s."""
        found, last_loud = [], None
        for v, t in zip(self.samples, self.times):
            if abs(v) > threshold:
                if last_loud is None or t - last_loud > quiet:
                    found.append(t)
                last_loud = t
        return found

    def stop(self):
        harness._end_process(self.proc)


def median(values):
    s = sorted(values)
    m = len(s)
    return s[m // 2] if m % 2 else (s[m // 2 - 1] + s[m // 2]) / 2


def ours(env):
    return [m for m in env.modules() if MARK in m[2]]


def start_board(env, folder, vmic):
    with open(os.path.join(folder, "配置.ini"), "w", encoding="utf-8") as f:
        f.write("[设置]\n通道=%s\n" % ("1,virtual-mic" if vmic else "1"))
    prog = env.start_program(folder=folder)
    prog.wait_window().wait_viewable()
    if vmic:
        harness.wait_until(lambda: len(ours(env)) == 5 and VMIC in harness._run(
            ["pactl", "list", "short", "sources"], env.env), 20, "the virtual microphone")
    return prog


def voice_latency(env):
    """Tone bursts (0.2 s on, 0.8 s off) into the stand-in microphone."""
    import array
    import math
    player = env.spawn("bench-bursts", [
        "pacat", "-d", harness.MIC_SINK, "--raw", "--format=s16le", "--channels=1",
        "--rate=%d" % RATE, "--latency-msec=10"], stdin=subprocess.PIPE)
    on = int(0.2 * RATE)
    burst = array.array("h", (int(16000 * math.sin(2 * math.pi * 440 * i / RATE)) if i < on else 0
                              for i in range(RATE))).tobytes()
    src, mic = TimedReader(env, harness.MICROPHONE), TimedReader(env, VMIC)
    time.sleep(0.5)
    for _ in range(BURSTS + 1):
        player.stdin.write(burst)
        player.stdin.flush()
    time.sleep(BURSTS + 2.5)
    player.stdin.close()
    harness._end_process(player)
    a, b = src.onsets(), mic.onsets()
    src.stop()
    mic.stop()
    delays = []
    for t in a:
        later = [u - t for u in b if 0 <= u - t < 0.5]
        if later:
            delays.append(later[0] * 1000)
    return delays


def key_to_sound(env, source):
    exe = os.path.join(harness.bin_dir(), "key_sound_probe")
    def run(presses):
        res = subprocess.run([exe, "--source", source, "--key", "F5", "--stop-key", "F4",
                              "--presses", str(presses)], env=env.env, capture_output=True,
                             text=True, timeout=120 + 30 * presses)
        if res.returncode == 2:
            raise harness.HarnessError("key_sound_probe: " + res.stderr.strip())
        return None if res.returncode else [float(m) for m in
                                            re.findall(r"press \d+: ([\d.]+) ms", res.stdout)]
    harness.wait_until(lambda: run(1) is not None, 60, "a first F5 heard on " + source, 0.5)
    delays = run(PRESSES)
    if delays is None:
        raise harness.HarnessError("a measured press was not heard on " + source)
    return delays


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / os.sysconf("SC_CLK_TCK")


def server_pids(env):
    names = ("pipewire", "wireplumber", "pipewire-pulse") if PIPEWIRE else ("pulseaudio",)
    return [p.pid for n, p in env._procs if n in names]


def cpu_at_rest(env, prog):
    time.sleep(3)  # the engine's output rests after 2 s of quiet
    pids = server_pids(env)
    b0, s0, t0 = cpu_seconds([prog.pid]), cpu_seconds(pids), time.monotonic()
    time.sleep(CPU_SECONDS)
    dt = time.monotonic() - t0
    return (100 * (cpu_seconds([prog.pid]) - b0) / dt, 100 * (cpu_seconds(pids) - s0) / dt)


def main():
    options = {"microphone": True}
    if PIPEWIRE:
        options["sound_server"] = "pipewire"
    with harness.Environment(**options) as env:
        folder = env.new_folder()
        prog = start_board(env, folder, vmic=False)
        ordinary_key = key_to_sound(env, env.default_sink + ".monitor")
        ordinary_cpu = cpu_at_rest(env, prog)
        prog.stop()

        prog = start_board(env, folder, vmic=True)
        vmic_key = key_to_sound(env, VMIC)
        vmic_cpu = cpu_at_rest(env, prog)
        voice = voice_latency(env)
        prog.stop()

    server = "PipeWire 0.3 + pipewire-pulse" if PIPEWIRE else "PulseAudio"
    print("virtual microphone on %s:" % server)
    print("  voice: onset in the virtual microphone minus in the microphone, median of %d: "
          "%.1f ms (target <= 30)  [%s]" % (len(voice), median(voice),
                                             " ".join("%.0f" % d for d in voice)))
    k_o, k_v = median(ordinary_key), median(vmic_key)
    print("  F5 to onset: virtual microphone %.1f ms vs default output's monitor %.1f ms: "
          "%+.1f ms (target <= +10)" % (k_v, k_o, k_v - k_o))
    print("      virtual microphone %s" % " ".join("%.0f" % d for d in vmic_key))
    print("      default output     %s" % " ".join("%.0f" % d for d in ordinary_key))
    print("  CPU at rest, %d s, %% of one core: board %.2f (ordinary device %.2f), "
          "sound server %.2f (ordinary device %.2f)" % (CPU_SECONDS, vmic_cpu[0], ordinary_cpu[0],
                                                         vmic_cpu[1], ordinary_cpu[1]))


if __name__ == "__main__":
    main()
