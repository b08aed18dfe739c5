// The MIDI device player's voice: the built-in synthesizer played live, by the channel
// messages a MIDlet sends through MIDIControl instead of by a song. It has no content, so no
// position, duration or end; it sounds whatever notes are on, from the next mixed block.
#pragma once

#include <cstdint>
#include <functional>

#include "media_voice.h"
#include "midi_synth.h"

namespace zelk::media {

/// Reads a run of MIDI messages from bytes (running status allowed, real-time bytes and
/// system-exclusive messages skipped) and hands each channel message to apply. The bytes of
/// the complete messages read, or -1 when the first byte is a data byte without a status to
/// run on. A message cut short at the end is not applied and not counted.
int32_t applyMidiBytes(const uint8_t* data, uint32_t length,
                       const std::function<void(uint8_t status, uint8_t data1, uint8_t data2)>& apply);

class MidiDeviceVoice : public MediaVoice {
 public:
  int32_t start() override { return 0; }
  int32_t pause() override { return 0; }
  int32_t stop() override { return 0; }
  /// Silences every note and returns the channels to their defaults.
  void rewind() override { synth_.reset(); }
  int32_t getMediaTime() override { return 0; }
  int32_t setMediaTime(int32_t) override { return 0; }
  int32_t getVolume() override { return volume_; }
  int32_t setVolume(int32_t level) override;
  int32_t getDuration() override { return -1; }
  int32_t midiEvent(uint8_t status, uint8_t data1, uint8_t data2) override;
  int32_t midiBytes(const uint8_t* data, uint32_t length) override;
  void mix(int32_t* acc, uint32_t frames) override;

  /// The synthesizer (tests).
  const MidiSynth& synth() const { return synth_; }

 private:
  MidiSynth synth_;
  int32_t volume_ = kMaxVolume;
};

}  // namespace zelk::media
