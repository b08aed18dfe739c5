// The PCM voice: sample conversion, frames split across chunks, the two-chunk hold and its
// waiting writer, pause, stop, rewind, drain, position, volume and resampling by frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_analysis.h"
#include "audio_mixer.h"
#include "pcm_voice.h"

using namespace zelk::media;
using audiotest::bytes16;

namespace {

/// Renders blocks of the mixer offline (no thread).
std::vector<int16_t> render(Mixer& m, int blocks) {
  // One block is kBlockFrames stereo frames, so block i starts at sample i * kBlockFrames * 2 and
  // the buffer holds left and right interleaved.
  std::vector<int16_t> out(static_cast<size_t>(blocks) * kBlockFrames * 2);
  // renderBlock runs here on the test's own thread, so the test takes the lock itself. Wake
  // callbacks that a block sets off have run by the time render returns, which is why the tests
  // can check plain counters right after it.
  std::lock_guard<std::mutex> guard(m.lock());
  for (int i = 0; i < blocks; i++) m.renderBlock(out.data() + i * kBlockFrames * 2);
  return out;
}

/// A sine of hz at rate, amplitude amp, frames long, as 16-bit samples with channels copies.
std::vector<int16_t> sine(double hz, int rate, int frames, int channels, double amp = 12000) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; i++) {
    // Rounding to the nearest integer keeps the wave symmetric around zero; a plain cast would cut
    // towards zero.
    int16_t v = static_cast<int16_t>(std::lround(amp * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; c++) s.push_back(v);
  }
  return s;
}

// A mixer that is never started: blocks pass when a test calls render and at no other time, so
// each test decides exactly how much is played between two calls. A voice declared after the
// fixture is destroyed before it, so the tests remove the voice from the mixer at their end.
struct Fixture {
  Mixer mixer{makeNullSink(), nullptr};
};

}  // namespace

// 8-bit samples are unsigned around 0x80 and scale by 256: 0xFF gives (255 - 128) * 256 = 32512,
// 0x00 gives -32768. 16-bit samples are signed with the low byte first: 0x34, 0x12 is 0x1234. Mono
// goes to both sides. The rate equals the output rate and no volume is set, so the values must
// come through exactly.
TEST(PcmVoice, ConvertsEachFormatAtTheNativeRate) {
  struct Case {
    int channels, bits;
    std::vector<uint8_t> in;
    std::vector<int16_t> out;  // first two stereo frames
  } cases[] = {
      {1, 8, {0x80, 0xFF}, {0, 0, 127 * 256, 127 * 256}},
      {1, 8, {0x00, 0x81}, {-32768, -32768, 256, 256}},
      {2, 8, {0x00, 0xFF, 0x80, 0x81}, {-32768, 127 * 256, 0, 256}},
      {1, 16, {0x34, 0x12, 0x00, 0x80}, {0x1234, 0x1234, -32768, -32768}},
      {2, 16, {0xFF, 0x7F, 0x01, 0x80, 0x02, 0x00, 0xFE, 0xFF}, {32767, -32767, 2, -2}},
  };
  for (const Case& c : cases) {
    Fixture f;
    PcmVoice v(PcmFormat::make(c.channels, 44100, c.bits));
    f.mixer.add(&v);
    // The chunk is written before the start, so the voice has to hold data while stopped. The
    // result is the number of bytes taken.
    ASSERT_EQ(v.writeChunk(c.in.data(), c.in.size(), true, nullptr), static_cast<int32_t>(c.in.size()));
    v.start();
    std::vector<int16_t> out = render(f.mixer, 1);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4), c.out)
        << c.channels << " channels, " << c.bits << " bits";
    // Each case holds two frames, so sample 4 is the left side of the third frame, where the data
    // has run out.
    EXPECT_EQ(out[4], 0) << "nothing after the data";
    f.mixer.remove(&v);
  }
}

