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
  // The entry's address travels as the last argument. A thrown exception comes back through the
  // same return value as an ordinary result, so a test that expects a failure passes the value to
  // kindOf.
  return callFixture(fx_tryCall, a, b, c, zelk::addrOf(reinterpret_cast<void*>(entry)));
}

RtException kindOf(Addr e) { return zelk::defaultExceptionKind(e); }

TEST(AllocationEntries, AllocateCheckAndStoreThroughTheEntries) {
  zelk::test::GcWorld world;
  setUpRuntime();
  // The entries work on whichever object space is set here, so this must come before the first
  // callEntry.
  zelk::setObjectSpace(&world.f.objects);
  Addr node = callEntry(allocateObject, world.node);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(zelk::classOfObject(node), world.node);
  Addr ints = callEntry(allocateArray, 5, world.intArray);
  EXPECT_EQ(zelk::ptr<zelk::ArrayHeader>(ints)->length, 5);
  // Arguments are passed as unsigned words. The -1 arrives as 0xffffffff and is read as a negative
  // length.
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
  // A successful store returns zero, and the word at 16 + 2 * 4 shows that it took place.
  EXPECT_EQ(callEntry(checkArrayStore, objects, 2, node), 0u);
  EXPECT_EQ(zelk::loadWord(objects + 16 + 8), node);
  EXPECT_EQ(kindOf(callEntry(checkArrayStore, objects, 3, node)),
            RtException::ArrayIndexOutOfBounds);
  EXPECT_EQ(kindOf(callEntry(checkArrayStore, 0, 0, node)), RtException::NullPointer);
  // Index 0 is within the array, so the bounds check passes and the int element type is what
  // refuses the object.
  EXPECT_EQ(kindOf(callEntry(checkArrayStore, ints, 0, node)), RtException::ArrayStore);
  // Five ints take 36 bytes in a 64-byte block, while four take exactly 32, so shrinking frees
  // half of the block.
  Addr resized = callEntry(resizeArray, ints, 4);
  EXPECT_EQ(resized, ints) << "a smaller length keeps the array in place";
  EXPECT_EQ(zelk::ptr<zelk::ArrayHeader>(ints)->length, 4);
}

TEST(AllocationEntries, SmallArraysAreCarvedClearedAndCountedWithTheHeapKeptWalkable) {
  zelk::test::GcWorld world;
  setUpRuntime();
  zelk::setObjectSpace(&world.f.objects);
  zelk::Heap& heap = world.f.heap;
  // Dirty the free space first: arrays filled with ones, then collected, leave their bytes.
  for (int i = 0; i < 40; ++i) {
    // No reference to these arrays is kept in the loop, so the collection that follows can free
    // them with their bytes still set.
    Addr a = world.newIntArray(37 + i);
    for (int k = 0; k < 37 + i; ++k) zelk::storeWord(a + 16 + 4 * k, 0xffffffffu);
  }
  world.fullCollection();
  struct Case {
    Addr cls;
    uint32_t length;
    uint32_t elementBytes;
  } cases[] = {
      {world.byteArray, 0, 1},  {world.byteArray, 1, 1},   {world.byteArray, 16, 1},
      {world.byteArray, 17, 1}, {world.byteArray, 33, 1},  {world.intArray, 0, 4},
      {world.intArray, 4, 4},   {world.intArray, 5, 4},    {world.intArray, 300, 4},
      {world.objectArray, 7, 4}, {world.byteArray, 0xffff, 1},
  };
  for (const Case& c : cases) {
    uint32_t inUse = heap.bytesInUse();
    Addr a = callEntry(allocateArray, c.length, c.cls);
    ASSERT_NE(a, 0u) << c.length;
    EXPECT_EQ(zelk::classOfObject(a), c.cls) << c.length;
    EXPECT_EQ(zelk::ptr<zelk::ArrayHeader>(a)->length, static_cast<int32_t>(c.length));
    EXPECT_EQ(zelk::loadWord(a + zelk::layout::OBJ_STATUS), 0u) << c.length;
    EXPECT_EQ(zelk::loadWord(a + zelk::layout::OBJ_LOCK), 0u) << c.length;
    // Sizes round up to 32 bytes with the 16-byte header included: 16 bytes of data fill 32
    // exactly, while 17 need 33 and so take 64.
    uint32_t block = zelk::blockSizeFor(16 + c.length * c.elementBytes);
    // The difference equals one block only if no collection runs during the call, since freed
    // memory would lower the count.
    EXPECT_EQ(heap.bytesInUse() - inUse, block) << c.length;
    uint32_t dirty = 0;
    // Runs to the end of the block, not of the elements, so stale ones in the padding are caught
    // too. Combining the words with OR leaves zero only if each of them is zero.
    for (uint32_t off = 16; off < block; off += 4) dirty |= zelk::loadWord(a + off);
    EXPECT_EQ(dirty, 0u) << "the whole block is cleared, length " << c.length;
    zelk::storeWord(world.extraSlot(), a);
  }
  // Every block, carved or free, still follows the one before it, to the chunks' ends.
  uint32_t used = 0;
  zelk::test::forEachBlock(heap, [&](Addr, uint32_t size, bool free) {
    ASSERT_GT(size, 0u);
    if (!free) used += size;
  });
  // The walk and the heap's own counter must agree. A block carved without being counted, or
  // counted twice, would show here.
  EXPECT_EQ(used, heap.bytesInUse());
  world.fullCollection();
  // A size of zero would keep a walk from moving on to the next block, so the sizes are checked
  // again after the collection has rebuilt the free space.
  zelk::test::forEachBlock(heap, [&](Addr, uint32_t size, bool) { ASSERT_GT(size, 0u); });
}

TEST(AllocationEntries, HugeArraysThrowOutOfMemoryErrorsAtTheCallSite) {
  zelk::test::GcWorld world(64 * 1024, 64 * 1024);
  setUpRuntime();
  zelk::setObjectSpace(&world.f.objects);
  // At four bytes each this is 0x7fff0000 bytes, the size at which a request is turned down before
  // the heap is tried.
  Addr refused = callEntry(allocateArray, 0x1fffc000, world.intArray);
  EXPECT_EQ(kindOf(refused), RtException::OutOfMemory);
  EXPECT_NE(refused, zelk::preallocatedException(RtException::OutOfMemory))
      << "a size refused before allocating gets a new error";
  // One element fewer passes the size limit and then fails in the 64 KB heap. The test compares
  // addresses, because an exhausted heap cannot be relied on to hold a new error object.
  EXPECT_EQ(callEntry(allocateArray, 0x1fffbfff, world.intArray),
            zelk::preallocatedException(RtException::OutOfMemory))
      << "an exhausted heap throws the preallocated one";
}

}  // namespace
