// The natives over the started Java side, called the way compiled code calls them (a
// catching fixture returns the exception a native throws): class lookup and array classes,
// type tests, the caller's class, the initialiser list, method texts, the lock table's
// extension, the console stream, the standard streams' statics, the system property table,
// the native-callable entries for arrays, classes, field offsets and collections, and the
// event push's classes, which each image's run resolves afresh.
#include <gtest/gtest.h>

#include <string>

#include "exceptions.h"
#include "lowmemory.h"
#include "monitors.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "vmnatives.h"
#include "vmnatives_lang.h"
#include "vmstart_world.h"

extern "C" {
uint32_t vs_callNative2(), vs_call3(), vs_ctor();
uint32_t vs_ask(), vs_askEnd(), vs_probe(), vs_probeEnd(), vs_clinitA(), vs_clinitB(), vs_main();
extern uint32_t vs_lockTarget;
}

namespace {

using zelk::Addr;
using zelk::RtException;

std::string g_out;
Addr g_heapBlock = 0;
constexpr uint32_t kHeapSize = 1u << 20;

void getHeapArea(void** base, int32_t* size) {
  bool initial = *size == 0;
  if (initial && g_heapBlock == 0) g_heapBlock = zelk::lowMemoryMap(kHeapSize);
  *base = initial ? zelk::ptr<void>(g_heapBlock) : nullptr;
  *size = initial ? kHeapSize : 0;
}
void* releaseHeapArea(void* block) { return block; }
void debugOutput(const char* text) { g_out += text; }

Addr code(uint32_t (*f)()) { return zelk::addrOf(reinterpret_cast<void*>(f)); }
uint32_t sizeOf(uint32_t (*f)(), uint32_t (*end)()) { return code(end) - code(f); }

// Calls a direct native with two argument words as compiled code does; its result or the
// exception it threw.
template <typename F>
Addr call(F* native, uint32_t a = 0, uint32_t b = 0) {
  uint32_t words[4] = {code(vs_callNative2), zelk::addrOf(reinterpret_cast<void*>(native)), a, b};
  return static_cast<Addr>(zelk::callJava(code(vs_call3), zelk::addrOf(words)));
}

// The kind whose image class the exception has (Count for anything else).
RtException kindOf(Addr e) {
  if (e == 0) return RtException::Count;
  for (int k = 0; k < static_cast<int>(RtException::Count); ++k) {
    RtException kind = static_cast<RtException>(k);
    if (zelk::classOfObject(e) == zelk::rtServices().exceptionClass(kind)) return kind;
  }
  return RtException::Count;
}

// A running Java side over the world with a few more classes: int[], java.lang.System with
// its two stream statics, app.Point with fields and app.Point3 extending it.
struct Running {
  Addr intArray = 0, system = 0, point = 0, point3 = 0, mainClass = 0, second = 0;
  Addr statics = 0;
  vstest::World world;
  Running()
      : world(false, [this](zelk::test::ImageBuilder& b) {
          Addr object = b.synth().objectClass();
          statics = b.statics();
          intArray = b.addPrimitiveArray("int", zelk::typecode::kInt, 2, "[I");
          int32_t stringType = b.numberOf(b.synth().stringClass());
          system = b.addClass("java.lang.System", object, {}, 0, zelk::classflag::kPublic,
                              {{"out", stringType, statics + 4, zelk::member::kStatic},
                               {"err", stringType, statics + 8, zelk::member::kStatic}});
          point = b.addClass("app.Point", object, {}, 0, zelk::classflag::kPublic,
                             {{"x", zelk::typecode::kInt, 12, 0},
                              {"name", stringType, 16, 0},
                              {"count", zelk::typecode::kInt, statics + 12, zelk::member::kStatic}});
          point3 = b.addClass("app.Point3", point, {}, 0, zelk::classflag::kPublic,
                              {{"z", zelk::typecode::kInt, 20, 0}});
          second = b.addClass("app.Probe", object,
                              {{"probe", code(vs_probe), zelk::member::kStatic, sizeOf(vs_probe, vs_probeEnd)},
                               {"ask", code(vs_ask), zelk::member::kStatic, sizeOf(vs_ask, vs_askEnd)}});
          b.synth().setHeader(zelk::layout::HDR_PROPERTY_TABLE,
                              b.synth().makePropertyTable({{"zelk.key", "a value"}}));
        }) {
    zelk::setStartImage(&world.start);
    zelk::VmPortServices port{getHeapArea, releaseHeapArea, nullptr, nullptr, nullptr, debugOutput, nullptr};
    zelk::setVmPortServices(port);
    g_out.clear();
    EXPECT_TRUE(zelk::startJava(0, nullptr));
    mainClass = zelk::classRegistry().findImageClass("app.Main");
  }
  ~Running() { zelk::stopJava(); }
  // A heap String.
  Addr string(const char* text) { return Zelk_NewStringUTF(text); }
};

TEST(ClassNatives, LoadClassFindsImageClassesAndMakesArrayClasses) {
  Running r;
  auto* load = Java_com_zelk_system_VMRuntime_loadClass;
  EXPECT_EQ(call(load, r.string("app.Main"), 1), r.mainClass);
  EXPECT_EQ(call(load, r.string("[I"), 1), r.intArray);
  Addr ii = call(load, r.string("[[I"), 1);
  ASSERT_NE(ii, 0u);
  EXPECT_EQ(zelk::ptr<zelk::ClassDescriptor>(ii)->superclass, r.intArray) << "element int[]";
  EXPECT_EQ(call(load, r.string("app.Nowhere"), 1), 0u) << "Class.forName turns null into ClassNotFoundException";
  EXPECT_EQ(kindOf(call(load, r.string("[Q"), 1)), RtException::Error) << "class format error";
  EXPECT_EQ(kindOf(call(load, 0, 1)), RtException::NullPointer);
  EXPECT_EQ(call(load, r.string("app.Main"), 0), 0u) << "not a listed class: hidden from applications";
}

TEST(ClassNatives, AssignabilityAndTheCallersClass) {
  Running r;
  auto* assignable = Java_java_lang_Class_isAssignableFrom;
  Addr object = zelk::classRegistry().findImageClass("java.lang.Object");
  EXPECT_EQ(call(assignable, object, r.mainClass), 1u);
  EXPECT_EQ(call(assignable, r.mainClass, object), 0u);
  EXPECT_EQ(call(assignable, r.point, r.point3), 1u);
  EXPECT_EQ(kindOf(call(assignable, r.point, 0)), RtException::NullPointer);
  EXPECT_EQ(static_cast<Addr>(zelk::callJava(code(vs_ask), 0)), r.second)
      << "probe's caller is ask, a method of app.Probe";
  EXPECT_EQ(static_cast<Addr>(zelk::callJava(code(vs_probe), 0)), 0u) << "called from native code";
}

TEST(ClassNatives, TheStartMethodRunsWithTheGivenArguments) {
  Running r;
  vstest::g_exitCodes = {4};
  Addr args = call(Zelk_NewObjectArray, 1);
  zelk::storeWord(args + zelk::layout::ARRAY_DATA, r.string("-tck"));
  Addr start = call(Java_com_zelk_system_VMRuntime_startMethod);
  ASSERT_NE(start, 0u) << "the image has a start method";
  call(Java_com_zelk_system_VMRuntime_callObjectFunction, start, args);
  EXPECT_EQ(g_out, "[JAVA]main: 1 arguments: [-tck]\n");
  EXPECT_EQ(zelk::vmExitCode(), 4);
}

TEST(ClassNatives, InitialiserListTextsAndTheLockTable) {
  Running r;
  Addr list = call(Java_com_zelk_system_VMRuntime_staticInitializers);
  ASSERT_NE(list, 0u);
  ASSERT_EQ(zelk::ptr<zelk::ArrayHeader>(list)->length, 2);
  EXPECT_EQ(zelk::loadWord(list + 16), code(vs_clinitA));
  EXPECT_EQ(zelk::loadWord(list + 20), code(vs_clinitB));
  Addr text = call(Java_com_zelk_system_VMRuntime_textForPc, code(vs_probe) + 8);
  ASSERT_NE(text, 0u);
  EXPECT_TRUE(zelk::stringEquals(text, r.string("app.Probe.probe")));
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_textForPc, 0x10), 0u);

  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_imageLockCount), 256u);
  ASSERT_EQ(zelk::monitorEnterObject(vs_lockTarget), RtException::Count);
  call(Java_com_zelk_system_VMRuntime_extendLockTable, 40);
  EXPECT_EQ(zelk::runtimeLockCount(), 296u);
  EXPECT_TRUE(zelk::ownsMonitor(vs_lockTarget)) << "the old slots were copied";
  EXPECT_EQ(zelk::monitorExitObject(vs_lockTarget), RtException::Count);
  EXPECT_EQ(kindOf(call(Java_com_zelk_system_VMRuntime_extendLockTable, static_cast<uint32_t>(-1))),
            RtException::IllegalArgument);
}

