#!/usr/bin/env bash
# run.sh [ARGS...]: installs what is missing, builds and starts the soundboard.
# With a working display (X11, or Wayland through XWayland) the board simply
# runs there. Without one it runs on a private virtual X display with a tray
# host and a sound server, leaves a screenshot of the screen and says where,
# then ends the board. SB_SCREENSHOT=PATH chooses the screenshot's file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh board
# Only the program (its engine library is built into it): no tests, no benchmarks.
bash scripts/build.sh build -- qinglan_soundboard
exe=$PWD/build/bin/qinglan_soundboard

if [ -n "${WAYLAND_DISPLAY:-}" ] || { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
  exec "$exe" "$@"
fi
if [ -n "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY=$DISPLAY does not answer; using a virtual display instead."
fi

shot=${SB_SCREENSHOT:-$PWD/build/screenshot.png}
mkdir -p "$(dirname "$shot")"
echo "run.sh: no display here: starting the board on a virtual X display..."
if python3 tests/e2e/harness.py screenshot "$shot" --program "$exe"; then
  echo "run.sh: the board ran and showed its window on the virtual display, and was then ended."
  echo "run.sh: screenshot of that display: $shot"
else
  echo "run.sh: the board did not come up on the virtual display (see the messages above)." >&2
  exit 1
fi
