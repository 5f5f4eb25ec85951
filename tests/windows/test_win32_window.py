#!/usr/bin/env python3
"""Runs win32_window_test.exe (the Win32 window's controls driven by their
messages) under Wine on the private desktop: its windows need a display,
which the unit layer's Wine has not. The program's GoogleTest output is
shown when it fails.

Needs SB_WIN32_WINDOW_TEST (the program); run by CTest in the Windows build."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
import harness  # noqa: E402


class Win32Window(harness.E2ETestCase):
    env_options = {"sinks": (), "tray": False}

    def test_window_controls(self):
        prog = self.start_program(os.environ["SB_WIN32_WINDOW_TEST"], copy=False)
        status = prog.wait_exit(timeout=300)
        self.assertEqual(status, 0, "\n" + prog.stdout() + prog.stderr())
        self.assertIn("[  PASSED  ]", prog.stdout())


if __name__ == "__main__":
    harness.main()