TEST(ClassNatives, ConsoleStreamsStaticsAndProperties) {
  Running r;
  // The streams write ISO-8859-1: a byte is the character of its value, UTF-8 for the host.
  for (char c : std::string("hi \xe9\n")) {
    call(Java_com_zelk_io_ConsoleOutputStream_write, 0, static_cast<uint8_t>(c));
  }
  EXPECT_EQ(g_out, "[JAVA]hi \xc3\xa9\n");
  g_out.clear();
  for (char c : std::string("err \xff\n")) {
    call(Java_com_zelk_io_ConsoleErrorStream_write, 0, static_cast<uint8_t>(c));
  }
  EXPECT_EQ(g_out, "[JAVA]err \xc3\xbf\n") << "System.err's own line";
  call(Java_com_zelk_system_VMRuntime_setSystemOut, 0x1230);
  call(Java_com_zelk_system_VMRuntime_setSystemErr, 0x4560);
  EXPECT_EQ(zelk::loadWord(r.statics + 4), 0x1230u);
  EXPECT_EQ(zelk::loadWord(r.statics + 8), 0x4560u);
  Addr value = call(Java_com_zelk_system_VMRuntime_getSystemPropertyTable, r.string("zelk.key"));
  ASSERT_NE(value, 0u);
  EXPECT_TRUE(zelk::stringEquals(value, r.string("a value")));
  EXPECT_EQ(call(Java_com_zelk_system_VMRuntime_getSystemPropertyTable, r.string("nope")), 0u);
}

