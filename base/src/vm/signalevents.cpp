// Signal events and the scheduler's scan of them.
#include "signalevents.h"

#include <algorithm>
#include <vector>

#include "monitors.h"
#include "nativebridge.h"
#include "threads.h"

namespace zelk {

namespace {
SignalEvent g_signalAnchor;          // heads the list of events with a waiter
volatile uint32_t g_signalPending = 0;
uint32_t g_signalEventTable[3];      // dispatch table of events made here
// Java SignalEvents (heap objects) with a waiter. They may move while their thread waits, so
// they are held here as root slots that the collector updates, never in the list of events
// made here, whose links live outside the heap.
std::vector<Addr> g_javaEvents;

/// True for an event made here (outside the heap), false for a Java SignalEvent.
bool isRuntimeEvent(SignalEvent* e) { return loadWord(addrOf(e)) == addrOf(g_signalEventTable); }

/// Raises the scheduler's flag after a signal (a single aligned word store).
void raisePending() {
  __atomic_store_n(&g_signalPending, 1, __ATOMIC_RELEASE);
}
}  // namespace

SignalEvent* newSignalEvent() {
  auto* e = ptr<SignalEvent>(rtServices().allocateObject(sizeof(SignalEvent),
                                                          addrOf(g_signalEventTable)));
  if (!e) return nullptr;
  e->monitor = newMonitor();
  return e->monitor ? e : nullptr;
}

void registerSignalEvent(SignalEvent* e) {
  if (!isRuntimeEvent(e)) {
    if (std::find(g_javaEvents.begin(), g_javaEvents.end(), addrOf(e)) == g_javaEvents.end()) {
      g_javaEvents.push_back(addrOf(e));
    }
    return;
  }
  if (e->prev || g_signalAnchor.next == e) return;
  e->next = g_signalAnchor.next;
  e->prev = &g_signalAnchor;
  if (e->next) e->next->prev = e;
  g_signalAnchor.next = e;
}

void unregisterSignalEvent(SignalEvent* e) {
  if (!isRuntimeEvent(e)) {
    auto at = std::find(g_javaEvents.begin(), g_javaEvents.end(), addrOf(e));
    if (at != g_javaEvents.end()) g_javaEvents.erase(at);
    return;
  }
  if (!e->prev) return;
  e->prev->next = e->next;
  if (e->next) e->next->prev = e->prev;
  e->next = e->prev = nullptr;
}

void signalEvent(SignalEvent* e) {
  __atomic_store_n(&e->signalled, 1, __ATOMIC_RELEASE);
  raisePending();
}

void signalEventWithValue(SignalEvent* e, int32_t value) {
  e->intValue = value;
  signalEvent(e);
}

void signalEventWithObject(SignalEvent* e, Addr value) {
  e->objectValue = value;
  signalEvent(e);
}

bool waitForSignal(SignalEvent* e, int64_t micros, bool* error) {
  *error = false;
  ThreadRecord* self = currentThread();
  enterMonitor(e->monitor, self);
  if (e->waiting) {
    *error = true;
    exitMonitor(e->monitor);
    return false;
  }
  e->waiting = 1;
  if (!e->signalled) {
    registerSignalEvent(e);
    bool interrupted = false;
    waitOnMonitor(e->monitor, micros, false, &interrupted);
    unregisterSignalEvent(e);
  }
  e->waiting = 0;
  bool was = e->signalled != 0;
  e->signalled = 0;
  exitMonitor(e->monitor);
  return was;
}

bool hasSignalWaiters() { return g_signalAnchor.next != nullptr || !g_javaEvents.empty(); }

bool hasSignalledWaiter() {
  for (SignalEvent* e = g_signalAnchor.next; e; e = e->next) {
    if (e->waiting && __atomic_load_n(&e->signalled, __ATOMIC_ACQUIRE)) return true;
  }
  for (Addr a : g_javaEvents) {
    SignalEvent* e = ptr<SignalEvent>(a);
    if (e->waiting && __atomic_load_n(&e->signalled, __ATOMIC_ACQUIRE)) return true;
  }
  return false;
}

void enumerateSignalEventRoots(RootVisitor& v) {
  for (Addr& a : g_javaEvents) v.slot(addrOf(&a));
}

void resetSignalEvents() {
  g_signalAnchor.next = nullptr;
  std::vector<Addr>().swap(g_javaEvents);
  __atomic_store_n(&g_signalPending, 0, __ATOMIC_RELEASE);
}

void raiseSignalEventsPending() { raisePending(); }

bool signalEventsPending() { return __atomic_load_n(&g_signalPending, __ATOMIC_ACQUIRE) != 0; }

volatile uint32_t* signalEventsPendingFlag() { return &g_signalPending; }

namespace {
/// The Monitor that e's waiter waits on: a runtime-made event holds its Monitor itself; a
/// Java SignalEvent holds its private monitor object, whose Monitor exists once a thread
/// waits on it (null before).
Monitor* waitMonitorOf(SignalEvent* e) {
  if (loadWord(addrOf(e)) == addrOf(g_signalEventTable)) return e->monitor;
  Addr object = addrOf(e->monitor);
  return object != 0 ? getMonitor(object, false) : nullptr;
}

}  // namespace

/// Wakes e's waiter when e is signalled (true: e may leave the list); an armed event that is
/// not signalled yet keeps the pending flag raised, so that the next scan looks again.
bool wakeIfSignalled(SignalEvent* e) {
  Monitor* m = e->waiting ? waitMonitorOf(e) : nullptr;
  if (m != nullptr && __atomic_load_n(&e->signalled, __ATOMIC_ACQUIRE)) {
    wakeWaiters(m);
    return true;
  }
  if (e->waiting) raisePending();
  return false;
}

void scanSignalEvents() {
  if (!__atomic_exchange_n(&g_signalPending, 0, __ATOMIC_ACQ_REL)) return;
  for (SignalEvent* e = g_signalAnchor.next; e;) {
    SignalEvent* next = e->next;
    if (wakeIfSignalled(e)) unregisterSignalEvent(e);
    e = next;
  }
  for (size_t i = 0; i < g_javaEvents.size();) {
    if (wakeIfSignalled(ptr<SignalEvent>(g_javaEvents[i]))) {
      g_javaEvents.erase(g_javaEvents.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

SignalEvent* currentAsynchEvent() {
  ThreadRecord* t = currentThread();
  return t != nullptr ? ptr<SignalEvent>(t->signalEvent) : nullptr;
}

void setCurrentAsynchEvent(Addr event) { currentThread()->signalEvent = event; }

}  // namespace zelk

using namespace zelk;

extern "C" {
int32_t Zelk_RunSlice(int32_t ms) {
  int32_t result = xIterate(ms);
  ptr<uint32_t>(Zelk_currentRecord)[kRecFp] = 0;
  return result;
}
void Zelk_Tick() { setSliceFlag(); }
SignalEvent* Zelk_GetThreadAsynchEvent() { return currentAsynchEvent(); }
void Zelk_SignalEvent(SignalEvent* e) { signalEvent(e); }
void Zelk_SignalEventWithValue(SignalEvent* e, int32_t value) { signalEventWithValue(e, value); }
void Zelk_SignalEventWithObject(SignalEvent* e, Addr value) { signalEventWithObject(e, value); }
// The twin forms: the same signals under second names, for native modules that bind the
// entries by those names.
void Zelk_SignalEventTwin(SignalEvent* e) { signalEvent(e); }
void Zelk_SignalEventWithValueTwin(SignalEvent* e, int32_t value) { signalEventWithValue(e, value); }
void Zelk_SignalEventWithObjectTwin(SignalEvent* e, Addr value) { signalEventWithObject(e, value); }
}
