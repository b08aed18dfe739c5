# media_bench_run (device build, by hand): real-time factors under qemu-arm of tone synthesis
# and of the Java side of WAV feeding (com.zelk.vmtests.MediaBench in the test image).
# Argument: seconds of sound each.
if(ZELK_ARM AND TARGET zelk_vmtests)
  add_custom_target(media_bench_run
    COMMAND ${CMAKE_COMMAND} -E env ZELK_DATA_ROOT=${CMAKE_CURRENT_BINARY_DIR}/media-bench-root
      qemu-arm $<TARGET_FILE:zelk_vmtests> -Dcom.zelk.vm.startClass=com.zelk.vmtests.MediaBench 20
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
