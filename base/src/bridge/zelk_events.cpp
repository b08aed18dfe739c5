// The main event queue's native side (see zelk_events.h). One lock covers registration,
// unregistration and every post, so a producer on the UI thread can never write into a ring
// that the VM thread is dropping at stop or restart.
#include "zelk_events.h"

#include <mutex>

#include "zelk_eventword.h"
#include "zelk_vmport.h"

namespace {

std::mutex gQueueLock;
NativeEventQueueView gQueue{};
bool gRegistered = false;
// Exit keys (releases of the End key) posted while no queue was registered, or handed back by
// the side that stopped: between the stop of one Java side and the registration of the next
// (the manager's side hands over to the suite it launches, or back), the key is still the
// user's. The next queue gets them. Two are all the key means (once asks, twice ends); more
// are dropped.
constexpr int kMostHeldExitKeys = 2;
int gHeldExitKeys = 0;
// The ring of the queue registered last, kept after its unregistration (only compared): the
// stopping side hands back the exit keys it took for the side that starts next.
const int32_t* gLastRing = nullptr;

// Holds an exit key for the next queue; false when two are held already. Under the lock.
bool holdExitKey() {
  if (gHeldExitKeys >= kMostHeldExitKeys) return false;
  ++gHeldExitKeys;
  return true;
}

// True for the exit key's word (the End key's release).
bool isExitKey(int32_t word) { return word == eventword::keyReleased(eventword::kExitKey); }

// True when an index names a slot of the ring.
bool inRing(int32_t index) { return index >= 0 && index < kEventRingSize; }

}  // namespace

// Stores the word, then publishes the advanced write index; drops it when the ring is full.
// Indices outside the ring (a damaged queue) drop the word instead of writing elsewhere.
int32_t Zelk_pushEventWord(const NativeEventQueueView* q, int32_t word) {
  int32_t write = __atomic_load_n(q->writeIndex, __ATOMIC_RELAXED);
  int32_t read = __atomic_load_n(q->readIndex, __ATOMIC_ACQUIRE);
  if (!inRing(write) || !inRing(read)) return 0;
  int32_t next = (write + 1) % kEventRingSize;
  if (next == read) return 0;
  q->ring[write] = word;
  __atomic_store_n(q->writeIndex, next, __ATOMIC_SEQ_CST);
  // Whether the word went into an empty ring is judged after it is published: the read index
  // loaded above may be stale, as the reader can empty the ring and start waiting in between,
  // and a word it then never hears of would wait for the next post.
  if (__atomic_load_n(q->readIndex, __ATOMIC_SEQ_CST) == write) {
    __atomic_store_n(q->signalled, 1, __ATOMIC_RELEASE);
    if (q->signalEventsPending) __atomic_store_n(q->signalEventsPending, 1u, __ATOMIC_RELEASE);
  }
  return 1;
}

// The Java poster's push into the registered queue: the same lock as the native producers'.
// An exit key pushed into the queue registered last, once no queue is registered, is held for
// the next queue as the native producers' are.
int32_t Zelk_pushEventWordIfRegistered(const int32_t* ring, int32_t word) {
  std::lock_guard<std::mutex> lock(gQueueLock);
  if (ring == nullptr) return -1;
  if (!gRegistered) return ring == gLastRing && isExitKey(word) ? (holdExitKey() ? 1 : 0) : -1;
  if (gQueue.ring != ring) return -1;
  return Zelk_pushEventWord(&gQueue, word);
}

// Reads the next word at the read index, or -1 when the ring is empty.
int32_t Zelk_nextEventWord(const NativeEventQueueView* q) {
  int32_t read = __atomic_load_n(q->readIndex, __ATOMIC_RELAXED);
  if (!inRing(read) || read == __atomic_load_n(q->writeIndex, __ATOMIC_ACQUIRE)) return -1;
  int32_t word = q->ring[read];
  __atomic_store_n(q->readIndex, (read + 1) % kEventRingSize, __ATOMIC_RELEASE);
  return word;
}

