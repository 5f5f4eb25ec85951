#!/usr/bin/env bash
# windows-deps.sh [--print-prefix]: builds the third-party libraries of the
# Windows build for MinGW-w64 (posix threads), statically, into a prefix
# outside the checkout, and prints that prefix on its last line. The
# architecture is SB_MINGW_ARCH: i686 (the default: the Windows program is a
# 32-bit x86 one) or x86_64 (the build the Windows tests run on where the
# machine cannot run 32-bit x86 code; see scripts/test.sh).
#   SDL2                 Debian source package libsdl2 (audio output)
#   libmpg123, libsyn123 Debian source package mpg123 (decoding, resampling)
#   Google Benchmark     Debian source package benchmark (bench/ for Windows)
#   civetweb             Debian source package civetweb (the remote's HTTP server)
#   libqrencode          Debian source package qrencode (the remote's QR code)
#   GoogleTest, GMock    /usr/src/googletest (Debian package googletest)
# Sources come only from the Debian archive the machine already uses: a
# private deb-src list made from the machine's own Debian source list, with
# private package lists, so the machine's own lists are never touched. Each
# tarball is checked against the checksums in its .dsc.
#
# The prefix is SB_MINGW_PREFIX, else /var/cache/qinglan-mingw-i686 (for
# x86_64: /var/cache/qinglan-mingw) when that is writable, else the same name
# under $XDG_CACHE_HOME; each architecture has its own. A stamp in it records the
# versions and the recipe (this script, the toolchain file, the compiler); a
# run that finds a matching stamp does nothing and takes well under a second.
# The build happens beside the prefix and replaces it only when complete.
# Every failure ends with one line on stderr naming the failed step, and a
# non-zero status; the logs of the step are kept and named.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
arch=${SB_MINGW_ARCH:-i686}
case $arch in
  i686) cache_name=qinglan-mingw-i686 mpg123_cpu=x86
    # The C files built without CMake (libmpg123, civetweb) take the
    # toolchain file's floating-point flags.
    arch_cflags='-msse2 -mfpmath=sse -mstackrealign -fno-ipa-icf'
    mpg123_cflags='-O2 -msse2 -mfpmath=sse -mstackrealign'
    # 32-bit x86 code unwinds C++ exceptions by .eh_frame tables, and the
    # linker keeps every function such a table names, so --gc-sections would
    # drop nothing. The C libraries (SDL2, libmpg123, libsyn123) get no
    # tables: no exception passes through them (the engine's callbacks from
    # SDL and libmpg123 throw nothing), and their debug information still
    # has the frames for a debugger. 64-bit Windows needs the tables of every
    # function to walk a stack at all, so that build keeps them.
    c_unwind='-fno-asynchronous-unwind-tables -fno-unwind-tables' ;;
  x86_64) cache_name=qinglan-mingw mpg123_cpu=x86-64 mpg123_cflags='-g -O2' c_unwind= arch_cflags= ;;
  *) fail "SB_MINGW_ARCH must be i686 or x86_64, not '$arch'" ;;
esac
toolchain=$root/cmake/mingw-w64-$arch.cmake
triplet=$arch-w64-mingw32
jobs=$(nproc)

fail() { echo "windows-deps: $*" >&2; exit 1; }

if [ -n "${SB_MINGW_PREFIX:-}" ]; then
  prefix=$SB_MINGW_PREFIX
elif mkdir -p /var/cache/$cache_name 2>/dev/null && [ -w /var/cache/$cache_name ]; then
  prefix=/var/cache/$cache_name
else
  prefix=${XDG_CACHE_HOME:-$HOME/.cache}/$cache_name
fi
if [ "${1:-}" = --print-prefix ]; then echo "$prefix"; exit 0; fi

for tool in $triplet-gcc-posix $triplet-g++-posix cmake ninja make apt-get dpkg-source \
  sha256sum flock; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "checking tools: $tool is missing (run scripts/install-deps.sh all)"
done
[ -f /usr/src/googletest/CMakeLists.txt ] ||
  fail "checking tools: /usr/src/googletest is missing (Debian package googletest)"

# The recipe: what the build depends on besides the fetched sources. Raise
# RECIPE when a build option below changes, so that the next run rebuilds.
RECIPE=6
gtest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown)
recipe=$( { echo "$RECIPE"; cat "$toolchain" "$root/cmake/mingw-w64-common.cmake"; $triplet-g++-posix --version | head -n1;
            echo "googletest $gtest_version"; } | sha256sum | cut -c1-16)
