// The green-thread scheduler: ready and timed lists, the switch between thread stacks, thread
// start, exit, sleep, interrupt and join, and the growth of thread stacks.
#include "threads.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "monitors.h"
#include "nativebridge.h"
#include "rtcheck.h"
#include "signalevents.h"
#include "zelk_slice.h"

extern "C" {
volatile uint32_t Zelk_sliceFlag = 0;
// The same word under the name the compiler's yield points load it by.
extern volatile uint32_t timeSliceFlag __attribute__((alias("Zelk_sliceFlag")));
zelk::ThreadRecord* Zelk_currentThread = nullptr;
// The same word under the name the compiler's inline lock paths load it by.
extern zelk::ThreadRecord* currentThreadWord __attribute__((alias("Zelk_currentThread")));
void zelk_threadUncaughtPad();
}

static_assert(sizeof(void*) == 4, "the scheduler keeps 32-bit addresses in its records");

namespace zelk {

namespace {

ThreadRecord g_anchor;            // never runs; heads the ready and timed lists
ThreadRecord*& g_current = Zelk_currentThread;  // the running thread
ThreadRecord* g_vm = nullptr;
ThreadRecord* g_table[kThreadTableCapacity];
int32_t g_firstFreeHint = 0;
int64_t g_lastSwitch = 0;
bool g_wakeRequested = false;
bool g_exitRequested = false;
uint32_t g_preemptions = 0;
int32_t g_threadCounter = 0;
Addr g_zombieStack = 0;           // stack of an exited thread, freed once off it
uint32_t g_vmNativeArea[2048];    // the VM thread's native-call state area (fixed)
uint32_t g_threadRecordTable[3];  // dispatch table that marks thread records
// Records of ended threads: their Thread objects still name them (isAlive, join, the priority
// asked for), so each is freed once a collection finds its Thread object unreached.
std::vector<ThreadRecord*> g_ended;
// Records the runtime itself still reads after their threads end (the main task's thread).
std::vector<ThreadRecord*> g_kept;

/// True for a record the runtime reads after its thread ended.
bool isKept(const ThreadRecord* t) { return std::find(g_kept.begin(), g_kept.end(), t) != g_kept.end(); }

/// Current time of the platform clock.
int64_t now() { return rtServices().nowMicros(); }


/// Frees a stack array that no running code stands on any more.
void releaseZombie() {
  if (g_zombieStack != 0) {
    rtServices().releasePinnedBytes(g_zombieStack);
    g_zombieStack = 0;
  }
}

/// Gives back a record and its join lock; nothing runs on its stacks any more.
void deleteThreadRecord(ThreadRecord* t) {
  deleteMonitor(ptr<Monitor>(t->joinLock));
  rtServices().releaseObject(addrOf(t));
}

/// Gives back a stack array unless the code running now stands on it.
void releaseStackArray(Addr array) {
  Addr here = addrOf(__builtin_frame_address(0));
  if (array == 0 || (here >= array && here < array + layout::ARRAY_DATA + ptr<ArrayHeader>(array)->length)) {
    return;
  }
  rtServices().releasePinnedBytes(array);
}

/// Keeps the bridge words of the outgoing thread in its record.
void saveBridgeWords(ThreadRecord* t) {
  t->ncsTop = addrOf(Zelk_nativeCallStateAdr);
  t->ncsBase = addrOf(Zelk_nativeCallStateBase);
  t->ncsLimit = addrOf(Zelk_nativeCallStateLimit);
  t->currentRecord = Zelk_currentRecord;
  t->stackLimit = Zelk_stackLimit;
  t->savedNativeArgs = Zelk_nativeArgs;
}

/// Makes next the running thread and resumes its context.
void switchTo(ThreadRecord* next) {
  ThreadRecord* prev = g_current;
  next->state = kThreadRunning;
  g_lastSwitch = now();
  if (next == prev) return;
  ++next->switchSerial;
  saveBridgeWords(prev);
  g_current = next;
  switchStackLimits(next);
  zelk_switchContext(&prev->savedContext, next->savedContext);
  releaseZombie();
}

/// Makes every due thread of the timed list ready; true when the VM thread was among them.
bool wakeDueThreads(int64_t at) {
  bool vmDue = false;
  ThreadRecord* t = g_anchor.timedNext;
  while (t) {
    ThreadRecord* next = t->timedNext;
    if (t->wakeTime <= at) {
      removeFromTimedList(t);
      if (t == g_vm) vmDue = true;
      if (!t->inReadyList) makeReady(t);
    }
    t = next;
  }
  return vmDue;
}

/// Waits until a timed waiter is due while no thread at all is ready.
void idleUntilReady() {
  constexpr int64_t kSignalPoll = 10000;  // how often waits for signals look again
  while (!g_anchor.readyNext) {
    ThreadRecord* t = g_anchor.timedNext;
    if (!t && !hasSignalWaiters()) fatalError("deadlock: no Java thread can run");
    int64_t wait = kSignalPoll;
    for (; t; t = t->timedNext) wait = t->wakeTime - now() < wait ? t->wakeTime - now() : wait;
    if (wait > 0) rtServices().idleWait(wait);
    wakeDueThreads(now());
    scanSignalEvents();
  }
}

/// Prepares a new thread's stack: the native-call area at the bottom, and on top the context
/// record whose return address enters zelk_threadStart with no frame below it.
void layOutStack(ThreadRecord* t, Addr array, uint32_t size) {
  Addr data = array + layout::ARRAY_DATA;
  t->stackArray = array;
  t->stackSize = size;
  t->stackTop = (data + size) & ~7u;
  t->stackTopAtStart = t->stackTop;
  t->stackLimitBase = data + kRuntimeReserve;
  t->javaStackLimit = t->stackLimitBase + kStackMargin;
  t->stackLimit = t->javaStackLimit;
  uint32_t* area = ptr<uint32_t>(data);
  std::memset(area, 0, kRuntimeReserve);
  t->ncsBase = data;
  t->ncsLimit = data + kRuntimeReserve;
  t->currentRecord = data + 4 * kRecordHeaderWords;
  t->ncsTop = t->currentRecord + 4 * kRecordAreaWords;
  auto* context = ptr<ContextRecord>(t->stackTop - sizeof(ContextRecord));
  std::memset(context, 0, sizeof *context);
  context->sl = t->javaStackLimit;
  context->fp = 0;  // the frame chain ends here
  context->lr = addrOf(reinterpret_cast<void*>(&zelk_threadStart));
  t->savedContext = addrOf(context);
}

}  // namespace

int32_t queuePriority(const ThreadRecord* t) {
  if (t == g_vm && t->upcallDepth > 0) return kVmThreadFirstPriority;
  return t->effectivePriority;
}

void initScheduler(Addr vmStackLimit) {
  // Whatever the last run left (a run that never stopped) goes before the new one starts.
  releaseRuntimeRecords();
  std::memset(&g_anchor, 0, sizeof g_anchor);
  std::memset(g_table, 0, sizeof g_table);
  g_firstFreeHint = 0;
  g_threadCounter = 0;
  g_preemptions = 0;
  Zelk_sliceFlag = 0;
  // A new run starts without the exit or wake request of the last one (finalizers at the end
  // of a run may still ask).
  g_exitRequested = false;
  g_wakeRequested = false;
  g_vm = static_cast<ThreadRecord*>(
      ptr<void>(rtServices().allocateObject(sizeof(ThreadRecord), addrOf(g_threadRecordTable))));
  ZELK_CHECK(g_vm != nullptr, "the VM thread's record is allocated at start");
  g_vm->threadNumber = 0;
  g_vm->tableIndex = -1;
  g_vm->javaThread = 0;
  g_vm->nativeCallStateHolder = addrOf(g_vmNativeArea);
  g_vm->javaStackLimit = vmStackLimit;
  g_vm->stackLimit = vmStackLimit;
  g_vm->stackLimitBase = vmStackLimit > kStackMargin ? vmStackLimit - kStackMargin : 0;
  g_current = g_vm;
  initNativeCallArea(g_vmNativeArea, g_vmNativeArea + sizeof g_vmNativeArea / 4);
  Zelk_stackLimit = vmStackLimit;
  saveBridgeWords(g_vm);
  g_vm->state = kThreadRunning;
  makeReady(g_vm);
  g_lastSwitch = now();
  // The first heap objects come last: a collection they make (a stress mode, a small heap)
  // walks the roots of a scheduler whose VM thread is current.
  makePreallocatedExceptions();
}

void keepThreadRecord(ThreadRecord* t) { g_kept.push_back(t); }

void releaseUnreachedThreads(const MarkQuery& q) {
  size_t kept = 0;
  for (ThreadRecord* t : g_ended) {
    bool reached = t->javaThread == 0 || q.reached(t->javaThread);
    if (reached || t == g_current || isKept(t)) {
      // A record the runtime reads on keeps no word naming a dead object: the sweep or the
      // compaction that follows may give its space to another.
      if (!reached) t->javaThread = 0;
      g_ended[kept++] = t;
    } else {
      deleteThreadRecord(t);
    }
  }
  g_ended.resize(kept);
  // Only its Thread object can start a new thread: once that is gone, so is its slot.
  for (ThreadRecord*& t : g_table) {
    if (t != nullptr && t->state == kThreadNew && !q.reached(t->javaThread)) {
      deleteThreadRecord(t);
      t = nullptr;
    }
  }
}

void enumerateThreadOwnerSlots(RootVisitor& v) {
  for (ThreadRecord* t : g_ended) {
    if (t->javaThread != 0) v.slot(addrOf(&t->javaThread));
  }
  for (ThreadRecord* t : g_table) {
    if (t != nullptr && t->state == kThreadNew) {
      v.slot(addrOf(&t->javaThread));
      v.slot(addrOf(&t->target));
    }
  }
}

uint32_t endedThreadCount() { return static_cast<uint32_t>(g_ended.size()); }

int32_t registeredThreadCount() {
  int32_t n = 0;
  for (ThreadRecord* t : g_table) n += t != nullptr ? 1 : 0;
  return n;
}

void releaseThreads() {
  releaseZombie();
  for (ThreadRecord*& t : g_table) {
    if (t == nullptr) continue;
    releaseStackArray(t->retiredStack);
    releaseStackArray(t->stackArray);
    deleteThreadRecord(t);
    t = nullptr;
  }
  for (ThreadRecord* t : g_ended) deleteThreadRecord(t);
  std::vector<ThreadRecord*>().swap(g_ended);  // their room too: the next side starts small
  std::vector<ThreadRecord*>().swap(g_kept);
  if (g_vm != nullptr) {
    releaseStackArray(g_vm->retiredStack);
    deleteThreadRecord(g_vm);
  }
  g_vm = nullptr;
  g_current = nullptr;
}

void releaseRuntimeRecords() {
  releaseObjectMonitors();
  releaseThreads();
  resetSignalEvents();
  forgetPreallocatedExceptions();
}

ThreadRecord* currentThread() { return g_current; }
ThreadRecord* vmThread() { return g_vm; }
uint32_t preemptionCount() { return g_preemptions; }
ThreadRecord* const* registeredThreads(int32_t* n) {
  *n = kThreadTableCapacity;
  return g_table;
}

uint32_t getThreadContext() { return g_current->contextWord; }
void setThreadContext(uint32_t word) { g_current->contextWord = word; }

bool isThreadRecord(Addr a) { return a != 0 && loadWord(a) == addrOf(g_threadRecordTable); }

void makeReady(ThreadRecord* t) {
  if (t->inReadyList) return;
  int32_t p = queuePriority(t);
  ThreadRecord* before = &g_anchor;
  while (before->readyNext && queuePriority(before->readyNext) >= p) before = before->readyNext;
  t->readyNext = before->readyNext;
  t->readyPrev = before;
  if (before->readyNext) before->readyNext->readyPrev = t;
  before->readyNext = t;
  t->inReadyList = 1;
}

void removeFromReadyList(ThreadRecord* t) {
  if (!t->inReadyList) return;
  t->readyPrev->readyNext = t->readyNext;
  if (t->readyNext) t->readyNext->readyPrev = t->readyPrev;
  t->readyNext = t->readyPrev = nullptr;
  t->inReadyList = 0;
}

void requeue(ThreadRecord* t) {
  removeFromReadyList(t);
  makeReady(t);
}

void setWakeTime(ThreadRecord* t, int64_t delayMicros) {
  removeFromTimedList(t);
  int64_t base = now();
  t->wakeTime = delayMicros > kForever - base ? kForever : base + delayMicros;
  t->timedNext = g_anchor.timedNext;
  t->timedPrev = &g_anchor;
  if (g_anchor.timedNext) g_anchor.timedNext->timedPrev = t;
  g_anchor.timedNext = t;
  t->inTimedList = 1;
}

void removeFromTimedList(ThreadRecord* t) {
  if (!t->inTimedList) return;
  t->timedPrev->timedNext = t->timedNext;
  if (t->timedNext) t->timedNext->timedPrev = t->timedPrev;
  t->timedNext = t->timedPrev = nullptr;
  t->inTimedList = 0;
}

void reschedule() {
  ThreadRecord* cur = g_current;
  int64_t at = now();
  cur->consumedTime += at - g_lastSwitch;
  bool vmDue = wakeDueThreads(at);
  scanSignalEvents();
  if (cur->state == kThreadYielded) {
    requeue(cur);
    cur->roundRobin = 0;
  } else if (cur->inReadyList) {
    ThreadRecord* next = cur->readyNext;
    if (cur->roundRobin >= kRoundRobinTurns) {
      if (next && queuePriority(next) == queuePriority(cur)) {
        requeue(cur);
        cur->roundRobin = 0;
      }
    } else {
      ++cur->roundRobin;
    }
  }
  if (vmDue) {
    int32_t saved = g_vm->effectivePriority;
    g_vm->effectivePriority = kVmThreadFirstPriority;
    requeue(g_vm);
    g_vm->effectivePriority = saved;
  }
  if (!g_anchor.readyNext) idleUntilReady();
  switchTo(g_anchor.readyNext);
}

void yieldToScheduler() {
  ThreadRecord* t = g_current;
  t->savedNativeArgs = Zelk_nativeArgs;
  reschedule();
}

void blockCurrent() {
  ThreadRecord* t = g_current;
  t->state = kThreadBlocked;
  removeFromReadyList(t);
  yieldToScheduler();
}

void yieldCurrent() {
  if (g_current->state == kThreadRunning) g_current->state = kThreadYielded;
  yieldToScheduler();
}

void wakeThread(ThreadRecord* t) {
  removeFromTimedList(t);
  if (t->waitingMonitor) removeFromWaitSet(t->waitingMonitor, t);
  makeReady(t);
}

void setSliceFlag() { Zelk_sliceFlag = 1; }

void preemptThread() {
  // Java that an upcall runs on the VM thread must finish before Java threads run again,
  // or the VM loop would stall behind every Java thread.
  if (g_current == g_vm) return;
  Zelk_sliceFlag = 0;
  if (rtServices().rearmTick) rtServices().rearmTick();
  ++g_preemptions;
  yieldToScheduler();
}

int32_t runJavaSlice(int32_t ms, RtException* failure) {
  *failure = RtException::Count;
  if (ms > 2147483 || g_current != g_vm) {
    *failure = RtException::RuntimeException;
    return 0;
  }
  g_wakeRequested = false;
  requeue(g_vm);
  if (ms > 0) setWakeTime(g_vm, static_cast<int64_t>(ms) * 1000);
  yieldToScheduler();
  // Events signalled meanwhile get their waiters run within this slice.
  while (signalEventsPending() && (g_vm->inTimedList || ms < 1) && hasSignalledWaiter()) {
    yieldToScheduler();
  }
  if (g_vm->inTimedList || ms < 1) {
    removeFromTimedList(g_vm);
    ThreadRecord* t = g_anchor.timedNext;
    if (!t) return 0x7fffffff;
    int64_t earliest = t->wakeTime;
    for (; t; t = t->timedNext) earliest = t->wakeTime < earliest ? t->wakeTime : earliest;
    // Rounded up: a wake-up less than a millisecond away is a wait of one. A wait of none
    // would have the VM loop enter Java again at once, over and over until it came.
    int64_t wait = (earliest - g_lastSwitch + 999) / 1000;
    if (wait < 0) wait = 0;
    return wait > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(wait);
  }
  return g_wakeRequested ? kSliceWoken : kSliceRunAgain;
}

bool noJavaThreadLeft() { return activeCount() == 0; }

void requestVmExit() { g_exitRequested = true; }

int32_t xIterate(int32_t ms) {
  // The VM loop calls from native code: Java below it starts a new run of frames.
  ThreadRecord* vm = g_vm;
  uint32_t savedLimit = Zelk_stackLimit;
  Zelk_stackLimit = vm->javaStackLimit;
  RtException failure;
  int32_t result = runJavaSlice(ms, &failure);
  Zelk_stackLimit = savedLimit;
  if (failure != RtException::Count) return kSliceRunAgain;
  if (g_exitRequested) {
    g_exitRequested = false;
    return kSliceExited;
  }
  return result == kSliceWoken ? kSliceRunAgain : result;
}

void wakeVmThread() {
  if (g_current == g_vm) return;
  g_wakeRequested = true;
  removeFromTimedList(g_vm);
  setWakeTime(g_vm, 0);
  yieldToScheduler();
}

bool isAlive(const ThreadRecord* t) {
  return t->state != kThreadNew && t->state != kThreadTerminated;
}

int32_t activeCount() {
  int32_t n = 0;
  for (ThreadRecord* t : g_table) n += (t && isAlive(t)) ? 1 : 0;
  return n;
}

ThreadRecord* createThread(Addr javaThread, Addr target, const char* name) {
  int32_t index = -1;
  for (int32_t i = 0; i < kThreadTableCapacity; ++i) {
    int32_t k = (g_firstFreeHint + i) % kThreadTableCapacity;
    if (!g_table[k]) {
      index = k;
      break;
    }
  }
  if (index < 0) return nullptr;
  auto* t = static_cast<ThreadRecord*>(
      ptr<void>(rtServices().allocateObject(sizeof(ThreadRecord), addrOf(g_threadRecordTable))));
  Monitor* join = newMonitor();
  if (!t || !join) {
    deleteMonitor(join);
    if (t) rtServices().releaseObject(addrOf(t));
    return nullptr;
  }
  ThreadRecord* creator = g_current;
  int32_t p = creator->effectivePriority;
  if (p < 1 || p > 10) p = 5;
  t->basePriority = t->effectivePriority = t->requestedPriority = p;
  t->threadNumber = ++g_threadCounter;
  t->state = kThreadNew;
  t->contextWord = creator->contextWord;
  t->inherited = creator->inherited;
  t->creator = creator;
  t->javaThread = javaThread;
  t->target = target ? target : javaThread;
  t->joinLock = addrOf(join);
  t->name = addrOf(name);
  t->tableIndex = index;
  g_table[index] = t;
  g_firstFreeHint = (index + 1) % kThreadTableCapacity;
  return t;
}

RtException startThread(ThreadRecord* t) {
  if (t->state != kThreadNew) return RtException::IllegalThreadState;
  Addr array = rtServices().allocatePinnedBytes(kInitialStackSize);
  if (array == 0) return RtException::OutOfMemory;
  layOutStack(t, array, kInitialStackSize);
  t->state = kThreadStarted;
  makeReady(t);
  return RtException::Count;
}

/// Leaves the current thread for good: joiners woken, lists and table left, stack freed.
[[noreturn]] static void exitCurrentThread() {
  ThreadRecord* t = g_current;
  wakeWaiters(ptr<Monitor>(t->joinLock));
  t->target = 0;
  t->signalEvent = 0;
  t->state = kThreadTerminated;
  removeFromReadyList(t);
  removeFromTimedList(t);
  if (t->tableIndex >= 0) {
    g_table[t->tableIndex] = nullptr;
    t->tableIndex = -1;
  }
  if (t->retiredStack) rtServices().releasePinnedBytes(t->retiredStack);
  t->retiredStack = 0;
  releaseZombie();
  g_zombieStack = t->stackArray;
  t->stackArray = 0;
  g_ended.push_back(t);
  reschedule();
  fatalError("a terminated thread was resumed");
}

bool sleepCurrent(int64_t micros) {
  ThreadRecord* t = g_current;
  if (takeInterrupt()) return true;
  t->sleeping = 1;
  setWakeTime(t, micros);
  blockCurrent();
  t->sleeping = 0;
  removeFromTimedList(t);
  return takeInterrupt();
}

RtException sleepMillis(int64_t ms) {
  constexpr int64_t kLongestSleep = 9223372036854775LL;  // ms whose microseconds still fit
  if (ms < 0) return RtException::IllegalArgument;
  if (ms > kLongestSleep) ms = kLongestSleep;
  return sleepCurrent(ms * 1000) ? RtException::Interrupted : RtException::Count;
}

RtException joinMillis(ThreadRecord* t, int64_t ms, int32_t nanos) {
  if (ms < 0 || nanos < 0 || nanos > 999999) return RtException::IllegalArgument;
  int64_t micros = ms > kForever / 1000 - 1 ? kForever : ms * 1000 + nanos / 1000;
  return joinThread(t, micros) ? RtException::Interrupted : RtException::Count;
}

void interruptThread(ThreadRecord* t) {
  t->interrupted = 1;
  if (t->sleeping && t->state == kThreadBlocked) wakeThread(t);
}

bool takeInterrupt() {
  ThreadRecord* t = g_current;
  bool was = t->interrupted != 0;
  t->interrupted = 0;
  return was;
}

bool joinThread(ThreadRecord* t, int64_t micros) {
  if (!isAlive(t)) return false;
  Monitor* lock = ptr<Monitor>(t->joinLock);
  ThreadRecord* self = g_current;
  enterMonitor(lock, self);
  int64_t deadline = micros > 0 ? now() + micros : kForever;
  bool interrupted = false;
  while (isAlive(t) && !interrupted) {
    int64_t left = deadline == kForever ? 0 : deadline - now();
    if (deadline != kForever && left <= 0) break;
    waitOnMonitor(lock, left, true, &interrupted);
    if (!interrupted) interrupted = takeInterrupt();
  }
  exitMonitor(lock);
  return interrupted;
}

bool setThreadPriority(ThreadRecord* t, int32_t priority) {
  if (priority < 1 || priority > 10) return false;
  t->basePriority = t->effectivePriority = t->requestedPriority = priority;
  if (t->inReadyList) requeue(t);
  yieldCurrent();
  return true;
}

void useRuntimeReservedStackSpace() {
  ThreadRecord* t = g_current;
  if (t->reserveNesting++ > 0) return;
  if (Zelk_stackLimit == 0) fatalError("useRuntimeReservedStackSpace");
  Zelk_stackLimit -= kRuntimeReserve;
  t->stackLimit = Zelk_stackLimit;
}

void releaseRuntimeReservedStackSpace() {
  ThreadRecord* t = g_current;
  if (t->reserveNesting == 0 || --t->reserveNesting > 0) return;
  Zelk_stackLimit += kRuntimeReserve;
  t->stackLimit = Zelk_stackLimit;
}

namespace {

// A thread's native-call area grows up into its stack in steps of this many bytes, and keeps
// room for this many entry words above its innermost record (the natives that record runs
// register their references there).
constexpr uint32_t kAreaStep = 256;
constexpr uint32_t kEntryHeadroomWords = 64;
constexpr uint32_t kRecordBytes = 4 * (kRecordHeaderWords + kRecordAreaWords);
static_assert(kRecordBytes + kRecordBytes + 4 * kEntryHeadroomWords <= kRuntimeReserve,
              "the base record, one more and their headroom fit the area a stack starts with");

/// True when t's native-call area lies at the bottom of t's own stack array.
bool areaInStack(const ThreadRecord* t) {
  return t != g_vm && t->stackArray != 0 && t->ncsBase == t->stackArray + layout::ARRAY_DATA;
}

/// The end of t's area while its innermost record starts at recordStart: the record and the
/// headroom above it, in whole steps, never below the runtime reserve the stack starts with.
/// It only depends on recordStart, so a pop finds the end its record was pushed under.
Addr areaEndFor(const ThreadRecord* t, Addr recordStart) {
  uint32_t used = recordStart - t->ncsBase + kRecordBytes + 4 * kEntryHeadroomWords;
  uint32_t size = (used + kAreaStep - 1) / kAreaStep * kAreaStep;
  return t->ncsBase + (size > kRuntimeReserve ? size : kRuntimeReserve);
}

/// Moves the end of the running thread's area; the stack limits keep their distances to it.
void setAreaEnd(ThreadRecord* t, Addr end) {
  Zelk_nativeCallStateLimit = ptr<uint32_t>(end);
  t->ncsLimit = end;
  t->stackLimitBase = end;
  t->javaStackLimit = end + kStackMargin;
  t->stackLimit = t->javaStackLimit - (t->reserveNesting > 0 ? kRuntimeReserve : 0);
  if (!onNativeStack()) Zelk_stackLimit = t->stackLimit;
}

}  // namespace

bool reserveNativeCallRecord(Addr recordStart) {
  ThreadRecord* t = g_current;
  Addr limit = addrOf(Zelk_nativeCallStateLimit);
  Addr sp = addrOf(__builtin_frame_address(0));
  bool onOwnStack = areaInStack(t) && sp > t->ncsBase && sp <= t->stackTop;
  if (!onOwnStack) return recordStart + kRecordBytes <= limit;
  Addr end = areaEndFor(t, recordStart);
  if (end <= limit) return true;
  // Everything below the running code is free; the Java code the record runs gets the
  // margin and the reserve below its limit, as on a stack that has not grown its area.
  if (end + kRuntimeReserve + kStackMargin > sp) return false;
  setAreaEnd(t, end);
  return true;
}

void releaseNativeCallRecords(Addr recordStart) {
  ThreadRecord* t = g_current;
  if (!areaInStack(t)) return;
  Addr end = areaEndFor(t, recordStart);
  if (end < addrOf(Zelk_nativeCallStateLimit)) setAreaEnd(t, end);
}

int32_t growStack(Addr neededSp) {
  ThreadRecord* t = g_current;
  if (t == g_vm || t->stackArray == 0 || nativeRecordOpen()) return 0;
  uint32_t* area = ptr<uint32_t>(Zelk_currentRecord);
  Addr sp = area[kRecSp];
  Addr lowest = neededSp < sp ? neededSp : sp;
  uint32_t need = (t->stackTop - lowest) + kStackMargin + kRuntimeReserve;
  if (need > kMaxStackSize || t->stackSize >= kMaxStackSize) return 0;
  uint32_t step = t->stackSize / 2 < kMaxGrowthStep ? t->stackSize / 2 : kMaxGrowthStep;
  uint32_t size = t->stackSize;
  do {
    size += step;
  } while (size < need);
  if (size > kMaxStackSize) size = kMaxStackSize;
  Addr array = rtServices().allocatePinnedBytes(size);
  if (array == 0) return 0;
  Addr oldData = t->stackArray + layout::ARRAY_DATA;
  Addr newData = array + layout::ARRAY_DATA;
  ZELK_CHECK(addrOf(Zelk_nativeCallStateLimit) == oldData + kRuntimeReserve,
             "with no record open the native-call area is back to the reserve");
  Addr oldTop = t->stackTop;
  Addr newTop = (newData + size) & ~7u;
  int32_t delta = static_cast<int32_t>(newTop - oldTop);
  int32_t bottomDelta = static_cast<int32_t>(newData - oldData);
  // The used part goes to the top of the new stack, the native-call area to its bottom.
  std::memcpy(ptr<void>(sp + delta), ptr<void>(sp), oldTop - sp);
  std::memcpy(ptr<void>(newData), ptr<void>(oldData), kRuntimeReserve);
  Zelk_nativeCallStateBase = ptr<uint32_t>(newData);
  Zelk_nativeCallStateLimit = ptr<uint32_t>(newData + kRuntimeReserve);
  Zelk_nativeCallStateAdr = ptr<uint32_t>(addrOf(Zelk_nativeCallStateAdr) + bottomDelta);
  Zelk_currentRecord += bottomDelta;
  area = ptr<uint32_t>(Zelk_currentRecord);
  // Every saved frame pointer of the chain points into the old stack: move it along.
  Addr fp = area[kRecFp];
  area[kRecFp] = fp != 0 ? fp + delta : 0;
  area[kRecSp] = sp + delta;
  // So does a plain frame's marker, which holds the method's incoming sp.
  while (fp > sp && fp <= oldTop) {
    Addr slot = fp + delta + layout::FRAME_CALLER_FP;
    Addr caller = loadWord(slot);
    if (caller > sp && caller <= oldTop) storeWord(slot, caller + delta);
    Addr markerSlot = fp + delta + layout::FRAME_MARKER;
    Addr marker = loadWord(markerSlot);
    if ((marker & 3) == 0 && marker >= sp && marker <= oldTop) storeWord(markerSlot, marker + delta);
    fp = caller;
  }
  if (t->retiredStack) rtServices().releasePinnedBytes(t->retiredStack);
  t->retiredStack = t->stackArray;  // still under our feet until the entry returns
  t->stackArray = array;
  t->stackSize = size;
  t->stackTop = newTop;
  t->stackLimitBase = newData + kRuntimeReserve;
  t->javaStackLimit = t->stackLimitBase + kStackMargin;
  t->stackLimit = t->javaStackLimit - (t->reserveNesting > 0 ? kRuntimeReserve : 0);
  Zelk_stackLimit = t->stackLimit;
  saveBridgeWords(t);
  return delta;
}

void switchStackLimits(ThreadRecord* t) {
  Zelk_nativeCallStateAdr = ptr<uint32_t>(t->ncsTop);
  Zelk_nativeCallStateBase = ptr<uint32_t>(t->ncsBase);
  Zelk_nativeCallStateLimit = ptr<uint32_t>(t->ncsLimit);
  Zelk_currentRecord = t->currentRecord;
  Zelk_stackLimit = t->stackLimit;
  Zelk_nativeArgs = t->savedNativeArgs;
}

}  // namespace zelk

using namespace zelk;

extern "C" {

/// First C++ code of a new thread: returns (Thread object << 32) | run code (its run slot).
uint64_t zelk_threadPrepare() {
  releaseZombie();
  ThreadRecord* t = g_current;
  t->reserveNesting = 0;
  Addr thread = t->javaThread;
  Addr code = dispatch::slot(loadWord(thread), layout::DT_THREAD_RUN_SLOT);
  return (static_cast<uint64_t>(thread) << 32) | code;
}

/// The run method returned: the thread ends.
void zelk_threadFinish() { exitCurrentThread(); }

/// An exception left the run method: it is reported and the thread ends.
void zelk_threadUncaught(Addr exception) {
  if (rtServices().reportUncaught) rtServices().reportUncaught(exception);
  exitCurrentThread();
}

/// Body of the preemption entry of compiled code.
void zelk_preemptEntry() { preemptThread(); }

/// Where the unwinder resumes a thread whose run method let an exception out.
Addr zelk_uncaughtPadAddress() { return addrOf(reinterpret_cast<void*>(&zelk_threadUncaughtPad)); }

}
