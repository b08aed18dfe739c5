// The main event-word ring and its post entry: capacity, signalling, registration, the
// shutdown word, concurrent producers, and the event-word encoders.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "zelk_events.h"
#include "zelk_eventword.h"
#include "zelk_vmport.h"
#include "wce/kernel.h"

namespace {

// Globals, because the port's callbacks are lambdas without captures; atomic, because producer
// threads post while the test thread reads.
std::atomic<int> gWakes{0};
std::atomic<int> gShutdowns{0};

// A Java NativeEventQueue as plain memory.
struct FakeQueue {
  int32_t ring[kEventRingSize] = {};
  // Equal indices mean an empty ring. One slot therefore stays unused, since a completely full
  // ring would look empty.
  int32_t write = 0, read = 0;
  uint8_t signalled = 0;
  uint32_t pending = 0;
  // The view points into this object, so the queue must stay in place for as long as the view is
  // used or registered.
  NativeEventQueueView view() { return {ring, &write, &read, &signalled, &pending}; }
};

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gWakes = 0;
    gShutdowns = 0;
    // Just the two callbacks that these tests count are filled in; the rest of the port stays
    // null.
    ZelkVmPort port{};
    port.wakeVm = [] { ++gWakes; };
    port.requestShutdown = [] { ++gShutdowns; };
    Zelk_setVmPort(&port);
  }
  void TearDown() override {
    // Several tests end with their queue still registered; dropping it here keeps that
    // registration out of the next test.
    OPL_os_unregisterEventQueue();
    Zelk_setVmPort(nullptr);
  }
};

TEST_F(EventsTest, TwoHundredFiftyFiveWordsFitTheNextIsDropped) {
  FakeQueue q;
  NativeEventQueueView v = q.view();
  // The words are 3, 19, 35 and so on up to 4067, all different from each other and from -1, which
  // the reader returns for an empty ring.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(Zelk_pushEventWord(&v, i * 16 + 3), 1) << i;
  EXPECT_EQ(Zelk_pushEventWord(&v, 99), 0) << "the 256th word is dropped";
  for (int i = 0; i < 255; ++i) ASSERT_EQ(Zelk_nextEventWord(&v), i * 16 + 3);
  EXPECT_EQ(Zelk_nextEventWord(&v), -1);
}

TEST_F(EventsTest, OnlyTheFirstWordIntoAnEmptyRingSignals) {
  FakeQueue q;
  NativeEventQueueView v = q.view();
  Zelk_pushEventWord(&v, 0x13);
  EXPECT_EQ(q.signalled, 1);
  EXPECT_EQ(q.pending, 1);
  q.signalled = q.pending = 0;  // the dispatcher woke and consumed the signal
  Zelk_pushEventWord(&v, 0x23);
  EXPECT_EQ(q.signalled, 0) << "the ring was not empty";
  EXPECT_EQ(q.pending, 0);
  // Two reads take out 0x13 and 0x23, so the next push meets an empty ring again and has to
  // signal.
  Zelk_nextEventWord(&v);
  Zelk_nextEventWord(&v);
  Zelk_pushEventWord(&v, 0x33);
  EXPECT_EQ(q.signalled, 1) << "empty again";
}

TEST_F(EventsTest, WordsAreIgnoredUntilAQueueIsRegistered) {
  FakeQueue q;
  NativeEventQueueView v = q.view();
  // With no queue registered the word goes nowhere: the ring's write index stays put and the VM is
  // not woken.
  OPL_os_postNativeEvent(0x13);
  EXPECT_EQ(q.write, 0);
  EXPECT_EQ(gWakes, 0);
  OPL_os_registerEventQueue(&v);
  OPL_os_postNativeEvent(0x13);
  EXPECT_EQ(Zelk_nextEventWord(&v), 0x13);
  EXPECT_EQ(gWakes, 1);
  OPL_os_unregisterEventQueue();
  // The view still works after unregistering, but a post no longer reaches its ring, so the read
  // below finds it empty.
  OPL_os_postNativeEvent(0x23);
  EXPECT_EQ(Zelk_nextEventWord(&v), -1);
}

