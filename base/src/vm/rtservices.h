// The services the thread, monitor and exception runtime takes from the rest of the VM: object
// allocation, pinned stack arrays, the microsecond clock, the tick timer and the construction
// of Java exceptions. Start-up fills them from the heap and the class image; until then (and
// in tests) plain defaults over the C heap stand in.
#pragma once

#include <cstdint>

#include "vmword.h"

namespace zelk {

// Exceptions the runtime itself raises, beyond the built-in numbers of compiled code.
enum class RtException : uint32_t {
  NullPointer,
  Arithmetic,
  ArrayIndexOutOfBounds,
  StringIndexOutOfBounds,
  IndexOutOfBounds,
  IllegalArgument,
  IllegalMonitorState,
  IllegalThreadState,
  Interrupted,
  NegativeArraySize,
  RuntimeException,
  IoException,
  Error,
  IncompatibleClassChange,
  ClassCast,
  NoClassDefFound,
  OutOfMemory,
  StackOverflow,
  ArrayStore,
  Count,
};

struct RtServices {
  /// A zeroed object of the given size whose header names dispatchTable; 0 when out of memory.
  Addr (*allocateObject)(uint32_t size, Addr dispatchTable);
  /// A pinned byte array of length bytes (element data 16 bytes in); 0 when out of memory.
  Addr (*allocatePinnedBytes)(uint32_t length);
  /// Gives back a pinned array that nothing refers to any more.
  void (*releasePinnedBytes)(Addr array);
  /// The platform's monotonic microsecond clock.
  int64_t (*nowMicros)();
  /// Waits up to micros while no Java thread can run (the clock must advance meanwhile).
  void (*idleWait)(int64_t micros);
  /// Re-arms the one-shot scheduler tick after a preemption.
  void (*rearmTick)();
  /// A new instance of the exception (message may be null); 0 when it cannot be made.
  Addr (*newException)(RtException kind, const char* message);
  /// The class descriptor of the exception kind.
  Addr (*exceptionClass)(RtException kind);
  /// The class of a dotted name ("java.lang.Error"), or 0 when there is none.
  Addr (*findClass)(const char* dottedName);
  /// A new instance of a class, no constructor run; 0 when out of memory.
  Addr (*allocateInstance)(Addr cls);
  /// Stores the detail message (a String or 0) of a Throwable.
  void (*setThrowableMessage)(Addr throwable, Addr message);
  /// The detail message of a Throwable (a String, or 0).
  Addr (*throwableMessage)(Addr throwable);
  /// A new String over a new char[length] for the caller to fill; 0 when out of memory.
  Addr (*newString)(int32_t length);
  /// Traces a throw under "-Xexcept": "Throwing " and the Throwable's stack trace, on
  /// System.err's line.
  void (*traceThrow)(Addr throwable);
  /// Reports an exception that left a Java thread's run method (prints its stack trace).
  void (*reportUncaught)(Addr exception);
  /// Writes a line of diagnostic text to the debug output.
  void (*debugOutput)(const char* text);
  /// Gives back a record made by allocateObject that nothing refers to any more.
  void (*releaseObject)(Addr record);
  /// Hangs a new zeroed int[entries] from the Throwable's backtrace field and returns the
  /// Throwable's address, which the allocation may have moved; the field holds 0 when no
  /// array could be made.
  Addr (*attachBacktrace)(Addr throwable, int32_t entries);
};

/// The Java class name of an exception kind ("java.lang.Error"); "" for Count.
const char* rtExceptionClassName(RtException kind);

/// The services in force (defaults until start-up installs the real ones).
RtServices& rtServices();

/// The kind of an exception made by the default services (Count for any other object).
RtException defaultExceptionKind(Addr exception);
/// The message of an exception made by the default services (a String, or 0).
Addr defaultExceptionMessage(Addr exception);

}  // namespace zelk
