// The outcome of a runtime-core operation that Java would see as an exception. The core never
// throws C++ exceptions: an operation returns 0/false and records what to throw here; the
// exception machinery turns it into the Java throwable.
#pragma once

#include <cstdint>

namespace zelk {

// What an operation asks the caller to throw.
enum class ThrowKind : uint8_t {
  None,
  PreallocatedOutOfMemory,  // the OutOfMemoryError made at start-up
  OutOfMemory,              // a new OutOfMemoryError
  Error,                    // a new java.lang.Error
  RuntimeException,
  NullPointer,
  NegativeArraySize,
  ArrayIndexOutOfBounds,
  ArrayStore,
  ClassCast,
  IllegalArgument,
  Fatal,                    // fatal VM error: the message names it
};

// The throw an operation requested, with its message ("" for none).
struct VmStatus {
  ThrowKind kind = ThrowKind::None;
  const char* message = "";

  // Records a throw request.
  void set(ThrowKind k, const char* m = "") {
    kind = k;
    message = m;
  }
  // True when nothing is to be thrown.
  bool ok() const { return kind == ThrowKind::None; }
  // Forgets the request.
  void clear() { set(ThrowKind::None); }
};

// Messages of the heap's runtime exceptions, as Java shows them.
namespace msg {
constexpr const char* kCollectorRegistered = "Collector already registered";
constexpr const char* kCompactorRegistered = "Compactor already registered";
constexpr const char* kPinCountExceeded = "Object lock count exceeded";
constexpr const char* kStrictLocking = "Strict locking rule broken";
constexpr const char* kMarkStack = "MarkStack";
constexpr const char* kUnknownException = "unknown exception type";
constexpr const char* kNoStackMap = "No stack map for return address";
}  // namespace msg

}  // namespace zelk
