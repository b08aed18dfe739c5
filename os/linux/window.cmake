# The window part of the platform layer (windows, message queues, timers, the screen
# backends, input injection and scripts, windows across processes), with its tests.
# Included from this folder's CMakeLists.txt after the kernel library `zelk_platform`.
add_library(zelk_window STATIC
  src/window.cpp
  src/screen.cpp
  src/screen_compose.cpp
  src/screen_headless.cpp
  src/screen_x11.cpp
  src/input_script.cpp
  src/window_remote.cpp)
# The copy of pixels into two places: eight words a step in assembly on the device.
if(ZELK_ARM)
  target_sources(zelk_window PRIVATE src/arm/pixel_copy.S)
else()
  target_sources(zelk_window PRIVATE src/pixel_copy.cpp)
endif()
target_include_directories(zelk_window PUBLIC include)
target_link_libraries(zelk_window PUBLIC zelk_platform zelk::x11)

zelk_gtest(window_core_test SOURCES tests/window_core_test.cpp LIBS zelk_window)
zelk_gtest(window_screen_test SOURCES tests/window_screen_test.cpp LIBS zelk_window)
zelk_gtest(window_compose_test SOURCES tests/screen_compose_test.cpp LIBS zelk_window)
# The X11 screen's colours on a private Xvfb at 16 and at 24 bits (skipped without Xvfb).
add_executable(screen_x11_colour_test tests/screen_x11_colour_test.cpp)
target_link_libraries(screen_x11_colour_test PRIVATE zelk_window zelk::x11 GTest::gtest_main)
foreach(depth 16 24)
  add_test(NAME ${ZELK_CONFIG}.screen_x11_colour_${depth}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/with_xvfb.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:screen_x11_colour_test>)
  set_tests_properties(${ZELK_CONFIG}.screen_x11_colour_${depth} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
    LABELS ${ZELK_CONFIG} ENVIRONMENT "ZELK_XVFB_DEPTH=${depth}")
endforeach()
# The X11 screen's kept frame after partial changes, read back from a private Xvfb at 16 and
# at 24 bits (skipped without Xvfb).
add_executable(screen_x11_damage_test tests/screen_x11_damage_test.cpp)
target_link_libraries(screen_x11_damage_test PRIVATE zelk_window zelk::x11 GTest::gtest_main)
foreach(depth 16 24)
  add_test(NAME ${ZELK_CONFIG}.screen_x11_damage_${depth}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/with_xvfb.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:screen_x11_damage_test>)
  set_tests_properties(${ZELK_CONFIG}.screen_x11_damage_${depth} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
    LABELS ${ZELK_CONFIG} ENVIRONMENT "ZELK_XVFB_DEPTH=${depth}")
endforeach()
zelk_gtest(window_remote_test SOURCES tests/window_remote_test.cpp LIBS zelk_window)
target_include_directories(window_remote_test PRIVATE src)

zelk_fuzzer(window_remote_fuzzer SOURCES tests/window_remote_fuzzer.cpp LIBS zelk_window)
if(TARGET window_remote_fuzzer)
  target_include_directories(window_remote_fuzzer PRIVATE src)
endif()
zelk_fuzzer(input_script_fuzzer SOURCES tests/input_script_fuzzer.cpp LIBS zelk_window)
