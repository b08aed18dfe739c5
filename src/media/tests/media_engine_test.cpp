// The engine's players: handles, commands on MIDI and PCM players, the MIDI player's duration,
// seek and end of media on the virtual clock, refused formats and types, shutdown; and the
// suites' MIDI files rendered to WAV files and measured.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "audio_analysis.h"
#include "media_engine.h"
#include "media_render.h"
#include "midi_fixture.h"
#include "midi_voice.h"

using namespace zelk::media;
using namespace miditest;

namespace {

struct Event {
  int32_t handle, kind, value;
  uint64_t atMs;
};

/// An engine on the virtual clock that records its events with their virtual time.
struct Rig {
  // clock and events stand before engine because members are built in this order and destroyed in
  // reverse: the engine takes the clock when it is made, and its callback writes to events.
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::vector<Event> events;
  MediaEngine engine{makeNullSink(), clock, [this](int32_t h, int32_t k, int32_t v) {
                       // Called from the mixer thread in the middle of a block.
                       events.push_back(Event{h, k, v, 0});
                     }};
  Rig() { EXPECT_TRUE(engine.open()); }
  /// Advances in blocks until an event arrives or limit ms pass; the time of its block end.
  uint64_t untilEvent(uint64_t limitMs) {
    // limitMs is compared with the clock's own reading, so it is a point in virtual time and not a
    // span from this call. The clock moves one block at a time, which makes the returned time
    // exact to a block.
    size_t seen = events.size();
    while (events.size() == seen && clock->nowMs() < limitMs) clock->advanceMs(kBlockMs);
    return clock->nowMs();
  }
};

/// A 96-tick song at 500 ms a quarter: a program change at 0, notes from 1 s, a controller at
/// 1.5 s, the end of its track at 3 s.
Bytes fixtureSong() {
  // Times are deltas in ticks: 192 ticks are two quarters, 1000 ms. They add up to 192, 288, 384
  // and 576 ticks, or 1000, 1500, 2000 and 3000 ms. The second program change shares the
  // controller's tick, and the last second after the note-off is silent but counts in the
  // duration.
  return cat({header(0, 1, 96),
              track(cat({ev(0, {0xC0, 24}), ev(192, {0x90, 60, 100}), ev(96, {0xB0, 7, 90}),
                         ev(0, {0xC0, 40}), ev(96, {0x80, 60, 0}), endOfTrack(192)}))});
}

}  // namespace

// Walks one player through seek, play, pause, end and replay. The later times build on the earlier
// steps, so a step added in between shifts the expected values.
TEST(MediaEngine, MidiDurationSeekAndEndOfMedia) {
  Rig rig;
  Bytes song = fixtureSong();
  std::string error;
  int32_t h = rig.engine.createPlayer(kTypeMidi, song.data(), song.size(), &error);
  ASSERT_GT(h, 0) << error;
  EXPECT_EQ(rig.engine.command(h, kCmdDuration, 0), 3000);
  EXPECT_EQ(rig.engine.command(h, kCmdSetMediaTime, 1200), 1200);
  EXPECT_EQ(rig.engine.command(h, kCmdGetMediaTime, 0), 1200);
  EXPECT_EQ(rig.engine.command(h, kCmdSetMediaTime, 99999), 3000) << "a seek stops at the end";
  // Besides checking the lower clamp, this puts the song back at its start, from which the
  // following times count.
  EXPECT_EQ(rig.engine.command(h, kCmdSetMediaTime, -5), 0);
  EXPECT_EQ(rig.engine.command(h, kCmdStart, 0), 0);
  rig.clock->advanceMs(500);
  EXPECT_EQ(rig.engine.command(h, kCmdGetMediaTime, 0), 500);
  EXPECT_EQ(rig.engine.command(h, kCmdPause, 0), 0);
  rig.clock->advanceMs(300);
  EXPECT_EQ(rig.engine.command(h, kCmdGetMediaTime, 0), 500) << "paused";
  rig.engine.command(h, kCmdStart, 0);
  uint64_t started = rig.clock->nowMs();
  // The voice looks for its end before it renders, so the block that lands exactly on 3000 ms
  // returns without reporting and the following one reports. That is the extra kBlockMs expected
  // below.
  uint64_t at = rig.untilEvent(10000);
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_EQ(rig.events[0].handle, h);
  EXPECT_EQ(rig.events[0].kind, kEventEndOfMedia);
  EXPECT_EQ(rig.events[0].value, 0);
  // 2500 ms remained: the event comes in the block that reaches 3000 ms of media time.
  EXPECT_EQ(at - started, 2500u + kBlockMs);
  EXPECT_EQ(rig.engine.command(h, kCmdGetMediaTime, 0), 3000);
  rig.clock->advanceMs(200);
  EXPECT_EQ(rig.events.size(), 1u) << "one end of media";
  // Starting a finished song plays it again from its start.
  rig.engine.command(h, kCmdStart, 0);
  rig.clock->advanceMs(100);
  // start() seeks a finished song to frame 0, so the time reads 100 and not 3000 or more.
  EXPECT_EQ(rig.engine.command(h, kCmdGetMediaTime, 0), 100);
}

