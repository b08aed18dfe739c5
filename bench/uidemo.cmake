# uidemo_bench_run (device build, by hand): the Gauge and Ticker screens of the WTK's UIDemo
# installed and run by the real executable on the headless screen with no input, under
# qemu-arm: the guest instructions a second each costs while left alone, counted by the qemu
# plugin of bench/kernels (bench/uidemo_bench.py).
if(ZELK_ARM AND TARGET zelk)
  zelk_counted_bench(uidemo_bench_run uidemo_bench.py PROGRAMS --exe zelk
    ARGS --suites ${ZELK_SHARED_DIR}/suites/wtk)
endif()
