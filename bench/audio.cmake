# Rendering cost of the audio engine: the synthesizer with many voices and resampled PCM
# voices, in seconds of sound per second of processor time (above 1 keeps up in real time).
add_executable(audio_bench ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp)
target_link_libraries(audio_bench PRIVATE zelk_media)
# mixer_bench_run (device build, by hand): eight PCM voices mixed by the mixer against a C twin
# of the same loop, in guest instructions counted by the qemu plugin of bench/kernels and in
# time (bench/mixer_bench.py).
if(ZELK_ARM)
  add_executable(mixer_bench ${CMAKE_CURRENT_LIST_DIR}/mixer_bench.cpp)
  target_link_libraries(mixer_bench PRIVATE zelk_media)
  zelk_counted_bench(mixer_bench_run mixer_bench.py PROGRAMS --bench mixer_bench)
endif()
