// Blocking natives, native timers and named waiters (see zelk_asynch.h).
#include "zelk_asynch.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

enum : int32_t { kNoDeadline = 0x7FFFFFFF, kWaiterGrowth = 10, kByteArrayDataOffset = zelk::layout::ARRAY_DATA };

static_assert(offsetof(NativeTimer, scratch) == offsetof(NativeTimer, context) + sizeof(AsynchContext),
              "a timer's scratch must follow its context");

NativeTimer* gTimers = nullptr;
AsynchContext* gCurrentWaitContext = nullptr;

// The VM clock through the port, or the steady clock when none is installed.
int64_t nowMillis() {
  const ZelkVmPort& port = zelkVmPort();
  if (port.currentTimeMillis) return port.currentTimeMillis();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads a flag word that another OS thread may set.
int32_t loadFlag(const volatile int32_t* flag) {
  return __atomic_load_n(const_cast<const int32_t*>(flag), __ATOMIC_ACQUIRE);
}

// A timeout set by a callback becomes an absolute deadline.
void armDeadline(NativeTimer* t, int64_t now) {
  if (t->context.timeout != 0) {
    t->deadline = now + t->context.timeout;
    t->context.timeout = 0;
  }
}

// Same name: same length and units (an empty name matches any).
bool sameName(const NamedWaiter* w, const uint16_t* name, int32_t length) {
  if (length == 0) return true;
  return w->length == length && std::memcmp(w->name, name, length * sizeof(uint16_t)) == 0;
}

}  // namespace

// The size of every scratch area.
extern "C" int32_t Zelk_asynchScratchSize() { return kAsynchScratchSize; }

// Inline scratch for contexts with a wake hook (timers), else the thread's byte array data.
extern "C" void* Zelk_asynchScratch(AsynchContext* context) {
  if (context->wakeHook) return reinterpret_cast<uint8_t*>(context) + sizeof(AsynchContext);
  if (!context->scratch) return nullptr;
  return reinterpret_cast<uint8_t*>(context->scratch) + kByteArrayDataOffset;
}

// The running timer's context, else the context inside the current thread's SignalEvent.
extern "C" AsynchContext* Zelk_currentAsynchContext() {
  if (gCurrentWaitContext) return gCurrentWaitContext;
  const ZelkVmPort& port = zelkVmPort();
  JRef event = port.threadAsynchEvent ? port.threadAsynchEvent() : nullptr;
  if (!event) return nullptr;
  return reinterpret_cast<AsynchContext*>(static_cast<uint8_t*>(event) + kSignalEventAsynchOffset);
}

// No timer callback is running for the Java thread that steps its blocking call.
extern "C" void Zelk_clearWaitContext() { gCurrentWaitContext = nullptr; }

// Wakes a context's owner and then the VM loop; only stores and signals.
extern "C" void Zelk_wakeAsynch(AsynchContext* context) {
  if (!context) return;
  if (context->wakeHook) {
    context->wakeHook(context);
  } else {
    const ZelkVmPort& port = zelkVmPort();
    JRef event = reinterpret_cast<uint8_t*>(context) - kSignalEventAsynchOffset;
    if (port.signalEvent) port.signalEvent(event);
  }
  zelkWakeVm();
}

// Runs the cleanup hook of a thread's context once.
extern "C" void Zelk_runAsynchCleanup(JRef signalEvent) {
  auto* context = reinterpret_cast<AsynchContext*>(static_cast<uint8_t*>(signalEvent) + kSignalEventAsynchOffset);
  AsynchHook hook = context->cleanupHook;
  context->cleanupHook = nullptr;
  if (hook) hook(context);
}

// Timer contexts are woken by a flag that the next timer pass consumes.
extern "C" void Zelk_timerWakeHook(AsynchContext* context) {
  __atomic_store_n(const_cast<int32_t*>(&context->wakeFlag), 1, __ATOMIC_RELEASE);
}

// Links the record at the end of the list (unless linked) and resets its context.
extern "C" AsynchContext* Zelk_addTimer(NativeTimer* timer, NativeTimerCallback callback, void* userData) {
  if (!timer->linked) {
    timer->next = nullptr;
    NativeTimer** link = &gTimers;
    while (*link) link = &(*link)->next;
    *link = timer;
    timer->linked = true;
  }
  timer->userData = userData;
  timer->callback = callback;
  timer->context.wakeHook = Zelk_timerWakeHook;
  timer->context.cleanupHook = nullptr;
  timer->context.wakeFlag = 0;
  timer->context.state = kAsynchFirstCall;
  timer->context.timeout = 0;
  timer->deadline = 0;
  return &timer->context;
}

