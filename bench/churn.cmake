# churn_bench_run (device build, by hand): what the runtime keeps beside the Java heap for
# exceptions, Throwables, locks, threads and launches from the manager. The process's peak size
# per 100,000 exceptions and per 100,000 Throwables (the suite of tests/suites/churnsuite run by
# the real executable) and per launch of the WTK's TilePuzzle from the manager; the guest
# instructions, counted by the qemu plugin of bench/kernels, of a throw and catch, a Throwable
# made, a contended lock and a thread started, against plain loops in the same run (the start
# class com.zelk.vmtests.ChurnBench of the in-VM test image; bench/churn_bench.py).
if(ZELK_ARM AND TARGET zelk AND TARGET zelk_vmtests)
  zelk_counted_bench(churn_bench_run churn_bench.py PROGRAMS --exe zelk --vm zelk_vmtests
    ARGS --jar ${ZELK_HOST_BINARY_DIR}/java/suites/churnsuite.jar --wtk ${ZELK_SHARED_DIR}/suites/wtk)
endif()