TEST(ClassNatives, InstancesConstructorsAndClassInitialisation) {
  Running r;
  zelk::ptr<zelk::ClassDescriptor>(r.point)->instanceSize = 24;
  zelk::storeWord(zelk::ptr<zelk::ClassDescriptor>(r.point)->dispatchTable + zelk::layout::DT_SIZE_WORD, 24);
  Addr o = call(Java_com_zelk_system_VMRuntime_allocateObject, r.point);
  ASSERT_NE(o, 0u);
  EXPECT_EQ(zelk::classOfObject(o), r.point);
  EXPECT_EQ(zelk::loadWord(o + 12), 0u);
  call(Java_com_zelk_system_VMRuntime_callObjectFunction, code(vs_ctor), o);
  EXPECT_EQ(zelk::loadWord(o + 12), 42u) << "the constructor ran on the object";
  EXPECT_EQ(kindOf(call(Java_com_zelk_system_VMRuntime_allocateObject, 0)), RtException::NullPointer);

  // A class whose initialisation has not happened yet: its initialiser runs once.
  zelk::ClassDescriptor& d = *zelk::ptr<zelk::ClassDescriptor>(r.point3);
  d.flags &= ~0x00300000u;
  d.staticInitializer = code(vs_clinitB);
  vstest::g_log.clear();
  call(Java_com_zelk_system_VMRuntime_initializeClass, r.point3);
  call(Java_com_zelk_system_VMRuntime_initializeClass, r.point3);
  EXPECT_EQ(vstest::g_log, "B!") << "once, here on the VM thread";
}

