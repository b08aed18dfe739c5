# Compiled Java against C: the compute kernels of bench/kernels in Java (the suite kernels.jar,
# compiled on the device) and their C twins (kernels_c, gcc -O2), both under qemu-arm.
#   arm.kernels_checksums          every kernel once on both sides; the checksums must agree
#   kernels_bench_run (by hand)    guest instructions (qemu plugin) and wall time per kernel,
#                                  the Java/C ratios and their geometric means, and the library's
#                                  compiled code bytes per bytecode byte
if(ZELK_CONFIG STREQUAL "host")
  # The instruction counter is a plugin of the host's qemu, so it is built for the host.
  add_library(zelk_insn_count MODULE ${CMAKE_CURRENT_LIST_DIR}/kernels/insn_count.c)
  set_target_properties(zelk_insn_count PROPERTIES C_VISIBILITY_PRESET hidden)
  # Instructions per block start, added up per function by bench/insn_profile.py.
  add_library(zelk_insn_profile MODULE ${CMAKE_CURRENT_LIST_DIR}/kernels/insn_profile.c)
  set_target_properties(zelk_insn_profile PROPERTIES C_VISIBILITY_PRESET hidden)
endif()
if(ZELK_ARM)
  add_executable(kernels_c ${CMAKE_CURRENT_LIST_DIR}/kernels/c/kernels.c)
  # What a C programmer would use: -O2 for this processor, not the project's build type.
  target_compile_options(kernels_c PRIVATE -O2 -marm -march=armv5te)
  set(kernels_jar ${ZELK_HOST_BINARY_DIR}/java/suites/kernels.jar)
  set(kernels_run python3 ${CMAKE_CURRENT_LIST_DIR}/kernels/run_kernels.py
    --vm $<TARGET_FILE:zelk_vmtests> --c $<TARGET_FILE:kernels_c> --jar ${kernels_jar})
  if(TARGET zelk_vmtests)
    add_test(NAME arm.kernels_checksums COMMAND ${kernels_run} --check)
    set_tests_properties(arm.kernels_checksums PROPERTIES LABELS arm TIMEOUT 300)
    add_custom_target(kernels_bench_run
      COMMAND ${kernels_run} --plugin ${ZELK_HOST_BINARY_DIR}/bench/libzelk_insn_count.so
        --image-map ${ZELK_HOST_BINARY_DIR}/java/image/classimage.map
        --classes ${ZELK_HOST_BINARY_DIR}/java/classes.jar
      DEPENDS zelk_vmtests kernels_c
      USES_TERMINAL)
  endif()
endif()
