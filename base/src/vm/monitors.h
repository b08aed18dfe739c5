// Monitors: thin locks (the owner's ThreadRecord in the lock word), Monitor objects inflated
// on contention, re-entry, wait or notify, the LockTable slots of read-only image objects,
// priority inheritance along owner chains, wait sets with time-outs and interrupts, and the
// release of a synchronized method's lock when an exception leaves it.
#pragma once

#include <cstdint>

#include "gcroots.h"
#include "objectmodel.h"
#include "rtservices.h"

namespace zelk {

struct ThreadRecord;

// The inflated lock (a heap object).
struct Monitor {
  ObjectHeader header;
  uint8_t flags;             // kMonitorOwned, kMonitorRaised
  uint8_t pad;
  uint16_t count;            // recursion count, 0 = held once
  ThreadRecord* owner;
  ThreadRecord* waitSet;     // by effective priority, FIFO within one
  ThreadRecord* entryQueue;  // same order
  Monitor* nextOwned;        // next monitor held by the same owner
  Addr object;               // the object whose lock it is (0: a runtime record's own)
};

constexpr uint8_t kMonitorRaised = 0x01;  // the owner's priority was raised through it
constexpr uint8_t kMonitorOwned = 0x08;

/// Gives the runtime the LockTable (slots of read-only objects) and its length.
void setLockTable(Addr* slots, uint32_t count);
/// A new free Monitor, or null when out of memory.
Monitor* newMonitor();
/// Gives back a Monitor made by newMonitor for a runtime record (no object's lock).
void deleteMonitor(Monitor* m);
/// True while a thread owns m, waits to enter it or waits in its wait set.
bool monitorInUse(const Monitor* m);
/// Reports the object of every object lock's Monitor in use as a root: while a thread holds
/// or waits for a lock, its object lives.
void enumerateMonitorRoots(RootVisitor& v);
/// After a marking: frees the Monitor of every object the marking did not reach.
void releaseUnreachedMonitors(const MarkQuery& q);
/// Reports the object slot of every object lock's Monitor, for a compaction to update.
void enumerateMonitorObjectSlots(RootVisitor& v);
/// Frees every object lock's Monitor (the Java side ends and its heap with it).
void releaseObjectMonitors();
/// The number of object locks' Monitors held now.
uint32_t objectMonitorCount();
/// True when a lock word (or slot value) names a Monitor.
bool isMonitor(Addr a);

/// Enters the object's lock; the exception to throw, or RtException::Count.
RtException monitorEnterObject(Addr object);
/// Leaves the object's lock; IllegalMonitorState when not held.
RtException monitorExitObject(Addr object);
/// The object's Monitor, inflating when create is set (null when it has none).
Monitor* getMonitor(Addr object, bool create);
/// True when the current thread holds the object's lock.
bool ownsMonitor(Addr object);
/// Enters m for t (re-entry counts; contended entry blocks with priority inheritance).
void enterMonitor(Monitor* m, ThreadRecord* t);
/// Leaves m once; false when the current thread is not the owner.
bool exitMonitor(Monitor* m);
/// Releases m completely and hands it to the first thread of its entry queue.
void releaseMonitor(Monitor* m);
/// Releases m once if the current thread owns it.
bool exitMonitorIfOwner(Monitor* m);
/// Object.wait on m: IllegalMonitorState when not owned; *interrupted set on an early return.
RtException waitOnMonitor(Monitor* m, int64_t timeoutMicros, bool interruptible,
                          bool* interrupted);
/// Wakes the first waiter; IllegalMonitorState when not owned.
RtException notifyMonitor(Monitor* m);
/// Wakes every waiter; IllegalMonitorState when not owned.
RtException notifyAllMonitor(Monitor* m);
/// True when m's wait set is not empty.
bool hasWaiters(const Monitor* m);
/// Takes every thread out of m's wait set and the timed list and makes it ready.
void wakeWaiters(Monitor* m);
/// Removes t from m's wait set (no effect when absent).
void removeFromWaitSet(Monitor* m, ThreadRecord* t);
/// The lock release of an exception leaving a synchronized method: the exception to go on
/// with (the preallocated IllegalMonitorStateException when the lock was not held).
Addr releaseOnUnwind(Addr exception, Addr object);
/// Re-sorts t in the queue it waits in after its effective priority changed.
void resortInQueue(ThreadRecord* t);

/// Object.wait(ms, nanos): IllegalArgument (checked first), IllegalMonitorState when the
/// current thread does not own the object's lock, Interrupted when an interrupt ended (or
/// preceded) the wait; Count when it returned normally.
RtException objectWait(Addr object, int64_t ms, int32_t nanos);
/// Object.notify and Object.notifyAll: IllegalMonitorState unless the lock is owned.
RtException objectNotify(Addr object);
RtException objectNotifyAll(Addr object);

/// The exceptions made at start-up: StackOverflowError, OutOfMemoryError and
/// IllegalMonitorStateException.
Addr preallocatedException(RtException kind);
/// The word holding a preallocated exception (a root of the collector).
Addr preallocatedExceptionSlot(RtException kind);
/// Makes the preallocated exceptions (at every scheduler start).
void makePreallocatedExceptions();
/// Clears the words of the preallocated exceptions: their heap is gone.
void forgetPreallocatedExceptions();

}  // namespace zelk
