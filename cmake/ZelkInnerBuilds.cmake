# The ARM and sanitizer builds of the same sources, driven from the host build, with their
# tests folded into the host build's CTest run.
include(ExternalProject)

# Ninja does not hand its own -j down to the inner builds, so the job count travels as a
# cache variable (scripts/build.sh fills it from its own count). Left empty, the inner
# `cmake --build` runs take CMAKE_BUILD_PARALLEL_LEVEL from the environment at build time,
# and without that Ninja's default.
set(ZELK_INNER_JOBS "" CACHE STRING "parallel jobs of the arm and san builds (empty: CMAKE_BUILD_PARALLEL_LEVEL or Ninja's default)")
set(inner_parallel)
if(ZELK_INNER_JOBS)
  if(NOT ZELK_INNER_JOBS MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "ZELK_INNER_JOBS must be a positive number, not '${ZELK_INNER_JOBS}'")
  endif()
  set(inner_parallel --parallel ${ZELK_INNER_JOBS})
endif()

set(ZELK_INNER_CONFIGS arm san)
foreach(cfg ${ZELK_INNER_CONFIGS})
  set(args
    -DZELK_CONFIG=${cfg}
    -DZELK_SYSROOT=${ZELK_SYSROOT}
    -DZELK_SHARED_DIR=${ZELK_SHARED_DIR}
    -DZELK_HOST_BINARY_DIR=${CMAKE_BINARY_DIR}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DZELK_FUZZ_SECONDS=${ZELK_FUZZ_SECONDS})
  if(cfg STREQUAL "arm")
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/arm-linux-gnueabi.cmake)
  endif()
  ExternalProject_Add(zelk_${cfg}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${cfg}
    CMAKE_ARGS ${args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> ${inner_parallel}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND ""
    USES_TERMINAL_BUILD ON)
  if(TARGET zelk_java)
    add_dependencies(zelk_${cfg} zelk_java)
  endif()
  if(TARGET zelk_classimage)
    add_dependencies(zelk_${cfg} zelk_classimage zelk_classimage_fixture)
  endif()
  if(TARGET zelk_classimage_vmtests)
    add_dependencies(zelk_${cfg} zelk_classimage_vmtests)
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/ctest-${cfg}.cmake "subdirs(\"${CMAKE_BINARY_DIR}/${cfg}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/ctest-${cfg}.cmake)
endforeach()
