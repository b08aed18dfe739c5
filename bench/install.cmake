# install_bench_run (device build, by hand): each suite of the shared wtk folder installed by
# the real executable into a fresh data root under qemu-arm (download from the file, checks,
# the compile to its code image, commit): the median time by the clock, the guest
# instructions of one install, counted by the qemu plugin of bench/kernels, and the install's
# peak heap, the smallest heap limit it still succeeds under (bench/install_bench.py); then the
# same for the generated suite of over a megabyte of code (tests/suites/largesuite.cmake) and
# the generated suite of long methods (tests/suites/longsuite.cmake).
if(ZELK_ARM AND TARGET zelk)
  zelk_counted_bench(install_bench_run install_bench.py PROGRAMS --exe zelk
    ARGS --suites ${ZELK_SHARED_DIR}/suites/wtk
      --jar ${ZELK_HOST_BINARY_DIR}/java/suites/largesuite.jar=zelk.largesuite.Main
      --jar ${ZELK_HOST_BINARY_DIR}/java/suites/longsuite.jar=zelk.longsuite.Main --heap)
endif()
