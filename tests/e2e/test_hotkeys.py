#!/usr/bin/env python3
"""Global hotkeys of the real program: keys held through XTest, sound recorded
on the default sink. Polling sees a key only while it is down across a tick,
and a busy machine can hold the program's ticks back: a key that must act is
held until its effect is seen, and released keys stay up a while.
A clip is recognised by the shape of its first half second (loudness and
zero crossings per 20 ms) against the six hotkey clips decoded with sox."""

import array
import math
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

RATE = 48000
BLOCK = RATE // 50          # 20 ms
SPAN = 25                   # blocks compared: 0.5 s
ONSET = 0.03 * 32768        # first sample this loud starts a clip
QUIET = 0.005
NOTHING = 0.02              # below what any clip plays at (the level wait_sound waits for)
HOLD = 0.3                  # a press that must do nothing: many ticks long
GAP = 0.3                   # a released key stays up across ticks before it is pressed again

# key -> the button whose click handler it runs
CLIP_KEYS = {"F5": 1, "F6": 2, "F7": 3, "F8": 4, "F9": 5, "F3": 12}


def clip_samples(button):
    path = os.path.join(harness.REPO, "assets", "data", "clips", "clip_%d.mp3" % button)
    raw = subprocess.run(["sox", "-t", "mp3", path, "-t", "raw", "-r", str(RATE), "-c", "1",
                          "-e", "signed", "-b", "16", "-"],
                         capture_output=True, check=True, timeout=60).stdout
    return array.array("h", raw)


def fingerprint(samples):
    """Per 20 ms block from the onset: level in dB and zero-crossing rate."""
    start = next((i for i, s in enumerate(samples) if abs(s) >= ONSET), None)
    if start is None:
        return None
    blocks = []
    for b in range(SPAN):
        chunk = samples[start + b * BLOCK:start + (b + 1) * BLOCK]
        if len(chunk) < BLOCK:
            break
        rms = math.sqrt(sum(s * s for s in chunk) / len(chunk)) / 32768
        zc = sum(1 for a, c in zip(chunk, chunk[1:]) if (a < 0) != (c < 0)) / len(chunk)
        blocks.append((20 * math.log10(rms + 1e-4), zc))
    return blocks


def distance(a, b):
    """Mean difference, allowing the onsets to differ by up to two blocks."""
    best = float("inf")
    for shift in range(-2, 3):
        pairs = [(a[i], b[i + shift]) for i in range(len(a)) if 0 <= i + shift < len(b)]
        if len(pairs) < SPAN // 2:
            continue
        d = sum(abs(x[0] - y[0]) / 10 + abs(x[1] - y[1]) * 20 for x, y in pairs) / len(pairs)
        best = min(best, d)
    return best


