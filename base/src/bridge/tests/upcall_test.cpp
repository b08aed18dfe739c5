// Upcall queues: the item forms as Java receives them, wrap-around, refused posts, priority
// order, concurrent producers, allocation failures during the drain and queues destroyed
// while other threads post.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "fake_java.h"
#include "zelk_upcall.h"

namespace {

// Creates queues for one test and destroys them at its end.
class UpcallTest : public ::testing::Test {
 protected:
  void SetUp() override { fake_ = &FakeJava::install(); }
  // The queues are destroyed while the fake's port is still installed; only then is the port
  // cleared.
  void TearDown() override {
    for (UpcallQueue* q : queues_) Zelk_destroyUpcallQueue(q);
    Zelk_setVmPort(nullptr);
  }
  // Each queue made here is recorded so that TearDown destroys it. The check is EXPECT because
  // gtest's ASSERT macros need a function that returns void.
  UpcallQueue* queue(int32_t capacity, int32_t priority = 0) {
    UpcallQueue* q = Zelk_createUpcallQueue(capacity, priority);
    EXPECT_NE(q, nullptr);
    queues_.push_back(q);
    return q;
  }
  FakeJava* fake_ = nullptr;
  std::vector<UpcallQueue*> queues_;
};

// The three 16-bit units have no terminating zero, so every post of them must pass its own length.
const uint16_t kAbc[] = {'a', 'b', 'c'};
const int32_t kInts[] = {7, -8, 9};

TEST_F(UpcallTest, EachItemFormArrivesAsJavaReceivesIt) {
  UpcallQueue* q = queue(64);
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers. What follows the
    // format string must match its letters: "I" and "s" take a pointer and a count, "i" and "a" a
    // single value.
    int (*post)(UpcallQueue*);
    const char* args;
  } cases[] = {
      {"no item", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, ""); }, "null"},
      {"one int", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "i", 3); }, "[3]"},
      {"empty int array", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "I", kInts, 0); }, "[]"},
      {"int array", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "I", kInts, 3); }, "[7,-8,9]"},
      {"odd string", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "s", kAbc, 3); }, "\"abc\""},
      {"even string", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "s", kAbc, 2); }, "\"ab\""},
      {"empty string", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "s", kAbc, 0); }, "\"\""},
      {"8-bit string", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "a", "E:\\card"); }, "\"E:\\card\""},
      {"two items", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "ia", 1, "x"); }, "{[1],\"x\"}"},
      {"unknown letter skipped", [](UpcallQueue* q) { return Zelk_postUpcall(q, -1, 111, 5, "iqi", 1, 2); }, "{[1],[2]}"},
  };
  for (const Case& c : cases) {
    // Emptying the list makes index 0 below the event of this case and not a leftover of the
    // previous one.
    fake_->delivered.clear();
    ASSERT_EQ(c.post(q), 1) << c.name;
    ASSERT_EQ(Zelk_upcallsPending(), 1) << c.name;
    ASSERT_EQ(Zelk_dispatchUpcalls(), 1) << c.name;
    ASSERT_EQ(fake_->delivered.size(), 1u) << c.name;
    // A single item arrives bare, several arrive inside braces, and an int counts as a one-element
    // array. For "iqi" with 1 and 2 the unknown letter consumes no argument, so the result is
    // {[1],[2]}.
    EXPECT_EQ(fake_->delivered[0].args, c.args) << c.name;
    EXPECT_EQ(fake_->delivered[0].kind, 111) << c.name;
    EXPECT_EQ(fake_->delivered[0].subtype, 5) << c.name;
    EXPECT_EQ(Zelk_upcallsPending(), 0) << c.name;
  }
  EXPECT_EQ(fake_->references, 0) << "every registered reference is dropped again";
}

