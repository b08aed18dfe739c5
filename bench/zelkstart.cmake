# zelk_start_bench_run (device build, by hand): wall time under qemu-arm from launching zelk to
# its first Java line, median of several runs (bench/zelk_start.sh).
if(ZELK_ARM AND TARGET zelk)
  add_custom_target(zelk_start_bench_run
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/zelk_start.sh $<TARGET_FILE:zelk> 7
    DEPENDS zelk
    USES_TERMINAL)
endif()
