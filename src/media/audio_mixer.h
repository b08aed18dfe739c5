// The mixer: one thread that renders 10 ms blocks of 44100 Hz stereo 16-bit sound from every
// voice added to it and hands them to a sink, paced by a clock. One lock guards the voices: the
// writers and commands of players, the mixer's rendering and the close of a voice all take it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_clock.h"
#include "audio_format.h"
#include "audio_sink.h"

namespace zelk::media {

/// A voice of the mixer.
class MixSource {
 public:
  virtual ~MixSource() = default;
  /// Adds frames interleaved stereo frames into acc; called with the mixer's lock held.
  virtual void mix(int32_t* acc, uint32_t frames) = 0;
};

class Mixer {
 public:
  /// A mixer writing to sink, paced by clock (by the real clock when null).
  Mixer(std::unique_ptr<AudioSink> sink, std::shared_ptr<AudioClock> clock);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  /// Starts the mixer thread; false when it cannot be started or the mixer was stopped (its
  /// clock stays stopped).
  bool start();
  /// Ends the mixer thread and closes the sink; idempotent.
  void stop();
  /// The lock shared by the mixer, the voices' writers and their close.
  std::mutex& lock() { return mutex_; }

  /// Adds source to the mix (lock held); it is mixed from the next block on.
  void add(MixSource* source);
  /// Removes source (lock held); the mixer does not touch it afterwards.
  void remove(MixSource* source);
  /// Renders one block of kBlockFrames frames into out (lock held); used by the thread and by
  /// offline rendering.
  void renderBlock(int16_t* out);
  /// Blocks rendered since the start.
  uint64_t blocksRendered();

 private:
  /// The body of the mixer thread.
  void run();

  std::mutex mutex_;
  std::vector<MixSource*> sources_;
  std::unique_ptr<AudioSink> sink_;
  std::shared_ptr<AudioClock> clock_;
  std::thread thread_;
  bool running_ = false;
  bool stopped_ = false;
  uint64_t blocks_ = 0;
};

/// Clamps a mixed sample to 16 bits.
inline int16_t clampSample(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

}  // namespace zelk::media
