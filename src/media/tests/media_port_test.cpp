// The media port over the real engine and bridge: the player table's edges (unknown types and
// handles, users, repeated shutdown, the capability answers), ids that are never reused, a
// media queue that holds one event for every live player, PCM formats the output refuses, and
// a blocked write woken by the device and by close.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "media_port.h"
#include "midi_fixture.h"
#include "zelk_asynch.h"

namespace {

using miditest::Bytes;

// A short MIDI file: one note of a quarter at 120 beats per minute.
Bytes shortMidi() {
  Bytes body = miditest::ev(0, {0x90, 60, 100});
  Bytes off = miditest::ev(96, {0x80, 60, 0});
  Bytes end = miditest::ev(0, {0xFF, 0x2F, 0});
  body.insert(body.end(), off.begin(), off.end());
  body.insert(body.end(), end.begin(), end.end());
  Bytes file = miditest::header(0, 1, 96);
  Bytes t = miditest::track(body);
  file.insert(file.end(), t.begin(), t.end());
  return file;
}

// A context that records its wake-ups through its hook.
struct Waiter {
  AsynchContext context{};
  std::atomic<int> wakes{0};
  Waiter() {
    context.wakeHook = &Waiter::wake;
    context.scratch = reinterpret_cast<uintptr_t>(this);
  }
  static void wake(AsynchContext* c) { reinterpret_cast<Waiter*>(c->scratch)->wakes++; }
  // Waits up to 5 s for n wake-ups.
  bool waitFor(int n) {
    for (int i = 0; i < 500 && wakes.load() < n; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return wakes.load() >= n;
  }
};

class MediaPort : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZELK_AUDIO_SINK", "null", 1);
    CPL_media_shutdown();
    CPL_media_open();
  }
  void TearDown() override { CPL_media_shutdown(); }
};

TEST_F(MediaPort, TypesWithoutAPlayerGiveNoHandle) {
  Bytes midi = shortMidi();
  for (int32_t type : {0, 1, 4, 5, 6, 7, 99, -1}) {
    EXPECT_EQ(0, CPL_media_createPlayer(type, midi.data(), static_cast<int32_t>(midi.size()))) << type;
  }
  EXPECT_EQ(0, CPL_media_playerCount());
}

TEST_F(MediaPort, ClosedHandlesAreNeverReused) {
  Bytes midi = shortMidi();
  int32_t a = CPL_media_createPlayer(2, midi.data(), static_cast<int32_t>(midi.size()));
  ASSERT_NE(0, a);
  EXPECT_EQ(0, CPL_media_playerCommand(a, 2, 0, nullptr));
  int32_t b = CPL_media_createPlayer(2, midi.data(), static_cast<int32_t>(midi.size()));
  EXPECT_GT(b, a);
  // Commands on the closed id touch nothing and answer 0.
  EXPECT_EQ(0, CPL_media_playerCommand(a, 3, 0, nullptr));
  EXPECT_EQ(0, CPL_media_playerCommand(a, 10, 50, nullptr));
  EXPECT_EQ(1, CPL_media_playerCount());
  EXPECT_NE(0, CPL_media_playerCommand(b, 6, 0, nullptr));  // b still has its duration
}

TEST_F(MediaPort, UsersCountOpensAndCloses) {
  Bytes midi = shortMidi();
  CPL_media_open();
  ASSERT_NE(0, CPL_media_createPlayer(2, midi.data(), static_cast<int32_t>(midi.size())));
  CPL_media_close();
  EXPECT_EQ(1, CPL_media_users());
  EXPECT_EQ(1, CPL_media_playerCount());
  CPL_media_close();
  EXPECT_EQ(0, CPL_media_users());
  EXPECT_EQ(0, CPL_media_playerCount());
  EXPECT_EQ(0, CPL_media_queueEvents());
  CPL_media_shutdown();  // the VM loop's shutdown after the last close is harmless
  CPL_media_shutdown();
  EXPECT_EQ(0, CPL_media_createPlayer(2, midi.data(), static_cast<int32_t>(midi.size())));
}

