#!/usr/bin/env bash
# test.sh: installs what is missing, checks the sources' format, builds, and
# runs every test layer (unit, engine, ui, e2e), then the Windows build's
# layers under Wine, then the unit and engine layers under AddressSanitizer +
# UndefinedBehaviorSanitizer and the concurrency tests under ThreadSanitizer.
# Every stage runs even when an earlier one failed, so one run shows all
# failures; the exit status is 0 only if all passed.
# Build folders: build, build-windows, build-windows-x86_64 (the 64-bit
# program only; build-windows-i686 instead on a machine that runs 64-bit code
# only, see windows_layers), build-asan, build-tsan (reused by the next run).
set -uo pipefail
cd "$(dirname "$0")/.."
began=$(date +%s)
jobs=$(nproc)
failed=()

bash scripts/install-deps.sh all || { echo "test.sh: installing packages failed" >&2; exit 1; }

# stage NAME COMMAND...: runs one stage, timed, and notes a failure.
stage() {
  local name=$1 t0
  shift
  t0=$(date +%s)
  echo "== $name"
  if "$@"; then
    echo "== $name: passed in $(($(date +%s) - t0)) s"
  else
    echo "== $name: FAILED after $(($(date +%s) - t0)) s"
    failed+=("$name")
    return 1
  fi
}

# sanitizer_prefix KIND: prints the command prefix under which programs built
# with -fsanitize=KIND run on this machine, or fails. Kernels with more
# address-space randomisation (vm.mmap_rnd_bits > 28) break the sanitizers'
# fixed memory layout; `setarch -R` turns randomisation off for that process
# tree only, which needs no privileges.
sanitizer_prefix() {
  local kind=$1 dir
  dir=$(mktemp -d)
  printf '#include <thread>\nint v;\nint main(){std::thread t([]{v=1;});t.join();return v-1;}\n' \
    >"$dir/probe.cpp"
  if ! c++ -fsanitize="$kind" -g "$dir/probe.cpp" -o "$dir/probe" -pthread 2>"$dir/log"; then
    echo "test.sh: cannot build with -fsanitize=$kind:" >&2
    cat "$dir/log" >&2
    rm -rf "$dir"
    return 1
  fi
  local prefix
  for prefix in "" "setarch $(uname -m) -R"; do
    if $prefix "$dir/probe" >"$dir/log" 2>&1; then
      rm -rf "$dir"
      echo "$prefix"
      return 0
    fi
  done
  echo "test.sh: programs built with -fsanitize=$kind do not run here (kernel $(uname -r)," \
    "vm.mmap_rnd_bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo '?')):" >&2
  cat "$dir/log" >&2
  echo "test.sh: as root, 'sysctl -w vm.mmap_rnd_bits=28' usually fixes this." >&2
  rm -rf "$dir"
  return 1
}

# format_check: every C and C++ source of the tree as .clang-format lays it
# out (the tracked files and new ones not ignored: no build folder). Prints
# what clang-format would change and fails when anything would.
format_check() {
  git ls-files -z --cached --others --exclude-standard -- \
    '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | xargs -0 -r clang-format --dry-run --Werror
}

main_layers() {
  stage "format" format_check || true
  stage "build" bash scripts/build.sh build || return 1
  stage "unit, engine, ui, e2e" \
    ctest --test-dir build --output-on-failure -j"$jobs" --no-tests=error
}

# The Windows build (MinGW-w64, cross-compiled) and its tests under Wine. The
# Windows program is a 32-bit x86 one (i686), tested under 32-bit Wine in a
# 32-bit prefix. Some machines run 64-bit code only (a kernel or hypervisor
# without IA-32 emulation: starting a 32-bit program fails with "Exec format
# error"); there the same layers run on an x86-64 build under 64-bit Wine,
# and the 32-bit program is built beside it (build-windows-i686) with its
# engine's export tables checked, which needs no Wine. The libraries each
# build links are built from Debian's source packages by windows-deps.sh here
# rather than by install-deps.sh: that script only installs packages, and a
# failure to fetch or build them fails this stage alone, not the Linux layers.
windows_layers() {
  local prefix arch=i686 status
  if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
    arch=x86_64
    echo "test.sh: this machine cannot run 32-bit x86 programs; the Windows tests run on an" \
      "x86-64 build under 64-bit Wine, and the 32-bit program is built and its tables checked"
    windows_product_i686 || true
  fi
  export SB_MINGW_ARCH=$arch
  stage "Windows libraries (MinGW-w64, $arch)" bash scripts/windows-deps.sh || return 1
  prefix=$(bash scripts/windows-deps.sh --print-prefix)
  stage "Windows build ($arch)" bash scripts/build.sh build-windows \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-$arch.cmake" -DSB_MINGW_PREFIX="$prefix" ||
    return 1
  [ "$arch" = x86_64 ] || windows_program_x86_64 || true
  # A Wine prefix of this build folder's own, made before the tests start, so
  # that no state left by other Wine programs reaches the tests and a prefix
  # that cannot be made fails here, by name. Its server is ended afterwards.
  export SB_WINEPREFIX=$PWD/build-windows/wine-prefix
  if [ "$arch" = i686 ]; then export SB_WINEARCH=win32; else export SB_WINEARCH=win64; fi
  stage "Wine prefix ($SB_WINEARCH)" wine_ready || return 1
  # The board's e2e tests run after the other test programs, not beside
  # them: all share one Wine server, whose key state and foreground another
  # program's windows and injected keys would change under the board.
  stage "Windows under Wine ($arch): unit, engine" \
    ctest --test-dir build-windows --output-on-failure -j"$jobs" --no-tests=error -LE e2e
  status=$?
  stage "Windows under Wine ($arch): e2e" \
    ctest --test-dir build-windows --output-on-failure --no-tests=error -L e2e || status=1
  WINEPREFIX=$SB_WINEPREFIX wineserver -k 2>/dev/null
  return $status
}

