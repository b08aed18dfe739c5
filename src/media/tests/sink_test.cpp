// The sinks: the choice by setting, the WAV file's header and samples (right even when the
// writer is killed), and the pipe to a host program started without a shell (its bytes
// checked at the other end; a program that goes away makes writes fail, not the process die).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "audio_analysis.h"
#include "audio_sink.h"

using namespace zelk::media;

namespace {

/// Frames of distinct stereo samples.
std::vector<int16_t> samples(int frames) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames * 2; i++) s.push_back(static_cast<int16_t>(i * 37 - 30000));
  return s;
}

}  // namespace

TEST(AudioSink, SettingsChooseTheSink) {
  std::string dir = audiotest::testDir();
  struct Case {
    std::string setting;
    bool made;
  } cases[] = {
      {"", true},
      {"null", true},
      {"wav:" + dir + "/setting.wav", true},
      {"pipe:true", true},
      {"pipe:  true  -x ", true},
      {"wav:", false},
      {"wav:/nonexistent-dir/x.wav", false},
      {"pipe:", false},
      {"pipe:   ", false},
      {"pipe:/nonexistent/player -x", false},
      {"pipe:no-such-player-program", false},
      {"speaker", false},
  };
  for (const Case& c : cases) {
    std::string error;
    std::unique_ptr<AudioSink> sink = makeSinkFromSetting(c.setting, &error);
    EXPECT_EQ(sink != nullptr, c.made) << c.setting;
    if (sink != nullptr) {
      sink->close();
    } else {
      EXPECT_FALSE(error.empty()) << c.setting;
    }
  }
}

TEST(AudioSink, WavFileHoldsTheFramesWithItsSizes) {
  std::string path = audiotest::testDir() + "/frames.wav";
  std::string error;
  std::unique_ptr<AudioSink> sink = makeWavSink(path, &error);
  ASSERT_NE(sink, nullptr) << error;
  std::vector<int16_t> s = samples(1000);
  ASSERT_TRUE(sink->write(s.data(), 600));
  ASSERT_TRUE(sink->write(s.data() + 1200, 400));
  sink->close();
  sink->close();
  std::vector<uint8_t> raw = audiotest::readFile(path);
  ASSERT_EQ(raw.size(), 44u + 4000u);
  EXPECT_EQ(raw[4] | raw[5] << 8 | raw[6] << 16, 36 + 4000);
  audiotest::WavData wav;
  ASSERT_TRUE(audiotest::readWav(path, &wav));
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.samples, s);
  unlink(path.c_str());
}

TEST(AudioSink, AKilledWriterLeavesAPlayableWav) {
  // The writer is killed after each of these frame counts in turn, without a close.
  std::vector<int16_t> s = samples(3000);
  for (uint32_t frames : {0u, 1u, 441u, 2999u}) {
    std::string path = audiotest::testDir() + "/killed.wav";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string error;
      std::unique_ptr<AudioSink> sink = makeWavSink(path, &error);
      if (sink == nullptr) _exit(2);
      uint32_t half = frames / 2;
      if (!sink->write(s.data(), half) || !sink->write(s.data() + 2 * half, frames - half)) _exit(3);
      raise(SIGKILL);
      _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer of " << frames << " frames was killed";
    std::vector<uint8_t> raw = audiotest::readFile(path);
    ASSERT_EQ(raw.size(), 44u + 4u * frames);
    EXPECT_EQ(raw[4] | raw[5] << 8 | raw[6] << 16 | raw[7] << 24, 36 + 4 * frames) << frames;
    EXPECT_EQ(raw[40] | raw[41] << 8 | raw[42] << 16 | raw[43] << 24, 4 * frames) << frames;
    audiotest::WavData wav;
    ASSERT_TRUE(audiotest::readWav(path, &wav)) << frames;
    EXPECT_EQ(wav.samples, std::vector<int16_t>(s.begin(), s.begin() + 2 * frames)) << frames;
    unlink(path.c_str());
  }
}

