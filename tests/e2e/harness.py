#!/usr/bin/env python3
"""Private headless desktop for end-to-end tests, and the tools to drive it.

An Environment owns, for its lifetime only: a virtual X display (Xvfb picks a
free display number itself, so parallel runs never collide), openbox (close
boxes and minimising behave as on a desktop), trayer (the tray host, started
before any program), a PulseAudio daemon in user mode with two null sinks and
a keepalive stream on each, and a private temporary folder that holds the
sound server's socket, the programs' folders and all logs.

Every process is started by us, ended by its process id, and carries a
parent-death signal, so a harness that is killed leaves nothing running.
Everything waits for a condition with a deadline; nothing relies on a sleep
alone. Standard library only.

    with Environment() as env:
        with env.record("sb_sink_a") as rec:
            prog = env.start_program()
            win = prog.wait_window()
            win.click(40, 60)
            rec.wait_sound()
            win.close()
            assert prog.wait_exit() == 0

See README.md beside this file for the whole interface.
"""

import array
import ctypes
import ctypes.util
import math
import os
import pwd
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PROGRAM_NAME = "qinglan_soundboard"
WINDOWS_PROGRAM_NAME = "qinglan_soundboard.exe"
SINKS = ("sb_sink_a", "sb_sink_b")
MIC_SINK = "sb_mic_in"      # what the stand-in microphone hears (Environment(microphone=True))
MICROPHONE = "sb_mic"       # the stand-in microphone, the default source
TMP_PREFIX = "sb-e2e-"


class HarnessError(AssertionError):
    """A condition was not met before its deadline, or a tool failed."""


def bin_dir():
    """The build's bin folder: SB_BIN_DIR (set by CTest), else build/bin."""
    return os.environ.get("SB_BIN_DIR") or os.path.join(REPO, "build", "bin")


def program_path():
    return os.environ.get("SB_PROGRAM") or os.path.join(bin_dir(), PROGRAM_NAME)


def windows_program_path():
    """The Windows build of the board: SB_WINDOWS_PROGRAM (set by CTest in the
    Windows build), else build-windows/bin/qinglan_soundboard.exe."""
    return (os.environ.get("SB_WINDOWS_PROGRAM")
            or os.path.join(REPO, "build-windows", "bin", WINDOWS_PROGRAM_NAME))


def is_windows_program(path):
    """Windows programs run under Wine (see Environment.wine_env)."""
    return path.lower().endswith(".exe")


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls predicate until it returns a true value, which is returned.
    Raises HarnessError naming `what` when the deadline passes."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def _run(args, env, timeout=10, check=True):
    """Runs a short tool to completion and returns its stdout as text."""
    try:
        done = subprocess.run(args, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError("%s did not finish within %s s" % (args[0], timeout))
    if check and done.returncode != 0:
        raise HarnessError("%s failed (%d): %s" % (" ".join(args), done.returncode,
                                                    done.stderr.decode(errors="replace").strip()))
    return done.stdout.decode(errors="replace")


def _end_process(proc, grace=3.0):
    """Ends one process we started, by its pid: SIGTERM, then SIGKILL."""
    if proc is None or proc.poll() is not None:
        return
    try:
        proc.terminate()
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=grace)
    except ProcessLookupError:
        pass


def _pid_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def _remove_stale_roots():
    """Removes the folders of earlier runs whose harness is gone (crashed or
    killed), so that /tmp does not fill up. Processes are not touched: they
    died with their harness through the parent-death signal."""
    base = tempfile.gettempdir()
    for name in os.listdir(base):
        if not name.startswith(TMP_PREFIX):
            continue
        root = os.path.join(base, name)
        try:
            with open(os.path.join(root, "owner.pid")) as f:
                owner = int(f.read().strip())
        except (OSError, ValueError):
            continue
        if not _pid_alive(owner):
            shutil.rmtree(root, ignore_errors=True)


