# zelk_gc_bench: allocation throughput and collection pauses of an 8 MB heap, and a full
# collection whose compaction moves a live set interleaved with garbage against memcpy.
# gc_bench_run (device build, by hand): that collection in guest instructions counted by the
# qemu plugin of bench/kernels, against memcpy of the live bytes (bench/gc_bench.py).
add_executable(zelk_gc_bench ${CMAKE_CURRENT_LIST_DIR}/gc_bench.cpp)
target_link_libraries(zelk_gc_bench PRIVATE zelk_vm_testimage)
if(ZELK_ARM)
  add_custom_target(gc_bench_run
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/gc_bench.py --bench $<TARGET_FILE:zelk_gc_bench>
      --plugin ${ZELK_HOST_BINARY_DIR}/bench/libzelk_insn_count.so
    DEPENDS zelk_gc_bench
    USES_TERMINAL)
endif()
