# What only the Windows build has, included by the top-level CMakeLists after
# the parts both platforms build: the engine DLL heard under Wine and the
# engine benchmark. Every program runs under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "No CMAKE_CROSSCOMPILING_EMULATOR: the tests cannot run here")
endif()
add_subdirectory(tests/windows)

# The engine benchmark, to set the DLL's figures beside the Linux library's.
if(SB_WITH_BENCH)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(engine_bench ${PROJECT_SOURCE_DIR}/bench/engine_bench.cpp)
    sb_warnings(engine_bench)
    target_link_libraries(engine_bench PRIVATE sb_engine_core benchmark::benchmark)
    target_compile_definitions(engine_bench PRIVATE
      SB_CLIP_DIR="${PROJECT_SOURCE_DIR}/assets/data/clips")
  else()
    message(STATUS "Google Benchmark for MinGW not found: engine_bench not built")
  endif()
endif()

# The hotkey poll alone at rest under Wine (bench/hotkey_poll_rest_bench.py).
if(SB_WITH_BENCH)
  add_executable(hotkey_poll_rest ${PROJECT_SOURCE_DIR}/bench/hotkey_poll_rest.cpp)
  sb_warnings(hotkey_poll_rest)
  target_link_libraries(hotkey_poll_rest PRIVATE sb_hotkeys)
endif()
