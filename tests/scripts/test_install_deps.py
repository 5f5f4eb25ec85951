"""scripts/install-deps.sh against stand-ins for dpkg-query, dpkg, apt-get, sudo and id.

The stand-ins sit first on PATH. dpkg-query answers like the real one: a
status line for each package it knows, "no packages found" on stderr and exit
1 for the others. dpkg lists the foreign architectures of $STUB/foreign.
dpkg (adding an architecture), apt-get and sudo log their arguments and exit
as told."""
import os
import re
import subprocess
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "install-deps.sh")

DPKG_QUERY = r"""#!/bin/bash
# Stand-in: $STUB/installed lists installed packages, one a line; $STUB/removed
# those removed but not purged (dpkg still knows them).
[ -n "${DPKG_FAIL:-}" ] && { echo "dpkg-query: error: database is locked" >&2; exit 2; }
shift 2  # -W -f=...
rc=0
for p in "$@"; do
  name=${p%%:*} arch=amd64
  case $p in *:*) arch=${p#*:} ;; esac
  if grep -qxF "$p" "$STUB/installed"; then
    echo "$name $arch install ok installed"
  elif grep -qxF "$p" "$STUB/removed" 2>/dev/null; then
    echo "$name $arch deinstall ok config-files"
  else
    echo "dpkg-query: no packages found matching $p" >&2; rc=1
  fi
done
exit $rc
"""

DPKG = r"""#!/bin/bash
case "$1" in
  --print-foreign-architectures) cat "$STUB/foreign" ;;
  --add-architecture) echo "dpkg $*" >>"$STUB/log"; exit "${DPKG_ADD_RC:-0}" ;;
  *) exit 2 ;;
esac
"""

APT_GET = r"""#!/bin/bash
echo "apt-get $*" >>"$STUB/log"
case "$1" in
  update) exit "${APT_UPDATE_RC:-0}" ;;
  install) exit "${APT_INSTALL_RC:-0}" ;;
esac
"""

SUDO = r"""#!/bin/bash
echo "sudo $*" >>"$STUB/log"
[ "$1" = -n ] && shift
exec "$@"
"""

NPM = r"""#!/bin/bash
echo "npm $*" >>"$STUB/log"
exit "${NPM_RC:-0}"
"""

ID = r"""#!/bin/bash
[ "$1" = -u ] && { echo "${FAKE_UID:-0}"; exit 0; }
exec /usr/bin/id "$@"
"""


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def script_packages(kind):
    """The package names listed in one array of the script (empty if none)."""
    m = re.search(r"^%s=\(\n(.*?)^\)" % kind, read(SCRIPT), re.S | re.M)
    if not m:
        return []
    body = m.group(1)
    names = []
    for line in body.splitlines():
        names += line.split("#")[0].split()
    return names