# windows_built_only ARCH DIR TARGET...: the libraries for ARCH, then only
# TARGET... of the Windows build in DIR; nothing of it is run.
windows_built_only() {
  local arch=$1 dir=$2 prefix
  shift 2
  stage "Windows libraries (MinGW-w64, $arch)" env SB_MINGW_ARCH="$arch" \
    bash scripts/windows-deps.sh || return 1
  prefix=$(SB_MINGW_ARCH="$arch" bash scripts/windows-deps.sh --print-prefix)
  stage "Windows program ($arch, built only)" bash scripts/build.sh "$dir" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-$arch.cmake" -DSB_MINGW_PREFIX="$prefix" \
    -- "$@"
}

# windows_product_i686: on a machine that runs 64-bit code only, the 32-bit
# program, its engine and the binding tests are built (so that the product
# keeps compiling cleanly) and the engine's export and import tables checked.
windows_product_i686() {
  windows_built_only i686 build-windows-i686 qinglan_soundboard bass_embedded \
    engine_binding_test || return 1
  # Straight, not through CTest: CTest lists a Windows test program's tests
  # by running it, which needs the Wine this machine cannot run.
  stage "Windows program (i686): engine export tables" sh -c '
    for dll in build-windows-i686/bin/bass.dll build-windows-i686/engine/embedded/bass.dll; do
      python3 tests/windows/check_dll.py --allow winmm.dll "$dll" i386 i686-w64-mingw32-objdump ||
        exit 1
    done'
  stage "Windows program (i686): manifest" \
    python3 tests/windows/check_manifest.py build-windows-i686/bin/qinglan_soundboard.exe
}

# windows_program_x86_64: the 64-bit program is built beside the tested
# 32-bit one (build-windows-x86_64, the program only: about 10 s, and a minute
# for its libraries the first time) so that its linked manifest is checked
# too; the 64-bit build only runs where it is the tested one.
windows_program_x86_64() {
  windows_built_only x86_64 build-windows-x86_64 qinglan_soundboard || return 1
  stage "Windows program (x86_64): manifest" \
    python3 tests/windows/check_manifest.py build-windows-x86_64/bin/qinglan_soundboard.exe
}

# wine_ready: makes the private prefix, with a time limit, then runs its
# server for the whole stage (a server that quits between two tests could
# fail the program starting at that moment) and starts Wine's background
# programs on /dev/null, as wine-run does for a server it starts. On failure
# it shows which Wine processes were left.
wine_ready() {
  if timeout 300 cmake/wine-run cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 &&
     WINEPREFIX=$SB_WINEPREFIX wineserver -k &&
     WINEPREFIX=$SB_WINEPREFIX wineserver -p </dev/null >/dev/null 2>&1 &&
     timeout 300 cmake/wine-run cmd.exe /c exit 0 </dev/null >/dev/null 2>&1; then
    return 0
  fi
  echo "test.sh: Wine did not start a program in $SB_WINEPREFIX within 300 s" >&2
  ps -eo pid,etime,stat,args | grep -i -e wine -e '\.exe' | grep -v grep >&2
  return 1
}

asan_layers() {
  local prefix
  prefix=$(ASAN_OPTIONS=detect_leaks=0 sanitizer_prefix address,undefined) ||
    { failed+=("AddressSanitizer set-up"); return 1; }
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export ASAN_OPTIONS=detect_leaks=1
  # The leak checker needs ptrace, which some containers deny: then run the
  # address checks without it, and say so.
  if ! ASAN_OPTIONS=detect_leaks=1 sanitizer_prefix address,undefined >/dev/null 2>&1; then
    echo "test.sh: the leak checker cannot run here; AddressSanitizer runs without it" >&2
    export ASAN_OPTIONS=detect_leaks=0
  fi
  stage "AddressSanitizer + UndefinedBehaviorSanitizer build" \
    $prefix bash scripts/build.sh build-asan -DSB_SANITIZE=address -DSB_WITH_UI=OFF \
    -DCMAKE_BUILD_TYPE=Debug || return 1
  stage "AddressSanitizer + UndefinedBehaviorSanitizer: unit, engine" \
    $prefix ctest --test-dir build-asan --output-on-failure -j"$jobs" -L 'unit|engine' \
    --no-tests=error
}

tsan_layers() {
  local prefix
  prefix=$(sanitizer_prefix thread) || { failed+=("ThreadSanitizer set-up"); return 1; }
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  stage "ThreadSanitizer build" \
    $prefix bash scripts/build.sh build-tsan -DSB_SANITIZE=thread -DSB_WITH_UI=OFF \
    -DCMAKE_BUILD_TYPE=Debug || return 1
  stage "ThreadSanitizer: concurrency" \
    $prefix ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L concurrency \
    --no-tests=ignore
}

main_layers || true
windows_layers || true
asan_layers || true
tsan_layers || true

echo "== total $(($(date +%s) - began)) s"
if [ ${#failed[@]} -ne 0 ]; then
  printf '== FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "== all test layers passed"
