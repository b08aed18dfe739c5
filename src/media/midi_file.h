// The Standard MIDI File reader of the MIDI player: formats 0 and 1, ticks per quarter note or
// SMPTE division, the tempo map folded into event times. Every length is checked against the
// bytes left, variable-length numbers have at most 4 bytes, tempo and division are never 0,
// and the event count and song length are bounded, so no input can exhaust the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk::media {

/// One channel message of a song, at its time from the start.
struct MidiEvent {
  uint64_t timeUs;
  uint8_t status;  // 0x80 .. 0xEF
  uint8_t data1;
  uint8_t data2;   // 0 for messages with one data byte
};

/// A parsed song: its channel messages in play order and its length.
struct MidiSong {
  int32_t format = 0;
  int32_t tracks = 0;
  int32_t division = 0;
  std::vector<MidiEvent> events;
  uint64_t durationUs = 0;  // the time of the last track end (or last event)
};

// Limits on what a file may ask of the runtime.
constexpr size_t kMaxMidiEvents = 1u << 18;
constexpr uint64_t kMaxTrackTicks = 0xFFFFFFFFu;
constexpr uint64_t kMaxSongUs = 24ull * 3600 * 1000 * 1000;  // one day

/// Reads a whole Standard MIDI File; false with a message in error when it is malformed.
bool parseMidiFile(const uint8_t* data, size_t size, MidiSong* song, std::string* error);

}  // namespace zelk::media
