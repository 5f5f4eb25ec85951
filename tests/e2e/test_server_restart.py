#!/usr/bin/env python3
"""The board across a sound server restart: PulseAudio, or PipeWire with
pipewire-pulse and WirePlumber (all three, or pipewire-pulse alone), killed
(kill -9) or ended (SIGTERM, a clean exit) while the board is idle or while a
clip plays, on the default output and on a picked one. The first F5 0.5 s
after the new server answers is heard on the right sink, and so are the
presses after it.

A null sink of a PulseAudio just started delivers nothing to its monitor for
about 2 s, whoever plays into it: "heard" is waited for with a deadline,
never timed. Each process is started again from its own command line and
environment."""

import os
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

QUIET = 0.005
REST = 2.5          # longer than the engine's rest: an idle board has no device open
AFTER_ANSWER = 0.5  # the press after the server answers again
# A clean exit is followed by a second of no server at all: a clip that plays
# through it has no server to come back to at once, and waits for the press.
DOWN = {signal.SIGKILL: 0.0, signal.SIGTERM: 1.0}


def proc_args(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return [a.decode() for a in f.read().split(b"\0") if a]


def proc_env(pid):
    with open("/proc/%d/environ" % pid, "rb") as f:
        pairs = (entry.split(b"=", 1) for entry in f.read().split(b"\0") if b"=" in entry)
        return {k.decode(): v.decode() for k, v in pairs}


def answers(env):
    return subprocess.run(["pactl", "info"], env=env.env, capture_output=True).returncode == 0


def restart_server(env, how, names, down=0.0):
    """Ends the sound server's processes `names` (as the harness named them)
    with `how` and, `down` seconds later, starts them again as they were, in
    the order they first started, then loads the null sinks the server lost; returns the
    monotonic time at which the new server answered."""
    procs = [(n, p) for n, p in env._procs if n in names and p.poll() is None]
    saved = [(n, proc_args(p.pid), proc_env(p.pid)) for n, p in procs]
    for _, proc in procs:
        proc.send_signal(how)
    for _, proc in procs:
        proc.wait(timeout=10)
    time.sleep(down)
    socket = os.path.join(env.env["XDG_RUNTIME_DIR"], "pipewire-0")
    for name, args, server_env in saved:
        if name == "pipewire" and os.path.exists(socket):
            os.unlink(socket)  # a killed daemon leaves it behind
        env.spawn(name, args, extra_env=server_env)
        if name == "pipewire":
            harness.wait_until(lambda: os.path.exists(socket), 15, "pipewire to listen")
    harness.wait_until(lambda: answers(env), 15, "the sound server to answer again", 0.01)
    answered = time.monotonic()
    # PulseAudio loads its sinks from its command line; pipewire-pulse
    # made them as modules of its own, gone with it.
    for sink in env.sinks:
        if sink not in harness._run(["pactl", "list", "short", "sinks"], env.env):
            harness._run(["pactl", "load-module", "module-null-sink", "sink_name=" + sink,
                          "sink_properties=device.description=" + sink], env.env)
    harness._run(["pactl", "set-default-sink", env.default_sink], env.env)
    for sink in env.sinks:
        env.spawn("keepalive-" + sink, ["pacat", "-d", sink, "--raw",
                                        "--latency-msec=20", "/dev/zero"])
    return answered


class ServerRestartCases:
    """The cases, over the restarts of the subclass's sound server."""

    def record_all(self):
        recs = {sink: self.env.record(sink=sink, timeout=20) for sink in self.env.sinks}
        for r in recs.values():
            self.addCleanup(r.stop)
        return recs

    def hear_f5(self, recs, sink):
        """F5 held until its clip is heard on `sink`; nothing on the others."""
        marks = {s: r.now() for s, r in recs.items()}
        onset = self.env.hold_until("F5", lambda: recs[sink].wait_sound(after=marks[sink]))
        for other, r in recs.items():
            if other != sink:
                self.assertLess(r.peak_level(marks[other], r.now()), QUIET,
                                "the clip also played on %s" % other)
        return onset

    def stop_and_wait_quiet(self, recs, sink):
        t = recs[sink].now()
        self.env.hold_until("F4", lambda: recs[sink].wait_silence(QUIET, hold=1.2, after=t))

    def one_case(self, how, names, playing, picked):
        env = self.env
        folder = env.new_folder()
        sink = env.sinks[1] if picked else env.default_sink
        if picked:
            # Device 3 is the second null sink (2 is the first).
            with open(os.path.join(folder, "配置.ini"), "w", encoding="utf-8") as f:
                f.write("[设置]\n通道=3\n")
        prog = self.start_program(folder=folder)
        try:
            self.play_through_restart(prog, how, names, playing, sink)
        finally:
            # A program left running would make the next case's a second copy.
            prog.stop()

    def play_through_restart(self, prog, how, names, playing, sink):
        env = self.env
        prog.wait_window().wait_viewable()
        recs = self.record_all()
        self.hear_f5(recs, sink)
        if not playing:
            self.stop_and_wait_quiet(recs, sink)
            time.sleep(REST)
        for r in recs.values():
            r.stop()

        answered = restart_server(self.env, how, names, DOWN[how])
        # F5 goes down 0.5 s after the answer and stays down until the clip
        # is heard (a held key plays once), while the recorders wait for the
        # new server's monitors to deliver.
        pressed = threading.Event()

        def press():
            time.sleep(max(0.0, answered + AFTER_ANSWER - time.monotonic()))
            env.key_down("F5")
            pressed.set()
        presser = threading.Thread(target=press, daemon=True)
        presser.start()
        try:
            recs = self.record_all()
            recs[sink].wait_sound(after=0.0, timeout=15)
            # A clip that played through the restart may have gone on on the
            # default output while the picked one was not listed yet; the
            # press must be heard on the picked one only.
            self.assertTrue(pressed.wait(10), "F5 was not pressed")
            marks = {name: r.now() for name, r in recs.items()}
            recs[sink].wait_sound(after=marks[sink], timeout=15)
            time.sleep(0.5)
            for other, r in recs.items():
                if other != sink:
                    self.assertLess(r.peak_level(marks[other], r.now()), QUIET,
                                    "the press played on %s" % other)
        finally:
            presser.join(timeout=5)
            if pressed.is_set():
                env.key_up("F5")
            time.sleep(0.3)
        # No press after that is lost.
        for _ in range(2):
            self.stop_and_wait_quiet(recs, sink)
            self.hear_f5(recs, sink)
        self.stop_and_wait_quiet(recs, sink)

    def test_first_press_after_the_server_is_back_is_heard(self):
        for how, names in self.restarts:
            for playing in (True, False):
                for picked in (False, True):
                    with self.subTest(how=how.name, names=names, playing=playing,
                                      picked=picked):
                        self.one_case(how, names, playing, picked)


class PulseAudioRestartTest(ServerRestartCases, harness.E2ETestCase):
    restarts = [(signal.SIGKILL, ("pulseaudio",)), (signal.SIGTERM, ("pulseaudio",))]


class PipeWireRestartTest(ServerRestartCases, harness.E2ETestCase):
    env_options = {"sound_server": "pipewire"}
    restarts = [(signal.SIGKILL, ("pipewire-pulse",)),
                (signal.SIGKILL, ("pipewire", "wireplumber", "pipewire-pulse")),
                (signal.SIGTERM, ("pipewire", "wireplumber", "pipewire-pulse"))]


@unittest.skipUnless(os.environ.get("SB_WINDOWS_PROGRAM"), "no Windows build named")
class WineRestartTest(harness.E2ETestCase):
    """The Windows board under Wine (SDL on WASAPI, Wine's on PulseAudio):
    PulseAudio killed while a clip plays and down for 3 s; an F5 0.5 s after
    it answers again is heard. Keys reach a Wine program only while it has
    the focus."""

    def test_first_press_after_the_server_is_back_is_heard(self):
        env = self.env
        prog = self.start_program(harness.windows_program_path())
        win = prog.wait_window(timeout=90)
        win.wait_viewable()
        win.activate()
        time.sleep(0.3)
        with env.record() as rec:
            t = rec.now()
            env.key_hold("F5", 0.06)
            rec.wait_sound(after=t, timeout=20)
        answered = restart_server(env, signal.SIGKILL, ("pulseaudio",), down=3.0)
        presser = threading.Timer(max(0.0, answered + AFTER_ANSWER - time.monotonic()),
                                  lambda: env.key_hold("F5", 0.1))
        presser.start()
        with env.record(timeout=20) as rec:
            presser.join()
            rec.wait_sound(timeout=15)
            for _ in range(2):
                env.key_hold("F4", 0.06)
                rec.wait_silence(after=rec.now())
                t = rec.now()
                env.key_hold("F5", 0.1)
                rec.wait_sound(after=t, timeout=15)


if __name__ == "__main__":
    harness.main()
