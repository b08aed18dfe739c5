// The MIDI player's voice: a sequencer over a parsed song driving the built-in synthesizer,
// with sample-exact event times, seek with the chase of programs and controllers, and the end
// of media reported once when the song's end is reached.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "media_voice.h"
#include "midi_file.h"
#include "midi_synth.h"

namespace zelk::media {

class MidiVoice : public MediaVoice {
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
  int32_t getVolume() override { return volume_; }
  int32_t setVolume(int32_t level) override;
  int32_t getDuration() override;
  void mix(int32_t* acc, uint32_t frames) override;
  /// A message sent by the MIDlet: it sounds over the song from the next block.
  int32_t midiEvent(uint8_t status, uint8_t data1, uint8_t data2) override;
  int32_t midiBytes(const uint8_t* data, uint32_t length) override;

  /// True while playing.
  bool playing() const { return playing_; }
  /// The synthesizer (for tests of the chase).
  const MidiSynth& synth() const { return synth_; }

 private:
  /// The output frame of a time in microseconds.
  static uint64_t frameOf(uint64_t us);
  /// Moves to frame, replaying programs and controllers of everything before it.
  void seekFrame(uint64_t frame);
  /// Renders frames of the song into acc (at most one block).
  void renderSong(int32_t* acc, uint32_t frames);

  std::shared_ptr<const MidiSong> song_;
  EndListener onEnd_;
  MidiSynth synth_;
  size_t next_ = 0;     // index of the next event to play
  uint64_t frame_ = 0;  // output frames from the song's start
  uint64_t endFrame_;
  bool playing_ = false;
  bool atEnd_ = false;
  int32_t volume_ = kMaxVolume;
};

}  // namespace zelk::media
