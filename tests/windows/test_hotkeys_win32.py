#!/usr/bin/env python3
"""The Windows keyboard snapshot under Wine on the private desktop: with a
window of ours focused, F5 pressed through XTest is seen down and up by
GetAsyncKeyState, and the registry fires its bound handler once per press,
however long the key is held (the registry is the Linux one). Under Wine the
keys are seen only while a Wine window has the focus; on Windows they are
seen whichever program has it.

Needs SB_WINE_RUN (the emulator wrapper) and SB_HOTKEY_PROBE
(hotkey_probe.exe); run by CTest in the Windows build. Wine runs in a prefix
of its own (SB_WINEPREFIX), whose server is ended after the test, so that no
Wine process outlives this desktop."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
import harness  # noqa: E402

PREFIX = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                      "qinglan-wine-desktop")


class WindowsHotkeys(harness.E2ETestCase):
    env_options = {"sinks": (), "tray": False}

    def tearDown(self):
        env = dict(self.env.env, WINEPREFIX=PREFIX)
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=30)

    def lines(self, prog):
        return prog.stdout().splitlines()

    def wait_line(self, prog, line, count=1, timeout=20):
        harness.wait_until(lambda: self.lines(prog).count(line) >= count or not prog.running(),
                           timeout, "%r %d times from the probe" % (line, count))
        self.assertGreaterEqual(self.lines(prog).count(line), count,
                                "probe ended: %s" % prog.stderr())

    def test_f5_seen_and_fired_once_per_press(self):
        prog = self.start_program(os.environ["SB_WINE_RUN"], args=(os.environ["SB_HOTKEY_PROBE"],),
                                  copy=False, extra_env={"SB_WINEPREFIX": PREFIX})
        self.wait_line(prog, "ready", timeout=120)  # a new prefix takes a while
        window = harness.wait_until(
            lambda: self.env.x("xdotool", "search", "--name", "^hotkey probe$",
                               check=False).split(),
            20, "the probe's window")[0]
        self.env.x("xdotool", "windowactivate", "--sync", window)
        fired = "fired 1000001"
        for press in (1, 2):
            self.env.key_down("F5")
            try:
                self.wait_line(prog, "down", press)
                time.sleep(0.3)  # held across some 30 polls
            finally:
                self.env.key_up("F5")
            self.wait_line(prog, "up", press)
            self.wait_line(prog, fired, press)
            self.assertEqual(self.lines(prog).count(fired), press, self.lines(prog))
            time.sleep(0.2)  # up well past the time a release takes to settle


if __name__ == "__main__":
    harness.main()
