# worm_bench_run (device build, by hand): WormGame of the WTK's Games suite installed and run
# by the real executable headless and on the X11 screen of a private Xvfb, under qemu-arm: the
# guest instructions of its first six seconds from launch and of a second of play with and
# without input, counted by the qemu plugin of bench/kernels (bench/worm_bench.py).
if(ZELK_ARM AND TARGET zelk)
  zelk_counted_bench(worm_bench_run worm_bench.py PROGRAMS --exe zelk
    ARGS --suites ${ZELK_SHARED_DIR}/suites/wtk)
endif()
