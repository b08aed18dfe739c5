# Threads, monitors, the compiled-code entry points, exceptions, arithmetic and the native
# bridge. zelk_rtcore is portable (arithmetic, string conversions) and tested on every build;
# zelk_rt adds the ARM context switch and entry points and exists in the arm build only.

add_library(zelk_rtcore STATIC
  ${CMAKE_CURRENT_LIST_DIR}/arith.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nativestrings.cpp)
target_include_directories(zelk_rtcore PUBLIC ${CMAKE_CURRENT_LIST_DIR})
add_library(zelk::rtcore ALIAS zelk_rtcore)

# The arithmetic vectors come from the host JVM at build time.
find_program(ZELK_HOST_JAVA java REQUIRED)
set(zelk_arith_vectors ${CMAKE_CURRENT_BINARY_DIR}/arith_vectors.txt)
add_custom_command(OUTPUT ${zelk_arith_vectors}
  COMMAND ${ZELK_HOST_JAVA} ${CMAKE_CURRENT_LIST_DIR}/tests/ArithVectorGen.java > ${zelk_arith_vectors}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/ArithVectorGen.java
  COMMENT "arithmetic vectors from the host JVM")
add_custom_target(zelk_arith_vectors DEPENDS ${zelk_arith_vectors})

zelk_gtest(rt_arith_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/arith_test.cpp LIBS zelk_rtcore)
add_dependencies(rt_arith_test zelk_arith_vectors)
target_compile_definitions(rt_arith_test PRIVATE ZELK_ARITH_VECTORS="${zelk_arith_vectors}")

zelk_gtest(rt_nativestrings_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/nativestrings_test.cpp
  LIBS zelk_rtcore)
zelk_fuzzer(rt_nativestrings_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/nativestrings_fuzz.cpp
  LIBS zelk_rtcore)

# The runtime proper: scheduler, monitors, unwinder, native bridge and their ARM code.
if(ZELK_ARM)
  add_library(zelk_rt STATIC
    ${CMAKE_CURRENT_LIST_DIR}/rtdefaults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nativebridge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/threads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exceptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nativeentries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/schedulerroots.cpp
    ${CMAKE_CURRENT_LIST_DIR}/allocentries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalevents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/methodinfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kni.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linkerrors.cpp
    $<TARGET_OBJECTS:zelk_arm_rt>)
  target_include_directories(zelk_rt PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(zelk_rt PUBLIC zelk_rtcore zelk_vm zelk_slice_api)
endif()

# Tests that drive the runtime with hand-written ARM methods; those over a synthetic class
# image also link the test image.
if(ZELK_ARM)
  set(zelk_rt_harness
    ${CMAKE_CURRENT_LIST_DIR}/tests/rt_harness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/rt_fixtures.S)
  foreach(t threads unwind bridge entries signal methodinfo linkerrors)
    zelk_gtest(rt_${t}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/rt_${t}_test.cpp
      ${zelk_rt_harness} LIBS zelk_rt ARM_ONLY)
  endforeach()
  if(TARGET zelk_vm_testimage)
    foreach(t gcroots alloc kni)
      zelk_gtest(rt_${t}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/rt_${t}_test.cpp
        ${zelk_rt_harness} LIBS zelk_rt zelk_vm_testimage ARM_ONLY)
    endforeach()
  endif()
endif()
