// The MIDI device player's voice: the built-in synthesizer played live, by the channel
// messages a MIDlet sends through MIDIControl instead of by a song. It has no content, so no
// position, duration or end; it sounds whatever notes are on, from the next mixed block.
#pragma once

#include <cstdint>

#include "midi_synth_voice.h"

namespace zelk::media {

class MidiDeviceVoice : public MidiSynthVoice {
 public:
  int32_t start() override { return 0; }
  int32_t pause() override { return 0; }
  int32_t stop() override { return 0; }
  /// Silences every note and returns the channels to their defaults.
  void rewind() override { synth_.reset(); }
  int32_t getMediaTime() override { return 0; }
  int32_t setMediaTime(int32_t) override { return 0; }
  int32_t getDuration() override { return -1; }

 protected:
  /// True while any note sounds.
  bool sounding() const override;
  /// The notes now sounding, as the synthesizer renders them.
  void renderBlock(int32_t* buf, uint32_t frames) override;
};

}  // namespace zelk::media
