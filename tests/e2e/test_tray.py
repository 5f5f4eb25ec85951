#!/usr/bin/env python3
"""The tray icon: a left, right or double click on it hides or shows the
window (a double click three times over), a middle click does nothing, no
menu opens, and a window shown again is where it was."""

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

    def test_left_and_right_toggle_middle_does_not_and_the_window_comes_back_in_place(self):
        place = self.win.geometry()
        for button, name in ((1, "left"), (3, "right")):
            with self.subTest(button=name):
                self.click(button)
                self.win.wait_hidden()
                self.assertEqual(self.prog.windows(), [], "a menu or window opened")
                self.click(button)
                self.win.wait_viewable()
                self.assertEqual(self.win.geometry(), place)
        # Had the middle click toggled, the left click after it would show
        # the window again instead of hiding it.
        self.click(2)
        self.click(1)
        self.win.wait_hidden()
        self.click(1)
        self.win.wait_viewable()
        self.assertTrue(self.prog.running())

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

    def test_icon_stays_while_hidden_and_close_needs_it_shown(self):
        self.click()
        self.win.wait_hidden()
        self.assertIn(self.icon, self.env.tray_icons())
        self.click()
        self.win.wait_viewable()
        self.win.close()
        self.assertEqual(self.prog.wait_exit(), 0, self.prog.stderr())


class DoubleClickTest(harness.E2ETestCase):
    """Without a window manager every show and hide of the window reaches the
    X server as it is made, so the toggles can be counted one by one."""
    env_options = {"window_manager": False}

    def test_double_click_toggles_three_times(self):
        prog = self.start_program()
        win = prog.wait_window()
        win.wait_viewable()
        icon = prog.wait_tray_icon()
        log = os.path.join(self.env.root, "logs", "structure.txt")
        with open(log, "wb") as out:
            xev = self.env.spawn("xev", ["stdbuf", "-oL", "xev", "-id", str(win.id),
                                         "-event", "structure"], stdout=out)
        self.addCleanup(lambda: (xev.kill(), xev.wait()))

        def events():
            with open(log, errors="replace") as f:
                return [line.split()[0] for line in f if line[:1].isupper()]
        # xev is listening once a move of the window reaches it.
        tries = []

        def moved():
            tries.append(1)
            self.env.x("xdotool", "windowmove", str(win.id), "10", str(40 + len(tries) % 2))
            return "ConfigureNotify" in events()
        harness.wait_until(moved, 10, "xev to listen", 0.2)
        time.sleep(APART)  # apart from the clicks before
        icon.click(5, 5, 1, repeat=2)
        win.wait_hidden()

        def maps():
            return [e for e in events() if e in ("MapNotify", "UnmapNotify")]
        # Hidden, shown, hidden; one toggle would unmap it once.
        harness.wait_until(lambda: len(maps()) >= 3, 10, "three toggles")
        self.assertEqual(maps()[:3], ["UnmapNotify", "MapNotify", "UnmapNotify"], maps())


if __name__ == "__main__":
    harness.main()
