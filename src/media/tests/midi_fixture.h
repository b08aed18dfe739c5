// Building small Standard MIDI Files in tests, byte by byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace miditest {

using Bytes = std::vector<uint8_t>;

/// A variable-length number.
inline Bytes varLen(uint32_t v) {
  Bytes out{static_cast<uint8_t>(v & 0x7F)};
  while (v >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
  return out;
}

/// The header chunk.
inline Bytes header(int format, int tracks, int division) {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format),
          static_cast<uint8_t>(tracks >> 8), static_cast<uint8_t>(tracks),
          static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
}

/// A track chunk around body.
inline Bytes track(const Bytes& body) {
  Bytes out{'M', 'T', 'r', 'k', static_cast<uint8_t>(body.size() >> 24),
            static_cast<uint8_t>(body.size() >> 16), static_cast<uint8_t>(body.size() >> 8),
            static_cast<uint8_t>(body.size())};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

/// One event: delta time then its bytes.
inline Bytes ev(uint32_t delta, std::initializer_list<uint8_t> bytes) {
  Bytes out = varLen(delta);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

/// A tempo meta event.
inline Bytes tempo(uint32_t delta, uint32_t usPerQuarter) {
  return ev(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                    static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
}

/// The end-of-track meta event.
inline Bytes endOfTrack(uint32_t delta) { return ev(delta, {0xFF, 0x2F, 0x00}); }

/// Concatenation.
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace miditest
