#!/usr/bin/env bash
# run.sh: installs what is missing, builds and starts the soundboard.
# Without a display it starts the board on a virtual X display, leaves a
# screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exe=build/bin/qinglan_soundboard
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi
shot=${SB_SCREENSHOT:-$PWD/build/screenshot.png}
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & wm=$!
"$exe" & app=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --pid "$app" >/dev/null 2>&1 && break; sleep 0.1
done
sleep 1
import -window root "$shot"
echo "No display here: the board ran on the virtual display $display."
echo "Screenshot: $shot"
