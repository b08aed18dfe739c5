// Green threads and monitors under qemu, driven by hand-written ARM methods: ping-pong through
// a monitor, priority order and FIFO within a priority, round robin at yield points, the wait
// scenarios with time-outs and interrupts, priority inheritance, join, uncaught exceptions and
// Java run from an upcall on the VM thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "exceptions.h"
#include "monitors.h"
#include "rt_harness.h"
#include "zelk_slice.h"

using namespace rttest;
using zelk::Addr;
using zelk::ThreadRecord;

namespace {

// Drives the scheduler and monitors through complete runs: tests reset the runtime, build threads
// from ARM fixtures or from C++ script functions, start them and call runUntilDone, then check the
// log string, the recorded times and the records left behind. Scripts and tests share file-level
// variables such as g_lock, g_scenario and g_outcome, which must be set before the threads that
// read them run. Time is read from g_now, a variable that a script can also move, so the bounds
// are exact figures in microseconds. The last tests hand the release functions a marking made by
// hand and check which records and monitors survive.
ThreadRecord* logThread(char id, int32_t priority) {
  JavaThread* o = nullptr;
  ThreadRecord* t = newThread(fx_logRun, priority, &o);
  o->field16 = id;
  return t;
}

TEST(GreenThreads, TwoAndThreeThreadsPingPongThroughAMonitor) {
  for (int n : {2, 3}) {
    setUpRuntime();
    JavaObject* lock = newObject();
    for (int i = 0; i < n; ++i) {
      JavaThread* o = nullptr;
      ThreadRecord* t = newThread(fx_pingPongRun, 5, &o);
      o->field12 = zelk::addrOf(lock);
      o->field16 = 'A' + i;
      // Three rounds per thread: two threads give ABABAB, three give ABCABCABC, so a turn taken
      // out of order shows up in the log.
      o->field20 = 3;
      start(t);
    }
    runUntilDone();
    EXPECT_EQ(g_log, n == 2 ? "ABABAB" : "ABCABCABC");
    EXPECT_EQ(zelk::activeCount(), 0);
    // The monitor is dereferenced without a null check because the waits have inflated the lock;
    // it stays attached to the object after the last exit, with no owner.
    EXPECT_EQ(zelk::getMonitor(zelk::addrOf(lock), false)->owner, nullptr);
  }
}

// An exit asked for after the last slice of a run (by a finalizer at the end of the Java
// side) must not end the next run at its first slice.
TEST(GreenThreads, ANewRunStartsWithoutTheLastRunsExitRequest) {
  setUpRuntime();
  zelk::requestVmExit();
  // This second set-up has to drop the request made just above. If it survived, the next xIterate
  // would report kSliceExited and 'A' would not be logged.
  setUpRuntime();
  start(logThread('A', 5));
  EXPECT_NE(zelk::xIterate(1), kSliceExited) << "the slice ran instead of reporting an exit";
  EXPECT_EQ(g_log, "A");
  zelk::requestVmExit();
  EXPECT_EQ(zelk::xIterate(1), kSliceExited) << "an exit asked for in this run still ends it";
}

TEST(GreenThreads, HigherPriorityFirstAndFifoWithinAPriority) {
  setUpRuntime();
  start(logThread('A', 5));
  start(logThread('B', 5));
  // Started third but logged first: priority 10 goes ahead of the 5s, which then run in start
  // order as A, B, D, and E at 1 comes last.
  start(logThread('C', 10));
  start(logThread('D', 5));
  start(logThread('E', 1));
  runUntilDone();
  EXPECT_EQ(g_log, "CABDE");
}

TEST(GreenThreads, EqualPrioritiesTakeTurnsAfterTenReschedules) {
  setUpRuntime();
  for (char id : {'A', 'B'}) {
    JavaThread* o = nullptr;
    ThreadRecord* t = newThread(fx_spinRun, 5, &o);
    o->field16 = id;
    o->field20 = 15;
    start(t);
  }
  runUntilDone();
  // Each thread logs 15 letters. A keeps the processor for 11 of them, B then gets its own 11, and
  // the 4 left to each follow in the same order: 11 + 11 + 4 + 4 = 30.
  EXPECT_EQ(g_log, std::string(11, 'A') + std::string(11, 'B') + "AAAABBBB");
  EXPECT_EQ(g_failures, 0) << "r0-r3 must survive the preemption entry";
  EXPECT_GE(zelk::preemptionCount(), 28u);
}

// The wait scenarios: a waiter on monitor L, and a second thread acting on it.
struct WaitScenario {
  const char* name;
  int64_t timeout;           // of the wait, microseconds (0: none)
  bool selfInterrupt;        // the waiter's flag is set before it waits
  void (*other)(JavaThread*);
  // Both bounds are inclusive and compared with g_now. The rows allow 1000 microseconds of slack,
  // except the one that must return at once, with 0 for both.
  int64_t earliest, latest;  // when the wait must return
  bool interrupted;          // what the waiter must see
};

// Shared by the wait, inheritance and upcall tests, each of which stores a new object here before
// starting its threads.
JavaObject* g_lock;
ThreadRecord* g_waiter;
struct WaitOutcome {
  // -1 lies below the earliest bound of every row, so a waiter that never returned fails the time
  // check even though status starts as Count, the value that means no exception.
  int64_t returnedAt = -1;
  bool interrupted = false;
  bool owned = false;
  zelk::RtException status = zelk::RtException::Count;
} g_outcome;
// Points into the table local to the test. That holds because runUntilDone finishes the scripts
// before the loop moves on.
const WaitScenario* g_scenario;

void waiterScript(JavaThread*) {
  Addr l = zelk::addrOf(g_lock);
  zelk::monitorEnterObject(l);
  if (g_scenario->selfInterrupt) zelk::interruptThread(zelk::currentThread());
  bool early = false;
  // An interrupt is not an exception at this level: the status stays Count, and the interrupt
  // shows either in early or in the thread's flag. objectWait, by contrast, returns Interrupted.
  g_outcome.status = zelk::waitOnMonitor(zelk::getMonitor(l, true), g_scenario->timeout, true,
                                         &early);
  g_outcome.returnedAt = g_now;
  // Time and ownership must be read before the exit below, since what counts is that the wait
  // itself came back holding the lock.
  g_outcome.owned = zelk::ownsMonitor(l);
  // Joins the two ways an interrupt can show. When early is set, takeInterrupt is not called.
  g_outcome.interrupted = early || zelk::takeInterrupt();
  zelk::monitorExitObject(l);
}

void notifyAfter10(JavaThread*) {
  // Leaves the waiter time to be parked, so the notify at 10000 finds somebody to wake.
  zelk::sleepCurrent(10000);
  Addr l = zelk::addrOf(g_lock);
  zelk::monitorEnterObject(l);
  zelk::notifyMonitor(zelk::getMonitor(l, true));
  // The notified waiter still needs the lock, so its wait can return only after this exit.
  zelk::monitorExitObject(l);
}

void interruptAfter10(JavaThread*) {
  zelk::sleepCurrent(10000);
  zelk::interruptThread(g_waiter);
}

// Notifies at 10000, interrupts at 15000 and lets go at 30000. The waiter has left the wait by
// then but not regained the lock, so it must return between 30000 and 31000, with the interrupt
// still visible.
void notifyInterruptAndHold(JavaThread*) {
  zelk::sleepCurrent(10000);
  Addr l = zelk::addrOf(g_lock);
  zelk::monitorEnterObject(l);
  zelk::notifyMonitor(zelk::getMonitor(l, true));
  zelk::sleepCurrent(5000);  // the waiter now queues to re-enter
  zelk::interruptThread(g_waiter);
  zelk::sleepCurrent(15000);  // still the owner
  zelk::monitorExitObject(l);
}

void holdFor50(JavaThread*) {
  Addr l = zelk::addrOf(g_lock);
  // Free to enter because the waiter gave the lock up when it began to wait. The time-out at 10000
  // then finds the lock taken, and the wait returns only when it is released at 50000.
  zelk::monitorEnterObject(l);
  zelk::sleepCurrent(50000);
  zelk::monitorExitObject(l);
}

// Used where the second thread must not influence the outcome, and as the body of a thread that is
// never started.
void nothing(JavaThread*) {}

TEST(Monitors, WaitScenarios) {
  const WaitScenario table[] = {
      {"notify ends the wait", 1000000, false, notifyAfter10, 10000, 11000, false},
      {"time-out ends the wait", 50000, false, nothing, 50000, 51000, false},
      {"interrupt ends the wait", 0, false, interruptAfter10, 10000, 11000, true},
      {"interrupt during re-entry waits for the owner", 0, false, notifyInterruptAndHold, 30000,
       31000, true},
      {"time-out while another thread holds the monitor", 10000, false, holdFor50, 50000, 51000,
       false},
      {"an interrupt flag set before the wait returns at once", 1000000, true, nothing, 0, 0,
       true},
  };
  for (const WaitScenario& s : table) {
    // A new runtime for each row puts the clock back to 0, so the bounds can be absolute times.
    setUpRuntime();
    g_lock = newObject();
    g_scenario = &s;
    g_outcome = WaitOutcome();
    // At 6 against 5 the waiter runs first and is inside its wait before the other script touches
    // the lock.
    g_waiter = newScriptThread(waiterScript, 6);
    start(g_waiter);
    start(newScriptThread(s.other, 5));
    runUntilDone();
    EXPECT_EQ(g_outcome.status, zelk::RtException::Count) << s.name;
    EXPECT_GE(g_outcome.returnedAt, s.earliest) << s.name;
    EXPECT_LE(g_outcome.returnedAt, s.latest) << s.name;
    EXPECT_TRUE(g_outcome.owned) << s.name << ": the waiter must own the monitor again";
    EXPECT_EQ(g_outcome.interrupted, s.interrupted) << s.name;
    EXPECT_EQ(zelk::activeCount(), 0) << s.name;
  }
}

TEST(Monitors, MisuseIsAnIllegalMonitorState) {
  setUpRuntime();
  JavaObject* o = newObject();
  Addr a = zelk::addrOf(o);
  EXPECT_EQ(zelk::monitorExitObject(a), zelk::RtException::IllegalMonitorState);
  // Creates the monitor without entering it, so the wait and notify below fail for want of
  // ownership, not for want of a monitor.
  zelk::Monitor* m = zelk::getMonitor(a, true);
  bool early = false;
  EXPECT_EQ(zelk::waitOnMonitor(m, 0, true, &early), zelk::RtException::IllegalMonitorState);
  EXPECT_EQ(zelk::notifyMonitor(m), zelk::RtException::IllegalMonitorState);
  // Address 0 is Java's null and is answered with an exception kind instead of being read.
  EXPECT_EQ(zelk::monitorEnterObject(0), zelk::RtException::NullPointer);
}

TEST(Monitors, ThinLockInflatesOnReentryAndFreesAfterTwoExits) {
  setUpRuntime();
  JavaObject* o = newObject();
  Addr a = zelk::addrOf(o);
  // RtException::Count is the result for success throughout these tests; any other value names the
  // exception to raise.
  ASSERT_EQ(zelk::monitorEnterObject(a), zelk::RtException::Count);
  EXPECT_EQ(o->header.lock, zelk::addrOf(zelk::currentThread())) << "thin lock";
  // A thin lock is just the owner's record address in the header, with no room for a depth, so
  // entering again replaces it with a monitor.
  ASSERT_EQ(zelk::monitorEnterObject(a), zelk::RtException::Count);
  ASSERT_TRUE(zelk::isMonitor(o->header.lock));
  zelk::Monitor* m = zelk::getMonitor(a, false);
  // Counts entries beyond the first: two entries give 1, the first exit uses that up, the second
  // clears the owner and a third is refused.
  EXPECT_EQ(m->count, 1);
  EXPECT_EQ(zelk::monitorExitObject(a), zelk::RtException::Count);
  EXPECT_EQ(zelk::monitorExitObject(a), zelk::RtException::Count);
  EXPECT_EQ(m->owner, nullptr);
  EXPECT_EQ(zelk::monitorExitObject(a), zelk::RtException::IllegalMonitorState);
}

TEST(Monitors, LockTableSlotsLockReadOnlyObjects) {
  setUpRuntime();
  // Static, so the address given to the runtime stays valid after the test ends. The runtime
  // writes into this array itself, as the checks on slots[2] show.
  static Addr slots[4];
  zelk::setLockTable(slots, 4);
  JavaObject* o = newObject();
  // The low bit marks the word as an index and the bits above give the slot: (2 << 1) | 1 is 5,
  // which names slots[2]. The owner goes there, so an object in read-only memory can still be
  // locked.
  o->header.lock = (2 << 1) | 1;
  Addr a = zelk::addrOf(o);
  ASSERT_EQ(zelk::monitorEnterObject(a), zelk::RtException::Count);
  EXPECT_EQ(slots[2], zelk::addrOf(zelk::currentThread()));
  EXPECT_EQ(o->header.lock, (2u << 1) | 1) << "the header stays untouched";
  EXPECT_TRUE(zelk::ownsMonitor(a));
  EXPECT_EQ(zelk::monitorExitObject(a), zelk::RtException::Count);
  EXPECT_EQ(slots[2], 0u);
}

TEST(Monitors, ObjectWaitChecksArgumentsBeforeOwnership) {
  setUpRuntime();
  JavaObject* o = newObject();
  Addr a = zelk::addrOf(o);
  EXPECT_EQ(zelk::objectWait(a, -1, 0), zelk::RtException::IllegalArgument) << "before the owner check";
  // Nanoseconds may go up to 999999, so one million is refused.
  EXPECT_EQ(zelk::objectWait(a, 0, 1000000), zelk::RtException::IllegalArgument);
  // With valid arguments the ownership check is reached, and the lock has not been entered yet.
  EXPECT_EQ(zelk::objectWait(a, 0, 0), zelk::RtException::IllegalMonitorState);
  EXPECT_EQ(zelk::objectNotify(a), zelk::RtException::IllegalMonitorState);
  ASSERT_EQ(zelk::monitorEnterObject(a), zelk::RtException::Count);
  EXPECT_EQ(zelk::objectNotify(a), zelk::RtException::Count) << "thin lock: nobody to wake";
  EXPECT_EQ(o->header.lock, zelk::addrOf(zelk::currentThread())) << "notify leaves it thin";
  // With the flag set beforehand the wait ends at once, so the test can call it directly with no
  // other thread to wake it.
  zelk::interruptThread(zelk::currentThread());
  EXPECT_EQ(zelk::objectWait(a, 5, 0), zelk::RtException::Interrupted);
  EXPECT_TRUE(zelk::isMonitor(o->header.lock)) << "wait inflates the thin lock";
  // A wait cut short by an interrupt still returns holding the lock, which the notify and exit
  // below depend on.
  EXPECT_TRUE(zelk::ownsMonitor(a));
  EXPECT_EQ(zelk::objectNotifyAll(a), zelk::RtException::Count);
  EXPECT_EQ(zelk::monitorExitObject(a), zelk::RtException::Count);
}

// Priority inheritance: Low holds the lock while High waits for it.
int32_t g_lowWhileHeld = 0, g_lowAfter = 0;
ThreadRecord* g_low;

void lowScript(JavaThread*) {
  Addr l = zelk::addrOf(g_lock);
  zelk::monitorEnterObject(l);
  zelk::sleepCurrent(10000);
  // High has been queued on the lock since 1000, so at 10000 this reads the inherited 9 instead of
  // Low's own 2.
  g_lowWhileHeld = zelk::currentThread()->effectivePriority;
  zelk::monitorExitObject(l);
  // Read straight after the exit, since the raised priority must go with the lock and not at some
  // later reschedule.
  g_lowAfter = zelk::currentThread()->effectivePriority;
}

void highScript(JavaThread*) {
  // Gives Low, at priority 2, the chance to take the lock first; without the sleep High would
  // enter it unopposed.
  zelk::sleepCurrent(1000);
  Addr l = zelk::addrOf(g_lock);
  zelk::monitorEnterObject(l);
  g_log += 'H';
  zelk::monitorExitObject(l);
}

// Keeps the processor busy from 2000 on, in 20 steps of 1000, so it is still working when Low
// wakes at 10000. Each step ends in a yield point where a thread of higher priority can take over.
void middleScript(JavaThread*) {
  zelk::sleepCurrent(2000);
  for (int i = 0; i < 20; ++i) {
    g_log += 'M';
    g_now += 1000;
    // Asks for a reschedule, which the preemptThread call that follows carries out.
    zelk::setSliceFlag();
    zelk::preemptThread();
  }
}

TEST(Monitors, PriorityInheritanceRaisesTheOwnerUntilItReleases) {
  setUpRuntime();
  g_lock = newObject();
  g_low = newScriptThread(lowScript, 2);
  start(g_low);
  start(newScriptThread(highScript, 9));
  start(newScriptThread(middleScript, 5));
  runUntilDone();
  EXPECT_EQ(g_lowWhileHeld, 9);
  EXPECT_EQ(g_lowAfter, 2);
  // Low runs at 9 once its sleep ends (at 10 ms), ahead of the middle thread's work.
  std::string::size_type h = g_log.find('H');
  ASSERT_NE(h, std::string::npos);
  // If Low stayed at 2 it would wait behind all 20 steps of the middle thread, and H would come
  // after the last M.
  EXPECT_LT(h, g_log.rfind('M'));
}

ThreadRecord* g_sleeper;
// Starts as true, the opposite of the expected result, so a joiner that never ran fails the test.
bool g_joinInterrupted = true;
int64_t g_joinedAt = -1;

void sleeperScript(JavaThread*) { zelk::sleepCurrent(20000); }

void joinerScript(JavaThread*) {
  // A limit of 0 means none: the join lasts until the sleeper ends.
  g_joinInterrupted = zelk::joinThread(g_sleeper, 0);
  g_joinedAt = g_now;
}

TEST(GreenThreads, JoinWaitsForTheEndAndReturnsAtOnceForANewThread) {
  setUpRuntime();
  ThreadRecord* fresh = newScriptThread(nothing, 5);
  // A thread not yet started counts as not alive, so the join returns without blocking. It is
  // called from the test itself, where no slice is running to end a wait.
  EXPECT_FALSE(zelk::joinThread(fresh, 0));
  g_sleeper = newScriptThread(sleeperScript, 5);
  start(g_sleeper);
  start(newScriptThread(joinerScript, 5));
  // A second start is refused while the thread is queued, and the first start stays in force, as
  // the join time shows.
  EXPECT_EQ(zelk::startThread(g_sleeper), zelk::RtException::IllegalThreadState);
  runUntilDone();
  EXPECT_FALSE(g_joinInterrupted);
  EXPECT_GE(g_joinedAt, 20000);
  EXPECT_LE(g_joinedAt, 21000);
}

zelk::RtException g_sleepResults[4];
int64_t g_sleptUntil = -1;
ThreadRecord* g_sleeperToInterrupt;

// Runs on one clock: the refused sleep takes no time, the next ends at 5000, and the third would
// last until 1005000 but is cut short at 10000.
void sleeperWithChecks(JavaThread*) {
  g_sleepResults[0] = zelk::sleepMillis(-1);
  g_sleepResults[1] = zelk::sleepMillis(5);
  g_sleptUntil = g_now;
  g_sleepResults[2] = zelk::sleepMillis(1000);  // interrupted at 10 ms
  // Joining itself would never end, so the bad nanosecond argument must be refused before any
  // waiting.
  g_sleepResults[3] = zelk::joinMillis(zelk::currentThread(), 0, 1000000);
}

void interruptAt10(JavaThread*) {
  zelk::sleepCurrent(10000);
  zelk::interruptThread(g_sleeperToInterrupt);
}

TEST(GreenThreads, SleepChecksItsArgumentAndEndsEarlyOnInterrupt) {
  setUpRuntime();
  g_sleeperToInterrupt = newScriptThread(sleeperWithChecks, 6);
  start(g_sleeperToInterrupt);
  start(newScriptThread(interruptAt10, 5));
  runUntilDone();
  EXPECT_EQ(g_sleepResults[0], zelk::RtException::IllegalArgument);
  EXPECT_EQ(g_sleepResults[1], zelk::RtException::Count);
  // Exactly 5000, so the rejected -1 before it has not moved the clock.
  EXPECT_EQ(g_sleptUntil, 5000);
  EXPECT_EQ(g_sleepResults[2], zelk::RtException::Interrupted);
  EXPECT_FALSE(g_sleeperToInterrupt->interrupted) << "the interrupt is consumed";
  EXPECT_EQ(g_sleepResults[3], zelk::RtException::IllegalArgument) << "nanos above 999999";
}

TEST(GreenThreads, SetPriorityRequeuesAReadyThread) {
  setUpRuntime();
  ThreadRecord* a = logThread('A', 5);
  ThreadRecord* b = logThread('B', 5);
  start(a);
  start(b);
  // 11 is above the top priority of 10 and must be refused, leaving b as it was.
  EXPECT_FALSE(zelk::setThreadPriority(b, 11));
  // b already stands in the queue of priority 5 behind a. Changing the number alone would leave it
  // there and log AB; it has to move to the queue of 8.
  EXPECT_TRUE(zelk::setThreadPriority(b, 8));
  EXPECT_EQ(b->basePriority, 8);
  EXPECT_EQ(b->requestedPriority, 8);
  runUntilDone();
  EXPECT_EQ(g_log, "BA");
}

Addr g_uncaught = 0;
void recordUncaught(Addr e) { g_uncaught = e; }
void throwingScript(JavaThread*) {
  zelk::throwKindFromNative(zelk::RtException::IllegalArgument, nullptr);
}

TEST(GreenThreads, AnExceptionLeavingRunEndsOnlyThatThread) {
  setUpRuntime();
  auto saved = zelk::rtServices().reportUncaught;
  // The service table is shared by the whole program, so the old hook goes back right after the
  // run, before the ASSERT that could leave the test early.
  zelk::rtServices().reportUncaught = recordUncaught;
  start(newScriptThread(throwingScript, 6));
  // Runs after the throwing thread, at a lower priority, so its letter shows that the scheduler
  // carried on.
  start(logThread('L', 5));
  runUntilDone();
  zelk::rtServices().reportUncaught = saved;
  ASSERT_NE(g_uncaught, 0u);
  EXPECT_EQ(zelk::defaultExceptionKind(g_uncaught), zelk::RtException::IllegalArgument);
  EXPECT_EQ(g_log, "L");
}

// Java run by the VM thread for a native upcall must not wait behind Java threads: it blocks
// on a monitor that a priority-1 thread holds while a priority-5 thread keeps the processor.
void holderScript(JavaThread*) {
  Addr l = zelk::addrOf(g_lock);
  zelk::monitorEnterObject(l);
  zelk::sleepCurrent(5000);
  zelk::monitorExitObject(l);
}

TEST(GreenThreads, UpcallOnTheVmThreadDoesNotStallBehindJavaThreads) {
  setUpRuntime();
  g_lock = newObject();
  start(newScriptThread(holderScript, 1));
  zelk::RtException failure;
  // Must come before the busy thread exists: at priority 5 that one would run first, and the
  // holder at 1 would not have the lock yet.
  zelk::runJavaSlice(1, &failure);  // the holder takes the lock and sleeps
  JavaThread* o = nullptr;
  ThreadRecord* busy = newThread(fx_spinRun, 5, &o);
  o->field16 = 'B';
  o->field20 = 40;
  start(busy);
  // Blocks on the lock the holder keeps until 5000. To finish, the scheduler has to let the holder
  // run ahead of the busy thread, although its own priority is lower.
  zelk::callJava(zelk::addrOf(reinterpret_cast<void*>(fx_upcall)), zelk::addrOf(g_lock));
  EXPECT_EQ(zelk::currentThread(), zelk::vmThread());
  EXPECT_EQ(zelk::vmThread()->upcallDepth, 0);
  runUntilDone();
  std::string::size_type w = g_log.find("WX");
  ASSERT_NE(w, std::string::npos) << g_log << ": the upcall must not be preempted";
  EXPECT_EQ(g_log[0], 'V');
  // Fewer than ten letters come before W, while the busy thread has 40 to write, so the upcall did
  // not sit out its work.
  EXPECT_LT(w, 10u) << g_log << ": the upcall waited behind the busy thread";
  // The busy thread is only held back: all 40 of its letters still arrive once the upcall is over.
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), 'B'), 40);
}

}  // namespace

