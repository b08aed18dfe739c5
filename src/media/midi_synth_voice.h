// What the two MIDI voices (the song player's and the live device's) share: the built-in
// synthesizer they drive, the messages a MIDlet sends to it, the volume, and the mix of
// what they render into the output at that volume. Each voice says what it renders and
// whether it still sounds.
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

class MidiSynthVoice : public MediaVoice {
 public:
  int32_t getVolume() override { return volume_; }
  int32_t setVolume(int32_t level) override;
  /// A message sent by the MIDlet: it sounds from the next block.
  int32_t midiEvent(uint8_t status, uint8_t data1, uint8_t data2) override;
  int32_t midiBytes(const uint8_t* data, uint32_t length) override;
  /// Renders a block at a time while the voice sounds, adding it into acc at the volume.
  void mix(int32_t* acc, uint32_t frames) override;
  /// True while the voice sounds.
  bool active() const override { return sounding(); }

  /// The synthesizer (tests).
  const MidiSynth& synth() const { return synth_; }

 protected:
  /// True while the voice has sound to render.
  virtual bool sounding() const = 0;
  /// Adds frames (at most one block) of the voice's sound into buf.
  virtual void renderBlock(int32_t* buf, uint32_t frames) = 0;

  MidiSynth synth_;

 private:
  int32_t volume_ = kMaxVolume;
};

}  // namespace zelk::media
