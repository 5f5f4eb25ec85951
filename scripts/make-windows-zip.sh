#!/usr/bin/env bash
# make-windows-zip.sh: builds the Windows program (one self-contained 32-bit
# x86 .exe for Windows 7 SP1 and later: engine and every asset embedded,
# runtimes linked statically) with MinGW-w64 and leaves it zipped in
# dist/qinglan_soundboard-windows-x86.zip. The
# libraries it needs for Windows are built once by windows-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all
bash scripts/windows-deps.sh
prefix=$(bash scripts/windows-deps.sh --print-prefix)
bash scripts/build.sh build-windows \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-i686.cmake" -DSB_MINGW_PREFIX="$prefix" \
  -- qinglan_soundboard
exe=build-windows/bin/qinglan_soundboard.exe

# Only the system's own DLLs may be imported: the user runs the .exe alone.
allowed='^(ADVAPI32|COMCTL32|GDI32|gdiplus|IMM32|KERNEL32|msvcrt|ole32|OLEAUT32|SETUPAPI|SHELL32|SHLWAPI|USER32|VERSION|WINMM)\.dll$'
bad=$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | grep -viE "$allowed" || true)
if [ -n "$bad" ]; then
  echo "make-windows-zip: $exe imports non-system DLLs: $bad" >&2
  exit 1
fi

mkdir -p dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
i686-w64-mingw32-strip -o "$stage/qinglan_soundboard.exe" "$exe"
out=$PWD/dist/qinglan_soundboard-windows-x86.zip
rm -f "$out"
(cd "$stage" && python3 -m zipfile -c "$out" qinglan_soundboard.exe)
echo "make-windows-zip: $out ($(stat -c %s "$out") bytes)"
