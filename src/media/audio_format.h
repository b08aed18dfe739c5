// The output format of the audio engine (44100 Hz, stereo, 16-bit, 10 ms blocks) and the PCM
// input formats that voices accept, with the check that refuses what the mixer cannot take.
#pragma once

#include <cstdint>
#include <string>

namespace zelk::media {

constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kOutputChannels = 2;
constexpr uint32_t kOutputBits = 16;
constexpr uint32_t kBlockFrames = kOutputRate / 100;  // one mixer block: 10 ms
constexpr uint32_t kBlockMs = 10;
static_assert(kBlockFrames * 100 == kOutputRate, "a mixer block must be a whole number of frames");

// Highest input rate taken: higher rates would step more than 16 input frames per output frame.
constexpr uint32_t kMaxInputRate = 16 * kOutputRate;

/// The PCM format of one input stream, as a WAV format chunk gives it.
struct PcmFormat {
  int32_t channels = 0;
  int32_t rate = 0;
  int32_t bits = 0;
  int32_t blockAlign = 0;  // bytes per sample frame

  /// The format whose block align follows from channels and bits.
  static PcmFormat make(int32_t channels, int32_t rate, int32_t bits);
};

/// True when the mixer can take format; otherwise false with the reason in error.
bool checkPcmFormat(const PcmFormat& format, std::string* error);

}  // namespace zelk::media
