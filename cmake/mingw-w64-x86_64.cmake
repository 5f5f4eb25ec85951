# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix thread
# model, so that std::thread and std::mutex work), tested under 64-bit Wine.
# The Windows program is the 32-bit build (mingw-w64-i686.cmake); this one
# carries the Windows tests on machines that run 64-bit code only (see
# scripts/test.sh).
#
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DSB_MINGW_PREFIX=DIR
#
# SB_MINGW_PREFIX is where scripts/windows-deps.sh installed SDL2, libmpg123
# and GoogleTest built for MinGW (that script prints it; by default
# /var/cache/qinglan-mingw, or the user's cache folder when that is not
# writable).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SB_MINGW_TRIPLET x86_64-w64-mingw32)
set(SB_MINGW_CACHE_NAME qinglan-mingw)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
