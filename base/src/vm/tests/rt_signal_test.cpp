// Signal events: a Java thread waits on a SignalEvent that another OS thread signals; the
// scheduler's scan wakes it within the VM loop's slice. Time-outs and a second waiter.
#include <gtest/gtest.h>

#include <pthread.h>

#include "rt_harness.h"
#include "signalevents.h"

using namespace rttest;
using zelk::SignalEvent;

namespace {

// Runs signal events through script threads. A test puts a new event in g_event, clears an
// outcome, starts a thread whose script blocks in waitForSignal, and drives the scheduler until
// the script has stored what it got in g_first or g_second. Scripts and tests share these
// variables, so they are set before the thread starts. The later tests have no waiter: one
// compares the signal entry points by the fields they leave in the event, the other checks the
// per-thread event and context word around a slice.
SignalEvent* g_event;
struct Outcome {
  bool signalled = false;
  bool error = false;
  // Stays -1 until the wait has returned, which tells a script that never came back from one that
  // returned at time 0.
  int64_t at = -1;
} g_first, g_second;

void waiter(JavaThread*) {
  g_first.signalled = zelk::waitForSignal(g_event, 0, &g_first.error);
  g_first.at = g_now;
}

void timedWaiter(JavaThread*) {
  // The limit is in the units of g_now, so the test can compare the time of return with 20000
  // directly.
  g_second.signalled = zelk::waitForSignal(g_event, 20000, &g_second.error);
  g_second.at = g_now;
}

void* signalFromAnotherThread(void*) {
  Zelk_SignalEventWithValue(g_event, 42);
  return nullptr;
}

TEST(SignalEvents, ASignalFromAnotherOsThreadWakesTheJavaWaiter) {
  setUpRuntime();
  g_event = zelk::newSignalEvent();
  g_first = Outcome();
  start(newScriptThread(waiter, 5));
  zelk::RtException failure;
  zelk::runJavaSlice(1, &failure);  // the waiter parks
  EXPECT_TRUE(zelk::hasSignalWaiters());
  pthread_t other;
  // Must come after the slice above: a signal sent before the waiter has parked would take the
  // path of an event already signalled, which the next test covers.
  ASSERT_EQ(pthread_create(&other, nullptr, signalFromAnotherThread, nullptr), 0);
  pthread_join(other, nullptr);
  // The signal leaves a pending mark and runs no Java itself; the waiter comes back in the next
  // slice.
  EXPECT_TRUE(zelk::signalEventsPending());
  zelk::runJavaSlice(1000, &failure);
  EXPECT_TRUE(g_first.signalled);
  EXPECT_FALSE(g_first.error);
  EXPECT_EQ(g_event->intValue, 42);
  EXPECT_EQ(g_event->signalled, 0) << "the wait consumes the signal";
  EXPECT_FALSE(zelk::hasSignalWaiters());
  EXPECT_EQ(zelk::activeCount(), 0);
}

TEST(SignalEvents, TimeOutsAndASecondWaiter) {
  setUpRuntime();
  g_event = zelk::newSignalEvent();
  g_first = Outcome();
  g_second = Outcome();
  // Priority 6 runs before 5, so the timed waiter takes the event's one waiting place and the
  // thread started next gets the error.
  start(newScriptThread(timedWaiter, 6));
  start(newScriptThread(waiter, 5));  // a second waiter on the same event
  runUntilDone(100);
  EXPECT_FALSE(g_second.signalled);
  EXPECT_GE(g_second.at, 20000);
  EXPECT_TRUE(g_first.error) << "one event, one waiter";
  // Signalled before the wait: returns at once.
  zelk::signalEvent(g_event);
  // Clears the error left by the refused wait. The signal is already stored in the event, so this
  // waiter needs nobody to wake it.
  g_first = Outcome();
  start(newScriptThread(waiter, 5));
  runUntilDone(10);
  EXPECT_TRUE(g_first.signalled);
}

// The signal entries and their twins store the same: the value (if any) and the flags.
TEST(SignalEvents, TwinFormsSignalLikeThePlainForms) {
  setUpRuntime();
  const struct {
    void (*signal)(SignalEvent*);
    int32_t value;
    const char* what;
  } table[] = {
      {[](SignalEvent* e) { Zelk_SignalEvent(e); }, 0, "plain"},
      {[](SignalEvent* e) { Zelk_SignalEventTwin(e); }, 0, "plain twin"},
      {[](SignalEvent* e) { Zelk_SignalEventWithValue(e, 7); }, 7, "value"},
      {[](SignalEvent* e) { Zelk_SignalEventWithValueTwin(e, 9); }, 9, "value twin"},
      {[](SignalEvent* e) { Zelk_SignalEventWithObject(e, 0x1234); }, 0, "object"},
      {[](SignalEvent* e) { Zelk_SignalEventWithObjectTwin(e, 0x5678); }, 0, "object twin"},
  };
  for (const auto& row : table) {
    // A fresh event per row, since nobody waits here and the flag and value of the last signal
    // would remain.
    SignalEvent* e = zelk::newSignalEvent();
    row.signal(e);
    EXPECT_EQ(e->signalled, 1) << row.what;
    EXPECT_EQ(e->intValue, row.value) << row.what;
    EXPECT_TRUE(zelk::signalEventsPending()) << row.what;
  }
  // The table compares intValue, which the object forms leave at 0, so their objectValue is
  // checked here with a different value for each form.
  SignalEvent* objects[2] = {zelk::newSignalEvent(), zelk::newSignalEvent()};
  Zelk_SignalEventWithObject(objects[0], 0x1234);
  Zelk_SignalEventWithObjectTwin(objects[1], 0x5678);
  EXPECT_EQ(objects[0]->objectValue, 0x1234u);
  EXPECT_EQ(objects[1]->objectValue, 0x5678u);
}

uint32_t g_childContext = 0;
void readContext(JavaThread*) { g_childContext = zelk::getThreadContext(); }

TEST(SignalEvents, TheVmLoopEntriesAndPerThreadState) {
  setUpRuntime();
  EXPECT_EQ(Zelk_GetThreadAsynchEvent(), nullptr) << "none before the first blocking call";
  SignalEvent* a = zelk::newSignalEvent();
  ASSERT_NE(a, nullptr);
  zelk::setCurrentAsynchEvent(zelk::addrOf(a));
  EXPECT_EQ(Zelk_GetThreadAsynchEvent(), a) << "the event handed over is the thread's";
  zelk::setThreadContext(0x1234);
  start(newScriptThread(readContext, 5));  // created after: inherits the context word
  Zelk_Tick();
  EXPECT_EQ(Zelk_sliceFlag, 1u);
  EXPECT_EQ(Zelk_RunSlice(5), 0x7fffffff);
  EXPECT_EQ(g_childContext, 0x1234u);
  EXPECT_EQ(zelk::ptr<uint32_t>(Zelk_currentRecord)[zelk::kRecFp], 0u);
}

}  // namespace
