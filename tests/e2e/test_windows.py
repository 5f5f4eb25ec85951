#!/usr/bin/env python3
"""The Windows build of the board under Wine, on the same private desktop and
sound server as the Linux board: the window's title and client size, its five
pages and fixed colours, a click heard on the default sink only, F5 and F4
with the board focused, a board that still plays after a cancelled shutdown,
the third device stored by name in code page 936 and played there after a
restart, a program folder it cannot write (engine and settings in the
prefix's per-user folders), the fatal box when no engine can be loaded, the
tray icon docked in trayer, engine files beside it that cannot be used passed
over for its own (told on the notice line), DLLs planted beside it that never
run, and the web button's addresses handed to the registered
handler in order. WindowsBoardAt144Dpi runs the board in a prefix at 150 %
(LogPixels 144): laid out at that DPI, with its fonts, not stretched.

Under Wine the keyboard state is seen only while a Wine window has the focus
(on Windows it is global), so the hotkey test activates the board first.
SB_E2E_DOCS_DIR, when set, receives the page screenshots (windows-pageN.png).
"""

import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

TITLE = "YY主持 主播 直播 快手直播录段子必备音效软件"
CLIENT_SIZE = (400, 490)
SCREEN = (1280, 1024)                  # the harness's default screen
CLOSE_BOX = (10, 12)                   # from the client's top right: in the title bar
BUTTON_1 = (42, 53)                    # 按钮1, page 0: a clip of about 17 s
STOP_BUTTON = (353, 251)               # 超级按钮1
# A pick as stored in code page 936: the default's number, then the output's
# name, in ASCII whatever the name holds.
STORED_PICK = re.compile("^\\[设置\\]\r\n通道=1,output=[ -~]+\r\n$".encode("gbk"))
SITE_BUTTON_3 = (361, 474)
DEVICE_LIST = (184, 354, 208, 20)      # 组合框1
# Tab headers, between the grey bars over the header strip.
TAB_HEADERS = [(37, 15), (117, 15), (195, 15), (273, 15), (352, 15)]
# Points whose colour the form fixes, whatever the fonts and the theme.
FIXED_COLOURS = {
    "red rule 标签4": ((200, 3), (255, 0, 0)),
    "grey bar 标签3": ((77, 15), (128, 128, 128)),
    "grey bar 标签5": ((159, 15), (128, 128, 128)),
    "grey bar 标签6": ((234, 15), (128, 128, 128)),
    "grey bar 标签7": ((316, 15), (128, 128, 128)),
    "white outline of 外形框1": ((200, 462), (255, 255, 255)),
    "red face of 超级按钮1": ((320, 261), (255, 0, 0)),
    "red face of 超级按钮3": ((329, 482), (255, 0, 0)),
}
QUIET = 0.005
NOTICE_FILL = (255, 244, 200)          # the notice line's background


def other_processor_engine():
    """A bass.dll for the other processor: the x86-64 build's when test.sh
    built it, else the foreign DLL with its machine made x86-64's."""
    built = glob.glob(os.path.join(SOURCE, "build-windows-x86_64", "**", "bass.dll"),
                      recursive=True)
    if built:
        return read_bytes(built[0])
    data = bytearray(read_bytes(os.environ["SB_FOREIGN_ENGINE"]))
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    struct.pack_into("<H", data, pe + 4, 0x8664)  # IMAGE_FILE_MACHINE_AMD64
    return bytes(data)


def links_config():
    with open(os.path.join(SOURCE, "assets", "links_config.h"), encoding="utf-8") as f:
        text = f.read()
    return dict(re.findall(r'constexpr char (\w+)\[\] = "([^"]*)";', text))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def capture(win):
    data = subprocess.run(["import", "-window", str(win.id), "-depth", "8", "ppm:-"],
                          env=win.env.env, capture_output=True, timeout=30, check=True).stdout
    return harness.Image.from_ppm(data)


@unittest.skipUnless(os.path.isfile(harness.windows_program_path()),
                     "no Windows build at %s" % harness.windows_program_path())
