# pim_bench_run (device build, by hand): items enumerated per second under qemu-arm over 1,000
# contacts in the device's PIM store, from a fresh data root (com.zelk.vmtests.PimBench in the
# test image), and guest instructions per item enumerated counted by the qemu plugin of
# bench/kernels (bench/pim_bench.py), which do not depend on the machine's load.
if(ZELK_ARM AND TARGET zelk_vmtests)
  zelk_counted_bench(pim_bench_run pim_bench.py PROGRAMS --vm zelk_vmtests)
endif()
