// Offline rendering through the whole engine: a MIDI file played by a MIDI player on the
// virtual clock into a WAV sink, as fast as the machine runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk::media {

/// What a render produced.
struct RenderResult {
  int32_t durationMs = -1;     // the player's duration
  int32_t endOfMediaMs = -1;   // virtual time at which the end-of-media event came, -1: never
};

/// Plays midi from its start into a WAV file at wavPath; false with error when the file is
/// refused or the output cannot be written.
bool renderMidiToWav(const std::vector<uint8_t>& midi, const std::string& wavPath,
                     RenderResult* result, std::string* error);

}  // namespace zelk::media
