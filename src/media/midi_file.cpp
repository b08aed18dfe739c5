// Standard MIDI File reading: header, track chunks, events with running status, and the merge
// of all tracks into one time-ordered list with times from the tempo map.
#include "midi_file.h"

#include <algorithm>

namespace zelk::media {
namespace {

/// A bounded reader over the bytes of one chunk.
struct Cursor {
  const uint8_t* p;
  size_t left;

  bool take(uint8_t* b) {
    if (left == 0) return false;
    *b = *p++;
    left--;
    return true;
  }
  bool skip(size_t n) {
    if (n > left) return false;
    p += n;
    left -= n;
    return true;
  }
};

/// A reason for refusing the file.
struct Failure {
  const char* message;
};

/// Reads a big-endian number of n bytes.
uint32_t beAt(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; i++) v = (v << 8) | p[i];
  return v;
}

/// Reads a variable-length number of at most 4 bytes.
uint32_t readVarLen(Cursor& c) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) {
    uint8_t b;
    if (!c.take(&b)) throw Failure{"truncated variable-length number"};
    v = (v << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return v;
  }
  throw Failure{"malformed variable-length number"};
}

/// What one track contributes to the merged list.
enum class Kind : uint8_t { kChannel, kTempo, kEnd };

struct RawEvent {
  uint64_t tick;
  Kind kind;
  uint8_t status, data1, data2;
  uint32_t tempo;  // microseconds per quarter note, for kTempo
};

/// Appends the events of one track chunk to out.
void readTrack(Cursor c, std::vector<RawEvent>& out) {
  uint64_t tick = 0;
  int running = -1;
  for (;;) {
    if (c.left == 0) break;  // a track without its end event ends with its chunk
    tick += readVarLen(c);
    if (tick > kMaxTrackTicks) throw Failure{"track too long"};
    if (out.size() >= kMaxMidiEvents) throw Failure{"too many events"};
    uint8_t b;
    if (!c.take(&b)) throw Failure{"expected MIDI event"};
    RawEvent e{tick, Kind::kChannel, 0, 0, 0, 0};
    if (b == 0xFF) {
      uint8_t type;
      if (!c.take(&type)) throw Failure{"truncated meta event"};
      uint32_t len = readVarLen(c);
      const uint8_t* body = c.p;
      if (!c.skip(len)) throw Failure{"truncated meta event"};
      running = -1;
      if (type == 0x2F) {
        e.kind = Kind::kEnd;
        out.push_back(e);
        return;
      }
      if (type == 0x51) {
        if (len != 3) throw Failure{"bad tempo event"};
        e.kind = Kind::kTempo;
        e.tempo = beAt(body, 3);
        if (e.tempo == 0) throw Failure{"tempo 0"};
        out.push_back(e);
      }
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      uint32_t len = readVarLen(c);
      if (!c.skip(len)) throw Failure{"truncated sysex event"};
      running = -1;
      continue;
    }
    if (b >= 0xF1) throw Failure{"unexpected status byte"};
    if (b & 0x80) {
      running = b;
    } else {
      if (running < 0) throw Failure{"data byte without status"};
      c.p--;  // the byte is the first data byte of a message in running status
      c.left++;
    }
    e.status = static_cast<uint8_t>(running);
    int needed = (running & 0xE0) == 0xC0 ? 1 : 2;  // program change and channel pressure: 1
    uint8_t d[2] = {0, 0};
    for (int i = 0; i < needed; i++) {
      if (!c.take(&d[i])) throw Failure{"truncated channel message"};
      if (d[i] & 0x80) throw Failure{"bad data byte"};
    }
    e.data1 = d[0];
    e.data2 = d[1];
    out.push_back(e);
  }
  RawEvent end{tick, Kind::kEnd, 0, 0, 0, 0};
  out.push_back(end);
}

/// Fills song from the file or throws a Failure.
void parse(const uint8_t* data, size_t size, MidiSong* song) {
  Cursor file{data, size};
  if (size < 14 || beAt(data, 4) != 0x4D546864) throw Failure{"expected MIDI header"};  // "MThd"
  uint32_t headerLen = beAt(data + 4, 4);
  if (headerLen < 6) throw Failure{"malformed MIDI header"};
  file.skip(8);
  const uint8_t* h = file.p;
  if (!file.skip(headerLen)) throw Failure{"malformed MIDI header"};
  int32_t format = static_cast<int32_t>(beAt(h, 2));
  int32_t tracks = static_cast<int32_t>(beAt(h + 2, 2));
  uint32_t division = beAt(h + 4, 2);
  if (format > 2) throw Failure{"bad MIDI format"};
  if (format == 2) throw Failure{"MIDI format 2 is not supported"};
  if (tracks == 0) throw Failure{"no tracks"};
  if (format == 0 && tracks != 1) throw Failure{"too many tracks MIDI format 0"};
  if (division == 0) throw Failure{"division 0"};
  uint64_t ticksPerSecondX100 = 0;  // SMPTE: ticks per 100 seconds
  if (division & 0x8000) {
    int fps = 256 - static_cast<int>(division >> 8);
    int perFrame = static_cast<int>(division & 0xFF);
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) {
      throw Failure{"bad SMPTE division"};
    }
    ticksPerSecondX100 = static_cast<uint64_t>(fps == 29 ? 2997 : fps * 100) * perFrame;
  }

  std::vector<RawEvent> raw;
  int32_t found = 0;
  while (found < tracks && file.left >= 8) {
    const uint8_t* ch = file.p;
    uint32_t len = beAt(ch + 4, 4);
    file.skip(8);
    const uint8_t* body = file.p;
    if (!file.skip(len)) throw Failure{"truncated MIDI track"};
    if (beAt(ch, 4) != 0x4D54726B) continue;  // not "MTrk": chunks of unknown kinds are skipped
    readTrack(Cursor{body, len}, raw);
    found++;
  }
  if (found == 0) throw Failure{"expected MIDI track"};

  std::stable_sort(raw.begin(), raw.end(), [](const RawEvent& a, const RawEvent& b) {
    return a.tick < b.tick;
  });
  song->format = format;
  song->tracks = found;
  song->division = static_cast<int32_t>(division);
  song->events.clear();
  song->durationUs = 0;
  uint64_t tempo = 500000;  // 120 beats per minute until a tempo event
  uint64_t baseTick = 0;
  uint64_t baseScaled = 0;  // time of the last tempo change in us x division: no rounding drift
  for (const RawEvent& e : raw) {
    uint64_t us;
    if (ticksPerSecondX100 != 0) {
      us = e.tick * 100000000ull / ticksPerSecondX100;
    } else {
      uint64_t scaled = baseScaled + (e.tick - baseTick) * tempo;
      us = scaled / division;
      if (us <= kMaxSongUs && e.kind == Kind::kTempo) baseScaled = scaled;
    }
    if (us > kMaxSongUs) throw Failure{"song too long"};
    switch (e.kind) {
      case Kind::kTempo:
        baseTick = e.tick;
        tempo = e.tempo;
        break;
      case Kind::kEnd:
        break;
      case Kind::kChannel:
        song->events.push_back(MidiEvent{us, e.status, e.data1, e.data2});
        break;
    }
    song->durationUs = std::max(song->durationUs, us);
  }
}

}  // namespace

bool parseMidiFile(const uint8_t* data, size_t size, MidiSong* song, std::string* error) {
  try {
    parse(data, size, song);
    return true;
  } catch (const Failure& f) {
    if (error != nullptr) *error = f.message;
    song->events.clear();
    song->durationUs = 0;
    return false;
  }
}

}  // namespace zelk::media