TEST(PcmVoice, FramesSplitAcrossChunksAreCarriedOver) {
  std::vector<int16_t> src = sine(1000, 44100, 300, 2);
  std::vector<uint8_t> b = bytes16(src);
  Fixture f;
  PcmVoice v(PcmFormat::make(2, 44100, 16));
  f.mixer.add(&v);
  v.start();
  // Pieces of 1, 2, 3, ... bytes: most end inside a frame of 4 bytes.
  size_t at = 0;
  std::vector<int16_t> out;
  // The lengths cycle 1 to 7, together 28 bytes or seven frames. The first piece is a single byte
  // and completes no frame, so the voice has to keep it until the next pieces bring the rest.
  for (size_t n = 1; at < b.size(); n = n % 7 + 1) {
    size_t len = std::min(n, b.size() - at);
    bool last = at + len == b.size();
    int32_t rc;
    // A refused piece has not been taken, so the same bytes are offered again after a block has
    // made room. Such a block outlasts the few held bytes and ends in silence, which is filtered
    // out below.
    while ((rc = v.writeChunk(b.data() + at, len, last, nullptr)) == kMustWait) {
      std::vector<int16_t> block = render(f.mixer, 1);
      out.insert(out.end(), block.begin(), block.end());
    }
    ASSERT_EQ(rc, static_cast<int32_t>(len));
    at += len;
  }
  std::vector<int16_t> rest = render(f.mixer, 2);
  out.insert(out.end(), rest.begin(), rest.end());
  // Dropping the silent gaps where the voice waited must give back the source exactly.
  std::vector<int16_t> played;
  // A frame goes when both sides are zero. That also drops real zero frames of the sine, such as
  // frame 0 (sin 0), so the source is filtered the same way before the two are compared.
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    if (out[i] != 0 || out[i + 1] != 0) {
      played.push_back(out[i]);
      played.push_back(out[i + 1]);
    }
  }
  std::vector<int16_t> nonzero;
  for (size_t i = 0; i + 1 < src.size(); i += 2) {
    if (src[i] != 0 || src[i + 1] != 0) {
      nonzero.push_back(src[i]);
      nonzero.push_back(src[i + 1]);
    }
  }
  EXPECT_EQ(played, nonzero);
  // Silence put out while the voice waited for data does not count as played: 300 frames went in
  // and 300 are counted.
  EXPECT_EQ(v.framesPlayed(), 300u);
  f.mixer.remove(&v);
}

TEST(PcmVoice, AThirdChunkWaitsUntilTheFirstIsPlayed) {
  Fixture f;
  PcmVoice v(PcmFormat::make(1, 44100, 16));
  f.mixer.add(&v);
  // A chunk is exactly one block long at the output rate, so rendering one block finishes one
  // chunk.
  std::vector<uint8_t> chunk = bytes16(std::vector<int16_t>(kBlockFrames, 100));
  EXPECT_EQ(v.writeChunk(chunk.data(), chunk.size(), false, nullptr), static_cast<int32_t>(chunk.size()));
  EXPECT_EQ(v.writeChunk(chunk.data(), chunk.size(), false, nullptr), static_cast<int32_t>(chunk.size()));
  int woken = 0;
  // Both places are taken, so the chunk is refused and the callback is kept to announce room
  // later.
  EXPECT_EQ(v.writeChunk(chunk.data(), chunk.size(), false, [&] { woken++; }), kMustWait);
  render(f.mixer, 1);
  EXPECT_EQ(woken, 0) << "stopped: nothing is played, the writer keeps waiting";
  v.start();
  render(f.mixer, 1);
  EXPECT_EQ(woken, 1) << "the first chunk has been played";
  // The callback only announces room; the refused chunk was not stored and has to be written
  // again. It now fills the second place, so the empty last chunk below meets a full voice.
  EXPECT_EQ(v.writeChunk(chunk.data(), chunk.size(), false, nullptr), static_cast<int32_t>(chunk.size()));
  // A last chunk of no bytes returns at once and never waits.
  EXPECT_EQ(v.writeChunk(nullptr, 0, true, [&] { woken += 10; }), 0);
  v.close();
  // Still 1: close finds no waiter, since the first callback has already run and the empty chunk
  // never registered its own.
  EXPECT_EQ(woken, 1);
  f.mixer.remove(&v);
}

