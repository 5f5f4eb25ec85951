# What both MinGW-w64 toolchain files share. The including file sets
# CMAKE_SYSTEM_PROCESSOR, SB_MINGW_TRIPLET and SB_MINGW_CACHE_NAME (the folder
# name scripts/windows-deps.sh installs its libraries under), and any flags of
# its own.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${SB_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SB_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SB_MINGW_TRIPLET}-windres)
set(CMAKE_ASM_COMPILER ${SB_MINGW_TRIPLET}-gcc-posix)

if(NOT SB_MINGW_PREFIX)
  if(DEFINED ENV{SB_MINGW_PREFIX})
    set(SB_MINGW_PREFIX $ENV{SB_MINGW_PREFIX})
  elseif(EXISTS /var/cache/${SB_MINGW_CACHE_NAME}/deps.stamp)
    set(SB_MINGW_PREFIX /var/cache/${SB_MINGW_CACHE_NAME})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(SB_MINGW_PREFIX $ENV{XDG_CACHE_HOME}/${SB_MINGW_CACHE_NAME})
  else()
    set(SB_MINGW_PREFIX $ENV{HOME}/.cache/${SB_MINGW_CACHE_NAME})
  endif()
endif()
set(SB_MINGW_PREFIX ${SB_MINGW_PREFIX} CACHE PATH "Third-party libraries built for MinGW")
# try_compile projects read this file again: hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SB_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${SB_MINGW_TRIPLET} ${SB_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the MinGW prefix only, with the libraries a static
# link needs (SDL2's Windows system libraries come from Libs.private).
set(ENV{PKG_CONFIG_LIBDIR} ${SB_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/mingw-pkg-config CACHE FILEPATH
  "pkg-config for the MinGW prefix, static")

# The runtimes (libgcc, libstdc++, winpthread) go into every executable and
# DLL, so that they need only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine, in a private prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