class InstallDeps(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.stub = self.dir.name
        for name, text in [("dpkg-query", DPKG_QUERY), ("dpkg", DPKG), ("apt-get", APT_GET),
                           ("sudo", SUDO), ("id", ID), ("npm", NPM)]:
            path = os.path.join(self.stub, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.board = script_packages("BOARD") or script_packages("PACKAGES")
        # The "all" set as asked on a kernel that runs 32-bit x86 programs,
        # which run_script pretends unless told otherwise.
        self.all = self.board + script_packages("TESTS") + ["wine32:i386"]

    def tearDown(self):
        self.dir.cleanup()

    def run_script(self, installed, *args, foreign=("i386",), **env):
        with open(os.path.join(self.stub, "installed"), "w") as f:
            f.write("".join(p + "\n" for p in installed))
        with open(os.path.join(self.stub, "foreign"), "w") as f:
            f.write("".join(a + "\n" for a in foreign))
        open(os.path.join(self.stub, "log"), "w").close()
        # The e2e browser driver is there unless a test takes it away.
        node_dir = os.path.join(self.stub, "e2e")
        driver = os.path.join(node_dir, "node_modules", "playwright-core")
        os.makedirs(driver, exist_ok=True)
        open(os.path.join(driver, "package.json"), "w").close()
        full = {"PATH": self.stub + ":/usr/bin:/bin", "STUB": self.stub, "HOME": self.stub,
                "SB_RUNS_I386": "yes", "SB_E2E_NODE_DIR": node_dir}
        full.update(env)
        proc = subprocess.run(["bash", SCRIPT, *args], env=full, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=60)
        log = read(os.path.join(self.stub, "log")).splitlines()
        return proc, log

    def installed_by(self, log):
        """The packages that apt-get install was asked for."""
        for line in log:
            m = re.match(r"apt-get install .*?--no-install-recommends (.*)", line)
            if m:
                return m.group(1).split()
        return None

    def test_installs_exactly_what_is_missing(self):
        cases = [
            ("none installed", [], self.all),
            ("some installed", self.all[::2], self.all[1::2]),
            ("one left", self.all[:-1], self.all[-1:]),
        ]
        for what, installed, missing in cases:
            with self.subTest(what):
                proc, log = self.run_script(installed)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(log[0], "apt-get update -qq")
                self.assertEqual(self.installed_by(log), missing)

    def test_everything_present_installs_nothing(self):
        proc, log = self.run_script(self.all)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(log, [])
        self.assertIn("all %d packages present" % len(self.all), proc.stdout)

    def test_board_set_asks_only_for_the_board(self):
        proc, log = self.run_script([], "board")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(self.installed_by(log), self.board)
        self.assertLess(len(self.board), len(self.all))

    def test_removed_package_with_config_files_counts_as_missing(self):
        with open(os.path.join(self.stub, "removed"), "w") as f:
            f.write(self.all[0] + "\n")
        proc, log = self.run_script(self.all[1:])
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(self.installed_by(log), self.all[:1])

    def test_failures_say_which_step_in_one_line(self):
        cases = [
            ("update fails", {"APT_UPDATE_RC": "100"}, "apt-get update failed (exit 100)"),
            ("install fails", {"APT_INSTALL_RC": "100"}, "apt-get install failed (exit 100)"),
            ("dpkg broken", {"DPKG_FAIL": "1"}, "database is locked"),
        ]
        for what, env, message in cases:
            with self.subTest(what):
                proc, _ = self.run_script(self.all[:3], **env)
                self.assertNotEqual(proc.returncode, 0)
                last = proc.stderr.strip().splitlines()[-1]
                self.assertTrue(last.startswith("install-deps: "), proc.stderr)
                self.assertIn(message, last)

    def test_sudo_only_when_not_root_and_never_waits_for_a_password(self):
        proc, log = self.run_script([], FAKE_UID="0")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertFalse(any(line.startswith("sudo") for line in log))
        for env in [{"CI": "true"}, {}]:  # stdin is never a terminal here
            with self.subTest(env=env):
                proc, log = self.run_script([], FAKE_UID="1000", **env)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                sudo_lines = [line for line in log if line.startswith("sudo")]
                self.assertEqual(len(sudo_lines), 2)
                self.assertTrue(all(line.startswith("sudo -n apt-get") for line in sudo_lines))

    def test_not_root_without_sudo_says_so(self):
        os.remove(os.path.join(self.stub, "sudo"))
        # /usr/bin may hold a real sudo: keep only the tools the script uses.
        tools = os.path.join(self.stub, "tools")
        os.mkdir(tools)
        for tool in ["bash", "awk", "grep", "head", "mktemp", "rm", "cat"]:
            for d in ["/usr/bin", "/bin"]:
                if os.path.exists(os.path.join(d, tool)):
                    os.symlink(os.path.join(d, tool), os.path.join(tools, tool))
                    break
        with open(os.path.join(self.stub, "installed"), "w") as f:
            f.write("")
        proc = subprocess.run(["bash", SCRIPT], env={"PATH": self.stub + ":" + tools,
                                                     "STUB": self.stub, "FAKE_UID": "1000"},
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=60)
        self.assertNotEqual(proc.returncode, 0)
        self.assertIn("sudo is missing", proc.stderr.strip().splitlines()[-1])

    def test_a_foreign_architecture_is_added_once_before_the_update(self):
        foreign = [p for p in self.all if ":" in p]
        self.assertEqual(foreign, ["wine32:i386"])
        native = [p for p in self.all if ":" not in p]
        cases = [
            # what, installed, set, known foreign architectures, expected dpkg lines
            ("missing, architecture unknown", [], "all", [], ["dpkg --add-architecture i386"]),
            ("missing, architecture known", [], "all", ["armhf", "i386"], []),
            ("present, only native ones missing", foreign, "all", [], []),
            ("board set needs none", [], "board", [], []),
        ]
        for what, installed, kind, known, added in cases:
            with self.subTest(what):
                proc, log = self.run_script(installed, kind, foreign=known)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual([line for line in log if line.startswith("dpkg")], added)
                self.assertEqual(log[len(added)], "apt-get update -qq")
                wanted = self.board if kind == "board" else (
                    native if installed else self.all)
                self.assertEqual(self.installed_by(log), wanted)

    def test_no_32_bit_wine_where_the_kernel_runs_no_32_bit_programs(self):
        proc, log = self.run_script([], foreign=[], SB_RUNS_I386="no")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertIn("wine32:i386 left out", proc.stdout)
        self.assertFalse(any(line.startswith("dpkg") for line in log))
        self.assertEqual(self.installed_by(log), self.all[:-1])

    def test_sudo_adds_the_architecture_when_not_root(self):
        proc, log = self.run_script([], FAKE_UID="1000", foreign=[])
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(log[:2], ["sudo -n dpkg --add-architecture i386",
                                   "dpkg --add-architecture i386"])

    def test_architecture_that_cannot_be_added_fails_before_apt(self):
        proc, log = self.run_script([], foreign=[], DPKG_ADD_RC="2")
        self.assertNotEqual(proc.returncode, 0)
        last = proc.stderr.strip().splitlines()[-1]
        self.assertEqual(last, "install-deps: dpkg --add-architecture i386 failed (exit 2): "
                         "see dpkg's message above")
        self.assertFalse(any(line.startswith("apt-get") for line in log))

    def test_browser_driver_installed_by_npm_only_when_missing_and_only_for_all(self):
        node_dir = os.path.join(self.stub, "e2e")
        cases = [  # (set, driver there, npm's exit) -> npm asked, status
            ("all", False, 0, True, 0),
            ("all", True, 0, False, 0),
            ("board", False, 0, False, 0),
            ("all", False, 1, True, 1),
        ]
        for kind, there, npm_rc, asked, rc in cases:
            with self.subTest(kind=kind, there=there, npm_rc=npm_rc):
                env = {"NPM_RC": str(npm_rc)}
                if not there:
                    env["SB_E2E_NODE_DIR"] = os.path.join(self.stub, "absent")
                proc, log = self.run_script(self.all, kind, **env)
                npm = [line for line in log if line.startswith("npm")]
                self.assertEqual(bool(npm), asked, log)
                self.assertEqual(proc.returncode != 0, bool(rc), proc.stderr)
                if asked:
                    self.assertTrue(npm[0].startswith("npm ci --prefix "), npm)
                if rc:
                    self.assertIn("npm ci in", proc.stderr.strip().splitlines()[-1])
        self.assertTrue(os.path.isdir(node_dir))

    def test_unknown_set_is_refused(self):
        proc, log = self.run_script([], "everything")
        self.assertNotEqual(proc.returncode, 0)
        self.assertIn("unknown set 'everything'", proc.stderr)
        self.assertEqual(log, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
