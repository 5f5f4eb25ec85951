#!/usr/bin/env python3
"""The tray icon: every kind of click on it hides or shows the window, no menu
opens, and a window shown again is where it was."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


# Two clicks closer than this are one double-click (Qt's default interval is
# 400 ms): single clicks are kept this far apart.
APART = 0.7


class TrayTest(harness.E2ETestCase):

    def click(self, button=1, repeat=1):
        time.sleep(APART)
        self.icon.click(5, 5, button, repeat=repeat)

    def setUp(self):
        self.prog = self.start_program()
        self.win = self.prog.wait_window()
        self.win.wait_viewable()
        self.icon = self.prog.wait_tray_icon()

    def test_each_button_toggles_and_the_window_comes_back_in_place(self):
        place = self.win.geometry()
        for button, name in ((1, "left"), (3, "right"), (2, "middle")):
            with self.subTest(button=name):
                self.click(button)
                self.win.wait_hidden()
                self.assertEqual(self.prog.windows(), [], "a menu or window opened")
                self.click(button)
                self.win.wait_viewable()
                self.assertEqual(self.win.geometry(), place)
        self.assertTrue(self.prog.running())

    def test_double_click_ends_in_the_opposite_state(self):
        self.click(1, repeat=2)
        self.win.wait_hidden()
        self.click(1, repeat=2)
        self.win.wait_viewable()

    def wm_state(self):
        """"Normal", "Iconic", or "" when withdrawn (hidden) or gone."""
        out = self.env.x("xprop", "-id", str(self.win.id), "WM_STATE", check=False)
        for line in out.splitlines():
            if "window state:" in line:
                return line.split(":", 1)[1].strip()
        return ""

    def test_a_window_hidden_while_minimised_comes_back_minimised(self):
        self.win.minimize()
        harness.wait_until(lambda: self.wm_state() == "Iconic", 10, "the window minimised")
        self.click()
        harness.wait_until(lambda: self.wm_state() in ("", "Withdrawn"), 10,
                           "the window withdrawn")
        self.click()
        harness.wait_until(lambda: self.wm_state() == "Iconic", 10,
                           "the window back as minimised (state %r)" % self.wm_state())
        self.assertFalse(self.win.is_viewable(), "the window came back restored")

    def test_tooltip_icon_stays_while_hidden_and_close_needs_it_shown(self):
        self.click()
        self.win.wait_hidden()
        self.assertIn(self.icon, self.env.tray_icons())
        self.click()
        self.win.wait_viewable()
        self.win.close()
        self.assertEqual(self.prog.wait_exit(), 0, self.prog.stderr())


if __name__ == "__main__":
    harness.main()
