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

// A green thread switched out inside monitorEnter keeps a reference in r4 and in a frame slot;
// a compaction meanwhile moves the object, and the thread resumes with both updated.
TEST(ThreadRoots, RegistersAndSlotsOfASwitchedOutThreadFollowACompaction) {
  zelk::test::GcWorld world;
  g_world = &world;
  auto saved = zelk::rtServices();
  zelk::rtServices().newException = heapException;
  setUpRuntime();
  zelk::SchedulerRoots roots;
  world.ctx.roots = &roots;
  // The Thread class: run in slot 3; fields 12 (node), 16 (lock, not traced), 20 and 24.
  zelk::test::ClassSpec spec;
  spec.name = "HoldThread";
  spec.superclass = world.f.image.objectClass();
  spec.instanceSize = 28;
  spec.refOffsets = {12, 20, 24};
  spec.slots = 4;
  Addr threadClass = world.f.image.makeClass(spec);
  Addr table = zelk::ptr<zelk::ClassDescriptor>(threadClass)->dispatchTable;
  zelk::storeWord(table + zelk::layout::DT_SLOTS + 4 * 3, code(fx_holdRun));
  uint32_t map = (1u << 0) | (1u << 5) | (1u << 6);  // r4, r9 (the thread) and frame slot 0
  uint32_t entry = ((code(fx_holdAfter) - code(fx_holdRun)) / 4) | (map << 22);
  world.maps.registerChain(world.f.image.makeStackMapTable(code(fx_holdRun), 0x100, {entry}, {}, 1));

  for (int i = 0; i < 50; ++i) world.newNode(-i, 0);  // garbage below
  zelk::VmStatus st;
  Addr thread = world.f.objects.allocateObject(threadClass, &st);
  Addr node = world.newNode(11, 110);
  JavaObject* lock = newObject();
  zelk::storeWord(thread + 12, node);
  zelk::storeWord(thread + 16, zelk::addrOf(lock));
  zelk::ThreadRecord* t = zelk::createThread(thread, 0, nullptr);
  ASSERT_EQ(zelk::monitorEnterObject(zelk::addrOf(lock)), zelk::RtException::Count);  // the VM holds it
  start(t);
  zelk::RtException failure;
  zelk::runJavaSlice(1, &failure);
  ASSERT_EQ(t->state, zelk::kThreadBlocked) << "parked in monitorEnter";

  world.fullCollection();
  Addr movedThread = t->javaThread;
  Addr movedNode = zelk::loadWord(movedThread + 12);
  EXPECT_NE(movedNode, node) << "the node moved down over the garbage";
  EXPECT_EQ(zelk::loadWord(movedNode + zelk::test::kId), 11u);

  zelk::monitorExitObject(zelk::addrOf(lock));
  runUntilDone();
  EXPECT_EQ(zelk::activeCount(), 0);
  EXPECT_EQ(zelk::loadWord(movedThread + 20), movedNode) << "r4 was updated in the record";
  EXPECT_EQ(zelk::loadWord(movedThread + 24), movedNode) << "frame slot 0 was updated";
  zelk::rtServices() = saved;
}

}  // namespace