TEST(AudioSink, PipeFeedsAHostProgramWithoutAShell) {
  std::string out = audiotest::testDir() + "/piped; echo not a shell.raw";
  std::string error;
  // The file name holds shell syntax: only a program run without a shell writes this name.
  std::unique_ptr<AudioSink> sink = makePipeSink({"dd", "of=" + out, "status=none"}, &error);
  ASSERT_NE(sink, nullptr) << error;
  std::vector<int16_t> s = samples(2000);
  ASSERT_TRUE(sink->write(s.data(), 2000));
  sink->close();
  std::vector<uint8_t> raw = audiotest::readFile(out);
  ASSERT_EQ(raw.size(), s.size() * 2);
  for (size_t i = 0; i < s.size(); i++) {
    ASSERT_EQ(static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8), s[i]) << i;
  }
  unlink(out.c_str());
}

TEST(AudioSink, APlayerThatGoesAwayMakesWritesFail) {
  std::string error;
  std::unique_ptr<AudioSink> sink = makePipeSink({"true"}, &error);
  ASSERT_NE(sink, nullptr) << error;
  std::vector<int16_t> s = samples(441);
  bool failed = false;
  // The pipe holds some output before the reader's absence shows; a few megabytes are enough.
  for (int i = 0; i < 3000 && !failed; i++) failed = !sink->write(s.data(), 441);
  EXPECT_TRUE(failed);
  sink->close();
}

TEST(AudioSink, APausedPipeStartsItsPlayerAgainForTheNextSound) {
  std::string out = audiotest::testDir() + "/restarted.raw";
  unlink(out.c_str());
  std::string error;
  // Each player appends, so the file holds what every stream played, in order.
  std::unique_ptr<AudioSink> sink =
      makePipeSink({"dd", "of=" + out, "oflag=append", "conv=notrunc", "status=none"}, &error);
  ASSERT_NE(sink, nullptr) << error;
  EXPECT_GT(sink->quietBlocksFed(), 0u) << "a live player is fed silence before it pauses";
  std::vector<int16_t> a = samples(700), b = samples(300);
  ASSERT_TRUE(sink->write(a.data(), 700));
  ASSERT_TRUE(sink->silence(500)) << "silence while the stream is open is played";
  sink->pause();
  ASSERT_TRUE(sink->silence(100000)) << "silence while paused is time gone by, not played";
  // The first player has its input's end: once it has written everything it ends by itself.
  const size_t firstBytes = (700 + 500) * 4;
  for (int i = 0; i < 500 && audiotest::readFile(out).size() < firstBytes; i++) usleep(10000);
  ASSERT_EQ(audiotest::readFile(out).size(), firstBytes);
  ASSERT_TRUE(sink->write(b.data(), 300)) << "the next sound starts a new player";
  sink->close();
  std::vector<int16_t> want = a;
  want.insert(want.end(), 500 * 2, 0);
  want.insert(want.end(), b.begin(), b.end());
  std::vector<uint8_t> raw = audiotest::readFile(out);
  ASSERT_EQ(raw.size(), want.size() * 2);
  for (size_t i = 0; i < want.size(); i++) {
    ASSERT_EQ(static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8), want[i]) << i;
  }
  unlink(out.c_str());
}

TEST(AudioSink, TheWavFileTakesSilenceAsZeroFrames) {
  std::string path = audiotest::testDir() + "/silence.wav";
  std::string error;
  std::unique_ptr<AudioSink> sink = makeWavSink(path, &error);
  ASSERT_NE(sink, nullptr) << error;
  std::vector<int16_t> s = samples(10);
  // Spans longer and shorter than the sink's own chunk of zeros.
  ASSERT_TRUE(sink->write(s.data(), 10));
  ASSERT_TRUE(sink->silence(10000));
  sink->pause();
  ASSERT_TRUE(sink->silence(3));
  ASSERT_TRUE(sink->write(s.data(), 10));
  sink->close();
  std::vector<int16_t> want = s;
  want.insert(want.end(), 10003 * 2, 0);
  want.insert(want.end(), s.begin(), s.end());
  audiotest::WavData wav;
  ASSERT_TRUE(audiotest::readWav(path, &wav));
  EXPECT_EQ(wav.samples, want);
  unlink(path.c_str());
}
