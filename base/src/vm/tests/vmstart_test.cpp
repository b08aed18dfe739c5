// The VM start over a synthetic image with hand-written static initialisers and start
// methods: initialisers in class-number order on the main thread at priority 5 with the lock
// table in place, the start arguments as a String[], a line through the console, exit codes,
// a restart on a fresh heap, and an uncaught exception's report naming the methods.
#include <gtest/gtest.h>

#include <string>

#include "exceptions.h"
#include "lowmemory.h"
#include "monitors.h"
#include "startimage.h"
#include "threads.h"
#include "vmstart.h"

extern "C" {
uint32_t vs_clinitA(), vs_clinitAEnd(), vs_clinitB(), vs_clinitBEnd(), vs_main(), vs_mainEnd();
uint32_t vs_mainThrows(), vs_mainThrowsEnd(), vs_fail(), vs_failEnd();
extern uint32_t vs_lockTarget;
}

namespace {

using zelk::Addr;

std::string g_log;
std::string g_out;
int32_t g_exitWith = 0;
int g_tickStarts = 0;
int32_t g_tickPeriod = 0;
Addr g_heapBlock = 0;
constexpr uint32_t kHeapSize = 1u << 20;

Addr code(uint32_t (*f)()) { return zelk::addrOf(reinterpret_cast<void*>(f)); }
uint32_t sizeOf(uint32_t (*f)(), uint32_t (*end)()) { return code(end) - code(f); }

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

// A synthetic image with two initialised classes and a start class.
struct World {
  zelk::test::ImageBuilder b;
  zelk::StartImage start;

  explicit World(bool throwing) {
    Addr object = b.synth().objectClass();
    b.addClass("app.First", object, {}, code(vs_clinitA));
    b.addClass("app.Second", object, {}, code(vs_clinitB));
    vs_lockTarget = b.internedString("a locked image String");
    if (throwing) {
      b.addClass("app.Main", object,
                 {{"main", code(vs_mainThrows), zelk::member::kStatic, sizeOf(vs_mainThrows, vs_mainThrowsEnd)},
                  {"fail", code(vs_fail), zelk::member::kStatic, sizeOf(vs_fail, vs_failEnd)}});
    } else {
      b.addClass("app.Main", object, {{"main", code(vs_main), zelk::member::kStatic, sizeOf(vs_main, vs_mainEnd)}});
    }
    b.synth().setHeader(zelk::layout::HDR_LOCK_COUNT, 64);
    b.finish();
    start = zelk::startImageAt(b.imageStart(), "app.Main");
    zelk::setStartImage(&start);
    zelk::VmPortServices port{getHeapArea, releaseHeapArea, setTickPeriod, startTick, restartTick,
                              debugOutput, nullptr};
    zelk::setVmPortServices(port);
    g_log.clear();
    g_out.clear();
  }
};

// Runs slices until the Java side exits; false when it never does.
bool runToExit() {
  for (int i = 0; i < 2000; ++i) {
    if (zelk::runJavaSide(50) == -3) return true;
  }
  return false;
}

TEST(VmStart, InitialisersInOrderThenMainWithTheArgumentsThenExit) {
  World w(false);
  char a0[] = "-Xexcept", a1[] = "caf\xc3\xa9";
  char* argv[] = {a0, a1};
  g_exitWith = 7;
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

TEST(VmStart, ARestartRunsEverythingAgainOnAFreshHeapWithoutArguments) {
  World w(false);
  g_exitWith = 2;
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  ASSERT_TRUE(runToExit());
  EXPECT_EQ(zelk::vmExitCode(), 2);
  zelk::stopJava();
  g_exitWith = 0;
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  ASSERT_TRUE(runToExit());
  zelk::stopJava();
  EXPECT_EQ(g_log, "A5B5A5B5");
  EXPECT_EQ(g_out, "[JAVA]main: 0 arguments:\n[JAVA]main: 0 arguments:\n");
  EXPECT_EQ(zelk::vmExitCode(), 0);
}

TEST(VmStart, AnUncaughtExceptionIsReportedWithTheMethodsOfItsTrace) {
  World w(true);
  ASSERT_TRUE(zelk::startJava(0, nullptr));
  ASSERT_TRUE(runToExit()) << "the main task ended and no Java thread is left";
  zelk::stopJava();
  EXPECT_EQ(g_out,
            "[JAVA]Uncaught exception java.lang.RuntimeException: boom\n"
            "[JAVA]\tat app.Main.fail\n"
            "[JAVA]\tat app.Main.main\n");
  EXPECT_EQ(zelk::vmExitCode(), 0);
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

}  // namespace

extern "C" {

/// Logs a character and the current thread's priority; initialisers never run on the VM thread.
void vs_log(int32_t c) {
  zelk::ThreadRecord* t = zelk::currentThread();
  g_log += static_cast<char>(c);
  g_log += t == zelk::vmThread() ? '!' : static_cast<char>('0' + t->basePriority);
}

/// Prints the start arguments through the console line, as System.out would.
void vs_printArguments(Addr args) {
  zelk::ConsoleLine& out = zelk::consoleLine();
  int32_t n = zelk::ptr<zelk::ArrayHeader>(args)->length;
  std::string line = "main: " + std::to_string(n) + " arguments:";
  for (char ch : line) out.writeByte(static_cast<uint8_t>(ch));
  for (int32_t i = 0; i < n; ++i) {
    Addr s = zelk::loadWord(args + zelk::layout::ARRAY_DATA + 4 * i);
    zelk::StringChars c = zelk::stringChars(s);
    out.writeUnit(' ');
    out.writeUnit('[');
    for (int32_t k = 0; k < c.length; ++k) out.writeUnit(c.chars[k]);
    out.writeUnit(']');
  }
  out.writeUnit('\n');
}

/// System.exit with the test's code.
void vs_exit() { Zelk_RequestVmExit(g_exitWith); }

/// Throws a RuntimeException with the message "boom".
void vs_throw() { zelk::throwKindFromNative(zelk::RtException::RuntimeException, "boom"); }

}
