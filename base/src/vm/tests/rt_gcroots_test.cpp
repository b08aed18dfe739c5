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

// The thread runtime over a collector's world: its exceptions made in the world's heap, the
// scheduler's roots the collector's; the services as they were once it goes.
struct RuntimeWorld {
  zelk::test::GcWorld world;
  zelk::RtServices saved = zelk::rtServices();
  zelk::SchedulerRoots roots;
  RuntimeWorld() {
    g_world = &world;
    zelk::rtServices().newException = heapException;
    setUpRuntime();
    world.ctx.roots = &roots;
  }
  ~RuntimeWorld() { zelk::rtServices() = saved; }
};

TEST(NativeRoots, ReferencesAndDerivedPointersHeldByANativeSurviveACompaction) {
  RuntimeWorld r;
  zelk::test::GcWorld& world = r.world;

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
}

// A green thread switched out inside monitorEnter keeps a reference in r4 and in a frame slot;
// a compaction meanwhile moves the object, and the thread resumes with both updated.
TEST(ThreadRoots, RegistersAndSlotsOfASwitchedOutThreadFollowACompaction) {
  RuntimeWorld r;
  zelk::test::GcWorld& world = r.world;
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
}

// A Thread class of the world whose run method logs the id in field 16 (fx_logRun).
Addr loggingThreadClass(zelk::test::GcWorld& world) {
  zelk::test::ClassSpec spec;
  spec.name = "LogThread";
  spec.superclass = world.f.image.objectClass();
  spec.instanceSize = 28;
  spec.slots = 4;
  Addr threadClass = world.f.image.makeClass(spec);
  Addr table = zelk::ptr<zelk::ClassDescriptor>(threadClass)->dispatchTable;
  zelk::storeWord(table + zelk::layout::DT_SLOTS + 4 * 3, code(fx_logRun));
  return threadClass;
}

// A new Thread object of the class with the id in field 16.
Addr newLoggingThread(zelk::test::GcWorld& world, Addr threadClass, char id) {
  zelk::VmStatus st;
  Addr thread = world.f.objects.allocateObject(threadClass, &st);
  zelk::storeWord(thread + 16, static_cast<uint32_t>(id));
  return thread;
}

// A thread made and not started lives as long as its Thread object: a full collection frees
// the record of a dropped one, and the kept one's record follows its moved Thread, so that it
// starts later and runs.
TEST(ThreadRoots, AnUnstartedThreadFollowsItsThreadThroughACompactionAndADroppedOneGoes) {
  RuntimeWorld r;
  zelk::test::GcWorld& world = r.world;
  Addr threadClass = loggingThreadClass(world);
  for (int i = 0; i < 50; ++i) world.newNode(-i, 0);  // garbage below
  Addr dropped = newLoggingThread(world, threadClass, 'D');
  Addr kept = newLoggingThread(world, threadClass, 'K');
  zelk::ThreadRecord* droppedRecord = zelk::createThread(dropped, 0, nullptr);
  zelk::ThreadRecord* keptRecord = zelk::createThread(kept, 0, nullptr);
  ASSERT_NE(droppedRecord, nullptr);
  ASSERT_NE(keptRecord, nullptr);
  Addr slot = world.f.heap.pushLocalRoot(kept);
  EXPECT_EQ(zelk::registeredThreadCount(), 2);

  world.fullCollection();
  Addr moved = zelk::loadWord(slot);
  EXPECT_NE(moved, kept) << "the Thread moved down over the garbage";
  EXPECT_EQ(zelk::registeredThreadCount(), 1) << "the dropped one's record and slot went";
  EXPECT_EQ(keptRecord->javaThread, moved);
  EXPECT_EQ(keptRecord->target, moved);
  world.fullCollection();  // a second one finds the same
  EXPECT_EQ(keptRecord->javaThread, zelk::loadWord(slot));
  start(keptRecord);
  runUntilDone();
  EXPECT_EQ(g_log, "K");
  world.f.heap.popLocalRoots(1);
}

// The main task's record stays after its thread ended, since the runtime reads it. When its
// Thread dies, a sweep gives that space to another object; a compaction then must not thread
// the record's stale word through what lies there now.
TEST(ThreadRoots, AKeptRecordsDeadThreadLeavesTheObjectNowInItsSpaceAlone) {
  RuntimeWorld r;
  zelk::test::GcWorld& world = r.world;
  zelk::Heap& heap = world.f.heap;
  Addr threadClass = loggingThreadClass(world);
  world.newNode(-1, 0);  // a gap at the bottom, so that everything above it moves
  Addr lowSlot = heap.pushLocalRoot(world.newNode(1, 10));
  for (int i = 0; i < 4; ++i) world.newNode(-2 - i, 0);
  Addr thread = newLoggingThread(world, threadClass, 'M');
  Addr highSlot = heap.pushLocalRoot(world.newNode(2, 20));
  zelk::ThreadRecord* t = zelk::createThread(thread, 0, nullptr);
  start(t);
  zelk::keepThreadRecord(t);
  runUntilDone();
  ASSERT_EQ(g_log, "M");
  ASSERT_EQ(t->state, zelk::kThreadTerminated);

  heap.collectGarbage();  // the Thread is dead: its space and the garbage's become one gap
  int32_t n = 64;  // more than the bottom gap holds, all of the gap the Thread ends
  Addr array = world.newIntArray(n);
  ASSERT_NE(array, 0u);
  ASSERT_TRUE(array < thread && thread + 8 <= array + 16 + 4 * n) << "the array took the dead Thread's place";
  for (int32_t i = 0; i < n; ++i) zelk::storeWord(array + 16 + 4 * i, 0x1000 + 8 * i);
  Addr arraySlot = heap.pushLocalRoot(array);
  world.fullCollection();
  Addr movedArray = zelk::loadWord(arraySlot);
  EXPECT_NE(movedArray, array) << "the array moved";
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(zelk::loadWord(movedArray + 16 + 4 * i), 0x1000u + 8 * i) << "element " << i;
  }
  EXPECT_EQ(zelk::loadWord(zelk::loadWord(lowSlot) + zelk::test::kId), 1u);
  EXPECT_EQ(zelk::loadWord(zelk::loadWord(highSlot) + zelk::test::kId), 2u);
  EXPECT_EQ(t->javaThread, 0u) << "the record forgot its dead Thread";
  heap.popLocalRoots(3);
}

}  // namespace
