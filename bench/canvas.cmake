# canvas_bench_run (device build, by hand): Canvas and GameCanvas frames per second under
# qemu-arm (repaint, paint, flush; the stand-in form UI records the blit), from the start
# class com.zelk.vmtests.CanvasBench of the in-VM test image. Argument: frames per kind.
if(ZELK_ARM AND TARGET zelk_vmtests)
  add_custom_target(canvas_bench_run
    COMMAND ${CMAKE_COMMAND} -E env ZELK_DATA_ROOT=${CMAKE_CURRENT_BINARY_DIR}/canvas-bench-root
      qemu-arm $<TARGET_FILE:zelk_vmtests> -Dcom.zelk.vm.startClass=com.zelk.vmtests.CanvasBench 200
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
# canvas_blit_bench_run (device build, by hand): the whole-screen Canvas copy (BitBlt to a
# window, a doubling StretchBlt, GetDC + BitBlt + ReleaseDC, the flush through the form
# window as a game makes it) against memcpy of the same bytes, and FillRect of a whole
# surface against memset, in guest instructions counted by the qemu plugin of bench/kernels
# and in time (bench/canvas_blit_bench.py).
if(ZELK_ARM)
  add_executable(canvas_blit_bench ${CMAKE_CURRENT_LIST_DIR}/canvas_blit_bench.cpp)
  target_link_libraries(canvas_blit_bench PRIVATE zelk_nativeui zelk_gui)
  zelk_counted_bench(canvas_blit_bench_run canvas_blit_bench.py PROGRAMS --bench canvas_blit_bench)
endif()
