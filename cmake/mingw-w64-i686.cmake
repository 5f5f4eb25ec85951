# Cross-compiling the Windows program, a 32-bit x86 one for Windows 7 SP1 and
# later, with Debian's MinGW-w64 (posix thread model, so that std::thread and
# std::mutex work), tested under 32-bit Wine.
#
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DSB_MINGW_PREFIX=DIR
#
# SB_MINGW_PREFIX is where scripts/windows-deps.sh installed SDL2, libmpg123
# and GoogleTest built for this target (that script prints it; by default
# /var/cache/qinglan-mingw-i686, or the user's cache folder when that is not
# writable).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(SB_MINGW_TRIPLET i686-w64-mingw32)
set(SB_MINGW_CACHE_NAME qinglan-mingw-i686)

# Floating point in SSE registers, as on every other build: single-precision
# results are then the same bits as on x86-64, not x87's wider intermediates
# (every processor that runs Windows 7 SP1 in practice has SSE2). Windows
# keeps the stack 4-byte aligned for a 32-bit program, so a function that
# spills an SSE register realigns it itself: threads and callbacks started by
# the system enter our code on such a stack.
#
# No identical-code folding: GCC 12 for this target folds functions of equal
# bodies without regard to their calling convention, so an empty lambda's
# invoker (the caller clears the stack) became an alias of an empty member
# function that clears its argument itself (thiscall): each call then moved
# the stack by 4 bytes and the caller went on with clobbered registers.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -fno-ipa-icf")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -fno-ipa-icf")

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
