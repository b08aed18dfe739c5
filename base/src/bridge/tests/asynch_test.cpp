// Blocking natives and native timers under a controlled clock: time-out, wake-up from
// another OS thread, expiry, unlinking, the time to the next deadline, and named waiters.
#include <gtest/gtest.h>

#include <thread>

#include "fake_java.h"
#include "zelk_asynch.h"

namespace {

// Byte index into signalEvent. It has to be the byte that the fake's signal() stores to through
// SIGNAL_EVENT_SIGNALLED, or step() would not see a wake.
constexpr int kSignalledFlag = 21;

// The Java caller's side of a blocking native on the VM thread: the loop condition every
// blocking call is written in, with waits resolved against the test's clock.
class JavaCaller {
 public:
  JavaCaller(FakeJava& fake, FakeObject* thread) : fake_(fake), thread_(thread) {
    // The context gets the address of the array object, not of its first data byte;
    // Zelk_asynchScratch is expected to add ARRAY_DATA on top, as the timer scratch test checks.
    context()->scratch = reinterpret_cast<uintptr_t>(thread->scratchArray);
  }
  AsynchContext* context() {
    // The context lives inside the thread object's own signalEvent bytes, so its state outlasts
    // this caller object.
    return reinterpret_cast<AsynchContext*>(thread_->signalEvent + kSignalEventAsynchOffset);
  }
  // Acquire pairs with the release store in the fake's signal(), so whatever the waking thread
  // wrote before signalling is visible once the flag reads as set.
  bool signalled() { return __atomic_load_n(thread_->signalEvent + kSignalledFlag, __ATOMIC_ACQUIRE) != 0; }
  // One evaluation of the loop condition; `parked` is set when the thread stays blocked.
  bool step(bool* parked = nullptr) {
    AsynchContext* c = context();
    // A native finds its context through the port's threadAsynchEvent, so this thread has to be
    // current before the loop body runs.
    fake_.currentThreadEvent = thread_;
    c->wakeHook = nullptr;
    if (parked) *parked = false;
    switch (c->state) {
      case kAsynchIdle:
        c->state = kAsynchFirstCall;
        // Dropping an old signal here, before the native can hand out its context, means a
        // leftover wake cannot end the new wait, while one that arrives right after the native's
        // first call is kept.
        thread_->signalEvent[kSignalledFlag] = 0;
        c->timeout = 0;
        return true;
      case kAsynchWaitRequested:
        if (!signalled()) {
          // A timeout of 0 means no limit. The state stays kAsynchWaitRequested, which is how
          // call() recognises a parked thread.
          if (c->timeout == 0) {
            if (parked) *parked = true;
            return true;  // still waiting; the test calls step again later
          }
          // Nothing really sleeps: the clock jumps over the whole wait. With now at 1000000 and a
          // timeout of 50 it becomes 1000050, and without a signal the state turns to timed out.
          fake_.now += c->timeout;
        }
        c->timeout = 0;
        // The flag decides between woken and timed out, so it must be read before the next line
        // clears it.
        c->state = signalled() ? kAsynchWoken : kAsynchTimedOut;
        thread_->signalEvent[kSignalledFlag] = 0;
        return true;
      // The native asked for another round without waiting, so it is called again at once and sees
      // the woken state.
      case kAsynchCallAgain:
        c->state = kAsynchWoken;
        return true;
      // The native left its state as it was given, so its result is final. The context returns to
      // idle for the next call, the cleanup runs, and false ends the loop.
      default:
        c->state = kAsynchIdle;
        Zelk_runAsynchCleanup(thread_->signalEvent);
        return false;
    }
  }
  // Runs `native` in the loop until its result is final.
  template <typename F>
  int32_t call(F native, int maxSteps = 10) {
    // Holds the latest native result. maxSteps bounds the loop, so a native that nobody wakes
    // makes the test fail instead of hang; the result is then still kAsynchWouldBlock.
    int32_t result = 0;
    for (int i = 0; i < maxSteps && step(); ++i) {
      if (context()->state == kAsynchWaitRequested) continue;  // parked, not called
      result = native();
    }
    return result;
  }

