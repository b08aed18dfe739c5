// The allocation and type-check entries over the real heap and object space, called the way
// compiled code calls them: results, and failures raised at the call site.
#include <gtest/gtest.h>

#include "allocentries.h"
#include "gcworld.h"
#include "rt_harness.h"

using namespace rttest;
using zelk::Addr;
using zelk::RtException;

namespace {

/// Calls an entry with up to three arguments under a catch-all handler.
Addr callEntry(void (*entry)(), uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  return callFixture(fx_tryCall, a, b, c, zelk::addrOf(reinterpret_cast<void*>(entry)));
}

RtException kindOf(Addr e) { return zelk::defaultExceptionKind(e); }

TEST(AllocationEntries, AllocateCheckAndStoreThroughTheEntries) {
  zelk::test::GcWorld world;
  setUpRuntime();
  zelk::setObjectSpace(&world.f.objects);
  Addr node = callEntry(allocateObject, world.node);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(zelk::classOfObject(node), world.node);
  Addr ints = callEntry(allocateArray, 5, world.intArray);
  EXPECT_EQ(zelk::ptr<zelk::ArrayHeader>(ints)->length, 5);
  EXPECT_EQ(kindOf(callEntry(allocateArray, static_cast<uint32_t>(-1), world.intArray)),
            RtException::NegativeArraySize);
  EXPECT_EQ(callEntry(isInstanceOf, node, world.node), 1u);
  EXPECT_EQ(callEntry(isInstanceOf, 0, world.node), 0u);
  EXPECT_EQ(callEntry(isInstanceOf, node, world.intArray), 0u);
  EXPECT_EQ(callEntry(isInstanceOf, ints, world.node), 0u);
  EXPECT_EQ(callEntry(checkCast, node, world.node), node);
  EXPECT_EQ(callEntry(checkCast, 0, world.intArray), 0u) << "null passes";
  EXPECT_EQ(kindOf(callEntry(checkCast, node, world.intArray)), RtException::ClassCast);
  Addr objects = callEntry(allocateArray, 3, world.objectArray);
  EXPECT_EQ(callEntry(checkArrayStore, objects, 2, node), 0u);
  EXPECT_EQ(zelk::loadWord(objects + 16 + 8), node);
  EXPECT_EQ(kindOf(callEntry(checkArrayStore, objects, 3, node)),
            RtException::ArrayIndexOutOfBounds);
  EXPECT_EQ(kindOf(callEntry(checkArrayStore, 0, 0, node)), RtException::NullPointer);
  EXPECT_EQ(kindOf(callEntry(checkArrayStore, ints, 0, node)), RtException::ArrayStore);
  Addr resized = callEntry(resizeArray, ints, 4);
  EXPECT_EQ(resized, ints) << "a smaller length keeps the array in place";
  EXPECT_EQ(zelk::ptr<zelk::ArrayHeader>(ints)->length, 4);
}

TEST(AllocationEntries, HugeArraysThrowOutOfMemoryErrorsAtTheCallSite) {
  zelk::test::GcWorld world(64 * 1024, 64 * 1024);
  setUpRuntime();
  zelk::setObjectSpace(&world.f.objects);
  Addr refused = callEntry(allocateArray, 0x1fffc000, world.intArray);
  EXPECT_EQ(kindOf(refused), RtException::OutOfMemory);
  EXPECT_NE(refused, zelk::preallocatedException(RtException::OutOfMemory))
      << "a size refused before allocating gets a new error";
  EXPECT_EQ(callEntry(allocateArray, 0x1fffbfff, world.intArray),
            zelk::preallocatedException(RtException::OutOfMemory))
      << "an exhausted heap throws the preallocated one";
}

}  // namespace