namespace {

// The answer of a marking that reached exactly the listed objects.
struct ListedMarks : zelk::MarkQuery {
  std::vector<Addr> live;
  bool reached(Addr o) const override { return std::find(live.begin(), live.end(), o) != live.end(); }
};

// Collects the slots a root enumeration reports.
struct SlotList : zelk::RootVisitor {
  std::vector<Addr> slots;
  // Stack segments are ignored; the tests compare only single slots.
  void segment(const zelk::StackSegment&) override {}
  void slot(Addr a) override { slots.push_back(a); }
};

}  // namespace

TEST(RuntimeRecords, EndedThreadsGoOnceTheirThreadObjectsAreUnreached) {
  setUpRuntime();
  JavaThread* kept = nullptr;
  JavaThread* dropped = nullptr;
  JavaThread* main = nullptr;
  ThreadRecord* keptRecord = newThread(fx_logRun, 5, &kept);
  ThreadRecord* mainRecord = newThread(fx_logRun, 5, &main);
  start(keptRecord);
  // No record pointer is kept for this one, since the release below frees the record.
  start(newThread(fx_logRun, 5, &dropped));
  start(mainRecord);
  // Pins the record itself but not its Thread object, so after the marking the record stays while
  // its javaThread word becomes 0.
  zelk::keepThreadRecord(mainRecord);
  EXPECT_EQ(zelk::endedThreadCount(), 0u);
  runUntilDone();
  EXPECT_EQ(zelk::endedThreadCount(), 3u) << "the three started threads ended";
  SlotList slots;
  zelk::enumerateThreadOwnerSlots(slots);
  EXPECT_EQ(slots.slots.size(), 3u) << "their Thread words, for a compaction to update";
  ListedMarks marks;
  marks.live = {zelk::addrOf(kept)};
  zelk::releaseUnreachedThreads(marks);
  EXPECT_EQ(zelk::endedThreadCount(), 2u) << "the record of the unreached one went; the runtime's stays";
  EXPECT_FALSE(zelk::isAlive(keptRecord)) << "the one whose Thread lives still answers";
  // Joining an ended thread returns at once and reports no interrupt, which needs the record to be
  // still there.
  EXPECT_FALSE(zelk::joinThread(keptRecord, 0));
  EXPECT_EQ(keptRecord->javaThread, zelk::addrOf(kept));
  EXPECT_EQ(mainRecord->javaThread, 0u) << "the kept record forgets its dead Thread";
  EXPECT_FALSE(zelk::isAlive(mainRecord));
  SlotList after;
  zelk::enumerateThreadOwnerSlots(after);
  EXPECT_EQ(after.slots, std::vector<Addr>{zelk::addrOf(&keptRecord->javaThread)})
      << "no word naming a dead object goes to a compaction";
  setUpRuntime();
  EXPECT_EQ(zelk::endedThreadCount(), 0u) << "a new run starts with none";
}