 private:
  FakeJava& fake_;
  FakeObject* thread_;
};

// A producer on another OS thread that a native waits for.
struct Producer {
  std::atomic<AsynchContext*> waiter{nullptr};
  // -1 stands for "nothing produced yet"; the native takes a value of 0 or more as ready.
  std::atomic<int32_t> value{-1};
  int cleanups = 0;
};
// The cleanup hook is a lambda without captures, so it reaches the producer through this global,
// which SetUp points at the fixture's own.
Producer* gProducer = nullptr;

// A blocking native: returns the producer's value, waiting up to `timeout` ms; -1 on time-out.
int32_t readValueNative(int32_t timeout) {
  AsynchContext* c = Zelk_currentAsynchContext();
  auto* scratch = static_cast<int32_t*>(Zelk_asynchScratch(c));
  switch (c->state) {
    case kAsynchFirstCall:
      // A value that is already there is returned with the state untouched, so the loop's next
      // step ends the call; no hook has been set on this path.
      if (gProducer->value >= 0) return gProducer->value;
      scratch[0] = 0x5EED;  // kept across the calls
      gProducer->waiter = c;
      c->timeout = timeout;
      c->cleanupHook = [](AsynchContext*) { ++gProducer->cleanups; };
      c->state = kAsynchWaitRequested;
      return kAsynchWouldBlock;
    case kAsynchWoken:
      // -3 tells a lost scratch value apart from the -1 of a time-out.
      return scratch[0] == 0x5EED ? gProducer->value.load() : -3;
    default:
      return -1;
  }
}

class AsynchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = &FakeJava::install();
    thread_ = fake_->make(FakeObject::kSignalEvent);
    gProducer = &producer_;
  }
  void TearDown() override { Zelk_setVmPort(nullptr); }
  FakeJava* fake_ = nullptr;
  FakeObject* thread_ = nullptr;
  Producer producer_;
};

TEST_F(AsynchTest, ABlockingNativeIsWokenFromAnotherThread) {
  JavaCaller caller(*fake_, thread_);
  std::thread producer;
  int32_t result = caller.call([&] {
    int32_t r = readValueNative(0);
    if (r == kAsynchWouldBlock) {
      producer = std::thread([&] {
        producer_.value = 77;
        Zelk_wakeAsynch(producer_.waiter);
      });
      // Joining inside the native makes the order certain: the wake has arrived before the loop
      // evaluates its condition again. With timeout 0, a lost signal would leave the caller parked
      // until the step limit.
      producer.join();
    }
    return r;
  });
  EXPECT_EQ(result, 77);
  EXPECT_EQ(fake_->signals, 1);
  EXPECT_GE(fake_->wakes, 1) << "the VM loop is woken too";
  EXPECT_EQ(producer_.cleanups, 1) << "cleanup runs once when the result is final";
  EXPECT_EQ(caller.context()->state, kAsynchIdle);
  EXPECT_EQ(caller.context()->cleanupHook, nullptr);
}

TEST_F(AsynchTest, ABlockingNativeTimesOut) {
  JavaCaller caller(*fake_, thread_);
  int64_t start = fake_->now;
  // Three steps: the first call asks to wait, the second moves the clock by 50 and the native
  // returns -1, the third runs the cleanup and ends the loop.
  EXPECT_EQ(caller.call([] { return readValueNative(50); }), -1);
  EXPECT_EQ(fake_->now - start, 50);
  EXPECT_EQ(producer_.cleanups, 1);
}

TEST_F(AsynchTest, WithoutTimeoutTheThreadStaysParkedUntilWoken) {
  JavaCaller caller(*fake_, thread_);
  // The loop is driven by hand here, because call() would use up its step limit on a parked
  // thread.
  ASSERT_TRUE(caller.step());
  ASSERT_EQ(readValueNative(0), kAsynchWouldBlock);
  bool parked = false;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(caller.step(&parked));
    EXPECT_TRUE(parked);
  }
  producer_.value = 5;
  Zelk_wakeAsynch(producer_.waiter);
  ASSERT_TRUE(caller.step(&parked));
  EXPECT_FALSE(parked);
  EXPECT_EQ(caller.context()->state, kAsynchWoken);
  EXPECT_EQ(readValueNative(0), 5);
  EXPECT_FALSE(caller.step());
}

