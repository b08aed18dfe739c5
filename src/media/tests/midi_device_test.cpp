// The MIDI device: raw message bytes read into channel messages, the live voice sounding the
// notes a MIDlet sends at their pitch with its program and controller changes, and the
// engine's device player, which takes messages where other players refuse them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_analysis.h"
#include "audio_format.h"
#include "audio_sink.h"
#include "audio_clock.h"
#include "media_engine.h"
#include "midi_device.h"
#include "midi_voice.h"

using namespace zelk::media;

namespace {

/// The messages applyMidiBytes hands on, as text ("90 45 64;"), and its result.
std::string readBytes(const std::vector<uint8_t>& bytes, int32_t* result) {
  std::string out;
  *result = applyMidiBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), [&](uint8_t s, uint8_t a, uint8_t b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x %02x %02x;", s, a, b);
    out += buf;
  });
  return out;
}

/// Renders frames of a voice into a stereo buffer, block by block as the mixer does.
std::vector<int32_t> render(MediaVoice& v, uint32_t frames) {
  std::vector<int32_t> acc(frames * 2, 0);
  for (uint32_t done = 0; done < frames; done += kBlockFrames) {
    v.mix(acc.data() + 2 * done, std::min(kBlockFrames, frames - done));
  }
  return acc;
}

std::vector<double> left(const std::vector<int32_t>& acc) {
  std::vector<double> x;
  for (size_t i = 0; i < acc.size(); i += 2) x.push_back(acc[i]);
  return x;
}

}  // namespace

TEST(MidiDevice, RawBytesBecomeChannelMessages) {
  const struct {
    std::vector<uint8_t> bytes;
    const char* messages;
    int32_t result;
  } cases[] = {
      {{0x90, 0x45, 0x64}, "90 45 64;", 3},
      {{0x90, 0x45, 0x64, 0x47, 0x50}, "90 45 64;90 47 50;", 5},          // running status
      {{0xC3, 0x13, 0xB3, 0x07, 0x20}, "c3 13 00;b3 07 20;", 5},          // one data byte for a program
      {{0x90, 0x45, 0xF8, 0x64}, "90 45 64;", 4},                          // a clock byte inside a message
      {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x80, 0x45, 0x00}, "80 45 00;", 9},  // system exclusive skipped
      {{0xF0, 0x7E, 0x7F}, "", 0},                                         // unfinished system exclusive
      {{0x90, 0x45, 0x64, 0x80, 0x45}, "90 45 64;", 3},                    // the last message cut short
      {{0x45, 0x64}, "", -1},                                              // data with no status
      {{0xF2, 0x01, 0x02, 0x45, 0x00}, "", 3},                             // song position ends running status
      {{0x90, 0x45, 0x90}, "", -1},                                        // a status where data must be
      {{}, "", 0},
  };
  for (const auto& c : cases) {
    int32_t result = 0;
    EXPECT_EQ(readBytes(c.bytes, &result), c.messages) << c.messages;
    EXPECT_EQ(result, c.result) << c.messages;
  }
}

TEST(MidiDevice, NotesSoundAtThePitchSentWithProgramAndVolumeChanges) {
  MidiDeviceVoice v;
  EXPECT_EQ(audiotest::rms(left(render(v, 4410))), 0) << "silent until a note is sent";
  // Organ (program 19) holds its notes, so the pitch is measured on a steady tone.
  const uint8_t program[] = {0xC0, 19};
  EXPECT_EQ(v.midiBytes(program, 2), 2);
  EXPECT_EQ(v.synth().program(0), 19);
  for (int note : {57, 69, 76}) {
    EXPECT_EQ(v.midiEvent(0x90, static_cast<uint8_t>(note), 100), 0);
    render(v, 2205);
    std::vector<double> x = left(render(v, 8192));
    EXPECT_GT(audiotest::rms(x), 300) << note;
    EXPECT_EQ(audiotest::likelyNoteNear(x, kOutputRate, note), note);
    v.midiEvent(0x80, static_cast<uint8_t>(note), 0);
    render(v, 44100);
    EXPECT_EQ(v.synth().activeVoices(), 0) << "note off releases " << note;
  }
  // The channel volume controller: 0 silences a sounding note, 127 brings it back.
  const uint8_t on[] = {0x90, 69, 100, 0xB0, 7, 0};
  EXPECT_EQ(v.midiBytes(on, sizeof on), 6);
  render(v, 2205);
  EXPECT_LT(audiotest::rms(left(render(v, 4410))), 1);
  v.midiEvent(0xB0, 7, 127);
  EXPECT_GT(audiotest::rms(left(render(v, 4410))), 300);
  // The volume of the player scales everything.
  v.setVolume(0);
  EXPECT_LT(audiotest::rms(left(render(v, 4410))), 1);
}

