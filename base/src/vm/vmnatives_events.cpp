// The event-word natives of com.zelk.system.VMRuntime: registering the main NativeEventQueue
// with the native side (which then writes into it from any OS thread), and the push through
// which Java posters store words into the registered queue under the native producers' lock.
// Registration builds a NativeEventQueueView over the Java object at the offsets of the
// layout table and refuses any object that native producers could not safely write into (not
// a NativeEventQueue, not pinned, a damaged ring).
#include <cstdint>

#include "../bridge/zelk_events.h"
#include "exceptions.h"
#include "objects.h"
#include "signalevents.h"
#include "vmnatives_lang.h"
#include "vmstart.h"

namespace zelk {

namespace {

/// True when o may not move: an image object or a pinned heap object.
bool staysPut(Addr o) {
  return !vmCore().heap.inHeap(o) || status::pinCount(loadWord(o + layout::OBJ_STATUS)) != 0;
}

/// Throws IllegalArgumentException with the reason when a check failed.
void require(bool ok, const char* reason) {
  if (!ok) throwKindFromNative(RtException::IllegalArgument, reason);
}

/// The view of a NativeEventQueue; NullPointerException for null, IllegalArgumentException for
/// an object of another class or with a ring that is not an int[256] at its recorded address.
NativeEventQueueView viewOf(Addr q) {
  if (q == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  Addr queueClass = eventQueueClass();
  require(queueClass != 0 && isAssignableFrom(queueClass, classOfObject(q)), "not a NativeEventQueue");
  Addr ring = loadWord(q + layout::EVENT_QUEUE_RING);
  require(ring != 0 && classOfObject(ring) == intArrayClass() &&
              ptr<ArrayHeader>(ring)->length == kEventRingSize &&
              loadWord(q + layout::EVENT_QUEUE_RING_ADDRESS) == ring + layout::ARRAY_DATA,
          "the queue's ring is not its int[256]");
  NativeEventQueueView v{};
  v.ring = ptr<int32_t>(ring + layout::ARRAY_DATA);
  v.writeIndex = ptr<int32_t>(q + layout::EVENT_QUEUE_WRITE_INDEX);
  v.readIndex = ptr<int32_t>(q + layout::EVENT_QUEUE_READ_INDEX);
  v.signalled = ptr<uint8_t>(q + layout::SIGNAL_EVENT_SIGNALLED);
  v.signalEventsPending = signalEventsPendingFlag();
  return v;
}

}  // namespace

void forgetEventQueue() { OPL_os_unregisterEventQueue(); }

}  // namespace zelk

using namespace zelk;

extern "C" {

void Java_com_zelk_system_VMRuntime_registerEventQueue(Addr q) {
  NativeEventQueueView v = viewOf(q);
  // Producers on other OS threads keep these addresses: neither object may ever move.
  require(staysPut(q) && staysPut(loadWord(q + layout::EVENT_QUEUE_RING)), "the queue is not pinned");
  OPL_os_registerEventQueue(&v);
}

void Java_com_zelk_system_VMRuntime_unregisterEventQueue() { OPL_os_unregisterEventQueue(); }

int32_t Java_com_zelk_system_VMRuntime_pushIfRegistered(Addr q, int32_t word) {
  NativeEventQueueView v = viewOf(q);
  return Zelk_pushEventWordIfRegistered(v.ring, word);
}

}  // extern "C"
