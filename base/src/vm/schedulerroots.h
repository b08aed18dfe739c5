// The scheduler's report of roots to the collector: for every thread, one StackSegment per
// NativeCallRecord (innermost first), whose register area holds the Java registers saved when
// that run of compiled frames last entered the runtime, with the NativeCallState entries
// natives registered above it; and the scheduler's own reference words.
#pragma once

#include "gcroots.h"

namespace zelk {

class SchedulerRoots : public RootProvider {
 public:
  /// Reports every thread's segments and the scheduler's slots.
  void enumerate(RootVisitor& v) override;
  /// Frees the Monitors and ended threads' records whose objects the marking did not reach.
  void releaseUnreached(const MarkQuery& q) override;
  /// Reports the object words of the Monitors and ended threads' records.
  void enumerateOwnerSlots(RootVisitor& v) override;
};

/// Reports the segments of one thread's native-call area, innermost record first.
void enumerateThreadSegments(RootVisitor& v, Addr currentRecord, Addr top);

}  // namespace zelk
