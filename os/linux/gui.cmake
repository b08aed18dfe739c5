# The GUI part of the platform layer (drawing and fonts, the window tree additions, common
# controls, menus, the soft-key menu bar and dialogs), with its tests. Included from this
# folder's CMakeLists.txt after the window part.
add_library(zelk_gui STATIC
  src/gdi.cpp
  src/gdi_blit.cpp
  src/gdi_fill.cpp
  src/gdi_text.cpp
  src/winmgr.cpp
  src/controls.cpp
  src/ctl_edit.cpp
  src/ctl_listview.cpp
  src/ctl_simple.cpp
  src/menu.cpp
  src/shell.cpp
  src/taskbar.cpp
  src/dialog.cpp)
target_include_directories(zelk_gui PUBLIC include)
target_link_libraries(zelk_gui PUBLIC zelk_window zelk::freetype)

zelk_gtest(gui_gdi_test SOURCES tests/gdi_test.cpp tests/gdi_blit_test.cpp tests/gdi_fill_test.cpp tests/gdi_table_test.cpp
  tests/gui_test_util.cpp LIBS zelk_gui)
target_include_directories(gui_gdi_test PRIVATE src)
target_compile_definitions(gui_gdi_test PRIVATE ZELK_GDI_GOLDENS="${CMAKE_CURRENT_SOURCE_DIR}/tests/goldens")
zelk_gtest(gui_controls_test SOURCES tests/controls_test.cpp tests/gui_test_util.cpp LIBS zelk_gui)
zelk_gtest(gui_menu_test SOURCES tests/menu_test.cpp tests/gui_test_util.cpp LIBS zelk_gui)
zelk_gtest(gui_shell_taskbar_test SOURCES tests/taskbar_test.cpp tests/gui_test_util.cpp LIBS zelk_gui)

# The layer on a real X server: a private Xvfb started by the test (skipped without Xvfb).
add_executable(gui_x11_test tests/gui_x11_test.cpp)
target_link_libraries(gui_x11_test PRIVATE zelk_gui zelk::x11 GTest::gtest_main)
add_test(NAME ${ZELK_CONFIG}.gui_x11_test
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/with_xvfb.sh ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:gui_x11_test>)
set_tests_properties(${ZELK_CONFIG}.gui_x11_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS ${ZELK_CONFIG}
  ENVIRONMENT "ZELK_DATA_ROOT=${CMAKE_BINARY_DIR}/test-roots/gui_x11_test")

zelk_fuzzer(gui_fuzz_drawtext SOURCES tests/fuzz_drawtext.cpp LIBS zelk_gui)
zelk_fuzzer(gui_fuzz_gdi SOURCES tests/fuzz_gdi.cpp LIBS zelk_gui)
