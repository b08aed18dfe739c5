# code_pages_bench_run (device build, by hand): writes a program makes near compiled code, in
# wall time and process size under qemu-arm, where guest instructions cannot see their cost
# (a write to a page of translated code is a trap and a re-translation): a suite of our own
# (tests/suites/pagesuite) installed and run from its code image by the real executable,
# its static loops against an instance-field loop in one run, and the peak size of the process
# after 20,000 paints that each write a static against 2,000 (bench/code_pages_bench.py).
if(ZELK_ARM AND TARGET zelk)
  add_custom_target(code_pages_bench_run
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/code_pages_bench.py --exe $<TARGET_FILE:zelk>
      --jar ${ZELK_HOST_BINARY_DIR}/java/suites/pagesuite.jar
    DEPENDS zelk
    USES_TERMINAL)
endif()
