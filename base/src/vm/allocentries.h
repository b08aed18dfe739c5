// The allocation and type-check entries of compiled code over the heap's object space:
// allocateObject, allocateArray, allocateMultiArray, resizeArray, isInstanceOf, checkCast
// and checkArrayStore. Failures the object space reports become Java throws at the call site.
#pragma once

#include "objects.h"
#include "rtservices.h"

namespace zelk {

/// The object space the entries allocate in (set at start-up).
void setObjectSpace(ObjectSpace* objects);
/// The object space in force, or null before start-up.
ObjectSpace* objectSpace();
/// The runtime exception for a throw the object space requested (Count for none).
RtException exceptionForStatus(const VmStatus& st);
/// Throws what st requests from the Java code that entered the runtime; never returns.
[[noreturn]] void throwStatus(const VmStatus& st);

}  // namespace zelk

extern "C" {
// ARM entries (Java convention).
void allocateObject();
void allocateArray();
void allocateMultiArray();
void resizeArray();
void isInstanceOf();
void checkCast();
void checkArrayStore();
}
