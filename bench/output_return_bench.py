#!/usr/bin/env python3
"""Time from an output's return to sound on it, for the board at the
end-to-end desktop's PulseAudio: the board's pick (a null sink of its own,
stored by name) is unloaded while a clip plays, the board goes on on the
default output, and the sink is loaded again. Per run, from the load's
answer to:

- stream on it: the board's stream is on the returned sink (the engine
  moves the playing clip back by itself);
- notice gone: the window's notice line has gone (the device list follows
  the listing about once a second).

A null sink just loaded delivers nothing to its monitor for about 2 s,
whoever plays, so the stream on the server, not the monitor, is timed.
Usage: python3 bench/output_return_bench.py [BUILD_BIN_DIR] [RUNS]
"""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
if len(sys.argv) > 1:
    os.environ["SB_BIN_DIR"] = os.path.abspath(sys.argv[1])
import harness  # noqa: E402

RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
BUTTON_1 = (42, 53)   # a clip of about 17 s
FORM_HEIGHT = 490     # the window without a notice line
SINK = "sb_return"


def pactl(env, *args):
    return subprocess.run(["pactl"] + list(args), env=env.env, capture_output=True, text=True,
                          timeout=20, check=True).stdout


def board_sinks(env, pid):
    return [s["sink"] for s in env.sink_inputs() if s.get("pid") == pid]


def main():
    stream, notice = [], []
    with harness.Environment() as env:
        pactl(env, "load-module", "module-null-source", "source_name=sb_quiet")
        pactl(env, "set-default-source", "sb_quiet")
        load = ["load-module", "module-null-sink", "sink_name=" + SINK,
                "sink_properties=device.description=" + SINK]
        module = pactl(env, *load).strip()
        folder = env.new_folder()
        with open(os.path.join(folder, "配置.ini"), "w", encoding="utf-8") as f:
            f.write("[设置]\n通道=1,output=%s\n" % SINK)
        prog = env.start_program(folder=folder)
        win = prog.wait_window()
        win.wait_viewable()
        for _ in range(RUNS):
            win.click(*BUTTON_1)
            harness.wait_until(lambda: SINK in board_sinks(env, prog.pid), 10, "the clip on it")
            pactl(env, "unload-module", module)
            harness.wait_until(lambda: win.geometry()[3] > FORM_HEIGHT, 10, "the notice")
            harness.wait_until(lambda: env.default_sink in board_sinks(env, prog.pid), 10,
                               "the clip on the default output")
            module = pactl(env, *load).strip()
            back = time.monotonic()
            on_it = harness.wait_until(lambda: SINK in board_sinks(env, prog.pid) and
                                       time.monotonic(), 10, "the clip back on it", 0.005)
            gone = harness.wait_until(lambda: win.geometry()[3] == FORM_HEIGHT and
                                      time.monotonic(), 10, "the notice gone", 0.01)
            stream.append(on_it - back)
            notice.append(gone - back)
        win.close()
        prog.wait_exit()
    for what, values in (("stream on it", stream), ("notice gone", notice)):
        print("%-13s median %.2f s, worst %.2f s over %d runs"
              % (what, statistics.median(values), max(values), len(values)))


if __name__ == "__main__":
    main()
