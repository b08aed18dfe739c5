// Fuzzes the MIDI file reader, then plays a little of what it accepts through the sequencer and
// synthesizer: no input may crash, read outside its bytes or grow without bound.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "midi_file.h"
#include "midi_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto song = std::make_shared<zelk::media::MidiSong>();
  std::string error;
  if (!zelk::media::parseMidiFile(data, size, song.get(), &error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (song->events.size() > zelk::media::kMaxMidiEvents || song->durationUs > zelk::media::kMaxSongUs) {
    __builtin_trap();
  }
  for (size_t i = 1; i < song->events.size(); i++) {
    if (song->events[i].timeUs < song->events[i - 1].timeUs) __builtin_trap();
  }
  zelk::media::MidiVoice voice(song, nullptr);
  int32_t acc[zelk::media::kBlockFrames * 2] = {};
  voice.start();
  for (int i = 0; i < 4; i++) voice.mix(acc, zelk::media::kBlockFrames);
  voice.setMediaTime(voice.getDuration() / 2);
  voice.start();
  voice.mix(acc, zelk::media::kBlockFrames);
  return 0;
}
