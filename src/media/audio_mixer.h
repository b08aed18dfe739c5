// The mixer: one thread that renders 10 ms blocks of 44100 Hz stereo 16-bit sound from every
// voice added to it and hands them to a sink, paced by a clock. While no voice has anything to
// play it mixes nothing: the sink is told of the silence, and once the sink wants no more of it
// the thread sleeps until a change to a voice wakes it. One lock guards the voices: the writers
// and commands of players, the mixer's rendering and the close of a voice all take it.
#pragma once

#include <condition_variable>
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
  /// True while mix would add anything (lock held); a source that turns true again is
  /// announced with Mixer::poke.
  virtual bool active() const { return true; }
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
  /// Wakes the sleeping mixer when a source has become active (lock held): called after every
  /// change that may give a source something to play.
  void poke();
  /// Renders one block of kBlockFrames frames into out (lock held); used by the thread and by
  /// offline rendering.
  void renderBlock(int16_t* out);
  /// Blocks of output since the start, mixed or silent (while the mixer sleeps, the blocks
  /// that passed on its clock).
  uint64_t blocksRendered();
  /// Blocks mixed from the sources since the start (silent blocks are not mixed).
  uint64_t blocksMixed();

 private:
  /// The body of the mixer thread.
  void run();
  /// True when any source is active (lock held).
  bool anyActive() const;
  /// Sleeps from block index on until a source is active or the mixer stops, telling the sink
  /// of the pause and then of the silence; the block to go on with.
  uint64_t sleepFrom(std::unique_lock<std::mutex>& lock, uint64_t index);
  /// Ends the sleep (lock held): the block to go on with comes from the clock.
  void wakeLocked();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<MixSource*> sources_;
  std::unique_ptr<AudioSink> sink_;
  std::shared_ptr<AudioClock> clock_;
  std::thread thread_;
  bool running_ = false;
  bool stopped_ = false;
  bool asleep_ = false;
  uint64_t resume_ = 0;  // the block to go on with after a sleep
  uint64_t blocks_ = 0;
  uint64_t mixed_ = 0;
};

/// Clamps a mixed sample to 16 bits.
inline int16_t clampSample(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

}  // namespace zelk::media
