#!/usr/bin/env python3
"""The Windows engine DLL under Wine on the private desktop's sound server:
Wine's audio reaches PulseAudio, SDL's Windows driver lists the null sinks by
their descriptions, and a fixture played on the device chosen by number is
heard on that sink's monitor at its pitch and length, and nothing on the
other sink. Each sink is chosen once, so that the default cannot pass for a
choice.

Needs SB_WINE_RUN (the emulator wrapper) and SB_ENGINE_PLAY (engine_play.exe
beside bass.dll); run by CTest in the Windows build."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
import harness  # noqa: E402

FIXTURE = os.path.join(REPO, "tests", "engine", "fixtures", "mpeg1_44100_mono_cbr.mp3")
PITCH_HZ, SECONDS = 880.0, 0.3986   # from the fixtures' manifest
QUIET = 0.005


class WindowsEngineSinks(harness.E2ETestCase):
    env_options = {"tray": False, "window_manager": False}

    def engine_play(self, *args, timeout=120):
        done = subprocess.run([os.environ["SB_WINE_RUN"], os.environ["SB_ENGINE_PLAY"]]
                              + list(args), env=self.env.env, capture_output=True, text=True,
                              timeout=timeout)
        self.assertEqual(done.returncode, 0, "engine_play %s: %s" % (args, done.stderr))
        return done.stdout

    def devices(self):
        names = {}
        for line in self.engine_play("list").splitlines():
            number, name = line.split("\t", 1)
            names[name.strip()] = int(number)
        return names

    def test_fixture_reaches_only_the_sink_chosen_by_number(self):
        names = self.devices()
        for sink in self.env.sinks:
            self.assertIn(sink, names, "SDL's Windows driver lists %s" % names)
        for sink in reversed(self.env.sinks):  # the second sink first: not the default
            with self.subTest(sink=sink):
                recs = {s: self.env.record(s) for s in self.env.sinks}
                try:
                    marks = {s: r.now() for s, r in recs.items()}
                    self.engine_play("play", str(names[sink]), FIXTURE, "1.5")
                    rec = recs[sink]
                    start = rec.wait_sound(after=marks[sink])
                    end = rec.wait_silence(after=start)
                    self.assertAlmostEqual(end - start, SECONDS, delta=0.06)
                    middle = (start + 0.1, end - 0.1)
                    self.assertAlmostEqual(rec.frequency(*middle), PITCH_HZ, delta=PITCH_HZ * 0.02)
                    for other, r in recs.items():
                        if other != sink:
                            self.assertLess(r.peak_level(marks[other], r.now()), QUIET,
                                            "the clip also played on %s" % other)
                finally:
                    for r in recs.values():
                        r.stop()


if __name__ == "__main__":
    harness.main()
