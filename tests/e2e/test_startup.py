#!/usr/bin/env python3
"""Start-up and the fatal-error box: with our own engine out of reach too (its
per-user file a folder), an engine file beside the program that is no
library, or a library lacking one function, ends the program with the box
(its title read from the window, its text from stderr) and status 255."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BUTTON_1 = (42, 53)  # centre of 按钮1 on the first page, inside the window
FATAL_TEXT = ("运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“bass.dll”中的输出命令“%s”\r\n")


def partial_engine():
    """The binding tests' stand-in engine that lacks BASS_StreamFree."""
    path = os.path.join(harness.bin_dir(), os.pardir, "tests", "engine_binding_probe",
                        "partial", "bass.dll")
    if not os.path.isfile(path):
        raise harness.HarnessError("no partial engine at %s (build the audio tests)" % path)
    return path


class StartupTest(harness.E2ETestCase):

    def without_own_engine(self):
        """The variables that put the per-user engine folder where our own
        engine cannot be written or loaded: its bass.dll is a folder."""
        data = self.env.new_folder("data")
        os.makedirs(os.path.join(data, "qinglan-soundboard", "bass.dll"))
        return {"XDG_DATA_HOME": data}

    def dismiss_box(self, prog, function):
        box = prog.wait_window(title="错误")
        # Raw bytes: the text's line ends are CR LF, which a text read would fold.
        expected = (FATAL_TEXT % function).encode("utf-8")

        def raw_stderr():
            with open(prog.stderr_path, "rb") as f:
                return f.read()
        harness.wait_until(lambda: expected in raw_stderr(), 10, "the fatal text on stderr")
        box.activate()
        self.env.key_hold("Return")
        self.assertEqual(prog.wait_exit(), 255, prog.stderr())

    def test_engine_file_that_is_no_library_fails_at_the_first_engine_call(self):
        folder = self.env.new_folder()
        junk = b"this is no library\n" * 10
        with open(os.path.join(folder, "bass.dll"), "wb") as f:
            f.write(junk)
        prog = self.start_program(folder=folder, extra_env=self.without_own_engine())
        # The window shows only once its creation sequence has finished: the
        # box stands alone.
        prog.wait_window(title="错误")
        self.assertEqual([w.title() for w in prog.windows()], ["错误"])
        self.dismiss_box(prog, "BASS_GetDeviceInfo")
        with open(os.path.join(folder, "bass.dll"), "rb") as f:
            self.assertEqual(f.read(), junk, "the file beside the program was replaced")
        self.assertNotIn("配置.ini", prog.files())

    def test_missing_function_fails_at_its_first_call_from_a_click_or_a_hotkey(self):
        # A hotkey runs on its own thread: the box must still come up and end
        # the program, not hang it.
        for trigger in ("click", "F5"):
            with self.subTest(trigger=trigger):
                folder = self.env.new_folder()
                shutil.copy(partial_engine(), os.path.join(folder, "bass.dll"))
                prog = self.start_program(folder=folder, extra_env=self.without_own_engine())
                win = prog.wait_window()
                win.wait_viewable()
                self.assertTrue(prog.running())
                if trigger == "click":
                    win.click(*BUTTON_1)
                    self.dismiss_box(prog, "BASS_StreamFree")
                    continue
                # Held until the box is up: a busy machine can starve a
                # short hold of every poll. A held key fires once.
                self.env.key_down("F5")
                try:
                    self.dismiss_box(prog, "BASS_StreamFree")
                finally:
                    self.env.key_up("F5")

    def test_no_display_at_all_reports_the_window_failure_on_stderr(self):
        env = {k: v for k, v in self.env.env.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        folder = self.env.new_folder()
        exe = shutil.copy(harness.program_path(), folder)
        done = subprocess.run([exe], env=env, cwd=folder, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 255, done.stderr)
        self.assertTrue(done.stderr.endswith(
            "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n".encode("utf-8")), done.stderr)
        self.assertEqual(os.listdir(folder), [os.path.basename(exe)], "something was written")


if __name__ == "__main__":
    harness.main()
