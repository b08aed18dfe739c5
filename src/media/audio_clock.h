// The clocks that pace the mixer thread: the real clock (one block every 10 ms of wall time)
// and a virtual clock that tests advance by hand, so that what the mixer renders between two
// steps of a test is fixed and the output is bit-exact. While the mixer sleeps (nothing to
// play) its blocks pass on the clock unrendered; the clock says where to go on when it wakes.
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
  /// The mixer sleeps from block index on (the blocks from there pass in silence).
  virtual void sleepFrom(uint64_t index) = 0;
  /// The mixer wakes: the first block it renders again; every block before it has passed.
  virtual uint64_t wake() = 0;
  /// Blocks whose time has come since the start (what a mixer that never slept would have
  /// rendered by now).
  virtual uint64_t blocksPassed() = 0;
};

/// Wall-clock pacing; a sink that blocks for long makes the clock catch up rather than burst.
class RealClock : public AudioClock {
 public:
  bool waitForBlock(uint64_t index) override;
  void blockDone(uint64_t index) override {}
  void stop() override;
  void sleepFrom(uint64_t index) override {}
  /// The block whose time is now; its time becomes the origin, so it is rendered at once.
  uint64_t wake() override;
  uint64_t blocksPassed() override;

 private:
  /// The block whose time is now (lock held; the clock has started).
  uint64_t blockNowLocked(int64_t now) const;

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
  void sleepFrom(uint64_t index) override;
  /// The first block not wholly passed: the blocks before it passed in silence.
  uint64_t wake() override;
  uint64_t blocksPassed() override;
  /// Moves time forward by ms and waits until the mixer has caught up with it (at once while
  /// the mixer sleeps).
  void advanceMs(uint64_t ms);
  /// The virtual time in ms.
  uint64_t nowMs();

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool stopped_ = false;
  uint64_t nowMs_ = 0;
  uint64_t blocksDone_ = 0;
  bool sleeping_ = false;
};

}  // namespace zelk::media
