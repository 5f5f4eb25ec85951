#!/usr/bin/env python3
"""The virtual microphone, on PulseAudio and on PipeWire (pipewire-pulse with
WirePlumber): a tone plays into the stand-in microphone; picking the list's
last entry makes "青岚音效麦克风", which then carries the tone and the effect
F5 fires, while the default output carries the effect and never the tone.
It outlives the board: one recording of it, as a streaming program's
capture, keeps the tone across a close and the next start, which takes the
set over as it is and plays into it again; a board killed with it live is
followed by one that takes it over too. An unplugged microphone plays the
effects on the default output; back, it is in the set again within 3 s.
Only picking another entry takes it down."""

import math
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

DEVICE_LIST = (184, 354, 208, 20)   # 组合框1
MIC_SOURCE = "qinglan_vmic"
MARK = "qinglan.vmic="
ROLES = ["mix", "effects", "listen", "voice", "mic"]
TONE = 440                          # the host's "voice"
WINDOW = 0.4                        # seconds of sound judged at a time


def role(argument):
    return argument.split(MARK, 1)[1].split()[0].strip("'\"")


def rms(rec, start, end):
    s = rec.samples(start, end)
    return math.sqrt(sum(v * v for v in s) / len(s)) / 32768.0 if s else 0.0


class VirtualMicSteps:
    """What the virtual microphone's tests do and look at."""

    def ours(self):
        return [(i, name, arg) for i, name, arg in self.env.modules() if MARK in arg]

    def wait_one_set(self, timeout=20, steady=2.5):
        """Exactly one whole set, unchanged for `steady` seconds: just after
        a start the board may make the set once more (when the engine missed
        the first), and a recording of the first set's microphone would then
        be moved to another source."""
        seen = {"set": None, "since": 0.0}

        def settled():
            found = self.ours()
            whole = sorted(role(a) for _, _, a in found) == sorted(ROLES) and MIC_SOURCE in \
                harness._run(["pactl", "list", "short", "sources"], self.env.env)
            ids = sorted(i for i, _, _ in found) if whole else None
            if ids != seen["set"]:
                seen["set"], seen["since"] = ids, time.monotonic()
            return whole and time.monotonic() - seen["since"] >= steady
        harness.wait_until(settled, timeout, "exactly one steady set of the virtual microphone's "
                           "modules", 0.1)

    def start(self, folder=None):
        prog = self.start_program(folder=folder)
        win = prog.wait_window()
        win.wait_viewable()
        return prog, win

    def pick(self, win, key):
        """Opens the device list and picks its "Home" or "End" item."""
        x0, y0, w, h = DEVICE_LIST
        win.click(x0 + w // 2, y0 + h // 2)
        time.sleep(0.5)  # the popup opens through the event loop; keys go to it
        self.env.key_hold(key)
        self.env.key_hold("Return")

    def pick_last(self, win):
        self.pick(win, "End")

    def wait_stored(self, folder, text):
        def stored():
            try:
                with open(os.path.join(folder, "配置.ini"), encoding="utf-8") as f:
                    return text in f.read()
            except FileNotFoundError:
                return False
        harness.wait_until(stored, 10, "%r in 配置.ini" % text)

    def press_until_heard(self):
        """F5, again every 2 s until the board plays: just after a start the
        board may still be busy making the microphone, and a key pressed
        while its poll waits goes unseen."""
        for _ in range(5):
            self.env.key_hold("F5")
            try:
                harness.wait_until(lambda: any(s.get("application") == harness.PROGRAM_NAME
                                               for s in self.env.sink_inputs()),
                                   2, "the board to play")
                return
            except harness.HarnessError:
                pass
        self.fail("the board never played F5's clip")

    def fire_and_hear(self, prog, check_output=True):
        """F5 reaches the virtual microphone beside the tone; the default
        output hears the effect and never the tone."""
        mic = self.env.record(source=MIC_SOURCE)
        self.addCleanup(mic.stop)
        out = self.env.record()
        self.addCleanup(out.stop)
        harness.wait_until(lambda: mic.now() > WINDOW and
                           mic.tone_level(TONE, mic.now() - WINDOW) > 0.1,
                           10, "the microphone's tone in the virtual microphone")
        # The tone's level is steady: what comes on top of it is the effect.
        voice = rms(mic, mic.now() - WINDOW, mic.now())
        if check_output:
            harness.wait_until(lambda: out.now() > WINDOW, 5, "a recording of the output")
            self.assertLess(out.peak_level(out.now() - WINDOW), 0.005,
                            "the host's voice must not reach the host's output")
        pressed_mic, pressed_out = mic.now(), out.now()
        self.press_until_heard()
        if check_output:
            out.wait_sound(after=pressed_out, timeout=10)
            self.assertLess(out.tone_level(TONE, pressed_out, out.now()), 0.02,
                            "the output carries the effect, not the tone")
        try:
            harness.wait_until(
                lambda: mic.now() > pressed_mic + WINDOW and
                rms(mic, mic.now() - WINDOW, mic.now()) ** 2 - voice ** 2 > 0.03 ** 2,
                10, "the effect in the virtual microphone")
        except harness.HarnessError as e:
            raise harness.HarnessError("%s; streams %r; the board said %r" % (
                e, self.env.sink_inputs(), prog.stderr()[-400:])) from None
        # Short windows: the loopback nudges the tone's pitch to hold its
        # latency, which a long one would read as a weaker tone; the best of
        # the last five, all while the effect plays, since one nudge can fall
        # into any single one of them.
        end = mic.now()
        self.assertGreater(max(mic.tone_level(TONE, end - 0.1 * (i + 1), end - 0.1 * i)
                               for i in range(5)), 0.08,
                           "the voice goes on under the effect")
        self.env.key_hold("F4")

    def tone_throughout(self, rec, start, end, step=0.25):
        """Every `step` of the recording from `start` to `end` carries the
        stand-in microphone's tone."""
        t, weakest = start, (start, 1.0)
        while t + step <= end:
            level = rec.tone_level(TONE, t, t + step)
            if level < weakest[1]:
                weakest = (t, level)
            t += step
        self.assertGreater(weakest[1], 0.08, "the voice dropped at %.2f s of the recording "
                           "(tone %.3f)" % weakest)

    def recorded_sources(self):
        """The names of the sources recordings are on now."""
        names = {}
        for line in harness._run(["pactl", "list", "short", "sources"], self.env.env).splitlines():
            parts = line.split("\t")
            names[parts[0]] = parts[1]
        return [names.get(line.split("\t")[1]) for line in harness._run(
            ["pactl", "list", "short", "source-outputs"], self.env.env).splitlines()]



class VirtualMicScenario(VirtualMicSteps):
    """The whole story, run once per sound server."""

    def test_the_microphone_outlives_the_board(self):
        self.env.play_tone(harness.MIC_SINK, TONE)
        prog, win = self.start()
        self.assertEqual(self.ours(), [])
        self.pick_last(win)
        self.wait_one_set()
        self.wait_stored(prog.folder, "通道=1,virtual-mic")
        self.fire_and_hear(prog)

        # One recording across a close, the next start and an F5.
        made = sorted(self.ours())
        rec = self.env.record(source=MIC_SOURCE)
        self.addCleanup(rec.stop)
        began = rec.now()
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())
        self.assertEqual(sorted(self.ours()), made, "closing leaves the microphone as it is")
        closed = rec.now()
        harness.wait_until(lambda: rec.now() > closed + 1.0, 5, "a second of the closed board")
        prog, win = self.start(folder=prog.folder)
        self.wait_one_set()
        self.assertEqual(sorted(self.ours()), made, "the next start takes it over as it is")
        voice = rms(rec, rec.now() - WINDOW, rec.now())
        pressed = rec.now()
        self.press_until_heard()
        harness.wait_until(
            lambda: rec.now() > pressed + WINDOW and
            rms(rec, rec.now() - WINDOW, rec.now()) ** 2 - voice ** 2 > 0.03 ** 2,
            10, "the effect in the recording after the start")
        self.env.key_hold("F4")
        self.tone_throughout(rec, began + 0.1, pressed)
        self.assertIn(MIC_SOURCE, self.recorded_sources(), "the recording is still on it")
        rec.stop()

        # Killed with the microphone live: it stays, and the next start takes
        # it over.
        prog.proc.kill()
        prog.wait_exit()
        self.assertEqual(sorted(self.ours()), made)
        prog, win = self.start(folder=prog.folder)
        self.wait_one_set()
        self.assertEqual(sorted(self.ours()), made)
        self.fire_and_hear(prog, check_output=False)

        # The microphone is unplugged: the rest stays, the board says why and
        # plays on the default output.
        out = self.env.record()
        self.addCleanup(out.stop)
        microphone = [i for i, name, arg in self.env.modules()
                      if "source_name=" + harness.MICROPHONE in arg]
        harness._run(["pactl", "unload-module", str(microphone[0])], self.env.env)
        prog.wait_stderr("麦克风断开了")
        harness.wait_until(lambda: "voice" not in [role(a) for _, _, a in self.ours()], 10,
                           "the microphone's loopback to end")
        pressed = out.now()
        self.press_until_heard()
        try:
            out.wait_sound(after=pressed, timeout=10)
        except harness.HarnessError as e:
            raise harness.HarnessError("%s; streams %r; the board said %r" % (
                e, self.env.sink_inputs(), prog.stderr()[-400:])) from None
        self.env.key_hold("F4")
        # Back under its name: in the set again within 3 s, nothing else made.
        harness._run(["pactl", "load-module", "module-remap-source",
                      "source_name=" + harness.MICROPHONE, "master=%s.monitor" % harness.MIC_SINK,
                      "source_properties=device.description=" + harness.MICROPHONE], self.env.env)
        harness.wait_until(lambda: sorted(role(a) for _, _, a in self.ours()) == sorted(ROLES),
                           3, "the microphone back in the set", 0.05)
        self.wait_one_set()
        self.fire_and_hear(prog, check_output=False)

        # Picking another entry takes it down, and only ours.
        self.pick(win, "Home")
        self.wait_stored(prog.folder, "通道=1\n")
        harness.wait_until(lambda: self.ours() == [], 5, "the microphone taken down")
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())
        self.assertEqual(self.ours(), [])
        self.assertTrue(any(name == "module-null-sink" and harness.MIC_SINK in arg
                            for _, name, arg in self.env.modules()),
                        "modules that are not ours stay")


class VirtualMicOnPulseAudio(VirtualMicScenario, harness.E2ETestCase):
    env_options = {"microphone": True}


@harness.unittest.skipUnless(shutil.which("pipewire") and shutil.which("wireplumber") and
                             shutil.which("pipewire-pulse"),
                             "PipeWire is not installed (scripts/install-deps.sh installs it)")
class VirtualMicOnPipeWire(VirtualMicScenario, harness.E2ETestCase):
    env_options = {"microphone": True, "sound_server": "pipewire"}


if __name__ == "__main__":
    harness.main()
