#!/usr/bin/env python3
"""The Windows engine DLL under Wine on the private desktop's sound server:
Wine's audio reaches PulseAudio, SDL's Windows driver lists the null sinks by
their descriptions, and a fixture played on the device chosen by number is
heard on that sink's monitor at its pitch, and nothing on the other sink. Each sink is chosen once, so that the default cannot pass for a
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
PITCH_HZ = 880.0   # from the fixtures' manifest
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
                    # Its pitch, by the strength of 880 Hz against its
                    # neighbours (robust to a dropout of Wine's audio on a busy
                    # machine, which makes a length measured here unreliable:
                    # length is checked on SDL's disk driver).
                    level = rec.tone_level(PITCH_HZ, start, end)
                    others = max(rec.tone_level(f, start, end) for f in (440.0, 660.0, 1320.0))
                    self.assertGreater(level, 5 * others, "not the fixture's 880 Hz")
                    for other, r in recs.items():
                        if other != sink:
                            self.assertLess(r.peak_level(marks[other], r.now()), QUIET,
                                            "the clip also played on %s" % other)
                finally:
                    for r in recs.values():
                        r.stop()


if __name__ == "__main__":
    harness.main()
