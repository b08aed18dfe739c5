// Exceptions, stack growth and the native bridge under qemu, driven by hand-written ARM
// methods: handler search with exclusive ends and class matching, the release of a
// synchronized frame's lock, crossing a native-call record, division by zero and interface
// lookup failures at the call site, and a recursion that grows its stack and then overflows.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "exceptions.h"
#include "rt_harness.h"

using namespace rttest;
using zelk::Addr;
using zelk::RtException;
using zelk::ThreadRecord;

namespace {

/// Calls a two-argument fixture as Java from the VM thread; returns r0.
int32_t call2(uint32_t (*f)(), uint32_t a, uint32_t b) { return callFixture(f, a, b); }

/// Sets the catch class of entry i of a fixture's exception table.
void setCatchClass(uint32_t* table, int i, Addr cls) { table[4 * i + 3] = cls; }

Addr classOf(RtException k) { return zelk::rtServices().exceptionClass(k); }

TEST(Unwinding, HandlerSearchReleasesTheSynchronizedLockAndSkipsExclusiveEnds) {
  setUpRuntime();
  struct Case {
    const char* name;
    RtException thrown;
    Addr catchClass;  // of the entry that covers the call
    int32_t expected;
  } cases[] = {
      {"exact class", RtException::NullPointer, classOf(RtException::NullPointer), 42},
      {"superclass", RtException::ArrayIndexOutOfBounds,
       classOf(RtException::IndexOutOfBounds), 42},
      {"unrelated class falls through to catch-all", RtException::NullPointer,
       classOf(RtException::IoException), 7},
      {"error is no exception", RtException::StackOverflow, classOf(RtException::ClassCast), 7},
  };
  for (const Case& c : cases) {
    JavaObject* lock = newObject();
    setCatchClass(fx_catchTable, 0, 0);  // ends at the call: must never catch
    setCatchClass(fx_catchTable, 1, c.catchClass);
    Addr e = zelk::rtServices().newException(c.thrown, nullptr);
    EXPECT_EQ(call2(fx_catchAround, zelk::addrOf(lock), e), c.expected) << c.name;
    EXPECT_EQ(lock->header.lock, 0u) << c.name << ": the synchronized frame's lock is released";
  }
  EXPECT_FALSE(zelk::nativeRecordOpen());
}

TEST(Unwinding, AnExceptionCrossesANativeCallRecordWithoutLeakingItsEntries) {
  setUpRuntime();
  uint32_t* top = zelk::nativeCallStateMark();
  JavaObject* lock = newObject();
  Addr e = zelk::rtServices().newException(RtException::IoException, nullptr);
  EXPECT_EQ(call2(fx_catchNative, zelk::addrOf(lock), e), 9);
  EXPECT_EQ(g_nativeDepthSeen, 1) << "the record of the test's own call into Java";
  EXPECT_EQ(zelk::nativeCallStateMark(), top) << "the native's entry and record are gone";
  EXPECT_EQ(zelk::currentThread()->upcallDepth, 0);
  EXPECT_EQ(g_failures, 0);
}

TEST(Unwinding, DivisionByZeroRaisesAtTheCallingInstruction) {
  setUpRuntime();
  EXPECT_EQ(call2(fx_divide, 7, 2), 3);
  EXPECT_EQ(call2(fx_divide, static_cast<uint32_t>(-7), 2), -3);
  EXPECT_EQ(call2(fx_divide, static_cast<uint32_t>(INT_MIN), static_cast<uint32_t>(-1)),
            INT_MIN);
  EXPECT_EQ(call2(fx_divide, 7, 0), -7);
}

TEST(Unwinding, InterfaceLookupFindsTheBlockOrRaisesAtTheCallSite) {
  setUpRuntime();
  static uint32_t iface[4], other[4];
  // Receiver class: DispatchTable [class][first block] and one interface block.
  static uint32_t block[3];
  block[0] = zelk::addrOf(other);
  block[1] = 0;
  static uint32_t block2[3];
  block2[0] = zelk::addrOf(iface);
  block2[1] = 0;
  block2[2] = code(fx_receiverValue);
  block[1] = zelk::addrOf(block2);
  static uint32_t table[3];
  table[1] = zelk::addrOf(block);
  JavaObject* receiver = newObject();
  receiver->header.dispatch = zelk::addrOf(table);
  receiver->value = 7;  // what the method returns when r0 still holds the receiver
  setCatchClass(fx_interfaceTable, 0, classOf(RtException::IncompatibleClassChange));
  EXPECT_EQ(call2(fx_interfaceCall, zelk::addrOf(receiver), zelk::addrOf(iface)), 7);
  static uint32_t missing[4];
  EXPECT_EQ(call2(fx_interfaceCall, zelk::addrOf(receiver), zelk::addrOf(missing)), -5);
}

TEST(Unwinding, InlineFirstBlockTestLeavesTheRestOfTheListToTheRuntime) {
  setUpRuntime();
  static uint32_t ifaceA[4], ifaceB[4], ifaceC[4], missing[4];
  // Blocks [interface][next][method 0]: A first, then B, then C; a class without interfaces.
  static uint32_t blockA[3], blockB[3], blockC[3];
  blockA[0] = zelk::addrOf(ifaceA);
  blockA[1] = zelk::addrOf(blockB);
  blockA[2] = code(fx_receiverValue);
  blockB[0] = zelk::addrOf(ifaceB);
  blockB[1] = zelk::addrOf(blockC);
  blockB[2] = code(fx_receiverValue);
  blockC[0] = zelk::addrOf(ifaceC);
  blockC[1] = 0;
  blockC[2] = code(fx_receiverValue);
  static uint32_t withBlocks[3], withoutBlocks[3];
  withBlocks[1] = zelk::addrOf(blockA);
  withoutBlocks[1] = 0;
  struct Case {
    const char* name;
    uint32_t* table;
    uint32_t* iface;
    int32_t result;  // 7: the method ran with the receiver and r1, r2 intact; -5: the error
  } cases[] = {
      {"first block, found inline", withBlocks, ifaceA, 7},
      {"second block", withBlocks, ifaceB, 7},
      {"last block", withBlocks, ifaceC, 7},
      {"not in the list", withBlocks, missing, -5},
      {"no list at all", withoutBlocks, ifaceA, -5},
  };
  for (const Case& c : cases) {
    JavaObject* receiver = newObject();
    receiver->header.dispatch = zelk::addrOf(c.table);
    receiver->value = 7;
    setCatchClass(fx_interfaceInlineTable, 0, classOf(RtException::IncompatibleClassChange));
    EXPECT_EQ(call2(fx_interfaceCallInline, zelk::addrOf(receiver), zelk::addrOf(c.iface)),
              c.result)
        << c.name;
  }
}

TEST(ThreadStacks, RecursionGrowsTheStackThenOverflowsAtItsCallSite) {
  struct Case {
    int32_t depth;
    uint32_t sizeAtBottom;  // 0: the bottom is never reached
    int32_t result;
  } cases[] = {
      {50, 22000, 50},       // fits the first stack
      {150, 28144, 150},     // three steps of 2048 bytes
      {2000, 0, -1},         // StackOverflowError caught by the run method
  };
  for (const Case& c : cases) {
    setUpRuntime();
    setCatchClass(fx_recurseTable, 0, classOf(RtException::StackOverflow));
    g_bottomStackSize = 0;
    JavaThread* o = nullptr;
    ThreadRecord* t = newThread(fx_recurseRun, 5, &o);
    o->field16 = c.depth;
    start(t);
    runUntilDone();
    EXPECT_EQ(o->field20, c.result) << c.depth;
    EXPECT_EQ(g_bottomStackSize, c.sizeAtBottom) << c.depth;
    EXPECT_EQ(g_failures, 0) << c.depth << ": every frame kept its registers and slots";
    EXPECT_EQ(zelk::activeCount(), 0) << c.depth << ": the thread returned normally";
    if (c.result < 0) EXPECT_EQ(t->stackSize, zelk::kMaxStackSize);
  }
}

extern "C" uint32_t zelk_callJava();
extern "C" void zelk_threadStart();

/// True when a lies within the first bytes of routine f.
bool within(Addr a, Addr f, uint32_t bytes) { return a >= f && a < f + bytes; }

TEST(Backtraces, BuiltinThrowsRecordTheCallSiteAndEveryReturnAddress) {
  setUpRuntime();
  Addr e = call2(fx_throwBuiltin, 6, 0);
  EXPECT_TRUE(within(zelk::backtraceEntry(e, 0), code(fx_throwBuiltin), 40));
  EXPECT_TRUE(within(zelk::backtraceEntry(e, 1), code(zelk_callJava), 40))
      << "the return into the native that called Java";
  EXPECT_EQ(zelk::backtraceEntry(e, 2), 0u);
}

TEST(Backtraces, DeepStacksFillSeveralBlocksAndCrossIntoTheThreadStart) {
  setUpRuntime();
  g_traceAtBottom = 1;
  JavaThread* o = nullptr;
  ThreadRecord* t = newThread(fx_recurseRun, 5, &o);
  o->field16 = 6;
  start(t);
  runUntilDone();
  Addr e = g_traceAtBottom;
  g_traceAtBottom = 0;
  ASSERT_NE(e, 1u);
  int32_t n = 0;
  while (zelk::backtraceEntry(e, n) != 0) ++n;
  EXPECT_EQ(n, 9) << "the native's call site, six recursions, the run method, the start";
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_TRUE(within(zelk::backtraceEntry(e, i), code(fx_recurse), 120)) << i;
  }
  EXPECT_TRUE(within(zelk::backtraceEntry(e, 7), code(fx_recurseRun), 40));
  EXPECT_TRUE(within(zelk::backtraceEntry(e, 8), zelk::addrOf(reinterpret_cast<void*>(zelk_threadStart)), 40));
}

int g_traces = 0;
void countTrace(Addr) { ++g_traces; }
void throwOutOfMemory(Addr) { zelk::throwKindFromNative(RtException::OutOfMemory, nullptr); }

TEST(Backtraces, ThrowDebuggingPrintsEveryThrowButThePreallocatedOutOfMemoryError) {
  setUpRuntime();
  auto saved = zelk::rtServices();
  zelk::rtServices().traceThrow = countTrace;
  zelk::setThrowDebugging(true);
  call2(fx_throwBuiltin, 0, 0);
  callFixture(fx_callNative, zelk::addrOf(reinterpret_cast<void*>(throwOutOfMemory)), 0);
  zelk::setThrowDebugging(false);
  call2(fx_throwBuiltin, 0, 0);
  zelk::rtServices() = saved;
  EXPECT_EQ(g_traces, 1);
}

}  // namespace
