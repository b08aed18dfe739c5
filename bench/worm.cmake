# worm_bench_run (device build, by hand): WormGame of the WTK's Games suite installed and run
# by the real executable on the headless screen with no input, under qemu-arm: the guest
# instructions of its first six seconds from launch and of a second of play, counted by the
# qemu plugin of bench/kernels (bench/worm_bench.py).
if(ZELK_ARM AND TARGET zelk)
  zelk_counted_bench(worm_bench_run worm_bench.py PROGRAMS --exe zelk
    ARGS --suites ${ZELK_SHARED_DIR}/suites/wtk)
endif()