// Threads made and never started hold a table slot each; those whose Thread objects a marking
// does not reach give it back with their records, and a kept one starts later as it was made.
TEST(RuntimeRecords, UnstartedThreadsGoWithTheirThreadObjectsAndGiveBackTheirSlots) {
  setUpRuntime();
  JavaThread* kept = nullptr;
  ThreadRecord* keptRecord = newThread(fx_logRun, 7, &kept);
  kept->field16 = 'K';
  // Differs from the 7 given at creation, so a release that rebuilt or mixed up the two priorities
  // would show.
  keptRecord->requestedPriority = 3;
  // Starts at 1 because the kept thread already holds one slot; this fills the table exactly.
  for (int i = 1; i < zelk::kThreadTableCapacity; ++i) newThread(fx_logRun, 5, nullptr);
  EXPECT_EQ(zelk::registeredThreadCount(), zelk::kThreadTableCapacity);
  EXPECT_EQ(zelk::createThread(zelk::addrOf(newObject()), 0, nullptr), nullptr) << "the table is full";
  SlotList owners;
  zelk::enumerateThreadOwnerSlots(owners);
  EXPECT_EQ(owners.slots.size(), 2u * zelk::kThreadTableCapacity) << "each one's Thread and target";
  ListedMarks marks;
  marks.live = {zelk::addrOf(kept)};
  zelk::releaseUnreachedThreads(marks);
  EXPECT_EQ(zelk::registeredThreadCount(), 1) << "only the reached one keeps its slot";
  for (int i = 1; i < zelk::kThreadTableCapacity; ++i) {
    // Takes exactly the slots given back, one less than the capacity; a slot lost in the release
    // would make a call return null here.
    ASSERT_NE(zelk::createThread(zelk::addrOf(newObject()), 0, nullptr), nullptr) << "slot " << i;
  }
  EXPECT_EQ(zelk::createThread(zelk::addrOf(newObject()), 0, nullptr), nullptr) << "full again";
  marks.live.clear();
  marks.live.push_back(zelk::addrOf(kept));
  // A second release, after the slots have been reused, must drop the new threads and still leave
  // the kept record as it was made.
  zelk::releaseUnreachedThreads(marks);
  EXPECT_EQ(keptRecord->state, zelk::kThreadNew);
  EXPECT_EQ(keptRecord->effectivePriority, 7);
  EXPECT_EQ(keptRecord->requestedPriority, 3);
  start(keptRecord);
  runUntilDone();
  EXPECT_EQ(g_log, "K") << "the kept thread ran";
}