TEST_F(EventsTest, ExitKeysBetweenTwoQueuesReachTheNextQueue) {
  // One Java side's queue goes (its side stops), the next registers its own: the exit keys
  // pressed in between are for the next side, the other words of that time for nobody.
  namespace ew = eventword;
  FakeQueue first, next;
  NativeEventQueueView v1 = first.view(), v2 = next.view();
  OPL_os_registerEventQueue(&v1);
  OPL_os_unregisterEventQueue();
  OPL_os_postNativeEvent(ew::keyPressed(ew::kExitKey));
  OPL_os_postNativeEvent(ew::keyReleased(ew::kExitKey));
  OPL_os_postNativeEvent(ew::keyReleased(-5));
  // Together with the release above, four exit releases are posted while no queue is registered.
  // Two of them are held; the press and the release of key -5 are not.
  for (int i = 0; i < 3; ++i) OPL_os_postNativeEvent(ew::keyReleased(ew::kExitKey));
  EXPECT_EQ(Zelk_nextEventWord(&v1), -1) << "the stopped side's queue gets nothing";
  // Cleared so that the count below covers the registration alone, which is expected to wake the
  // VM once for both held keys.
  gWakes = 0;
  OPL_os_registerEventQueue(&v2);
  EXPECT_EQ(Zelk_nextEventWord(&v2), ew::keyReleased(ew::kExitKey));
  EXPECT_EQ(Zelk_nextEventWord(&v2), ew::keyReleased(ew::kExitKey)) << "twice ends: two are kept";
  EXPECT_EQ(Zelk_nextEventWord(&v2), -1) << "no more than two; no press, no other key";
  EXPECT_EQ(next.signalled, 1) << "the dispatcher waiting on the new queue hears of them";
  EXPECT_EQ(gWakes, 1);
  OPL_os_unregisterEventQueue();
  // Registering the first queue again shows that the held keys were handed over and not copied:
  // none is left for it.
  OPL_os_registerEventQueue(&v1);
  EXPECT_EQ(Zelk_nextEventWord(&v1), -1) << "each held key is given once";
}

TEST_F(EventsTest, AStoppedSidesExitKeysGoBackToTheNativeSideForTheNextQueue) {
  // The stopping side's dispatcher took an exit key that is for the side that starts next (a
  // launch): pushed into its own queue once that is unregistered, the key is held as a native
  // producer's would be. Other words, and exit keys for queues never registered, stay Java's.
  namespace ew = eventword;
  FakeQueue stopped, other, next;
  NativeEventQueueView v1 = stopped.view(), v2 = next.view();
  OPL_os_registerEventQueue(&v1);
  OPL_os_unregisterEventQueue();
  // The three results differ: -1 leaves the word to the Java side, 1 means it was taken, and 0
  // means it was refused because two keys are held already.
  EXPECT_EQ(Zelk_pushEventWordIfRegistered(stopped.ring, ew::keyReleased(-5)), -1);
  // The ring named here was never registered, so even an exit key is handed back to Java.
  EXPECT_EQ(Zelk_pushEventWordIfRegistered(other.ring, ew::keyReleased(ew::kExitKey)), -1);
  EXPECT_EQ(Zelk_pushEventWordIfRegistered(stopped.ring, ew::keyReleased(ew::kExitKey)), 1);
  EXPECT_EQ(stopped.write, 0) << "held natively, not in the stopped ring";
  // A key held through the Java entry and one held through the native entry share the same limit
  // of two, so the next one is refused.
  OPL_os_postNativeEvent(ew::keyReleased(ew::kExitKey));
  EXPECT_EQ(Zelk_pushEventWordIfRegistered(stopped.ring, ew::keyReleased(ew::kExitKey)), 0)
      << "two are held";
  OPL_os_registerEventQueue(&v2);
  EXPECT_EQ(Zelk_nextEventWord(&v2), ew::keyReleased(ew::kExitKey));
  EXPECT_EQ(Zelk_nextEventWord(&v2), ew::keyReleased(ew::kExitKey));
  EXPECT_EQ(Zelk_nextEventWord(&v2), -1);
}

