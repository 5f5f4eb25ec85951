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
# A folder configured with another toolchain file (the former 64-bit Windows
# build, say) is made again: CMake keeps the compilers of a folder's first
# configure, and whatever the folder holds was made for the other target.
toolchain=
for option in ${options[@]+"${options[@]}"}; do
  case $option in -DCMAKE_TOOLCHAIN_FILE=*) toolchain=$(realpath -m "${option#*=}") ;; esac
done
if [ -f "$dir/CMakeCache.txt" ]; then
  configured=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$dir/CMakeCache.txt")
  [ -z "$configured" ] || configured=$(realpath -m "$configured")
  if [ "$configured" != "$toolchain" ]; then
    echo "build.sh: $dir was configured with toolchain '${configured:-none}'; making it again" >&2
    rm -rf "$dir"
  fi
fi
# ccache, where installed, makes the repeated builds of test.sh's folders cheap.
if command -v ccache >/dev/null 2>&1; then
  options=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "${options[@]}")
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$dir" -j"$(nproc)"
else
  cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
fi
