# net_bench_run (device build, by hand): HTTP (Content-Length and chunked) and HTTPS download
# rates of the class library's client under qemu-arm over loopback, against the test servers
# of src/net/tests (com.zelk.vmtests.NetMain in bench mode).
if(ZELK_ARM AND TARGET zelk_vmtests)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_custom_target(net_bench_run
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/src/net/tests/net_vm_test.py qemu-arm
      $<TARGET_FILE:zelk_vmtests> ${CMAKE_CURRENT_BINARY_DIR}/net-bench --bench
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