class WindowsBoardTest(harness.E2ETestCase):

    def start(self, folder=None):
        prog = self.start_program(harness.windows_program_path(), folder=folder)
        win = prog.wait_window(title=TITLE, timeout=60)
        win.wait_viewable()
        return prog, win

    def wait_drawn(self, win, expected, what):
        """Waits until one picture of the window shows every colour of
        `expected` ({name: ((x, y), colour)}): a window just mapped or
        switched paints its controls one by one, later under load. Fails
        with the points that never came right."""
        def wrong(image):
            return {name: (point, image.pixel(*point), colour)
                    for name, (point, colour) in expected.items() if image.pixel(*point) != colour}

        def drawn():
            image = capture(win)
            return None if wrong(image) else image
        try:
            return harness.wait_until(drawn, 15, what, 0.2)
        except harness.HarnessError:
            self.fail("%s: %s" % (what, "; ".join(
                "%s: %r at %r, not %r" % (name, got, point, colour)
                for name, (point, got, colour) in wrong(capture(win)).items())))

    def pick_third_device(self, prog, win):
        """Drops 组合框1's list by a click and picks its third entry by keys.
        The list drops through the message loop, as a window of its own (one
        the window manager does not list); the keys go to it once it shows."""
        def shown():
            return self.env.x("xdotool", "search", "--onlyvisible", "--pid", str(prog.pid),
                              check=False).split()
        before = len(shown())
        x0, y0, w, h = DEVICE_LIST
        win.click(x0 + w // 2, y0 + h // 2)
        harness.wait_until(lambda: len(shown()) > before, 10, "the dropped list of 组合框1")
        for key in ("Home", "Down", "Down", "Return"):
            self.env.key_hold(key)

    def play_and_stop(self, rec, win):
        """Clicks 按钮1 and hears it on `rec`'s sink, then stops it."""
        t = rec.now()
        win.click(*BUTTON_1)
        rec.wait_sound(after=t, timeout=20)
        win.click(*STOP_BUTTON)
        rec.wait_silence(after=rec.now())

    def close(self, prog, win):
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())

    def test_window_pages_and_fixed_colours(self):
        prog, win = self.start()
        self.assertEqual(win.title(), TITLE)
        self.assertEqual(win.geometry()[2:], CLIENT_SIZE)
        # The creation sequence has deployed the engine before the window shows.
        harness.wait_until(lambda: "bass.dll" in prog.files(), 10, "bass.dll beside the program")
        self.wait_drawn(win, FIXED_COLOURS, "the window drawn with the form's fixed colours")

        docs = os.environ.get("SB_E2E_DOCS_DIR")
        shots = []
        for page, header in enumerate(TAB_HEADERS):
            win.click(*header)
            before = capture(win).data if page else None
            if page:
                harness.wait_until(lambda: capture(win).data != before, 10,
                                   "page %d to show" % page, 0.2)
            time.sleep(0.5)  # pictures of the page paint after the page switch
            shots.append(win.screenshot())
            if docs:
                shutil.copy(shots[-1], os.path.join(docs, "windows-page%d.png" % page))
        self.assertEqual(len({read_bytes(p) for p in shots}), 5, "two pages look the same")
        self.close(prog, win)

    def test_click_and_hotkeys_are_heard_on_the_default_sink_only(self):
        a, b = self.env.sinks
        with self.env.record(a) as rec_a, self.env.record(b) as rec_b:
            prog, win = self.start()
            t = rec_a.now(), rec_b.now()
            win.click(*BUTTON_1)
            rec_a.wait_sound(after=t[0], timeout=20)
            win.click(*STOP_BUTTON)
            rec_a.wait_silence(after=rec_a.now())
            self.assertLess(rec_b.peak_level(t[1], rec_b.now()), QUIET, "the click played on %s" % b)

            # Keys reach a Wine program only while it has the focus.
            win.activate()
            time.sleep(0.3)
            t = rec_a.now()
            self.env.key_hold("F5", 0.06)
            rec_a.wait_sound(after=t, timeout=20)
            self.env.key_hold("F4", 0.06)
            rec_a.wait_silence(after=rec_a.now())
            self.close(prog, win)

    @unittest.skipUnless(os.environ.get("SB_END_SESSION"), "no end_session.exe (SB_END_SESSION)")
    def test_a_cancelled_shutdown_leaves_a_board_that_still_plays(self):
        with self.env.record() as rec:
            prog, win = self.start()
            sent = subprocess.run(["wine", os.environ["SB_END_SESSION"]], env=self.env.wine_env(),
                                  capture_output=True, timeout=60)
            self.assertEqual(sent.returncode, 0, "the board did not answer the query with yes")
            self.assertTrue(prog.running())
            self.play_and_stop(rec, win)
            self.close(prog, win)

    def wait_notice(self, win):
        """Waits until the notice line shows under the form: the window grown
        below the form's 490 rows, the line's background there."""
        def shown():
            if win.geometry()[3] <= CLIENT_SIZE[1]:
                return False
            image = capture(win)
            return any(image.pixel(x, y) == NOTICE_FILL
                       for y in range(CLIENT_SIZE[1], image.height) for x in range(4, 40))
        harness.wait_until(shown, 15, "the notice line", 0.2)

    @unittest.skipUnless(os.environ.get("SB_FOREIGN_ENGINE"), "no foreign DLL (SB_FOREIGN_ENGINE)")
    def test_an_engine_file_that_cannot_be_used_is_passed_over_for_our_own(self):
        cases = {
            "the other processor's build": other_processor_engine(),
            "another program's bass.dll lacking a function": read_bytes(
                os.environ["SB_FOREIGN_ENGINE"]),
            "a folder named bass.dll": None,
        }
        for what, content in cases.items():
            with self.subTest(what=what), self.env.record() as rec:
                folder = self.env.new_folder()
                beside = os.path.join(folder, "bass.dll")
                if content is None:
                    os.mkdir(beside)
                else:
                    with open(beside, "wb") as f:
                        f.write(content)
                prog, win = self.start(folder)
                self.wait_notice(win)
                self.play_and_stop(rec, win)
                self.close(prog, win)
                if content is None:
                    self.assertEqual(os.listdir(beside), [], "the folder was changed")
                else:
                    self.assertEqual(read_bytes(beside), content, "the file beside was changed")
                self.assertIsNotNone(self.per_user_file("Local", "bass.dll"))

    @unittest.skipUnless(os.environ.get("SB_PLANTED_DLLS"), "no planted DLLs (SB_PLANTED_DLLS)")
    def test_dlls_planted_beside_the_program_never_run_inside_it(self):
        # avrt.dll is loaded by bare name (by SDL, in the engine); winmm.dll
        # is no KnownDLL, and the override has Wine look for it as Windows
        # does, in the program's folder first.
        folder = self.env.new_folder()
        for dll in os.environ["SB_PLANTED_DLLS"].split(","):
            shutil.copy(dll, folder)
        with self.env.record() as rec:
            prog = self.start_program(harness.windows_program_path(), folder=folder,
                                      extra_env={"WINEDLLOVERRIDES": "mscoree,mshtml=;winmm=n,b"})
            win = prog.wait_window(title=TITLE, timeout=60)
            win.wait_viewable()
            self.play_and_stop(rec, win)
            self.close(prog, win)
        self.assertEqual([f for f in os.listdir(folder) if f.endswith(".ran")], [],
                         "a planted DLL ran inside the board")

    def break_own_engine(self):
        """Makes our own engine unloadable too: a folder in the place of the
        per-user bass.dll (taken away after the test)."""
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env.wine_env(),
                       capture_output=True, timeout=60)
        prefix = self.env.wine_env()["WINEPREFIX"]
        local = [d for d in glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData",
                                                   "Local"))
                 if os.sep + "Public" + os.sep not in d]
        self.assertTrue(local, "no AppData\\Local in the Wine prefix")
        own = os.path.join(local[0], "qinglan-soundboard", "bass.dll")
        if os.path.isfile(own):
            os.remove(own)
        os.makedirs(own, exist_ok=True)
        self.addCleanup(os.rmdir, own)

    def test_third_device_is_stored_in_code_page_936_and_plays_there_after_a_restart(self):
        folder = self.env.new_folder()
        prog, win = self.start(folder)
        self.pick_third_device(prog, win)
        settings = os.path.join(folder, "配置.ini")
        harness.wait_until(lambda: os.path.isfile(settings) and STORED_PICK.match(
            read_bytes(settings)), 10, "the picked output by name in 配置.ini")
        self.close(prog, win)

        self.restart_and_hear_one_sink(lambda: self.start(folder))

    def restart_and_hear_one_sink(self, start):
        """Starts the board by `start()` (a (program, window) pair), clicks
        按钮1 and checks the clip is heard on exactly one sink: the stored
        device's."""
        recs = {sink: self.env.record(sink) for sink in self.env.sinks}
        try:
            prog, win = start()
            marks = {sink: r.now() for sink, r in recs.items()}
            win.click(*BUTTON_1)
            heard = harness.wait_until(
                lambda: [s for s, r in recs.items() if r.peak_level(marks[s], r.now()) > 0.02],
                20, "the clip on a sink")
            time.sleep(1.0)
            loud = [s for s, r in recs.items() if r.peak_level(marks[s], r.now()) > QUIET]
            self.assertEqual(loud, heard[:1], "the clip reached more than one sink")
            self.close(prog, win)
        finally:
            for r in recs.values():
                r.stop()

    def make_read_only(self, folder):
        """Takes away the right to make files in `folder`, as Program Files
        does: the mode bits, and for root (whom they do not stop) the
        immutable flag. Checks that Wine's CreateFile is refused there."""
        os.chmod(folder, 0o555)
        self.addCleanup(os.chmod, folder, 0o755)
        if os.geteuid() == 0:
            subprocess.run(["chattr", "+i", folder], check=True, timeout=10)
            self.addCleanup(subprocess.run, ["chattr", "-i", folder], timeout=10)
        probe = "Z:" + os.path.join(folder, "probe.txt").replace("/", "\\")
        subprocess.run(["wine", "cmd", "/c", "echo x > " + probe], env=self.env.wine_env(),
                       capture_output=True, timeout=60)
        self.assertFalse(os.path.exists(os.path.join(folder, "probe.txt")),
                         "Wine could still create a file in the read-only folder")

    def per_user_file(self, kind, name):
        """The file under the prefix's AppData\\<kind>\\qinglan-soundboard, or None."""
        prefix = self.env.wine_env()["WINEPREFIX"]
        found = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", kind,
                                       "qinglan-soundboard", name))
        return found[0] if found else None

    def test_read_only_folder_keeps_engine_and_settings_per_user(self):
        folder = self.env.new_folder()
        exe = os.path.join(folder, os.path.basename(harness.windows_program_path()))
        shutil.copy2(harness.windows_program_path(), exe)
        self.make_read_only(folder)

        a, b = self.env.sinks
        with self.env.record(a) as rec_a, self.env.record(b) as rec_b:
            started = time.monotonic()
            prog = self.start_program(exe, copy=False)
            win = prog.wait_window(title=TITLE, timeout=60)
            win.wait_viewable()
            shown = time.monotonic() - started
            engine = harness.wait_until(lambda: self.per_user_file("Local", "bass.dll"), 10,
                                        "bass.dll under AppData\\Local")
            t = rec_a.now(), rec_b.now()
            win.click(*BUTTON_1)
            rec_a.wait_sound(after=t[0], timeout=20)
            win.click(*STOP_BUTTON)
            rec_a.wait_silence(after=rec_a.now())
            self.assertLess(rec_b.peak_level(t[1], rec_b.now()), QUIET)
        sys.stderr.write("read-only folder: window shown after %.2f s\n" % shown)

        self.pick_third_device(prog, win)
        settings = harness.wait_until(
            lambda: (lambda f: f if f and STORED_PICK.match(read_bytes(f)) else None)(
                self.per_user_file("Roaming", "配置.ini")),
            10, "the pick in AppData\\Roaming\\qinglan-soundboard\\配置.ini, in code page 936")
        expected = read_bytes(settings)
        self.close(prog, win)

        def start_again():
            again = self.start_program(exe, copy=False)
            again_win = again.wait_window(title=TITLE, timeout=60)
            again_win.wait_viewable()
            return again, again_win
        self.restart_and_hear_one_sink(start_again)
        self.assertEqual(read_bytes(settings), expected)
        self.assertTrue(os.path.isfile(engine))
        self.assertEqual(os.listdir(folder), [os.path.basename(exe)],
                         "something was written into the program's folder")

    def test_broken_engine_file_ends_with_the_fatal_box_and_255(self):
        # Beside the program and our own in the per-user folder: no engine.
        self.break_own_engine()
        folder = self.env.new_folder()
        junk = b"this is no library\n" * 10
        with open(os.path.join(folder, "bass.dll"), "wb") as f:
            f.write(junk)
        prog = self.start_program(harness.windows_program_path(), folder=folder)
        box = prog.wait_window(title="错误", timeout=60)
        # The text is not read back here: under Wine a GUI program's stderr
        # goes nowhere and the box's Ctrl+C copy did not reach the X
        # clipboard. The text itself is the unit tests' (fatal_error_text).
        box.activate()
        time.sleep(0.3)
        self.env.key_hold("Return")
        self.assertEqual(prog.wait_exit(), 255, prog.stderr())
        with open(os.path.join(folder, "bass.dll"), "rb") as f:
            self.assertEqual(f.read(), junk, "the engine file was replaced")

    def active_window(self):
        try:
            return int(self.env.x("xdotool", "getactivewindow", check=False).strip())
        except ValueError:
            return None

    def test_fatal_box_takes_the_input_and_its_dismissal_ends_the_process(self):
        self.break_own_engine()
        folder = self.env.new_folder()
        with open(os.path.join(folder, "bass.dll"), "wb") as f:
            f.write(b"this is no library\n" * 10)
        icons_before = set(self.env.tray_icons())
        prog = self.start_program(harness.windows_program_path(), folder=folder)
        box = prog.wait_window(title="错误", timeout=60)

        # Where the board's window is, or would be once shown (centred).
        shown = [w for w in prog.windows() if TITLE in w.title()]
        if shown:
            x, y = shown[0].geometry()[:2]
        else:
            x, y = (SCREEN[0] - CLIENT_SIZE[0]) // 2, (SCREEN[1] - CLIENT_SIZE[1]) // 2
        self.env.x("xdotool", "mousemove", str(x + BUTTON_1[0]), str(y + BUTTON_1[1]), "click", "1")
        box.activate()  # keys reach a Wine program only while it has the focus
        self.env.key_hold("F5", 0.06)
        self.env.x("xdotool", "mousemove", str(x + CLIENT_SIZE[0] - CLOSE_BOX[0]),
                   str(y - CLOSE_BOX[1]), "click", "1")
        time.sleep(0.5)  # room for a wrong second box to come up
        boxes = [w for w in prog.windows() if w.title() == "错误"]
        self.assertEqual([b.id for b in boxes], [box.id], "a second box came up")

        # The clicks behind the box moved the focus: Return goes to the box
        # only once the window manager has made it active again.
        box.activate()
        harness.wait_until(lambda: self.active_window() == box.id, 10, "the box active again")
        self.env.key_hold("Return")
        self.assertEqual(prog.wait_exit(timeout=2), 255, prog.stderr())
        harness.wait_until(lambda: set(self.env.tray_icons()) <= icons_before, 10,
                           "no tray icon of the ended board")

    def test_second_start_shows_the_hidden_first_and_ends_with_0(self):
        with self.env.record() as rec:
            first, win = self.start()
            # Keys reach a Wine program only while a Wine window has the
            # focus, and the Wine server is shared with the other Windows test
            # programs that run meanwhile: one of their windows can take Wine's
            # foreground, and the F10 is then seen by nobody. Such a press is
            # made again with the board in front; one that toggled is not.
            for _ in range(5):
                win.activate()
                harness.wait_until(lambda: self.active_window() == win.id, 10,
                                   "the board active")
                self.env.key_down("F10")
                try:
                    win.wait_hidden(timeout=4)
                    break
                except harness.HarnessError:
                    pass
                finally:
                    self.env.key_up("F10")
                time.sleep(0.3)  # F10 seen up before the next press
            win.wait_hidden(timeout=1)

            second = self.start_program(first.path, copy=False)
            self.assertEqual(second.wait_exit(timeout=60), 0, second.stderr())
            win.wait_viewable()
            self.assertTrue(first.running())
            harness.wait_until(
                lambda: self.env.x("xdotool", "getactivewindow", check=False).strip()
                == str(win.id), 10, "the board in front")

            time.sleep(0.3)  # F10 seen up by the polls before the next press
            t = rec.now()
            self.env.key_down("F5")
            try:
                onset = rec.wait_sound(after=t, timeout=20)
            finally:
                self.env.key_up("F5")
            players = {s.get("pid") for s in self.env.sink_inputs()
                       if s.get("pid") in (first.pid, second.pid)}
            self.assertEqual(players, {first.pid}, "who plays to the sink")
            self.assertGreater(rec.peak_level(onset, onset + 0.5), 0.02)
            self.close(first, win)

    def test_tray_icon_is_docked_while_the_window_lives(self):
        # Wine docks the icon from its explorer process. Clicks on it are not
        # tested here: Wine 8 receives the X button events of a docked icon
        # but hands no mouse message to the icon's window, so no click
        # reaches any program's icon (the Linux tests cover the toggle, and
        # the click kinds are mapped in tray_icon_win32.cpp).
        before = set(self.env.tray_icons())
        prog, win = self.start()
        icon = harness.wait_until(lambda: [i for i in self.env.tray_icons() if i not in before],
                                  20, "the board's tray icon")[0]
        self.assertTrue(win.is_viewable())
        self.close(prog, win)
        harness.wait_until(lambda: icon not in self.env.tray_icons(), 10, "the tray icon to go")

    def test_web_button_hands_both_addresses_to_the_handler(self):
        links = links_config()
        prog, win = self.start()
        win.click(*SITE_BUTTON_3)
        harness.wait_until(lambda: len(self.env.opened_urls()) >= 2, 20, "two addresses opened")
        # The shell starts one handler per address, in the order asked, and
        # returns: the recorder orders them by process, not by the order the
        # two happened to write in. Wine's shell gives an address without a
        # path its root "/" on the way to the handler; the program hands over
        # the bare host.
        opened = [url.rstrip("/") for url in self.env.opened_urls()]
        self.assertEqual(opened, [links["kPortalStartUrl"], links["kDownloadPageUrl"]])
        self.close(prog, win)