TEST(PcmVoice, PauseKeepsThePositionAndResumesWhereItStopped) {
  std::vector<int16_t> src;
  // Sample i holds i + 1, so no sample is zero and each value tells its own position in the
  // stream.
  for (int i = 0; i < 4 * static_cast<int>(kBlockFrames); i++) src.push_back(static_cast<int16_t>(i + 1));
  std::vector<uint8_t> b = bytes16(src);
  Fixture f;
  PcmVoice v(PcmFormat::make(1, 44100, 16));
  f.mixer.add(&v);
  v.writeChunk(b.data(), b.size(), true, nullptr);
  v.start();
  render(f.mixer, 1);
  // One block is 441 frames at 44100 Hz: 441 * 1000 / 44100 = 10 ms.
  EXPECT_EQ(v.getMediaTime(), 10);
  v.pause();
  std::vector<int16_t> paused = render(f.mixer, 2);
  EXPECT_EQ(v.getMediaTime(), 10);
  EXPECT_EQ(paused, std::vector<int16_t>(paused.size(), 0));
  v.start();
  std::vector<int16_t> resumed = render(f.mixer, 1);
  // The first block played the values 1 to kBlockFrames, so a lost or repeated sample at the pause
  // would show here as a different number.
  EXPECT_EQ(resumed[0], static_cast<int16_t>(kBlockFrames + 1)) << "the next sample after the pause";
  EXPECT_EQ(v.getMediaTime(), 20);
  v.stop();
  render(f.mixer, 1);
  EXPECT_EQ(v.getMediaTime(), 20) << "stop keeps the position too";
  f.mixer.remove(&v);
}

TEST(PcmVoice, RewindDiscardsHeldDataAndReleasesWaiters) {
  Fixture f;
  PcmVoice v(PcmFormat::make(1, 44100, 16));
  f.mixer.add(&v);
  // Two blocks long, so the single block rendered below leaves the first chunk half played and
  // frees no place. The waiter is therefore released by the rewind, not by playback.
  std::vector<uint8_t> chunk = bytes16(std::vector<int16_t>(2 * kBlockFrames, 500));
  v.writeChunk(chunk.data(), chunk.size(), false, nullptr);
  v.writeChunk(chunk.data(), chunk.size(), false, nullptr);
  bool woken = false;
  ASSERT_EQ(v.writeChunk(chunk.data(), chunk.size(), false, [&] { woken = true; }), kMustWait);
  v.start();
  render(f.mixer, 1);
  v.rewind();
  EXPECT_TRUE(woken);
  EXPECT_EQ(v.getMediaTime(), 0);
  // The voice is started again so that the silence shows the held data is gone, not merely that
  // the voice is stopped.
  v.start();
  std::vector<int16_t> out = render(f.mixer, 2);
  EXPECT_EQ(out, std::vector<int16_t>(out.size(), 0)) << "nothing written before the rewind plays";
  EXPECT_EQ(v.drain(nullptr), 1) << "nothing is held";
  f.mixer.remove(&v);
}