stamp=$prefix/deps.stamp

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9 || fail "locking $prefix.lock failed"
if [ -f "$stamp" ] && grep -qxF "recipe $recipe" "$stamp"; then
  echo "windows-deps: up to date ($(grep -v '^recipe' "$stamp" | tr '\n' ' '))"
  echo "$prefix"
  exit 0
fi

began=$(date +%s)
work=$prefix.work
stage=$work/stage        # DESTDIR: files land in $stage$prefix
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" "$stage"
log=$work/logs
mkdir -p "$log"

# run STEP COMMAND...: runs a step with its output in logs/STEP.log; on failure
# says which step failed and where its log is.
run() {
  local step=$1
  shift
  if ! "$@" >"$log/$step.log" 2>&1; then
    tail -n 15 "$log/$step.log" >&2
    fail "step '$step' failed (exit status above; whole log: $log/$step.log)"
  fi
}

# --- The private source list ------------------------------------------------
# A copy of the machine's Debian list with deb-src instead of deb. deb822
# (debian.sources) is Debian 12's form; the one-line form is also read.
list=$work/apt/sources.list
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  list=$work/apt/debian-src.sources
  sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
elif [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
  sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >"$list"
else
  fail "making the source list: no Debian source list found in /etc/apt"
fi
apt_private=(-o "Dir::Etc::SourceList=$list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
  -o APT::Sandbox::User=root)
echo "windows-deps: fetching the source packages libsdl2, mpg123, benchmark, civetweb and qrencode from the Debian archive"
run apt-update apt-get "${apt_private[@]}" update

# apt-get source exits non-zero when a signature file (.asc) is missing from
# the archive although everything else arrived: the .dsc check below decides.
(cd "$work/src" && apt-get "${apt_private[@]}" source --download-only libsdl2 mpg123 benchmark \
  civetweb qrencode) \
  >"$log/apt-source.log" 2>&1 || true

# check_dsc PACKAGE [upstream-only]: checks every tarball of the package
# against the SHA-256 checksums of its .dsc; sets dsc to the .dsc's path.
# With upstream-only a Debian part (*.debian.tar.*) that did not arrive is
# let pass (debian_part is then empty); the upstream tarball must be there.
check_dsc() {
  local package=$1 upstream_only=${2:-} sum size name checked=0
  dsc=$(find "$work/src" -maxdepth 1 -name "${package}_*.dsc" | head -n1)
  debian_part=yes
  [ -n "$dsc" ] || { tail -n 15 "$log/apt-source.log" >&2;
    fail "step 'fetch $package' failed: no .dsc arrived (log: $log/apt-source.log)"; }
  while read -r sum size name; do
    case $name in *.asc) continue ;; esac
    if [ -n "$upstream_only" ] && [ ! -f "$work/src/$name" ]; then
      case $name in *.debian.tar.*) debian_part= ; continue ;; esac
    fi
    [ -f "$work/src/$name" ] ||
      fail "step 'fetch $package' failed: $name, listed in $(basename "$dsc"), did not arrive"
    echo "$sum  $work/src/$name" | sha256sum --check --quiet >/dev/null 2>&1 ||
      fail "step 'check $package' failed: $name does not match the checksum in $(basename "$dsc")"
    checked=$((checked + 1))
  done < <(awk '/^Checksums-Sha256:/ {on=1; next} /^[^ ]/ {on=0} on && NF == 3 {print}' "$dsc")
  [ "$checked" -gt 0 ] || fail "step 'check $package' failed: $(basename "$dsc") lists no files"
}

# unpack PACKAGE [upstream-only]: extracts the checked source package
# (upstream tarball plus Debian's patches); sets dir and version. With
# upstream-only and no Debian part, the upstream tarball alone, and version
# says so.
unpack() {
  local package=$1
  check_dsc "$package" "${2:-}"
  version=$(awk '/^Version:/ {print $2; exit}' "$dsc")
  dir=$work/src/$package
  if [ -z "$debian_part" ]; then
    local orig
    orig=$(find "$work/src" -maxdepth 1 -name "${package}_*.orig.tar.*" ! -name '*.asc' | head -n1)
    [ -n "$orig" ] || fail "step 'fetch $package' failed: no upstream tarball arrived"
    mkdir -p "$dir"
    run "unpack-$package" tar -xf "$orig" -C "$dir" --strip-components=1
    version="$version(upstream-only)"
    return
  fi
  # The checksums were checked above; the signature is not (that needs a keyring).
  run "unpack-$package" dpkg-source --no-check -x "$dsc" "$dir"
}

