#!/usr/bin/env python3
"""A desktop without a tray host: when the keys are seen only while the board
has the focus (a Wayland session that falls back to X11 through XWayland),
F10 minimises the window instead of hiding it, so that it can always come
back, and the window says why F10 works only with the focus. With keys seen
everywhere, F10 still hides and shows it, and nothing is said."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# The keys through X11 in a Wayland session (XWayland): seen only while the
# board has the focus, as the board judges it.
FOCUS_ONLY = {"XDG_SESSION_TYPE": "wayland", "SB_KEYBOARD_SOURCE": "x11"}
FOCUS_ONLY_NOTE = "work only while the board's window has the focus"


class NoWayBackTest(harness.E2ETestCase):
    env_options = {"tray": False}

    def start_board(self, extra_env=None):
        prog = self.start_program(extra_env=extra_env)
        win = prog.wait_window()
        win.wait_viewable()
        win.activate()
        harness.wait_until(
            lambda: self.env.x("xdotool", "getactivewindow", check=False).strip() == str(win.id),
            10, "the board to have the focus")
        return prog, win

    def wm_state(self, win):
        """"Normal", "Iconic", or "" when withdrawn (hidden) or gone."""
        out = self.env.x("xprop", "-id", str(win.id), "WM_STATE", check=False)
        for line in out.splitlines():
            if "window state:" in line:
                return line.split(":", 1)[1].strip()
        return ""

    def press_f10_until(self, win, state):
        self.env.key_down("F10")
        try:
            harness.wait_until(lambda: self.wm_state(win) == state, 10,
                               "the window %s (now %r)" % (state, self.wm_state(win)))
        finally:
            self.env.key_up("F10")
            time.sleep(0.1)  # a poll sees it up before the next press

    def test_with_keys_seen_only_with_the_focus_f10_minimises_and_the_window_says_why(self):
        self.assertEqual(self.env.tray_owner(), 0, "a tray host is running")
        global_prog, global_win = self.start_board()
        plain_height = global_win.geometry()[3]
        global_win.close()
        self.assertEqual(global_prog.wait_exit(), 0, global_prog.stderr())

        prog, win = self.start_board(FOCUS_ONLY)
        prog.wait_stderr(FOCUS_ONLY_NOTE)
        # The notice is a line under the controls: the window grows by it.
        harness.wait_until(lambda: win.geometry()[3] > plain_height, 10,
                           "the notice in the window")
        self.press_f10_until(win, "Iconic")
        self.assertTrue(prog.running())
        # Back from the taskbar, as the user would bring it.
        win.activate()
        harness.wait_until(lambda: self.wm_state(win) == "Normal", 10, "the window restored")
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())

    def test_with_keys_seen_everywhere_f10_hides_and_shows(self):
        prog, win = self.start_board()
        self.press_f10_until(win, "")
        self.press_f10_until(win, "Normal")
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())


if __name__ == "__main__":
    harness.main()
