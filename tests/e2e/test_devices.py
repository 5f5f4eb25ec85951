#!/usr/bin/env python3
"""Output devices and the settings file across runs, with two null sinks:
the first start opens the default output and writes nothing, a pick is stored
by name and reopened on the next start on the chosen sink only, a stored
number beyond the list plays nothing until the user picks, switching silences
a playing clip, and an engine library already beside the program is left as
it was.

OutputsComeAndGoTest (PulseAudio) and OutputsComeAndGoPipeWireTest (PipeWire
with pipewire-pulse and WirePlumber): sinks loaded and unloaded while the
board runs. The
picked output unloaded plays on the default output with the notice line
shown; loaded again, it plays again and the notice goes. A sink loaded after
start is offered and can be picked. The outputs reordered between two runs:
the stored name plays. A stored name that is not there at start plays on
the default output with the notice until it is loaded. With the server
stopped the window still answers. The server's default source is a quiet null source of
its own, so that a recording of a monitor whose sink goes is moved there, not
onto another sink's monitor."""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BUTTON_1 = (42, 53)                 # 按钮1: a clip of about 17 s
STOP_BUTTON = (353, 251)            # 超级按钮1
DEVICE_LIST = (184, 354, 208, 20)   # 组合框1
QUIET = 0.005
NOTHING_HEARD_FOR = 2.0             # how long "plays nothing" is listened for
FORM_HEIGHT = 490                   # the window without a notice line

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


def engine_names(env):
    """The engine's device names in a process of their own, by number: [None,
    device 1, device 2, ...]."""
    out = subprocess.run([sys.executable, "-c", ENGINE_NAMES, engine_path()], env=env.env,
                         capture_output=True, text=True, timeout=60, check=True).stdout
    names = [None]
    for line in out.splitlines():
        number, name = line.split("\t", 1)
        assert int(number) == len(names), out
        names.append(name)
    return names


