# game_bench_run (device build, by hand): LayerManager frames per second for a screen-sized
# TiledLayer under eight sprites, and Sprite pixel collisions per second, under qemu-arm, from
# the start class com.zelk.vmtests.GameBench of the in-VM test image, each kind in runs of its
# own; with guest instructions per frame and per collision counted by the qemu plugin of
# bench/kernels (bench/game_bench.py).
if(ZELK_ARM AND TARGET zelk_vmtests)
  zelk_counted_bench(game_bench_run game_bench.py PROGRAMS --vm zelk_vmtests)
endif()
