// The real and virtual clocks of the mixer thread.
#include "audio_clock.h"

#include <chrono>

#include "audio_format.h"

namespace zelk::media {
namespace {

/// Monotonic time in nanoseconds.
int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr int64_t kBlockNs = kBlockMs * 1000 * 1000;
// A block more than this late moves the origin: the lost time is not made up in a burst.
constexpr int64_t kMaxLateNs = 10 * kBlockNs;

}  // namespace

bool RealClock::waitForBlock(uint64_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!started_) {
    started_ = true;
    originNs_ = monotonicNs();
    originBlock_ = index;
  }
  // Each due time is computed from the origin, not from the previous wait, so oversleeping does
  // not add up: with block 0 as origin, block 5 falls due 50 ms after it.
  int64_t due = originNs_ + static_cast<int64_t>(index - originBlock_) * kBlockNs;
  int64_t now = monotonicNs();
  // Up to 100 ms late the due time stands, and overdue blocks pass without waiting until the mixer
  // has caught up.
  if (now - due > kMaxLateNs) {
    originNs_ = now;
    originBlock_ = index;
    due = now;
  }
  // Rechecked after each wakeup, since wait_for may return before the time is up.
  while (!stopped_ && monotonicNs() < due) {
    cond_.wait_for(lock, std::chrono::nanoseconds(due - monotonicNs()));
  }
  return !stopped_;
}

void RealClock::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  cond_.notify_all();
}

uint64_t RealClock::blockNowLocked(int64_t now) const {
  // Only whole blocks count: 25 ms after an origin at block 3 gives block 5.
  int64_t since = now - originNs_;
  return originBlock_ + static_cast<uint64_t>(since > 0 ? since / kBlockNs : 0);
}

uint64_t RealClock::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t now = monotonicNs();
  uint64_t index = started_ ? blockNowLocked(now) : 0;
  started_ = true;
  originNs_ = now;
  originBlock_ = index;
  return index;
}

uint64_t RealClock::blocksPassed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_ ? blockNowLocked(monotonicNs()) : 0;
}

bool VirtualClock::waitForBlock(uint64_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A block is let through once its whole span has passed: block 0 needs nowMs_ to reach 10.
  cond_.wait(lock, [&] { return stopped_ || (index + 1) * kBlockMs <= nowMs_; });
  return !stopped_;
}

void VirtualClock::blockDone(uint64_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  blocksDone_ = index + 1;
  cond_.notify_all();
}

void VirtualClock::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  cond_.notify_all();
}

void VirtualClock::sleepFrom(uint64_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  sleeping_ = true;
  blocksDone_ = index;
  cond_.notify_all();
}

uint64_t VirtualClock::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  sleeping_ = false;
  // Blocks slept through count as done, so advanceMs waits only for later ones: at 25 ms this
  // gives 2, and block 2 runs at 30 ms.
  blocksDone_ = nowMs_ / kBlockMs;
  return blocksDone_;
}

uint64_t VirtualClock::blocksPassed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return nowMs_ / kBlockMs;
}

void VirtualClock::advanceMs(uint64_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  nowMs_ += ms;
  cond_.notify_all();
  uint64_t target = nowMs_ / kBlockMs;
  // Waiting releases the mutex, which lets the mixer get through waitForBlock and blockDone. A
  // sleeping mixer reports no blocks, so sleeping_ must end the wait too.
  cond_.wait(lock, [&] { return stopped_ || sleeping_ || blocksDone_ >= target; });
}

uint64_t VirtualClock::nowMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return nowMs_;
}

}  // namespace zelk::media
