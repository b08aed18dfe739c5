# event_push_bench_run (device build, by hand): guest instructions of one Java event push into
# the registered NativeEventQueue, counted by the qemu plugin of bench/kernels, from the start
# class com.zelk.vmtests.EventPushBench of the in-VM test image (bench/event_push_bench.py).
if(ZELK_ARM AND TARGET zelk_vmtests)
  zelk_counted_bench(event_push_bench_run event_push_bench.py PROGRAMS --vm zelk_vmtests)
endif()
