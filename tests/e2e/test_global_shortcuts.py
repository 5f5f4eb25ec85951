#!/usr/bin/env python3
"""Global hotkeys through the desktop's global-shortcuts portal, on a private
session bus: the real xdg-desktop-portal frontend with a stand-in backend
(portal/shortcuts_backend.py) that grants what the test says and presses the
shortcuts on request. The session type is Wayland, so the board tries the
portal first, as on a Wayland desktop; its window stays on the X display.
Also: the window's notice about where the keys work (it grows the window by
a line), with the portal, on plain X11 and on X11 through XWayland."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_hotkeys  # noqa: E402  (clip fingerprints)

FRONTEND = "/usr/libexec/xdg-desktop-portal"
BACKEND = os.path.join(harness.HERE, "portal", "shortcuts_backend.py")
BACKEND_NAME = "org.freedesktop.impl.portal.desktop.sbtest"
PORTAL_NAME = "org.freedesktop.portal.Desktop"
DESKTOP = "sbtest"
FORM_HEIGHT = 490           # the window without a notice
KEYS = ["F10", "F5", "F6", "F7", "F8", "F9", "F3", "F4"]
WAYLAND = {"XDG_SESSION_TYPE": "wayland"}


class GlobalShortcutsTest(harness.E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.refs = {b: test_hotkeys.fingerprint(test_hotkeys.clip_samples(b))
                    for b in test_hotkeys.CLIP_KEYS.values()}
        env = cls.env
        env.start_session_bus()
        portals = os.path.join(env.root, "portals")
        os.mkdir(portals)
        with open(os.path.join(portals, DESKTOP + ".portal"), "w") as f:
            f.write("[portal]\nDBusName=%s\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts\n"
                    "UseIn=%s\n" % (BACKEND_NAME, DESKTOP))
        # The system's python: the backend needs python3-dbus and python3-gi.
        backend = env.spawn("shortcuts-backend", ["/usr/bin/python3", BACKEND])
        cls.wait_owner(BACKEND_NAME, backend, "shortcuts-backend")
        frontend = env.spawn("xdg-desktop-portal", [FRONTEND, "--verbose", "--replace"],
                             extra_env={"XDG_DESKTOP_PORTAL_DIR": portals,
                                        "XDG_CURRENT_DESKTOP": DESKTOP})
        cls.wait_owner(PORTAL_NAME, frontend, "xdg-desktop-portal")

    @classmethod
    def wait_owner(cls, name, proc, log):
        def owned():
            if proc.poll() is not None:
                raise harness.HarnessError("%s ended at start: see %s/logs/%s.log"
                                           % (log, cls.env.root, log))
            return cls.env.bus_name_owned(name)
        harness.wait_until(owned, 20, "%s on the session bus" % name, 0.1)

    def control(self, method, *args):
        return self.env.x("dbus-send", "--session", "--print-reply=literal",
                          "--dest=" + BACKEND_NAME, "/org/sbtest/control",
                          "org.sbtest.Control." + method, *["string:" + a for a in args]).strip()

    def start_board(self, grant="*", extra_env=WAYLAND):
        self.control("SetGrant", grant)
        # Each run declares afresh; forget the previous run's declaration.
        prog = self.start_program(extra_env=extra_env)
        win = prog.wait_window()
        win.wait_viewable()
        return prog, win

    def declared(self):
        text = self.control("Declared")
        return json.loads(text) if text else None

    def press(self, key, effect):
        """The desktop reports `key` down until `effect()` returns, then up."""
        self.control("Activate", key)
        try:
            return effect()
        finally:
            self.control("Deactivate", key)

    def assert_notice(self, prog, win, shown, words=()):
        # The notice is a line under the form: the window grows by it.
        if shown:
            harness.wait_until(lambda: win.geometry()[3] > FORM_HEIGHT, 10, "the notice line")
        else:
            # The notice is decided before the tray icon is set: with the icon
            # there, a notice would have grown the window already.
            prog.wait_tray_icon()
            self.assertEqual(win.geometry()[3], FORM_HEIGHT, prog.stderr())
        for w in words:
            prog.wait_stderr(w)

    def test_the_portal_fires_f5_f4_and_f10_with_no_notice(self):
        prog, win = self.start_board()
        harness.wait_until(lambda: self.declared() is not None and prog.running(), 20,
                           "the board to declare its shortcuts")
        declared = self.declared()
        self.assertEqual([d[0] for d in declared], KEYS)
        self.assertEqual([d[2] for d in declared], KEYS, "preferred triggers")
        for sid, description, _ in declared:
            # Chinese, then English.
            self.assertRegex(description, r"[\u4e00-\u9fff].* · [A-Za-z]", sid)
        self.assert_notice(prog, win, shown=False)

        rec = self.env.record()
        self.addCleanup(rec.stop)
        t = rec.now()
        onset = self.press("F5", lambda: rec.wait_sound(after=t, timeout=10))
        enough = onset + (test_hotkeys.SPAN + 3) * test_hotkeys.BLOCK / test_hotkeys.RATE
        harness.wait_until(lambda: rec.now() > enough, 10, "half a second of the clip")
        got = test_hotkeys.fingerprint(rec.samples(max(0.0, onset - 0.04)))
        far = {b: round(test_hotkeys.distance(got, ref), 2) for b, ref in self.refs.items()}
        self.assertEqual(min(far, key=far.get), 1, "distances by button: %s" % far)

        t = rec.now()
        quiet = self.press("F4", lambda: rec.wait_silence(
            test_hotkeys.QUIET, hold=1.2, after=t, timeout=10))
        self.assertGreater(quiet, onset)
        # By now the desktop's grant has long been handled: still no notice.
        self.assertEqual(win.geometry()[3], FORM_HEIGHT, prog.stderr())

        self.press("F10", win.wait_hidden)
        self.press("F10", win.wait_viewable)

    def test_keys_the_desktop_did_not_grant_are_named_in_the_window(self):
        prog, win = self.start_board(grant="F5,F10,F4=CTRL+P")
        self.assert_notice(prog, win, shown=True,
                           words=["F4=CTRL+P, F5, F10; the other keys do nothing"])
        rec = self.env.record()
        self.addCleanup(rec.stop)
        t = rec.now()
        self.press("F5", lambda: rec.wait_sound(after=t, timeout=10))

    def test_a_refusal_in_the_desktops_dialog_is_said_in_the_window(self):
        prog, win = self.start_board(grant="")
        self.assert_notice(prog, win, shown=True, words=["granted none"])

    def test_a_portal_that_opens_no_session_gives_way_to_the_next_source(self):
        prog, win = self.start_board(grant="no-session")
        prog.wait_stderr("portal: the desktop portal opened no shortcut session within 5 s",
                         timeout=20)
        if "now using x11" in prog.stderr():
            # No readable input devices here: X11 through XWayland, said in the window.
            self.assert_notice(prog, win, shown=True,
                               words=["only while the board's window has the focus"])
        else:
            self.assertIn("now using evdev", prog.stderr())

    def test_x11_through_xwayland_says_the_keys_work_only_with_the_focus(self):
        prog, win = self.start_board(extra_env=dict(WAYLAND, SB_KEYBOARD_SOURCE="x11"))
        self.assert_notice(prog, win, shown=True,
                           words=["only while the board's window has the focus"])

    def test_plain_x11_has_no_notice(self):
        prog, win = self.start_board(extra_env={"XDG_SESSION_TYPE": "x11"})
        self.assert_notice(prog, win, shown=False)
        self.assertNotIn("hotkeys:", prog.stderr())


if __name__ == "__main__":
    harness.main()