def settings_text(folder):
    try:
        with open(os.path.join(folder, "配置.ini"), encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


class BoardDevices(harness.E2ETestCase):
    """What both classes do with the board and its device list."""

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


class DevicesTest(BoardDevices):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.names = dict(enumerate(engine_names(cls.env)))
        del cls.names[0]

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
        # Picking the third item while the clip plays silences it and stores
        # it by name, after the number of the default output.
        t = self.rec[default].now()
        self.pick(win, 2)
        harness.wait_until(lambda: settings_text(folder) is not None, 10, "配置.ini")
        self.assertIn("通道=1,output=%s\n" % third_sink, settings_text(folder))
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


def pactl(env, *args):
    return subprocess.run(["pactl"] + list(args), env=env.env, capture_output=True, text=True,
                          timeout=20, check=True).stdout


class OutputsComeAndGoTest(BoardDevices):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A quiet default source: recordings of a monitor whose sink goes are
        # moved to it, never to a monitor that hears the board.
        if cls.env.sound_server == "pipewire":  # pipewire-pulse has no module-null-source
            pactl(cls.env, "load-module", "module-null-sink", "media.class=Audio/Source/Virtual",
                  "sink_name=sb_quiet", "channel_map=mono")
        else:
            pactl(cls.env, "load-module", "module-null-source", "source_name=sb_quiet")
        pactl(cls.env, "set-default-source", "sb_quiet")

    def setUp(self):
        self.rec = {}
        self.addCleanup(self.stop_recorders)

    def stop_recorders(self):
        for r in self.rec.values():
            r.stop()
        self.rec = {}

    # ---- the sound server -----------------------------------------------------

    def load_sink(self, sink, keep=False):
        """Loads a null sink named (and described) `sink`, with a silent
        stream that keeps it running; records its monitor. Unloaded after
        the test unless kept (one of the environment's own sinks)."""
        module = int(pactl(self.env, "load-module", "module-null-sink", "sink_name=" + sink,
                           "sink_properties=device.description=" + sink).strip())
        if not keep:
            self.addCleanup(lambda: subprocess.run(["pactl", "unload-module", str(module)],
                                                   env=self.env.env, capture_output=True))
        self.env.spawn("keepalive-%s-%d" % (sink, module),
                       ["pacat", "-d", sink, "--raw", "--latency-msec=20", "/dev/zero"])
        self.record(sink)
        return module

    def unload_sink(self, sink):
        for index, name, argument in self.env.modules():
            if name == "module-null-sink" and "sink_name=%s " % sink in argument + " ":
                pactl(self.env, "unload-module", str(index))
        harness.wait_until(lambda: sink not in pactl(self.env, "list", "short", "sinks"), 10,
                           "%s gone" % sink)
        if sink in self.rec:
            self.rec.pop(sink).stop()

    def record(self, sink):
        if sink in self.rec:
            self.rec.pop(sink).stop()
        self.rec[sink] = self.env.record(sink=sink, timeout=20)

    def assert_recordings_on_their_monitors(self):
        """Each recorder still reads its own sink's monitor (none was moved)."""
        sources = {}
        for line in pactl(self.env, "list", "short", "sources").splitlines():
            parts = line.split("\t")
            sources[parts[0]] = parts[1]
        on = []
        for line in pactl(self.env, "list", "source-outputs").splitlines():
            line = line.strip()
            if line.startswith("Source:"):
                on.append(sources.get(line.split(":", 1)[1].strip()))
        for sink in self.rec:
            self.assertIn(sink + ".monitor", on, "the recording of %s was moved" % sink)

    # ---- the board ------------------------------------------------------------

    def notice_shown(self, win):
        return win.geometry()[3] > FORM_HEIGHT

    def wait_notice(self, prog, win, shown, words=()):
        harness.wait_until(lambda: self.notice_shown(win) == shown, 10,
                           "the notice line %s" % ("shown" if shown else "gone"))
        for w in words:
            prog.wait_stderr(w)

    def wait_stored(self, folder, text):
        harness.wait_until(lambda: "通道=%s\n" % text in (settings_text(folder) or ""), 10,
                           "通道=%s in 配置.ini" % text)

    # ---- tests ----------------------------------------------------------------

    def test_picked_output_gone_plays_on_the_default_with_the_notice_and_back_without(self):
        default = self.env.default_sink
        for sink in self.env.sinks:
            self.record(sink)
        self.load_sink("sb_sink_c")
        folder = self.env.new_folder()
        prog, win = self.start(folder)
        self.pick(win, 3)  # Default, sb_sink_a, sb_sink_b, sb_sink_c
        self.wait_stored(folder, "1,output=sb_sink_c")
        self.play_and_hear(win, "sb_sink_c")
        self.assertFalse(self.notice_shown(win), prog.stderr())

        self.unload_sink("sb_sink_c")
        self.wait_notice(prog, win, True, ["所选输出“sb_sink_c”已断开，正在用默认输出播放"])
        win.click(*STOP_BUTTON)
        self.rec[default].wait_silence(after=self.rec[default].now())
        self.play_and_hear(win, default)
        self.assert_recordings_on_their_monitors()

        win.click(*STOP_BUTTON)
        loaded = time.monotonic()
        self.load_sink("sb_sink_c")
        self.wait_notice(prog, win, False)
        gone = time.monotonic() - loaded
        self.rec[default].wait_silence(after=self.rec[default].now())
        t = self.marks()
        win.click(*BUTTON_1)
        self.rec["sb_sink_c"].wait_sound(after=t["sb_sink_c"])
        heard = time.monotonic() - loaded
        self.assertLess(self.rec[default].peak_level(t[default], self.rec[default].now()), QUIET,
                        "the clip also played on the default output")
        self.assert_recordings_on_their_monitors()
        sys.stderr.write("output back: notice gone after %.2f s, a press heard on it after "
                         "%.2f s\n" % (gone, heard))
        self.assertEqual(settings_text(folder).count("通道="), 1)
        self.close(prog, win)

    def test_a_stored_name_that_is_not_there_plays_on_the_default_until_it_comes(self):
        default = self.env.default_sink
        for sink in self.env.sinks:
            self.record(sink)
        folder = self.env.new_folder()
        with open(os.path.join(folder, "配置.ini"), "w", encoding="utf-8") as f:
            f.write("[设置]\n通道=1,output=sb_sink_e\n")
        prog, win = self.start(folder)
        self.wait_notice(prog, win, True, ["所选输出“sb_sink_e”已断开"])
        self.play_and_hear(win, default)
        win.click(*STOP_BUTTON)
        self.load_sink("sb_sink_e")
        self.wait_notice(prog, win, False)
        self.rec[default].wait_silence(after=self.rec[default].now())
        self.play_and_hear(win, "sb_sink_e")
        self.assertEqual(settings_text(folder), "[设置]\n通道=1,output=sb_sink_e\n")
        self.close(prog, win)

    def test_a_sink_loaded_after_start_is_offered_and_can_be_picked(self):
        for sink in self.env.sinks:
            self.record(sink)
        folder = self.env.new_folder()
        prog, win = self.start(folder)
        before = self.device_list_picture(win)
        self.load_sink("sb_sink_d")
        time.sleep(2.0)  # the board looks about once a second; the pick waits for it
        self.pick(win, 3)
        self.wait_stored(folder, "1,output=sb_sink_d")
        self.play_and_hear(win, "sb_sink_d")
        self.assertNotEqual(self.device_list_picture(win), before)
        self.close(prog, win)

    def test_outputs_reordered_between_runs_the_stored_name_plays(self):
        a, b = self.env.sinks
        folder = self.env.new_folder()
        for sink in self.env.sinks:
            self.record(sink)
        prog, win = self.start(folder)
        self.pick(win, 2)  # Default, a, b
        self.wait_stored(folder, "1,output=" + b)
        self.close(prog, win)

        # a goes and comes back: now after b, so b is device 2 and a device 3.
        self.unload_sink(a)
        self.load_sink(a, keep=True)
        pactl(self.env, "set-default-sink", a)
        self.record(b)  # PipeWire moved its recording with the default sink
        self.assert_recordings_on_their_monitors()
        self.assertEqual(engine_names(self.env)[2:], [b, a], "the outputs were not reordered")
        prog, win = self.start(folder)
        self.play_and_hear(win, b)
        self.assertFalse(self.notice_shown(win), prog.stderr())
        self.close(prog, win)

    def test_a_stopped_server_does_not_hold_the_window(self):
        """The listing the list follows may wait for the server: never on the
        UI thread. With the sound server stopped for 6 s, F10 hides and shows the
        window within 1.5 s each time, over several of the watch's turns."""
        prog, win = self.start(self.env.new_folder())
        server_name = "pipewire-pulse" if self.env.sound_server == "pipewire" else "pulseaudio"
        server = [p for name, p in self.env._procs if name == server_name][0]
        answers = []

        def answered(effect):
            began = time.monotonic()
            effect(timeout=1.5)
            answers.append(time.monotonic() - began)
        os.kill(server.pid, signal.SIGSTOP)
        try:
            stopped = time.monotonic()
            while time.monotonic() - stopped < 6.0:
                self.env.hold_until("F10", lambda: answered(win.wait_hidden))
                self.env.hold_until("F10", lambda: answered(win.wait_viewable))
        finally:
            os.kill(server.pid, signal.SIGCONT)
        sys.stderr.write("server stopped: %d F10 presses, slowest answer %.3f s\n"
                         % (len(answers), max(answers)))
        self.close(prog, win)


class OutputsComeAndGoPipeWireTest(OutputsComeAndGoTest):
    """The same over PipeWire, pipewire-pulse and WirePlumber."""
    env_options = {"sound_server": "pipewire"}


if __name__ == "__main__":
    harness.main()
