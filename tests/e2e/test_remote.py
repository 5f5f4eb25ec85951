#!/usr/bin/env python3
"""The phone remote for real: the board on the private desktop, the remote
turned on through the window's menu and its dialog, the address read off the
dialog's QR code (zbarimg on a screenshot: what a phone's camera would read),
and the page driven in headless Chromium in a phone's viewport
(remote_phone.mjs, playwright-core over the system's chromium). A tap plays
at the sink what a click plays, stop stops, the volume follows both ways, and
turning the remote off is told on the page and closes the port. Saved on, it
listens from the start, refuses bad requests, writes nothing for them and the
board plays on. WindowsRemoteTest walks the same main path with the Windows
board under Wine (SB_WINDOWS_PROGRAM), the phone's Chromium on the Linux
side."""

import http.client
import os
import shutil
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_windows  # noqa: E402
from test_hotkeys import QUIET, SPAN, BLOCK, RATE, clip_samples, distance, fingerprint  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PHONE = os.path.join(HERE, "remote_phone.mjs")
DRIVER = os.path.join(HERE, "node_modules", "playwright-core", "package.json")
CAPTION_F5 = "段子笑声F5"       # 按钮1
FREE_SPOT = (200, 300)          # 图片框1, the title art: no control one acts on
CLIPS = (1, 2, 3)               # the clip heard is told apart from its neighbours'


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_open(port, address="127.0.0.1"):
    with socket.socket() as s:
        s.settimeout(1)
        return s.connect_ex((address, port)) == 0


def ask(address, port, method, path, headers, body=None):
    """The status of one request, sent with exactly these headers (Host too)."""
    c = http.client.HTTPConnection(address, port, timeout=10)
    try:
        c.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        for k, v in headers.items():
            c.putheader(k, v)
        c.endheaders()
        if body:
            c.send(body)
        return c.getresponse().status
    finally:
        c.close()


def missing_tools():
    missing = [t for t in ("node", "zbarimg") if shutil.which(t) is None]
    if shutil.which("chromium") is None and not os.environ.get("SB_CHROMIUM"):
        missing.append("chromium")
    if not os.path.isfile(DRIVER):
        missing.append("playwright-core in tests/e2e/node_modules")
    return missing


