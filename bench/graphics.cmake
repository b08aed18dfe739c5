# Drawing and decoding rates of the graphics layer: fill, blit, text, PNG decode.
add_executable(graphics_bench ${CMAKE_CURRENT_LIST_DIR}/graphics_bench.cpp)
target_link_libraries(graphics_bench PRIVATE zelk_graphics_fakevm zelk_graphics zelk::zlib)
zelk_ship_fonts(graphics_bench)
