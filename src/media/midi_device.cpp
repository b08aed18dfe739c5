// The live MIDI voice: the synthesizer sounding whatever notes the MIDlet has turned on.
#include "midi_device.h"

namespace zelk::media {

bool MidiDeviceVoice::sounding() const { return synth_.activeVoices() != 0; }

void MidiDeviceVoice::renderBlock(int32_t* buf, uint32_t frames) { synth_.render(buf, frames); }

}  // namespace zelk::media
