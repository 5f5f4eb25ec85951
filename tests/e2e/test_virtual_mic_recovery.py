#!/usr/bin/env python3
"""The virtual microphone when the sound server misbehaves, on PulseAudio
and on PipeWire (pipewire-pulse with WirePlumber):
- the server killed and started again (PulseAudio, or pipewire-pulse alone,
  which holds the modules), twice: once the host's microphone is back, the
  board has made exactly one whole set again within 3 s (whether the engine
  reaches the new output is the engine's server-restart test's matter: SDL's
  PulseAudio driver lists over a connection of its own);
- the server stopped (SIGSTOP) for 6 s while the microphone is live and a
  clip plays: F10 is answered within 1.5 s, twice, and SIGTERM ends the
  board within 2 s; the microphone stays for the server's return;
- the board's display connection lost (the X server ends it): the board
  ends and the microphone goes on carrying the host's voice."""

import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_virtual_mic as vm  # noqa: E402

REBUILT_WITHIN = 3.0
F10_WITHIN = 1.5
ENDED_WITHIN = 2.0
STALL = 6.0


def command_of(pid):
    """A running process's command line and environment, to start it again."""
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        args = [a.decode() for a in f.read().split(b"\0") if a]
    with open("/proc/%d/environ" % pid, "rb") as f:
        pairs = (e.split(b"=", 1) for e in f.read().split(b"\0") if b"=" in e)
        environment = {k.decode(): v.decode() for k, v in pairs}
    return args, environment


class RecoverySteps(vm.VirtualMicSteps):
    # The processes the board's libpulse connection talks to.
    server_names = ()

    def server_procs(self):
        return [p for name, p in self.env._procs if name in self.server_names and p.poll() is None]

    def live_board(self):
        self.env.play_tone(harness.MIC_SINK, vm.TONE)
        prog, win = self.start()
        self.pick_last(win)
        self.wait_one_set()
        return prog, win

    def restart_server(self):
        """kill -9 of the server, started again as it was; then the null
        sinks, the keepalives, the stand-in microphone and its tone, which a
        desktop's devices would bring back by themselves. Returns when the
        microphone is back."""
        procs = self.server_procs()
        saved = [(name, command_of(p.pid)) for name, p in self.env._procs if p in procs]
        for p in procs:
            p.kill()
        for p in procs:
            p.wait(timeout=10)
        for name, (args, environment) in saved:
            self.env.spawn(name, args[3:] if args[:1] == ["setpriv"] else args,
                           extra_env=environment)
        harness.wait_until(lambda: harness._run(["pactl", "info"], self.env.env, check=False),
                           15, "the sound server to answer again", 0.02)
        listed = harness._run(["pactl", "list", "short", "sinks"], self.env.env)
        for sink in self.env.sinks:
            if sink not in listed:
                harness._run(["pactl", "load-module", "module-null-sink", "sink_name=" + sink,
                              "sink_properties=device.description=" + sink], self.env.env)
        harness._run(["pactl", "set-default-sink", self.env.default_sink], self.env.env)
        for sink in self.env.sinks:
            self.env.spawn("keepalive-" + sink, ["pacat", "-d", sink, "--raw",
                                                 "--latency-msec=20", "/dev/zero"])
        self.env._add_microphone()
        self.env.play_tone(harness.MIC_SINK, vm.TONE)
        return time.monotonic()

    def test_a_restarted_server_gets_one_whole_set_within_3_s(self):
        prog, win = self.live_board()
        for _ in range(2):
            back = self.restart_server()
            harness.wait_until(lambda: sorted(vm.role(a) for _, _, a in self.ours()) ==
                               sorted(vm.ROLES), REBUILT_WITHIN,
                               "the set made again within %.0f s" % REBUILT_WITHIN, 0.02)
            print("virtual microphone made again %.2f s after the microphone was back"
                  % (time.monotonic() - back), file=sys.stderr)
            self.wait_one_set()
        prog.wait_stderr("声音服务器断开了")
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())
        self.assertEqual(len(self.ours()), len(vm.ROLES), "the set stays after the close")

    def toggle_answered(self, win, hidden):
        asked = time.monotonic()
        self.env.key_hold("F10")
        if hidden:
            win.wait_hidden(timeout=F10_WITHIN)
        else:
            win.wait_viewable(timeout=F10_WITHIN)
        return time.monotonic() - asked

    def test_a_stopped_server_holds_neither_f10_nor_the_end(self):
        prog, win = self.live_board()
        self.press_until_heard()
        procs = self.server_procs()
        for p in procs:
            p.send_signal(signal.SIGSTOP)
        stopped = time.monotonic()
        try:
            answers = [self.toggle_answered(win, hidden=True)]
            # Past the worker's own deadline for an answer (3 s), and its
            # look at a live microphone.
            harness.wait_until(lambda: time.monotonic() > stopped + 3.5, 5, "the stall to go on")
            answers.append(self.toggle_answered(win, hidden=False))
            harness.wait_until(lambda: time.monotonic() > stopped + STALL - 1.0, 5,
                               "the stall to go on")
            asked = time.monotonic()
            prog.proc.send_signal(signal.SIGTERM)
            self.assertEqual(prog.wait_exit(timeout=ENDED_WITHIN), 0, prog.stderr())
            ended = time.monotonic() - asked
            harness.wait_until(lambda: time.monotonic() > stopped + STALL, 5, "the stall's end")
        finally:
            for p in procs:
                p.send_signal(signal.SIGCONT)
        print("server stopped: F10 answered in %s s, SIGTERM ended the board in %.2f s"
              % (", ".join("%.2f" % a for a in answers), ended), file=sys.stderr)
        self.assertEqual(len(self.ours()), len(vm.ROLES), "the microphone stays")


    def test_a_lost_display_leaves_the_voice_path(self):
        prog, win = self.live_board()
        made = sorted(self.ours())
        self.env.x("xkill", "-id", str(win.id))
        self.assertEqual(prog.wait_exit(), 1, prog.stderr())
        self.assertEqual(sorted(self.ours()), made)
        rec = self.env.record(source=vm.MIC_SOURCE)
        self.addCleanup(rec.stop)
        harness.wait_until(lambda: rec.now() > 1.2, 5, "a second of the microphone")
        self.tone_throughout(rec, 0.2, rec.now())


class RecoveryOnPulseAudio(RecoverySteps, harness.E2ETestCase):
    env_options = {"microphone": True}
    server_names = ("pulseaudio",)


@harness.unittest.skipUnless(shutil.which("pipewire") and shutil.which("wireplumber") and
                             shutil.which("pipewire-pulse"),
                             "PipeWire is not installed (scripts/install-deps.sh installs it)")
class RecoveryOnPipeWire(RecoverySteps, harness.E2ETestCase):
    env_options = {"microphone": True, "sound_server": "pipewire"}
    server_names = ("pipewire-pulse",)


if __name__ == "__main__":
    harness.main()