TEST(MidiDevice, BothMidiVoicesAddTheSynthesizerScaledByTheirVolume) {
  // A held organ note, sent live to the device voice and played as a song by the song voice,
  // must reach the output as the synthesizer renders it times the player's volume (Q15, each
  // sample rounded down), and a stopped song voice adds nothing.
  const MidiEvent notes[] = {{0, 0xC0, 19, 0}, {0, 0x90, 69, 100}};
  auto song = std::make_shared<MidiSong>();
  song->events.assign(std::begin(notes), std::end(notes));
  song->durationUs = 1000000;
  const uint32_t frames = 3 * kBlockFrames + 17;
  for (int32_t volume : {100, 37, 0}) {
    SCOPED_TRACE(testing::Message() << "volume " << volume);
    MidiSynth reference;
    for (const MidiEvent& e : notes) reference.event(e.status, e.data1, e.data2);
    std::vector<int32_t> expected(2 * frames, 0);
    for (uint32_t done = 0; done < frames; done += kBlockFrames) {
      reference.render(expected.data() + 2 * done, std::min(kBlockFrames, frames - done));
    }
    for (int32_t& x : expected) x = static_cast<int32_t>(static_cast<int64_t>(x) * volumeGain(volume) >> 15);
    ASSERT_GT(audiotest::rms(left(expected)), volume == 0 ? -1 : 300);

    MidiDeviceVoice device;
    for (const MidiEvent& e : notes) device.midiEvent(e.status, e.data1, e.data2);
    MidiVoice player(song, nullptr);
    for (MediaVoice* v : {static_cast<MediaVoice*>(&device), static_cast<MediaVoice*>(&player)}) {
      EXPECT_EQ(v->setVolume(volume), volume);
    }
    EXPECT_EQ(render(player, frames), std::vector<int32_t>(2 * frames, 0)) << "a stopped song is silent";
    player.start();
    EXPECT_EQ(render(device, frames), expected) << "the device voice";
    EXPECT_EQ(render(player, frames), expected) << "the song voice";
  }
}

TEST(MidiDevice, TheEngineMakesADevicePlayerWithoutContent) {
  MediaEngine engine(makeNullSink(), std::make_shared<VirtualClock>(), nullptr);
  ASSERT_TRUE(engine.open());
  std::string error;
  int32_t device = engine.createMidiDevice(&error);
  ASSERT_GT(device, 0) << error;
  EXPECT_EQ(engine.midiEvent(device, 0x90, 60, 100), 0);
  const uint8_t off[] = {0x80, 60, 0};
  EXPECT_EQ(engine.midiBytes(device, off, 3), 3);
  EXPECT_EQ(engine.command(device, kCmdDuration, 0), -1);
  int32_t pcm = engine.createPlayer(kTypePcm, nullptr, 0, &error);
  ASSERT_GT(pcm, 0) << error;
  EXPECT_EQ(engine.midiEvent(pcm, 0x90, 60, 100), -1) << "a PCM player plays no MIDI";
  EXPECT_EQ(engine.midiEvent(pcm + 100, 0x90, 60, 100), -1) << "an unknown handle";
  EXPECT_EQ(engine.createPlayer(kTypeMidi, nullptr, 0, &error), 0) << "a MIDI file player needs its file";
  engine.command(device, kCmdClose, 0);
  EXPECT_EQ(engine.midiEvent(device, 0x90, 60, 100), -1) << "a closed player";
}
