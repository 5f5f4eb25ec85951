#!/usr/bin/env bash
# make-deb.sh [BUILD_DIR] [OUT_DIR]: builds the board and its engine, packs them
# with cpack into a .deb and leaves it in OUT_DIR (default dist/); the last line
# printed is the package's path. BUILD_DIR (default build-deb, a Release build)
# is configured only when it is new, so a test build can be packed as it is.
# Needs what install-deps.sh installs (dpkg-shlibdeps from dpkg-dev computes
# the package's dependencies).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
out=${2:-dist}
fail() { echo "make-deb: $*" >&2; exit 1; }

command -v cpack >/dev/null 2>&1 || fail "cpack not found: bash scripts/install-deps.sh installs cmake"
command -v dpkg-shlibdeps >/dev/null 2>&1 ||
  fail "dpkg-shlibdeps not found: bash scripts/install-deps.sh installs dpkg-dev"

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DSB_WITH_BENCH=OFF \
    -- qinglan_soundboard bass sb_package_docs
else
  cmake --build "$build" -j"$(nproc)" --target qinglan_soundboard bass sb_package_docs
fi
[ -f "$build/CPackConfig.cmake" ] ||
  fail "$build has no CPackConfig.cmake: it must be a Linux build with the window (SB_WITH_UI=ON)"

# cpack's work folder is emptied first: an old package left there must not be
# taken for the new one.
work="$build/cpack"
rm -rf "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$build/cpack.log" 2>&1 ||
  fail "cpack failed: see $build/cpack.log"
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: see $build/cpack.log"
mkdir -p "$out"
deb="$out/$(basename "${debs[0]}")"
mv -f "${debs[0]}" "$deb"
echo "$deb"
