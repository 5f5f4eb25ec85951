#!/usr/bin/env bash
# install-deps.sh [board|all]: installs the Debian 12 packages that are missing.
#   board  what building and running the board needs (run.sh)
#   all    that, plus what the tests, benchmarks and the Windows build need
#          (test.sh; the default)
# Only missing packages are installed; when nothing is missing it installs
# nothing and takes about a second. Every failure ends with one line on
# stderr saying which step failed and why, and a non-zero status.
# As root apt-get runs directly; otherwise through sudo, which never waits
# for a password when there is no terminal or under CI. A package named with
# an architecture (wine32:i386) has that architecture added to dpkg first,
# when it is missing.
set -euo pipefail

# Each package with what uses it. For "all", the e2e tests' browser driver
# (tests/e2e/package.json and its lock) is then installed by npm into
# tests/e2e/node_modules when it is not there yet: playwright-core only, which
# drives the Debian chromium and downloads no browser of its own.
BOARD=(
  build-essential      # C and C++ compilers, make
  cmake ninja-build    # the build
  pkg-config           # finds SDL2, libmpg123 and libpng for CMake
  libgtest-dev         # CMake's configure step finds GoogleTest for every build
  libgmock-dev         # GoogleMock, linked with every test
  qt6-base-dev         # the window, tray icon, timers, URL opening (Qt Widgets);
                       # Qt D-Bus for the desktop's global-shortcuts portal
  qt6-multimedia-dev   # the web button's click sound (QSoundEffect)
  qt6-qpa-plugins      # Qt's X11 and offscreen platform plugins
  libsdl2-dev          # the engine's audio output
  libmpg123-dev        # the engine's MP3 decoding
  libjpeg62-turbo-dev  # JPEG pictures
  libpng-dev           # PNG pictures
  libx11-dev           # hotkeys: the keyboard snapshot on X11
  libxi-dev            # hotkeys: raw key events, so an idle tick needs no round trip
  libxcb1-dev          # the program: noticing a lost display connection
  libxtst-dev          # e2e key presses and the hotkey benchmark (XTest)
  fonts-wqy-microhei   # a font for the Chinese captions
  xvfb xauth           # run.sh without a display: a virtual X display
  openbox              # a window manager on that display
  trayer               # a tray host on that display
  x11-utils            # xdpyinfo (is there a display?), xwininfo (tray icons)
  wmctrl xdotool       # finding the board's window on that display; e2e clicks
  imagemagick          # import: the screenshot run.sh leaves
  pulseaudio           # a sound server on the virtual desktop
  pulseaudio-utils     # pactl, pacat, parec: sinks and their monitors
  libpulse-dev         # the virtual microphone: loads the sound server's modules (libpulse);
                       # bench/key_sound_probe records a sink monitor (libpulse-simple)
  python3              # the virtual desktop's harness (standard library only)
  libcivetweb-dev      # the phone remote's HTTP server (remote/)
  libqrencode-dev      # the phone remote's QR code of its address (remote/)
)
TESTS=(
  libbenchmark-dev     # the benchmarks in bench/
  ccache               # build.sh: test.sh's three build folders rebuild from a cache
  clang-format         # test.sh's format stage: the sources against .clang-format (Debian 12's 14)
  libsoxr-dev libsamplerate0-dev  # engine_bench: the conversion libraries the engine's is measured against
  sox libsox-fmt-mp3   # e2e: clips decoded for comparison with what a sink heard
  locales              # zh_CN locale source, compiled by the e2e harness and for the Windows settings test (Wine in code page 936)
  dpkg-dev             # make-deb.sh: dpkg-shlibdeps; windows-deps.sh: dpkg-source
  lintian              # e2e_install: checks the .deb
  desktop-file-utils   # e2e_install: desktop-file-validate checks the menu entry
  appstream            # e2e_install: appstreamcli validates the AppStream metadata
  sxhkd                # bench/key_to_sound_bench.py: the hotkey daemon the board is compared with
  pipewire pipewire-pulse wireplumber  # e2e virtual microphone: PipeWire with its PulseAudio
                       # server and session manager, as current distributions run them
  dbus-daemon dbus-bin # e2e global shortcuts: a private session bus, dbus-send
  xdg-desktop-portal   # e2e global shortcuts: the real portal frontend
  python3-dbus python3-gi  # e2e global shortcuts: the stand-in portal backend
  mingw-w64            # the Windows build: MinGW-w64 cross compilers (posix threads)
  wine wine64          # runs the Windows build's tests and benchmark
  googletest           # windows-deps.sh: GoogleTest's sources, built for Windows
  chromium             # e2e remote: the phone page in a real browser (driven by playwright-core)
  zbar-tools           # e2e remote: zbarimg reads the dialog's QR code off a screenshot
  nodejs               # e2e remote: node and npm, which installs playwright-core into tests/e2e
  iproute2             # e2e remote on a home network: ip sets up links in a network namespace
                       # (unshare comes with util-linux, which Debian always has)
)

