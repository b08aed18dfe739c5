# zelk_gc_bench: allocation throughput and collection pauses of an 8 MB heap, and a full
# collection whose compaction moves a live set interleaved with garbage against memcpy.
# gc_bench_run (device build, by hand): that collection in guest instructions counted by the
# qemu plugin of bench/kernels, against memcpy of the live bytes (bench/gc_bench.py).
add_executable(zelk_gc_bench ${CMAKE_CURRENT_LIST_DIR}/gc_bench.cpp)
target_link_libraries(zelk_gc_bench PRIVATE zelk_vm_testimage)
# With the in-VM test suite built, the same collections of the same live set built by Java code
# in a running VM (com.zelk.vmtests.GcBench).
if(ZELK_ARM AND TARGET zelk_vmtests)
  zelk_counted_bench(gc_bench_run gc_bench.py PROGRAMS --bench zelk_gc_bench --vm zelk_vmtests)
elseif(ZELK_ARM)
  zelk_counted_bench(gc_bench_run gc_bench.py PROGRAMS --bench zelk_gc_bench)
endif()