// Unlinks the record (no effect when it is not linked).
extern "C" void Zelk_removeTimer(NativeTimer* timer) {
  for (NativeTimer** link = &gTimers; *link; link = &(*link)->next) {
    if (*link == timer) {
      *link = timer->next;
      timer->next = nullptr;
      timer->linked = false;
      return;
    }
  }
}

// One pass over the timers: wake flags and expired deadlines update the states, callbacks
// run (skipped while still waiting), and the time to the nearest deadline is returned.
// A timeout a callback sets during the pass counts from this pass, so the loop never sleeps
// past it (otherwise a timer arming itself would wait for an unrelated wake-up).
extern "C" int32_t Zelk_runTimers() {
  int64_t now = nowMillis();
  for (NativeTimer* t = gTimers; t;) {
    NativeTimer* next = t->next;
    armDeadline(t, now);
    if (loadFlag(&t->context.wakeFlag)) {
      __atomic_store_n(const_cast<int32_t*>(&t->context.wakeFlag), 0, __ATOMIC_RELEASE);
      t->context.state = kAsynchWoken;
    } else if (t->deadline != 0 && now >= t->deadline) {
      t->context.state = kAsynchTimedOut;
      t->deadline = 0;
    }
    if (t->context.state != kAsynchWaitRequested) {
      AsynchContext* previous = gCurrentWaitContext;
      gCurrentWaitContext = &t->context;
      int32_t unlink = t->callback ? t->callback(t, t->userData) : 1;
      gCurrentWaitContext = previous;
      if (unlink) Zelk_removeTimer(t);
      else armDeadline(t, now);
    }
    t = next;
  }
  int64_t nearest = kNoDeadline;
  for (NativeTimer* t = gTimers; t; t = t->next) {
    if (loadFlag(&t->context.wakeFlag)) return 0;
    if (t->deadline == 0) continue;
    int64_t remaining = t->deadline - now;
    if (remaining > 0 && remaining < nearest) nearest = remaining;
    if (remaining <= 0) nearest = 0;
  }
  return static_cast<int32_t>(nearest);
}

// Owner or queued waiter of the entry (name, id); 3 when memory runs out.
extern "C" int32_t Zelk_addNamedWaiter(NamedWaiter** list, const uint16_t* name, int32_t length, int32_t id) {
  AsynchContext* caller = Zelk_currentAsynchContext();
  for (NamedWaiter* w = *list; w; w = w->next) {
    if (w->id != id || !sameName(w, name, length)) continue;
    if (w->owner == caller) return 1;
    if (w->count == w->capacity) {
      auto* grown = new (std::nothrow) AsynchContext*[w->capacity + kWaiterGrowth];
      if (!grown) return 3;
      if (w->count) std::memcpy(grown, w->waiters, w->count * sizeof(AsynchContext*));
      delete[] w->waiters;
      w->waiters = grown;
      w->capacity += kWaiterGrowth;
    }
    w->waiters[w->count++] = caller;
    return 0;
  }
  auto* entry = new (std::nothrow) NamedWaiter{};
  auto* copy = new (std::nothrow) uint16_t[length > 0 ? length : 1];
  auto* waiters = new (std::nothrow) AsynchContext*[kWaiterGrowth];
  if (!entry || !copy || !waiters) {
    delete entry;
    delete[] copy;
    delete[] waiters;
    return 3;
  }
  if (length > 0) std::memcpy(copy, name, length * sizeof(uint16_t));
  *entry = NamedWaiter{copy, length, id, 0, caller, waiters, kWaiterGrowth, 0, *list};
  *list = entry;
  return 1;
}

// Wakes and frees the entry with (value, id).
extern "C" void Zelk_wakeNamedWaiters(NamedWaiter** list, int32_t value, int32_t id) {
  for (NamedWaiter** link = list; *link; link = &(*link)->next) {
    NamedWaiter* w = *link;
    if (w->value != value || w->id != id) continue;
    for (int32_t i = 0; i < w->count; ++i) Zelk_wakeAsynch(w->waiters[i]);
    *link = w->next;
    delete[] w->name;
    delete[] w->waiters;
    delete w;
    return;
  }
}

// Stores the value into the first entry with that name.
extern "C" void Zelk_setNamedWaiterValue(NamedWaiter** list, const uint16_t* name, int32_t length, int32_t value) {
  for (NamedWaiter* w = *list; w; w = w->next) {
    if (sameName(w, name, length)) {
      w->value = value;
      return;
    }
  }
}
