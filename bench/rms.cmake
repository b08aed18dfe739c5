# rms_bench_run (device build, by hand): record store rates under qemu-arm over 1,000 records
# (add, read, set, delete, compacting close) with crash safety on, from a fresh data root
# (com.zelk.vmtests.RmsBench in the test image).
if(ZELK_ARM AND TARGET zelk_vmtests)
  add_custom_target(rms_bench_run
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/rms-bench-root
    COMMAND ${CMAKE_COMMAND} -E env ZELK_DATA_ROOT=${CMAKE_CURRENT_BINARY_DIR}/rms-bench-root
      qemu-arm $<TARGET_FILE:zelk_vmtests> -Dcom.zelk.vm.startClass=com.zelk.vmtests.RmsBench
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