TEST(RuntimeRecords, AnObjectsMonitorGoesWithItAndInUseKeepsItsObjectAsARoot) {
  setUpRuntime();
  JavaObject* a = newObject();
  JavaObject* b = newObject();
  for (JavaObject* o : {a, b}) {
    ASSERT_EQ(zelk::monitorEnterObject(zelk::addrOf(o)), zelk::RtException::Count);
    // Passing true turns the thin lock into a monitor, so both objects have one to count,
    // enumerate and release.
    ASSERT_NE(zelk::getMonitor(zelk::addrOf(o), true), nullptr);
  }
  EXPECT_EQ(zelk::objectMonitorCount(), 2u);
  SlotList inUse;
  zelk::enumerateMonitorRoots(inUse);
  EXPECT_EQ(inUse.slots.size(), 2u) << "held locks keep their objects";
  for (JavaObject* o : {a, b}) ASSERT_EQ(zelk::monitorExitObject(zelk::addrOf(o)), zelk::RtException::Count);
  SlotList idle;
  zelk::enumerateMonitorRoots(idle);
  EXPECT_TRUE(idle.slots.empty()) << "free locks keep nothing alive";
  SlotList owners;
  // Unlike the roots, these words are listed for idle monitors too. They do not keep the object
  // alive; they name it so that it can be followed.
  zelk::enumerateMonitorObjectSlots(owners);
  ASSERT_EQ(owners.slots.size(), 2u);
  ListedMarks marks;
  marks.live = {zelk::addrOf(a)};
  zelk::releaseUnreachedMonitors(marks);
  EXPECT_EQ(zelk::objectMonitorCount(), 1u);
  zelk::Monitor* m = zelk::getMonitor(zelk::addrOf(a), false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->object, zelk::addrOf(a));
  // The survivor is entered and left once more, since the removal of b's monitor must not have
  // disturbed it.
  ASSERT_EQ(zelk::monitorEnterObject(zelk::addrOf(a)), zelk::RtException::Count) << "the kept one works on";
  EXPECT_TRUE(zelk::ownsMonitor(zelk::addrOf(a)));
  ASSERT_EQ(zelk::monitorExitObject(zelk::addrOf(a)), zelk::RtException::Count);
}