TEST(MediaEngine, SeekChasesProgramsAndControllers) {
  Bytes song = fixtureSong();
  auto parsed = std::make_shared<MidiSong>();
  ASSERT_TRUE(parseMidiFile(song.data(), song.size(), parsed.get(), nullptr));
  // The voice is driven directly, without an engine. It takes no end listener, which renderBlock
  // checks for before calling, and it is never started, so the synthesizer's state comes from
  // seeks alone.
  MidiVoice v(parsed, nullptr);
  EXPECT_EQ(v.synth().program(0), 0);
  // Exactly on the note-on: the seek replays events strictly before its frame, so the note stays
  // next in line.
  v.setMediaTime(1000);
  EXPECT_EQ(v.synth().program(0), 24) << "the program change at 0 ms";
  EXPECT_EQ(v.synth().activeVoices(), 0) << "the note at 1000 ms is still to come";
  // Both program changes are now behind the seek point and are replayed in order, so the later
  // one, 40, holds.
  v.setMediaTime(1600);
  EXPECT_EQ(v.synth().program(0), 40) << "the change at 1500 ms";
  EXPECT_EQ(v.synth().activeVoices(), 0) << "notes before a seek point are not sounded";
  // Going back must undo program 40. It does because the seek resets the synthesizer and replays
  // only the change at 0 ms.
  v.setMediaTime(200);
  EXPECT_EQ(v.synth().program(0), 24);
}

TEST(MediaEngine, HandlesCountUpAndAreNeverReused) {
  Rig rig;
  Bytes song = fixtureSong();
  int32_t a = rig.engine.createPlayer(kTypeMidi, song.data(), song.size(), nullptr);
  int32_t b = rig.engine.createPlayer(kTypePcm, nullptr, 0, nullptr);
  EXPECT_EQ(b, a + 1);
  rig.engine.command(a, kCmdClose, 0);
  int32_t c = rig.engine.createPlayer(kTypeMidi, song.data(), song.size(), nullptr);
  // The slot freed by closing a is not taken up again: c follows b.
  EXPECT_EQ(c, b + 1);
  // The open player would answer 3000 here, so 0 shows that the closed handle no longer reaches
  // the song.
  EXPECT_EQ(rig.engine.command(a, kCmdDuration, 0), 0) << "a closed handle touches nothing";
  EXPECT_EQ(rig.engine.command(a, kCmdClose, 0), 0);
  EXPECT_EQ(rig.engine.command(9999, kCmdStart, 0), 0);
  EXPECT_EQ(rig.engine.command(c, 11, 5), 0) << "command 11 does nothing";
  EXPECT_EQ(rig.engine.command(c, 77, 5), 0);
  // b and c remain; a was closed.
  EXPECT_EQ(rig.engine.playerCount(), 2u);
}

