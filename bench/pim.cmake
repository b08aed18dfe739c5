# pim_bench_run (device build, by hand): items enumerated per second under qemu-arm over 1,000
# contacts in the device's PIM store, from a fresh data root (com.zelk.vmtests.PimBench in the
# test image), and guest instructions per item enumerated counted by the qemu plugin of
# bench/kernels (bench/pim_bench.py), which do not depend on the machine's load.
if(ZELK_ARM AND TARGET zelk_vmtests)
  add_custom_target(pim_bench_run
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/pim_bench.py --vm $<TARGET_FILE:zelk_vmtests>
      --plugin ${ZELK_HOST_BINARY_DIR}/bench/libzelk_insn_count.so
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
