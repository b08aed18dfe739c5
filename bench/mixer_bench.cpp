// The PCM mix against its C twin: eight stereo 16-bit voices at 22,050 Hz mixed to 44,100 Hz
// by the mixer (PcmVoice, refilled a second at a time), and by a plain C loop over the same
// samples with the same interpolation (Q32 position, linear between two frames), gain and
// clamping, refilled the same way.
//   mixer_bench voices|twin <blocks>   renders that many 10 ms blocks one way (for counting)
//   mixer_bench time <blocks>          times both ways, interleaved
// mixer_bench.py runs it under the qemu instruction counter and prints the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "audio_mixer.h"
#include "pcm_voice.h"

using namespace zelk::media;

namespace {

constexpr int kVoices = 8;
constexpr uint32_t kInputRate = 22050;
constexpr uint32_t kChunkBytes = kInputRate * 4;  // a second of 16-bit stereo

// A second of 16-bit stereo sound, different for each voice.
std::vector<uint8_t> chunkFor(int voice) {
  std::vector<uint8_t> chunk(kChunkBytes);
  for (size_t i = 0; i < chunk.size(); i++) chunk[i] = static_cast<uint8_t>(i * 7 + voice * 13);
  return chunk;
}

// The mixer's way: PcmVoices in a Mixer.
struct VoicesWay {
  VoicesWay() : mixer(makeNullSink(), nullptr) {
    for (int i = 0; i < kVoices; i++) {
      chunks.push_back(chunkFor(i));
      voices.push_back(std::make_unique<PcmVoice>(PcmFormat::make(2, kInputRate, 16)));
      voices.back()->setVolume(70 + i);
      mixer.add(voices.back().get());
      voices.back()->start();
    }
  }
  ~VoicesWay() {
    for (auto& v : voices) mixer.remove(v.get());
  }
  // Renders a block, refilling each voice first so none runs dry.
  void block(int16_t* out) {
    for (int i = 0; i < kVoices; i++) {
      while (voices[i]->writeChunk(chunks[i].data(), kChunkBytes, false, nullptr) > 0) {
      }
    }
    mixer.renderBlock(out);
  }
  Mixer mixer;
  std::vector<std::vector<uint8_t>> chunks;
  std::vector<std::unique_ptr<PcmVoice>> voices;
};

// The C twin: each voice's samples in a plain buffer, refilled a second at a time.
struct TwinWay {
  struct Voice {
    std::vector<int16_t> held;  // the second being played and the next
    uint64_t index = 0, frac = 0;
    int32_t gain = 0;
  };
  TwinWay() : step((static_cast<uint64_t>(kInputRate) << 32) / kOutputRate) {
    for (int i = 0; i < kVoices; i++) {
      chunks.push_back(chunkFor(i));
      voices.emplace_back();
      voices.back().gain = volumeGain(70 + i);
      voices.back().held.resize(kChunkBytes);  // two seconds of 16-bit stereo
      for (int k = 0; k < 2; k++) memcpy(voices.back().held.data() + k * kChunkBytes / 2, chunks[i].data(), kChunkBytes);
    }
  }
  // Renders a block; a voice past its first second drops it and takes a new second.
  void block(int16_t* out) {
    int32_t acc[kBlockFrames * kOutputChannels];
    memset(acc, 0, sizeof acc);
    const uint64_t second = kInputRate;
    for (int n = 0; n < kVoices; n++) {
      Voice& v = voices[n];
      if (v.index >= second) {
        memmove(v.held.data(), v.held.data() + kChunkBytes / 2, kChunkBytes);
        memcpy(v.held.data() + kChunkBytes / 2, chunks[n].data(), kChunkBytes);
        v.index -= second;
      }
      const int16_t* s = v.held.data();
      for (uint32_t f = 0; f < kBlockFrames; f++) {
        const int16_t* a = s + 2 * v.index;
        const int16_t* b = a + 2;
        int64_t t = static_cast<int64_t>(v.frac);
        int32_t left = a[0] + static_cast<int32_t>((static_cast<int64_t>(b[0] - a[0]) * t) >> 32);
        int32_t right = a[1] + static_cast<int32_t>((static_cast<int64_t>(b[1] - a[1]) * t) >> 32);
        acc[2 * f] += (left * v.gain) >> 15;
        acc[2 * f + 1] += (right * v.gain) >> 15;
        v.frac += step;
        v.index += v.frac >> 32;
        v.frac &= 0xFFFFFFFFu;
      }
    }
    for (uint32_t i = 0; i < kBlockFrames * kOutputChannels; i++) out[i] = clampSample(acc[i]);
  }
  uint64_t step;
  std::vector<std::vector<uint8_t>> chunks;
  std::vector<Voice> voices;
};

// Seconds per block of `way` over `blocks` blocks.
template <class Way>
double secondsPer(Way& way, int blocks, int16_t* out) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < blocks; i++) way.block(out);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / blocks;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || atoi(argv[2]) <= 0) {
    fprintf(stderr, "usage: mixer_bench voices|twin|time <blocks>\n");
    return 2;
  }
  int blocks = atoi(argv[2]);
  std::vector<int16_t> out(kBlockFrames * kOutputChannels);
  VoicesWay voices;
  TwinWay twin;
  if (strcmp(argv[1], "time") == 0) {
    double best[2] = {1e9, 1e9};
    for (int round = 0; round < 5; round++) {
      best[0] = std::min(best[0], secondsPer(voices, blocks, out.data()));
      best[1] = std::min(best[1], secondsPer(twin, blocks, out.data()));
    }
    printf("time voices %.9f\ntime twin %.9f\n", best[0], best[1]);
    return 0;
  }
  bool useTwin = strcmp(argv[1], "twin") == 0;
  if (!useTwin && strcmp(argv[1], "voices") != 0) {
    fprintf(stderr, "mixer_bench: unknown way %s\n", argv[1]);
    return 2;
  }
  uint32_t check = 0;
  for (int i = 0; i < blocks; i++) {
    if (useTwin) twin.block(out.data());
    else voices.block(out.data());
    check = check * 31 + static_cast<uint16_t>(out[i % out.size()]);
  }
  printf("done %s %d %08x\n", argv[1], blocks, check);
  return 0;
}