TEST(PcmVoice, DrainReportsCompletionOnceEverythingHasPlayed) {
  Fixture f;
  PcmVoice v(PcmFormat::make(2, 22050, 8));
  f.mixer.add(&v);
  std::vector<uint8_t> chunk(2 * 300, 0x90);  // 300 frames: 600 output frames, over one block
  // Not marked as the last chunk: the end of playback is found through drain alone.
  v.writeChunk(chunk.data(), chunk.size(), false, nullptr);
  v.start();
  int done = 0;
  // Data is still held, so drain keeps the callback and reports a wait. The 600 output frames take
  // one block of 441 and 159 frames of the next, so the callback is due in the second block.
  ASSERT_EQ(v.drain([&] { done++; }), kMustWait);
  render(f.mixer, 1);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(v.playing());
  render(f.mixer, 1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(v.playing()) << "a drained voice stops";
  // With nothing left to play, drain answers 1 at once and needs no callback.
  EXPECT_EQ(v.drain(nullptr), 1);
  EXPECT_EQ(v.framesPlayed(), 300u);
  f.mixer.remove(&v);
}

TEST(PcmVoice, PositionUsesSixtyFourBitsPastTheThirtyTwoBitProduct) {
  // At the highest rate an input frame count above 2^32 / 1000 is reached in a few hundred
  // blocks; a 32-bit product of frames and 1000 would wrap there.
  const int rate = static_cast<int>(kMaxInputRate);
  Fixture f;
  PcmVoice v(PcmFormat::make(1, rate, 8));
  f.mixer.add(&v);
  v.start();
  std::vector<uint8_t> chunk(rate, 0x80);  // one second
  uint64_t written = 0;
  // Chunks are written until one is refused, then 50 blocks (half a second) are played and the
  // same chunk is tried again. Mono 8-bit has one byte per frame, so the bytes written are also
  // frames.
  while (written < 5000000) {
    if (v.writeChunk(chunk.data(), chunk.size(), false, nullptr) == kMustWait) {
      render(f.mixer, 50);
    } else {
      written += chunk.size();
    }
  }
  // 200 blocks are two seconds, enough to play the two chunks of one second that may still be
  // held.
  render(f.mixer, 200);
  // Guards the test itself: 2^32 / 1000 is 4294967, and below that count a 32-bit product would
  // not wrap and the next check would prove nothing.
  ASSERT_GT(v.framesPlayed(), 4294967296ull / 1000);
  EXPECT_EQ(static_cast<uint64_t>(v.getMediaTime()), v.framesPlayed() * 1000 / rate);
  f.mixer.remove(&v);
}

TEST(PcmVoice, VolumeReadsBackExactlyAndScalesTheSamples) {
  Fixture f;
  PcmVoice v(PcmFormat::make(1, 44100, 16));
  f.mixer.add(&v);
  struct Case {
    int32_t set, get;
  } cases[] = {{50, 50}, {0, 0}, {47, 47}, {100, 100}, {150, 100}, {-3, 0}};
  for (const Case& c : cases) {
    // setVolume returns the value in force after limiting it to 0..100: 150 becomes 100 and -3
    // becomes 0.
    EXPECT_EQ(v.setVolume(c.set), c.get);
    EXPECT_EQ(v.getVolume(), c.get);
  }
  v.setVolume(50);
  std::vector<uint8_t> b = bytes16({20000, -20000, 7});
  v.writeChunk(b.data(), b.size(), true, nullptr);
  v.start();
  std::vector<int16_t> out = render(f.mixer, 1);
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[2], -10000);
  // Half of 7 is 3.5, and the scaling drops the fraction. Indexes 0, 2 and 4 are the left samples
  // of the three mono frames.
  EXPECT_EQ(out[4], 3);
  f.mixer.remove(&v);
}

TEST(PcmVoice, ResampledOutputKeepsItsFrequencyAndLength) {
  struct Case {
    int rate, channels, bits;
    double hz;
  } cases[] = {{8000, 1, 16, 440}, {11025, 1, 8, 1000}, {22050, 2, 16, 3000}, {48000, 2, 16, 5000}, {32000, 1, 16, 12000}};
  for (const Case& c : cases) {
    const int frames = c.rate / 2;  // half a second
    std::vector<int16_t> s = sine(c.hz, c.rate, frames, c.channels);
    std::vector<uint8_t> b;
    if (c.bits == 16) {
      b = bytes16(s);
    } else {
      // The reverse of the voice's 8-bit conversion: the high byte moved to the unsigned range, so
      // 12000 becomes 46 + 128 = 174.
      for (int16_t v : s) b.push_back(static_cast<uint8_t>((v >> 8) + 128));
    }
    Fixture f;
    PcmVoice v(PcmFormat::make(c.channels, c.rate, c.bits));
    f.mixer.add(&v);
    v.start();
    std::vector<int16_t> out;
    size_t at = 0;
    // Writing goes on until the voice refuses, and only then is a block rendered, so both places
    // are full before each block. 4096 bytes last over 21 ms even at 48000 Hz stereo, longer than
    // a block, so no gap falls into the sound. Once all is written, drain ends the loop.
    while (at < b.size() || v.playing()) {
      if (at < b.size()) {
        size_t len = std::min<size_t>(4096, b.size() - at);
        int32_t rc = v.writeChunk(b.data() + at, len, at + len == b.size(), nullptr);
        if (rc != kMustWait) {
          at += len;
          continue;
        }
      } else if (v.drain(nullptr) == 1) {
        break;
      }
      std::vector<int16_t> block = render(f.mixer, 1);
      out.insert(out.end(), block.begin(), block.end());
    }
    // One block more, so that sound continuing past the reported end would move lastSound and fail
    // the length check.
    std::vector<int16_t> tail = render(f.mixer, 1);
    out.insert(out.end(), tail.begin(), tail.end());
    // Length: the output frames that carry sound match the input's duration.
    size_t lastSound = 0;
    for (size_t i = 0; i < out.size() / 2; i++) {
      if (out[2 * i] != 0) lastSound = i;
    }
    // At 8000 Hz the 4000 input frames become 4000 * 44100 / 8000 = 22050. The tolerance of 3
    // frames leaves room for a sine that ends on samples near zero.
    double expectFrames = static_cast<double>(frames) * kOutputRate / c.rate;
    EXPECT_NEAR(static_cast<double>(lastSound), expectFrames, 3.0) << c.rate << " Hz";
    std::vector<double> left = audiotest::leftChannel(out, 1000, 16000);
    EXPECT_NEAR(audiotest::zeroCrossingHz(left, kOutputRate), c.hz, c.hz * 0.002) << c.rate << " Hz";
    double at440 = audiotest::goertzel(left, c.hz, kOutputRate);
    // Despite its name, at440 is measured at the case's own frequency. A factor of 1.06 is about a
    // semitone up; the tone must stand out a hundredfold against that neighbour.
    EXPECT_GT(at440, 100 * audiotest::goertzel(left, c.hz * 1.06, kOutputRate)) << c.rate << " Hz";
    f.mixer.remove(&v);
  }
}

