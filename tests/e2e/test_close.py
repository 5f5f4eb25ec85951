#!/usr/bin/env python3
"""Closing the window: the engine is released first (a playing clip falls
silent before the window is gone), then the program ends with status 0,
whether or not anything played and whether or not a device ever opened. The
system's end signal takes the same path; a lost display ends the program
through its own exit with a word on stderr."""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BUTTON_1 = (42, 53)  # 按钮1: a clip of about 17 s


def write_settings(folder, text):
    with open(os.path.join(folder, "配置.ini"), "w", encoding="utf-8") as f:
        f.write(text)


class CloseTest(harness.E2ETestCase):

    def test_close_while_a_clip_plays_silences_it_before_the_window_goes(self):
        rec = self.env.record()
        self.addCleanup(rec.stop)
        prog = self.start_program()
        win = prog.wait_window()
        win.wait_viewable()
        t = rec.now()
        win.click(*BUTTON_1)
        rec.wait_sound(after=t)
        time.sleep(0.3)  # let the clip run; it lasts far longer than the test
        t_close = rec.now()
        win.close()
        harness.wait_until(lambda: not win.is_viewable(), 10, "the window to go", 0.005)
        t_gone = rec.now()
        quiet = rec.wait_silence(after=t_close)
        # The sound server's own buffer delays what the monitor hears a little.
        self.assertLess(quiet, t_gone + 0.15,
                        "still playing %.3f s after the window had gone" % (quiet - t_gone))
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())
        self.assertNotIn("配置.ini", prog.files())

    def test_close_ends_with_0_before_any_clip_and_after_a_failed_device(self):
        cases = {
            "nothing played": None,
            "no such device": "[设置]\n通道=99\n",
        }
        for name, settings in cases.items():
            with self.subTest(name):
                folder = self.env.new_folder()
                if settings is not None:
                    write_settings(folder, settings)
                prog = self.start_program(folder=folder)
                win = prog.wait_window()
                win.wait_viewable()
                if settings is not None:
                    win.click(*BUTTON_1)  # plays nothing: the engine never opened
                prog.wait_tray_icon()
                win.close()
                self.assertEqual(prog.wait_exit(), 0, prog.stderr())

    def test_the_end_signal_takes_the_close_path_shown_or_hidden(self):
        rec = self.env.record()
        self.addCleanup(rec.stop)
        # Shown, while a clip plays: silent at once, then status 0.
        prog = self.start_program()
        win = prog.wait_window()
        win.wait_viewable()
        t = rec.now()
        win.click(*BUTTON_1)
        rec.wait_sound(after=t)
        t_signal = rec.now()
        os.kill(prog.pid, signal.SIGTERM)
        quiet = rec.wait_silence(after=t_signal)
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())
        self.assertLess(quiet, t_signal + 0.3, "the clip played on after the signal")
        self.assertNotIn("配置.ini", prog.files())

        # Hidden by F10: the close path all the same.
        prog = self.start_program()
        win = prog.wait_window()
        win.wait_viewable()
        self.env.key_down("F10")
        try:
            win.wait_hidden()
        finally:
            self.env.key_up("F10")
        os.kill(prog.pid, signal.SIGTERM)
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())

    def test_a_lost_display_ends_the_program_through_its_own_exit(self):
        # A desktop of its own, whose X server this test ends.
        with harness.Environment(sinks=(), tray=False, window_manager=False) as env:
            prog = env.start_program()
            self.addCleanup(prog.stop)
            prog.wait_window()
            xvfb = [proc for name, proc in env._procs if name == "xvfb"][0]
            env._x.close()  # the harness's own connection must not see the loss
            env._x = None
            xvfb.kill()
            xvfb.wait()
            self.assertEqual(prog.wait_exit(), 1, prog.stderr())
            self.assertIn("the connection to the display was lost", prog.stderr())


if __name__ == "__main__":
    harness.main()