TEST_F(EventsTest, MinusOneRequestsShutdownAndIsNeverQueued) {
  FakeQueue q;
  NativeEventQueueView v = q.view();
  // -1 is what Zelk_nextEventWord returns for an empty ring, so it could not be told apart as a
  // queued word; it calls requestShutdown instead.
  OPL_os_postNativeEvent(-1);
  EXPECT_EQ(gShutdowns, 1) << "even before a queue exists";
  OPL_os_registerEventQueue(&v);
  OPL_os_postNativeEvent(-1);
  EXPECT_EQ(gShutdowns, 2);
  EXPECT_EQ(Zelk_nextEventWord(&v), -1) << "nothing queued";
}

TEST_F(EventsTest, FourProducersAndAReaderLoseNothing) {
  FakeQueue q;
  NativeEventQueueView v = q.view();
  OPL_os_registerEventQueue(&v);
  constexpr int kPerThread = 5000;
  std::atomic<int> received{0};
  // Next expected sequence number of each producer. The reader thread alone changes it, and the
  // test reads it after joining that thread, so it needs no lock.
  std::vector<int> next(4, 0);
  std::atomic<bool> ok{true};
  std::thread reader([&] {
    // The reader stops by count, so a lost word would leave it spinning here and the test would
    // hang instead of failing.
    while (received < 4 * kPerThread) {
      int32_t w = Zelk_nextEventWord(&v);
      if (w == -1) {
        std::this_thread::yield();
        continue;
      }
      // The low four bits hold the producer and the rest its sequence number: 0x52 is word 5 of
      // producer 2.
      int producer = w & 0xF, seq = static_cast<uint32_t>(w) >> 4;
      // Requiring the exact next number catches a lost, a repeated and a swapped word with one
      // comparison.
      if (next[producer]++ != seq) ok = false;
      ++received;
    }
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerThread; ++i) {
        // Only re-post when the ring was full: a retry must not duplicate.
        for (;;) {
          int32_t word = (i << 4) | p;
          int queued;
          {
            // The same path as OPL_os_postNativeEvent, with the result visible to the test.
            static std::mutex lock;
            // One mutex shared by all four producers, so the ring has a single writer at a time.
            // The reader does not take it, which leaves one writer and one reader running against
            // each other.
            std::lock_guard<std::mutex> g(lock);
            queued = Zelk_pushEventWord(&v, word);
          }
          if (queued) break;
          // Yields after the lock is released, so the other producers are not held up while the
          // reader makes room.
          std::this_thread::yield();
        }
      }
    });
  }
  for (std::thread& t : producers) t.join();
  reader.join();
  EXPECT_TRUE(ok.load()) << "per-producer order kept, no word lost or doubled";
  for (int p = 0; p < 4; ++p) EXPECT_EQ(next[p], kPerThread);
}

TEST_F(EventsTest, JavaPostersAndNativeProducersShareTheLock) {
  // A Java poster (Zelk_pushEventWordIfRegistered) and a producer thread (OPL_os_postNativeEvent)
  // write the registered ring at the same time; together they stay below its capacity, so
  // every word must arrive, each producer's in order.
  FakeQueue q;
  NativeEventQueueView v = q.view();
  OPL_os_registerEventQueue(&v);
  // Both sides together write 240 words a round, under the limit of 255, so a refused word cannot
  // be blamed on a full ring.
  constexpr int kWords = 120;
  for (int round = 0; round < 1000; ++round) {
    std::atomic<int> ready{0};
    // Each side counts itself in and spins until both have arrived, so the two loops overlap
    // instead of running one after the other.
    auto startTogether = [&ready] {
      ++ready;
      while (ready < 2) std::this_thread::yield();
    };
    std::thread native([&] {
      startTogether();
      for (int i = 0; i < kWords; ++i) OPL_os_postNativeEvent((i << 4) | 10);
    });
    int queued = 0;
    startTogether();
    // Each accepted word adds 1, so a single 0 or -1 makes the sum fall short of kWords.
    for (int i = 0; i < kWords; ++i) queued += Zelk_pushEventWordIfRegistered(q.ring, (i << 4) | 11);
    native.join();
    ASSERT_EQ(queued, kWords) << "round " << round;
    int next[16] = {};
    // Draining starts after the join, when nobody writes any more. The indices carry on from round
    // to round, 240 further each time, so the second round already wraps around the end of the
    // ring.
    for (int32_t w = Zelk_nextEventWord(&v); w != -1; w = Zelk_nextEventWord(&v)) {
      // The low four bits are 10 for the native thread and 11 for the Java side, and each has its
      // own running number.
      ASSERT_EQ(static_cast<uint32_t>(w) >> 4, static_cast<uint32_t>(next[w & 0xF]++)) << "round " << round;
    }
    ASSERT_EQ(next[10], kWords) << "round " << round;
    ASSERT_EQ(next[11], kWords) << "round " << round;
  }
}

