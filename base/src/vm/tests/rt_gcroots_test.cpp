// References that natives hold survive a compacting collection: the scheduler reports the
// NativeCallState entries above the VM thread's record to the real marker and compactor, which
// move the objects and update the natives' variables, derived pointers included.
#include <gtest/gtest.h>

#include "gcworld.h"
#include "rt_harness.h"
#include "schedulerroots.h"

using namespace rttest;
using zelk::Addr;

namespace {

zelk::test::GcWorld* g_world;

/// Exceptions made by the runtime live in the collected heap too.
Addr heapException(zelk::RtException kind, const char*) {
  return g_world->newNode(1000 + static_cast<int32_t>(kind), 0);
}

TEST(NativeRoots, ReferencesAndDerivedPointersHeldByANativeSurviveACompaction) {
  zelk::test::GcWorld world;
  g_world = &world;
  auto saved = zelk::rtServices();
  zelk::rtServices().newException = heapException;
  setUpRuntime();
  zelk::SchedulerRoots roots;
  world.ctx.roots = &roots;

  for (int i = 0; i < 50; ++i) world.newNode(-i, 0);  // garbage below the live objects
  Addr node = world.newNode(7, 70);
  Addr array = world.newIntArray(8);
  for (int i = 0; i < 8; ++i) zelk::storeWord(array + 16 + 4 * i, 100 + i);
  Addr held = node;
  Addr derived = array + 16 + 4 * 3;
  uint32_t* mark = zelk::nativeCallStateMark();
  zelk::pushReferenceEntry(&held);
  Addr* arrayWord = zelk::pushDerivedEntry(&derived, array);

  world.fullCollection();

  EXPECT_NE(held, node) << "the node moved down over the garbage";
  EXPECT_EQ(zelk::loadWord(held + zelk::test::kId), 7u);
  EXPECT_EQ(zelk::loadWord(held + zelk::test::kPayload), 70u);
  Addr arrayVar = *arrayWord;
  EXPECT_NE(arrayVar, array);
  EXPECT_EQ(derived, arrayVar + 16 + 4 * 3) << "the derived pointer moved with its array";
  EXPECT_EQ(zelk::loadWord(derived), 103u);
  Addr oom = zelk::preallocatedException(zelk::RtException::OutOfMemory);
  EXPECT_EQ(zelk::loadWord(oom + zelk::test::kId),
            1000u + static_cast<uint32_t>(zelk::RtException::OutOfMemory))
      << "the preallocated exceptions are roots";
  zelk::restoreNativeCallState(mark);
  zelk::rtServices() = saved;
}

}  // namespace