fail() { echo "install-deps: $*" >&2; exit 1; }

# The e2e browser driver, once the packages (npm among them) are there.
E2E_NODE_DIR=${SB_E2E_NODE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/e2e}
node_packages() {
  [ "${1:-all}" = all ] || return 0
  [ -f "$E2E_NODE_DIR/node_modules/playwright-core/package.json" ] && return 0
  local rc=0
  npm ci --prefix "$E2E_NODE_DIR" --no-audit --no-fund --silent || rc=$?
  [ "$rc" -eq 0 ] || fail "npm ci in $E2E_NODE_DIR failed (exit $rc): see npm's messages above"
  echo "install-deps: installed playwright-core into $E2E_NODE_DIR/node_modules"
}

# runs_i386: can this kernel start a 32-bit x86 program? Some run 64-bit code
# only (IA-32 emulation off): there wine32 cannot start, and once installed
# its loader would take the `wine` command from wine64. The probe is the
# smallest static i386 program (exit(0) by int 0x80). SB_RUNS_I386=yes|no
# answers without it.
runs_i386() {
  case ${SB_RUNS_I386:-} in yes) return 0 ;; no) return 1 ;; esac
  local probe ok=1
  probe=$(mktemp) || return 1
  printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\135\000\000\000\135\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\061\333\315\200' >"$probe"
  chmod +x "$probe" && "$probe" 2>/dev/null && ok=0
  rm -f "$probe"
  return $ok
}

case ${1:-all} in
  board) PACKAGES=("${BOARD[@]}") ;;
  all)
    PACKAGES=("${BOARD[@]}" "${TESTS[@]}")
    # The 32-bit Windows program's tests run under 32-bit Wine where the
    # kernel can start it; elsewhere test.sh tests an x86-64 build.
    if runs_i386; then
      PACKAGES+=(wine32:i386)
    else
      echo "install-deps: this kernel runs no 32-bit x86 programs: wine32:i386 left out"
    fi
    ;;
  *) fail "unknown set '$1' (use board or all)" ;;
esac

command -v dpkg-query >/dev/null 2>&1 ||
  fail "dpkg-query not found: this script installs Debian packages (Debian 12)"

# One query for all packages. dpkg-query exits with 1 when some of them are
# not installed (that is what we are asking) and with more on a real error.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
rc=0
status=$(dpkg-query -W -f='${Package} ${Architecture} ${Status}\n' "${PACKAGES[@]}" 2>"$err") ||
  rc=$?
if [ "$rc" -gt 1 ]; then
  fail "asking dpkg which packages are installed failed (dpkg-query exit $rc): $(head -n1 "$err")"
fi
# Each installed package by name and by name:architecture.
installed=$(awk '$NF == "installed" && $(NF-1) == "ok" { print $1; print $1 ":" $2 }' <<<"$status")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qxF "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  node_packages "${1:-all}"
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 ||
    fail "not root and sudo is missing: run this script as root to install ${missing[*]}"
  if [ -n "${CI:-}" ] || [ ! -t 0 ]; then
    SUDO=(sudo -n)
  else
    SUDO=(sudo)
  fi
fi

echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
rc=0
# The foreign architectures the missing packages name, added before the update
# that fetches their package lists.
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
  if ! dpkg --print-foreign-architectures | grep -qxF "$arch"; then
    "${SUDO[@]}" dpkg --add-architecture "$arch" || rc=$?
    [ "$rc" -eq 0 ] || fail "dpkg --add-architecture $arch failed (exit $rc): see dpkg's message above"
    echo "install-deps: added the architecture $arch"
  fi
done
"${SUDO[@]}" apt-get update -qq || rc=$?
[ "$rc" -eq 0 ] || fail "apt-get update failed (exit $rc): see apt's messages above"
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || rc=$?
[ "$rc" -eq 0 ] || fail "apt-get install failed (exit $rc): see apt's messages above"
echo "install-deps: installed ${missing[*]}"
node_packages "${1:-all}"
