#!/usr/bin/env python3
"""The board as a user meets it outside the build folder, run as an ordinary
account (not root) on the private desktop:

- the .deb (made by scripts/make-deb.sh from this build) validates, installs
  with apt-get, starts from its desktop entry's Exec line, plays on the
  default output, stores a picked output in the user's config folder and
  plays there after a restart, writes nothing into its install folder, and
  leaves no file behind once removed;
- a board copied into a folder the user cannot write, without an engine
  beside it, starts and plays with the engine in the user's data folder;
- a board copied into a folder the user can write keeps the engine and
  配置.ini beside itself, as always, and nothing in the home folder.

The package step needs root (the tests run as root); without it they skip."""

import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_devices import BUTTON_1, DEVICE_LIST, ENGINE_NAMES  # noqa: E402

PACKAGE = "qinglan-soundboard"
APP_ID = "com.example.qinglan.soundboard"
DESKTOP_FILE = "/usr/share/applications/%s.desktop" % APP_ID
INSTALL_DIR = "/usr/lib/qinglan-soundboard"
SETTINGS = "配置.ini"
QUIET = 0.005
APT = ["apt-get", "-o", "DPkg::Lock::Timeout=300", "-y", "-q"]


def build_dir():
    return os.environ.get("SB_BUILD_DIR") or os.path.dirname(harness.bin_dir())


def run(args, timeout=300, **kwargs):
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    if done.returncode != 0:
        raise harness.HarnessError("%s failed (%d):\n%s%s" % (" ".join(args), done.returncode,
                                                              done.stdout, done.stderr))
    return done.stdout


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def tree(folder):
    """Every path under `folder`, relative, or [] when it does not exist."""
    found = []
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(top, name), folder))
    return sorted(found)


