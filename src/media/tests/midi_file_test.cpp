// The MIDI file reader: event times through tempo maps and divisions, the merge of tracks,
// running status, the refusal of every malformed length, and the suites' real files.
#include <gtest/gtest.h>

#include "audio_analysis.h"
#include "midi_file.h"
#include "midi_fixture.h"

using namespace zelk::media;
using namespace miditest;

namespace {

// Uses EXPECT_TRUE because the ASSERT macros only work in functions that return void. After a
// refused parse the song is therefore still returned and the caller carries on, so a test has to
// ASSERT the event count before it indexes the events.
MidiSong parseOk(const Bytes& b) {
  MidiSong song;
  std::string error;
  EXPECT_TRUE(parseMidiFile(b.data(), b.size(), &song, &error)) << error;
  return song;
}

}  // namespace

TEST(MidiFile, FormatZeroTimesFollowTheTempoChanges) {
  // 96 ticks per quarter; 500000 us per quarter until tick 192, then 250000.
  Bytes b = cat({header(0, 1, 96),
                 track(cat({ev(0, {0x90, 60, 100}), ev(96, {0x80, 60, 0}), tempo(96, 250000),
                            ev(0, {0x90, 62, 90}), ev(96, {62, 0}),  // running status
                            endOfTrack(96)}))});
  MidiSong s = parseOk(b);
  // Four, not five: the tempo change shapes the times but isn't stored among the events.
  ASSERT_EQ(s.events.size(), 4u);
  EXPECT_EQ(s.events[0].timeUs, 0u);
  EXPECT_EQ(s.events[1].timeUs, 500000u);
  EXPECT_EQ(s.events[2].timeUs, 1000000u);
  // Tick 288 lies 96 ticks, one quarter, past the tempo change at tick 192: 1000000 + 250000.
  // Applying the new tempo from tick 0 would give 750000 instead.
  EXPECT_EQ(s.events[3].timeUs, 1250000u);
  // The event was written without a status byte and takes 0x90 from the one before. Its velocity
  // of 0 means a note off, yet the reader keeps the status as sent and doesn't rewrite it to 0x80.
  EXPECT_EQ(s.events[3].status, 0x90);
  EXPECT_EQ(s.events[3].data1, 62);
  // The duration runs to the end-of-track event at tick 384, a quarter after the last channel
  // event, so trailing silence counts.
  EXPECT_EQ(s.durationUs, 1500000u);
}

TEST(MidiFile, FormatOneMergesTracksWithTheTempoTrack) {
  Bytes tempoTrack = track(cat({tempo(0, 1000000), tempo(480, 500000), endOfTrack(0)}));
  // Deltas add up within a track, so these events fall on ticks 240, 480 and 960, and the track
  // ends at 1440. The tempo changes that time them sit in the other track.
  Bytes notes = track(cat({ev(240, {0xC1, 40}), ev(240, {0x91, 64, 80}), ev(480, {0x81, 64, 0}),
                           endOfTrack(480)}));
  MidiSong s = parseOk(cat({header(1, 2, 480), tempoTrack, notes}));
  EXPECT_EQ(s.tracks, 2);
  ASSERT_EQ(s.events.size(), 3u);
  EXPECT_EQ(s.events[0].timeUs, 500000u);   // half a quarter at 1 s per quarter
  EXPECT_EQ(s.events[1].timeUs, 1000000u);  // the change to 0.5 s per quarter at tick 480
  EXPECT_EQ(s.events[2].timeUs, 1500000u);
  // The later track end decides: the tempo track stops at tick 480, this one at 1440, which is 1 s
  // for the first quarter plus two quarters of 0.5 s.
  EXPECT_EQ(s.durationUs, 2000000u);
}

TEST(MidiFile, SmpteDivisionGivesMillisecondTicks) {
  // 25 frames of 40 ticks: 1000 ticks per second; tempo events do not change SMPTE time.
  Bytes b = cat({header(0, 1, 0xE728),
                 track(cat({tempo(0, 100000), ev(1234, {0x90, 60, 1}), endOfTrack(766)}))});
  MidiSong s = parseOk(b);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0].timeUs, 1234000u);
  EXPECT_EQ(s.durationUs, 2000000u);
}

