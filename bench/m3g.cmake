# Rates of the 3D renderer: a textured, lit mesh in perspective (triangles and pixels per
# second) and full-screen textured quads (pixels per second).
add_executable(m3g_bench ${CMAKE_CURRENT_LIST_DIR}/m3g_bench.cpp)
target_link_libraries(m3g_bench PRIVATE zelk_m3g zelk_m3g_port_std)
# m3g_worlds_bench_run (device build, by hand): guest instructions a frame (frames 3 to 6) of
# the three worlds of the shared media at 176 x 208, counted by the qemu plugin of bench/kernels
# (bench/m3g_worlds_bench.py).
if(ZELK_ARM)
  zelk_counted_bench(m3g_worlds_bench_run m3g_worlds_bench.py PROGRAMS --kit m3g_bench
    ARGS --media ${ZELK_SHARED_DIR}/suites/media)
  # m3g_pixel_bench_run (by hand): guest instructions a textured, lit full-screen pixel in
  # perspective (nearest and linear filtering, and linear with the texture minified) and a lit,
  # textured triangle of a 2,048-triangle grid, counted the same way (bench/m3g_pixel_bench.py).
  zelk_counted_bench(m3g_pixel_bench_run m3g_pixel_bench.py PROGRAMS --kit m3g_bench)
endif()