unpack libsdl2
sdl_dir=$dir sdl_version=$version
# SDL opens a file it writes on Windows without sharing it, so the engine
# tests could not read the disk driver's output while it plays. Let readers in.
rwops=$sdl_dir/src/file/SDL_rwops.c
grep -q '(w_right) ? 0 : FILE_SHARE_READ' "$rwops" ||
  fail "patch-sdl2: the file-sharing line of $rwops was not found (SDL changed?)"
sed -i 's/(w_right) ? 0 : FILE_SHARE_READ/FILE_SHARE_READ/' "$rwops"
# The engine DLL links SDL statically and calls a handful of its audio
# functions: without the dynamic-API table (which names every function of
# every subsystem) the linker keeps only what those calls reach. SDL lets a
# build turn the table off only by editing this header.
dynapi=$sdl_dir/src/dynapi/SDL_dynapi.h
grep -qx '#define SDL_DYNAMIC_API 1' "$dynapi" ||
  fail "patch-sdl2: the SDL_DYNAMIC_API default of $dynapi was not found (SDL changed?)"
sed -i 's/^#define SDL_DYNAMIC_API 1$/#define SDL_DYNAMIC_API 0/' "$dynapi"
unpack mpg123
mpg_dir=$dir mpg_version=$version
unpack benchmark
bench_dir=$dir bench_version=$version
unpack civetweb
civetweb_dir=$dir civetweb_version=$version
# Debian's part of qrencode is its packaging (5.5 kB), which the archive this
# script was first run against lacks: upstream's tarball, still checked
# against the .dsc, is then built without it, and the stamp says so.
unpack qrencode upstream-only
qrencode_dir=$dir qrencode_version=$version

# Every function and datum in a section of its own, so that a link with
# --gc-sections (the engine DLL, the program, the tests) keeps only what is
# reached. CMake adds CFLAGS and CXXFLAGS to the toolchain file's own flags.
sections='-ffunction-sections -fdata-sections'

# --- SDL2 ----------------------------------------------------------------------
# The audio subsystem and what it stands on (threads, timers, atomics, CPU
# features, events, which SDL starts with audio, loading dsound.dll and
# friends, files for the disk driver); the WASAPI, DirectSound, winmm, disk
# and dummy drivers. No video, rendering, input devices, power, file-system
# paths, locale or URL opening.
echo "windows-deps: building SDL2 $sdl_version (about 1 min)"
run sdl2-configure env CFLAGS="$sections $c_unwind" cmake -S "$sdl_dir" -B "$work/build-sdl2" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSB_MINGW_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_VIDEO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
  -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF \
  -DSDL_MISC=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=OFF \
  -DSDL_XINPUT=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF
run sdl2-build cmake --build "$work/build-sdl2" -j"$jobs"
run sdl2-install env DESTDIR="$stage" cmake --install "$work/build-sdl2"

# --- libmpg123 and libsyn123 --------------------------------------------------
# Only the two libraries are built and installed: the player and libout123's
# output modules are not needed (and some of them want Linux headers). The
# 32-bit x86 decoders pick MMX/SSE at run time.
echo "windows-deps: building libmpg123 and libsyn123 $mpg_version"
mpg_build=$work/build-mpg123
mkdir -p "$mpg_build"
run mpg123-configure sh -c "cd '$mpg_build' && '$mpg_dir/configure' \
  --host=$triplet CC=$triplet-gcc-posix CFLAGS='$mpg123_cflags $sections $c_unwind' --prefix='$prefix' \
  --enable-static --disable-shared --with-cpu=$mpg123_cpu \
  --with-audio=win32 --with-default-audio=win32 --disable-modules"
run mpg123-build make -C "$mpg_build" -j"$jobs" \
  src/libmpg123/libmpg123.la src/libsyn123/libsyn123.la
run mpg123-install sh -c "set -e
  install -d '$stage$prefix/lib/pkgconfig' '$stage$prefix/include'
  install -m 644 '$mpg_build/src/libmpg123/.libs/libmpg123.a' \
    '$mpg_build/src/libsyn123/.libs/libsyn123.a' '$stage$prefix/lib/'
  install -m 644 '$mpg_build/src/libmpg123/mpg123.h' '$mpg_dir/src/libmpg123/fmt123.h' \
    '$mpg_build/src/libsyn123/syn123.h' '$stage$prefix/include/'
  install -m 644 '$mpg_build/libmpg123.pc' '$mpg_build/libsyn123.pc' \
    '$stage$prefix/lib/pkgconfig/'"

