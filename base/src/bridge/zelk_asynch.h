// Blocking natives and native timers. A native that would block records its wait in an
// AsynchContext and returns kAsynchWouldBlock; its Java caller parks the thread and calls it
// again when woken or timed out. Native timers are records run by the VM loop on every pass,
// each with its own context; named waiters queue contexts behind the owner of a resource.
// Only the VM thread touches contexts, timers and waiters, except Zelk_wakeAsynch and the
// wake hooks, which other OS threads may call: they only store flags and signal (never a
// Java reference). A producer keeps a context only while the wait lasts: the native's cleanup
// hook takes it back from the producer under the producer's own lock, and a thread's
// SignalEvent must not move while a producer holds its context.
#ifndef ZELK_BRIDGE_ASYNCH_H
#define ZELK_BRIDGE_ASYNCH_H

#include <cstdint>

#include "../vm/layout.h"
#include "zelk_vmport.h"

enum : int32_t {
  kAsynchWouldBlock = -100,  // a native's result: the context holds a wait
  kAsynchScratchSize = 128,
  kSignalEventAsynchOffset = zelk::layout::SIGNAL_EVENT_ASYNCH,  // a thread's context in its SignalEvent
};

enum AsynchState : int32_t {
  kAsynchIdle = 0,
  kAsynchWaitRequested = 1,
  kAsynchFirstCall = 2,
  kAsynchWoken = 3,
  kAsynchTimedOut = 4,
  kAsynchCallAgain = 5,
};

struct AsynchContext;
using AsynchHook = void (*)(AsynchContext* context);

// Six words; a timer's context is followed by its 128-byte inline scratch, a thread's holds
// a pinned Java byte[128] in `scratch`. A thread's context sits inside a Java object,
// so the record asks for word alignment only (on a 64-bit host its pointers are wider).
#pragma pack(push, 4)
struct AsynchContext {
  volatile int32_t state;
  AsynchHook wakeHook;
  AsynchHook cleanupHook;
  int32_t timeout;  // milliseconds, relative; 0 = none
  uintptr_t scratch;
  volatile int32_t wakeFlag;
};
#pragma pack(pop)
static_assert(sizeof(void*) != 4 || sizeof(AsynchContext) == 24, "six words on the device");

struct NativeTimer;
using NativeTimerCallback = int32_t (*)(NativeTimer* timer, void* userData);

struct NativeTimer {
  NativeTimer* next;
  void* userData;
  NativeTimerCallback callback;
  int64_t deadline;  // absolute milliseconds; 0 = none
  AsynchContext context;
  uint8_t scratch[kAsynchScratchSize];
  bool linked;
};

struct NamedWaiter {
  uint16_t* name;
  int32_t length;
  int32_t id;
  int32_t value;
  AsynchContext* owner;
  AsynchContext** waiters;
  int32_t capacity;
  int32_t count;
  NamedWaiter* next;
};

// 128: the size of every context's scratch area.
extern "C" int32_t Zelk_asynchScratchSize();
// The scratch of a context: inline after a timer's context, else the data of its byte array.
extern "C" void* Zelk_asynchScratch(AsynchContext* context);
// The context a native should use: the running timer's, else the current Java thread's.
extern "C" AsynchContext* Zelk_currentAsynchContext();
// Clears the current wait context (a Java thread's blocking call begins a step).
extern "C" void Zelk_clearWaitContext();
// Wakes the owner of a context (its wake hook, or a signal of the enclosing SignalEvent),
// then wakes the VM loop. Any OS thread.
extern "C" void Zelk_wakeAsynch(AsynchContext* context);
// Runs and clears the cleanup hook of a thread's context (given its SignalEvent).
extern "C" void Zelk_runAsynchCleanup(JRef signalEvent);
// Links a timer record (unless linked) and resets it; returns its context.
extern "C" AsynchContext* Zelk_addTimer(NativeTimer* timer, NativeTimerCallback callback, void* userData);
// Unlinks a timer record.
extern "C" void Zelk_removeTimer(NativeTimer* timer);
// One timer pass; milliseconds to the nearest deadline (0 when a wake flag is set,
// 0x7FFFFFFF when there is none).
extern "C" int32_t Zelk_runTimers();
// The wake hook of timer contexts: sets the wake flag.
extern "C" void Zelk_timerWakeHook(AsynchContext* context);

// Named waiters: 1 = the caller owns the entry, 0 = queued, 3 = out of memory.
extern "C" int32_t Zelk_addNamedWaiter(NamedWaiter** list, const uint16_t* name, int32_t length, int32_t id);
// Wakes every waiter of the entry with (value, id), in order of arrival, and frees it.
extern "C" void Zelk_wakeNamedWaiters(NamedWaiter** list, int32_t value, int32_t id);
// Stores a value into the entry with that name.
extern "C" void Zelk_setNamedWaiterValue(NamedWaiter** list, const uint16_t* name, int32_t length, int32_t value);

#endif