TEST_F(EventsTest, JavaPushesIntoAQueueThatIsNotRegisteredAreLeftToJava) {
  FakeQueue registered, other;
  NativeEventQueueView v = registered.view();
  // -1 is not a failure: it tells the caller that the ring is not the registered one and nothing
  // was written to it.
  EXPECT_EQ(Zelk_pushEventWordIfRegistered(registered.ring, 0x13), -1) << "nothing registered";
  OPL_os_registerEventQueue(&v);
  EXPECT_EQ(Zelk_pushEventWordIfRegistered(other.ring, 0x13), -1);
  EXPECT_EQ(other.write, 0);
  EXPECT_EQ(Zelk_pushEventWordIfRegistered(registered.ring, 0x13), 1);
  EXPECT_EQ(Zelk_nextEventWord(&v), 0x13);
  OPL_os_unregisterEventQueue();
  EXPECT_EQ(Zelk_pushEventWordIfRegistered(registered.ring, 0x23), -1) << "unregistered";
  EXPECT_EQ(registered.write, 1);
}

TEST_F(EventsTest, IndicesOutsideTheRingDropWordsInsteadOfWritingElsewhere) {
  struct Case {
    int32_t write, read;
  } cases[] = {{kEventRingSize, 0}, {-1, 0}, {0, kEventRingSize}, {3, -5}};
  // Each case puts one index just past the end or below zero. The push must return 0 and leave the
  // write index and the signal flag alone.
  for (const Case& c : cases) {
    FakeQueue q;
    q.write = c.write;
    q.read = c.read;
    NativeEventQueueView v = q.view();
    OPL_os_registerEventQueue(&v);
    EXPECT_EQ(Zelk_pushEventWordIfRegistered(q.ring, 0x13), 0) << c.write << " " << c.read;
    EXPECT_EQ(q.write, c.write);
    EXPECT_EQ(q.signalled, 0);
    // With a valid read index the reader may go on, so its result is checked just for the cases
    // where the read index itself is out of range.
    if (c.read < 0 || c.read >= kEventRingSize) {
      EXPECT_EQ(Zelk_nextEventWord(&v), -1) << c.read;
    }
    OPL_os_unregisterEventQueue();
  }
}

TEST_F(EventsTest, PostsRacingUnregisterNeverTouchAnOldRing) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> producers;
  for (int p = 0; p < 3; ++p) {
    producers.emplace_back([&] {
      while (!stop) OPL_os_postNativeEvent(0x13);
    });
  }
  for (int i = 0; i < 500; ++i) {
    // On the heap, so that the ring's memory is really given back in each round while three
    // threads keep posting.
    auto* q = new FakeQueue;
    NativeEventQueueView v = q->view();
    OPL_os_registerEventQueue(&v);
    // Unregistering may not return while a post is still writing into the ring, because the queue
    // is deleted in the next statement.
    OPL_os_unregisterEventQueue();
    delete q;  // freed right after unregistering: ASan reports any late write
  }
  stop = true;
  for (std::thread& t : producers) t.join();
  EXPECT_EQ(OPL_os_hasEventQueue(), 0);
}

