# game_bench_run (device build, by hand): LayerManager frames per second for a screen-sized
# TiledLayer under eight sprites, and Sprite pixel collisions per second, under qemu-arm, from
# the start class com.zelk.vmtests.GameBench of the in-VM test image, each kind in runs of its
# own; with guest instructions per frame and per collision counted by the qemu plugin of
# bench/kernels (bench/game_bench.py).
if(ZELK_ARM AND TARGET zelk_vmtests)
  add_custom_target(game_bench_run
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/game_bench.py --vm $<TARGET_FILE:zelk_vmtests>
      --plugin ${ZELK_HOST_BINARY_DIR}/bench/libzelk_insn_count.so
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
