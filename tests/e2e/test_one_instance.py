#!/usr/bin/env python3
"""One board per desktop session: a second start hands over to the first and
ends with 0; the first window comes back shown and in front, and a hotkey
plays one clip, from one process only."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402



class OneInstanceTest(harness.E2ETestCase):

    def test_second_start_shows_the_hidden_first_and_ends_with_0(self):
        with self.env.record() as rec:
            first = self.start_program()
            win = first.wait_window()
            win.wait_viewable()
            self.env.hold_until("F10", win.wait_hidden)

            # The same program again, as a second double-click starts it.
            second = self.start_program(first.path, copy=False)
            self.assertEqual(second.wait_exit(timeout=20), 0, second.stderr())
            win.wait_viewable()
            self.assertTrue(first.running(), first.stderr())

            t = rec.now()
            onset = self.env.hold_until("F5", lambda: rec.wait_sound(after=t, timeout=10))
            players = {s.get("pid") for s in self.env.sink_inputs()
                       if s.get("pid") in (first.pid, second.pid)}
            self.assertEqual(players, {first.pid}, "who plays to the sink")
            # F5's clip (button 1) lasts about 17 s: one copy keeps playing.
            self.assertGreater(rec.peak_level(onset, onset + 0.5), 0.02)

    def test_second_start_restores_the_minimised_first(self):
        first = self.start_program()
        win = first.wait_window()
        win.wait_viewable()
        win.minimize()
        win.wait_hidden()  # iconic: unmapped
        second = self.start_program(first.path, copy=False)
        self.assertEqual(second.wait_exit(timeout=20), 0, second.stderr())
        win.wait_viewable()

    def test_a_killed_board_leaves_nothing_that_stops_the_next(self):
        first = self.start_program()
        first.wait_window().wait_viewable()
        first.proc.kill()  # SIGKILL: no clean-up at all
        first.proc.wait(timeout=10)
        second = self.start_program(first.path, copy=False)
        second.wait_window().wait_viewable()
        self.assertTrue(second.running())


if __name__ == "__main__":
    harness.main()
