#!/usr/bin/env python3
"""A board killed in the middle of a write, started again the same way, as
process 1 of a fresh process namespace each time (as in a container): the
next start runs normally and the next device pick is saved, whatever the
killed run left beside the program."""

import glob
import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BUTTON_1 = (42, 53)                 # 按钮1: a clip of about 17 s
DEVICE_LIST = (184, 354, 208, 20)   # 组合框1
SETTINGS = "配置.ini"
ENGINE = "bass.dll"
FATAL_TITLE = "错误"

LAUNCHER = """#!/bin/sh
# The board as process 1 of a process namespace of its own.
exec unshare --pid --fork --mount-proc --kill-child "$(dirname "$0")/%s"
""" % harness.PROGRAM_NAME


def pause_shim():
    return os.environ.get("SB_PAUSE_SHIM") or os.path.join(
        harness.bin_dir(), os.pardir, "tests", "e2e", "libsb_pause_before_rename.so")


def settings_text(folder):
    try:
        with open(os.path.join(folder, SETTINGS), encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def temporaries(folder, name):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "." + name + ".*")))


class RestartAfterKillTest(harness.E2ETestCase):

    def launch(self, folder, extra_env=None):
        """Starts the board in `folder` through the launcher."""
        launcher = os.path.join(self.env.root, "as-process-1")
        if not os.path.exists(launcher):
            with open(launcher, "w") as f:
                f.write(LAUNCHER)
            os.chmod(launcher, 0o755)
        if not os.path.exists(os.path.join(folder, harness.PROGRAM_NAME)):
            shutil.copy2(harness.program_path(), folder)
        prog = self.start_program(exe=launcher, folder=folder, extra_env=extra_env)
        # Its windows carry the process id it has in its namespace.
        prog.launcher_pid, prog.pid = prog.pid, 1
        return prog

    def start_as_process_1(self, folder, extra_env=None):
        """Starts the board and returns it with its main window, shown."""
        prog = self.launch(folder, extra_env)
        win = prog.wait_window()
        self.assertNotIn(FATAL_TITLE, win.title(), prog.stderr())
        win.wait_viewable()
        return prog, win

    def board_pid(self, prog):
        """The board's process id as this test sees it: the launcher's child."""
        def child():
            path = "/proc/%d/task/%d/children" % (prog.launcher_pid, prog.launcher_pid)
            with open(path) as f:
                pids = f.read().split()
            return int(pids[0]) if pids else None
        return harness.wait_until(child, 10, "the board under its launcher")

    def kill_while_writing(self, folder, file_name, action=None):
        """Starts the board held just before `file_name` is moved into place,
        runs `action` (which leads to that write) and kills the board there."""
        mark = os.path.join(self.env.new_folder("mark"), "held")
        env = {"LD_PRELOAD": pause_shim(), "SB_PAUSE_BEFORE_RENAME_TO": file_name,
               "SB_PAUSE_MARK": mark}
        if action is None:
            prog = self.launch(folder, env)  # the write comes during start-up
        else:
            prog, win = self.start_as_process_1(folder, env)
            action(win)
        harness.wait_until(lambda: os.path.exists(mark), 15,
                           "the board to reach the move of %s into place" % file_name)
        os.kill(self.board_pid(prog), signal.SIGKILL)
        prog.wait_exit()
        left = temporaries(folder, file_name)
        self.assertTrue(left, "the killed write left no temporary: %r" % prog.files())
        self.assertFalse(os.path.exists(os.path.join(folder, file_name)))
        return left

    def pick(self, win, position):
        """Opens the device list and confirms the item at `position`."""
        x0, y0, w, h = DEVICE_LIST
        win.click(x0 + w // 2, y0 + h // 2)
        time.sleep(0.5)  # the popup opens through the event loop; keys go to it
        self.env.key_hold("Home")
        for _ in range(position):
            self.env.key_hold("Down")
        self.env.key_hold("Return")

    def close(self, prog, win):
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())

    def test_killed_in_the_middle_of_a_device_pick_the_next_start_saves_the_next_pick(self):
        folder = self.env.new_folder()
        # An earlier run put the engine beside the board, so that the pick is
        # the killed run's first write, as the next run's will be.
        prog, win = self.start_as_process_1(folder)
        self.close(prog, win)
        left = self.kill_while_writing(folder, SETTINGS, action=lambda win: self.pick(win, 1))

        prog, win = self.start_as_process_1(folder)
        self.pick(win, 2)
        stored = "通道=1,output=%s\n" % self.env.sinks[1]  # the third item, by name
        harness.wait_until(lambda: stored in (settings_text(folder) or ""), 10,
                           "%r saved (left by the killed run: %r)" % (stored, left))
        self.assertEqual(temporaries(folder, SETTINGS), [], "leftovers stayed")
        self.close(prog, win)

        # And the start after that opens the saved device.
        prog, win = self.start_as_process_1(folder)
        self.close(prog, win)
        self.assertIn(stored, settings_text(folder))

    def test_killed_while_writing_the_engine_the_next_start_plays(self):
        folder = self.env.new_folder()
        left = self.kill_while_writing(folder, ENGINE)

        rec = self.env.record()
        self.addCleanup(rec.stop)
        prog, win = self.start_as_process_1(folder)
        t = rec.now()
        win.click(*BUTTON_1)
        rec.wait_sound(after=t)
        self.assertTrue(os.path.exists(os.path.join(folder, ENGINE)))
        self.assertEqual(temporaries(folder, ENGINE), [],
                         "leftovers stayed (left by the killed run: %r)" % left)
        self.close(prog, win)


if __name__ == "__main__":
    harness.main()
