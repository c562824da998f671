# The project's own target helpers.

# vizod_add_test(<name> SOURCES <file>... [LIBRARIES <target>...] [DEFINITIONS <definition>...]
#                [DEPENDS <target>...] [QT] [TIMEOUT <seconds>] [LABELS <label>...])
#
# One test program. Every test program knows VIZOD_TEST_DATA (tests/data) and VIZOD_SAMPLES
# (samples), read in place; tests write only into temporary folders. A GoogleTest program's tests
# are registered one by one; a QTest program (QT) is one test, run on the offscreen platform.
# DEPENDS names the programs and libraries of the build that the tests run or load.
# ctest's labels pick groups of tests (ctest -L / -LE): "gui" for a window's tests (QT, or given),
# "wine" for every test of a Windows build (run under Wine), "serial" for the serial link's (given),
# "slow" for those allowed more than a minute.
function(vizod_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "TIMEOUT" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS;LABELS")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  set(labels ${arg_LABELS})
  if(arg_QT)
    list(APPEND labels gui)
  endif()
  if(WIN32)
    list(APPEND labels wine)
  endif()
  if(arg_TIMEOUT GREATER 60)
    list(APPEND labels slow)
  endif()
  list(REMOVE_DUPLICATES labels)
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  target_compile_definitions(${name} PRIVATE VIZOD_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                             VIZOD_SAMPLES="${PROJECT_SOURCE_DIR}/samples"
                                             ${arg_DEFINITIONS})
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  if(arg_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                            TIMEOUT ${arg_TIMEOUT} LABELS "${labels}")
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${arg_TIMEOUT}
                         LABELS "${labels}")
  endif()
endfunction()

# vizod_add_fuzzer(<name> <source>...)
#
# A libFuzzer target, run by ctest for a bounded time (VIZOD_FUZZ_SECONDS, 30 by default) in the
# fuzz build only.
function(vizod_add_fuzzer name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(seconds $ENV{VIZOD_FUZZ_SECONDS})
  if(NOT seconds)
    set(seconds 30)
  endif()
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${seconds} -timeout=10 ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