// The posting entries reach the main queue as the words Java's encoders give.
TEST_F(EventsTest, PostingEntriesQueueTheirWords) {
  FakeQueue q;
  NativeEventQueueView v = q.view();
  OPL_os_registerEventQueue(&v);
  // queued is the return value of the post and word is what the reader should get. A braced list
  // is evaluated from first to last, so all the posts are made while the table is built, in table
  // order, and the loop below reads them back in that order.
  struct Case {
    int32_t queued;
    int32_t word;
    const char* what;
  };
  const Case cases[] = {
      {Zelk_PostKeyPressed(-5), -77, "key -5 pressed: (code << 4) + 3"},
      {Zelk_PostKeyReleased(49), 49 * 16 + 4, "key '1' released"},
      {Zelk_PostPointerPressed(1, 10, 20), (10 << 19) | (20 << 6) | 0x11, "pointer 1 pressed"},
      {Zelk_PostPointerReleased(0, 239, 8191), (239 << 19) | (8191 << 6) | 2, "pointer released, 13-bit y"},
      {Zelk_PostPointerDragged(3, 0x2001), (3 << 19) | (1 << 6), "drag: y keeps 13 bits, type 0"},
      {Zelk_PostTaskEvent(2, 1, 0x12345), static_cast<int32_t>(0x21123458u), "task 2, sub-code 1"},
      {Zelk_PostSystemEvent(12, -8), -8 * 16 + 12, "backspace character"},
      {Zelk_PostSystemEvent(15, 7), 7 * 16 + 15, "type 15"},
      {Zelk_PostEvent(nullptr, 0x69), 0x69, "any word, queue argument unused"},
      {Zelk_PostEventToMainQueue(0x2069), 0x2069, "orientation"},
  };
  for (const Case& c : cases) {
    // Worked values: key -5 gives -5 * 16 + 3 = -77; a drag to y = 0x2001 keeps the low 13 bits,
    // so y is 1; task 2 with sub-code 1 and 0x12345 gives the hex digits 2, 1, 12345 and a final
    // 8.
    EXPECT_EQ(c.queued, 1) << c.what;
    EXPECT_EQ(Zelk_nextEventWord(&v), c.word) << c.what;
  }
  EXPECT_EQ(gWakes, 10) << "every post wakes the VM loop";
  EXPECT_EQ(Zelk_PostSystemEvent(9, 1), 0) << "types other than 10-15 are ignored";
  EXPECT_EQ(Zelk_PostSystemEvent(16, 1), 0);
  // Type 15 with value -1 would be -1 * 16 + 15 = -1, the same as the empty result, so the entry
  // refuses it although the type is in range.
  EXPECT_EQ(Zelk_PostSystemEvent(15, -1), 0) << "the word -1 is never queued";
  EXPECT_EQ(Zelk_PostEvent(nullptr, -1), 0);
  EXPECT_EQ(gShutdowns, 0) << "and does not ask for shutdown either";
  EXPECT_EQ(Zelk_nextEventWord(&v), -1);
}

TEST_F(EventsTest, PostsWithoutAQueueOrIntoAFullRingAreDropped) {
  // No queue is registered yet, so the entry reports 0 instead of holding the key for later.
  EXPECT_EQ(Zelk_PostKeyPressed(1), 0);
  FakeQueue q;
  NativeEventQueueView v = q.view();
  OPL_os_registerEventQueue(&v);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(Zelk_PostKeyPressed(i), 1);
  EXPECT_EQ(Zelk_PostKeyPressed(255), 0);
}

TEST_F(EventsTest, PushEventWordAppendsToTheGivenQueue) {
  FakeQueue main, other;
  NativeEventQueueView mv = main.view(), ov = other.view();
  OPL_os_registerEventQueue(&mv);
  // The queue argument counts here, unlike in Zelk_PostEvent: the word goes to the given queue
  // although another one is registered. A null queue and the word -1 both give 0.
  EXPECT_EQ(Zelk_PushEventWord(&ov, 0x43), 1);
  EXPECT_EQ(Zelk_PushEventWord(&ov, -1), 0);
  EXPECT_EQ(Zelk_PushEventWord(nullptr, 0x43), 0);
  EXPECT_EQ(Zelk_nextEventWord(&ov), 0x43);
  EXPECT_EQ(Zelk_nextEventWord(&ov), -1);
  EXPECT_EQ(Zelk_nextEventWord(&mv), -1) << "the main queue got nothing";
  EXPECT_EQ(other.signalled, 1);
}