TEST(PcmFormat, RefusesWhatTheMixerCannotTake) {
  // The last two cases bypass make to give a blockAlign that disagrees with the other fields: 0,
  // and 2 where stereo 16-bit needs 4. An error text must be set exactly when the format is
  // refused.
  struct Case {
    PcmFormat f;
    bool ok;
  } cases[] = {
      {PcmFormat::make(1, 8000, 8), true},
      {PcmFormat::make(2, 44100, 16), true},
      {PcmFormat::make(2, static_cast<int32_t>(kMaxInputRate), 16), true},
      {PcmFormat::make(0, 44100, 16), false},
      {PcmFormat::make(3, 44100, 16), false},
      {PcmFormat::make(1, 0, 16), false},
      {PcmFormat::make(1, -11025, 16), false},
      {PcmFormat::make(1, static_cast<int32_t>(kMaxInputRate) + 1, 16), false},
      {PcmFormat::make(1, 44100, 12), false},
      {PcmFormat::make(1, 44100, 0), false},
      {PcmFormat{1, 44100, 16, 0}, false},
      {PcmFormat{2, 44100, 16, 2}, false},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(checkPcmFormat(c.f, &error), c.ok)
        << c.f.channels << "/" << c.f.rate << "/" << c.f.bits << "/" << c.f.blockAlign;
    EXPECT_EQ(error.empty(), c.ok);
  }
}