TEST_F(UpcallTest, EventsWrapAroundTheEndOfTheRing) {
  // 13 words: every event of 4 + 2 + 1 + 2 words lands at a new offset, so items and string
  // data straddle the end of the ring in turn.
  UpcallQueue* q = queue(13);
  const uint16_t text[] = {'w', 'r', 'a'};
  // An event takes 9 words and 9 shares no factor with 13, so 13 rounds start at 13 different
  // offsets; 40 rounds go through all of them three times.
  for (int round = 0; round < 40; ++round) {
    fake_->delivered.clear();
    ASSERT_EQ(Zelk_postUpcall(q, round, 201, round % 7, "is", round * 3, text, 3), 1) << round;
    ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
    ASSERT_EQ(fake_->delivered.size(), 1u);
    EXPECT_EQ(fake_->delivered[0].target, round);
    EXPECT_EQ(fake_->delivered[0].subtype, round % 7);
    EXPECT_EQ(fake_->delivered[0].args, "{[" + std::to_string(round * 3) + "],\"wra\"}") << round;
  }
}

TEST_F(UpcallTest, APostThatDoesNotFitLeavesTheQueueAsItWas) {
  UpcallQueue* q = queue(16);
  ASSERT_EQ(Zelk_postUpcall(q, 1, 201, 1, "i", 42), 1);  // 6 words
  int32_t before = zelkUpcallFreeWords(q);
  // One word of the ring is never usable, and the event takes 4 words plus 2 for its int, which
  // leaves 9 of 16.
  EXPECT_EQ(before, 16 - 1 - 6);
  const int32_t many[8] = {};
  // 4 + 1 + 8 = 13 words > 9 free: refused, nothing kept.
  EXPECT_EQ(Zelk_postUpcall(q, 2, 201, 2, "I", many, 8), 0);
  EXPECT_EQ(zelkUpcallFreeWords(q), before);
  // Exactly the free words fit (4 + 1 + 4 = 9).
  EXPECT_EQ(Zelk_postUpcall(q, 3, 201, 3, "I", many, 4), 1);
  EXPECT_EQ(zelkUpcallFreeWords(q), 0);
  EXPECT_EQ(Zelk_postUpcall(q, 4, 201, 4, ""), 0) << "a full ring refuses even an empty event";
  // The result 1 is not a count of events: this one call delivers both queued events. Targets 1
  // and 3 in that order show that the refused post 2 left nothing behind.
  ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
  ASSERT_EQ(fake_->delivered.size(), 2u);
  EXPECT_EQ(fake_->delivered[0].target, 1);
  EXPECT_EQ(fake_->delivered[1].target, 3);
  EXPECT_EQ(fake_->delivered[1].args, "[0,0,0,0]");
}

TEST_F(UpcallTest, QueuesAreDrainedByPriorityNewestFirstAmongEquals) {
  UpcallQueue* media = queue(48, 10);
  UpcallQueue* ams = queue(1032, 0);
  UpcallQueue* ui = queue(2048, 0);  // same priority as ams, created later: drained first
  ASSERT_EQ(Zelk_postUpcall(media, -1, 301, 1, ""), 1);
  ASSERT_EQ(Zelk_postUpcall(ams, -1, 111, 1, ""), 1);
  ASSERT_EQ(Zelk_postUpcall(ui, -1, 501, 1, ""), 1);
  ASSERT_EQ(Zelk_postUpcall(ams, -1, 111, 2, ""), 1);
  // The lower number goes first, so media with priority 10 comes last although it was posted
  // first. Posting order holds only within a queue: the two ams events stay in sequence, while ui
  // overtakes the first of them.
  ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
  std::vector<std::pair<int, int>> order;
  for (const Delivered& d : fake_->delivered) order.push_back({d.kind, d.subtype});
  std::vector<std::pair<int, int>> expected = {{501, 1}, {111, 1}, {111, 2}, {301, 1}};
  EXPECT_EQ(order, expected);
}

