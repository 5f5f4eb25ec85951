include(GoogleTest)

# sb_add_test(NAME LABEL SOURCES <files> LIBS <targets> [ENV <VAR=value>...] [CONCURRENCY])
# One GoogleTest executable, registered with CTest under the layer's label.
# CONCURRENCY marks tests that the ThreadSanitizer build runs.
function(sb_add_test name label)
  cmake_parse_arguments(T "CONCURRENCY" "" "SOURCES;LIBS;ENV" ${ARGN})
  if(SB_SANITIZE STREQUAL "thread" AND NOT T_CONCURRENCY)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  sb_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels ${label})
  if(T_CONCURRENCY)
    list(APPEND labels concurrency)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "${T_ENV}" TIMEOUT 300)
endfunction()