TEST(BridgeEntries, ClassesAndMethodsFoundOnceAreFoundAgainForTheNextImage) {
  {
    Running r;
    EXPECT_EQ(zelk::classOfObject(call(Zelk_NewIntArray, 1)), r.intArray);
    EXPECT_EQ(zelk::staticMethodOf("app.Probe", "probe"), code(vs_probe));
    EXPECT_EQ(zelk::staticMethodOf("app.Probe", "probe"), code(vs_probe)) << "found again";
  }
  // The next image has no int[] and another method under that name.
  vstest::World world(false, [](zelk::test::ImageBuilder& b) {
    b.addClass("app.Probe", b.synth().objectClass(),
               {{"probe", code(vs_ask), zelk::member::kStatic, sizeOf(vs_ask, vs_askEnd)}});
  });
  zelk::setStartImage(&world.start);
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  EXPECT_EQ(kindOf(call(Zelk_NewIntArray, 1)), RtException::NoClassDefFound) << "no int[] in this image";
  EXPECT_EQ(Zelk_NewIntArrayOrNull(1), 0u);
  EXPECT_EQ(zelk::staticMethodOf("app.Probe", "probe"), code(vs_ask));
  zelk::stopJava();
  {
    Running r;
    EXPECT_EQ(zelk::classOfObject(call(Zelk_NewIntArray, 1)), r.intArray) << "and back";
    EXPECT_EQ(zelk::classOfObject(Zelk_NewIntArrayOrNull(2)), r.intArray);
  }
}

TEST(BridgeEntries, ArraysClassesFieldOffsetsAndCollections) {
  Running r;
  Addr ints = call(Zelk_NewIntArray, 3);
  ASSERT_NE(ints, 0u);
  EXPECT_EQ(zelk::classOfObject(ints), r.intArray);
  EXPECT_EQ(zelk::ptr<zelk::ArrayHeader>(ints)->length, 3);
  EXPECT_EQ(kindOf(call(Zelk_NewIntArray, static_cast<uint32_t>(-1))), RtException::NegativeArraySize);
  EXPECT_EQ(kindOf(call(Zelk_NewLongArray, 3)), RtException::NoClassDefFound) << "no long[] in this image";
  EXPECT_NE(call(Zelk_NewObjectArray, 2), 0u);

  EXPECT_EQ(call(Zelk_FindClass, r.string("app.Point"), 0), r.point);
  EXPECT_EQ(call(Zelk_FindClass, r.string("app.Nowhere"), 0), 0u);
  zelk::ptr<zelk::ClassDescriptor>(r.point3)->instanceSize = static_cast<uint32_t>(-7);  // failed
  EXPECT_EQ(call(Zelk_FindClass, r.string("app.Point3"), 1), 0u) << "quiet";
  EXPECT_EQ(kindOf(call(Zelk_FindClass, r.string("app.Point3"), 0)), RtException::NoClassDefFound);
  zelk::ptr<zelk::ClassDescriptor>(r.point3)->instanceSize = 24;

  auto offset = [&](Addr cls, const char* name, const char* sig, int32_t flags) {
    Addr n = r.string(name);
    Addr s = r.string(sig);
    return Zelk_GetFieldOffset(cls, n, s, flags);
  };
  EXPECT_EQ(offset(r.point, "x", "I", 0), 12);
  EXPECT_EQ(offset(r.point, "name", "Ljava/lang/String;", 0), 16);
  EXPECT_EQ(offset(r.point3, "x", "I", 0), 12) << "found up the superclass chain";
  EXPECT_EQ(offset(r.point3, "z", "I", 0), 20);
  EXPECT_EQ(offset(r.point, "x", "J", 0), 0) << "the type must match";
  EXPECT_EQ(offset(r.point, "missing", "I", 0), 0);
  EXPECT_EQ(static_cast<Addr>(offset(r.point, "count", "I", 8)), r.statics + 12);
  EXPECT_EQ(offset(r.point3, "count", "I", 8), 0) << "statics: the class itself only";

  zelk::Heap& heap = zelk::vmCore().heap;
  for (int i = 0; i < 200; ++i) Zelk_NewIntArray(100);
  uint32_t before = heap.freeBytes();
  Zelk_CollectGarbage(1);
  EXPECT_GT(heap.freeBytes(), before + 200 * 400) << "the garbage arrays were reclaimed";

  // A chunk lent by native code joins the heap; giving it back succeeds only when nothing
  // lives in it; at the end of the Java side it goes back to the native, still mapped.
  constexpr uint32_t kLent = 64 * 1024;
  Addr block = zelk::lowMemoryMap(kLent);
  uint32_t total = heap.totalBytes();
  EXPECT_EQ(Zelk_AddHeapChunk(zelk::ptr<void>(block), kLent, 1), 1);
  EXPECT_GT(heap.totalBytes(), total + kLent - 1024);
  EXPECT_EQ(Zelk_AddHeapChunk(nullptr, kLent, 1), 0);
  Addr inLent = call(Zelk_NewIntArray, 16);
  EXPECT_EQ(heap.chunkOf(inLent), heap.chunkOf(block + 4096)) << "new objects go to the new chunk";
  int32_t released = Zelk_ReleaseHeapChunk(zelk::ptr<void>(block));
  EXPECT_EQ(released == 1, heap.chunkOf(block + 4096) == 0) << "released exactly when it left the heap";
  EXPECT_EQ(Zelk_MoveHeapChunk(zelk::ptr<void>(block), nullptr, kLent, 0), 0) << "refused";
  zelk::stopJava();
  zelk::storeWord(block + 4096, 1);  // still mapped: the native owns it again
  zelk::lowMemoryUnmap(block, kLent);
}

