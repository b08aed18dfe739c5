# gamecanvas_bench_run (device build, by hand): a GameCanvas game (a 60x60 box a frame at 25
# and 50 frames a second, the whole screen at 25) against the same frames on a plain Canvas,
# headless and on the X11 screen of a private Xvfb, in guest instructions counted by the qemu
# plugin of bench/kernels; the distinct frames a second the X window shows and the time from
# a key to the window's first changed pixel, watched by x11_watch (bench/gamecanvas_bench.py,
# the suite of bench/gamesuite).
if(ZELK_CONFIG STREQUAL "host")
  # The watcher is an X client of the host, beside the Xvfb the script starts.
  add_executable(x11_watch ${CMAKE_CURRENT_LIST_DIR}/x11_watch.cpp)
  target_link_libraries(x11_watch PRIVATE zelk::x11)
endif()
if(ZELK_ARM AND TARGET zelk)
  zelk_counted_bench(gamecanvas_bench_run gamecanvas_bench.py PROGRAMS --exe zelk --blit canvas_blit_bench
    ARGS --jar ${ZELK_HOST_BINARY_DIR}/java/suites/gamebench.jar --watch ${ZELK_HOST_BINARY_DIR}/bench/x11_watch)
endif()
# gameflush_bench_run (device build, by hand): the flush of a whole-screen GameCanvas frame
# beyond the game's drawing, copied at once and held back then refreshed, on a clock the
# start class com.zelk.vmtests.GameFlushBench moves, against memcpy of the screen
# (bench/gameflush_bench.py).
if(ZELK_ARM AND TARGET zelk_vmtests)
  zelk_counted_bench(gameflush_bench_run gameflush_bench.py PROGRAMS --vm zelk_vmtests --blit canvas_blit_bench)
endif()