// Keeps the queue and makes sure the wake-up event exists.
extern "C" void OPL_os_registerEventQueue(const NativeEventQueueView* queue) {
  if (!queue) return;
  int held;
  {
    std::lock_guard<std::mutex> lock(gQueueLock);
    gQueue = *queue;
    gRegistered = true;
    gLastRing = queue->ring;
    held = gHeldExitKeys;
    for (; gHeldExitKeys > 0; --gHeldExitKeys) {
      Zelk_pushEventWord(&gQueue, eventword::keyReleased(eventword::kExitKey));
    }
  }
  zelkCreateWakeEvent();
  if (held > 0) zelkWakeVm();
}

// Forgets the queue once no post is in progress.
extern "C" void OPL_os_unregisterEventQueue() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  gRegistered = false;
  gQueue = NativeEventQueueView{};
}

// Posts a word into the registered queue, or asks for shutdown for -1; wakes the VM.
// The shutdown request does not depend on a registered queue: a window closed before Java
// registered its queue must still end the process.
extern "C" void OPL_os_postNativeEvent(int32_t word) {
  if (word == eventword::kShutdownRequest) {
    const ZelkVmPort& port = zelkVmPort();
    if (port.requestShutdown) port.requestShutdown();
    zelkWakeVm();
    return;
  }
  Zelk_PostEventToMainQueue(word);
}

// The main queue's post: -1 would read as "empty" to Java, so it is never stored.
extern "C" int32_t Zelk_PostEventToMainQueue(int32_t word) {
  if (word == eventword::kShutdownRequest) return 0;
  int32_t queued;
  {
    std::lock_guard<std::mutex> lock(gQueueLock);
    if (!gRegistered) return isExitKey(word) && holdExitKey() ? 1 : 0;
    queued = Zelk_pushEventWord(&gQueue, word);
  }
  zelkWakeVm();
  return queued;
}

extern "C" int32_t Zelk_PostEvent(const void*, int32_t word) { return Zelk_PostEventToMainQueue(word); }

extern "C" int32_t Zelk_PushEventWord(const NativeEventQueueView* queue, int32_t word) {
  if (queue == nullptr || queue->ring == nullptr || word == eventword::kShutdownRequest) return 0;
  int32_t queued;
  {
    std::lock_guard<std::mutex> lock(gQueueLock);
    queued = Zelk_pushEventWord(queue, word);
  }
  zelkWakeVm();
  return queued;
}

extern "C" int32_t Zelk_PostKeyPressed(int32_t code) {
  return Zelk_PostEventToMainQueue(eventword::keyPressed(code));
}

extern "C" int32_t Zelk_PostKeyReleased(int32_t code) {
  return Zelk_PostEventToMainQueue(eventword::keyReleased(code));
}

extern "C" int32_t Zelk_PostPointerPressed(int32_t number, int32_t x, int32_t y) {
  return Zelk_PostEventToMainQueue(eventword::pointerPressed(number, x, y));
}

extern "C" int32_t Zelk_PostPointerReleased(int32_t number, int32_t x, int32_t y) {
  return Zelk_PostEventToMainQueue(eventword::pointerReleased(number, x, y));
}

extern "C" int32_t Zelk_PostPointerDragged(int32_t x, int32_t y) {
  return Zelk_PostEventToMainQueue(eventword::pointerDragged(x, y));
}

extern "C" int32_t Zelk_PostTaskEvent(int32_t task, int32_t subCode, int32_t payload) {
  return Zelk_PostEventToMainQueue(eventword::taskEvent(task, subCode, payload));
}

extern "C" int32_t Zelk_PostSystemEvent(int32_t type, int32_t value) {
  if (!eventword::isFurtherType(type)) return 0;
  return Zelk_PostEventToMainQueue(eventword::furtherEvent(type, value));
}

// 1 while a queue is registered.
extern "C" int32_t OPL_os_hasEventQueue() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  return gRegistered ? 1 : 0;
}