// Key posts from four OS threads while a reader drains: every word arrives once, in each
// thread's order (a producer re-posts only what the full ring refused).
TEST_F(EventsTest, KeyPostsFromSeveralThreadsLoseNothing) {
  FakeQueue q;
  NativeEventQueueView v = q.view();
  OPL_os_registerEventQueue(&v);
  constexpr int kPerThread = 3000;
  std::vector<int> next(4, 0);
  std::atomic<bool> ok{true};
  std::thread reader([&] {
    // A plain local count is enough, as no other thread looks at it.
    for (int received = 0; received < 4 * kPerThread;) {
      int32_t w = Zelk_nextEventWord(&v);
      if (w == -1) {
        std::this_thread::yield();
        continue;
      }
      // Undoes the encoding. Word 5 of producer 2 has code 22 and is posted as 22 * 16 + 3 = 355;
      // here (355 - 3) / 16 = 22, then 22 & 3 = 2 and 22 >> 2 = 5.
      int32_t code = (w - 3) / 16;  // pressed key words: (code << 4) + 3
      int producer = code & 3, seq = code >> 2;
      if ((w & 0xF) != 3 || next[producer]++ != seq) ok = false;
      ++received;
    }
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    // The lambda needs just p: the posts find the registered queue themselves, and no test lock is
    // taken around them.
    producers.emplace_back([p] {
      for (int i = 0; i < kPerThread; ++i) {
        while (Zelk_PostKeyPressed((i << 2) | p) == 0) std::this_thread::yield();
      }
    });
  }
  for (std::thread& t : producers) t.join();
  reader.join();
  EXPECT_TRUE(ok.load());
  for (int p = 0; p < 4; ++p) EXPECT_EQ(next[p], kPerThread);
}

TEST(WakeEventTest, WithoutAWakerPostsSetTheNamedWakeUpEvent) {
  // This test does not use the fixture, so it clears the port itself; with no wakeVm callback, a
  // post falls back to the named event.
  Zelk_setVmPort(nullptr);
  FakeQueue q;
  NativeEventQueueView v = q.view();
  OPL_os_registerEventQueue(&v);
  // Opens the event of that name as an auto-reset event that starts unset. The error code checked
  // below tells an existing event from a new one.
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, u"zelkwakeup");
  ASSERT_NE(wake, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "registering created it";
  // A timeout of 0 just probes the event: registering has created it but not set it.
  EXPECT_EQ(WaitForSingleObject(wake, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  OPL_os_postNativeEvent(0x13);
  EXPECT_EQ(WaitForSingleObject(wake, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
  // The successful wait before this one reset the event, so a single post releases a single wait.
  EXPECT_EQ(WaitForSingleObject(wake, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "auto-reset";
  OPL_os_unregisterEventQueue();
  CloseHandle(wake);
}

TEST(EventWordTest, EncodersMatchTheWordLayout) {
  using namespace eventword;
  struct Case {
    const char* name;
    int32_t word;
    uint32_t expected;
  } cases[] = {
      {"key -5 pressed", keyPressed(-5), 0xFFFFFFB3u},
      {"key -5 released", keyReleased(-5), 0xFFFFFFB4u},
      {"key '#' pressed", keyPressed('#'), 0x233u},
      {"character 'a'", character('a'), 0x61Cu},
      {"backspace", character(-8), 0xFFFFFF8Cu},
      {"press 100,200", pointer(kPointerPressed, 100, 200), (100u << 19) + (200u << 6) + 1},
      {"drag keeps 13 bits of x", pointer(kPointerDragged, 0x2001, 5), (1u << 19) + (5u << 6)},
      {"release keeps 12 bits of y", pointer(kPointerReleased, 3, 0x1005), (3u << 19) + (5u << 6) + 2},
      {"x past the left edge", pointer(kPointerDragged, -1, 0), 0xFFF80000u},
      {"orientation 0", orientation(0), 0x69u},
      {"orientation 270", orientation(3), 0x3069u},
      {"task message", privateTaskMessage(2, 0x12345), (2u << 28) + (0x12345u << 4) + 8},
      {"task payload keeps 20 bits", privateTaskMessage(1, 0xFFF00001), (1u << 28) + (1u << 4) + 8},
  };
  // Compared as unsigned, so that negative words can be given in hex: -5 << 4 is 0xFFFFFFB0, and
  // adding 3 gives 0xFFFFFFB3. The encoder's release keeps 12 bits of y, so 0x1005 becomes 5,
  // whereas Zelk_PostPointerReleased above keeps 13 bits and passes 8191 whole.
  for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(c.word), c.expected) << c.name;
}

}  // namespace
