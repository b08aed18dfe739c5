// The native side of the main Java event queue (a NativeEventQueue): a ring of 256 event
// words in a pinned int array, written by producers on any OS thread under one lock and read
// by the Java event dispatcher. Also the registration of that queue and the post entry
// OPL_os_postNativeEvent that the window procedures use.
#ifndef ZELK_BRIDGE_EVENTS_H
#define ZELK_BRIDGE_EVENTS_H

#include <cstdint>

enum : int32_t { kEventRingSize = 256 };

// Where the Java queue keeps its state: the element data of its pinned int[256] ring and
// the addresses of its write index, read index and signalled flag, plus the scheduler's
// signalEventsPending flag (a word; nonzero = raised). All are plain memory; the VM fills
// them in from the object.
struct NativeEventQueueView {
  int32_t* ring;
  int32_t* writeIndex;
  int32_t* readIndex;
  uint8_t* signalled;
  volatile uint32_t* signalEventsPending;
};

// Pushes one word: 1 when queued, 0 when the ring is full (the word is dropped) or an index
// lies outside the ring. The first word into an empty ring sets the signalled flag and
// signalEventsPending. The caller holds the producers' lock (OPL_os_postNativeEvent and
// Zelk_pushEventWordIfRegistered take it).
int32_t Zelk_pushEventWord(const NativeEventQueueView* queue, int32_t word);
// A Java poster's push into the queue whose ring data is `ring`: when that queue is the
// registered one, the word is pushed under the producers' lock, so Java posters and native
// producers never advance its write index at the same time (1 queued, 0 dropped). When no
// queue is registered and `ring` is the queue registered last, an exit key's word is held for
// the next queue as OPL_os_postNativeEvent holds it (1 held, 0 dropped: two are held). Otherwise
// nothing is done and -1 returned (no native producer writes that queue: Java pushes itself).
int32_t Zelk_pushEventWordIfRegistered(const int32_t* ring, int32_t word);
// Takes the next word as the Java reader does: the word, or -1 when the ring is empty.
int32_t Zelk_nextEventWord(const NativeEventQueueView* queue);

// Keeps the main queue (copied) and creates the wake-up event through the VM port; the exit
// keys held while no queue was registered go into it first.
extern "C" void OPL_os_registerEventQueue(const NativeEventQueueView* queue);
// Forgets the main queue; later posts are ignored (except exit keys, held for the next
// queue). Waits for a post in progress.
extern "C" void OPL_os_unregisterEventQueue();
// Posts one event word: -1 becomes a shutdown request (queue or not); any other word is
// pushed when a queue is registered and ignored otherwise, except the exit key's word (the
// End key's release), of which up to two wait for the next queue registered; then the VM is
// woken. Callable from any OS thread.
extern "C" void OPL_os_postNativeEvent(int32_t word);
// The native-callable posting entries (any OS thread; they only store into the pinned ring
// under the producers' lock, then wake the VM loop). Each returns 1 when the word was queued
// (or, the exit key's word without a queue, held for the next queue), 0 when it was dropped:
// no queue registered, the ring full, or the word -1 (never queued).
// Zelk_PostEvent ignores its queue argument and posts into the main queue.
extern "C" int32_t Zelk_PostEvent(const void* queue, int32_t word);
extern "C" int32_t Zelk_PostEventToMainQueue(int32_t word);
// Appends to the queue the view describes (a pinned NativeEventQueue that stays alive).
extern "C" int32_t Zelk_PushEventWord(const NativeEventQueueView* queue, int32_t word);
extern "C" int32_t Zelk_PostKeyPressed(int32_t code);
extern "C" int32_t Zelk_PostKeyReleased(int32_t code);
extern "C" int32_t Zelk_PostPointerPressed(int32_t number, int32_t x, int32_t y);
extern "C" int32_t Zelk_PostPointerReleased(int32_t number, int32_t x, int32_t y);
extern "C" int32_t Zelk_PostPointerDragged(int32_t x, int32_t y);
// A type-8 word of the task (slot), its sub-code (kind) and a 20-bit payload.
extern "C" int32_t Zelk_PostTaskEvent(int32_t task, int32_t subCode, int32_t payload);
// A word of type 10-15 with its value; other types are ignored (0).
extern "C" int32_t Zelk_PostSystemEvent(int32_t type, int32_t value);
// 1 while a main queue is registered.
extern "C" int32_t OPL_os_hasEventQueue();

#endif