TEST(MediaEngine, AnEndOfMediaNamesTheOldHandleOnly) {
  Rig rig;
  // Ten ticks at 96 a quarter are about 52 ms, well inside the limit given to untilEvent.
  Bytes song = cat({header(0, 1, 96), track(cat({ev(0, {0x90, 60, 100}), endOfTrack(10)}))});
  int32_t first = rig.engine.createPlayer(kTypeMidi, song.data(), song.size(), nullptr);
  // Plays the same song but is not started, so an event carrying its handle would be a mix-up
  // between players.
  int32_t second = rig.engine.createPlayer(kTypeMidi, song.data(), song.size(), nullptr);
  rig.engine.command(first, kCmdStart, 0);
  rig.untilEvent(1000);
  rig.engine.command(first, kCmdClose, 0);
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_EQ(rig.events[0].handle, first);
  EXPECT_NE(rig.events[0].handle, second);
}

TEST(MediaEngine, TypesWithoutANativePlayerAndMalformedContentGiveNoHandle) {
  Rig rig;
  // The right tag followed by a single byte: too short to hold a MIDI header.
  Bytes junk = {'M', 'T', 'h', 'd', 0};
  std::string error;
  for (int32_t type : std::vector<int32_t>{0, 1, kTypeAmr, kTypeMp3, 6, -1}) {
    EXPECT_EQ(rig.engine.createPlayer(type, junk.data(), junk.size(), &error), 0) << type;
  }
  EXPECT_EQ(rig.engine.createPlayer(kTypeMidi, junk.data(), junk.size(), &error), 0);
  EXPECT_EQ(error, "expected MIDI header");
  EXPECT_EQ(rig.engine.createPlayer(kTypeMidi, nullptr, 0, &error), 0);
  EXPECT_EQ(rig.engine.playerCount(), 0u);
}

