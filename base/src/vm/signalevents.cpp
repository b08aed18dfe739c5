// Signal events and the scheduler's scan of them.
#include "signalevents.h"

#include "gcroots.h"
#include "monitors.h"
#include "nativebridge.h"
#include "threads.h"

namespace zelk {

namespace {
// Heads the list of events with a waiter. Java events link back to it through reference
// fields, so its header reads as an image object's: the collector neither enters nor moves it.
SignalEvent g_signalAnchor{ObjectHeader{0, status::kImageObject, 0}};
volatile uint32_t g_signalPending = 0;
uint32_t g_signalEventTable[3];      // dispatch table of events made here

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
  if (e->prev || g_signalAnchor.next == e) return;
  e->next = g_signalAnchor.next;
  e->prev = &g_signalAnchor;
  if (e->next) e->next->prev = e;
  g_signalAnchor.next = e;
}

void unregisterSignalEvent(SignalEvent* e) {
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

bool hasSignalWaiters() { return g_signalAnchor.next != nullptr; }

bool hasSignalledWaiter() {
  for (SignalEvent* e = g_signalAnchor.next; e; e = e->next) {
    if (e->waiting && __atomic_load_n(&e->signalled, __ATOMIC_ACQUIRE)) return true;
  }
  return false;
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

void scanSignalEvents() {
  if (!__atomic_exchange_n(&g_signalPending, 0, __ATOMIC_ACQ_REL)) return;
  for (SignalEvent* e = g_signalAnchor.next; e;) {
    SignalEvent* next = e->next;
    Monitor* m = e->waiting ? waitMonitorOf(e) : nullptr;
    if (m != nullptr && __atomic_load_n(&e->signalled, __ATOMIC_ACQUIRE)) {
      wakeWaiters(m);
      unregisterSignalEvent(e);
    } else if (e->waiting) {
      raisePending();  // armed, not yet signalled: look again next time
    }
    e = next;
  }
}

namespace {
/// True for the anchor and for events the runtime made itself (outside the heap), whose links
/// are native words; a Java SignalEvent's links are reference fields of a heap object.
bool isNativeNode(const SignalEvent* e) {
  return e == &g_signalAnchor || loadWord(addrOf(e)) == addrOf(g_signalEventTable);
}
}  // namespace

void enumerateSignalEventRoots(RootVisitor& v) {
  for (SignalEvent* e = &g_signalAnchor; e != nullptr;) {
    SignalEvent* next = e->next;
    if (isNativeNode(e)) {
      if (next != nullptr && !isNativeNode(next)) v.slot(addrOf(&e->next));
      if (e->prev != nullptr && !isNativeNode(e->prev)) v.slot(addrOf(&e->prev));
    }
    e = next;
  }
}

SignalEvent* currentAsynchEvent() {
  ThreadRecord* t = currentThread();
  if (t->signalEvent == 0) t->signalEvent = addrOf(newSignalEvent());
  return ptr<SignalEvent>(t->signalEvent);
}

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
}