class Phone:
    """remote_phone.mjs: one command a line, one answer a line."""

    def __init__(self, env):
        with open(os.path.join(env.root, "logs", "phone.log"), "ab") as log:
            self.proc = subprocess.Popen(
                ["setpriv", "--pdeathsig", "KILL", "--", "node", PHONE], cwd=HERE,
                env=dict(env.env, HOME=env.root), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=log, text=True)
        self.expect_line("ready", 60)

    def expect_line(self, wanted, timeout):
        line = self.read_line(timeout)
        if line != wanted:
            raise harness.HarnessError("the phone said %r, not %r" % (line, wanted))

    def read_line(self, timeout):
        import select
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            raise harness.HarnessError("the phone said nothing in %s s" % timeout)
        return self.proc.stdout.readline().rstrip("\n")

    def ask(self, command, timeout=40):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        answer = self.read_line(timeout)
        if not answer.startswith("ok"):
            raise harness.HarnessError("phone %r: %s" % (command, answer))
        return answer[3:]

    def shown(self):
        value, status = self.ask("shown").split("|", 1)
        return int(value), status

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
                self.proc.wait(timeout=15)
            except (OSError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()


class RemoteCase(harness.E2ETestCase):
    """The board in a fresh folder with a port of its own, and the ways to the
    remote's dialog and what it shows. No tests of its own: other files build
    on it. The board is the Linux one; a subclass may start another
    (start_board) and say how its 配置.ini is written, where its secret is
    kept (secret_file, check_secret_file) and where a click on the slider's
    channel moves it one page up from 20."""

    ENCODING = "utf-8"
    SLIDER_RIGHT_END = (305, 251)   # inside 滑块条1's channel, right of any handle

    @classmethod
    def setUpClass(cls):
        missing = missing_tools()
        if missing:
            raise harness.HarnessError("missing %s: run scripts/install-deps.sh"
                                       % ", ".join(missing))
        super().setUpClass()
        cls.refs = {b: fingerprint(clip_samples(b)) for b in CLIPS}

    def setUp(self):
        # A port of its own, so that runs on one machine do not meet.
        self.port = free_port()
        self.folder = self.env.new_folder()
        self.ini = os.path.join(self.folder, "配置.ini")
        with open(self.ini, "w", encoding=self.ENCODING) as f:
            f.write("[远程]\n端口=%d\n" % self.port)
        self.prog, self.win = self.start_board()

    def start_board(self):
        # The secret's per-user file inside the private environment.
        self.config_home = os.path.join(self.env.root, "config")
        prog = self.start_program(folder=self.folder,
                                  extra_env={"XDG_CONFIG_HOME": self.config_home})
        win = prog.wait_window()
        win.wait_viewable()
        return prog, win

    def secret_file(self):
        return os.path.join(self.config_home, "qinglan-soundboard", "remote-secret")

    def check_secret_file(self, path):
        """What the platform promises of the secret's file besides its place."""
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)

    def open_dialog(self):
        """Right-click on a free spot, "手机遥控…" from the menu: the dialog.
        The board has the focus first: keys reach a Wine program only then."""
        def menu_then_dialog():
            self.focus(self.win)
            self.win.click(*FREE_SPOT, button=3)
            time.sleep(0.5)
            self.env.key_hold("Down")
            self.env.key_hold("Return")
            try:
                return self.prog.wait_window(timeout=3, title="手机遥控")
            except harness.HarnessError:
                self.env.key_hold("Escape")
                return None
        return harness.wait_until(menu_then_dialog, 30, "the remote's dialog", 0.1)

    def focus(self, window):
        window.activate()
        harness.wait_until(
            lambda: self.env.x("xdotool", "getactivewindow", check=False).strip() == str(window.id),
            10, "%r to have the focus" % window)

    def read_qr(self, dialog):
        """The address the dialog's QR code holds, as a phone's camera reads it."""
        def decoded():
            shot = dialog.screenshot()
            out = subprocess.run(["zbarimg", "--raw", "-q", shot], capture_output=True,
                                 text=True, timeout=30)
            return out.stdout.strip() if out.returncode == 0 else None
        return harness.wait_until(decoded, 15, "a QR code in the dialog", 0.3)

    def settings(self):
        with open(self.ini, encoding=self.ENCODING) as f:
            return f.read()

    def assert_clip(self, rec, onset, button):
        enough = onset + (SPAN + 3) * BLOCK / RATE
        harness.wait_until(lambda: rec.now() > enough, 10, "half a second of the clip")
        got = fingerprint(rec.samples(max(0.0, onset - 0.04)))
        self.assertIsNotNone(got, "no clip heard")
        far = {b: round(distance(got, ref), 2) for b, ref in self.refs.items()}
        self.assertEqual(min(far, key=far.get), button, "distances by button: %s" % far)

    def tap_and_stop(self, url):
        """A phone opens `url`; a tap on 按钮1 plays its clip at the sink, as a
        click does, and 停止 brings silence. The phone, ended with the test."""
        phone = Phone(self.env)
        self.addCleanup(phone.close)
        phone.ask("open " + url)
        with self.env.record() as rec:
            t = rec.now()
            phone.ask("tap " + CAPTION_F5)
            self.assert_clip(rec, rec.wait_sound(after=t, timeout=10), 1)
            t = rec.now()
            phone.ask("stop")
            rec.wait_silence(QUIET, hold=1.2, after=t, timeout=10)
        return phone


class MainPath:
    """The main path, for the Linux board (RemoteTest) and the Windows one
    (WindowsRemoteTest), each a RemoteCase."""

    def test_a_phone_plays_stops_and_moves_the_volume_until_the_remote_is_turned_off(self):
        self.assertFalse(port_open(self.port), "listening before it was turned on")
        dialog = self.open_dialog()
        self.focus(dialog)
        self.env.key_hold("space")  # the switch has the focus
        url = self.read_qr(dialog)
        # Aside, as a host would put it, so that the window's slider is free.
        self.env.x("xdotool", "windowmove", str(dialog.id), "800", "100")
        self.assertRegex(url, r"^http://127\.0\.0\.1:%d/#k=[A-Za-z0-9_-]{32}$" % self.port)
        self.assertIn("开启=1", self.settings())
        self.assertNotIn("[设置]", self.settings())
        # The secret is kept in the user's own file, never beside the board.
        secret = url.split("#k=")[1]
        secret_file = self.secret_file()
        with open(secret_file) as f:
            self.assertEqual(f.read().strip(), secret)
        self.check_secret_file(secret_file)
        self.assertNotEqual(os.path.dirname(os.path.abspath(secret_file)), self.folder)
        self.assertNotIn(secret, self.settings())
        self.assertNotIn(secret, self.prog.stderr())

        phone = self.tap_and_stop(url)

        # The page's volume moves the window's slider: one page step from
        # where it is now (a click on the channel's right end) gives 25, which
        # the page then shows; from anywhere else it would not.
        self.assertEqual(phone.shown()[0], 50)
        phone.ask("volume 20")
        # Asked four times a second: well under the bound of requests from one
        # address, which the page's own request shares.
        harness.wait_until(lambda: '"slider":20' in self.volume_answer(url), 10,
                           "the board to hold 20", interval=0.25)
        time.sleep(0.3)  # the hand-over to the UI thread
        self.win.click(*self.SLIDER_RIGHT_END)
        shown = self.wait_shown(phone, 25)
        self.assertEqual(shown, 25, "the window's slider did not stand at 20")

        # Off: the page says so, the port is closed, and 配置.ini remembers.
        self.focus(dialog)
        self.env.key_hold("space")
        harness.wait_until(lambda: not port_open(self.port), 10, "the port to close")
        phone.ask("when-shown 已关闭")
        harness.wait_until(lambda: "开启=0" in self.settings(), 10, "开启=0 in 配置.ini")
        self.assertTrue(self.prog.running())

        # The close box ends the program with the dialog still open.
        self.assertTrue(dialog.is_viewable())
        self.win.close()
        self.assertEqual(self.prog.wait_exit(), 0)

    def wait_shown(self, phone, volume, timeout=10):
        """The page's volume once it is `volume`, or what it shows after `timeout`."""
        end = time.monotonic() + timeout
        while True:
            shown = phone.shown()[0]
            if shown == volume or time.monotonic() > end:
                return shown
            time.sleep(0.1)

    def volume_answer(self, url):
        base, secret = url.split("#k=")
        out = subprocess.run(["curl", "-s", "-H", "Authorization: Bearer " + secret,
                              base + "api/volume"], capture_output=True, text=True, timeout=10)
        return out.stdout



