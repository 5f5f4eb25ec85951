#!/usr/bin/env python3
"""Output devices and the settings file across runs, with two null sinks:
the first start opens the default output and writes nothing, a pick is stored
and reopened on the next start on the chosen sink only, a stored number beyond
the list plays nothing until the user picks, switching silences a playing
clip, and an engine library already beside the program is left as it was."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BUTTON_1 = (42, 53)                 # 按钮1: a clip of about 17 s
DEVICE_LIST = (184, 354, 208, 20)   # 组合框1
QUIET = 0.005
NOTHING_HEARD_FOR = 2.0             # how long "plays nothing" is listened for

ENGINE_NAMES = r"""
import ctypes, sys
class DeviceInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("driver", ctypes.c_char_p), ("flags", ctypes.c_uint32)]
lib = ctypes.CDLL(sys.argv[1])
for n in range(1, 129):
    info = DeviceInfo()
    if lib.BASS_GetDeviceInfo(ctypes.c_uint32(n), ctypes.byref(info)):
        print("%d\t%s" % (n, info.name.decode("utf-8", "replace")))
"""


def engine_path():
    return os.environ.get("SB_ENGINE") or os.path.join(harness.bin_dir(), os.pardir, "engine",
                                                       "bass.dll")


def settings_text(folder):
    try:
        with open(os.path.join(folder, "配置.ini"), encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


class DevicesTest(harness.E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        out = subprocess.run([sys.executable, "-c", ENGINE_NAMES, engine_path()],
                             env=cls.env.env, capture_output=True, text=True, timeout=60,
                             check=True).stdout
        cls.names = {int(n): name for n, name in
                     (line.split("\t", 1) for line in out.splitlines())}

    def setUp(self):
        self.rec = {sink: self.env.record(sink=sink) for sink in self.env.sinks}
        for r in self.rec.values():
            self.addCleanup(r.stop)

    # ---- helpers ------------------------------------------------------------

    def start(self, folder):
        prog = self.start_program(folder=folder)
        win = prog.wait_window()
        win.wait_viewable()
        return prog, win

    def device_list_picture(self, win):
        """The pixels of 组合框1 as it shows its current item."""
        x0, y0, w, h = DEVICE_LIST
        args = ["import", "-window", str(win.id), "-crop", "%dx%d+%d+%d" % (w, h, x0, y0),
                "+repage", "-depth", "8", "rgb:-"]
        grabs = []

        def settled():
            # A window just mapped may not be drawn yet: wait for two equal,
            # non-blank grabs.
            grabs.append(subprocess.run(args, env=self.env.env, capture_output=True,
                                        timeout=30, check=True).stdout)
            return (len(grabs) > 1 and grabs[-1] == grabs[-2] and grabs[-1].strip(b"\0")
                    and grabs[-1])
        return harness.wait_until(settled, 15, "组合框1 drawn", 0.2)

    def pick(self, win, position):
        """Opens the list and confirms the item at `position`, as a user does."""
        x0, y0, w, h = DEVICE_LIST
        win.click(x0 + w // 2, y0 + h // 2)
        time.sleep(0.5)  # the popup opens through the event loop; keys go to it
        self.env.key_hold("Home")
        for _ in range(position):
            self.env.key_hold("Down")
        self.env.key_hold("Return")

    def marks(self):
        return {sink: r.now() for sink, r in self.rec.items()}

    def play_and_hear(self, win, sink):
        """Clicks 按钮1; the clip must reach `sink` and no other sink."""
        t = self.marks()
        win.click(*BUTTON_1)
        heard = self.rec[sink].wait_sound(after=t[sink])
        for other, r in self.rec.items():
            if other != sink:
                level = r.peak_level(t[other], r.now())
                self.assertLess(level, QUIET, "the clip also played on %s" % other)
        return heard

    def hear_nothing(self, win):
        t = self.marks()
        win.click(*BUTTON_1)
        time.sleep(NOTHING_HEARD_FOR)  # absence can only be listened for
        for sink, r in self.rec.items():
            self.assertLess(r.peak_level(t[sink], r.now()), QUIET, "a clip played on %s" % sink)

    def close(self, prog, win):
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())

    # ---- tests ----------------------------------------------------------------

    def test_pick_is_stored_reopened_and_a_stale_number_plays_nothing(self):
        self.assertEqual(len(self.names), 3, "devices seen by the engine: %r" % self.names)
        third_sink = self.names[3]
        self.assertIn(third_sink, self.env.sinks, "device 3 is no sink: %r" % self.names)
        default = self.env.default_sink
        folder = self.env.new_folder()

        # First start: the default output, the first item, no settings file.
        prog, win = self.start(folder)
        first_item = self.device_list_picture(win)
        self.play_and_hear(win, default)
        self.assertIsNone(settings_text(folder), "the first start wrote settings")
        # Picking the third item while the clip plays silences it and stores 3.
        t = self.rec[default].now()
        self.pick(win, 2)
        harness.wait_until(lambda: settings_text(folder) is not None, 10, "配置.ini")
        self.assertIn("通道=3", settings_text(folder))
        self.assertIn("[设置]", settings_text(folder))
        self.rec[default].wait_silence(after=t, timeout=5)
        self.close(prog, win)

        # Next start: device 3 and the third item.
        prog, win = self.start(folder)
        third_item = self.device_list_picture(win)
        self.assertNotEqual(third_item, first_item, "the list still shows the first item")
        self.play_and_hear(win, third_sink)
        self.close(prog, win)

        # A number beyond the list: the last (third) item shows, nothing plays
        # until the user picks an item.
        with open(os.path.join(folder, "配置.ini"), "w", encoding="utf-8") as f:
            f.write("[设置]\n通道=9\n")
        prog, win = self.start(folder)
        self.assertEqual(self.device_list_picture(win), third_item)
        self.hear_nothing(win)
        self.pick(win, 0)
        harness.wait_until(lambda: "通道=1" in (settings_text(folder) or ""), 10,
                           "通道=1 in 配置.ini")
        self.play_and_hear(win, default)
        self.close(prog, win)

    def test_engine_library_beside_the_program_is_left_as_it_was(self):
        folder = self.env.new_folder()
        with open(engine_path(), "rb") as f:
            library = f.read() + b"\0left as it was\0"  # still loads; no copy of ours
        path = os.path.join(folder, "bass.dll")
        with open(path, "wb") as f:
            f.write(library)
        os.chmod(path, 0o640)
        prog, win = self.start(folder)
        self.play_and_hear(win, self.env.default_sink)
        self.close(prog, win)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), library)
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o640)


if __name__ == "__main__":
    harness.main()
