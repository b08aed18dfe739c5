// SignalEvent as the scheduler sees it: the one-shot wait object that native code may signal
// from any OS thread (the signal only stores words and raises signalEventsPending), the list
// of events that have a waiter, and the scan in which the scheduler wakes their waiters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gcroots.h"
#include "objectmodel.h"

namespace zelk {

struct Monitor;

// The Java object's layout (60 bytes).
struct SignalEvent {
  ObjectHeader header;
  SignalEvent* next;        // in the scheduler's list of events with a waiter
  SignalEvent* prev;
  volatile uint8_t waiting;
  volatile uint8_t signalled;
  uint8_t pad[2];
  Monitor* monitor;         // its private monitor
  volatile Addr objectValue;
  volatile int32_t intValue;
  uint32_t asynchContext[6];
};
// Pinned to the layout table, which the image builder checks against the Java declarations.
static_assert(offsetof(SignalEvent, next) == layout::SIGNAL_EVENT_NEXT, "list link");
static_assert(offsetof(SignalEvent, prev) == layout::SIGNAL_EVENT_PREV, "list link");
static_assert(offsetof(SignalEvent, waiting) == layout::SIGNAL_EVENT_WAITING, "waiting flag");
static_assert(offsetof(SignalEvent, signalled) == layout::SIGNAL_EVENT_SIGNALLED, "signalled flag");
static_assert(offsetof(SignalEvent, monitor) == layout::SIGNAL_EVENT_MONITOR, "private monitor");
static_assert(offsetof(SignalEvent, objectValue) == layout::SIGNAL_EVENT_OBJECT_VALUE, "object value");
static_assert(offsetof(SignalEvent, intValue) == layout::SIGNAL_EVENT_INT_VALUE, "int value");
static_assert(offsetof(SignalEvent, asynchContext) == layout::SIGNAL_EVENT_ASYNCH, "the AsynchContext");
static_assert(sizeof(SignalEvent) == layout::SIGNAL_EVENT_SIZE, "SignalEvent size");

/// A new SignalEvent with its monitor, or null when out of memory.
SignalEvent* newSignalEvent();
/// Links e into the scheduler's list (no effect when linked).
void registerSignalEvent(SignalEvent* e);
/// Unlinks e (no effect when not linked).
void unregisterSignalEvent(SignalEvent* e);
/// Signal forms: store the value and the flag, raise signalEventsPending; any OS thread.
void signalEvent(SignalEvent* e);
void signalEventWithValue(SignalEvent* e, int32_t value);
void signalEventWithObject(SignalEvent* e, Addr value);
/// Waits until e is signalled or the time-out (microseconds, 0 = none) passed; returns
/// whether it was signalled and clears the flag. A second waiter gets false and *error set.
bool waitForSignal(SignalEvent* e, int64_t micros, bool* error);
/// True when some event of the list has a waiter.
bool hasSignalWaiters();
/// True when some waited-for event of the list has been signalled.
bool hasSignalledWaiter();
/// True when a signal raised the pending flag since the last scan.
bool signalEventsPending();
/// The pending flag itself, for native producers that signal by storing (nonzero = raised).
volatile uint32_t* signalEventsPendingFlag();
/// Raises the pending flag so that the scheduler's next scan looks at the events.
void raiseSignalEventsPending();
/// The scheduler's scan: wakes the waiter of every signalled event in the list.
void scanSignalEvents();
/// The registered Java SignalEvents as root slots (they move with the heap while waited on).
void enumerateSignalEventRoots(RootVisitor& v);
/// Forgets every registered event and the pending flag (a new run of the scheduler).
void resetSignalEvents();

/// The current thread's asynch event: a pinned Java SignalEvent that the Java side of the
/// blocking natives makes on the thread's first blocking call (null before).
SignalEvent* currentAsynchEvent();
/// Hands the current thread its pinned asynch event; the thread's record keeps it alive.
void setCurrentAsynchEvent(Addr event);

}  // namespace zelk

extern "C" {
/// The VM loop's slice: xIterate, then the current record's saved fp is cleared.
int32_t Zelk_RunSlice(int32_t ms);
/// The tick (any OS thread): raises the slice flag.
void Zelk_Tick();
/// The current thread's SignalEvent (its AsynchContext starts 36 bytes in), null until its
/// first blocking call.
zelk::SignalEvent* Zelk_GetThreadAsynchEvent();
// Native-callable signal entries (any OS thread).
void Zelk_SignalEvent(zelk::SignalEvent* e);
void Zelk_SignalEventWithValue(zelk::SignalEvent* e, int32_t value);
void Zelk_SignalEventWithObject(zelk::SignalEvent* e, zelk::Addr value);
// The same three signals under their twin names.
void Zelk_SignalEventTwin(zelk::SignalEvent* e);
void Zelk_SignalEventWithValueTwin(zelk::SignalEvent* e, int32_t value);
void Zelk_SignalEventWithObjectTwin(zelk::SignalEvent* e, zelk::Addr value);
}
