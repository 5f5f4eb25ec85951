#!/usr/bin/env python3
"""The headless environment itself: sound sent through SDL to one sink is
heard on that sink only, two environments do not hear each other, and a
program's window can be found and closed like a desktop's close box."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

QUIET = 0.005   # the keepalive streams are digital silence: nothing comes near this
LOUD = 0.1      # the tone's RMS is about 0.35


def tone_player():
    return os.environ.get("SB_TONE") or os.path.join(harness.bin_dir(), "sb_sdl_tone")


class EnvironmentTest(harness.E2ETestCase):

    def play_tone(self, env, device, freq, ms=600):
        done = subprocess.run([tone_player(), device, str(freq), str(ms)], env=env.env,
                              capture_output=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def test_sdl_lists_both_sinks(self):
        names = subprocess.run([tone_player(), "--list"], env=self.env.env, capture_output=True,
                               timeout=30, check=True).stdout.decode().split("\n")
        for sink in harness.SINKS:
            self.assertIn(sink, names)

    def test_tone_reaches_only_its_sink(self):
        # (SDL device name, sink that must hear it, frequency); "" is SDL's default.
        cases = [("sb_sink_a", "sb_sink_a", 440),
                 ("sb_sink_b", "sb_sink_b", 660),
                 ("", "sb_sink_a", 550)]
        for device, heard_on, freq in cases:
            with self.subTest(device=device or "(default)"):
                recs = {s: self.env.record(s) for s in harness.SINKS}
                try:
                    self.play_tone(self.env, device, freq)
                    rec = recs[heard_on]
                    start = rec.wait_sound(LOUD)
                    end = rec.wait_silence(QUIET, after=start)
                    self.assertGreater(end - start, 0.4)
                    # Which of the three tones it is: an underrun on a loaded
                    # machine breaks a tone's waveform, not which pitch leads.
                    level = rec.tone_level(freq, start + 0.05, end - 0.05)
                    for _, _, other_freq in cases:
                        if other_freq != freq:
                            self.assertGreater(
                                level, 4 * rec.tone_level(other_freq, start + 0.05, end - 0.05),
                                f"{freq} Hz does not lead {other_freq} Hz")
                    for other, orec in recs.items():
                        if other != heard_on:
                            # The tone is over on its sink; everything it could
                            # have leaked elsewhere is recorded by now.
                            self.assertLess(orec.peak_level(), QUIET, other)
                finally:
                    for r in recs.values():
                        r.stop()

    def test_two_environments_are_private(self):
        with harness.Environment(tray=False, window_manager=False) as other:
            self.assertNotEqual(other.display, self.env.display)
            self.assertNotEqual(other.env["PULSE_SERVER"], self.env.env["PULSE_SERVER"])
            with self.env.record() as mine, other.record() as theirs:
                self.play_tone(other, "", 440)
                theirs.wait_sound(LOUD)
                theirs.wait_silence(QUIET, after=theirs.wait_sound(LOUD))
                self.assertLess(mine.peak_level(), QUIET)

    def test_program_window_closes_like_close_box(self):
        prog = self.start_program()
        win = prog.wait_window()
        win.wait_viewable()
        self.assertNotEqual(prog.folder, os.path.dirname(harness.program_path()))
        x, y, w, h = win.geometry()
        self.assertGreater(w * h, 0)
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())
        win.wait_hidden()


if __name__ == "__main__":
    harness.main()
