# zelk_gc_bench: allocation throughput and collection pauses of an 8 MB heap.
add_executable(zelk_gc_bench ${CMAKE_CURRENT_LIST_DIR}/gc_bench.cpp)
target_link_libraries(zelk_gc_bench PRIVATE zelk_vm_testimage)
