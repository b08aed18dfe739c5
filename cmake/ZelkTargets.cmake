# Helpers that every component uses to declare its tests, so that the three configurations
# stay alike: "arm" (the device build, tests under qemu-arm), "host" (x86-64, g++) and
# "san" (x86-64, clang, AddressSanitizer and UndefinedBehaviorSanitizer, plus libFuzzer).
#
#   zelk_gtest(NAME SOURCES... [LIBS ...] [ARM_ONLY] [SAN_ONLY])
#       A GoogleTest program, registered in every configuration (ARM_ONLY: arm only;
#       SAN_ONLY: the sanitizer build only).
#   zelk_fuzzer(NAME SOURCES... [LIBS ...] [CORPUS dir] [SEEDS kind...])
#       A libFuzzer target, built in "san" only; CTest runs it for ZELK_FUZZ_SECONDS (from the
#       inputs in CORPUS when given). SEEDS names seed corpora gathered from the shared suites
#       at test time (fuzz_seeds.cmake): png, jpeg (images inside the suites' JARs), jar (the
#       JARs), media (the media files); the run then writes its new inputs elsewhere.

set(ZELK_FUZZ_SECONDS 15 CACHE STRING "seconds each fuzzer runs under CTest")
set(ZELK_CLASSFILE_FUZZ_SECONDS 40 CACHE STRING "seconds the class-file fuzz run takes under CTest")
set(ZELK_CODEIMAGE_FUZZ_SECONDS 30 CACHE STRING "seconds the code-image fuzz run takes under CTest")

function(zelk_gtest name)
  cmake_parse_arguments(ARG "ARM_ONLY;SAN_ONLY" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_ARM_ONLY AND NOT ZELK_ARM)
    return()
  endif()
  if(ARG_SAN_ONLY AND NOT ZELK_CONFIG STREQUAL "san")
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

# The seed corpora, gathered once per test run before the fuzzers that use them.
if(ZELK_CONFIG STREQUAL "san")
  find_program(ZELK_FUZZ_UNZIP unzip REQUIRED)
  set(ZELK_FUZZ_SEEDS_DIR ${CMAKE_BINARY_DIR}/fuzz-seeds)
  add_test(NAME san.fuzz_seeds
    COMMAND ${CMAKE_COMMAND} -DSUITES=${ZELK_SHARED_DIR}/suites -DOUT=${ZELK_FUZZ_SEEDS_DIR}
      -DUNZIP=${ZELK_FUZZ_UNZIP} -P ${CMAKE_CURRENT_LIST_DIR}/fuzz_seeds.cmake)
  set_tests_properties(san.fuzz_seeds PROPERTIES FIXTURES_SETUP zelk_fuzz_seeds LABELS "san;fuzz")
endif()

function(zelk_fuzzer name)
  if(NOT ZELK_CONFIG STREQUAL "san")
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # Seed folders are only read: new inputs go into a fresh work folder.
  if(ARG_SEEDS OR ARG_CORPUS)
    set(dirs ${ARG_CORPUS})
    foreach(kind ${ARG_SEEDS})
      list(APPEND dirs ${ZELK_FUZZ_SEEDS_DIR}/${kind})
    endforeach()
    string(REPLACE ";" "|" dirs "${dirs}")
    add_test(NAME san.${name}
      COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus
        -DSECONDS=${ZELK_FUZZ_SECONDS} "-DSEEDS=${dirs}" -P ${CMAKE_SOURCE_DIR}/cmake/run_fuzzer.cmake)
    if(ARG_SEEDS)
      set_tests_properties(san.${name} PROPERTIES FIXTURES_REQUIRED zelk_fuzz_seeds)
    endif()
  else()
    add_test(NAME san.${name}
      COMMAND ${name} -max_total_time=${ZELK_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10)
  endif()
  set_tests_properties(san.${name} PROPERTIES TIMEOUT 600 LABELS "san;fuzz"
    ENVIRONMENT "ZELK_DATA_ROOT=${CMAKE_BINARY_DIR}/test-roots/${name}")
endfunction()