class _X11:
    """The few Xlib/XTest calls that have no command-line tool with exact
    timing: key holds of a given length and the tray selection owner."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetSelectionOwner.restype = ctypes.c_ulong
        x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                           ctypes.c_ulong]
        self._x11, self._xtst = x11, xtst
        self._dpy = x11.XOpenDisplay(display.encode())
        if not self._dpy:
            raise HarnessError("cannot open X display %s" % display)
        self._lock = threading.Lock()

    def selection_owner(self, name):
        with self._lock:
            atom = self._x11.XInternAtom(self._dpy, name.encode(), 0)
            return self._x11.XGetSelectionOwner(self._dpy, atom)

    def keycode(self, key):
        sym = self._x11.XStringToKeysym(key.encode())
        code = self._x11.XKeysymToKeycode(self._dpy, sym) if sym else 0
        if not code:
            raise HarnessError("no keycode for key %r" % key)
        return code

    def key_event(self, key, down):
        with self._lock:
            self._xtst.XTestFakeKeyEvent(self._dpy, self.keycode(key), 1 if down else 0, 0)
            self._x11.XSync(self._dpy, 0)

    def close(self):
        if self._dpy:
            self._x11.XCloseDisplay(self._dpy)
            self._dpy = None


class Environment:
    """The private desktop and sound server. Use as a context manager, or call
    start() and stop(). Attributes once started: display (":N"), root (the
    private folder), sinks, default_sink, env (the variables for children)."""

    def __init__(self, sinks=SINKS, screen="1280x1024x24", tray=True, window_manager=True,
                 sound_server="pulseaudio", microphone=False):
        self.sinks = tuple(sinks)
        self.sound_server = sound_server  # "pulseaudio", or "pipewire" (with pipewire-pulse)
        self.microphone = microphone
        self.default_sink = self.sinks[0] if self.sinks else None
        self.screen = screen
        self.tray = tray
        self.window_manager = window_manager
        self.display = None
        self.root = None
        self.env = None
        self.start_seconds = None
        self._procs = []          # (name, Popen) in start order
        self._programs = []
        self._x = None
        self._counter = 0
        self._wine_env = None

    # ---- life cycle -------------------------------------------------------

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        began = time.monotonic()
        _remove_stale_roots()
        self.root = tempfile.mkdtemp(prefix=TMP_PREFIX)
        with open(os.path.join(self.root, "owner.pid"), "w") as f:
            f.write(str(os.getpid()))
        for sub in ("run", "logs", "bin", "pulse-state"):
            os.mkdir(os.path.join(self.root, sub), 0o700)
        try:
            self._start_x()
            self.env = self._child_env()
            self._x = _X11(self.display)
            # The sinks' warm-up runs while the desktop comes up.
            if self.sinks:
                if self.sound_server == "pipewire":
                    self._start_pipewire()
                else:
                    self._start_sound_server()
                if self.microphone:
                    self._add_microphone()
            if self.window_manager:
                self._start_window_manager()
            if self.tray:
                self._start_tray()
            if self.sinks:
                self._wait_sinks_running()
        except BaseException:
            self.stop()
            raise
        self.start_seconds = time.monotonic() - began
        return self

    def stop(self):
        """Ends every program and helper process by pid, newest first, then
        removes the private folder (kept when SB_E2E_KEEP is set)."""
        for prog in reversed(self._programs):
            prog.stop()
        self._programs.clear()
        if self._wine_env:
            # Wine's own processes of the private prefix (explorer, services)
            # end with its server, which we started.
            subprocess.run(["wineserver", "-k"], env=self._wine_env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
            self._wine_env = None
        if self._x:
            # Before the X server goes: Xlib ends the process on a lost server.
            self._x.close()
            self._x = None
        for _, proc in reversed(self._procs):
            _end_process(proc)
        self._procs.clear()
        if self.root:
            if os.environ.get("SB_E2E_KEEP"):
                print("e2e: kept %s" % self.root, file=sys.stderr)
            else:
                shutil.rmtree(self.root, ignore_errors=True)
            self.root = None

    def spawn(self, name, args, extra_env=None, cwd=None, stdout=None, stdin=None):
        """Starts a helper process inside the environment, logged to
        logs/<name>.log, ended by pid at stop() (or earlier by the caller)."""
        env = dict(self.env if self.env else os.environ)
        if extra_env:
            env.update(extra_env)
        log = open(os.path.join(self.root, "logs", name + ".log"), "ab")
        try:
            proc = subprocess.Popen(
                ["setpriv", "--pdeathsig", "KILL", "--"] + list(args), env=env,
                cwd=cwd or self.root, stdin=stdin if stdin is not None else subprocess.DEVNULL,
                stdout=stdout if stdout is not None else log, stderr=log)
        finally:
            log.close()
        self._procs.append((name, proc))
        return proc

    def start_session_bus(self, timeout=10):
        """Starts a private D-Bus session bus (dbus-daemon, ended by pid at
        stop()) that activates nothing; returns its address. Children started
        afterwards (programs, spawn) get it as DBUS_SESSION_BUS_ADDRESS."""
        folder = os.path.join(self.root, "dbus")
        os.mkdir(folder, 0o700)
        socket = os.path.join(folder, "bus")
        config = os.path.join(folder, "session.conf")
        with open(config, "w") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig><type>session</type><listen>unix:path=%s</listen>"
                    '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                    '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n' % socket)
        proc = self.spawn("dbus-daemon", ["dbus-daemon", "--nofork", "--config-file=" + config])
        address = "unix:path=" + socket
        def answers():
            if proc.poll() is not None:
                raise HarnessError("dbus-daemon ended at start: see %s/logs/dbus-daemon.log"
                                   % self.root)
            return os.path.exists(socket) and _run(
                ["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"], self.env,
                check=False).strip() != ""
        wait_until(answers, timeout, "the session bus to answer")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        return address

    def bus_name_owned(self, name):
        """Whether `name` has an owner on the session bus started above."""
        out = _run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                    "string:" + name], self.env)
        return "boolean true" in out

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        try:
            with open(os.path.join(self.root, "logs", "xvfb.log"), "wb") as log:
                proc = subprocess.Popen(
                    ["setpriv", "--pdeathsig", "KILL", "--", "Xvfb", "-displayfd", str(write_fd),
                     "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=log)
        finally:
            os.close(write_fd)
        self._procs.append(("xvfb", proc))
        number = b""
        deadline = time.monotonic() + 20
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_fd], [], [], max(left, 0))
                if not ready:
                    raise HarnessError("Xvfb gave no display number within 20 s")
                chunk = os.read(read_fd, 16)
                if not chunk:
                    raise HarnessError("Xvfb ended at start: see %s/logs/xvfb.log" % self.root)
                number += chunk
        finally:
            os.close(read_fd)
        self.display = ":" + number.decode().strip()

    def _child_env(self):
        run = os.path.join(self.root, "run")
        env = dict(os.environ)
        # Nothing of the host desktop may leak in: no Wayland, no session bus
        # (Qt would put the tray icon there), no accessibility bus, no forced
        # offscreen platform.
        for var in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                    "XAUTHORITY", "PULSE_SINK", "SDL_AUDIODRIVER", "SDL_AUDIO_DEVICE"):
            env.pop(var, None)
        client_conf = os.path.join(self.root, "pulse-client.conf")
        with open(client_conf, "w") as f:
            f.write("autospawn = no\n")
        self._write_url_recorder()
        env.update({
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": run,
            "PULSE_SERVER": "unix:" + os.path.join(run, "pulse", "native"),
            "PULSE_CLIENTCONFIG": client_conf,
            "PULSE_COOKIE": os.path.join(self.root, "pulse-state", "cookie"),
            "PULSE_STATE_PATH": os.path.join(self.root, "pulse-state"),
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "0",
            "NO_AT_BRIDGE": "1",
            "SDL_AUDIODRIVER": "pulseaudio",
            "PATH": os.path.join(self.root, "bin") + os.pathsep + env.get("PATH", ""),
        })
        return env

    def _write_url_recorder(self):
        # Links opened by a program land in opened_urls.txt instead of a browser,
        # each with the recorder's process id: a program starts one recorder
        # per address, and those may write in any order.
        script = os.path.join(self.root, "bin", "xdg-open")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf \'%%s %%s\\n\' "$$" "$1" >> "%s"\n'
                    % os.path.join(self.root, "opened_urls.txt"))
        os.chmod(script, 0o755)

    def _start_window_manager(self):
        self.spawn("openbox", ["openbox", "--sm-disable"])
        wait_until(lambda: subprocess.run(["wmctrl", "-m"], env=self.env,
                                          capture_output=True).returncode == 0,
                   15, "openbox to manage the display")

    def _start_tray(self):
        self.spawn("trayer", ["trayer", "--edge", "top", "--align", "right",
                              "--widthtype", "request", "--height", "24",
                              "--SetDockType", "true", "--expand", "true"])
        wait_until(lambda: self._x.selection_owner("_NET_SYSTEM_TRAY_S0"), 15,
                   "trayer to own the system tray")

    def _start_sound_server(self):
        args = ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                "--disallow-exit", "--use-pid-file=no", "--log-target=stderr"]
        for sink in self.sinks:
            args.append("--load=module-null-sink sink_name=%s "
                        "sink_properties=device.description=%s" % (sink, sink))
        args.append("--load=module-native-protocol-unix auth-anonymous=1")
        self.spawn("pulseaudio", args)
        wait_until(lambda: subprocess.run(["pactl", "info"], env=self.env,
                                          capture_output=True).returncode == 0,
                   15, "the sound server to answer")
        _run(["pactl", "set-default-sink", self.default_sink], self.env)
        # A null sink consumes nothing for about 2 s after its first stream
        # opens; a silent stream kept on each sink keeps it running, and the
        # environment is ready once each monitor delivers data.
        for sink in self.sinks:
            self.spawn("keepalive-" + sink, ["pacat", "-d", sink, "--raw",
                                             "--latency-msec=20", "/dev/zero"])

    def _start_pipewire(self):
        # PipeWire as current distributions run it, headless: the daemon, then
        # the session manager WirePlumber (which needs a session bus, kept
        # from the programs: Qt would put its tray icon there), then the
        # PulseAudio server pipewire-pulse on the same socket path as
        # PulseAudio's. Their saved state stays in the private folder.
        saved_bus = self.env.get("DBUS_SESSION_BUS_ADDRESS")
        bus = self.start_session_bus()
        if saved_bus is None:
            self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        else:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = saved_bus
        state = os.path.join(self.root, "pipewire-state")
        os.mkdir(state, 0o700)
        pw_env = {"DBUS_SESSION_BUS_ADDRESS": bus, "XDG_STATE_HOME": state,
                  "XDG_CONFIG_HOME": state, "XDG_DATA_HOME": state}
        pipewire = self.spawn("pipewire", ["pipewire"], extra_env=pw_env)
        wait_until(lambda: os.path.exists(os.path.join(self.env["XDG_RUNTIME_DIR"], "pipewire-0"))
                   or pipewire.poll() is not None, 15, "pipewire to listen")
        self.spawn("wireplumber", ["wireplumber"], extra_env=pw_env)
        self.spawn("pipewire-pulse", ["pipewire-pulse"], extra_env=pw_env)
        wait_until(lambda: subprocess.run(["pactl", "info"], env=self.env,
                                          capture_output=True).returncode == 0,
                   15, "pipewire-pulse to answer")
        for sink in self.sinks:
            _run(["pactl", "load-module", "module-null-sink", "sink_name=" + sink,
                  "sink_properties=device.description=" + sink], self.env)
        wait_until(lambda: self.default_sink in _run(["pactl", "list", "short", "sinks"],
                                                     self.env), 15, "the null sinks")
        _run(["pactl", "set-default-sink", self.default_sink], self.env)
        for sink in self.sinks:
            self.spawn("keepalive-" + sink, ["pacat", "-d", sink, "--raw",
                                             "--latency-msec=20", "/dev/zero"])

    def _add_microphone(self):
        # A stand-in for the host's microphone: a real source (a remapped
        # monitor, not a monitor) fed through the null sink MIC_SINK; made the
        # default source.
        _run(["pactl", "load-module", "module-null-sink", "sink_name=" + MIC_SINK,
              "sink_properties=device.description=" + MIC_SINK], self.env)
        _run(["pactl", "load-module", "module-remap-source", "source_name=" + MICROPHONE,
              "master=%s.monitor" % MIC_SINK,
              "source_properties=device.description=" + MICROPHONE], self.env)
        wait_until(lambda: MICROPHONE in _run(["pactl", "list", "short", "sources"], self.env),
                   15, "the stand-in microphone")
        _run(["pactl", "set-default-source", MICROPHONE], self.env)
        wait_until(lambda: _run(["pactl", "get-default-source"], self.env).strip() == MICROPHONE,
                   15, "the stand-in microphone to be the default source")

    def play_tone(self, sink, freq, level=0.25, rate=48000):
        """Plays a steady sine into `sink` until stop() (or the caller ends the
        returned process by pid); returns the player process."""
        proc = self.spawn("tone-%s-%d" % (sink, freq), [
            "pacat", "-d", sink, "--raw", "--format=s16le", "--channels=1", "--rate=%d" % rate,
            "--latency-msec=20"], stdin=subprocess.PIPE)
        period = array.array("h", (int(32767 * level * math.sin(2 * math.pi * freq * i / rate))
                                   for i in range(rate)))  # one second, whole cycles
        block = period.tobytes()

        def feed():
            try:
                while True:
                    proc.stdin.write(block)
                    proc.stdin.flush()
            except (BrokenPipeError, OSError, ValueError):
                pass
        threading.Thread(target=feed, daemon=True).start()
        return proc

    def modules(self):
        """The sound server's modules: list of (index, name, argument)."""
        out = []
        for line in _run(["pactl", "list", "short", "modules"], self.env).splitlines():
            parts = line.split("\t")
            if len(parts) >= 2 and parts[0].isdigit():
                out.append((int(parts[0]), parts[1], parts[2] if len(parts) > 2 else ""))
        return out

    def _wait_sinks_running(self):
        for sink in self.sinks:
            with self.record(sink, timeout=20):
                pass

    # ---- Wine ---------------------------------------------------------------

    def wine_env(self):
        """The variables for Windows programs, with a private Wine prefix
        made on first use, 32-bit (the Windows program is 32-bit x86) unless
        SB_WINEARCH says win64 (see scripts/test.sh): its
        server runs in the foreground as our child, Wine's
        own diagnostics are off, no Mono or Gecko installer is asked for, the
        ANSI code page is 936 (a Chinese Windows), and SDL picks its Windows
        driver itself (Wine's sound goes to the sound server's default sink
        through its PulseAudio driver)."""
        if self._wine_env:
            return self._wine_env
        prefix = os.path.join(self.root, "wineprefix")
        os.mkdir(prefix, 0o700)
        # Wine takes the unix side's character set for file names from the
        # locale: without a real zh_CN.UTF-8 locale it falls back to ASCII
        # and a name like 配置.ini cannot be made. The locale is compiled
        # into the environment's own folder, the system's left as it is.
        locales = os.path.join(self.root, "locale")
        os.mkdir(locales)
        _run(["localedef", "-i", "zh_CN", "-f", "UTF-8", os.path.join(locales, "zh_CN.UTF-8")],
             self.env, timeout=120)
        env = dict(self.env)
        for var in ("SDL_AUDIODRIVER", "SDL_AUDIO_DEVICE", "LANG", "LANGUAGE"):
            env.pop(var, None)
        env.update({
            "WINEPREFIX": prefix,
            "WINEARCH": os.environ.get("SB_WINEARCH", "win32"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "LC_ALL": "zh_CN.UTF-8",
            "LOCPATH": locales,
        })
        self.spawn("wineserver", ["wineserver", "--foreground", "--persistent"], extra_env=env)
        # wineboot leaves Wine's services running with whatever it was given
        # as output: a log file, never a pipe that would stay open.
        boot = self.spawn("wineboot", ["wineboot", "--init"], extra_env=env)
        try:
            if boot.wait(timeout=180) != 0:
                raise HarnessError("wineboot failed: see %s/logs/wineboot.log" % self.root)
        except subprocess.TimeoutExpired:
            raise HarnessError("making the Wine prefix took over 180 s")
        # Web addresses go to the same recorder as on Linux, registered as the
        # prefix's handler of both schemes: the shell hands it the address
        # exactly as the program gave it (Wine's own handler, winebrowser,
        # would rewrite it on its way to xdg-open).
        handler = "Z:" + os.path.join(self.root, "bin", "xdg-open").replace("/", "\\")
        for scheme in ("http", "https"):
            _run(["wine", "reg", "add", "HKCU\\Software\\Classes\\%s\\shell\\open\\command" % scheme,
                  "/ve", "/d", '"%s" "%%1"' % handler, "/f"], env, timeout=60)
        self._wine_env = env
        return env

    # ---- programs ---------------------------------------------------------

    def new_folder(self, name="prog"):
        """A fresh empty folder inside the environment."""
        self._counter += 1
        path = os.path.join(self.root, "%s-%d" % (name, self._counter))
        os.mkdir(path)
        return path

    def start_program(self, exe=None, args=(), extra_env=None, folder=None, copy=True,
                      user=None):
        """Copies the program (default: the board) into a fresh folder (or the
        given one) and starts it there; returns a Program. The working
        directory is elsewhere, so the program must find its own folder.
        copy=False starts `exe` where it lies; user=UserSession runs it as
        that account, with its variables."""
        exe = exe or program_path()
        if not os.path.isfile(exe):
            raise HarnessError("no program at %s (build it first)" % exe)
        folder = folder or self.new_folder()
        target = os.path.join(folder, os.path.basename(exe))
        if copy:
            shutil.copy2(exe, target)
        else:
            target = exe
        prog = Program(self, target, args, extra_env, user)
        self._programs.append(prog)
        return prog

    def user_session(self, name="nobody"):
        """An ordinary account on this desktop, for programs that must not run
        as root: see UserSession."""
        return UserSession(self, name)

    # ---- desktop ----------------------------------------------------------

    def x(self, *args, timeout=10, check=True):
        """Runs an X tool (xdotool, wmctrl, xwininfo, ...) on this display."""
        return _run(list(args), self.env, timeout=timeout, check=check)

    def key_down(self, key):
        """Presses a key through XTest; key is a keysym name: "F5", "a", "Shift_L"."""
        self._x.key_event(key, True)

    def key_up(self, key):
        self._x.key_event(key, False)

    def hold_until(self, key, effect, gap=0.3):
        """Holds `key` until `effect()` returns, and returns its result; then
        leaves the key up for `gap` s, so that a poll sees it up before the
        next press."""
        self.key_down(key)
        try:
            return effect()
        finally:
            self.key_up(key)
            time.sleep(gap)

    def key_hold(self, key, seconds=0.05, modifiers=()):
        """Holds a key (with modifiers held around it) for `seconds`. Keyboard
        polling sees a key only if it stays down across a poll: hold >= 20 ms."""
        for mod in modifiers:
            self.key_down(mod)
        self.key_down(key)
        try:
            time.sleep(seconds)
        finally:
            self.key_up(key)
            for mod in reversed(modifiers):
                self.key_up(mod)

    def mouse_move(self, x, y):
        self.x("xdotool", "mousemove", str(x), str(y))

    def screenshot(self, path=None):
        """The whole screen as a PNG; returns its path."""
        path = path or os.path.join(self.root, "logs", "screen-%d.png" % time.monotonic_ns())
        self.x("import", "-window", "root", path, timeout=30)
        return path

    def tray_owner(self):
        """The window id of the tray host (0 when there is none)."""
        return self._x.selection_owner("_NET_SYSTEM_TRAY_S0")

    def tray_icons(self):
        """The icons docked in the tray host (client windows inside trayer's
        panel), as Window objects, in the tray's order."""
        tree = self.x("xwininfo", "-root", "-tree", check=False).splitlines()
        icons, panel_indent = [], None
        for line in tree:
            stripped = line.lstrip()
            if not stripped.startswith("0x"):
                continue
            indent = len(line) - len(stripped)
            if panel_indent is not None and indent <= panel_indent:
                panel_indent = None
            if '("panel" "trayer")' in stripped:
                panel_indent = indent
            elif panel_indent is not None and '("' in stripped:
                icons.append(Window(self, int(stripped.split()[0], 16)))
        return icons

    def opened_urls(self):
        """Addresses that programs handed to the desktop to open, in the
        order their recorders were started (process ids are handed out in
        order of creation)."""
        try:
            with open(os.path.join(self.root, "opened_urls.txt"), encoding="utf-8") as f:
                rows = [line.rstrip("\n").split(" ", 1) for line in f]
        except FileNotFoundError:
            return []
        return [url for _, url in sorted(rows, key=lambda row: int(row[0]))]

    # ---- sound ------------------------------------------------------------

    def record(self, sink=None, rate=48000, timeout=10, source=None):
        """Starts recording the monitor of `sink` (default: the default sink),
        or the source `source`, and returns a running Recorder once its first
        data has arrived. Use it as a context manager or call stop()."""
        return Recorder(self, sink or self.default_sink, rate, timeout, source)

    def sink_inputs(self):
        """The sound server's playing streams: list of dicts with 'sink'
        (sink name), 'application' (process binary) and 'pid'."""
        sinks = {}
        for line in _run(["pactl", "list", "short", "sinks"], self.env).splitlines():
            parts = line.split("\t")
            sinks[parts[0]] = parts[1]
        streams, cur = [], None
        for line in _run(["pactl", "list", "sink-inputs"], self.env).splitlines():
            line = line.strip()
            if line.startswith("Sink Input #"):
                cur = {}
                streams.append(cur)
            elif cur is not None and line.startswith("Sink:"):
                cur["sink"] = sinks.get(line.split(":", 1)[1].strip())
            elif cur is not None and line.startswith("application.process.id ="):
                cur["pid"] = int(line.split("=", 1)[1].strip().strip('"'))
            elif cur is not None and line.startswith("application.process.binary ="):
                cur["application"] = line.split("=", 1)[1].strip().strip('"')
        return streams


class UserSession:
    """An existing unprivileged account (default `nobody`) made able to use
    this desktop: a private home (HOME, no XDG_* overrides, so the defaults
    ~/.config and ~/.local/share apply) and runtime folder owned by it, and a
    second socket of the sound server in a folder it may enter (the first one
    lies in the harness's private folder). The X display takes local clients
    of any user. The environment's folder becomes enterable (not readable)
    by others. Attributes: name, uid, gid, folder (root-owned, 0755, for
    program folders the account cannot write), home, env."""

    def __init__(self, env, name="nobody"):
        entry = pwd.getpwnam(name)
        if entry.pw_uid == 0:
            raise HarnessError("%s is root" % name)
        self.name, self.uid, self.gid = name, entry.pw_uid, entry.pw_gid
        os.chmod(env.root, 0o711)
        self.folder = env.new_folder("user-" + name)
        os.chmod(self.folder, 0o755)
        self.home = self.own_folder("home")
        run = self.own_folder("run")
        sound = os.path.join(self.folder, "sound")
        os.mkdir(sound, 0o755)
        socket = os.path.join(sound, "native")
        _run(["pactl", "load-module", "module-native-protocol-unix", "auth-anonymous=1",
              "socket=" + socket], env.env)
        self.env = dict(env.env)
        for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            self.env.pop(var, None)
        self.env.update({
            "HOME": self.home, "USER": name, "LOGNAME": name,
            "XDG_RUNTIME_DIR": run,
            "PULSE_SERVER": "unix:" + socket,
            "PULSE_COOKIE": os.path.join(run, "pulse-cookie"),
            "PATH": os.pathsep.join(p for p in self.env["PATH"].split(os.pathsep)
                                    if not p.startswith(env.root)),
        })

    def own_folder(self, name, mode=0o700):
        """A fresh folder owned by the account, inside self.folder."""
        path = os.path.join(self.folder, name)
        os.mkdir(path, mode)
        os.chown(path, self.uid, self.gid)
        return path


class Program:
    """One started program. returncode follows POSIX: exit(-1) reads 255."""

    def __init__(self, env, path, args, extra_env, user=None):
        self.env = env
        self.path = path
        self.folder = os.path.dirname(path)
        logs = os.path.join(env.root, "logs")
        base = os.path.basename(self.folder)
        if os.path.exists(os.path.join(logs, base + ".err")):  # a second run from that folder
            base = "%s-%d" % (base, len(os.listdir(logs)))
        self.stdout_path = os.path.join(logs, base + ".out")
        self.stderr_path = os.path.join(logs, base + ".err")
        cwd = env.new_folder("cwd")
        self.windows_program = is_windows_program(path)
        base_env = user.env if user else env.env
        child_env = dict(env.wine_env() if self.windows_program else base_env)
        if extra_env:
            child_env.update(extra_env)
        # setpriv sets the parent-death signal after changing the user (the
        # kernel clears it on a change of credentials).
        account = (["--reuid", str(user.uid), "--regid", str(user.gid), "--clear-groups"]
                   if user else [])
        # Under Wine the process we start is the Windows process itself: its
        # pid is the windows' _NET_WM_PID, and its status the exit code's
        # low byte (-1 reads 255).
        command = (["wine"] if self.windows_program else []) + [path]
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(
                ["setpriv"] + account + ["--pdeathsig", "KILL", "--"] + command + list(args),
                env=child_env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.pid = self.proc.pid

    def windows(self):
        """The program's viewable top-level windows (its main window, message
        boxes) in the order they appeared, as Window objects; tray icons are
        not among them."""
        if self.env.window_manager:
            out = self.env.x("wmctrl", "-lp", check=False)
            ids = [int(line.split()[0], 16) for line in out.splitlines()
                   if len(line.split()) > 2 and line.split()[2] == str(self.pid)]
        else:
            out = self.env.x("xdotool", "search", "--onlyvisible", "--pid", str(self.pid),
                             check=False)
            docked = {w.id for w in self.env.tray_icons()}
            ids = [int(w) for w in out.split() if int(w) not in docked]
        return [w for w in (Window(self.env, i) for i in ids) if w.is_viewable()]

    def wait_window(self, timeout=20, title=None):
        """Waits until the program shows a window (whose title contains
        `title`, when given) and returns it."""
        def found():
            self._fail_if_exited("showing a window")
            for w in self.windows():
                if title is None or title in w.title():
                    return w
            return None
        return wait_until(found, timeout, "a window of %s" % os.path.basename(self.path), 0.05)

    def wait_tray_icon(self, timeout=20):
        """Waits until the program's icon is docked in the tray; returns it."""
        def found():
            self._fail_if_exited("showing its tray icon")
            for icon in self.env.tray_icons():
                if icon.pid() == self.pid:
                    return icon
            return None
        return wait_until(found, timeout, "the tray icon of %s" % os.path.basename(self.path),
                          0.05)

    def _fail_if_exited(self, doing):
        if self.proc.poll() is not None:
            raise HarnessError("program exited with %d before %s; stderr:\n%s"
                               % (self.proc.returncode, doing, self.stderr()))

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=20):
        """Waits for the program to end and returns its exit status."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("program still running after %s s" % timeout)

    def stop(self):
        """Ends the program by pid if it still runs."""
        _end_process(self.proc)

    def stdout(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_stderr(self, text, timeout=10):
        """Waits until `text` appears on the program's stderr."""
        return wait_until(lambda: text in self.stderr(), timeout, "%r on stderr" % text, 0.05)

    def files(self):
        """Names of the files now in the program's folder."""
        return sorted(os.listdir(self.folder))


class Window:
    """An X window by id. Coordinates are relative to the window's inside."""

    def __init__(self, env, wid):
        self.env = env
        self.id = wid

    def __repr__(self):
        return "Window(0x%x)" % self.id

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    def pid(self):
        """The owner's process id as the window states it (0 if it does not)."""
        out = self.env.x("xdotool", "getwindowpid", str(self.id), check=False).strip()
        return int(out) if out.isdigit() else 0

    def title(self):
        return self.env.x("xdotool", "getwindowname", str(self.id), check=False).rstrip("\n")

    def _info(self):
        out = self.env.x("xwininfo", "-id", str(self.id), check=False)
        info = {}
        for line in out.splitlines():
            key, sep, value = line.strip().partition(":")
            if sep:
                info[key.strip()] = value.strip()
        return info

    def map_state(self):
        """"IsViewable", "IsUnMapped", "IsUnviewable", or "" if the window is gone."""
        return self._info().get("Map State", "")

    def is_viewable(self):
        return self.map_state() == "IsViewable"

    def wait_viewable(self, timeout=10):
        wait_until(self.is_viewable, timeout, "%r to be shown" % self)

    def wait_hidden(self, timeout=10):
        """Waits until the window is unmapped or gone."""
        wait_until(lambda: not self.is_viewable(), timeout, "%r to be hidden" % self)

    def geometry(self):
        """(x, y, width, height) of the inside, x and y on the screen."""
        i = self._info()
        try:
            return (int(i["Absolute upper-left X"]), int(i["Absolute upper-left Y"]),
                    int(i["Width"]), int(i["Height"]))
        except KeyError:
            raise HarnessError("%r is gone" % self)

    def click(self, x, y, button=1, repeat=1):
        """Moves the pointer to (x, y) inside the window and clicks."""
        self.env.x("xdotool", "mousemove", "--window", str(self.id), str(x), str(y),
                   "click", "--repeat", str(repeat), str(button))

    def mouse_move(self, x, y):
        self.env.x("xdotool", "mousemove", "--window", str(self.id), str(x), str(y))

    def mouse_down(self, x, y, button=1):
        self.env.x("xdotool", "mousemove", "--window", str(self.id), str(x), str(y),
                   "mousedown", str(button))

    def mouse_up(self, button=1):
        self.env.x("xdotool", "mouseup", str(button))

    def activate(self):
        self.env.x("wmctrl", "-ia", "0x%x" % self.id)

    def close(self):
        """Closes the window as its close box does (through the window manager)."""
        self.env.x("wmctrl", "-ic", "0x%x" % self.id)

    def minimize(self):
        self.env.x("xdotool", "windowminimize", str(self.id))

    def screenshot(self, path=None, region=None):
        """The window (or region=(x, y, w, h) of it) as a PNG; returns the path."""
        path = path or os.path.join(self.env.root, "logs",
                                    "window-%d.png" % time.monotonic_ns())
        args = ["import", "-window", str(self.id)]
        if region:
            args += ["-crop", "%dx%d+%d+%d" % (region[2], region[3], region[0], region[1]),
                     "+repage"]
        self.env.x(*(args + [path]), timeout=30)
        return path

    def pixels(self):
        """The window's current picture as Image (width, height, rgb rows)."""
        data = subprocess.run(["import", "-window", str(self.id), "ppm:-"], env=self.env.env,
                              capture_output=True, timeout=30, check=True).stdout
        return Image.from_ppm(data)


class Image:
    """An RGB picture read from a binary PPM."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise HarnessError("unexpected picture format %r" % fields[:1])
        w, h = int(fields[1]), int(fields[2])
        return Image(w, h, data[pos + 1:pos + 1 + w * h * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class Recorder:
    """Records one sink's monitor (mono, signed 16 bit) into memory while it
    runs. Times are seconds of recording since start, which runs at the
    sound server's clock. Levels are RMS in full scale (a full-scale sine is
    0.707)."""

    def __init__(self, env, sink, rate, timeout, source=None):
        self.sink, self.rate = sink, rate
        device = source or sink + ".monitor"
        self._buf = bytearray()
        self._levels = {}         # block size in samples -> levels so far
        self._lock = threading.Lock()
        self._proc = env.spawn("parec-" + device, [
            "parec", "-d", device, "--raw", "--format=s16le", "--channels=1",
            "--rate=%d" % rate, "--latency-msec=10"], stdout=subprocess.PIPE)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        wait_until(lambda: self._buf or self._proc.poll() is not None, timeout,
                   "sound from %s" % device, 0.01)
        if not self._buf:
            raise HarnessError("parec on %s ended at start" % device)

    def _read(self):
        fd = self._proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 8192)
            if not chunk:
                return
            with self._lock:
                self._buf.extend(chunk)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        _end_process(self._proc)
        self._thread.join(timeout=5)
        self._proc.stdout.close()

    def samples(self, start=0.0, end=None):
        """The samples recorded between two times, as array('h')."""
        with self._lock:
            n = len(self._buf) // 2
            a = int(start * self.rate)
            b = n if end is None else min(n, int(end * self.rate))
            return array.array("h", bytes(self._buf[2 * a:2 * max(a, b)]))

    def now(self):
        """The recording time reached so far, in seconds."""
        with self._lock:
            return len(self._buf) // 2 / self.rate

    def levels(self, block=0.02, start=0.0, end=None):
        """RMS level per block of `block` seconds, as [(time, level)]; blocks
        are aligned to the start of the recording and computed once."""
        size = max(1, int(block * self.rate))
        with self._lock:
            done = self._levels.setdefault(size, [])
            total = len(self._buf) // 2
            first = len(done)
            raw = bytes(self._buf[2 * first * size:2 * total])
        fresh = array.array("h", raw)
        for i in range(0, len(fresh) - size + 1, size):
            chunk = fresh[i:i + size]
            done.append(math.sqrt(sum(v * v for v in chunk) / size) / 32768.0)
        lo = int(math.ceil(start * self.rate / size - 1e-9))
        hi = len(done) if end is None else min(len(done), int(end * self.rate) // size)
        return [(i * size / self.rate, done[i]) for i in range(lo, hi)]

    def peak_level(self, start=0.0, end=None, block=0.02):
        return max((lv for _, lv in self.levels(block, start, end)), default=0.0)

    def wait_sound(self, threshold=0.02, timeout=10, after=0.0, block=0.02):
        """Waits for a block louder than threshold at or after time `after`;
        returns the block's start time."""
        def found():
            for t, lv in self.levels(block, after):
                if lv > threshold:
                    return t + 1e-9  # a start at 0.0 must still read as found
            return None
        return wait_until(found, timeout, "sound above %.3f on %s" % (threshold, self.sink),
                          0.02) - 1e-9

    def wait_silence(self, threshold=0.005, hold=0.3, timeout=10, after=0.0, block=0.02):
        """Waits until every block stays below threshold for `hold` seconds
        from some time at or after `after`; returns when that quiet began."""
        need = max(1, int(round(hold / block)))

        def found():
            run_start, run = None, 0
            for t, lv in self.levels(block, after):
                if lv <= threshold:
                    if run == 0:
                        run_start = t
                    run += 1
                    if run >= need:
                        return run_start + 1e-9
                else:
                    run = 0
            return None
        return wait_until(found, timeout, "silence below %.3f on %s" % (threshold, self.sink),
                          0.02) - 1e-9

    def tone_level(self, freq, start=0.0, end=None):
        """The amplitude (full scale) of the `freq` Hz component between two
        times (Goertzel): tells which of a few known pitches is sounding."""
        s = self.samples(start, end)
        if not s:
            return 0.0
        coeff = 2.0 * math.cos(2.0 * math.pi * freq / self.rate)
        q1 = q2 = 0.0
        for v in s:
            q1, q2 = v + coeff * q1 - q2, q1
        power = q1 * q1 + q2 * q2 - coeff * q1 * q2
        return 2.0 * math.sqrt(max(power, 0.0)) / len(s) / 32768.0

    def save_wav(self, path):
        """Writes what was recorded so far as a WAV file (for a person to hear)."""
        data = self.samples()
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(self.rate)
            w.writeframes(data.tobytes())
        return path


