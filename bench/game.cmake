# game_bench_run (device build, by hand): LayerManager frames per second for a screen-sized
# TiledLayer under eight sprites, and Sprite pixel collisions per second, under qemu-arm, from
# the start class com.zelk.vmtests.GameBench of the in-VM test image. Argument: frames.
if(ZELK_ARM AND TARGET zelk_vmtests)
  add_custom_target(game_bench_run
    COMMAND ${CMAKE_COMMAND} -E env ZELK_DATA_ROOT=${CMAKE_CURRENT_BINARY_DIR}/game-bench-root
      qemu-arm $<TARGET_FILE:zelk_vmtests> -Dcom.zelk.vm.startClass=com.zelk.vmtests.GameBench 100
    DEPENDS zelk_vmtests
    USES_TERMINAL)
endif()
