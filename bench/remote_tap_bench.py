#!/usr/bin/env python3
"""The phone remote's cost, in the end-to-end desktop (Xvfb, PulseAudio null
sinks), one board, one run:

1. Tap to sound vs F5 to sound. F5: key_sound_probe presses it through XTest
   (as bench/key_to_sound_bench.py). Tap: the page in headless Chromium
   (tests/e2e/remote_phone.mjs) taps 段子笑声F5; the start is the moment the
   POST leaves the browser (the DevTools protocol's timestamp, CLOCK_MONOTONIC)
   and the end the onset key_sound_probe finds at the sink's monitor (its
   --key outside mode). Both on the loopback, F4 stopping between presses.
   Target: tap <= F5 + 15 ms (medians).
2. CPU at rest: the board's user + system time over REST seconds with the
   remote off, and again with it on and one page connected (the state stream
   open). Target: at most 0.1 % of a core more.

The secret is read from its file here (a benchmark, not a check of what the
dialog shows: tests/e2e/test_remote.py does that).

Usage: python3 bench/remote_tap_bench.py [BUILD_BIN_DIR]   (default build/bin)
Needs key_sound_probe, chromium, node and tests/e2e/node_modules (install-deps.sh all).
"""

import os
import re
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, os.pardir, "tests", "e2e")
sys.path.insert(0, E2E)
if len(sys.argv) > 1:
    os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[1])
import harness  # noqa: E402
from key_to_sound_bench import measure, median  # noqa: E402
from test_remote import Phone, missing_tools  # noqa: E402

PRESSES = int(os.environ.get("SB_BENCH_PRESSES", "9"))
REST = float(os.environ.get("SB_BENCH_REST", "30"))
CAPTION_F5 = "段子笑声F5"
TICKS = os.sysconf("SC_CLK_TCK")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def rest_cpu_percent(pid, seconds):
    before, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - before) / (time.monotonic() - t0)


def start_board(env, folder, config_home, on, port):
    with open(os.path.join(folder, "配置.ini"), "w", encoding="utf-8") as f:
        f.write("[远程]\n开启=%d\n端口=%d\n" % (1 if on else 0, port))
    prog = env.start_program(folder=folder, extra_env={"XDG_CONFIG_HOME": config_home})
    prog.wait_window().wait_viewable()
    return prog


def tap_delays(env, phone, presses):
    """Tap to onset in ms for each press, key_sound_probe in --key outside mode."""
    probe = subprocess.Popen(
        [os.path.join(harness.bin_dir(), "key_sound_probe"), "--source",
         env.default_sink + ".monitor", "--key", "outside", "--stop-key", "F4",
         "--presses", str(presses)],
        env=env.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    delays, leaving = [], None
    for line in probe.stdout:
        if line.startswith("go "):
            leaving = float(phone.ask("tap-timed " + CAPTION_F5))
        m = re.match(r"onset \d+: ([\d.]+)", line)
        if m:
            delays.append((float(m.group(1)) - leaving) * 1000)
    if probe.wait(60) != 0:
        raise harness.HarnessError("key_sound_probe: " + probe.stderr.read().strip())
    return delays


def main():
    missing = missing_tools()
    if missing:
        sys.exit("missing %s: bash scripts/install-deps.sh all" % ", ".join(missing))
    if not os.path.isfile(os.path.join(harness.bin_dir(), "key_sound_probe")):
        sys.exit("build the key_sound_probe target first")
    with harness.Environment() as env:
        port = free_port()
        folder = env.new_folder()
        config_home = os.path.join(env.root, "config")

        prog = start_board(env, folder, config_home, False, port)
        time.sleep(3)  # start-up settles
        cpu_off = rest_cpu_percent(prog.pid, REST)
        prog.stop()
        prog.wait_exit()

        prog = start_board(env, folder, config_home, True, port)
        secret_file = os.path.join(config_home, "qinglan-soundboard", "remote-secret")
        harness.wait_until(lambda: os.path.isfile(secret_file), 10, "the secret's file")
        with open(secret_file) as f:
            secret = f.read().strip()
        phone = Phone(env)
        try:
            phone.ask("open http://127.0.0.1:%d/#k=%s" % (port, secret))
            time.sleep(3)
            cpu_on = rest_cpu_percent(prog.pid, REST)
            f5 = measure(env, "F5")
            taps = tap_delays(env, phone, 1)  # warm-up
            taps = tap_delays(env, phone, PRESSES)
        finally:
            phone.close()
        prog.stop()

    f, t = median(f5), median(taps)
    print("sound at the sink monitor, median of %d (onset above -50 dBFS), loopback:" % PRESSES)
    print("  F5 (XTest press) %.1f ms; tap (request leaving Chromium) %.1f ms; "
          "tap - F5 %+.1f ms (target <= +15)" % (f, t, t - f))
    print("      F5  %s" % " ".join("%.0f" % d for d in f5))
    print("      tap %s" % " ".join("%.0f" % d for d in taps))
    print("CPU at rest over %.0f s: remote off %.3f %%, on with one page %.3f %% of a core; "
          "difference %+.3f %% (target <= +0.1)" % (REST, cpu_off, cpu_on, cpu_on - cpu_off))


if __name__ == "__main__":
    main()
