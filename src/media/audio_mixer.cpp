// The mixer thread: sum every voice into a 32-bit block, clamp to 16 bits, write to the sink
// outside the lock, report the block to the clock.
#include "audio_mixer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace zelk::media {

Mixer::Mixer(std::unique_ptr<AudioSink> sink, std::shared_ptr<AudioClock> clock)
    : sink_(sink ? std::move(sink) : makeNullSink()),
      clock_(clock ? std::move(clock) : std::make_shared<RealClock>()) {}

Mixer::~Mixer() { stop(); }

bool Mixer::start() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (running_) return true;
  if (stopped_) return false;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  running_ = true;
  return true;
}

void Mixer::stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopped_ = true;
    if (!running_ && !thread_.joinable()) {
      sink_->close();
      return;
    }
    running_ = false;
  }
  clock_->stop();
  if (thread_.joinable()) thread_.join();
  sink_->close();
}

void Mixer::add(MixSource* source) {
  assert(std::find(sources_.begin(), sources_.end(), source) == sources_.end() &&
         "a voice is added to the mixer once");
  sources_.push_back(source);
}

void Mixer::remove(MixSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Mixer::renderBlock(int16_t* out) {
  int32_t acc[kBlockFrames * kOutputChannels];
  memset(acc, 0, sizeof acc);
  for (MixSource* s : sources_) s->mix(acc, kBlockFrames);
  for (uint32_t i = 0; i < kBlockFrames * kOutputChannels; i++) out[i] = clampSample(acc[i]);
  blocks_++;
}

uint64_t Mixer::blocksRendered() {
  std::lock_guard<std::mutex> guard(mutex_);
  return blocks_;
}

void Mixer::run() {
  int16_t out[kBlockFrames * kOutputChannels];
  for (uint64_t index = 0; clock_->waitForBlock(index); index++) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      renderBlock(out);
    }
    sink_->write(out, kBlockFrames);
    clock_->blockDone(index);
  }
}

}  // namespace zelk::media
