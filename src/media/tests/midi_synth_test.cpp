// The synthesizer: notes at their pitch for each kind of sound, pitch bend, drums that sound
// and die away, the voice count, and equal output for equal input.
#include <gtest/gtest.h>

#include <vector>

#include "audio_analysis.h"
#include "audio_format.h"
#include "midi_synth.h"

using namespace zelk::media;

namespace {

/// Renders frames of the synth into a stereo buffer.
std::vector<int32_t> renderSynth(MidiSynth& s, uint32_t frames) {
  std::vector<int32_t> acc(frames * 2, 0);
  for (uint32_t done = 0; done < frames; done += kBlockFrames) {
    s.render(acc.data() + 2 * done, std::min(kBlockFrames, frames - done));
  }
  return acc;
}

std::vector<double> left(const std::vector<int32_t>& acc, size_t first, size_t count) {
  std::vector<double> x;
  for (size_t i = first; i < first + count; i++) x.push_back(acc[2 * i]);
  return x;
}

}  // namespace

TEST(MidiSynth, NotesSoundAtTheirPitchInEveryFamily) {
  for (int program = 0; program < 128; program += 8) {
    for (int note : {45, 64, 84}) {
      MidiSynth s;
      s.event(0xC0, static_cast<uint8_t>(program), 0);
      s.event(0x90, static_cast<uint8_t>(note), 100);
      std::vector<int32_t> acc = renderSynth(s, 4096 + 2048);
      std::vector<double> x = left(acc, 2048, 4096);
      EXPECT_GT(audiotest::rms(x), 200) << "program " << program << " note " << note;
      EXPECT_EQ(audiotest::likelyNoteNear(x, kOutputRate, note), note)
          << "program " << program << " note " << note;
    }
  }
}

TEST(MidiSynth, ASineLikeNoteHasTheExactFrequency) {
  MidiSynth s;
  s.event(0xC0, 72, 0);  // pipe family: nearly a pure sine
  s.event(0x90, 69, 127);
  std::vector<int32_t> acc = renderSynth(s, 44100);
  EXPECT_NEAR(audiotest::zeroCrossingHz(left(acc, 4410, 35000), kOutputRate), 440.0, 0.5);
}

TEST(MidiSynth, PitchBendMovesTheNoteByTheBendRange) {
  MidiSynth s;
  s.event(0xC0, 72, 0);
  s.event(0x90, 69, 127);
  s.event(0xE0, 0x7F, 0x7F);  // full bend up, default range 2 semitones: B4
  std::vector<int32_t> acc = renderSynth(s, 16384);
  EXPECT_NEAR(audiotest::zeroCrossingHz(left(acc, 2048, 14000), kOutputRate), audiotest::noteHz(71), 1.0);
  // A range of 12 through registered parameter 0; -4096 is half of it down: 6 semitones.
  s.event(0xB0, 101, 0);
  s.event(0xB0, 100, 0);
  s.event(0xB0, 6, 12);
  s.event(0xE0, 0x00, 0x20);  // -4096: half the range down, 6 semitones
  acc = renderSynth(s, 16384);
  EXPECT_NEAR(audiotest::zeroCrossingHz(left(acc, 2048, 14000), kOutputRate), audiotest::noteHz(63), 1.0);
}

TEST(MidiSynth, DrumsSoundAndDieAway) {
  for (int note : {35, 36, 38, 39, 42, 45, 46, 49, 51, 56, 70, 76}) {
    MidiSynth s;
    s.event(0x99, static_cast<uint8_t>(note), 110);
    std::vector<int32_t> acc = renderSynth(s, 441);
    EXPECT_GT(audiotest::rms(left(acc, 0, 441)), 300) << "drum " << note;
    s.event(0x89, static_cast<uint8_t>(note), 0);  // a note off does not cut a drum
    EXPECT_EQ(s.activeVoices(), 1) << "drum " << note;
    renderSynth(s, 44100 * 2);
    EXPECT_EQ(s.activeVoices(), 0) << "drum " << note;
  }
}

TEST(MidiSynth, ReleasedNotesEndAndTheSustainPedalHoldsThem) {
  MidiSynth s;
  s.event(0x90, 60, 100);
  s.event(0x91, 64, 100);
  s.event(0xB1, 64, 127);
  renderSynth(s, 1000);
  s.event(0x80, 60, 0);
  s.event(0x81, 64, 0);
  renderSynth(s, 44100);
  EXPECT_EQ(s.activeVoices(), 1) << "the pedal of channel 2 holds its note";
  s.event(0xB1, 64, 0);
  renderSynth(s, 44100);
  EXPECT_EQ(s.activeVoices(), 0);
}

TEST(MidiSynth, PlaysAtLeastThirtyTwoVoicesAndStealsBeyondItsLimit) {
  MidiSynth s;
  s.event(0xC0, 16, 0);  // organ: sustains
  for (int n = 0; n < 40; n++) s.event(0x90, static_cast<uint8_t>(40 + n), 60);
  renderSynth(s, 441);
  EXPECT_EQ(s.activeVoices(), 40);
  for (int n = 0; n < 20; n++) s.event(0x90, static_cast<uint8_t>(90 + n % 10), 60);
  EXPECT_EQ(s.activeVoices(), MidiSynth::kVoices);
  s.event(0xB0, 120, 0);  // all sound off
  EXPECT_EQ(s.activeVoices(), 0);
}

TEST(MidiSynth, EqualInputRendersEqualOutput) {
  auto play = [] {
    MidiSynth s;
    s.event(0x99, 38, 100);
    s.event(0x99, 42, 90);
    s.event(0xC1, 30, 0);
    s.event(0x91, 52, 100);
    s.event(0xB1, 10, 20);
    return renderSynth(s, 8820);
  };
  std::vector<int32_t> a = play();
  EXPECT_EQ(a, play());
}

TEST(MidiSynth, ChaseAppliesProgramsAndControllersButNoNotes) {
  MidiSynth s;
  s.chase(0xC3, 33, 0);
  s.chase(0x93, 60, 100);
  EXPECT_EQ(s.program(3), 33);
  EXPECT_EQ(s.activeVoices(), 0);
}