TEST_F(MediaPort, CapabilityAnswers) {
  struct Row {
    int32_t type, key, expected;
  } rows[] = {
      {3, 205, 22048}, {5, 205, 2147483647}, {2, 205, 2147483647}, {3, 204, 1}, {2, 204, 0},
      // a player that cannot change them: pitch range 0..0, rate range 100000..100000
      {2, 200, 0}, {2, 201, 0}, {2, 202, 100000}, {2, 203, 100000}, {2, 199, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(r.expected, CPL_media_getPlayerParameter(r.type, r.key)) << r.type << "/" << r.key;
}

TEST_F(MediaPort, RatePitchAndTempoReadAsNormal) {
  Bytes midi = shortMidi();
  int32_t h = CPL_media_createPlayer(2, midi.data(), static_cast<int32_t>(midi.size()));
  ASSERT_NE(0, h);
  struct Row {
    int32_t command, value, expected;
  } rows[] = {{100, 500, 0}, {101, 0, 0}, {102, 50000, 100000}, {103, 0, 100000}, {104, 60000, 120000}, {105, 0, 120000}};
  for (const Row& r : rows) EXPECT_EQ(r.expected, CPL_media_playerCommand(h, r.command, r.value, nullptr)) << r.command;
}

TEST_F(MediaPort, QueueHoldsAnEventForEveryLivePlayer) {
  Bytes midi = shortMidi();
  std::vector<int32_t> handles;
  for (int i = 0; i < 40; i++) {
    int32_t h = CPL_media_createPlayer(2, midi.data(), static_cast<int32_t>(midi.size()));
    ASSERT_NE(0, h);
    handles.push_back(h);
  }
  EXPECT_GE(CPL_media_queueEvents(), 40);
  // Nothing drains the queue here: every player's end must still fit.
  for (int32_t h : handles) EXPECT_EQ(1, MediaNative_postEvent(h, 3, 0)) << h;
}

TEST_F(MediaPort, PcmFormatsTheOutputCannotTakeDoNotOpen) {
  struct Row {
    int32_t channels, rate, bits;
    bool opens;
  } rows[] = {{1, 11025, 16, true}, {2, 44100, 8, true}, {0, 11025, 16, false}, {3, 11025, 16, false},
              {1, 0, 16, false},   {1, 11025, 12, false}, {1, 11025, 0, false}, {2, -5, 16, false}};
  for (const Row& r : rows) {
    int32_t h = CPL_media_createPlayer(3, nullptr, 0);
    ASSERT_NE(0, h);
    int32_t got = CPL_media_openPcm(h, r.channels, r.rate, r.bits, nullptr, 0);
    EXPECT_EQ(r.opens ? h : 0, got) << r.channels << "/" << r.rate << "/" << r.bits;
    CPL_media_playerCommand(h, 2, 0, nullptr);
  }
  EXPECT_EQ(0, CPL_media_openPcm(0, 1, 11025, 16, nullptr, 0));
}

TEST_F(MediaPort, BlockedWriteIsWokenByCloseAndDrainWaits) {
  int32_t h = CPL_media_createPlayer(3, nullptr, 0);
  ASSERT_NE(0, h);
  ASSERT_EQ(h, CPL_media_openPcm(h, 1, 11025, 16, nullptr, 0));
  std::vector<uint8_t> chunk(22050, 0);  // one second, held while stopped
  Waiter w;
  int32_t n = 0;
  int writes = 0;
  // Stopped, the voice holds two chunks and makes the writer of a third wait.
  while ((n = CPL_media_streamWrite(h, chunk.data(), static_cast<int32_t>(chunk.size()), 0, &w.context)) > 0) {
    ASSERT_LT(++writes, 10);
  }
  EXPECT_EQ(0, n);
  EXPECT_EQ(kAsynchWaitRequested, w.context.state);
  EXPECT_EQ(0, CPL_media_playerCommand(h, 2, 0, nullptr));
  EXPECT_TRUE(w.waitFor(1));
  // After close the write is refused rather than waiting again.
  w.context.state = kAsynchWoken;
  EXPECT_EQ(-1, CPL_media_streamWrite(h, chunk.data(), 10, 0, &w.context));
}

TEST_F(MediaPort, ShutdownAfterTheJavaSideTouchesNoWaiterLeftBlocked) {
  // The waiting thread's context lies in the ended Java side's heap: the end of the process
  // must not write into it. The last user's close, while the Java side lives, does wake.
  for (bool atProcessEnd : {true, false}) {
    SCOPED_TRACE(atProcessEnd ? "process end" : "last user's close");
    int32_t h = CPL_media_createPlayer(3, nullptr, 0);
    ASSERT_NE(0, h);
    ASSERT_EQ(h, CPL_media_openPcm(h, 1, 11025, 16, nullptr, 0));
    std::vector<uint8_t> chunk(22050, 0);
    Waiter w;
    int writes = 0;
    while (CPL_media_streamWrite(h, chunk.data(), static_cast<int32_t>(chunk.size()), 0, &w.context) > 0) {
      ASSERT_LT(++writes, 10);
    }
    ASSERT_EQ(kAsynchWaitRequested, w.context.state);
    if (atProcessEnd) {
      CPL_media_shutdown();
      EXPECT_EQ(0, w.wakes.load());
    } else {
      CPL_media_close();
      EXPECT_EQ(1, w.wakes.load());
    }
    CPL_media_open();
  }
}

TEST_F(MediaPort, DrainWaitsUntilThePlayedChunkEnds) {
  int32_t h = CPL_media_createPlayer(3, nullptr, 0);
  ASSERT_NE(0, h);
  std::vector<uint8_t> pcm(2205, 0);  // 100 ms
  ASSERT_EQ(h, CPL_media_openPcm(h, 1, 11025, 16, pcm.data(), static_cast<int32_t>(pcm.size())));
  ASSERT_EQ(0, CPL_media_playerCommand(h, 3, 0, nullptr));
  Waiter w;
  int32_t r = CPL_media_playerCommand(h, 12, 0, &w.context);
  EXPECT_EQ(0, r);
  EXPECT_EQ(kAsynchWaitRequested, w.context.state);
  EXPECT_TRUE(w.waitFor(1));
  w.context.state = kAsynchWoken;
  EXPECT_EQ(1, CPL_media_playerCommand(h, 12, 0, &w.context));
}

}  // namespace