TEST_F(UpcallTest, FourProducerThreadsLoseNothing) {
  UpcallQueue* q = queue(64);
  constexpr int kPerThread = 3000;
  std::atomic<int> started{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    // The producer's number is captured by value because the loop variable changes while the
    // thread runs. It is posted as the target, which lets the reader tell the producers apart.
    producers.emplace_back([&, p] {
      ++started;
      for (int i = 0; i < kPerThread; ++i) {
        while (!Zelk_postUpcall(q, p, 201, 0, "ii", i, i * 2)) std::this_thread::yield();
      }
    });
  }
  std::map<int, int> nextExpected;
  size_t seen = 0;
  // The list is never cleared here, so seen marks how far it has been checked. Events of different
  // producers may interleave freely, but each producer's own must arrive as 0, 1, 2 and so on; a
  // missing, repeated or swapped event breaks the comparison.
  while (seen < 4u * kPerThread) {
    ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
    for (; seen < fake_->delivered.size(); ++seen) {
      const Delivered& d = fake_->delivered[seen];
      int i = nextExpected[d.target]++;
      ASSERT_EQ(d.args, "{[" + std::to_string(i) + "],[" + std::to_string(i * 2) + "]}")
          << "producer " << d.target;
    }
  }
  for (std::thread& t : producers) t.join();
  for (int p = 0; p < 4; ++p) EXPECT_EQ(nextExpected[p], kPerThread);
  // The count is read after the joins, when all 12000 posts have returned. It is a lower bound, so
  // additional wakes do not fail the test.
  EXPECT_GE(fake_->wakes.load(), 4 * kPerThread) << "every committed post wakes the VM";
}

TEST_F(UpcallTest, AFailedAllocationKeepsTheEventForTheNextStep) {
  UpcallQueue* q = queue(64);
  struct Case {
    const char* format;
    int allocations;  // objects one delivery needs
  } cases[] = {{"i", 1}, {"ia", 3}};
  for (const Case& c : cases) {
    fake_->delivered.clear();
    ASSERT_EQ(Zelk_postUpcall(q, 9, 111, 4, c.format, 5, "url"), 1);
    // Budgets from 0 up to one less than needed make each allocation fail in turn: for "ia",
    // budget 2 lets two objects through and fails the third. The zero reference count then shows
    // that a half-built delivery gives back what it had registered.
    for (int budget = 0; budget < c.allocations; ++budget) {
      fake_->allocationsLeft = budget;
      EXPECT_EQ(Zelk_dispatchUpcalls(), 0) << c.format << " budget " << budget;
      EXPECT_TRUE(fake_->delivered.empty());
      EXPECT_EQ(Zelk_upcallsPending(), 1) << "the event stays queued";
      EXPECT_EQ(fake_->references, 0);
    }
    // A budget of -1 lifts the limit. Exactly one delivery must follow, so the failed attempts
    // neither lost nor duplicated the event.
    fake_->allocationsLeft = -1;
    EXPECT_EQ(Zelk_dispatchUpcalls(), 1);
    ASSERT_EQ(fake_->delivered.size(), 1u) << c.format;
    EXPECT_EQ(fake_->delivered[0].target, 9);
  }
}

TEST_F(UpcallTest, DestroyingQueuesWhileOthersPostIsSafe) {
  // These queues bypass the fixture's list, so the test must destroy each of them itself.
  std::atomic<UpcallQueue*> current{Zelk_createUpcallQueue(32, 0)};
  std::atomic<bool> stop{false};
  std::vector<std::thread> producers;
  for (int p = 0; p < 3; ++p) {
    producers.emplace_back([&] {
      while (!stop) Zelk_postUpcall(current.load(), 0, 111, 0, "ia", 1, "payload");
    });
  }
  for (int i = 0; i < 300; ++i) {
    UpcallQueue* fresh = Zelk_createUpcallQueue(32, 0);
    // The new queue is published before the old one is destroyed, but a producer may have loaded
    // the old pointer just before the exchange and still post to it during or after the
    // destruction. That overlap is what the loop provokes.
    UpcallQueue* old = current.exchange(fresh);
    Zelk_dispatchUpcalls();
    Zelk_destroyUpcallQueue(old);
  }
  stop = true;
  for (std::thread& t : producers) t.join();
  EXPECT_EQ(Zelk_postUpcall(current.load(), 0, 111, 0, ""), 1);
  UpcallQueue* last = current.load();
  Zelk_destroyUpcallQueue(last);
  EXPECT_EQ(Zelk_postUpcall(last, 0, 111, 0, ""), 0) << "a destroyed queue refuses posts";
  // The event accepted just above was never dispatched, so zero here means that destroying a queue
  // also discards its pending events.
  EXPECT_EQ(Zelk_upcallsPending(), 0);
}

}  // namespace
