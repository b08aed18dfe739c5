# Rendering cost of the audio engine: the synthesizer with many voices and resampled PCM
# voices, in seconds of sound per second of processor time (above 1 keeps up in real time).
add_executable(audio_bench ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp)
target_link_libraries(audio_bench PRIVATE zelk_media)