// A timer that sleeps `period` ms per round and records the state it was called in.
struct Sleeper {
  int period;
  std::vector<int32_t> states;
  int rounds;
};
int32_t sleeperCallback(NativeTimer*, void* user) {
  auto* s = static_cast<Sleeper*>(user);
  AsynchContext* c = Zelk_currentAsynchContext();
  s->states.push_back(static_cast<int32_t>(c->state));
  // A nonzero return ends the timer. The counter drops on each call, so rounds = 3 gives two
  // sleeps and a final third call.
  if (--s->rounds == 0) return 1;
  c->timeout = s->period;
  c->state = kAsynchWaitRequested;
  return 0;
}

TEST_F(AsynchTest, TimersExpireAndReportTheNearestDeadline) {
  NativeTimer a{}, b{};
  Sleeper sa{50, {}, 3}, sb{120, {}, 2};
  // Due times from the start: a at 50, 100, b at 120. The passes run at 0, 20, 50, 100 and 120,
  // and each result is the distance to the nearest due time left, such as 120 - 100 = 20.
  Zelk_addTimer(&a, sleeperCallback, &sa);
  Zelk_addTimer(&b, sleeperCallback, &sb);
  EXPECT_EQ(Zelk_runTimers(), 50) << "timeouts set in this pass already count";
  fake_->now += 20;
  EXPECT_EQ(Zelk_runTimers(), 30);
  EXPECT_EQ(sa.states.size(), 1u) << "a waiting timer is skipped";
  fake_->now += 30;
  EXPECT_EQ(Zelk_runTimers(), 50) << "a expired and slept again; b is due in 70";
  fake_->now += 50;
  EXPECT_EQ(Zelk_runTimers(), 20) << "a ran its last round and is unlinked";
  fake_->now += 20;
  EXPECT_EQ(Zelk_runTimers(), 0x7FFFFFFF) << "nothing left";
  EXPECT_EQ(sa.states, (std::vector<int32_t>{kAsynchFirstCall, kAsynchTimedOut, kAsynchTimedOut}));
  EXPECT_EQ(sb.states, (std::vector<int32_t>{kAsynchFirstCall, kAsynchTimedOut}));
}

TEST_F(AsynchTest, AWokenTimerRunsAtOnceInStateWoken) {
  NativeTimer t{};
  Sleeper s{1000, {}, 5};
  AsynchContext* c = Zelk_addTimer(&t, sleeperCallback, &s);
  EXPECT_EQ(Zelk_runTimers(), 1000);
  std::thread([c] { Zelk_wakeAsynch(c); }).join();
  EXPECT_EQ(fake_->signals, 0) << "a timer is woken by its flag, not a signal";
  EXPECT_GE(fake_->wakes, 1);
  // Only 10 of the 1000 ms pass, so the second call can come from the wake alone and not from
  // expiry.
  fake_->now += 10;
  Zelk_runTimers();
  EXPECT_EQ(s.states.back(), kAsynchWoken);
  // A wake that arrives while the pass runs makes the loop go round without sleeping.
  NativeTimer w{};
  // The user pointer is the context of the other timer, t, so this callback wakes t from inside
  // the pass; the pass then reports 0 ms to the next deadline.
  Zelk_addTimer(&w, [](NativeTimer*, void* ctx) -> int32_t {
    Zelk_wakeAsynch(static_cast<AsynchContext*>(ctx));
    return 1;
  }, c);
  EXPECT_EQ(Zelk_runTimers(), 0);
  // t still has rounds left and lives on this stack frame, so it must leave the list before the
  // test returns.
  Zelk_removeTimer(&t);
}