@harness.unittest.skipUnless(os.geteuid() == 0, "installing a package and switching users need root")
class InstallTest(harness.E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.user = cls.env.user_session()
        cls.work = tempfile.mkdtemp(prefix="sb-deb-")
        cls.addClassCleanup(shutil.rmtree, cls.work, True)

    def setUp(self):
        self.rec = {sink: self.env.record(sink=sink) for sink in self.env.sinks}
        for r in self.rec.values():
            self.addCleanup(r.stop)

    # ---- helpers ------------------------------------------------------------

    def engine_names(self, library):
        out = subprocess.run([sys.executable, "-c", ENGINE_NAMES, library], env=self.env.env,
                             capture_output=True, text=True, timeout=60, check=True).stdout
        return {int(n): name for n, name in (line.split("\t", 1) for line in out.splitlines())}

    def start(self, exe, args=(), extra_env=None):
        prog = self.start_program(exe=exe, args=args, copy=False, user=self.user,
                                  extra_env=extra_env)
        win = prog.wait_window()
        win.wait_viewable()
        return prog, win

    def start_from_desktop_entry(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(DESKTOP_FILE, encoding="utf-8")
        argv = [a for a in shlex.split(entry["Desktop Entry"]["Exec"])
                if not (len(a) == 2 and a[0] == "%")]  # field codes: no files to pass
        exe = shutil.which(argv[0], path=self.user.env["PATH"])
        self.assertIsNotNone(exe, "%s is not on the user's PATH" % argv[0])
        prog, win = self.start(exe, argv[1:])
        self.assertEqual(self.wm_class(win)[1], entry["Desktop Entry"]["StartupWMClass"],
                         "docks would not group the window with its menu entry")
        return prog, win

    def wm_class(self, win):
        out = self.env.x("xprop", "-id", str(win.id), "WM_CLASS")  # WM_CLASS(STRING) = "a", "b"
        return [part.strip().strip('"') for part in out.split("=", 1)[1].split(",")]

    def play_and_hear(self, win, sink):
        """Clicks 按钮1; the clip must reach `sink` and no other sink."""
        t = {s: r.now() for s, r in self.rec.items()}
        win.click(*BUTTON_1)
        self.rec[sink].wait_sound(after=t[sink])
        for other, r in self.rec.items():
            if other != sink:
                self.assertLess(r.peak_level(t[other], r.now()), QUIET,
                                "the clip also played on %s" % other)

    def pick(self, win, position):
        """Opens the output list and confirms the item at `position`."""
        x0, y0, w, h = DEVICE_LIST
        win.click(x0 + w // 2, y0 + h // 2)
        harness.time.sleep(0.5)  # the popup opens through the event loop; keys go to it
        self.env.key_hold("Home")
        for _ in range(position):
            self.env.key_hold("Down")
        self.env.key_hold("Return")

    def close(self, prog, win):
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())

    def make_package(self):
        out = run(["bash", os.path.join(harness.REPO, "scripts", "make-deb.sh"), build_dir(),
                   os.path.join(self.work, "dist")], timeout=540)
        deb = out.strip().splitlines()[-1]
        self.assertTrue(deb.endswith(".deb") and os.path.isfile(deb), out)
        return deb

    # ---- tests ----------------------------------------------------------------

    def test_package_installs_runs_as_a_user_and_goes_away(self):
        deb = self.make_package()
        # "drwxr-xr-x root/root 0 2024-01-01 00:00 ./usr/bin/name -> target"
        files = [line.split(None, 5)[5].split(" -> ")[0][1:]
                 for line in run(["dpkg-deb", "-c", deb]).splitlines()]

        # Validates: lintian without errors, the desktop entry and the metadata.
        unpacked = os.path.join(self.work, "unpacked")
        run(["dpkg-deb", "-x", deb, unpacked])
        lintian = subprocess.run(["lintian", "--no-tag-display-limit", deb], capture_output=True,
                                 text=True, timeout=300)
        errors = [line for line in lintian.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], lintian.stdout + lintian.stderr)
        run(["desktop-file-validate", unpacked + DESKTOP_FILE])
        run(["appstreamcli", "validate", "--no-net",
             unpacked + "/usr/share/metainfo/%s.metainfo.xml" % APP_ID])
        depends = run(["dpkg-deb", "-f", deb, "Depends"])
        for library in ("libqt6widgets6", "libsdl2", "libmpg123"):
            self.assertIn(library, depends, "dependencies not computed from the binaries")

        run(APT + ["install", "--no-install-recommends", os.path.abspath(deb)], timeout=600)
        self.addCleanup(self.remove_package, files)
        installed = tree(INSTALL_DIR)
        self.assertEqual(installed, ["bass.dll", "qinglan_soundboard"])
        names = self.engine_names(os.path.join(INSTALL_DIR, "bass.dll"))
        self.assertEqual(len(names), 3, "devices seen by the engine: %r" % names)
        third_sink = names[3]
        self.assertIn(third_sink, self.env.sinks, "device 3 is no sink: %r" % names)
        settings = os.path.join(self.user.home, ".config", PACKAGE, SETTINGS)

        # First start: the default output; nothing stored yet.
        prog, win = self.start_from_desktop_entry()
        self.play_and_hear(win, self.env.default_sink)
        self.pick(win, 2)
        stored = "通道=1,output=%s\n" % third_sink  # by name, after the default's number
        harness.wait_until(lambda: stored in (read_text(settings) or ""), 10,
                           "%r in the user's %s" % (stored, SETTINGS))
        self.close(prog, win)
        self.assertEqual(os.stat(settings).st_uid, self.user.uid)

        # Next start: the third output.
        prog, win = self.start_from_desktop_entry()
        self.play_and_hear(win, third_sink)
        self.close(prog, win)

        self.assertEqual(tree(INSTALL_DIR), installed, "a file was written into %s" % INSTALL_DIR)
        self.assertEqual(tree(os.path.join(self.user.home, ".local", "share", PACKAGE)), [],
                         "the engine beside the program was not used")

    def remove_package(self, files):
        run(APT + ["purge", PACKAGE], timeout=600)
        # Shared folders (/usr/share/applications/) stay; our own files and
        # folders must all be gone.
        left = [f for f in files if os.path.lexists(f.rstrip("/"))
                and (not f.endswith("/") or PACKAGE in f)]
        self.assertEqual(left, [], "files of the package left behind")

    def test_board_in_a_folder_the_user_cannot_write_takes_the_engine_from_home(self):
        folder = os.path.join(self.user.folder, "readonly-board")
        os.mkdir(folder, 0o755)
        exe = shutil.copy2(harness.program_path(), folder)
        data = self.user.own_folder("data")  # XDG_DATA_HOME, not yet holding our folder
        prog, win = self.start(exe, extra_env={"XDG_DATA_HOME": data})
        self.play_and_hear(win, self.env.default_sink)
        self.close(prog, win)
        self.assertEqual(tree(folder), [os.path.basename(exe)])
        self.assertIn(os.path.join(PACKAGE, "bass.dll"), tree(data))

    def test_board_in_a_folder_the_user_can_write_keeps_everything_beside_it(self):
        folder = self.user.own_folder("writable-board", 0o755)
        exe = shutil.copy2(harness.program_path(), folder)
        os.chown(exe, self.user.uid, self.user.gid)
        home = self.user.own_folder("home-writable-board")
        prog, win = self.start(exe, extra_env={"HOME": home})
        self.play_and_hear(win, self.env.default_sink)
        self.pick(win, 1)
        stored = "通道=1,output=%s\n" % self.env.sinks[0]  # the second item: the first sink
        harness.wait_until(lambda: stored in (read_text(os.path.join(folder, SETTINGS)) or ""),
                           10, "%r in %s beside the program" % (stored, SETTINGS))
        self.close(prog, win)
        self.assertEqual(tree(folder), sorted(["bass.dll", os.path.basename(exe), SETTINGS]))
        self.assertEqual([p for p in tree(home) if PACKAGE in p], [],
                         "a file of the board in the home folder")


if __name__ == "__main__":
    harness.main()