TEST(MidiFile, SysexAndUnknownChunksAreSkipped) {
  Bytes other = {'X', 'T', 'R', 'A', 0, 0, 0, 3, 1, 2, 3};
  // The header announces one track although two chunks follow, so the unknown chunk must not be
  // taken for that track. The sysex length 3 includes the closing 0xF7; a wrong skip of it or of
  // the text event would misread the 0xB0 message behind them.
  Bytes b = cat({header(0, 1, 96), other,
                 track(cat({ev(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}), ev(0, {0xFF, 0x01, 0x02, 'h', 'i'}),
                            ev(10, {0xB0, 7, 99}), endOfTrack(0)}))});
  MidiSong s = parseOk(b);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0].status, 0xB0);
}

TEST(MidiFile, MalformedFilesAreRefusedWithAReason) {
  Bytes good = track(endOfTrack(0));
  // Some rows depend on exact sizes. Both SMPTE rows have a valid looking frame rate but 0 ticks
  // per frame. The malformed number still continues after its fourth byte. In the second "data
  // byte without status" row a meta event has ended the running status. Sixteen deltas of
  // 0x0FFFFFFF reach tick 4294967280, which still fits 32 bits, and the seventeenth passes
  // 4294967295. The last row has one tick per quarter at about 16.8 s each.
  struct Case {
    const char* why;
    Bytes file;
  } cases[] = {
      {"expected MIDI header", {'M', 'T', 'h', 'd', 0, 0}},
      {"expected MIDI header", cat({{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, good})},
      {"malformed MIDI header", cat({{'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0, 96}, good})},
      {"malformed MIDI header", {'M', 'T', 'h', 'd', 0, 0, 0, 60, 0, 0, 0, 1, 0, 96}},
      {"too many tracks MIDI format 0", cat({header(0, 2, 96), good, good})},
      {"bad MIDI format", cat({header(3, 1, 96), good})},
      {"MIDI format 2 is not supported", cat({header(2, 1, 96), good})},
      {"no tracks", header(1, 0, 96)},
      {"division 0", cat({header(0, 1, 0), good})},
      {"bad SMPTE division", cat({header(0, 1, 0xE300), good})},
      {"bad SMPTE division", cat({header(0, 1, 0xE700), good})},
      {"expected MIDI track", header(0, 1, 96)},
      {"truncated MIDI track", cat({header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0x90}})},
      {"tempo 0", cat({header(0, 1, 96), track(cat({tempo(0, 0), endOfTrack(0)}))})},
      {"bad tempo event", cat({header(0, 1, 96), track(cat({ev(0, {0xFF, 0x51, 2, 1, 1}), endOfTrack(0)}))})},
      {"malformed variable-length number",
       cat({header(0, 1, 96), track({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 1, 1})})},
      {"truncated variable-length number", cat({header(0, 1, 96), track({0x81})})},
      {"truncated meta event", cat({header(0, 1, 96), track(ev(0, {0xFF, 0x01, 0x05, 'a'}))})},
      {"truncated meta event", cat({header(0, 1, 96), track(ev(0, {0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F}))})},
      {"truncated sysex event", cat({header(0, 1, 96), track(ev(0, {0xF0, 0x10, 1, 2}))})},
      {"data byte without status", cat({header(0, 1, 96), track(ev(0, {0x40, 0x40}))})},
      {"data byte without status",
       cat({header(0, 1, 96), track(cat({ev(0, {0x90, 1, 1}), ev(0, {0xFF, 0x01, 0}), ev(0, {0x40, 1})}))})},
      {"bad data byte", cat({header(0, 1, 96), track(ev(0, {0x90, 0x80, 1}))})},
      {"truncated channel message", cat({header(0, 1, 96), track(ev(0, {0x90, 60}))})},
      {"unexpected status byte", cat({header(0, 1, 96), track(ev(0, {0xF2, 1, 1}))})},
      {"expected MIDI event", cat({header(0, 1, 96), track({0x00})})},
      {"track too long",
       cat({header(0, 1, 96), track(cat({ev(0x0FFFFFFF, {0x90, 1, 1}), ev(0x0FFFFFFF, {0x90, 1, 1}),
                                         ev(0x0FFFFFFF, {0x90, 1, 1}), ev(0x0FFFFFFF, {0x90, 1, 1}),
                                         ev(0x0FFFFFFF, {0x90, 1, 1}), ev(0x0FFFFFFF, {0x90, 1, 1}),
                                         ev(0x0FFFFFFF, {0x90, 1, 1}), ev(0x0FFFFFFF, {0x90, 1, 1}),
                                         ev(0x0FFFFFFF, {0x90, 1, 1}), ev(0x0FFFFFFF, {0x90, 1, 1}),
                                         ev(0x0FFFFFFF, {0x90, 1, 1}), ev(0x0FFFFFFF, {0x90, 1, 1}),
                                         ev(0x0FFFFFFF, {0x90, 1, 1}), ev(0x0FFFFFFF, {0x90, 1, 1}),
                                         ev(0x0FFFFFFF, {0x90, 1, 1}), ev(0x0FFFFFFF, {0x90, 1, 1}),
                                         ev(0x0FFFFFFF, {0x90, 1, 1})}))})},
      {"song too long",
       cat({header(0, 1, 1), track(cat({tempo(0, 0xFFFFFF), ev(0x0FFFFFFF, {0x90, 1, 1})}))})},
  };
  for (const Case& c : cases) {
    MidiSong s;
    std::string error;
    EXPECT_FALSE(parseMidiFile(c.file.data(), c.file.size(), &s, &error)) << c.why;
    // The whole text is compared, so rewording a message in the reader means changing its row
    // here.
    EXPECT_EQ(error, c.why);
    // Holds also where good events came before the fault, as in the row with a complete note ahead
    // of the stray data byte: a refusal leaves no partial song.
    EXPECT_TRUE(s.events.empty());
  }
}

TEST(MidiFile, TooManyEventsAreRefused) {
  Bytes body;
  // The <= makes one event more than the limit. All have delta 0, so no limit on time can refuse
  // the file first.
  for (size_t i = 0; i <= kMaxMidiEvents; i++) {
    Bytes e = ev(0, {0x90, 60, 1});
    body.insert(body.end(), e.begin(), e.end());
  }
  Bytes b = cat({header(0, 1, 96), track(body)});
  MidiSong s;
  std::string error;
  EXPECT_FALSE(parseMidiFile(b.data(), b.size(), &s, &error));
  EXPECT_EQ(error, "too many events");
}

TEST(MidiFile, ReadsTheSuitesFiles) {
  // Durations and counts from a separate decoding of the files (a short script walking the
  // chunks, not this reader).
  struct Case {
    const char* name;
    int tracks, division;
    uint64_t durationUs;
    size_t noteOns;
  } cases[] = {{"scale.mid", 5, 480, 22175607, 142}, {"pattern.mid", 4, 120, 77597500, 780}};
  for (const Case& c : cases) {
    Bytes b = audiotest::readFile(std::string(ZELK_MEDIA_SUITES) + "/" + c.name);
    // ASSERT ends the whole test at a missing file, so a wrong suites directory shows up as that
    // and not as a parse error.
    ASSERT_FALSE(b.empty()) << "missing " << ZELK_MEDIA_SUITES << "/" << c.name;
    MidiSong s = parseOk(b);
    EXPECT_EQ(s.format, 1) << c.name;
    EXPECT_EQ(s.tracks, c.tracks) << c.name;
    EXPECT_EQ(s.division, c.division) << c.name;
    // Allows 1 us either way for rounding when ticks are turned into microseconds.
    EXPECT_NEAR(static_cast<double>(s.durationUs), static_cast<double>(c.durationUs), 1.0) << c.name;
    size_t ons = 0;
    // The mask drops the channel, and a note on with velocity 0 is left out since it ends a note.
    // The comparison adds 1 or 0.
    for (const MidiEvent& e : s.events) ons += (e.status & 0xF0) == 0x90 && e.data2 > 0;
    EXPECT_EQ(ons, c.noteOns) << c.name;
  }
}
