# pim_bench_run (device build, by hand): items enumerated per second under qemu-arm over 1,000
# contacts in the device's PIM store, from a fresh data root (com.zelk.vmtests.PimBench in the
# test image).
if(ZELK_ARM AND TARGET zelk_vmtests)
  add_custom_target(pim_bench_run
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/pim-bench-root
    COMMAND ${CMAKE_COMMAND} -E env ZELK_DATA_ROOT=${CMAKE_CURRENT_BINARY_DIR}/pim-bench-root
      qemu-arm $<TARGET_FILE:zelk_vmtests> -Dcom.zelk.vm.startClass=com.zelk.vmtests.PimBench
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