// An image with int[] and, when `queue` holds, its own com.zelk.system.NativeEventQueue (a
// signal event's words, then the ring and its indices at the queue's offsets).
struct EventImage {
  Addr queueClass = 0;
  vstest::World world;
  explicit EventImage(bool queue)
      : world(false, [this, queue](zelk::test::ImageBuilder& b) {
          Addr object = b.synth().objectClass();
          b.addPrimitiveArray("int", zelk::typecode::kInt, 2, "[I");
          if (!queue) return;
          queueClass = b.addClass("com.zelk.system.NativeEventQueue", object, {}, 0, zelk::classflag::kPublic, {},
                                  zelk::layout::EVENT_QUEUE_READ_INDEX + 4,
                                  {static_cast<int16_t>(zelk::layout::EVENT_QUEUE_RING)});
        }) {}
  // Starts the Java side over this image.
  void start() {
    zelk::setStartImage(&world.start);
    zelk::VmPortServices port{getHeapArea, releaseHeapArea, nullptr, nullptr, nullptr, debugOutput, nullptr};
    zelk::setVmPortServices(port);
    ASSERT_TRUE(zelk::startJava(0, nullptr));
  }
};

// A queue object of class cls with its int[256] ring, as NativeEventQueue's constructor
// leaves it.
Addr newQueue(Addr cls) {
  zelk::VmStatus st;
  Addr q = zelk::vmCore().objects.allocateObject(cls, &st);
  Addr ring = Zelk_NewIntArrayOrNull(256);
  if (q == 0 || ring == 0) return 0;
  zelk::storeWord(q + zelk::layout::EVENT_QUEUE_RING, ring);
  zelk::storeWord(q + zelk::layout::EVENT_QUEUE_RING_ADDRESS, ring + zelk::layout::ARRAY_DATA);
  return q;
}

// What a push into q does: "accepted" (not the registered queue, so Java pushes itself),
// else the kind of exception it threw.
std::string pushOutcome(Addr q) {
  Addr result = call(Java_com_zelk_system_VMRuntime_pushIfRegistered, q, 0x1a);
  if (result == static_cast<Addr>(-1)) return "accepted";
  switch (kindOf(result)) {
    case RtException::IllegalArgument: return "IllegalArgumentException";
    case RtException::NullPointer: return "NullPointerException";
    default: return "something else";
  }
}

