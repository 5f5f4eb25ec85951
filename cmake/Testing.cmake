include(GoogleTest)

# sb_add_test(NAME LABEL SOURCES <files> LIBS <targets> [ENV <VAR=value>...] [CONCURRENCY])
# One GoogleTest executable, registered with CTest under the layer's label.
# CONCURRENCY marks tests that the ThreadSanitizer build runs.
function(sb_add_test name label)
  cmake_parse_arguments(T "CONCURRENCY" "" "SOURCES;LIBS;ENV" ${ARGN})
  # The ThreadSanitizer build only runs the concurrency tests. The others stay
  # defined but unbuilt, so that settings made on them after this call work.
  set(skip OFF)
  if(SB_SANITIZE STREQUAL "thread" AND NOT T_CONCURRENCY)
    set(skip ON)
  endif()
  if(skip)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${name} ${T_SOURCES})
  endif()
  sb_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(skip)
    return()
  endif()
  set(labels ${label})
  if(T_CONCURRENCY)
    list(APPEND labels concurrency)
  endif()
  # A cross build lists its tests when CTest starts, not while building: the
  # build then never needs the emulator (Wine), and a slow first start of the
  # emulator counts against a test run rather than failing a link step.
  if(CMAKE_CROSSCOMPILING)
    set(discovery PRE_TEST)
    # Wine's own rare crash as a program ends is retried once (cmake/wine-run).
    list(APPEND T_ENV SB_WINE_RETRY_ON_SIGSEGV=1)
  else()
    set(discovery POST_BUILD)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE ${discovery}
    DISCOVERY_TIMEOUT 300
    PROPERTIES TIMEOUT 300)
  # CMake 3.25 flattens list values passed through gtest_discover_tests (two
  # labels or two variables come out as separate property names), so labels
  # and environment go onto the discovered tests from a script run after them.
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    LABELS [==[${labels}]==] ENVIRONMENT [==[${T_ENV}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()
