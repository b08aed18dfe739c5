// Exception dispatch in compiled code: the walk from the throw point outwards through the
// compiled frames (marker word, exception table with exclusive ends, callee-saved registers
// from each frame's save area), the release of synchronized frames' locks, the crossing of
// NativeCallRecords into the Java code that called a native, and the transfer to a handler.
#pragma once

#include <cstdint>

#include "objectmodel.h"
#include "rtservices.h"

namespace zelk {

// Where a walk stands: r4-r9 as live in the frame, its fp, its sp (the local base) and pc.
struct FrameCursor {
  uint32_t regs[6];
  Addr fp;
  Addr sp;
  Addr pc;
};

/// The cursor of the Java code that last entered the runtime (the current record's area),
/// with pc its call site.
FrameCursor cursorFromRecord();
/// Transfers control to the handler of exception, searching from cursor; never returns.
[[noreturn]] void dispatchFrom(FrameCursor cursor, Addr exception);
/// Throws from native code: the search starts in the Java code that called the native.
[[noreturn]] void throwFromNative(Addr exception);
/// The runtime's kind for a built-in exception number of compiled code (throwBuiltin).
RtException builtinKind(uint32_t index);
/// Throws a new exception of the kind from native code (preallocated ones where needed).
[[noreturn]] void throwKindFromNative(RtException kind, const char* message);
/// True when class c is sub or the same class (walking the superclass chain).
bool isSubclassOf(Addr sub, Addr c);
/// The handler address for pc in the table at table (0 when none covers it).
Addr findHandler(Addr table, Addr pc, Addr exception);

// What zelk_resumeAt loads to enter a handler.
struct ResumeState {
  uint32_t regs[6];  // r4-r9
  Addr fp;
  Addr sp;
  Addr pc;
  Addr r0;           // the exception
  Addr sl;           // the stack limit
};

constexpr int32_t kBacktraceLimit = 64;  // frames recorded at most

/// Records the code addresses of the frames active from (pc, frame) outwards into the
/// Throwable's backtrace (its first field, an int[] that dies with it): pc itself, then each
/// return address - 1, continuing below every NativeCallRecord. Returns the Throwable's
/// address afterwards (the array's allocation may move it); without memory for the array the
/// backtrace stays empty.
Addr fillBacktrace(Addr throwable, Addr pc, Addr frame);
/// Entry n of the backtrace, or 0 past its end.
Addr backtraceEntry(Addr throwable, int32_t n);
/// Turns the throw debugging of "-Xexcept" on or off.
void setThrowDebugging(bool on);
/// Called for every throw before dispatch: with throw debugging on, prints "\nThrowing "
/// and the exception's stack trace (not for the preallocated OutOfMemoryError).
void onThrow(Addr exception);

/// Runs a class's static initialiser if it is not yet done (per-task state or class flags);
/// the exception to throw or 0.
Addr initializeClass(Addr classDescriptor);
/// initializeClass for a first use by compiled code: at the bottom of a thread's nesting, on
/// a stack with little room left, the stack first grows to its largest size (it cannot grow
/// while the initialisers it sets off run).
Addr initializeWithRoom(Addr classDescriptor);

}  // namespace zelk
