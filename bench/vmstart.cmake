# zelk_vmstart_bench (device build): time from the start of the Java side to its first
# console line, median of several runs, over the synthetic start image of the tests.
if(ZELK_ARM AND TARGET zelk_vmstart_world)
  add_executable(zelk_vmstart_bench ${CMAKE_CURRENT_LIST_DIR}/vmstart_bench.cpp)
  target_link_libraries(zelk_vmstart_bench PRIVATE zelk_vmstart_world)
endif()
