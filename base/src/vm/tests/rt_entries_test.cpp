// Runtime entry points of compiled code under qemu: class initialisation (re-entry by the same
// thread, another thread waiting, failures), throwBuiltin and rethrow with explicit call
// sites, checkStackLimitFor, callFunction, the copy and clear routines, and the VM loop's
// slice entries.
#include <gtest/gtest.h>

#include <cstring>

#include "exceptions.h"
#include "rt_harness.h"
#include "zelk_slice.h"

extern "C" {
void copyForward(const void* source, void* destination, uint32_t bytes);
void copyBackward(const void* source, void* destination, uint32_t bytes);
void clearWords(void* address, uint32_t bytes);
uint32_t callFunction();
}

using namespace rttest;
using zelk::Addr;
using zelk::RtException;
using zelk::ThreadRecord;

namespace {

constexpr uint32_t kInitialised = 0x00200000;
// The class states a suite class carries once prepared (laid out, verified, compiled,
// finished): none of them may let a failed initialiser run again.
constexpr uint32_t kPreparedSuiteClass = 0x00040000 | 0x00010000 | 0x00080000 | 0x40000000;

zelk::ClassDescriptor* newClass(uint32_t (*clinit)(), uint8_t* stateByte) {
  auto* c = static_cast<zelk::ClassDescriptor*>(calloc(1, sizeof(zelk::ClassDescriptor) + 16));
  static uint32_t classTable[3];
  c->header.dispatch = zelk::addrOf(classTable);
  c->staticInitializer = clinit ? code(clinit) : 0;
  c->initStateByte = zelk::addrOf(stateByte);
  return c;
}

TEST(ClassInitialisation, ACycleOnOneThreadReturnsAtOnceInsteadOfFailing) {
  for (bool perTask : {false, true}) {
    setUpRuntime();
    static uint8_t stateA, stateB;
    stateA = stateB = 0;
    zelk::ClassDescriptor* a = newClass(fx_clinitA, perTask ? &stateA : nullptr);
    zelk::ClassDescriptor* b = newClass(fx_clinitB, perTask ? &stateB : nullptr);
    a->flags = b->flags = perTask ? 0 : kPreparedSuiteClass;
    fx_classA = zelk::addrOf(a);
    fx_classB = zelk::addrOf(b);
    EXPECT_EQ(callFixture(fx_initClass, zelk::addrOf(a)), 0) << perTask;
    EXPECT_EQ(g_log, "abBA") << "B sees A as begun by its own thread and goes on";
    if (perTask) {
      EXPECT_EQ(stateA, 255);
      EXPECT_EQ(stateB, 255);
    } else {
      EXPECT_TRUE(a->flags & kInitialised);
      EXPECT_TRUE(b->flags & kInitialised);
    }
    EXPECT_EQ(callFixture(fx_initClass, zelk::addrOf(a)), 0);
    EXPECT_EQ(g_log, "abBA") << "an initialised class runs nothing";
    zelk::Monitor* m = zelk::getMonitor(zelk::addrOf(a), false);
    EXPECT_TRUE(m && m->owner == nullptr) << "re-entry inflated the class lock, now free";
  }
}

zelk::ClassDescriptor* g_slow;
void initSlow(JavaThread*) {
  g_log += '1';
  callFixture(fx_initClass, zelk::addrOf(g_slow));
  g_log += '!';
}
void initSlowToo(JavaThread*) {
  g_log += '2';
  callFixture(fx_initClass, zelk::addrOf(g_slow));
  g_log += '?';
}

TEST(ClassInitialisation, AnotherThreadWaitsUntilTheInitialiserIsDone) {
  for (bool perTask : {false, true}) {
    setUpRuntime();
    static uint8_t state;
    state = 0;
    g_slow = newClass(fx_clinitSlow, perTask ? &state : nullptr);
    g_slow->flags = perTask ? 0 : kPreparedSuiteClass;
    start(newScriptThread(initSlow, 5));
    start(newScriptThread(initSlowToo, 5));
    runUntilDone();
    EXPECT_EQ(g_log, "1s2S!?") << perTask << ": the second thread goes on only after the initialiser ends";
    if (perTask) {
      EXPECT_EQ(state, 255);
    } else {
      EXPECT_TRUE(g_slow->flags & kInitialised);
    }
  }
}

TEST(ClassInitialisation, AFailedInitialiserGivesErrorThenNoClassDefFoundWithoutRunningAgain) {
  struct Case {
    const char* path;
    bool perTask;
    uint32_t flags;
  };
  const Case cases[] = {
      {"per-task state", true, 0},
      {"flags of a fresh class", false, 0},
      {"flags of a prepared suite class", false, kPreparedSuiteClass},
  };
  for (const Case& k : cases) {
    setUpRuntime();
    static uint8_t state;
    state = 0;
    zelk::ClassDescriptor* c = newClass(fx_clinitThrows, k.perTask ? &state : nullptr);
    c->flags = k.flags;
    fx_clinitException = zelk::rtServices().newException(RtException::IllegalArgument, nullptr);
    Addr first = callFixture(fx_initClass, zelk::addrOf(c));
    EXPECT_EQ(zelk::defaultExceptionKind(first), RtException::Error)
        << k.path << ": a non-Error from the initialiser is replaced by java.lang.Error";
    for (int use = 2; use <= 3; ++use) {
      Addr later = callFixture(fx_initClass, zelk::addrOf(c));
      EXPECT_EQ(zelk::defaultExceptionKind(later), RtException::NoClassDefFound) << k.path << ", use " << use;
    }
    EXPECT_EQ(g_log, "t") << k.path << ": the initialiser ran once";
    if (k.perTask) EXPECT_EQ(state, 2);
    EXPECT_EQ(c->flags & kPreparedSuiteClass, k.flags & kPreparedSuiteClass)
        << k.path << ": the failure leaves the definition states as they were";
    EXPECT_EQ(c->flags & kInitialised, 0u) << k.path;
    EXPECT_EQ(c->header.lock, 0u) << k.path << ": the class lock is free";
  }
}

TEST(ClassInitialisation, AnErrorFromTheInitialiserPassesUnchanged) {
  for (bool perTask : {false, true}) {
    setUpRuntime();
    static uint8_t state;
    state = 0;
    fx_clinitException = zelk::rtServices().newException(RtException::StackOverflow, nullptr);
    zelk::ClassDescriptor* d = newClass(fx_clinitThrows, perTask ? &state : nullptr);
    d->flags = kPreparedSuiteClass;
    EXPECT_EQ(callFixture(fx_initClass, zelk::addrOf(d)), fx_clinitException) << perTask;
    Addr later = callFixture(fx_initClass, zelk::addrOf(d));
    EXPECT_EQ(zelk::defaultExceptionKind(later), RtException::NoClassDefFound) << perTask;
    EXPECT_EQ(g_log, "t") << perTask;
  }
}

TEST(Entries, ThrowBuiltinAndRethrowStartAtTheGivenCallSite) {
  setUpRuntime();
  const struct {
    uint32_t index;
    RtException kind;
  } table[] = {
      {0, RtException::NullPointer},
      {1, RtException::Arithmetic},
      {2, RtException::ArrayIndexOutOfBounds},
      {5, RtException::IncompatibleClassChange},
      {6, RtException::ClassCast},
      {7, RtException::NoClassDefFound},
      {3, RtException::Error},
  };
  for (const auto& row : table) {
    Addr e = callFixture(fx_throwBuiltin, row.index);
    EXPECT_EQ(zelk::defaultExceptionKind(e), row.kind) << row.index;
  }
  Addr e = zelk::rtServices().newException(RtException::IoException, nullptr);
  EXPECT_EQ(callFixture(fx_rethrowOuter, e), e);
}

TEST(Entries, CallFunctionCopiesAndClears) {
  setUpRuntime();
  EXPECT_EQ(callFixture(callFunction, code(fx_seven), 0), 7);
  char buffer[16] = "abcdefghij";
  copyForward(buffer + 2, buffer, 6);  // destination below the source
  EXPECT_STREQ(buffer, "cdefghghij");
  std::strcpy(buffer, "abcdefghij");
  copyBackward(buffer, buffer + 2, 6);  // destination above the source
  EXPECT_STREQ(buffer, "ababcdefij");
  uint32_t words[4] = {1, 2, 3, 4};
  clearWords(words, 12);
  EXPECT_EQ(words[0] + words[1] + words[2], 0u);
  EXPECT_EQ(words[3], 4u);
}

TEST(Entries, CopiesAgreeWithMemmoveForEveryAlignmentAndOverlap) {
  // Sources and destinations at every offset within a word (words, halfwords or bytes at a
  // time), lengths across the word loop's edges, apart and overlapping both ways.
  for (uint32_t from = 0; from < 8; ++from) {
    for (uint32_t to = 0; to < 8; ++to) {
      for (uint32_t n = 0; n <= 19; ++n) {
        alignas(4) uint8_t got[56], want[56];
        for (uint32_t i = 0; i < sizeof got; ++i) got[i] = want[i] = static_cast<uint8_t>(i * 7 + 1);
        // Apart: the destination in the upper half.
        std::memmove(want + 28 + to, want + from, n);
        copyForward(got + from, got + 28 + to, n);
        ASSERT_EQ(0, std::memcmp(got, want, sizeof got)) << "apart " << from << " " << to << " " << n;
        // Overlapping: forward copies when the destination lies below, backward above.
        for (uint32_t i = 0; i < sizeof got; ++i) got[i] = want[i] = static_cast<uint8_t>(i * 5 + 3);
        std::memmove(want + to, want + from, n);
        if (to <= from) {
          copyForward(got + from, got + to, n);
        } else {
          copyBackward(got + from, got + to, n);
        }
        ASSERT_EQ(0, std::memcmp(got, want, sizeof got)) << "overlap " << from << " " << to << " " << n;
      }
    }
  }
}

TEST(ThreadStacks, ALargeFrameGrowsTheStackThroughCheckStackLimitFor) {
  setUpRuntime();
  JavaThread* o = nullptr;
  ThreadRecord* t = newThread(fx_bigFramesRun, 5, &o);
  o->field16 = 4;
  g_bottomStackSize = 0;
  start(t);
  runUntilDone();
  EXPECT_EQ(o->field20, 4);
  EXPECT_GT(g_bottomStackSize, zelk::kInitialStackSize);
  EXPECT_EQ(g_failures, 0);
}

void wakeTheVm(JavaThread*) {
  zelk::wakeVmThread();
  g_log += 'w';
}

TEST(Slices, RunJavaSliceReportsIdleTimesWakeRequestsAndMisuse) {
  setUpRuntime();
  RtException failure;
  EXPECT_EQ(zelk::runJavaSlice(0, &failure), 0x7fffffff) << "nobody waits";
  start(newScriptThread([](JavaThread*) { zelk::sleepCurrent(30000); }, 5));
  EXPECT_EQ(zelk::runJavaSlice(0, &failure), 30) << "the sleeper wakes in 30 ms";
  g_now += 30000;
  zelk::runJavaSlice(0, &failure);
  EXPECT_EQ(zelk::activeCount(), 0);
  // A wake-up part of a millisecond away is a wait of a whole one: none would have the VM
  // loop come back at once, again and again, until it came.
  start(newScriptThread([](JavaThread*) { zelk::sleepCurrent(20500); }, 5));
  EXPECT_EQ(zelk::runJavaSlice(0, &failure), 21) << "20.5 ms";
  g_now += 20000;
  EXPECT_EQ(zelk::runJavaSlice(0, &failure), 1) << "0.5 ms";
  g_now += 500;
  EXPECT_EQ(zelk::runJavaSlice(0, &failure), 0x7fffffff) << "the sleeper woke and finished";
  EXPECT_EQ(zelk::activeCount(), 0);
  EXPECT_EQ(zelk::runJavaSlice(2147484, &failure), 0);
  EXPECT_EQ(failure, RtException::RuntimeException);
  // A spinning thread keeps the processor until its wake request ends the slice.
  start(newScriptThread(wakeTheVm, 5));
  EXPECT_EQ(zelk::runJavaSlice(1000, &failure), kSliceWoken);
  EXPECT_EQ(zelk::xIterate(1000), 0x7fffffff) << "the thread finishes; nothing waits";
  EXPECT_EQ(g_log, "w");
  zelk::requestVmExit();
  EXPECT_EQ(zelk::xIterate(5), kSliceExited);
}

}  // namespace
