// Rendering speed of the audio engine, to compare changes: a dense MIDI song (16 notes of
// eight instrument families and a drum beat) and eight PCM voices resampled from 22050 Hz,
// each as seconds of sound rendered per second of processor time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio_mixer.h"
#include "midi_voice.h"
#include "pcm_voice.h"

using namespace zelk::media;

namespace {

/// Renders blocks until about two seconds pass, calling between before every hundred blocks;
/// sound seconds per second.
template <class F>
double speed(Mixer& mixer, F&& between) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  std::vector<int16_t> out(kBlockFrames * 2);
  uint64_t blocks = 0;
  double elapsed = 0;
  do {
    std::lock_guard<std::mutex> guard(mixer.lock());
    between();
    for (int i = 0; i < 100; i++) mixer.renderBlock(out.data());
    blocks += 100;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < 2.0);
  return blocks * (kBlockMs / 1000.0) / elapsed;
}

/// A minute of chords held by eight programs on eight channels, with a drum beat.
std::shared_ptr<MidiSong> denseSong() {
  auto song = std::make_shared<MidiSong>();
  for (uint8_t ch = 0; ch < 8; ch++) {
    song->events.push_back(MidiEvent{0, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(ch * 16), 0});
  }
  for (uint64_t beat = 0; beat < 120; beat++) {
    uint64_t t = beat * 500000;
    for (uint8_t ch = 0; ch < 8; ch++) {
      for (uint8_t k = 0; k < 2; k++) {
        uint8_t note = static_cast<uint8_t>(48 + ch * 3 + k * 7);
        song->events.push_back(MidiEvent{t, static_cast<uint8_t>(0x90 | ch), note, 90});
        song->events.push_back(MidiEvent{t + 450000, static_cast<uint8_t>(0x80 | ch), note, 0});
      }
    }
    song->events.push_back(MidiEvent{t, 0x99, static_cast<uint8_t>(beat % 2 ? 38 : 36), 100});
    song->events.push_back(MidiEvent{t, 0x99, 42, 80});
  }
  std::stable_sort(song->events.begin(), song->events.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.timeUs < b.timeUs; });
  song->durationUs = 60000000;
  return song;
}

}  // namespace

int main() {
  {
    Mixer mixer(makeNullSink(), nullptr);
    MidiVoice voice(denseSong(), nullptr);
    voice.start();
    mixer.add(&voice);
    printf("%-36s %8.2f x real time\n", "MIDI, 16 notes and drums", speed(mixer, [&] {
      if (!voice.playing()) voice.start();  // the song starts again once it ends
    }));
    mixer.remove(&voice);
  }
  {
    Mixer mixer(makeNullSink(), nullptr);
    std::vector<std::unique_ptr<PcmVoice>> voices;
    std::vector<uint8_t> chunk(22050 * 4);
    for (size_t i = 0; i < chunk.size(); i++) chunk[i] = static_cast<uint8_t>(i * 7);
    for (int i = 0; i < 8; i++) {
      voices.push_back(std::make_unique<PcmVoice>(PcmFormat::make(2, 22050, 16)));
      mixer.add(voices.back().get());
      voices.back()->start();
    }
    // A chunk lasts a second, a hundred blocks: refilled before each, no voice runs dry.
    printf("%-36s %8.2f x real time\n", "PCM, 8 stereo voices from 22050 Hz", speed(mixer, [&] {
      for (auto& v : voices) {
        while (v->writeChunk(chunk.data(), static_cast<uint32_t>(chunk.size()), false, nullptr) > 0) {
        }
      }
    }));
    for (auto& v : voices) mixer.remove(v.get());
  }
  return 0;
}