class E2ETestCase(unittest.TestCase):
    """unittest base: one Environment per test class (set env_options to
    change it); programs started through start_program() end after each test."""

    env_options = {}
    env = None

    @classmethod
    def setUpClass(cls):
        cls.env = Environment(**cls.env_options).start()
        cls.addClassCleanup(cls._stop_env)

    @classmethod
    def _stop_env(cls):
        if cls.env:
            cls.env.stop()
            cls.env = None

    def start_program(self, *args, **kwargs):
        prog = self.env.start_program(*args, **kwargs)
        self.addCleanup(prog.stop)
        return prog


def main(skipped_status=None):
    """Runs the calling test file's tests. A SIGTERM (a timeout in CTest) ends
    the run through the normal clean-up. With skipped_status, a run in which
    everything was skipped ends with that status (CTest's SKIP_RETURN_CODE),
    so that a skip shows as one and not as a pass."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.dont_write_bytecode = True
    result = unittest.main(module="__main__", verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if skipped_status is not None and result.skipped and result.testsRun <= len(result.skipped):
        sys.exit(skipped_status)
    sys.exit(0)


def _cli(argv):
    """Command line for scripts and people:
    harness.py shell [CMD...]   runs CMD (default: an interactive shell) inside
                                a fresh environment and removes it afterwards.
    harness.py screenshot OUT   starts the board, waits for its window, saves a
                                screenshot of the screen to OUT, ends the board."""
    import argparse
    parser = argparse.ArgumentParser(prog="harness.py")
    sub = parser.add_subparsers(dest="cmd", required=True)
    sh = sub.add_parser("shell")
    sh.add_argument("command", nargs=argparse.REMAINDER)
    shot = sub.add_parser("screenshot")
    shot.add_argument("out")
    shot.add_argument("--program", default=None)
    opts = parser.parse_args(argv)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        return _cli_run(opts)
    except HarnessError as e:
        print("harness: %s" % e, file=sys.stderr)
        return 1


def _cli_run(opts):
    with Environment() as env:
        print("environment ready in %.1f s on display %s" % (env.start_seconds, env.display),
              file=sys.stderr)
        if opts.cmd == "shell":
            cmd = opts.command or [os.environ.get("SHELL", "/bin/sh")]
            return subprocess.run(cmd, env=env.env).returncode
        prog = env.start_program(opts.program)
        win = prog.wait_window(timeout=60)
        win.wait_viewable()
        # Give the window a moment to paint after mapping; a screenshot only.
        time.sleep(1.0)
        env.screenshot(opts.out)
        still_running = prog.running()
        prog.stop()
        if not still_running:
            print("the board exited by itself with %s" % prog.proc.returncode, file=sys.stderr)
            return 1
        return 0


if __name__ == "__main__":
    sys.exit(_cli(sys.argv[1:]))
