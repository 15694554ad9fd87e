# Helpers with which each subsystem adds its tests, benchmarks and fuzz targets from
# its own piece in tests/, bench/ or fuzz/.
include(GoogleTest)

# panoplay_add_test(name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT VAR=VALUE ...]
#                   [PREFIX prefix])
# PREFIX goes before every test name of a program that runs the same tests as another one
# (the same test file built another way), so that the two are told apart in reports and
# properties given by name reach only their own program's tests.
# Every test program prints its stack when it aborts or crashes (tests/crash_report.cpp);
# -rdynamic gives the stack its function names.
function(panoplay_add_test name)
  cmake_parse_arguments(T "" "PREFIX" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT TARGET panoplay_crash_report)
    add_library(panoplay_crash_report OBJECT ${CMAKE_SOURCE_DIR}/tests/crash_report.cpp)
    target_link_libraries(panoplay_crash_report PRIVATE panoplay_options)
  endif()
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:panoplay_crash_report>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main panoplay_options)
  target_link_options(${name} PRIVATE -rdynamic)
  target_compile_definitions(${name} PRIVATE
    PANOPLAY_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PANOPLAY_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Only the properties given: an empty value would take the next property's name as its own
  # (PROCESSORS 1, the default, keeps the list from being empty).
  set(properties PROCESSORS 1)
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${T_PREFIX}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties})
endfunction()

# panoplay_add_benchmark(name SOURCES ... LIBS ...)
function(panoplay_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main panoplay_options)
  target_compile_definitions(${name} PRIVATE PANOPLAY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# panoplay_add_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target; scripts/fuzz-smoke.sh
# runs every executable named fuzz_* for a few seconds.
function(panoplay_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} panoplay_options)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
