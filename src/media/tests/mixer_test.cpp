// The mixer thread on the virtual clock: blocks rendered exactly as time advances, and two
// overlapping PCM streams mixed bit-exact (with clipping) into a WAV file.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_analysis.h"
#include "audio_mixer.h"
#include "media_engine.h"

using namespace zelk::media;
using audiotest::bytes16;

namespace {

/// A file name in the test's folder.
std::string tempPath(const char* name) { return audiotest::testDir() + "/" + name; }

}  // namespace

TEST(Mixer, VirtualClockRendersTheBlocksOfTheTimeAdvanced) {
  auto clock = std::make_shared<VirtualClock>();
  Mixer m(makeNullSink(), clock);
  ASSERT_TRUE(m.start());
  EXPECT_EQ(m.blocksRendered(), 0u);
  clock->advanceMs(35);
  EXPECT_EQ(m.blocksRendered(), 3u);
  clock->advanceMs(5);
  EXPECT_EQ(m.blocksRendered(), 4u);
  clock->advanceMs(1000);
  EXPECT_EQ(m.blocksRendered(), 104u);
  m.stop();
  m.stop();
}

TEST(Mixer, RealClockRunsAndStops) {
  Mixer m(makeNullSink(), nullptr);
  ASSERT_TRUE(m.start());
  for (int i = 0; i < 500 && m.blocksRendered() < 3; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(m.blocksRendered(), 3u);
  m.stop();
  uint64_t after = m.blocksRendered();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(m.blocksRendered(), after) << "no block after stop";
}

TEST(Mixer, TwoOverlappingStreamsMixBitExactIntoTheWavSink) {
  std::string path = tempPath("two_streams.wav");
  auto clock = std::make_shared<VirtualClock>();
  std::string error;
  std::unique_ptr<AudioSink> sink = makeWavSink(path, &error);
  ASSERT_NE(sink, nullptr) << error;
  MediaEngine engine(std::move(sink), clock, nullptr);
  ASSERT_TRUE(engine.open());

  // Stream a: stereo ramps; stream b: mono, large enough that the sum clips.
  const int framesA = 3000, framesB = 2000;
  std::vector<int16_t> a, b;
  for (int i = 0; i < framesA; i++) {
    a.push_back(static_cast<int16_t>(i * 11 - 16000));
    a.push_back(static_cast<int16_t>(9000 - i * 7));
  }
  for (int i = 0; i < framesB; i++) b.push_back(static_cast<int16_t>((i % 50) * 700 - 2000));
  int32_t ha = engine.createPlayer(kTypePcm, nullptr, 0, &error);
  int32_t hb = engine.createPlayer(kTypePcm, nullptr, 0, &error);
  ASSERT_GT(ha, 0);
  ASSERT_GT(hb, ha);
  std::vector<uint8_t> ba = bytes16(a), bb = bytes16(b);
  ASSERT_EQ(engine.openPcm(ha, PcmFormat::make(2, 44100, 16), ba.data(), ba.size(), &error), ha) << error;
  ASSERT_EQ(engine.openPcm(hb, PcmFormat::make(1, 44100, 16), nullptr, 0, &error), hb) << error;
  ASSERT_EQ(engine.streamWrite(hb, bb.data(), bb.size(), 1), static_cast<int32_t>(bb.size()));
  engine.command(ha, kCmdStart, 0);
  clock->advanceMs(20);  // b starts two blocks later
  engine.command(hb, kCmdStart, 0);
  clock->advanceMs(100);
  EXPECT_EQ(engine.command(ha, kCmdGetMediaTime, 0), framesA * 1000 / 44100);
  EXPECT_EQ(engine.command(hb, kCmdGetMediaTime, 0), framesB * 1000 / 44100);
  engine.shutdown();

  audiotest::WavData wav;
  ASSERT_TRUE(audiotest::readWav(path, &wav));
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 44100);
  ASSERT_EQ(wav.samples.size(), 12u * kBlockFrames * 2);
  const int offsetB = 2 * kBlockFrames;
  int clipped = 0;
  for (size_t i = 0; i < wav.samples.size() / 2; i++) {
    int32_t l = 0, r = 0;
    if (i < static_cast<size_t>(framesA)) {
      l += a[2 * i];
      r += a[2 * i + 1];
    }
    int j = static_cast<int>(i) - offsetB;
    if (j >= 0 && j < framesB) {
      l += b[j];
      r += b[j];
    }
    clipped += l > 32767 || r > 32767 || l < -32768 || r < -32768;
    l = std::max(-32768, std::min(32767, l));
    r = std::max(-32768, std::min(32767, r));
    ASSERT_EQ(wav.samples[2 * i], l) << "frame " << i;
    ASSERT_EQ(wav.samples[2 * i + 1], r) << "frame " << i;
  }
  EXPECT_GT(clipped, 0) << "the fixture reaches the clamp";
  remove(path.c_str());
}

namespace {

/// A voice whose activity a test sets; it adds a constant to every sample it mixes and counts
/// the blocks it was asked to mix.
class CountingSource : public MixSource {
 public:
  void mix(int32_t* acc, uint32_t frames) override {
    mixes++;
    for (uint32_t i = 0; i < frames * kOutputChannels; i++) acc[i] += 1000;
  }
  bool active() const override { return on; }
  bool on = false;
  int mixes = 0;
};

/// Sets the source's activity as a player's command would: under the lock, announced.
void setActive(Mixer& m, CountingSource& s, bool on) {
  std::lock_guard<std::mutex> guard(m.lock());
  s.on = on;
  m.poke();
}

}  // namespace