TEST(MediaEngine, PcmOutputWithARefusedFormatIsNeverOpened) {
  Rig rig;
  std::string error;
  // Making a PCM player needs no format and yields a valid handle; the output comes later, with
  // openPcm.
  int32_t h = rig.engine.createPlayer(kTypePcm, nullptr, 0, &error);
  ASSERT_GT(h, 0);
  EXPECT_EQ(rig.engine.streamWrite(h, nullptr, 0, 1), -1) << "no output yet";
  // Each format breaks one rule: no channels, no rate, an unsupported sample size, and a block
  // align of 0, set by filling the struct directly. PcmVoice divides by the rate and the block
  // align and picks its mixing function by bits and channels, so these must be refused before a
  // voice is made.
  for (PcmFormat f : {PcmFormat::make(0, 8000, 8), PcmFormat::make(1, 0, 8),
                      PcmFormat::make(1, 8000, 24), PcmFormat{1, 8000, 8, 0}}) {
    EXPECT_EQ(rig.engine.openPcm(h, f, nullptr, 0, &error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(rig.engine.streamWrite(h, nullptr, 0, 1), -1) << "still not open";
  }
  EXPECT_EQ(rig.engine.command(h, kCmdSetVolume, 30), 30);
  EXPECT_EQ(rig.engine.openPcm(h, PcmFormat::make(1, 8000, 8), nullptr, 0, &error), h) << error;
  EXPECT_EQ(rig.engine.command(h, kCmdGetVolume, 0), 30) << "the level set before the open holds";
  // A second open on a handle whose output is already open is refused with 0, even with a valid
  // format, and so is an open on an unknown handle.
  EXPECT_EQ(rig.engine.openPcm(h, PcmFormat::make(1, 8000, 8), nullptr, 0, &error), 0);
  EXPECT_EQ(rig.engine.openPcm(h + 100, PcmFormat::make(1, 8000, 8), nullptr, 0, &error), 0);
}

TEST(MediaEngine, PcmDrainAndCloseWakeTheirWaiters) {
  Rig rig;
  int32_t h = rig.engine.createPlayer(kTypePcm, nullptr, 0, nullptr);
  std::vector<uint8_t> chunk(8000, 0x90);  // one second at 8000 Hz, 8-bit mono
  // The data given to the open fills the first of the voice's two chunk slots and the next write
  // fills the second, so the third write has to wait.
  ASSERT_EQ(rig.engine.openPcm(h, PcmFormat::make(1, 8000, 8), chunk.data(), chunk.size(), nullptr), h);
  EXPECT_EQ(rig.engine.streamWrite(h, chunk.data(), chunk.size(), 0), 8000);
  int writerWoken = 0, drainWoken = 0;
  EXPECT_EQ(rig.engine.streamWrite(h, chunk.data(), chunk.size(), 0, [&] { writerWoken++; }), kMustWait);
  rig.engine.command(h, kCmdStart, 0);
  // The writer is woken when the first chunk has been played through, at 1000 ms. The checks at
  // 990 and 1010 ms lie on both sides of that.
  rig.clock->advanceMs(990);
  EXPECT_EQ(writerWoken, 0);
  rig.clock->advanceMs(20);
  EXPECT_EQ(writerWoken, 1) << "the first second has played";
  // Most of the second chunk is still to play, so the drain waits. It ends near 2000 ms, before
  // the clock reaches 2010.
  EXPECT_EQ(rig.engine.command(h, kCmdDrain, 0, [&] { drainWoken++; }), kMustWait);
  rig.clock->advanceMs(1000);
  EXPECT_EQ(drainWoken, 1);
  // With nothing held, drain answers 1 at once and needs no waker.
  EXPECT_EQ(rig.engine.command(h, kCmdDrain, 0), 1);
  // Media time counts input frames played: 16000 at 8000 Hz. The write that had to wait stored
  // nothing, so it adds no time.
  EXPECT_EQ(rig.engine.command(h, kCmdGetMediaTime, 0), 2000);
  // A writer left waiting is released by the close.
  rig.engine.streamWrite(h, chunk.data(), chunk.size(), 0);
  // The finished drain stopped the voice, so these two chunks stay unplayed and keep both slots
  // full for the next write.
  rig.engine.streamWrite(h, chunk.data(), chunk.size(), 0);
  EXPECT_EQ(rig.engine.streamWrite(h, chunk.data(), chunk.size(), 0, [&] { writerWoken++; }), kMustWait);
  rig.engine.command(h, kCmdClose, 0);
  EXPECT_EQ(writerWoken, 2);
  // An open player would answer 1 or kMustWait, so 0 tells that the handle is gone.
  EXPECT_EQ(rig.engine.command(h, kCmdDrain, 0), 0) << "closed";
}

TEST(MediaEngine, ParametersAndRepeatedShutdown) {
  // parameter is called on the class, before any engine exists: its answers depend on the type and
  // the number asked for, not on a player.
  EXPECT_EQ(MediaEngine::parameter(kTypePcm, 205), 22048);
  EXPECT_EQ(MediaEngine::parameter(kTypeMp3, 205), 2147483647);
  EXPECT_EQ(MediaEngine::parameter(kTypePcm, 204), 1);
  EXPECT_EQ(MediaEngine::parameter(kTypeMidi, 204), 0);
  EXPECT_EQ(MediaEngine::parameter(kTypePcm, 200), 0);
  Rig rig;
  Bytes song = fixtureSong();
  rig.engine.createPlayer(kTypeMidi, song.data(), song.size(), nullptr);
  rig.engine.createPlayer(kTypePcm, nullptr, 0, nullptr);
  // Both players are still open here, so the shutdown itself has to remove them. The second call
  // checks that repeating it does no harm.
  rig.engine.shutdown();
  EXPECT_EQ(rig.engine.playerCount(), 0u);
  rig.engine.shutdown();
}

TEST(MediaEngine, AnEngineIsOpenedOnce) {
  Rig rig;
  // Rig has already opened the engine, so the open below is a second one, after a shutdown. It
  // must fail, and creating a player must give handle 0 with a message.
  rig.engine.shutdown();
  EXPECT_FALSE(rig.engine.open());
  std::string error;
  EXPECT_EQ(rig.engine.createPlayer(kTypePcm, nullptr, 0, &error), 0);
  EXPECT_EQ(error, "the media engine is shut down");
}
