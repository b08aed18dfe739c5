// The mixer thread: sum every voice into a 32-bit block, clamp to 16 bits, write to the sink
// outside the lock, report the block to the clock. Blocks in which no voice is active are not
// mixed: the sink takes them as silence, and after as many of them as the sink wants fed the
// thread sleeps until poke finds an active voice; the blocks slept through reach the sink as
// one span of silence when it wakes (or stops).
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
    // A sleeping mixer hands the silence up to now to the sink before it ends.
    if (asleep_) wakeLocked();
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

void Mixer::poke() {
  if (asleep_ && anyActive()) wakeLocked();
}

void Mixer::wakeLocked() {
  asleep_ = false;
  resume_ = clock_->wake();
  blocks_ = std::max(blocks_, resume_);
  wake_.notify_all();
}

bool Mixer::anyActive() const {
  for (const MixSource* s : sources_) {
    if (s->active()) return true;
  }
  return false;
}

void Mixer::renderBlock(int16_t* out) {
  int32_t acc[kBlockFrames * kOutputChannels];
  memset(acc, 0, sizeof acc);
  for (MixSource* s : sources_) s->mix(acc, kBlockFrames);
  for (uint32_t i = 0; i < kBlockFrames * kOutputChannels; i++) out[i] = clampSample(acc[i]);
  blocks_++;
  mixed_++;
}

uint64_t Mixer::blocksRendered() {
  std::lock_guard<std::mutex> guard(mutex_);
  return asleep_ ? std::max(blocks_, clock_->blocksPassed()) : blocks_;
}

uint64_t Mixer::blocksMixed() {
  std::lock_guard<std::mutex> guard(mutex_);
  return mixed_;
}

uint64_t Mixer::sleepFrom(std::unique_lock<std::mutex>& lock, uint64_t index) {
  asleep_ = true;
  clock_->sleepFrom(index);
  lock.unlock();
  sink_->pause();
  lock.lock();
  // A stop that came before the sleep found nothing asleep to wake.
  if (stopped_ && asleep_) wakeLocked();
  wake_.wait(lock, [this] { return !asleep_; });
  uint64_t resume = resume_;
  lock.unlock();
  if (resume > index) sink_->silence((resume - index) * kBlockFrames);
  return resume;
}

void Mixer::run() {
  int16_t out[kBlockFrames * kOutputChannels];
  const uint32_t fedQuiet = sink_->quietBlocksFed();
  uint32_t quiet = 0;  // silent blocks since the last mixed one
  uint64_t index = 0;
  while (clock_->waitForBlock(index)) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (anyActive()) {
      renderBlock(out);
      lock.unlock();
      sink_->write(out, kBlockFrames);
      quiet = 0;
    } else if (quiet < fedQuiet) {
      blocks_++;
      lock.unlock();
      sink_->silence(kBlockFrames);
      quiet++;
    } else {
      index = sleepFrom(lock, index);
      continue;
    }
    clock_->blockDone(index);
    index++;
  }
}

}  // namespace zelk::media
