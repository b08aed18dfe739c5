# suite_compile_bench_run (device build, by hand): each suite of the shared wtk folder compiled
# in memory on the device under qemu-arm: compile time, class-file bytes per second and the
# peak Java heap in use while compiling (bench/suite_compile.sh).
if(ZELK_ARM AND TARGET zelk_vmtests)
  add_custom_target(suite_compile_bench_run
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/suite_compile.sh $<TARGET_FILE:zelk_vmtests>
      ${ZELK_SHARED_DIR}/suites/wtk
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
