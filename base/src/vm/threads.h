// Java threads as green threads on the VM thread: the ThreadRecord, the scheduler with its
// ready list (by effective priority, first in first out within one), the unsorted list of
// timed waits, the 10 ms slice, thread start and exit, sleep, interrupt and join, and the
// thread stacks with their growth and runtime reserve. The context switch itself is ARM code
// (base/src/arm/switch.S).
#pragma once

#include <cstdint>

#include "gcroots.h"
#include "objectmodel.h"
#include "rtservices.h"

namespace zelk {

struct Monitor;

// Thread states.
enum ThreadState : int32_t {
  kThreadNew = 0,
  kThreadStarted = 1,
  kThreadBlocked = 2,
  kThreadRunning = 3,
  kThreadTerminated = 4,
  kThreadYielded = 5,
};

// One Java thread. A heap object; the fields up to the signal event follow the order the
// Java side and the collector know, the rest are the scheduler's own bookkeeping.
struct ThreadRecord {
  ObjectHeader header;
  Addr stackTop;              // highest address of the stack area
  Addr stackTopAtStart;       // copy of it used when the thread starts
  Addr savedContext;          // context record of a switched-out thread
  Addr stackLimitBase;        // stack array data start + runtime reserve
  Addr stackArray;            // pinned byte[]
  Addr nativeCallStateHolder; // the VM thread's native-call state area
  Addr javaThread;            // the java.lang.Thread
  Addr target;                // the Runnable, or the thread itself
  Addr joinLock;              // Monitor whose wait set holds joiners
  int32_t basePriority;
  int32_t effectivePriority;
  int32_t requestedPriority;
  int32_t threadNumber;
  int32_t state;
  int64_t wakeTime;           // absolute microseconds
  int64_t consumedTime;       // microseconds of processor time
  uint8_t inReadyList;
  uint8_t inTimedList;
  uint8_t interrupted;
  uint8_t sleeping;           // in an interruptible wait
  uint8_t inherited;
  int32_t tableIndex;
  ThreadRecord* creator;
  ThreadRecord* timedNext;
  ThreadRecord* timedPrev;
  ThreadRecord* readyNext;
  ThreadRecord* readyPrev;
  ThreadRecord* queueNext;    // next in a monitor's entry queue or wait set
  Monitor* enteringMonitor;   // the monitor whose entry it waits for
  Monitor* waitingMonitor;    // the monitor whose wait set it is in
  int32_t roundRobin;
  uint32_t contextWord;
  uint8_t switchSerial;
  Addr savedNativeArgs;
  Addr signalEvent;           // pinned Java SignalEvent of blocking natives, or 0 (a root)
  // Scheduler bookkeeping.
  Monitor* ownedMonitors;     // head of the list of monitors this thread owns
  uint32_t stackSize;         // bytes of the stack array
  Addr ncsTop;                // saved native-call state words of a switched-out thread
  Addr ncsBase;
  Addr ncsLimit;
  Addr currentRecord;
  Addr stackLimit;            // limit register value while running
  Addr javaStackLimit;        // limit without the reserve taken
  int32_t reserveNesting;
  int32_t upcallDepth;        // Java running from a native upcall (VM thread)
  Addr name;                  // C string given at creation (tests), or 0
  Addr retiredStack;          // the stack array left by the last growth, freed later
};

// The context record a switched-out thread leaves on its stack (zelk_switchContext pushes it).
struct ContextRecord {
  uint32_t r4to9[6];
  Addr sl;
  Addr fp;
  uint32_t ip;
  Addr lr;  // where the thread resumes
};
static_assert(sizeof(ContextRecord) == 40, "ten words: r4-r9, sl, fp, ip, lr");

// Stack sizes and margins.
constexpr uint32_t kInitialStackSize = 22000;
constexpr uint32_t kInitialStackFirstPart = 4096;  // min(22000 / 4, 4096)
constexpr uint32_t kMaxStackSize = 32768;
constexpr uint32_t kStackMargin = 12500;
constexpr uint32_t kRuntimeReserve = 512;
constexpr uint32_t kMaxGrowthStep = 2048;
constexpr int32_t kThreadTableCapacity = 64;
constexpr int32_t kRoundRobinTurns = 10;
constexpr int32_t kVmThreadFirstPriority = 11;
constexpr int64_t kForever = 0x7fffffffffffffffLL;

/// Sets up the scheduler: the anchor, the VM thread (number 0, priority 0) as the only ready
/// thread, the thread table and the stack sizes; vmStackLimit is the VM thread's limit.
void initScheduler(Addr vmStackLimit);
/// The running thread.
ThreadRecord* currentThread();
/// The VM thread's record.
ThreadRecord* vmThread();
/// The priority t is queued and inherited by: the VM thread running Java for an upcall
/// comes before every Java thread, so that it never waits behind them.
int32_t queuePriority(const ThreadRecord* t);
/// Inserts t behind every ready thread of equal or higher effective priority.
void makeReady(ThreadRecord* t);
/// Takes t out of the ready list (no effect when absent).
void removeFromReadyList(ThreadRecord* t);
/// Moves t behind its equals in the ready list.
void requeue(ThreadRecord* t);
/// Wake-up = now + delay (saturating); t joins the timed list.
void setWakeTime(ThreadRecord* t, int64_t delayMicros);
/// Takes t out of the timed list (no effect when absent).
void removeFromTimedList(ThreadRecord* t);
/// Chooses the next thread and switches to it.
void reschedule();
/// Saves the current context and reschedules; returns when switched in again.
void yieldToScheduler();
/// The current thread blocks (state 2) until something makes it ready.
void blockCurrent();
/// The current thread yields its turn to threads of equal priority.
void yieldCurrent();
/// Makes t ready, taking it out of the timed list and any wait set (never an entry queue).
void wakeThread(ThreadRecord* t);
/// The tick: raises the slice flag (any OS thread).
void setSliceFlag();
/// Clears the slice flag, re-arms the tick and reschedules (no effect on the VM thread).
void preemptThread();
/// Runs Java threads for up to ms milliseconds (VM thread only): the time to the next timed
/// wait, kSliceRunAgain or kSliceWoken (zelk_slice.h); a failure leaves 0 and sets *failure.
int32_t runJavaSlice(int32_t ms, RtException* failure);
/// The VM loop's slice (body of Zelk_RunSlice): the time to the next timed wait,
/// kSliceRunAgain when the slice ended, kSliceExited after an exit request (cleared here).
int32_t xIterate(int32_t ms);
/// Asks the VM loop to end the Java side at its next slice.
void requestVmExit();
/// Ends the current slice early: the VM thread runs next (no effect on the VM thread).
void wakeVmThread();
/// True when the VM loop should know that no Java thread is left.
bool noJavaThreadLeft();
/// Number of preemptions so far.
uint32_t preemptionCount();

/// Makes a new thread record (state 0) for javaThread, with priority from the creator; its
/// run method is virtual slot 3 of javaThread. Returns 0 when the thread table is full.
ThreadRecord* createThread(Addr javaThread, Addr target, const char* name);
/// Starts t: allocates its stack and makes it ready. Returns the exception to throw or Count.
RtException startThread(ThreadRecord* t);
/// Sleeps for us microseconds; true when an interrupt ended (or preceded) the sleep.
bool sleepCurrent(int64_t micros);
/// Thread.sleep(ms): negative -> IllegalArgument; ms above 9223372036854775 is clamped; an
/// interrupt (before or during) -> Interrupted, with the flag cleared. Count when it slept.
RtException sleepMillis(int64_t ms);
/// Thread.join(ms, nanos) with Object.wait's argument checks: ms < 0 or nanos outside
/// 0..999999 -> IllegalArgument; an interrupt -> Interrupted. Waits ms * 1000 + nanos / 1000
/// microseconds (0 = until t ends).
RtException joinMillis(ThreadRecord* t, int64_t ms, int32_t nanos);
/// Sets t's interrupted flag and wakes it from an interruptible wait.
void interruptThread(ThreadRecord* t);
/// Returns and clears the current thread's interrupted flag.
bool takeInterrupt();
/// Waits until t has ended or the time-out (0 = none) passed; true when interrupted.
bool joinThread(ThreadRecord* t, int64_t micros);
/// True in states 1, 2, 3, 5 and 6.
bool isAlive(const ThreadRecord* t);
/// Number of registered threads that are alive.
int32_t activeCount();
/// Sets all three priorities of t (1..10), requeues a ready t and yields.
bool setThreadPriority(ThreadRecord* t, int32_t priority);

/// Lowers the stack limit by the runtime reserve on the outermost call.
void useRuntimeReservedStackSpace();
/// Gives the runtime reserve back on the outermost release.
void releaseRuntimeReservedStackSpace();
/// Grows the current thread's stack so that neededSp fits; returns the displacement added to
/// every stack address, or 0 when growth is refused. Updates the current record's fp and sp.
int32_t growStack(Addr neededSp);

/// Makes room in the running thread's native-call area for a record starting at recordStart
/// and the entries its native may push above it. A thread whose area lies at the bottom of
/// its own stack, running on that stack, grows the area up into the stack (its stack limits
/// move up with it) while the stack below the running code leaves room; any other area is
/// fixed. False when the record does not fit.
bool reserveNativeCallRecord(Addr recordStart);
/// The innermost record now starts at recordStart: an area that grew for records since
/// dropped gives that stack back (limits as they were when that record was pushed).
void releaseNativeCallRecords(Addr recordStart);

/// Words of the bridge that belong to the running thread, loaded on every switch.
void switchStackLimits(ThreadRecord* t);

/// Calls f for the VM thread (once there is one) and every registered thread.
template <typename F>
void forEachThread(F f);
/// The VM thread and the registered threads, for enumeration: count into *n, array returned.
ThreadRecord* const* registeredThreads(int32_t* n);

/// The current thread's context word (the MIDlet context, inherited by new threads).
uint32_t getThreadContext();
void setThreadContext(uint32_t word);

/// Keeps t's record after its thread ends until the Java side stops: the runtime reads it.
void keepThreadRecord(ThreadRecord* t);
/// After a marking: frees the records of ended threads and of threads never started whose
/// Thread objects it did not reach (an unstarted one's table slot with it); a record the
/// runtime reads on keeps no word naming its dead Thread.
void releaseUnreachedThreads(const MarkQuery& q);
/// Reports the words of records that name objects without keeping them alive (an ended
/// thread's Thread; an unstarted thread's Thread and target), for a compaction to update.
void enumerateThreadOwnerSlots(RootVisitor& v);
/// The number of ended threads' records held now.
uint32_t endedThreadCount();
/// The number of records in the thread table (started or not).
int32_t registeredThreadCount();
/// The Java side ends: frees every thread's record and stacks (the VM thread's too); the
/// next initScheduler starts afresh.
void releaseThreads();
/// The Java side ends: every record made outside its heap goes (object Monitors, threads,
/// signal events) and no root names its heap any more (the preallocated exceptions).
void releaseRuntimeRecords();

/// Recognises a ThreadRecord in a lock word.
bool isThreadRecord(Addr a);

template <typename F>
void forEachThread(F f) {
  if (vmThread() != nullptr) f(vmThread());
  int32_t n = 0;
  ThreadRecord* const* table = registeredThreads(&n);
  for (int32_t i = 0; i < n; ++i) {
    if (table[i]) f(table[i]);
  }
}

}  // namespace zelk

extern "C" {
/// Slice flag of the yield points; compiled code loads it through its address.
extern volatile uint32_t Zelk_sliceFlag;
/// The running thread's record; compiled code's inline lock paths load it through its address.
extern zelk::ThreadRecord* Zelk_currentThread;
/// Saves the ten-word context record on the current stack into *save and resumes resume.
void zelk_switchContext(zelk::Addr* save, zelk::Addr resume);
/// First code of a new thread: runs its run method on a clean stack, then exits.
void zelk_threadStart();
}
