// What the collector needs from the scheduler and the native bridge to find roots: the runs
// of compiled frames of every thread stack, the NativeCallState entries registered by natives,
// and extra root slots. The scheduler (and tests) implement RootProvider.
//
// A thread stack is described innermost first as a sequence of StackSegments: the first one
// starts from the thread's saved context record (or, for the current thread, the context saved
// before the collection); each further one starts from a NativeCallRecord's register area.
// Within a segment the collector walks compiled frames:
//   * the map of the frame's return address (StackMapRegistry) gives the live registers r4-r9
//     (map bits 0-5) and the live frame slots j (bit 6 + j, the word at local base + 4j);
//   * the frame saved n = min(6, (fp - 12 - local base) / 4) registers r4..r(3+n) in the n
//     words just below [fp - 12] (lowest address holds r4): those are the caller's registers;
//   * the caller's return address is [fp - 4], its frame pointer [fp - 12], its local base fp;
//   * a caller frame pointer of 0 ends the segment.
// The registers word array holds r4..r9 as live in the innermost frame (context record or the
// register area of a NativeCallRecord: r4, r5, r6, r7, r8, r9, fp, sp, lr); a map bit for a
// register whose value the walk has no copy of is the fatal error "MarkStack". During
// compaction the register words themselves are updated like frame slots.
//
// NativeCallState entries lie in [entriesBegin, entriesEnd): a word other than 0xffffffff is
// the address of a native variable holding a reference; 0xffffffff starts a triple
// {-1, address of a variable holding a pointer into an object, the object}. The collector
// marks the object, moves it, updates the object word and moves the derived pointer by the
// same distance.
#pragma once

#include <cstdint>

#include "vmword.h"

namespace zelk {

// One run of compiled frames plus the native entries registered above its record.
struct StackSegment {
  Addr registers = 0;      // six words r4..r9 of the innermost frame, or 0 when unknown
  Addr fp = 0;             // innermost frame pointer; 0: no compiled frames in this run
  Addr returnAddress = 0;  // where the innermost frame resumes
  Addr localBase = 0;      // local-area base of the innermost frame
  Addr entriesBegin = 0;   // NativeCallState entries [begin, end)
  Addr entriesEnd = 0;
};

// Entry word that starts a {-1, derived pointer variable, object} triple.
constexpr uint32_t kNativeTripleTag = 0xffffffffu;

// Receives the roots a RootProvider enumerates.
class RootVisitor {
 public:
  virtual ~RootVisitor() = default;
  // One run of compiled frames of some thread (innermost first within a thread).
  virtual void segment(const StackSegment& s) = 0;
  // A word at slotAddress that holds a reference (or 0).
  virtual void slot(Addr slotAddress) = 0;
};

// Answers, between the end of a marking and the sweep or compaction that follows, whether
// the marking reached an object (objects outside the heap always count as reached).
class MarkQuery {
 public:
  virtual ~MarkQuery() = default;
  virtual bool reached(Addr object) const = 0;
};

// The scheduler's (or a test's) view of every thread stack and native root.
class RootProvider {
 public:
  virtual ~RootProvider() = default;
  // Saves the current thread's context, then reports every stack segment of every Java thread
  // and of the VM thread, and every extra root slot.
  virtual void enumerate(RootVisitor& v) = 0;
  // Native records that live as long as a heap object (the Monitor of an object's lock, the
  // record of an ended thread) are given back once a marking has not reached their object.
  virtual void releaseUnreached(const MarkQuery& q) {}
  // Reports the word of every such record that holds its object, for a compaction to update
  // (these words keep nothing alive).
  virtual void enumerateOwnerSlots(RootVisitor& v) {}
};

}  // namespace zelk