class RemoteTest(MainPath, RemoteCase):

    def test_on_at_start_when_saved_so_refusing_bad_requests_and_playing_on(self):
        self.prog.stop()
        self.prog.wait_exit()
        with open(self.ini, "w", encoding="utf-8") as f:
            f.write("[设置]\n通道=1\n[远程]\n开启=1\n端口=%d\n" % self.port)
        prog = self.start_program(self.prog.path, copy=False,
                                  extra_env={"XDG_CONFIG_HOME": self.config_home})
        prog.wait_window().wait_viewable()
        harness.wait_until(lambda: port_open(self.port), 10, "the remote to listen at start")
        before = self.settings()
        # A benchmark-like shortcut: the secret from its file (the other test
        # reads it off the dialog).
        with open(os.path.join(self.config_home, "qinglan-soundboard", "remote-secret")) as f:
            secret = f.read().strip()
        host = "127.0.0.1:%d" % self.port
        good = {"Host": host, "Authorization": "Bearer " + secret}

        def ask_here(method, path, headers, body=None):
            return ask("127.0.0.1", self.port, method, path, headers, body)

        cases = [
            ("no secret", "POST", "/api/play/1", {"Host": host}, None, 401),
            ("a wrong secret", "POST", "/api/play/1",
             dict(good, Authorization="Bearer " + "A" * 32), None, 401),
            ("a foreign Origin", "POST", "/api/play/1",
             dict(good, Origin="http://evil.example"), None, 403),
            ("another Host", "POST", "/api/play/1", dict(good, Host="evil.example"), None, 421),
            ("a path outside", "GET", "/../%E9%85%8D%E7%BD%AE.ini", good, None, 404),
            ("a file's path", "GET", "/etc/passwd", good, None, 404),
            ("a 10 MB body", "PUT", "/api/volume",
             dict(good, **{"Content-Length": str(10 << 20)}), b"{" * 4096, 413),
        ]
        rec = self.env.record()
        self.addCleanup(rec.stop)
        for name, method, path, headers, body, status in cases:
            with self.subTest(name):
                self.assertEqual(ask_here(method, path, headers, body), status)
        self.assertLess(rec.peak_level(), 0.02, "a refused request played")
        self.assertEqual(self.settings(), before)
        # The board plays on from its keys, and the remote with the secret.
        t = rec.now()
        self.env.hold_until("F5", lambda: rec.wait_sound(after=t, timeout=10))
        self.assertEqual(ask_here("POST", "/api/stop", good), 204)
        self.assertTrue(prog.running())


@unittest.skipUnless(os.environ.get("SB_WINDOWS_PROGRAM"), "no Windows build named")
class WindowsRemoteTest(MainPath, RemoteCase):
    """The Windows board under Wine: 配置.ini in code page 936, the secret in
    the prefix's AppData\\Roaming."""

    ENCODING = "gbk"
    # Inside the trackbar's channel, right of its handle at 20 and at 25.
    SLIDER_RIGHT_END = (274, 251)

    def start_board(self):
        prog = self.start_program(harness.windows_program_path(), folder=self.folder)
        win = prog.wait_window(title=test_windows.TITLE, timeout=60)
        win.wait_viewable()
        return prog, win

    def secret_file(self):
        path = test_windows.WindowsBoardTest.per_user_file(self, "Roaming", "remote-secret")
        self.assertIsNotNone(path, "no secret file in AppData\\Roaming\\qinglan-soundboard")
        return path

    def check_secret_file(self, path):
        """The folder's access list keeps it the user's: Windows', which Wine
        does not keep."""


if __name__ == "__main__":
    harness.main()
