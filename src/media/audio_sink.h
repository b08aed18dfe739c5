// Where the mixer's output goes: a WAV file (tests), nowhere (null), or the standard input of a
// host player started without a shell. Chosen by the setting ZELK_AUDIO_SINK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelk::media {

/// A consumer of 44100 Hz stereo 16-bit frames. Called from one thread at a time.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  /// Takes frames interleaved stereo frames; false once the sink has failed (output dropped).
  virtual bool write(const int16_t* samples, uint32_t frames) = 0;
  /// Takes frames of silence: the mixer had nothing to play for that long. By default they
  /// are written as zero frames; false once the sink has failed.
  virtual bool silence(uint64_t frames);
  /// Silent blocks the sink wants fed one at a time, as they fall due, before the mixer
  /// sleeps; 0 (the default) for sinks that take a span of silence at once afterwards.
  virtual uint32_t quietBlocksFed() const { return 0; }
  /// The mixer sleeps: nothing comes until the next silence or write.
  virtual void pause() {}
  /// Finishes the output (header fixed, pipe closed, player reaped); idempotent.
  virtual void close() = 0;
};

/// A sink that drops everything.
std::unique_ptr<AudioSink> makeNullSink();
/// A sink writing a 44100 Hz stereo 16-bit WAV file at path; null (with error) when it cannot.
std::unique_ptr<AudioSink> makeWavSink(const std::string& path, std::string* error);
/// A sink feeding raw little-endian frames to argv[0] (searched along PATH, started without
/// a shell) on its standard input; null (with error) when the program cannot be started.
std::unique_ptr<AudioSink> makePipeSink(const std::vector<std::string>& argv, std::string* error);

/// The player command used by the setting "pipe" alone.
std::vector<std::string> defaultPipeCommand();

/// The sink named by a setting: "null" or empty, "wav:<path>", "pipe" or "pipe:<program> <args>"
/// (split at spaces, never given to a shell). Null (with error) for an unknown or failing one.
std::unique_ptr<AudioSink> makeSinkFromSetting(const std::string& setting, std::string* error);
/// The sink of the environment's ZELK_AUDIO_SINK; the null sink when unset or unusable.
std::unique_ptr<AudioSink> makeSinkFromEnvironment();

}  // namespace zelk::media
