// The operations every player voice offers the media engine, in the order of the native
// player's operations: transport, media time, volume, duration, and for fed voices chunks and
// drain. Every call is made with the mixer's lock held.
#pragma once

#include <cstdint>
#include <functional>

#include "audio_mixer.h"

namespace zelk::media {

/// Called (with the mixer's lock held) when a writer or drainer that was told to wait may try
/// again; it must only record the wake-up, never call back into the engine.
using Waker = std::function<void()>;

/// The result of writeChunk and drain when the caller must wait for its waker (the value of
/// the runtime's "would block").
constexpr int32_t kMustWait = -100;

/// Volume levels are 0 .. 100; the gain applied is level / 100 in Q15.
constexpr int32_t kMaxVolume = 100;
/// The Q15 gain of a volume level.
inline int32_t volumeGain(int32_t level) { return level * 32768 / kMaxVolume; }

class MediaVoice : public MixSource {
 public:
  /// Starts or resumes; 0, or -1.
  virtual int32_t start() = 0;
  /// Pauses, keeping the position; 0, or -1.
  virtual int32_t pause() = 0;
  /// Stops, keeping the position; 0, or -1.
  virtual int32_t stop() = 0;
  /// Stops and returns to the start, dropping sound not yet played.
  virtual void rewind() = 0;
  /// The position in ms, or -1.
  virtual int32_t getMediaTime() = 0;
  /// Moves to ms; the position reached in ms, or -1 when the voice cannot seek.
  virtual int32_t setMediaTime(int32_t ms) = 0;
  /// The volume 0 .. 100.
  virtual int32_t getVolume() = 0;
  /// Sets the volume (clamped to 0 .. 100); the level now in effect.
  virtual int32_t setVolume(int32_t level) = 0;
  /// The duration in ms, or -1 when unknown.
  virtual int32_t getDuration() = 0;
  /// Takes a chunk of sound data (last: no more follows): bytes taken (0 for an empty chunk),
  /// kMustWait when the caller must wait (waker is called when it may write again), -1 when
  /// the voice takes no chunks.
  virtual int32_t writeChunk(const uint8_t* data, uint32_t length, bool last, Waker waker) {
    return -1;
  }
  /// 1 when everything written has been played (the voice then stops), kMustWait when the
  /// caller must wait (waker is called when it has), -2 when the voice takes no chunks.
  virtual int32_t drain(Waker waker) { return -2; }
  /// Applies one MIDI channel message (a synthesizer's voices only): 0, or -1 when the voice
  /// plays no MIDI.
  virtual int32_t midiEvent(uint8_t status, uint8_t data1, uint8_t data2) { return -1; }
  /// Applies a run of raw MIDI messages: the bytes taken, or -1 (see applyMidiBytes).
  virtual int32_t midiBytes(const uint8_t* data, uint32_t length) { return -1; }
  /// Releases waiters before the voice goes away.
  virtual void close() {}
  /// Lets go of every waker without calling it (their waiters no longer exist).
  virtual void forgetWakers() {}
};

}  // namespace zelk::media
