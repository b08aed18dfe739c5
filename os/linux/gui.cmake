# The GUI part of the platform layer (drawing and fonts, the window tree additions, common
# controls, menus, the soft-key menu bar and dialogs), with its tests. Included from this
# folder's CMakeLists.txt after the window part.
add_library(zelk_gui STATIC
  src/gdi.cpp
  src/gdi_text.cpp
  src/winmgr.cpp
  src/controls.cpp
  src/ctl_edit.cpp
  src/ctl_listview.cpp
  src/ctl_simple.cpp
  src/menu.cpp
  src/shell.cpp
  src/dialog.cpp)
target_include_directories(zelk_gui PUBLIC include)
target_link_libraries(zelk_gui PUBLIC zelk_window zelk::freetype)

zelk_gtest(gui_gdi_test SOURCES tests/gdi_test.cpp tests/gui_test_util.cpp LIBS zelk_gui)
zelk_gtest(gui_controls_test SOURCES tests/controls_test.cpp tests/gui_test_util.cpp LIBS zelk_gui)
zelk_gtest(gui_menu_test SOURCES tests/menu_test.cpp tests/gui_test_util.cpp LIBS zelk_gui)
