// Runtime entry points of compiled code under qemu: class initialisation (re-entry by the same
// thread, another thread waiting, failures and their texts, chains of first uses as deep as
// the stack holds), throwBuiltin and rethrow with explicit call
// sites, checkStackLimitFor, callFunction, the copy and clear routines, and the VM loop's
// slice entries.
#include <gtest/gtest.h>

#include <cstring>

#include "exceptions.h"
#include "nativeentries.h"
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

/// The 8-bit text of a String (0 gives "<none>").
std::string text(Addr s) {
  if (s == 0) return "<none>";
  std::string out;
  const uint16_t* chars = zelk::javaStringChars(s);
  for (int32_t i = 0; i < zelk::javaStringLength(s); ++i) out += static_cast<char>(chars[i]);
  return out;
}

TEST(ClassInitialisation, AFailedInitialiserNamesItsClassAndWhatItThrew) {
  for (bool perTask : {false, true}) {
    setUpRuntime();
    static uint8_t state;
    state = 0;
    zelk::ClassDescriptor* c = newClass(fx_clinitThrows, perTask ? &state : nullptr);
    c->flags = kPreparedSuiteClass;
    c->name = Zelk_NewStringUTF("game.Tables");
    fx_clinitException = zelk::rtServices().newException(RtException::IllegalArgument, "no level 7");
    Addr first = callFixture(fx_initClass, zelk::addrOf(c));
    EXPECT_EQ(text(zelk::defaultExceptionMessage(first)),
              "static initializer of game.Tables threw java.lang.IllegalArgumentException: no level 7")
        << perTask;
    Addr later = callFixture(fx_initClass, zelk::addrOf(c));
    EXPECT_EQ(text(zelk::defaultExceptionMessage(later)), "could not initialize class game.Tables") << perTask;
    // Without a message the text ends with the exception's class.
    zelk::ClassDescriptor* d = newClass(fx_clinitThrows, nullptr);
    d->name = Zelk_NewStringUTF("game.Sounds");
    fx_clinitException = zelk::rtServices().newException(RtException::Arithmetic, nullptr);
    EXPECT_EQ(text(zelk::defaultExceptionMessage(callFixture(fx_initClass, zelk::addrOf(d)))),
              "static initializer of game.Sounds threw java.lang.ArithmeticException");
  }
}

// A class whose initialiser waits on its own class (giving up the class lock for a while),
// and the two threads that use it: the second must wait for the first's initialiser.
zelk::ClassDescriptor* g_waiting;
uint32_t waitOnOwnClass() {
  g_log += 'w';
  zelk::objectWait(zelk::addrOf(g_waiting), 10, 0);
  g_log += 'W';
  return 0;
}
void useWaiting(JavaThread* self) {
  g_log += static_cast<char>('0' + self->field24);
  Addr e = callFixture(fx_initClass, zelk::addrOf(g_waiting));
  g_log += e == 0 ? (self->field24 == 1 ? '!' : '?') : 'X';
}

TEST(ClassInitialisation, AThreadMeetingAnInitialiserThatWaitsOnItsClassWaitsForIt) {
  for (bool perTask : {false, true}) {
    setUpRuntime();
    static uint8_t state;
    state = 0;
    fx_clinitNative = zelk::addrOf(reinterpret_cast<void*>(&waitOnOwnClass));
    g_waiting = newClass(fx_clinitCallsNative, perTask ? &state : nullptr);
    g_waiting->flags = kPreparedSuiteClass;
    start(newScriptThread(useWaiting, 5, 1));
    start(newScriptThread(useWaiting, 5, 2));
    runUntilDone();
    EXPECT_EQ(g_log, "1w2W!?") << perTask << ": the second use waits, then finds the class done";
    EXPECT_EQ(perTask ? state == 255 : (g_waiting->flags & kInitialised) != 0, true) << perTask;
  }
}

// Chains of first uses: the initialiser of class k uses class k + 1 first. The native each
// initialiser calls hands out the next class and, as a native that holds references does,
// registers a few entries while it runs.
constexpr int kChainCapacity = 2000;
zelk::ClassDescriptor* g_chain[kChainCapacity];
int g_chainLength;
int g_chainReached;        // the highest class handed out
Addr g_deepestAreaEnd;     // the highest end the native-call area had
uint32_t nextInChain() {
  Addr held[8] = {};
  uint32_t* mark = zelk::nativeCallStateMark();
  for (Addr& h : held) zelk::pushReferenceEntry(&h);
  zelk::restoreNativeCallState(mark);
  Addr end = zelk::addrOf(Zelk_nativeCallStateLimit);
  if (end > g_deepestAreaEnd) g_deepestAreaEnd = end;
  if (g_chainReached + 1 >= g_chainLength) return 0;
  return zelk::addrOf(g_chain[++g_chainReached]);
}

