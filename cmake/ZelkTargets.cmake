# Helpers that every component uses to declare its tests, so that the three configurations
# stay alike: "arm" (the device build, tests under qemu-arm), "host" (x86-64, g++) and
# "san" (x86-64, clang, AddressSanitizer and UndefinedBehaviorSanitizer, plus libFuzzer).
#
#   zelk_gtest(NAME SOURCES... [LIBS ...] [ARM_ONLY] [PORTABLE_ONLY])
#       A GoogleTest program, registered in every configuration (ARM_ONLY: arm only).
#   zelk_fuzzer(NAME SOURCES... [LIBS ...] [CORPUS dir])
#       A libFuzzer target, built in "san" only; CTest runs it for ZELK_FUZZ_SECONDS (from the
#       inputs in CORPUS when given).

set(ZELK_FUZZ_SECONDS 15 CACHE STRING "seconds each fuzzer runs under CTest")

function(zelk_gtest name)
  cmake_parse_arguments(ARG "ARM_ONLY" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_ARM_ONLY AND NOT ZELK_ARM)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  add_test(NAME ${ZELK_CONFIG}.${name} COMMAND ${name})
  # Each test program gets a data root of its own, so that the same test running at once in
  # the three builds never meets itself through named objects, windows or files.
  set_tests_properties(${ZELK_CONFIG}.${name} PROPERTIES TIMEOUT 600 LABELS ${ZELK_CONFIG}
    ENVIRONMENT "ZELK_DATA_ROOT=${CMAKE_BINARY_DIR}/test-roots/${name}")
endfunction()

function(zelk_fuzzer name)
  if(NOT ZELK_CONFIG STREQUAL "san")
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_test(NAME san.${name}
    COMMAND ${name} -max_total_time=${ZELK_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 ${ARG_CORPUS})
  set_tests_properties(san.${name} PROPERTIES TIMEOUT 600 LABELS "san;fuzz"
    ENVIRONMENT "ZELK_DATA_ROOT=${CMAKE_BINARY_DIR}/test-roots/${name}")
endfunction()
