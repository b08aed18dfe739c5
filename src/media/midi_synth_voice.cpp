// The voice both MIDI players build on, and the reader of raw MIDI message bytes that feeds
// their synthesizer.
#include "midi_synth_voice.h"

#include <algorithm>
#include <cstring>

namespace zelk::media {
namespace {

/// Data bytes that follow a status byte: channel messages by their kind, system common
/// messages by their number; -1 for system exclusive (read to its end) and 0 for the rest.
int dataBytesOf(uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0: case 0xD0: return 1;
    case 0xF0:
      switch (status) {
        case 0xF0: return -1;
        case 0xF1: case 0xF3: return 1;
        case 0xF2: return 2;
        default: return 0;
      }
    default: return 2;
  }
}

}  // namespace

int32_t applyMidiBytes(const uint8_t* data, uint32_t length,
                       const std::function<void(uint8_t, uint8_t, uint8_t)>& apply) {
  uint8_t running = 0;  // the status a data byte runs on; 0 for none
  uint32_t done = 0, at = 0;
  while (at < length) {
    uint8_t b = data[at];
    if (b >= 0xF8) {  // real-time bytes stand alone, even between a message's data bytes
      done = ++at;
      continue;
    }
    uint8_t status = running;
    uint32_t first = at;
    if (b & 0x80) {
      status = b;
      first = at + 1;
      // Only channel messages set a running status; system messages clear it.
      running = b < 0xF0 ? b : 0;
    } else if (status == 0) {
      return done == 0 ? -1 : static_cast<int32_t>(done);
    }
    int n = dataBytesOf(status);
    if (n < 0) {  // system exclusive: everything up to its end mark
      const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + first, 0xF7, length - first));
      if (end == nullptr) break;
      done = at = static_cast<uint32_t>(end - data) + 1;
      continue;
    }
    // The data bytes, passing over real-time bytes between them.
    uint8_t d[2] = {0, 0};
    int got = 0;
    uint32_t next = first;
    while (got < n && next < length) {
      uint8_t v = data[next++];
      if (v >= 0xF8) continue;
      if (v & 0x80) return done == 0 ? -1 : static_cast<int32_t>(done);  // a status where data must be
      d[got++] = v;
    }
    if (got < n) break;
    if (status < 0xF0) apply(status, d[0], d[1]);
    done = at = next;
  }
  return static_cast<int32_t>(done);
}

int32_t MidiSynthVoice::setVolume(int32_t level) {
  volume_ = std::clamp(level, 0, kMaxVolume);
  return volume_;
}

int32_t MidiSynthVoice::midiEvent(uint8_t status, uint8_t data1, uint8_t data2) {
  synth_.event(status, data1 & 0x7F, data2 & 0x7F);
  return 0;
}

int32_t MidiSynthVoice::midiBytes(const uint8_t* data, uint32_t length) {
  return applyMidiBytes(data, length, [this](uint8_t s, uint8_t a, uint8_t b) { synth_.event(s, a, b); });
}

void MidiSynthVoice::mix(int32_t* acc, uint32_t frames) {
  int32_t buf[kBlockFrames * kOutputChannels];
  const int32_t gain = volumeGain(volume_);
  for (uint32_t done = 0; done < frames && sounding();) {
    uint32_t n = std::min(frames - done, kBlockFrames);
    std::memset(buf, 0, sizeof(int32_t) * n * kOutputChannels);
    renderBlock(buf, n);
    for (uint32_t i = 0; i < n * kOutputChannels; i++) {
      acc[2 * done + i] += static_cast<int32_t>(static_cast<int64_t>(buf[i]) * gain >> 15);
    }
    done += n;
  }
}

}  // namespace zelk::media
