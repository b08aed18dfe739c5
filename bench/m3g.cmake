# Rates of the 3D renderer: a textured, lit mesh in perspective (triangles and pixels per
# second) and full-screen textured quads (pixels per second).
add_executable(m3g_bench ${CMAKE_CURRENT_LIST_DIR}/m3g_bench.cpp)
target_link_libraries(m3g_bench PRIVATE zelk_m3g zelk_m3g_port_std)
