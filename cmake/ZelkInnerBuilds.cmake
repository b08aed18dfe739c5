# The ARM and sanitizer builds of the same sources, driven from the host build, with their
# tests folded into the host build's CTest run.
include(ExternalProject)

set(ZELK_INNER_CONFIGS arm san)
foreach(cfg ${ZELK_INNER_CONFIGS})
  set(args
    -DZELK_CONFIG=${cfg}
    -DZELK_SYSROOT=${ZELK_SYSROOT}
    -DZELK_SHARED_DIR=${ZELK_SHARED_DIR}
    -DZELK_HOST_BINARY_DIR=${CMAKE_BINARY_DIR}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DZELK_FUZZ_SECONDS=${ZELK_FUZZ_SECONDS}
    -DZELK_TEST_FACILITIES=${ZELK_TEST_FACILITIES})
  if(cfg STREQUAL "arm")
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/arm-linux-gnueabi.cmake)
  endif()
  ExternalProject_Add(zelk_${cfg}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${cfg}
    CMAKE_ARGS ${args}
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