TEST_F(AsynchTest, TimerScratchAndContextBelongToTheRunningTimer) {
  JavaCaller caller(*fake_, thread_);
  fake_->currentThreadEvent = thread_;
  NativeTimer t{};
  struct Seen {
    AsynchContext* context;
    void* scratch;
    int calls;
  } seen{nullptr, nullptr, 0};
  Zelk_addTimer(&t, [](NativeTimer* timer, void* user) -> int32_t {
    auto* s = static_cast<Seen*>(user);
    s->context = Zelk_currentAsynchContext();
    s->scratch = Zelk_asynchScratch(s->context);
    ++static_cast<uint8_t*>(s->scratch)[127];
    // Gives 0 on the first call and 1 on the second. Since the state is not set to a wait, the
    // timer runs again in the very next pass and is unlinked there.
    return ++s->calls == 2;
  }, &seen);
  Zelk_runTimers();
  EXPECT_EQ(seen.context, &t.context);
  EXPECT_EQ(seen.scratch, t.scratch);
  EXPECT_EQ(Zelk_currentAsynchContext(), caller.context()) << "outside a timer: the thread's";
  EXPECT_EQ(Zelk_asynchScratch(caller.context()), thread_->scratchArray + zelk::layout::ARRAY_DATA);
  Zelk_runTimers();
  EXPECT_EQ(t.scratch[127], 2) << "the inline scratch keeps its bytes across passes";
  EXPECT_FALSE(t.linked);
}

TEST_F(AsynchTest, NamedWaitersQueueBehindTheOwnerAndWakeInOrder) {
  FakeObject* owner = thread_;
  FakeObject* second = fake_->make(FakeObject::kSignalEvent);
  FakeObject* third = fake_->make(FakeObject::kSignalEvent);
  NamedWaiter* list = nullptr;
  const uint16_t name[] = {'r', 's'};
  // Waiters are identified by the current thread's event, so switching it lets one OS thread play
  // several Java threads.
  auto as = [&](FakeObject* t) { fake_->currentThreadEvent = t; };
  as(owner);
  EXPECT_EQ(Zelk_addNamedWaiter(&list, name, 2, 7), 1);
  as(second);
  EXPECT_EQ(Zelk_addNamedWaiter(&list, name, 2, 7), 0);
  as(third);
  EXPECT_EQ(Zelk_addNamedWaiter(&list, name, 2, 7), 0);
  // The length is part of the match: with length 1 the name is just "r", so third becomes the
  // owner of a new entry although it is queued on "rs".
  EXPECT_EQ(Zelk_addNamedWaiter(&list, name, 1, 7), 1) << "another name is another entry";
  as(owner);
  EXPECT_EQ(Zelk_addNamedWaiter(&list, name, 2, 7), 1) << "the owner asking again";
  // The entry gets the value 99, and the wake below finds it by that value. The owner itself is
  // not signalled, just the two threads queued behind it, in the order they came.
  Zelk_setNamedWaiterValue(&list, name, 2, 99);
  Zelk_wakeNamedWaiters(&list, 99, 7);
  std::vector<JRef> expected = {second->signalEvent, third->signalEvent};
  EXPECT_EQ(fake_->signalOrder, expected);
  as(second);
  EXPECT_EQ(Zelk_addNamedWaiter(&list, name, 2, 7), 1) << "the entry was freed";
  // Twelve queued waiters make the waiter array grow past its first ten places.
  std::vector<FakeObject*> many;
  // second owns the fresh entry by now, so all twelve get 0 and queue behind it.
  for (int i = 0; i < 12; ++i) {
    many.push_back(fake_->make(FakeObject::kSignalEvent));
    as(many.back());
    EXPECT_EQ(Zelk_addNamedWaiter(&list, name, 2, 7), 0);
  }
  fake_->signalOrder.clear();
  // No value has been set on the fresh entry, so it is found under 0.
  Zelk_wakeNamedWaiters(&list, 0, 7);
  ASSERT_EQ(fake_->signalOrder.size(), 12u);
  EXPECT_EQ(fake_->signalOrder[11], many[11]->signalEvent);
  // Empties what is left, such as the entry for "r": each round gives an entry the value 1 and
  // wakes it by the head's own id, and the loop ends when the list is empty.
  while (list) {
    Zelk_setNamedWaiterValue(&list, nullptr, 0, 1);  // an empty name matches any entry
    Zelk_wakeNamedWaiters(&list, 1, list->id);
  }
}

}  // namespace