def scaled(value, dpi):
    """A table value (96 dpi) at `dpi`, rounded as the window rounds it."""
    return (value * dpi * 2 + 96) // (96 * 2)


def ink_rows(image, rect, text, face):
    """How many rows of `rect` (x, y, w, h), first to last, hold ink of a
    caption in `text` on `face`: a pixel nearer the text colour than the
    face colour (glyph edges are blended)."""
    def distance(a, b):
        return sum((p - q) ** 2 for p, q in zip(a, b))
    x0, y0, w, h = rect
    rows = [y for y in range(y0, y0 + h)
            if any(distance(image.pixel(x, y), text) < distance(image.pixel(x, y), face)
                   for x in range(x0, x0 + w))]
    return rows[-1] - rows[0] + 1 if rows else 0


@unittest.skipUnless(os.path.isfile(harness.windows_program_path()),
                     "no Windows build at %s" % harness.windows_program_path())
class WindowsBoardAt144Dpi(harness.E2ETestCase):
    """The board in a prefix set to 150 % (LogPixels 144): laid out at that
    DPI by itself, not stretched by the system and not left at 96 dpi."""

    STOP_CAPTION = (0, 224, 128)  # 超级按钮1's normal text colour
    STOP_FACE = (255, 0, 0)

    def start(self):
        prog = self.start_program(harness.windows_program_path())
        win = prog.wait_window(title=TITLE, timeout=60)
        win.wait_viewable()
        return prog, win

    def set_dpi(self, dpi):
        env = self.env.wine_env()
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                        "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                       env=env, capture_output=True, timeout=60, check=True)

    def stop_caption_rows(self, win, dpi):
        # Inside the button's raised edge, which is neither colour.
        x, y, w, h = 317 + 4, 237 + 4, 72 - 8, 28 - 8
        rect = (scaled(x, dpi), scaled(y, dpi), scaled(x + w, dpi) - scaled(x, dpi),
                scaled(y + h, dpi) - scaled(y, dpi))
        return ink_rows(capture(win), rect, self.STOP_CAPTION, self.STOP_FACE)

    def test_window_client_area_colours_and_fonts_at_144_dpi(self):
        self.set_dpi(96)
        prog, win = self.start()
        WindowsBoardTest.wait_drawn(self, win, FIXED_COLOURS, "the window drawn at 96 dpi")
        rows_96 = self.stop_caption_rows(win, 96)
        WindowsBoardTest.close(self, prog, win)

        self.set_dpi(144)
        prog, win = self.start()
        self.assertEqual(win.geometry()[2:], (600, 735))
        at_144 = {what: ((scaled(x, 144), scaled(y, 144)), colour)
                  for what, ((x, y), colour) in FIXED_COLOURS.items()}
        WindowsBoardTest.wait_drawn(self, win, at_144,
                                    "the window drawn at 144 dpi with the form's fixed colours")
        # The caption is drawn with a font half as tall again, not a 96-dpi
        # drawing stretched (nor one left at 96 dpi).
        rows_144 = self.stop_caption_rows(win, 144)
        self.assertGreater(rows_96, 0)
        self.assertAlmostEqual(rows_144 / rows_96, 1.5, delta=0.25,
                               msg="caption %d rows at 96 dpi, %d at 144" % (rows_96, rows_144))
        docs = os.environ.get("SB_E2E_DOCS_DIR")
        if docs:
            shutil.copy(win.screenshot(), os.path.join(docs, "windows-144dpi.png"))
        WindowsBoardTest.close(self, prog, win)


if __name__ == "__main__":
    harness.main()
