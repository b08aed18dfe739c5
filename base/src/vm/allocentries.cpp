// Bodies of the allocation and type-check entries.
#include "allocentries.h"

#include "exceptions.h"
#include "monitors.h"
#include "nativebridge.h"

// The address of the allocation words of the heap the entries allocate in, which compiled
// code allocates through.
extern "C" {
extern zelk::Addr allocationWords;
zelk::Addr allocationWords = 0;
}

namespace zelk {

namespace {
ObjectSpace* g_objects = nullptr;

/// The object space; using an entry before start-up is a runtime fault.
ObjectSpace& objects() {
  if (!g_objects) fatalError("allocation entry used before the heap started");
  return *g_objects;
}
}  // namespace

void setObjectSpace(ObjectSpace* objects) {
  g_objects = objects;
  allocationWords = objects != nullptr ? objects->heap().allocationWords() : 0;
}

ObjectSpace* objectSpace() { return g_objects; }

RtException exceptionForStatus(const VmStatus& st) {
  switch (st.kind) {
    case ThrowKind::None: return RtException::Count;
    case ThrowKind::PreallocatedOutOfMemory:
    case ThrowKind::OutOfMemory: return RtException::OutOfMemory;
    case ThrowKind::Error: return RtException::Error;
    case ThrowKind::RuntimeException: return RtException::RuntimeException;
    case ThrowKind::NullPointer: return RtException::NullPointer;
    case ThrowKind::NegativeArraySize: return RtException::NegativeArraySize;
    case ThrowKind::ArrayIndexOutOfBounds: return RtException::ArrayIndexOutOfBounds;
    case ThrowKind::ArrayStore: return RtException::ArrayStore;
    case ThrowKind::ClassCast: return RtException::ClassCast;
    case ThrowKind::IllegalArgument: return RtException::IllegalArgument;
    case ThrowKind::Fatal: return RtException::Count;
  }
  return RtException::Error;
}

void throwStatus(const VmStatus& st) {
  if (st.kind == ThrowKind::Fatal) fatalError(st.message);
  if (st.kind == ThrowKind::PreallocatedOutOfMemory) {
    throwFromNative(preallocatedException(RtException::OutOfMemory));
  }
  RtException kind = exceptionForStatus(st);
  // A new OutOfMemoryError is asked for by name (it is not the preallocated one).
  Addr e = rtServices().newException(kind, *st.message ? st.message : nullptr);
  if (e == 0) e = preallocatedException(RtException::OutOfMemory);
  FrameCursor c = cursorFromRecord();
  e = fillBacktrace(e, c.pc, c.fp);
  throwFromNative(e);
}

}  // namespace zelk

using namespace zelk;

extern "C" {

/// Body of allocateObject (class).
Addr zelk_allocateObjectEntry(Addr cls) {
  VmStatus st;
  Addr o = objects().allocateObject(cls, &st);
  if (o == 0) throwStatus(st);
  return o;
}

/// Body of allocateArray (length, array class).
Addr zelk_allocateArrayEntry(int32_t length, Addr arrayClass) {
  VmStatus st;
  Addr a = objects().allocateArray(length, arrayClass, &st);
  if (a == 0) throwStatus(st);
  return a;
}

/// Body of allocateMultiArray (count, first sub-array, array class).
Addr zelk_allocateMultiArrayEntry(int32_t count, Addr first, Addr arrayClass) {
  VmStatus st;
  Addr a = objects().allocateMultiArray(count, first, arrayClass, &st);
  if (a == 0) throwStatus(st);
  return a;
}

/// Body of resizeArray (array, new length).
Addr zelk_resizeArrayEntry(Addr array, int32_t newLength) {
  VmStatus st;
  Addr a = objects().resizeArray(array, newLength, &st);
  if (!st.ok()) throwStatus(st);
  return a;
}

/// Body of isInstanceOf (object, class) -> 0 or 1.
int32_t zelk_isInstanceOfEntry(Addr object, Addr cls) { return zelk::isInstanceOf(object, cls) ? 1 : 0; }

/// Body of checkCast (object, class) -> object.
Addr zelk_checkCastEntry(Addr object, Addr cls) {
  VmStatus st;
  Addr o = zelk::checkCast(object, cls, &st);
  if (!st.ok()) throwStatus(st);
  return o;
}

/// Body of checkArrayStore (array, index, value); r0 comes back 0.
int32_t zelk_checkArrayStoreEntry(Addr array, int32_t index, Addr value) {
  VmStatus st;
  if (!zelk::checkArrayStore(array, index, value, &st)) throwStatus(st);
  return 0;
}

}
