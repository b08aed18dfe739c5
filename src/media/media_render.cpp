// Offline rendering: the engine with a WAV sink, driven by the virtual clock until the
// player reports the end of media.
#include "media_render.h"

#include <atomic>
#include <memory>

#include "media_engine.h"

namespace zelk::media {

bool renderMidiToWav(const std::vector<uint8_t>& midi, const std::string& wavPath,
                     RenderResult* result, std::string* error) {
  std::unique_ptr<AudioSink> sink = makeWavSink(wavPath, error);
  if (sink == nullptr) return false;
  auto clock = std::make_shared<VirtualClock>();
  std::atomic<bool> ended{false};
  MediaEngine engine(std::move(sink), clock, [&](int32_t, int32_t kind, int32_t) {
    if (kind == kEventEndOfMedia) ended = true;
  });
  if (!engine.open()) {
    if (error != nullptr) *error = "the mixer cannot start";
    return false;
  }
  int32_t handle = engine.createPlayer(kTypeMidi, midi.data(), static_cast<uint32_t>(midi.size()), error);
  if (handle == 0) return false;
  RenderResult r;
  r.durationMs = engine.command(handle, kCmdDuration, 0);
  engine.command(handle, kCmdStart, 0);
  // Bounded by the duration and a second for the last block.
  uint64_t limit = static_cast<uint64_t>(r.durationMs) + 1000;
  while (!ended && clock->nowMs() < limit) clock->advanceMs(kBlockMs);
  if (ended) r.endOfMediaMs = static_cast<int32_t>(clock->nowMs());
  engine.command(handle, kCmdClose, 0);
  engine.shutdown();
  if (result != nullptr) *result = r;
  return true;
}

}  // namespace zelk::media
