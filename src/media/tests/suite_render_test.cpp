// The suites' MIDI files rendered through the whole engine into WAV files (kept in the build
// folder for listening) and measured: the scale's notes at their pitch and times, the length
// and the end of media of both files, sound all through the pattern.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "audio_analysis.h"
#include "audio_format.h"
#include "media_render.h"

using namespace zelk::media;

namespace {

/// Renders a suite file into ZELK_MEDIA_OUT; the WAV data read back.
audiotest::WavData renderSuiteFile(const std::string& name, RenderResult* r) {
  std::vector<uint8_t> midi = audiotest::readFile(std::string(ZELK_MEDIA_SUITES) + "/" + name);
  EXPECT_FALSE(midi.empty()) << "missing " << ZELK_MEDIA_SUITES << "/" << name;
  mkdir(ZELK_MEDIA_OUT, 0755);
  std::string out = std::string(ZELK_MEDIA_OUT) + "/" + name.substr(0, name.size() - 4) + ".wav";
  std::string error;
  EXPECT_TRUE(renderMidiToWav(midi, out, r, &error)) << error;
  audiotest::WavData wav;
  EXPECT_TRUE(audiotest::readWav(out, &wav)) << out;
  return wav;
}

}  // namespace

TEST(SuiteRender, ScaleSoundsItsNotesAtTheirPitch) {
  // The melody channel's notes (note, on ms, off ms), from a separate decoding of the file's
  // events and tempo map (not this runtime's reader); drums play beside them.
  struct Note {
    int note, on, off;
  } notes[] = {
      {48, 1, 275}, {50, 500, 821}, {52, 1000, 1338}, {53, 1500, 1762}, {55, 2000, 2304},
      {57, 2500, 2767}, {59, 3000, 3296}, {60, 3500, 3783}, {62, 4000, 4277}, {64, 4462, 4719},
      {65, 4923, 5166}, {67, 5385, 5627}, {69, 5846, 6069}, {71, 6307, 6530}, {72, 6769, 7339},
      {74, 7665, 8086}, {76, 8093, 8554}, {77, 8522, 8790}, {79, 8950, 9193}, {81, 9379, 9479},
      {83, 9773, 9840}, {84, 10160, 10682}, {86, 10934, 11130}, {88, 11314, 11496},
      {89, 11689, 11864}, {91, 12064, 12236}, {93, 12439, 12596}, {95, 12814, 12949},
      {96, 13189, 13988}, {83, 13989, 14617}, {84, 14817, 15524}, {72, 15644, 16534},
      {60, 16472, 17341}, {48, 17299, 17879}, {36, 18222, 19808}};
  RenderResult r;
  audiotest::WavData wav = renderSuiteFile("scale.mid", &r);
  EXPECT_EQ(r.durationMs, 22175);
  // The end comes in the block after the one that reaches the last event.
  EXPECT_GE(r.endOfMediaMs, 22175);
  EXPECT_LE(r.endOfMediaMs, 22175 + 2 * static_cast<int>(kBlockMs));
  EXPECT_EQ(wav.samples.size() / 2, static_cast<size_t>(r.endOfMediaMs) * kOutputRate / 1000);
  const size_t n = sizeof notes / sizeof notes[0];
  int right = 0;
  for (size_t i = 0; i < n; i++) {
    int from = notes[i].on + 20;
    int to = std::min(notes[i].off, i + 1 < n ? notes[i + 1].on : notes[i].off);
    to = std::min(to, from + 250);
    std::vector<double> x = audiotest::leftChannel(wav.samples, static_cast<size_t>(from) * 441 / 10,
                                                   static_cast<size_t>(to - from) * 441 / 10);
    int heard = audiotest::likelyNoteNear(x, kOutputRate, notes[i].note);
    EXPECT_EQ(heard, notes[i].note) << "note " << i << " at " << notes[i].on << " ms";
    right += heard == notes[i].note;
  }
  EXPECT_EQ(right, static_cast<int>(n));
}

TEST(SuiteRender, PatternPlaysToItsEnd) {
  RenderResult r;
  audiotest::WavData wav = renderSuiteFile("pattern.mid", &r);
  EXPECT_EQ(r.durationMs, 77597);
  EXPECT_GE(r.endOfMediaMs, 77597);
  EXPECT_LE(r.endOfMediaMs, 77597 + 2 * static_cast<int>(kBlockMs));
  size_t frames = wav.samples.size() / 2;
  ASSERT_GE(frames, 77u * kOutputRate);
  // Sound in every second but the last, and almost nothing at the clamp.
  for (size_t s = 0; s + 1 < 77; s++) {
    EXPECT_GT(audiotest::rms(audiotest::leftChannel(wav.samples, s * kOutputRate, kOutputRate)), 300)
        << "second " << s;
  }
  size_t clipped = std::count_if(wav.samples.begin(), wav.samples.end(),
                                 [](int16_t v) { return v == 32767 || v == -32768; });
  EXPECT_LT(clipped, wav.samples.size() / 1000);
}
