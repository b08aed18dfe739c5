// Inner machinery of the platform layer's handles: every handle points to a KObject with a
// type and a reference count; one kernel lock and one condition variable guard every
// waitable object's state, which keeps waits on several objects simple and exact.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "wce/types.h"

namespace wce {

enum class KType { Event, Mutex, Thread, Process, File, Search };

struct KObject {
  explicit KObject(KType t) : type(t) {}
  virtual ~KObject() = default;
  KType type;
  std::atomic<int> refs{1};
  std::u16string name;  // empty for unnamed objects
};

// The lock that guards every waitable object's state.
std::mutex& kernelLock();
// Wakes every waiter so that it looks at its objects again (call with kernelLock held).
void kernelChanged();
// The object behind a handle when it has the given type, else null (ERROR_INVALID_HANDLE).
KObject* handleObject(HANDLE handle, KType type);
// Adds one reference and returns the object as a handle.
HANDLE handleOf(KObject* object);
// Drops one reference; destroys the object with the last one.
void releaseObject(KObject* object);

}  // namespace wce
