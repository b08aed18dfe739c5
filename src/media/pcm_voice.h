// A voice fed with PCM chunks: 8 or 16-bit, mono or stereo, any rate up to the limit,
// resampled to the output rate by linear interpolation in fixed point (a native-rate stream
// passes through unchanged). At most two chunks are held; a writer of a third waits until
// the older one has been played.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "audio_format.h"
#include "media_voice.h"

namespace zelk::media {

class PcmVoice : public MediaVoice {
 public:
  /// Chunks held at once: one playing, one ready, so the mix never waits for the writer.
  static constexpr size_t kHeldChunks = 2;

  /// A voice for format, which must have passed checkPcmFormat.
  explicit PcmVoice(const PcmFormat& format);

  int32_t start() override;
  int32_t pause() override;
  int32_t stop() override;
  void rewind() override;
  int32_t getMediaTime() override;
  int32_t setMediaTime(int32_t ms) override { return -1; }
  int32_t getVolume() override { return volume_; }
  int32_t setVolume(int32_t level) override;
  int32_t getDuration() override { return -1; }
  int32_t writeChunk(const uint8_t* data, uint32_t length, bool last, Waker waker) override;
  int32_t drain(Waker waker) override;
  void forgetWakers() override;
  void close() override;
  void mix(int32_t* acc, uint32_t frames) override;
  /// True while playing with frames held.
  bool active() const override { return state_ == State::kPlaying && available() > 0; }

  /// Frames of the input played since the last rewind.
  uint64_t framesPlayed() const { return played_; }
  /// True while playing.
  bool playing() const { return state_ == State::kPlaying; }

 private:
  enum class State { kStopped, kPlaying, kPaused };
  struct Chunk {
    std::vector<uint8_t> bytes;  // whole frames only
    uint32_t frames = 0;
  };

  /// The bytes of frame k after the read head (k < available()).
  const uint8_t* frameBytes(uint32_t k) const;
  /// Frames held and not yet played.
  uint64_t available() const { return heldFrames_ - headFrame_; }
  /// Mixes output frames from f on while the head frame and the one after it lie in the front
  /// chunk (the common case, with no chunk to look up); returns the next output frame.
  uint32_t mixInChunk(int32_t* acc, uint32_t f, uint32_t frames, int32_t gain);
  /// Moves the read head n frames on, freeing played chunks and waking waiters.
  void consume(uint64_t n);
  /// Drops every held chunk and the carried partial frame.
  void dropHeld();
  /// Calls and clears a waker.
  static void wake(Waker& waker);

  PcmFormat format_;
  uint64_t step_;  // input frames per output frame, Q32
  State state_ = State::kStopped;
  int32_t volume_ = kMaxVolume;
  std::deque<Chunk> chunks_;
  uint64_t heldFrames_ = 0;  // frames in chunks_
  uint64_t headFrame_ = 0;   // frames of chunks_.front() already played
  std::vector<uint8_t> carry_;  // bytes of a frame split across chunks
  uint32_t frac_ = 0;          // position between the head frame and the next, Q32
  uint64_t played_ = 0;
  bool ended_ = false;   // no more data will come: the last frame needs no successor
  bool draining_ = false;
  Waker writer_;
  Waker drainer_;
};

}  // namespace zelk::media
