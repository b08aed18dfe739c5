# m3g_api_bench_run (device build, by hand): frames per second of skaterboy.m3g under qemu-arm,
# first through the kit alone (m3g_bench with the file), then through the Java 3D API from the
# start class com.zelk.vmtests.M3GBench of the in-VM test image, into an Image and onto a
# Canvas. Argument of the Java side: frames per kind.
if(ZELK_ARM AND TARGET zelk_vmtests AND TARGET m3g_bench)
  add_custom_target(m3g_api_bench_run
    COMMAND qemu-arm $<TARGET_FILE:m3g_bench> ${ZELK_SHARED_DIR}/suites/media/skaterboy.m3g
    COMMAND ${CMAKE_COMMAND} -E env ZELK_DATA_ROOT=${CMAKE_CURRENT_BINARY_DIR}/m3g-api-bench-root
      qemu-arm $<TARGET_FILE:zelk_vmtests> -Dcom.zelk.vm.startClass=com.zelk.vmtests.M3GBench 60
    DEPENDS zelk_vmtests m3g_bench
    USES_TERMINAL)
endif()
