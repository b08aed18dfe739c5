// The MIDI player's voice: a sequencer over a parsed song driving the built-in synthesizer,
// with sample-exact event times, seek with the chase of programs and controllers, and the end
// of media reported once when the song's end is reached.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "midi_file.h"
#include "midi_synth_voice.h"

namespace zelk::media {

class MidiVoice : public MidiSynthVoice {
 public:
  /// Called with the mixer's lock held when playback reaches the end of the song.
  using EndListener = std::function<void()>;

  MidiVoice(std::shared_ptr<const MidiSong> song, EndListener onEnd);

  int32_t start() override;
  int32_t pause() override;
  int32_t stop() override;
  void rewind() override;
  int32_t getMediaTime() override;
  int32_t setMediaTime(int32_t ms) override;
  int32_t getDuration() override;

  /// True while playing.
  bool playing() const { return playing_; }

 protected:
  /// True while playing.
  bool sounding() const override { return playing_; }
  /// Plays the song on (events at their frames, sound between them); stops at its end.
  void renderBlock(int32_t* buf, uint32_t frames) override;

 private:
  /// The output frame of a time in microseconds.
  static uint64_t frameOf(uint64_t us);
  /// Moves to frame, replaying programs and controllers of everything before it.
  void seekFrame(uint64_t frame);

  std::shared_ptr<const MidiSong> song_;
  EndListener onEnd_;
  size_t next_ = 0;     // index of the next event to play
  uint64_t frame_ = 0;  // output frames from the song's start
  uint64_t endFrame_;
  bool playing_ = false;
  bool atEnd_ = false;
};

}  // namespace zelk::media
