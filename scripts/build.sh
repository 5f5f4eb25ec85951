#!/usr/bin/env bash
# build.sh [DIR] [cmake options...] [-- TARGET...]: configures and builds.
# Without targets everything is built. The configure step runs every time
# (a few seconds), so that libraries installed since the last run are found.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}; shift || true
options=() targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then shift; targets=("$@"); break; fi
  options+=("$1"); shift
done
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$dir" -j"$(nproc)"
else
  cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
fi
