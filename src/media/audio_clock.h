// The clocks that pace the mixer thread: the real clock (one block every 10 ms of wall time)
// and a virtual clock that tests advance by hand, so that what the mixer renders between two
// steps of a test is fixed and the output is bit-exact.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zelk::media {

/// Paces the mixer: it waits for the time of each block and reports each block rendered.
class AudioClock {
 public:
  virtual ~AudioClock() = default;
  /// Blocks until block index may be rendered; false once the clock was stopped.
  virtual bool waitForBlock(uint64_t index) = 0;
  /// Records that block index has been rendered and written.
  virtual void blockDone(uint64_t index) = 0;
  /// Makes every present and later waitForBlock return false.
  virtual void stop() = 0;
};

/// Wall-clock pacing; a sink that blocks for long makes the clock catch up rather than burst.
class RealClock : public AudioClock {
 public:
  bool waitForBlock(uint64_t index) override;
  void blockDone(uint64_t index) override {}
  void stop() override;

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool stopped_ = false;
  bool started_ = false;
  int64_t originNs_ = 0;    // monotonic time of block 0 (moved forward after a stall)
  uint64_t originBlock_ = 0;
};

/// Time that moves only when a test advances it; advance returns once the mixer (which must be
/// running) has rendered every block that lies wholly before the new time.
class VirtualClock : public AudioClock {
 public:
  bool waitForBlock(uint64_t index) override;
  void blockDone(uint64_t index) override;
  void stop() override;
  /// Moves time forward by ms and waits until the mixer has caught up with it.
  void advanceMs(uint64_t ms);
  /// The virtual time in ms.
  uint64_t nowMs();

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool stopped_ = false;
  uint64_t nowMs_ = 0;
  uint64_t blocksDone_ = 0;
};

}  // namespace zelk::media
