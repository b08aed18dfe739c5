// Thin and inflated locks, wait sets and priority inheritance over the scheduler.
#include "monitors.h"

#include <initializer_list>
#include <vector>

#include "nativebridge.h"
#include "rtcheck.h"
#include "threads.h"

namespace zelk {

namespace {

Addr* g_lockTable = nullptr;
uint32_t g_lockTableCount = 0;
uint32_t g_monitorTable[3];  // dispatch table that marks Monitor objects
// The Monitors of objects' locks. Each lives as long as its object: a collection whose marking
// does not reach the object frees it, and the end of the Java side frees them all.
std::vector<Monitor*> g_objectMonitors;
Addr g_preallocated[static_cast<int>(RtException::Count)];

/// The word that holds the object's lock: its header word 2, or its LockTable slot.
Addr* lockCell(Addr object) {
  Addr* word = &ptr<ObjectHeader>(object)->lock;
  if ((*word & 1) == 0) return word;
  uint32_t slot = *word >> 1;
  ZELK_CHECK(slot < g_lockTableCount, "lock word names a slot of the lock table");
  return &g_lockTable[slot];
}

/// Inserts t into a queue behind every thread of equal or higher effective priority.
void enqueue(ThreadRecord** head, ThreadRecord* t) {
  ThreadRecord** link = head;
  while (*link && queuePriority(*link) >= queuePriority(t)) link = &(*link)->queueNext;
  t->queueNext = *link;
  *link = t;
}

/// Removes t from a queue; true when it was there.
bool unqueue(ThreadRecord** head, ThreadRecord* t) {
  for (ThreadRecord** link = head; *link; link = &(*link)->queueNext) {
    if (*link == t) {
      *link = t->queueNext;
      t->queueNext = nullptr;
      return true;
    }
  }
  return false;
}

/// Makes t the owner of a free m (count 0) and adds m to t's owned list.
void takeOwnership(Monitor* m, ThreadRecord* t) {
  m->owner = t;
  m->count = 0;
  m->flags |= kMonitorOwned;
  m->nextOwned = t->ownedMonitors;
  t->ownedMonitors = m;
}

/// Takes m out of its owner's owned list.
void leaveOwnedList(Monitor* m) {
  for (Monitor** link = &m->owner->ownedMonitors; *link; link = &(*link)->nextOwned) {
    if (*link == m) {
      *link = m->nextOwned;
      m->nextOwned = nullptr;
      return;
    }
  }
}

/// Raises owners along the chain starting at m to priority p.
void inheritPriority(Monitor* m, int32_t p) {
  while (m && m->owner && m->owner->effectivePriority < p) {
    ThreadRecord* owner = m->owner;
    m->flags |= kMonitorRaised;
    owner->effectivePriority = p;
    resortInQueue(owner);
    m = owner->enteringMonitor;
  }
}

/// The priority an owner keeps after giving up a raising monitor: its base priority or the
/// first waiter of a monitor it still owns, whichever is higher.
int32_t restoredPriority(const ThreadRecord* t) {
  int32_t p = t->basePriority;
  for (Monitor* m = t->ownedMonitors; m; m = m->nextOwned) {
    if (m->entryQueue && queuePriority(m->entryQueue) > p) p = queuePriority(m->entryQueue);
  }
  return p;
}

}  // namespace

void setLockTable(Addr* slots, uint32_t count) {
  g_lockTable = slots;
  g_lockTableCount = count;
}

Monitor* newMonitor() {
  return ptr<Monitor>(rtServices().allocateObject(sizeof(Monitor), addrOf(g_monitorTable)));
}

void deleteMonitor(Monitor* m) {
  if (m != nullptr) rtServices().releaseObject(addrOf(m));
}

bool isMonitor(Addr a) { return a != 0 && (a & 1) == 0 && loadWord(a) == addrOf(g_monitorTable); }

bool monitorInUse(const Monitor* m) {
  return m->owner != nullptr || m->entryQueue != nullptr || m->waitSet != nullptr;
}

void enumerateMonitorRoots(RootVisitor& v) {
  for (Monitor* m : g_objectMonitors) {
    if (monitorInUse(m)) v.slot(addrOf(&m->object));
  }
}

void releaseUnreachedMonitors(const MarkQuery& q) {
  size_t kept = 0;
  for (Monitor* m : g_objectMonitors) {
    if (q.reached(m->object)) {
      g_objectMonitors[kept++] = m;
      continue;
    }
    ZELK_CHECK(!monitorInUse(m), "a Monitor in use keeps its object reached");
    deleteMonitor(m);
  }
  g_objectMonitors.resize(kept);
}

void enumerateMonitorObjectSlots(RootVisitor& v) {
  for (Monitor* m : g_objectMonitors) v.slot(addrOf(&m->object));
}

void releaseObjectMonitors() {
  for (Monitor* m : g_objectMonitors) deleteMonitor(m);
  std::vector<Monitor*>().swap(g_objectMonitors);  // its room too: the next side starts small
}

uint32_t objectMonitorCount() { return static_cast<uint32_t>(g_objectMonitors.size()); }

/// Replaces a thin lock (or nothing) in the object's lock cell by a Monitor.
static Monitor* inflateLock(Addr object, Addr* cell) {
  if (isMonitor(*cell)) return ptr<Monitor>(*cell);
  Monitor* m = newMonitor();
  if (!m) return nullptr;
  g_objectMonitors.push_back(m);
  m->object = object;
  if (*cell != 0) takeOwnership(m, ptr<ThreadRecord>(*cell));
  *cell = addrOf(m);
  return m;
}

RtException monitorEnterObject(Addr object) {
  if (object == 0) return RtException::NullPointer;
  ThreadRecord* self = currentThread();
  Addr* cell = lockCell(object);
  if (*cell == 0) {
    *cell = addrOf(self);
    return RtException::Count;
  }
  Monitor* m = inflateLock(object, cell);
  if (!m) return RtException::OutOfMemory;
  enterMonitor(m, self);
  return RtException::Count;
}

RtException monitorExitObject(Addr object) {
  if (object == 0) return RtException::NullPointer;
  ThreadRecord* self = currentThread();
  Addr* cell = lockCell(object);
  if (*cell == addrOf(self)) {
    *cell = 0;
    return RtException::Count;
  }
  if (isMonitor(*cell) && exitMonitor(ptr<Monitor>(*cell))) return RtException::Count;
  return RtException::IllegalMonitorState;
}

Monitor* getMonitor(Addr object, bool create) {
  Addr* cell = lockCell(object);
  if (isMonitor(*cell)) return ptr<Monitor>(*cell);
  return create ? inflateLock(object, cell) : nullptr;
}

bool ownsMonitor(Addr object) {
  Addr cell = *lockCell(object);
  if (cell == addrOf(currentThread())) return true;
  return isMonitor(cell) && ptr<Monitor>(cell)->owner == currentThread();
}

void enterMonitor(Monitor* m, ThreadRecord* t) {
  if (m->owner == t) {
    ++m->count;
    return;
  }
  if (!m->owner) {
    takeOwnership(m, t);
    return;
  }
  inheritPriority(m, queuePriority(t));
  enqueue(&m->entryQueue, t);
  t->enteringMonitor = m;
  // releaseMonitor hands m over before it makes t ready; nothing else may end the wait.
  while (m->owner != t) blockCurrent();
  t->enteringMonitor = nullptr;
}

bool exitMonitor(Monitor* m) {
  if (m->owner != currentThread()) return false;
  if (m->count > 0) {
    --m->count;
    return true;
  }
  releaseMonitor(m);
  yieldToScheduler();
  return true;
}

void releaseMonitor(Monitor* m) {
  ThreadRecord* owner = m->owner;
  leaveOwnedList(m);
  if (m->flags & kMonitorRaised) {
    m->flags &= ~kMonitorRaised;
    owner->effectivePriority = restoredPriority(owner);
    resortInQueue(owner);
  }
  m->owner = nullptr;
  m->count = 0;
  m->flags &= ~kMonitorOwned;
  if (ThreadRecord* next = m->entryQueue) {
    m->entryQueue = next->queueNext;
    next->queueNext = nullptr;
    takeOwnership(m, next);
    makeReady(next);
  }
}

bool exitMonitorIfOwner(Monitor* m) {
  if (m->owner != currentThread()) return false;
  return exitMonitor(m);
}

RtException waitOnMonitor(Monitor* m, int64_t timeoutMicros, bool interruptible,
                          bool* interrupted) {
  ThreadRecord* self = currentThread();
  *interrupted = false;
  if (m->owner != self) return RtException::IllegalMonitorState;
  if (interruptible && self->interrupted) {
    *interrupted = true;
    return RtException::Count;
  }
  uint16_t count = m->count;
  if (interruptible) self->sleeping = 1;
  enqueue(&m->waitSet, self);
  self->waitingMonitor = m;
  if (timeoutMicros > 0) setWakeTime(self, timeoutMicros);
  releaseMonitor(m);
  blockCurrent();
  removeFromWaitSet(m, self);
  removeFromTimedList(self);
  // Back in the entry queue an interrupt must not pull the thread out again: it would then
  // run beside the owner. The mark goes before the re-entry.
  self->sleeping = 0;
  enterMonitor(m, self);
  m->count = count;
  return RtException::Count;
}

RtException notifyMonitor(Monitor* m) {
  ThreadRecord* self = currentThread();
  if (m->owner != self) return RtException::IllegalMonitorState;
  ThreadRecord* t = m->waitSet;
  if (!t) return RtException::Count;
  removeFromWaitSet(m, t);
  removeFromTimedList(t);
  makeReady(t);
  if (t->effectivePriority > self->effectivePriority) {
    self->effectivePriority = t->effectivePriority;
    m->flags |= kMonitorRaised;
    resortInQueue(self);
  }
  return RtException::Count;
}

RtException notifyAllMonitor(Monitor* m) {
  if (m->owner != currentThread()) return RtException::IllegalMonitorState;
  while (m->waitSet) notifyMonitor(m);
  return RtException::Count;
}

bool hasWaiters(const Monitor* m) { return m->waitSet != nullptr; }

void wakeWaiters(Monitor* m) {
  while (ThreadRecord* t = m->waitSet) {
    removeFromWaitSet(m, t);
    removeFromTimedList(t);
    makeReady(t);
  }
}

void removeFromWaitSet(Monitor* m, ThreadRecord* t) {
  if (unqueue(&m->waitSet, t)) t->waitingMonitor = nullptr;
}

void resortInQueue(ThreadRecord* t) {
  if (t->inReadyList) {
    requeue(t);
  } else if (Monitor* m = t->enteringMonitor) {
    if (unqueue(&m->entryQueue, t)) enqueue(&m->entryQueue, t);
  } else if (Monitor* w = t->waitingMonitor) {
    if (unqueue(&w->waitSet, t)) enqueue(&w->waitSet, t);
  }
}

Addr releaseOnUnwind(Addr exception, Addr object) {
  if (object != 0 && monitorExitObject(object) == RtException::Count) return exception;
  if (exception == preallocatedException(RtException::OutOfMemory)) return exception;
  return preallocatedException(RtException::IllegalMonitorState);
}

RtException objectWait(Addr object, int64_t ms, int32_t nanos) {
  constexpr int64_t kLongestWait = 9223372036854775LL;  // ms whose microseconds still fit
  if (ms < 0 || nanos < 0 || nanos >= 1000000) return RtException::IllegalArgument;
  if (!ownsMonitor(object)) return RtException::IllegalMonitorState;
  if (ms > kLongestWait) ms = kLongestWait;
  Monitor* m = getMonitor(object, true);
  if (!m) return RtException::OutOfMemory;
  bool early = false;
  RtException failure = waitOnMonitor(m, ms * 1000 + nanos / 1000, true, &early);
  if (failure != RtException::Count) return failure;
  return (early || takeInterrupt()) ? RtException::Interrupted : RtException::Count;
}

RtException objectNotify(Addr object) {
  if (!ownsMonitor(object)) return RtException::IllegalMonitorState;
  // A thin lock has no waiters: only a Monitor can hold a wait set.
  Monitor* m = getMonitor(object, false);
  return m ? notifyMonitor(m) : RtException::Count;
}

RtException objectNotifyAll(Addr object) {
  if (!ownsMonitor(object)) return RtException::IllegalMonitorState;
  Monitor* m = getMonitor(object, false);
  return m ? notifyAllMonitor(m) : RtException::Count;
}

Addr preallocatedException(RtException kind) { return g_preallocated[static_cast<int>(kind)]; }

Addr preallocatedExceptionSlot(RtException kind) {
  return addrOf(&g_preallocated[static_cast<int>(kind)]);
}

void forgetPreallocatedExceptions() {
  for (Addr& slot : g_preallocated) slot = 0;
}

void makePreallocatedExceptions() {
  // Every start of the Java side has a heap of its own: the exceptions are made anew (the
  // scheduler's start has cleared the last side's words before).
  for (RtException k : {RtException::StackOverflow, RtException::OutOfMemory,
                        RtException::IllegalMonitorState}) {
    Addr& slot = g_preallocated[static_cast<int>(k)];
    slot = rtServices().newException(k, nullptr);
    ZELK_CHECK(slot != 0, "the preallocated exceptions are made at start");
  }
}

}  // namespace zelk