TEST(Mixer, NothingIsMixedWhileNoVoiceIsActive) {
  auto clock = std::make_shared<VirtualClock>();
  Mixer m(makeNullSink(), clock);
  CountingSource source;
  {
    std::lock_guard<std::mutex> guard(m.lock());
    m.add(&source);
  }
  ASSERT_TRUE(m.start());
  for (int i = 0; i < 60; i++) clock->advanceMs(1000);
  EXPECT_EQ(source.mixes, 0) << "a minute with nothing to play";
  EXPECT_EQ(m.blocksMixed(), 0u);
  EXPECT_EQ(m.blocksRendered(), 6000u) << "the silent blocks still pass";
  setActive(m, source, true);
  clock->advanceMs(30);
  EXPECT_EQ(source.mixes, 3);
  EXPECT_EQ(m.blocksRendered(), 6003u);
  setActive(m, source, false);
  clock->advanceMs(10000);
  EXPECT_EQ(source.mixes, 3) << "silent again";
  EXPECT_EQ(m.blocksMixed(), 3u);
  EXPECT_EQ(m.blocksRendered(), 7003u);
  m.stop();
}

TEST(Mixer, ASoundAfterMinutesOfSilencePlaysFromItsFirstSampleInTheWavSink) {
  std::string path = tempPath("late_sound.wav");
  auto clock = std::make_shared<VirtualClock>();
  std::string error;
  std::unique_ptr<AudioSink> sink = makeWavSink(path, &error);
  ASSERT_NE(sink, nullptr) << error;
  MediaEngine engine(std::move(sink), clock, nullptr);
  ASSERT_TRUE(engine.open());
  int32_t h = engine.createPlayer(kTypePcm, nullptr, 0, &error);
  ASSERT_GT(h, 0) << error;
  ASSERT_EQ(engine.openPcm(h, PcmFormat::make(1, 44100, 16), nullptr, 0, &error), h) << error;
  // Three minutes of silence in the steps of a game's frames and pauses, the player open.
  const uint64_t silentMs = 3 * 60 * 1000;
  for (uint64_t t = 0; t < silentMs; t += 1000) {
    clock->advanceMs(995);
    clock->advanceMs(5);
  }
  const int frames = 1000;  // starts away from zero, so a lost first sample shows
  std::vector<int16_t> ramp;
  for (int i = 0; i < frames; i++) ramp.push_back(static_cast<int16_t>(5000 + i * 3));
  std::vector<uint8_t> bytes = bytes16(ramp);
  ASSERT_EQ(engine.streamWrite(h, bytes.data(), bytes.size(), 1), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(engine.mixer().blocksMixed(), 0u) << "nothing mixed before the sound";
  engine.command(h, kCmdStart, 0);
  clock->advanceMs(100);
  EXPECT_EQ(engine.command(h, kCmdGetMediaTime, 0), frames * 1000 / 44100);
  EXPECT_LE(engine.mixer().blocksMixed(), 3u) << "only the sound's blocks are mixed";
  engine.shutdown();

  audiotest::WavData wav;
  ASSERT_TRUE(audiotest::readWav(path, &wav));
  const size_t start = silentMs / kBlockMs * kBlockFrames;
  ASSERT_EQ(wav.samples.size(), (start + 10 * kBlockFrames) * 2);
  for (size_t i = 0; i < start * 2; i++) ASSERT_EQ(wav.samples[i], 0) << "sample " << i;
  for (size_t f = 0; f < 10 * kBlockFrames; f++) {
    int16_t want = f < static_cast<size_t>(frames) ? ramp[f] : 0;
    ASSERT_EQ(wav.samples[2 * (start + f)], want) << "frame " << f << " of the sound";
    ASSERT_EQ(wav.samples[2 * (start + f) + 1], want) << "frame " << f << " of the sound";
  }
  remove(path.c_str());
}

namespace {

/// A clock that holds the mixer at its first block until the mixer is stopped, then lets that
/// one block through: the mixer finds the stop only after it has decided what to do with it.
class LateStopClock : public AudioClock {
 public:
  bool waitForBlock(uint64_t) override {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return stopped_; });
    return passes_-- > 0;
  }
  void blockDone(uint64_t) override {}
  void stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    cond_.notify_all();
  }
  void sleepFrom(uint64_t) override {}
  uint64_t wake() override { return 1; }
  uint64_t blocksPassed() override { return 1; }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool stopped_ = false;
  int passes_ = 1;
};

}  // namespace

TEST(Mixer, AStopThatComesAsTheMixerFallsAsleepEndsIt) {
  Mixer m(makeNullSink(), std::make_shared<LateStopClock>());
  ASSERT_TRUE(m.start());
  std::promise<void> stopped;
  std::future<void> done = stopped.get_future();
  std::thread([&m, &stopped] {
    m.stop();
    stopped.set_value();
  }).detach();
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the mixer slept through its stop";
    std::abort();  // its thread can never be joined
  }
}