struct ChainRun {
  Addr result;
  Addr laterUse;          // a second use of the chain's first class
  Addr areaEndBefore, areaEndAfter;
  Addr javaLimitBefore, javaLimitAfter;
  Addr stackBase;         // the thread's stack data
};
ChainRun g_chainRun;
void runChain(JavaThread*) {
  zelk::ThreadRecord* t = zelk::currentThread();
  g_chainRun.stackBase = t->ncsBase;
  g_chainRun.areaEndBefore = zelk::addrOf(Zelk_nativeCallStateLimit);
  g_chainRun.javaLimitBefore = t->javaStackLimit;
  g_chainRun.result = callFixture(fx_initClass, zelk::addrOf(g_chain[0]));
  g_chainRun.areaEndAfter = zelk::addrOf(Zelk_nativeCallStateLimit);
  g_chainRun.javaLimitAfter = t->javaStackLimit;
  g_chainRun.laterUse = callFixture(fx_initClass, zelk::addrOf(g_chain[0]));
  g_log += 'e';
}

/// A fresh runtime and a chain of length classes for nextInChain to hand out.
void makeChain(int length) {
  setUpRuntime();
  fx_clinitNative = zelk::addrOf(reinterpret_cast<void*>(&nextInChain));
  for (int k = 0; k < length; ++k) {
    g_chain[k] = newClass(fx_clinitCallsNative, nullptr);
    g_chain[k]->flags = kPreparedSuiteClass;
  }
  g_chainLength = length;
  g_chainReached = 0;
  g_deepestAreaEnd = 0;
  g_chainRun = {};
}

/// Expects the classes of a chain that ran out of stack: every class that began failed, the
/// ones never reached untouched.
void expectChainFailed(const char* what) {
  for (int k = 0; k < g_chainReached; ++k) {
    EXPECT_EQ(g_chain[k]->flags & (zelk::classflag::kInitBegun | kInitialised), zelk::classflag::kInitBegun)
        << what << ", class " << k;
  }
  EXPECT_EQ(g_chain[g_chainReached + 1]->flags, kPreparedSuiteClass) << what << ": never begun";
}

TEST(ClassInitialisation, ChainsOfFirstUsesNestAsDeepAsTheThreadStackHolds) {
  // The first use is made inside a native's call into Java, where the stack cannot grow.
  for (int length : {12, 32, kChainCapacity}) {
    makeChain(length);
    start(newScriptThread(runChain, 5));
    runUntilDone();
    EXPECT_EQ(g_log, "e") << length << ": the thread goes on";
    EXPECT_EQ(g_chainRun.areaEndBefore, g_chainRun.stackBase + zelk::kRuntimeReserve) << length;
    EXPECT_EQ(g_chainRun.areaEndAfter, g_chainRun.areaEndBefore) << length << ": the area gave its stack back";
    EXPECT_EQ(g_chainRun.javaLimitAfter, g_chainRun.javaLimitBefore) << length << ": so did the limits";
    if (length < kChainCapacity) {
      EXPECT_EQ(g_chainRun.result, 0u) << length;
      EXPECT_EQ(g_chainReached, length - 1) << length;
      for (int k = 0; k < length; ++k) EXPECT_TRUE(g_chain[k]->flags & kInitialised) << length << ", class " << k;
      EXPECT_EQ(g_chainRun.laterUse, 0u) << length;
      if (length == 32) {
        EXPECT_GT(g_deepestAreaEnd, g_chainRun.areaEndBefore) << "the area grew into the stack";
      }
      continue;
    }
    // Deeper than the stack holds: StackOverflowError reaches the first use, every class of
    // the chain that began is failed, the ones never reached are untouched.
    EXPECT_EQ(g_chainRun.result, zelk::preallocatedException(RtException::StackOverflow));
    EXPECT_GT(g_chainReached, 32);
    EXPECT_LT(g_chainReached, length - 1);
    EXPECT_EQ(zelk::defaultExceptionKind(g_chainRun.laterUse), RtException::NoClassDefFound);
    expectChainFailed("nested in a native");
  }
}

TEST(ClassInitialisation, AFirstUseAtTheBottomOfAThreadGrowsItsStackBeforeTheChainNests) {
  // The same chains from a thread's own run method: the stack grows to its largest size
  // first, so a chain goes deeper than on the stack the thread started with.
  for (int length : {32, kChainCapacity}) {
    makeChain(length);
    JavaThread* object = nullptr;
    zelk::ThreadRecord* t = newThread(fx_initRun, 5, &object);
    object->field12 = zelk::addrOf(g_chain[0]);
    object->field20 = -1;
    start(t);
    runUntilDone();
    EXPECT_EQ(t->stackSize, zelk::kMaxStackSize) << length;
    if (length < kChainCapacity) {
      EXPECT_EQ(object->field20, 0) << length;
      EXPECT_EQ(g_chainReached, length - 1);
      continue;
    }
    EXPECT_EQ(static_cast<Addr>(object->field20), zelk::preallocatedException(RtException::StackOverflow));
    EXPECT_GT(g_chainReached, 60) << "deeper than the 37 classes a 22,000-byte stack holds here";
    expectChainFailed("from the run method");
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
