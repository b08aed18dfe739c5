// Upcall queues: C rings of 32-bit words carrying structured events (kind, subtype and typed
// items) from native producers on any OS thread to Java, drained on the VM thread before each
// Java slice. Multi-producer (one producer lock per queue), single consumer without a lock.
#ifndef ZELK_BRIDGE_UPCALL_H
#define ZELK_BRIDGE_UPCALL_H

#include <cstdarg>
#include <cstdint>

#include "zelk_vmport.h"

struct UpcallQueue;

// Event kinds of the queues of this system.
enum : int32_t {
  kUpcallKindAms = 111,
  kUpcallKindFileRoots = 201,
  kUpcallKindMedia = 301,
  kUpcallKindNativeUi = 501,
};

// What Java receives for one event: args is null (no item), the item (one), or an Object
// array of the items (two or more); 'i'/'I' items are int arrays, 's'/'a' items Strings.
struct UpcallEvent {
  int32_t target;
  int32_t kind;
  int32_t subtype;
  JRef args;
};

// Allocates a queue of `capacity` words and links it by priority; null when out of memory.
extern "C" UpcallQueue* Zelk_createUpcallQueue(int32_t capacity, int32_t priority);
// Unlinks and frees a queue; waits for a post in progress on it. Null is ignored.
extern "C" void Zelk_destroyUpcallQueue(UpcallQueue* queue);
// Posts one event; format letters 'i' (int), 'I' (int*, count), 's' (uint16_t*, count),
// 'a' (NUL-terminated char*). Returns 1 when committed (the VM is woken), 0 when it did not
// fit or the queue is not registered (nothing of it is kept).
extern "C" int32_t Zelk_postUpcall(UpcallQueue* queue, int32_t target, int32_t kind, int32_t subtype,
                                   const char* format, ...);
// The same with the arguments as a va_list.
extern "C" int32_t Zelk_postUpcallV(UpcallQueue* queue, int32_t target, int32_t kind, int32_t subtype,
                                    const char* format, va_list args);
// Appends at the tentative write index of a post in progress; 0 when there is no room.
extern "C" int32_t Zelk_upcallQueuePutWord(UpcallQueue* queue, int32_t word);
extern "C" int32_t Zelk_upcallQueuePutBytes(UpcallQueue* queue, const void* bytes, int32_t length);
// Reads the item at the read cursor as a new Java object; null when out of memory.
extern "C" JRef Zelk_readUpcallItem(UpcallQueue* queue);
// Reads the event at the read index; 1 and consumed on success, 0 (nothing consumed) when an
// allocation failed or the queue is empty.
extern "C" int32_t Zelk_readUpcallEvent(UpcallQueue* queue, UpcallEvent* event);
// Drains every queue in priority order into Zelk_DispatchUpcall; 0 when a read ran out of
// memory (the event stays for the next step), else 1.
extern "C" int32_t Zelk_dispatchUpcalls();
// 1 when any queue holds an unread event.
extern "C" int32_t Zelk_upcallsPending();

// Words a queue of `capacity` can still take (one word always stays free); for tests.
int32_t zelkUpcallFreeWords(const UpcallQueue* queue);

#endif