TEST(EventNatives, APushChecksItsQueueAgainstTheClassesOfTheImageThatRuns) {
  // Three images alive side by side, so a class remembered from an earlier run still names a
  // live descriptor, never one whose memory a later image took over.
  EventImage first(true), second(true), none(false);
  ASSERT_NE(first.queueClass, second.queueClass);
  first.start();
  Addr fromFirst = newQueue(first.queueClass);
  ASSERT_NE(fromFirst, 0u);
  EXPECT_EQ(pushOutcome(fromFirst), "accepted");
  EXPECT_EQ(pushOutcome(fromFirst), "accepted") << "and again";
  EXPECT_EQ(pushOutcome(0), "NullPointerException");
  Addr notQueue = Zelk_NewIntArrayOrNull(4);
  EXPECT_EQ(pushOutcome(notQueue), "IllegalArgumentException");
  Addr badRing = newQueue(first.queueClass);
  zelk::storeWord(badRing + zelk::layout::EVENT_QUEUE_RING, Zelk_NewIntArrayOrNull(255));
  EXPECT_EQ(pushOutcome(badRing), "IllegalArgumentException") << "a ring that is not an int[256]";
  zelk::stopJava();

  // The next run's image has a queue class of its own: its queues are accepted and a queue
  // of the old image's class is not one.
  second.start();
  Addr fromSecond = newQueue(second.queueClass);
  ASSERT_NE(fromSecond, 0u);
  EXPECT_EQ(pushOutcome(fromSecond), "accepted");
  Addr oldKind = newQueue(first.queueClass);
  EXPECT_EQ(pushOutcome(oldKind), "IllegalArgumentException");
  zelk::stopJava();

  // An image without the class accepts no queue at all.
  none.start();
  EXPECT_EQ(pushOutcome(newQueue(first.queueClass)), "IllegalArgumentException");
  EXPECT_EQ(pushOutcome(newQueue(second.queueClass)), "IllegalArgumentException");
  zelk::stopJava();
}

}  // namespace

namespace {

// A heap object of class cls, kept in a local root of the heap (slot returned).
Addr rootedObject(Addr cls) {
  zelk::VmStatus st;
  Addr o = zelk::vmCore().objects.allocateObject(cls, &st);
  return zelk::vmCore().heap.pushLocalRoot(o);
}

}  // namespace

TEST(RuntimeRecords, AnObjectsMonitorFollowsItWhenItMovesAndGoesWhenItDies) {
  Running r;
  zelk::Heap& heap = zelk::vmCore().heap;
  uint32_t before = zelk::objectMonitorCount();
  zelk::VmStatus st;
  for (int i = 0; i < 40; ++i) {
    Addr o = zelk::vmCore().objects.allocateObject(r.point, &st);
    ASSERT_NE(zelk::getMonitor(o, true), nullptr);
  }
  // Allocated above the garbage, so the compaction slides it down.
  Addr slot = rootedObject(r.point);
  Addr first = zelk::loadWord(slot);
  zelk::Monitor* m = zelk::getMonitor(first, true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(zelk::objectMonitorCount(), before + 41);
  Zelk_CollectGarbage(1);
  Addr moved = zelk::loadWord(slot);
  EXPECT_NE(moved, first) << "the compaction moved the kept object";
  EXPECT_EQ(zelk::objectMonitorCount(), before + 1) << "the Monitors of the dead objects went";
  EXPECT_EQ(m->object, moved) << "the Monitor knows where its object went";
  EXPECT_EQ(zelk::getMonitor(moved, false), m) << "its lock word still names it";
  heap.popLocalRoots(1);
  Zelk_CollectGarbage(0);
  EXPECT_EQ(zelk::objectMonitorCount(), before) << "a marking and sweep frees it too";
}

TEST(RuntimeRecords, ABacktraceIsAHeapIntArrayThatARefillReuses) {
  Running r;
  Addr slot = rootedObject(zelk::rtServices().exceptionClass(RtException::Error));
  Addr e = zelk::fillBacktrace(zelk::loadWord(slot), 0x1000, 0);
  EXPECT_EQ(e, zelk::loadWord(slot));
  Addr trace = zelk::loadWord(e + zelk::layout::OBJ_FIELDS);
  ASSERT_NE(trace, 0u);
  EXPECT_TRUE(zelk::vmCore().heap.inHeap(trace)) << "collected with its Throwable";
  EXPECT_EQ(zelk::classOfObject(trace), r.intArray);
  EXPECT_EQ(zelk::backtraceEntry(e, 0), 0x1000u);
  int32_t n = zelk::ptr<zelk::ArrayHeader>(trace)->length;
  EXPECT_EQ(zelk::backtraceEntry(e, n), 0u) << "past its end";
  e = zelk::fillBacktrace(e, 0x2000, 0);
  EXPECT_EQ(zelk::loadWord(e + zelk::layout::OBJ_FIELDS), trace) << "the same frames fit the array it has";
  EXPECT_EQ(zelk::backtraceEntry(e, 0), 0x2000u);
  zelk::vmCore().heap.popLocalRoots(1);
}