TEST(PcmVoice, ResamplesAcrossChunksExactlyAsOneStream) {
  // Each case: a stream fed in chunks that split frames, resampled to the output rate, must
  // come out as the interpolation of the whole stream computed frame by frame: runs inside a
  // chunk, frames whose successor lies in the next chunk, steps of several input frames that
  // jump chunk ends, and the last frame of the stream.
  struct Case {
    int channels, bits, rate, chunkFrames, extraBytes, chunks;
  } cases[] = {
      {2, 16, 22050, 997, 1, 5}, {1, 16, 8000, 331, 1, 4},  {2, 8, 44100, 1001, 1, 4},
      {1, 8, 11025, 450, 0, 5},  {2, 16, 96000, 2003, 3, 4}, {1, 16, 176400, 3001, 1, 4},
      {2, 16, 44100, 500, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits, " << c.rate << " Hz");
    const int align = c.channels * c.bits / 8;
    // extraBytes makes chunks end inside a frame: 997 frames of 4 bytes plus 1 are 3989 bytes.
    // Five of them make 19945 bytes, which is 4986 whole frames and one byte left over that must
    // not be played.
    std::vector<uint8_t> stream(static_cast<size_t>(c.chunks) * (c.chunkFrames * align + c.extraBytes));
    for (size_t i = 0; i < stream.size(); i++) stream[i] = static_cast<uint8_t>((i * 37 + i / 5 * 11) ^ (i >> 3));
    const size_t frames = stream.size() / static_cast<size_t>(align);
    // The stream's frames as the voice reads them.
    std::vector<int32_t> left(frames), right(frames);
    for (size_t k = 0; k < frames; k++) {
      const uint8_t* p = stream.data() + k * static_cast<size_t>(align);
      int32_t s[2];
      for (int ch = 0; ch < c.channels; ch++) {
        s[ch] = c.bits == 8 ? (static_cast<int32_t>(p[ch]) - 128) * 256
                            : static_cast<int16_t>(p[2 * ch] | (p[2 * ch + 1] << 8));
      }
      left[k] = s[0];
      right[k] = c.channels == 2 ? s[1] : s[0];
    }
    const int volume = 73;
    const int32_t gain = volumeGain(volume);
    // Input frames per output frame, with 32 fraction bits: 22050 Hz gives 2^31, a half; 176400 Hz
    // gives exactly 4, so three of every four input frames are passed over.
    const uint64_t step = (static_cast<uint64_t>(c.rate) << 32) / kOutputRate;
    std::vector<int16_t> expected;
    // The read position: i is the whole input frame, t the fraction towards the next one in units
    // of 2^-32.
    uint64_t i = 0, t = 0;
    while (i < frames) {
      // On an exact frame, or on the last one with no successor, b is i itself: the difference is
      // zero and the sample is taken as it is.
      size_t b = t != 0 && i + 1 < frames ? i + 1 : i;
      // Between 100 and 200 with t = 2^31 this adds (100 * 2^31) >> 32 = 50 and gives 150. The
      // product needs 64 bits, and t is made signed so that a falling slope stays negative. The
      // shift rounds down, and the voice must round the same way to match bit for bit.
      int32_t l = left[i] + static_cast<int32_t>((static_cast<int64_t>(left[b] - left[i]) * static_cast<int64_t>(t)) >> 32);
      int32_t r = right[i] + static_cast<int32_t>((static_cast<int64_t>(right[b] - right[i]) * static_cast<int64_t>(t)) >> 32);
      expected.push_back(clampSample((l * gain) >> 15));
      expected.push_back(clampSample((r * gain) >> 15));
      t += step;
      // The carry out of the fraction moves i on, and the mask below keeps the rest. At 22050 Hz
      // two steps of 2^31 carry one frame and leave t at 0.
      i += t >> 32;
      t &= 0xFFFFFFFFu;
    }

    Fixture f;
    PcmVoice v(PcmFormat::make(c.channels, c.rate, c.bits));
    v.setVolume(volume);
    f.mixer.add(&v);
    v.start();
    // In each case a chunk lasts longer than a block, the shortest being 500 frames at 44100 Hz
    // (11.3 ms), so two held chunks always cover the next block.
    const size_t chunkBytes = static_cast<size_t>(c.chunkFrames * align + c.extraBytes);
    size_t fed = 0;
    std::vector<int16_t> out;
    const size_t blocks = expected.size() / 2 / kBlockFrames + 3;
    for (size_t n = 0; n < blocks; n++) {
      // Refilled before every block, so the voice never runs dry before the stream ends.
      while (fed < stream.size()) {
        size_t len = std::min(chunkBytes, stream.size() - fed);
        bool last = fed + len == stream.size();
        // A negative result means the voice is full. fed stays put, and the same chunk is offered
        // again after the next block.
        if (v.writeChunk(stream.data() + fed, static_cast<uint32_t>(len), last, nullptr) < 0) break;
        fed += len;
      }
      std::vector<int16_t> block = render(f.mixer, 1);
      out.insert(out.end(), block.begin(), block.end());
    }
    ASSERT_EQ(fed, stream.size());
    // Rendering runs at least two blocks past the expected end. Padding with zeros makes the
    // comparison require silence there, so a stray frame after the stream fails too.
    expected.resize(out.size(), 0);
    size_t firstDiff = 0;
    while (firstDiff < out.size() && out[firstDiff] == expected[firstDiff]) firstDiff++;
    EXPECT_EQ(firstDiff, out.size()) << "first difference at sample " << firstDiff << " of " << out.size();
    f.mixer.remove(&v);
  }
}
