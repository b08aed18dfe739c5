# m3g_api_bench_run (device build, by hand): skaterboy.m3g under qemu-arm through the kit alone
# (m3g_bench with the file) and through the Java 3D API (the start class
# com.zelk.vmtests.M3GBench of the in-VM test image, into an Image and onto a Canvas): frames
# per second by the clock and guest instructions per frame counted by the qemu plugin of
# bench/kernels (bench/m3g_api_bench.py).
if(ZELK_ARM AND TARGET zelk_vmtests AND TARGET m3g_bench)
  zelk_counted_bench(m3g_api_bench_run m3g_api_bench.py PROGRAMS --vm zelk_vmtests --kit m3g_bench
    ARGS --scene ${ZELK_SHARED_DIR}/suites/media/skaterboy.m3g)
endif()