# --- GoogleTest and GMock, from Debian's own sources ------------------------
echo "windows-deps: building GoogleTest $gtest_version"
run googletest-configure env CFLAGS="$sections" CXXFLAGS="$sections" cmake -S /usr/src/googletest -B "$work/build-googletest" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSB_MINGW_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON
run googletest-build cmake --build "$work/build-googletest" -j"$jobs"
run googletest-install env DESTDIR="$stage" cmake --install "$work/build-googletest"

# The upstream part of a Debian version: 1.7.1-1 -> 1.7.1 (Debian's build of
# Google Benchmark takes its version from outside, as there is no git here).
upstream_version() { local v=${1#*:}; echo "${v%-*}"; }

# --- Google Benchmark --------------------------------------------------------
echo "windows-deps: building Google Benchmark $bench_version"
run benchmark-configure env CFLAGS="$sections" CXXFLAGS="$sections" cmake -S "$bench_dir" -B "$work/build-benchmark" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSB_MINGW_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LIBPFM=OFF -DBENCHMARK_INSTALL_DOCS=OFF \
  -DGIT_VERSION="$(upstream_version "$bench_version")"
run benchmark-build cmake --build "$work/build-benchmark" -j"$jobs"
run benchmark-install env DESTDIR="$stage" cmake --install "$work/build-benchmark"

# --- civetweb ------------------------------------------------------------------
# The one C file of the library, compiled by itself: its CMake build brings a
# server program, tests and options to turn off one by one. The remote serves
# every path from its own handler and speaks plain HTTP: no TLS, no CGI, no
# files served from disk, no WebSockets (the interface refuses upgrades), no
# Lua or Duktape (off unless asked for). Its sockets need ws2_32.
echo "windows-deps: building civetweb $civetweb_version"
civetweb_flags="-O2 -DNDEBUG -DNO_SSL -DNO_CGI -DNO_FILES"
run civetweb-build sh -c "set -e
  cd '$work'
  $triplet-gcc-posix $arch_cflags $civetweb_flags $sections $c_unwind \
    -I'$civetweb_dir/include' -c '$civetweb_dir/src/civetweb.c' -o civetweb.o
  $triplet-ar rcs libcivetweb.a civetweb.o"
run civetweb-install sh -c "set -e
  install -d '$stage$prefix/lib' '$stage$prefix/include'
  install -m 644 '$work/libcivetweb.a' '$stage$prefix/lib/'
  install -m 644 '$civetweb_dir/include/civetweb.h' '$stage$prefix/include/'"

# --- libqrencode ---------------------------------------------------------------
# The library only: no command-line tool, so no libpng; no iconv either.
echo "windows-deps: building libqrencode $qrencode_version"
run qrencode-configure env CFLAGS="$sections $c_unwind" cmake -S "$qrencode_dir" -B "$work/build-qrencode" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSB_MINGW_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DWITH_TOOLS=NO -DWITH_TESTS=NO -DWITHOUT_PNG=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_PNG=TRUE -DCMAKE_DISABLE_FIND_PACKAGE_Iconv=TRUE
run qrencode-build cmake --build "$work/build-qrencode" -j"$jobs"
run qrencode-install env DESTDIR="$stage" cmake --install "$work/build-qrencode"
rm -rf "$stage$prefix/share/man"

[ -d "$stage$prefix" ] || fail "step 'install' failed: nothing was installed under $stage$prefix"
printf 'libsdl2 %s\nmpg123 %s\nbenchmark %s\ncivetweb %s\nqrencode %s\ngoogletest %s\nrecipe %s\n' \
  "$sdl_version" "$mpg_version" "$bench_version" "$civetweb_version" "$qrencode_version" \
  "$gtest_version" "$recipe" \
  >"$stage$prefix/deps.stamp"
# Replace the old prefix only now, whole.
rm -rf "$prefix.old"
[ ! -e "$prefix" ] || mv "$prefix" "$prefix.old"
mv "$stage$prefix" "$prefix" || fail "step 'install' failed: moving the new prefix into place"
rm -rf "$prefix.old" "$work"
echo "windows-deps: built SDL2 $sdl_version, mpg123 $mpg_version, Google Benchmark" \
  "$bench_version, civetweb $civetweb_version, libqrencode $qrencode_version," \
  "GoogleTest $gtest_version in $(($(date +%s) - began)) s"
echo "$prefix"