class HotkeysTest(harness.E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.refs = {b: fingerprint(clip_samples(b)) for b in CLIP_KEYS.values()}

    def setUp(self):
        self.prog = self.start_program()
        self.win = self.prog.wait_window()
        self.win.wait_viewable()
        self.rec = self.env.record()
        self.addCleanup(self.rec.stop)

    def assert_clip(self, onset, button):
        """The clip heard from `onset` (recording time) is `button`'s, of the six."""
        enough = onset + (SPAN + 3) * BLOCK / RATE
        harness.wait_until(lambda: self.rec.now() > enough, 10, "half a second of the clip")
        got = fingerprint(self.rec.samples(max(0.0, onset - 0.04)))
        self.assertIsNotNone(got, "no clip heard")
        far = {b: round(distance(got, ref), 2) for b, ref in self.refs.items()}
        self.assertEqual(min(far, key=far.get), button, "distances by button: %s" % far)

    def press_and_hear(self, key):
        t = self.rec.now()
        return self.env.hold_until(key, lambda: self.rec.wait_sound(after=t, timeout=10))

    def stop_and_wait_quiet(self):
        # Longer than any pause inside a clip (F6's has one of 0.84 s).
        t = self.rec.now()
        return self.env.hold_until(
            "F4", lambda: self.rec.wait_silence(QUIET, hold=1.2, after=t, timeout=10))

    def test_clips_are_told_apart(self):
        # Otherwise recognising the clip below would prove nothing.
        for b, ref in self.refs.items():
            near = sorted(self.refs, key=lambda o: distance(ref, self.refs[o]))
            self.assertEqual(near[0], b)
            self.assertGreater(distance(ref, self.refs[near[1]]), 0.3, (b, near[1]))

    def test_each_key_plays_its_buttons_clip_and_f4_stops_it(self):
        for key, button in CLIP_KEYS.items():
            with self.subTest(key=key):
                onset = self.press_and_hear(key)
                try:
                    self.assert_clip(onset, button)
                finally:
                    quiet = self.stop_and_wait_quiet()
                self.assertGreater(quiet, onset)

    def test_held_key_plays_once_and_plays_again_after_release(self):
        # F9's clip lasts 1.7 s: held for 3 s it must end while still held,
        # not start over at each tick.
        t = self.rec.now()
        self.env.key_down("F9")
        try:
            onset = self.rec.wait_sound(after=t)
            ended = self.rec.wait_silence(QUIET, hold=0.3, after=onset, timeout=10)
            self.assertLess(ended - onset, 2.5)
            harness.wait_until(lambda: self.rec.now() > onset + 3.0, 10, "3 s of holding")
            self.assertLess(self.rec.peak_level(ended + 0.05), QUIET, "played again while held")
        finally:
            self.env.key_up("F9")
        time.sleep(GAP)
        onset = self.press_and_hear("F9")
        self.assert_clip(onset, 5)

    def test_a_press_with_a_modifier_plays_nothing(self):
        # Each case ends with a plain F9 as a marker: whatever the chord might
        # have started would be heard before it, and the clip heard is F9's.
        cases = [
            ("Ctrl+F5", lambda: self.env.key_hold("F5", HOLD, ("Control_L",))),
            ("Shift+F6", lambda: self.env.key_hold("F6", HOLD, ("Shift_R",))),
            ("Ctrl released while F5 held", self.ctrl_released_while_f5_held),
        ]
        for name, chord in cases:
            with self.subTest(chord=name):
                t = self.rec.now()
                chord()
                onset = self.press_and_hear("F9")
                try:
                    self.assertLess(self.rec.peak_level(t, onset - 0.04), NOTHING)
                    self.assert_clip(onset, 5)
                finally:
                    self.stop_and_wait_quiet()

    def ctrl_released_while_f5_held(self):
        self.env.key_down("Control_L")
        self.env.key_down("F5")
        time.sleep(HOLD)
        self.env.key_up("Control_L")
        time.sleep(HOLD)
        self.env.key_up("F5")
        time.sleep(GAP)

    def test_f10_hides_and_shows_the_window_and_keys_work_while_hidden(self):
        self.env.hold_until("F10", self.win.wait_hidden)
        onset = self.press_and_hear("F5")
        self.assert_clip(onset, 1)
        self.env.hold_until("F10", self.win.wait_viewable)

    def test_keys_act_while_another_application_has_the_focus_and_still_reach_it(self):
        log = os.path.join(self.env.root, "logs", "xev-keys.txt")
        with open(log, "wb") as out:
            xev = self.env.spawn("xev", ["xev", "-event", "keyboard"], stdout=out)
        self.addCleanup(lambda: (xev.kill(), xev.wait()))
        found = harness.wait_until(
            lambda: self.env.x("xdotool", "search", "--name", "^Event Tester$", check=False).split(),
            10, "xev's window")
        other = harness.Window(self.env, int(found[0]))
        other.activate()
        harness.wait_until(
            lambda: self.env.x("xdotool", "getactivewindow", check=False).strip() == str(other.id),
            10, "xev's window to have the focus")

        onset = self.press_and_hear("F5")
        self.assert_clip(onset, 1)
        # Observed, not taken: the focused application got the key as well.
        def xev_saw_f5():
            with open(log, errors="replace") as f:
                return "F5)" in f.read()
        harness.wait_until(xev_saw_f5, 10, "F5 in xev's output")


if __name__ == "__main__":
    harness.main()
