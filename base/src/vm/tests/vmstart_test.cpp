// The VM start over a synthetic image with hand-written static initialisers and start
// methods: initialisers in class-number order on the main thread at priority 5 with the lock
// table in place, the start arguments as a String[], a line through the console, exit codes,
// a restart on a fresh heap that forgets the classes the last run defined on the device, and an
// uncaught exception's report naming the methods.
#include <gtest/gtest.h>

#include <string>

#include "faulttraps.h"
#include "layout.h"
#include "lowmemory.h"
#include "methodinfo.h"
#include "monitors.h"
#include "stackmap.h"
#include "vmstart_world.h"
#include "zelk_slice.h"

extern "C" {
void throwNullPointer();
void indexOutOfBounds();
}

namespace {

using vstest::g_exitCodes;
using vstest::g_log;
using zelk::Addr;

std::string g_out;
int g_tickStarts = 0;
int32_t g_tickPeriod = 0;
Addr g_heapBlock = 0;
constexpr uint32_t kHeapSize = 1u << 20;

void getHeapArea(void** base, int32_t* size) {
  if (*size != 0) {
    *base = nullptr;
    *size = 0;
    return;
  }
  if (g_heapBlock == 0) g_heapBlock = zelk::lowMemoryMap(kHeapSize);
  *base = zelk::ptr<void>(g_heapBlock);
  *size = kHeapSize;
}
void* releaseHeapArea(void* block) { return block; }
void setTickPeriod(int32_t us) { g_tickPeriod = us; }
void startTick() { ++g_tickStarts; }
void restartTick() {}
void debugOutput(const char* text) { g_out += text; }

// The world with this test's port services.
struct World : vstest::World {
  explicit World(bool throwing, const std::function<void(zelk::test::ImageBuilder&)>& more = {})
      : vstest::World(throwing, more) {
    zelk::setStartImage(&start);
    zelk::VmPortServices port{getHeapArea, releaseHeapArea, setTickPeriod, startTick, restartTick,
                              debugOutput, nullptr};
    zelk::setVmPortServices(port);
    g_out.clear();
  }
};

// Runs slices until the Java side exits; false when it never does.
bool runToExit() {
  for (int i = 0; i < 2000; ++i) {
    if (zelk::runJavaSide(50) == kSliceExited) return true;
  }
  return false;
}

TEST(VmStart, InitialisersInOrderThenMainWithTheArgumentsThenExit) {
  World w(false);
  char a0[] = "-Xexcept", a1[] = "caf\xc3\xa9";
  char* argv[] = {a0, a1};
  g_exitCodes = {7};
  ASSERT_TRUE(zelk::startJava(2, argv));
  EXPECT_EQ(g_tickPeriod, 10000) << "the image's tick";
  EXPECT_EQ(g_tickStarts, 1) << "the first tick is armed";
  EXPECT_TRUE(g_log.empty()) << "no Java code runs inside the start";
  ASSERT_TRUE(runToExit());
  EXPECT_EQ(g_log, "A5B5") << "class-number order, on the main thread at priority 5";
  EXPECT_EQ(g_out, "[JAVA]main: 2 arguments: [-Xexcept] [caf\xc3\xa9]\n");
  EXPECT_EQ(zelk::vmExitCode(), 7);
  zelk::stopJava();
  EXPECT_FALSE(zelk::javaRunning());
}

extern "C" uint32_t vs_clinitGc(), vs_clinitGcMaps[];

TEST(VmStart, ACollectionInsideAnInitialiserWalksTheMainTaskAndKeepsTheArguments) {
  World w(false, [](zelk::test::ImageBuilder& b) {
    b.addClass("app.Third", b.synth().objectClass(), {}, zelk::addrOf(reinterpret_cast<void*>(vs_clinitGc)));
    Addr root = b.synth().reserve(8, 4);
    zelk::storeWord(root, 1);
    zelk::storeWord(root + 4, zelk::addrOf(vs_clinitGcMaps));
    b.synth().setHeader(zelk::layout::HDR_STACK_MAP_ROOT, root);
  });
  char a0[] = "first", a1[] = "second";
  char* argv[] = {a0, a1};
  g_exitCodes = {0};
  ASSERT_TRUE(zelk::startJava(2, argv));
  ASSERT_TRUE(runToExit());
  zelk::stopJava();
  EXPECT_EQ(g_log, "A5B5G5");
  EXPECT_GE(vstest::g_collections, 1u) << "the collection ran inside the initialiser";
  EXPECT_EQ(g_out, "[JAVA]main: 2 arguments: [first] [second]\n");
}

TEST(VmStart, ARestartRunsEverythingAgainOnAFreshHeap) {
  World w(false);
  g_exitCodes = {2, 0};
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  ASSERT_TRUE(runToExit());
  EXPECT_EQ(zelk::vmExitCode(), 2);
  zelk::stopJava();
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  ASSERT_TRUE(runToExit());
  zelk::stopJava();
  EXPECT_EQ(g_log, "A5B5A5B5");
  EXPECT_EQ(g_out, "[JAVA]main: 0 arguments:\n[JAVA]main: 0 arguments:\n");
  EXPECT_EQ(zelk::vmExitCode(), 0);
}

// The collection stress mode carries over from one Java side to the next, so the next side's
// first allocations collect: before its VM thread exists and while the preallocated
// exceptions are made, when the roots must name nothing of the last side's heap. Each
// interval lands the collections on other allocations.
TEST(VmStart, ARestartUnderCollectionStressCollectsFromItsFirstAllocations) {
  for (uint32_t interval : {1u, 2u, 3u, 7u}) {
    World w(false);
    g_log.clear();
    zelk::setGcStressInterval(interval);
    for (int run = 0; run < 3; ++run) {
      g_exitCodes = {0};
      ASSERT_TRUE(zelk::startJava(0, nullptr)) << "interval " << interval << ", run " << run;
      ASSERT_TRUE(runToExit()) << "interval " << interval << ", run " << run;
      EXPECT_GE(zelk::vmCore().heap.collectionCount(), 1u) << "the stress mode collected";
      zelk::stopJava();
      for (zelk::RtException k : {zelk::RtException::StackOverflow, zelk::RtException::OutOfMemory,
                                  zelk::RtException::IllegalMonitorState}) {
        EXPECT_EQ(zelk::preallocatedException(k), 0u) << "no root names the stopped side's heap";
      }
    }
    zelk::setGcStressInterval(0);
    EXPECT_EQ(g_log, "A5B5A5B5A5B5") << "interval " << interval;
  }
}

// A class defined on the device with two compiled methods, as the on-device compiler leaves
// them: one in a single piece, one continued in a second code block (its pieces in the
// code-range table). Kept outside the heap, so that what a later run finds there is exactly
// what the old run left, as a pinned class is until the next run's heap reaches it.
struct DeviceClassRecords {
  uint32_t cls[32] = {};
  uint32_t single[16] = {};
  uint32_t continued[16] = {};
};

// Fills the records and registers the class and the continued method's pieces.
void defineOnDevice(DeviceClassRecords& r) {
  using namespace zelk::layout;
  Addr cls = zelk::addrOf(r.cls), single = zelk::addrOf(r.single), continued = zelk::addrOf(r.continued);
  zelk::storeWord(cls + CLASS_LOADED_METHODS, single);
  zelk::storeWord(single + METHOD_INFO_CODE, 0x7f001000);
  zelk::storeWord(single + METHOD_INFO_CODE_SIZE, 0x40);
  zelk::storeWord(single + METHOD_INFO_NEXT, continued);
  int32_t first = zelk::registerCodeRange(0x7f100000, 0x7f100100);
  ASSERT_GE(zelk::registerCodeRange(0x7f102000, 0x7f102040), 0);
  ASSERT_GE(zelk::registerCodeRange(0, 0), 0);
  ASSERT_GE(first, 0);
  zelk::storeWord(continued + METHOD_INFO_FLAGS, zelk::kRangedCode);
  zelk::storeWord(continued + METHOD_INFO_CODE, 0x7f100000);
  zelk::storeWord(continued + METHOD_INFO_CODE_SIZE, static_cast<uint32_t>(first));
  zelk::registerDeviceClass(cls);
}

TEST(VmStart, ARestartForgetsTheClassesAndCodeRangesTheLastRunDefined) {
  World w(false);
  g_exitCodes = {2, 0};
  DeviceClassRecords old;
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  defineOnDevice(old);
  zelk::MethodInfo* m = zelk::methodForPc(0x7f001010);
  ASSERT_NE(m, nullptr) << "the run finds its own method";
  EXPECT_EQ(m->declaringClass, zelk::addrOf(old.cls));
  m = zelk::methodForPc(0x7f102010);
  ASSERT_NE(m, nullptr) << "and its continued method from the second piece";
  EXPECT_EQ(m->code, 0x7f100000u);
  ASSERT_TRUE(runToExit());
  zelk::stopJava();
  // The next run (the manager after a suite, say) has defined nothing: no address of the old
  // run's code may lead to the old run's records, whose memory the new heap reuses.
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  for (Addr pc : {0x7f001010u, 0x7f100010u, 0x7f102010u}) {
    EXPECT_EQ(zelk::methodForPc(pc), nullptr) << std::hex << pc;
  }
  EXPECT_EQ(zelk::registerCodeRange(0x7f200000, 0x7f200010), 0) << "the new run's code ranges start afresh";
  ASSERT_TRUE(runToExit());
  zelk::stopJava();
  EXPECT_EQ(g_log, "A5B5A5B5");
}

// A throwing world whose image has int[], the class of backtraces.
void withIntArrays(zelk::test::ImageBuilder& b) { b.addPrimitiveArray("int", zelk::typecode::kInt, 2, "[I"); }

TEST(VmStart, AnUncaughtExceptionIsReportedWithTheMethodsOfItsTrace) {
  World w(true, withIntArrays);
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  ASSERT_TRUE(runToExit()) << "the main task ended and no Java thread is left";
  zelk::stopJava();
  EXPECT_EQ(g_out,
            "[JAVA]Uncaught exception java.lang.RuntimeException: boom\n"
            "[JAVA]\tat app.Main.fail\n"
            "[JAVA]\tat app.Main.main\n");
  EXPECT_EQ(zelk::vmExitCode(), 0);
}

TEST(VmStart, WithXexceptEveryThrowIsTracedBeforeItIsDispatched) {
  World w(true, withIntArrays);
  char a0[] = "-manage", a1[] = "-Xexcept";
  char* argv[] = {a0, a1};
  ASSERT_TRUE(zelk::startJava(2, argv));
  ASSERT_TRUE(runToExit());
  zelk::stopJava();
  EXPECT_EQ(g_out,
            "[JAVA]Throwing java.lang.RuntimeException: boom\n"
            "[JAVA]\tat app.Main.fail\n"
            "[JAVA]\tat app.Main.main\n"
            "[JAVA]Uncaught exception java.lang.RuntimeException: boom\n"
            "[JAVA]\tat app.Main.fail\n"
            "[JAVA]\tat app.Main.main\n");
  // The next start without the switch traces nothing.
  g_out.clear();
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  ASSERT_TRUE(runToExit());
  zelk::stopJava();
  EXPECT_EQ(g_out.find("Throwing"), std::string::npos);
}

TEST(VmStart, TheLastExitRequestKeepsItsCode) {
  World w(false);
  g_exitCodes = {9};
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  zelk::requestExit(5);  // from the VM thread: the slice still runs Java, whose main exits with 9
  EXPECT_EQ(zelk::runJavaSide(50), kSliceExited) << "the exit request ends the Java side after the slice";
  EXPECT_EQ(zelk::vmExitCode(), 9);
  EXPECT_EQ(g_log, "A5B5");
  zelk::stopJava();
}

TEST(VmStart, AStartClassWithoutMainEndsTheJavaSideWithAFailureCode) {
  World w(false);
  zelk::StartImage other = zelk::startImageAt(w.b.imageStart(), "app.Missing");
  zelk::setStartImage(&other);
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  ASSERT_TRUE(runToExit());
  zelk::stopJava();
  EXPECT_EQ(g_log, "A5B5") << "the initialisers still run";
  EXPECT_EQ(g_out, "zelk: no start method main in app.Missing\n");
  EXPECT_NE(zelk::vmExitCode(), 0);
  EXPECT_NE(zelk::vmExitCode(), 1);
}

void noHeapArea(void** base, int32_t* size) {
  *base = nullptr;
  *size = 0;
}

TEST(VmStart, AStartWithoutHeapMemoryFailsAndTheJavaSideEndsWithAFailureCode) {
  World w(false);
  zelk::setVmPortServices({noHeapArea, releaseHeapArea, setTickPeriod, startTick, restartTick, debugOutput, nullptr});
  EXPECT_FALSE(zelk::startJava(0, nullptr));
  EXPECT_EQ(g_out, "zelk: the Java side cannot start: no heap memory\n");
  EXPECT_FALSE(zelk::javaRunning());
  EXPECT_EQ(zelk::runJavaSide(50), kSliceExited);
  int32_t code = zelk::vmExitCode();
  EXPECT_TRUE(code != 0 && code != 1 && code != 2 && code != 5) << "neither success nor a restart";
  zelk::stopJava();
  EXPECT_EQ(g_log, "") << "no Java code ran";
}

TEST(VmStart, OnlyLowPageFaultsOfRegisteredCompiledCodeBecomeThrows) {
  World w(false);
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  // The task glue's table is registered at every start: its code counts as compiled code.
  const auto* table = zelk::ptr<zelk::StackMapTableRecord>(zelk::addrOf(zelk_taskRunMaps));
  Addr pc = table->codeStart;
  Addr npe = zelk::addrOf(reinterpret_cast<void*>(throwNullPointer));
  Addr bounds = zelk::addrOf(reinterpret_cast<void*>(indexOutOfBounds));
  struct Case {
    Addr address;
    Addr entry;
  };
  const Case cases[] = {
      {zelk::layout::ARRAY_LENGTH, npe},        // a null array's length
      {zelk::layout::ARRAY_DATA, bounds},       // an element address masked to 0
      {zelk::layout::ARRAY_DATA + 4, bounds},   // the second word of a long element
      {0, 0},
      {zelk::layout::ARRAY_LENGTH - 4, 0},      // no check reads there
      {zelk::layout::ARRAY_DATA + 8, 0},
      {4096 + zelk::layout::ARRAY_LENGTH, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zelk::faultTrapEntry(pc, c.address), c.entry) << "address " << c.address;
  }
  // The same faults outside compiled code (here, this test's own code) stay faults.
  Addr native = zelk::addrOf(reinterpret_cast<void*>(&runToExit));
  EXPECT_EQ(zelk::faultTrapEntry(native, zelk::layout::ARRAY_LENGTH), 0u);
  EXPECT_EQ(zelk::faultTrapEntry(native, zelk::layout::ARRAY_DATA), 0u);
  zelk::stopJava();
}

}  // namespace
