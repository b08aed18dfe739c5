// The VM loop against a stand-in Java side: start, slices, restarts on exit codes 1, 2 and 5,
// shutdown requests, pausing, the order of services; the control block, wake-up event, tick
// and clock; and whole start-ups from the command line to the end of the VM thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/kernel.h"
#include "zelk_os.h"
#include "zelk_slice.h"

namespace {

// The stand-in Java side: a script of exit codes, one per run, and a log of every call the
// loop makes into the other subsystems.
struct StandIn {
  std::mutex lock;
  std::vector<std::string> log;
  std::vector<int> exitCodes;
  size_t run = 0;
  int slicesPerRun = 3;
  int slice = 0;
  int listenerWord = 0;  // stands for the Java state SignalEvent
  std::vector<int> signals;
  std::vector<std::string> upcalls;
  std::atomic<int> ticks{0};
  std::atomic<bool> paused{false};
  std::atomic<bool> blockUntilShutdown{false};
  std::atomic<bool> ignoreShutdown{false};   // a stuck destroyApp: state 0 never ends the run
  std::atomic<bool> exitRequested{false};    // Zelk_RequestExit was called
  std::atomic<int> exitRequests{0};
  std::vector<std::vector<std::string>> startArgs;
  int32_t heapSize = -1;
  // Runs inside a signal, before it is recorded (a way to put another thread's request there).
  std::function<void(int)> duringSignal;

  void add(const std::string& s) {
    std::lock_guard<std::mutex> guard(lock);
    log.push_back(s);
  }
};

StandIn* g_java = nullptr;

void startVm(int count, char** argv) {
  std::vector<std::string> args(argv, argv + count);
  g_java->startArgs.push_back(args);
  g_java->add("StartVm(" + std::to_string(count) + ")");
  g_java->slice = 0;
  void* base = nullptr;
  int32_t size = 0;
  Zelk_getHeapArea(&base, &size);
  g_java->heapSize = size;
  Zelk_setVmStateListener(&g_java->listenerWord);
}

int runSlice(int ms) {
  if (g_java->paused.load()) g_java->add("slice while paused");
  VmControl* c = Zelk_getVmControl();
  if (c->currentState == 1 && c->requestedState == 3) Zelk_reportVmState(0, 0, 1, 1, 3, 0);
  if (g_java->exitRequested.load()) return kSliceExited;
  if (g_java->ignoreShutdown.load()) return 0x7FFFFFFF;  // every thread waits for good
  if (g_java->blockUntilShutdown.load()) {
    return c->requestedState == 0 ? kSliceExited : 20;
  }
  return ++g_java->slice > g_java->slicesPerRun ? kSliceExited : kSliceRunAgain;
}

int exitCode() {
  int code = g_java->exitCodes[g_java->run++];
  g_java->add("GetExitCode=" + std::to_string(code));
  return code;
}

void requestExit(int code) {
  g_java->add("RequestExit(" + std::to_string(code) + ")");
  g_java->exitRequests++;
  g_java->exitRequested = true;
}

void shutdownVm() {
  g_java->add("ShutdownVm");
  Zelk_setVmStateListener(nullptr);
}

void signalWithValue(void* event, int value) {
  EXPECT_EQ(event, &g_java->listenerWord);
  if (g_java->duringSignal) g_java->duringSignal(value);
  std::lock_guard<std::mutex> guard(g_java->lock);
  g_java->signals.push_back(value);
}

int g_amsQueue;
void* amsQueue() { return &g_amsQueue; }

int postUpcall(void* queue, int target, int kind, int subtype, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int item = va_arg(args, int);
  va_end(args);
  std::lock_guard<std::mutex> guard(g_java->lock);
  g_java->upcalls.push_back(std::to_string(queue == &g_amsQueue) + "," + std::to_string(target) + "," +
                            std::to_string(kind) + "," + std::to_string(subtype) + "," + format + "," +
                            std::to_string(item));
  return 1;
}

int uiStart() { g_java->add("OPL_ui_start"); return 0; }
int uiShutdown() { g_java->add("OPL_ui_shutdown"); return 0; }
int isPaused() { return g_java->paused.load() ? 1 : 0; }
void pushLoad(int arm) { g_java->add("PUSH_load(" + std::to_string(arm) + ")"); }
void pushArmAll() { g_java->add("PUSH_armAll"); }
void pushReset() { g_java->add("PUSH_resetAfterRestart"); }
void pushShutdown() { g_java->add("PUSH_shutdown"); }
void wmaRelease() { g_java->add("WMA_releaseAppPorts"); }
void mediaShutdown() { g_java->add("CPL_media_shutdown"); }
int m3gInit() { g_java->add("M3G_Engine_init"); return 0; }
void m3gTerm() { g_java->add("M3G_Engine_term"); }
void tick() { g_java->ticks++; }

// Fills the links with the stand-in; clears them again when it goes.
class VmLoop : public testing::Test {
 protected:
  void SetUp() override {
    g_java = &java;
    ZelkLinks* l = OPL_os_links();
    *l = ZelkLinks();
    l->Zelk_StartVm = startVm;
    l->Zelk_RunSlice = runSlice;
    l->Zelk_GetExitCode = exitCode;
    l->Zelk_ShutdownVm = shutdownVm;
    l->Zelk_RequestExit = requestExit;
    l->Zelk_SignalEventWithValue = signalWithValue;
    l->Zelk_Tick = tick;
    l->AMS_getEventQueue = amsQueue;
    l->Zelk_postUpcall = postUpcall;
    l->OPL_ui_start = uiStart;
    l->OPL_ui_shutdown = uiShutdown;
    l->OPL_os_isPaused = isPaused;
    l->PUSH_load = pushLoad;
    l->PUSH_armAll = pushArmAll;
    l->PUSH_resetAfterRestart = pushReset;
    l->PUSH_shutdown = pushShutdown;
    l->WMA_releaseAppPorts = wmaRelease;
    l->CPL_media_shutdown = mediaShutdown;
    l->M3G_Engine_init = m3gInit;
    l->M3G_Engine_term = m3gTerm;
  }
  void TearDown() override {
    *OPL_os_links() = ZelkLinks();
    g_java = nullptr;
  }
  // Runs the loop over the given arguments.
  void runLoop(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    OPL_os_runVm(static_cast<int>(argv.size()), argv.data());
  }
  // True once the loop has started the stand-in Java side.
  bool javaStarted() {
    std::lock_guard<std::mutex> guard(java.lock);
    for (auto& s : java.log) {
      if (s.rfind("StartVm", 0) == 0) return true;
    }
    return false;
  }
  StandIn java;
  wce_test::TempRoot root;
};

// The log of one run of the Java side that ends with the given exit code.
std::vector<std::string> oneRun(int args, int code) {
  return {"PUSH_armAll", "StartVm(" + std::to_string(args) + ")", "GetExitCode=" + std::to_string(code),
          "ShutdownVm", "PUSH_resetAfterRestart", "WMA_releaseAppPorts"};
}

TEST_F(VmLoop, RestartsOnExitCodes125AndEndsInOrder) {
  java.exitCodes = {2, 1, 5, 0};
  runLoop({"-manage", "x"});
  std::vector<std::string> expected = {"OPL_ui_start", "PUSH_load(1)", "M3G_Engine_init"};
  std::vector<std::vector<std::string>> runs = {oneRun(2, 2), oneRun(0, 1), oneRun(0, 5), oneRun(0, 0)};
  for (auto& r : runs) expected.insert(expected.end(), r.begin(), r.end());
  std::vector<std::string> tail = {"PUSH_shutdown", "OPL_ui_shutdown", "CPL_media_shutdown", "M3G_Engine_term"};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(java.log, expected);
  ASSERT_EQ(java.startArgs.size(), 4u);
  EXPECT_EQ(java.startArgs[0], (std::vector<std::string>{"-manage", "x"}));
  EXPECT_TRUE(java.startArgs[1].empty()) << "a restarted Java side gets no arguments";
  EXPECT_EQ(Zelk_getVmControl()->currentState, 0);
}

TEST_F(VmLoop, OtherExitCodesEndTheLoop) {
  const int codes[] = {0, 3, 4, 6, -1, 255};
  for (int code : codes) {
    java.log.clear();
    java.run = 0;
    java.exitCodes = {code, 2};
    runLoop({});
    int starts = 0;
    for (auto& s : java.log) starts += s.rfind("StartVm", 0) == 0;
    EXPECT_EQ(starts, 1) << code;
  }
}

TEST_F(VmLoop, ShutdownDuringRunPostsStateZeroAndPreventsRestart) {
  java.exitCodes = {1, 1};
  java.blockUntilShutdown = true;
  // The request comes once Java runs: one made before the loop starts would be cleared by
  // the loop's own start and the stand-in would never end.
  std::thread ui([this] {
    while (!javaStarted()) Sleep(5);
    Sleep(50);
    OPL_os_requestShutdown();
  });
  DWORD start = GetTickCount();
  runLoop({});
  ui.join();
  EXPECT_LT(GetTickCount() - start, 5000u);
  int starts = 0;
  for (auto& s : java.log) starts += s.rfind("StartVm", 0) == 0;
  EXPECT_EQ(starts, 1) << "no restart after a shutdown request, even for exit code 1";
  ASSERT_FALSE(java.upcalls.empty());
  EXPECT_EQ(java.upcalls.front(), "1,-1,111,5,i,0");
  ASSERT_GE(java.signals.size(), 2u);
  EXPECT_EQ(java.signals.front(), 3) << "the listener learns the request when it registers";
  EXPECT_EQ(java.signals.back(), 0);
}

TEST_F(VmLoop, AResumeAfterTheShutdownRequestDoesNotTakeItsPlace) {
  java.exitCodes = {1, 1};
  java.blockUntilShutdown = true;
  std::thread ui([this] {
    while (!javaStarted()) Sleep(5);
    OPL_os_requestShutdown();
    Zelk_requestVmState(3, 0, nullptr);  // the window activated while it closes
  });
  DWORD start = GetTickCount();
  runLoop({});
  ui.join();
  EXPECT_LT(GetTickCount() - start, 5000u) << "the Java side heard of the end";
  ASSERT_FALSE(java.signals.empty());
  EXPECT_EQ(java.signals.back(), 0);
  EXPECT_EQ(java.exitRequests.load(), 0) << "no forced end";
}

TEST_F(VmLoop, AShutdownDuringTheListenersRegistrationIsTheLastValueItHears) {
  // The registration signals the state it read; a shutdown that lands between that read and
  // its signal must not be overtaken by it, or the Java side reads "run" after the request.
  java.exitCodes = {1, 1};
  java.blockUntilShutdown = true;
  std::mutex m;
  std::condition_variable changed;
  bool shutdownSignalled = false;
  std::thread closer;
  std::atomic<bool> first{true};
  java.duringSignal = [&](int value) {
    if (value == 0) {
      std::lock_guard<std::mutex> g(m);
      shutdownSignalled = true;
      changed.notify_all();
      return;
    }
    if (!first.exchange(false)) return;
    closer = std::thread([] { OPL_os_requestShutdown(); });
    // Gives the close every chance to signal before the registration does; a sound loop
    // holds it back until the registration's signal is out, so this wait runs to its end.
    std::unique_lock<std::mutex> g(m);
    changed.wait_for(g, std::chrono::milliseconds(500), [&] { return shutdownSignalled; });
  };
  runLoop({});
  closer.join();
  ASSERT_FALSE(java.signals.empty());
  EXPECT_EQ(java.signals.front(), 3) << "the registration's own signal";
  EXPECT_EQ(java.signals.back(), 0) << "the close is the last word";
  EXPECT_EQ(java.exitRequests.load(), 0) << "the Java side heard of the end without being forced";
}

TEST_F(VmLoop, AJavaSideThatDoesNotEndIsEndedAfterTheGrace) {
  // The MIDlets never end (a destroyApp that waits for good) and the Java side sleeps with no
  // timed wait: ten seconds after the request the loop ends it as System.exit would, once.
  java.exitCodes = {1, 1};
  java.ignoreShutdown = true;
  std::thread ui([this] {
    while (!javaStarted()) Sleep(5);
    OPL_os_requestShutdown();
    Sleep(300);
    OPL_os_requestShutdown();  // a second close does not move the deadline
  });
  DWORD start = GetTickCount();
  runLoop({});
  ui.join();
  DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 10000u);
  EXPECT_LT(took, 14000u);
  EXPECT_EQ(java.exitRequests.load(), 1);
  int starts = 0;
  for (auto& s : java.log) starts += s.rfind("StartVm", 0) == 0;
  EXPECT_EQ(starts, 1) << "the forced end restarts nothing";
}

TEST_F(VmLoop, AJavaSideThatEndsInTimeIsNotForced) {
  java.exitCodes = {1, 1};
  java.blockUntilShutdown = true;
  std::thread ui([this] {
    while (!javaStarted()) Sleep(5);
    OPL_os_requestShutdown();
  });
  runLoop({});
  ui.join();
  EXPECT_EQ(java.exitRequests.load(), 0);
}

TEST_F(VmLoop, NoJavaRunsWhilePaused) {
  java.exitCodes = {0};
  java.paused = true;
  std::thread ui([this] {
    Sleep(200);
    java.paused = false;
    OPL_os_wakeVm();
  });
  DWORD start = GetTickCount();
  runLoop({});
  ui.join();
  EXPECT_GE(GetTickCount() - start, 190u);
  for (auto& s : java.log) EXPECT_NE(s, "slice while paused");
  EXPECT_EQ(java.run, 1u);
}

TEST_F(VmLoop, EveryRunHasAnEightMegabyteHeap) {
  java.exitCodes = {0};
  OPL_os_setHeapSizeWord(0x800000);
  ASSERT_EQ(OPL_os_allocateHeap(), 0);
  runLoop({});
  OPL_os_freeHeap();
  EXPECT_EQ(java.heapSize, 0x800000);
}


TEST_F(VmLoop, WholeStartUpWithThePreinstallSwitch) {
  java.exitCodes = {0, 0};
  ASSERT_TRUE(wce::makeDirectories(root.host("Windows/JPreinstall")));
  EXPECT_EQ(OPL_os_winMain(u"-heapsize 100 -Dstart.key=1 -manage"), 0);
  ASSERT_EQ(java.startArgs.size(), 1u);
  EXPECT_EQ(java.startArgs[0], (std::vector<std::string>{"-preinstall", "\\Windows\\JPreinstall\\", "-manage"}))
      << "no selector database yet: the preinstall command line replaces the real one";
  EXPECT_EQ(OPL_os_getProperty("start.key"), nullptr);
  EXPECT_EQ(java.heapSize, 0x800000);
  ASSERT_TRUE(wce::makeDirectories(root.host("Windows/appdb")));
  ASSERT_TRUE(wce_test::writeHostFile(root.host("Windows/appdb/selector.utf"), "x"));
  EXPECT_EQ(OPL_os_winMain(u"-heapsize 100 -Dstart.key=1 \"two words\""), 0);
  ASSERT_EQ(java.startArgs.size(), 2u);
  EXPECT_EQ(java.startArgs[1], (std::vector<std::string>{"two words"}));
  EXPECT_STREQ(OPL_os_getProperty("start.key"), "1");
  EXPECT_STREQ(OPL_os_getProperty("Ams.pending-install-dir"), "/Windows/PendingInstall/");
}

int g_timers = 0x7FFFFFFF;
int g_pending = 0;
int runTimers() { return g_timers; }
int upcallsPending() { return g_pending; }
int dispatchUpcalls() { g_java->add("dispatch"); return 1; }
int sliceResult = 40;
int fixedSlice(int ms) {
  EXPECT_EQ(ms, 50);
  return sliceResult;
}

TEST_F(VmLoop, StepResults) {
  ZelkLinks* l = OPL_os_links();
  l->Zelk_runTimers = runTimers;
  l->Zelk_upcallsPending = upcallsPending;
  l->Zelk_dispatchUpcalls = dispatchUpcalls;
  l->Zelk_RunSlice = fixedSlice;
  Zelk_initVmControl(0, nullptr, OPL_os_vmStateCallback);
  EXPECT_EQ(Zelk_runVmStep(50), 0x7FFFFFFF) << "nothing requested, nothing scheduled";
  EXPECT_TRUE(java.startArgs.empty());
  g_timers = 30;
  EXPECT_EQ(Zelk_runVmStep(50), 30);
  Zelk_requestVmState(3, 0, nullptr);
  struct Case {
    int timers, slice, pending, result;
  } cases[] = {
      {0x7FFFFFFF, 40, 0, 40}, {25, 40, 0, 25}, {0x7FFFFFFF, 40, 1, kSliceRunAgain},
      {0x7FFFFFFF, kSliceRunAgain, 0, kSliceRunAgain}, {10, 0x7FFFFFFF, 0, 10}, {0x7FFFFFFF, 0, 1, 0},
  };
  for (const Case& c : cases) {
    g_timers = c.timers;
    sliceResult = c.slice;
    g_pending = c.pending;
    EXPECT_EQ(Zelk_runVmStep(50), c.result) << c.timers << " " << c.slice << " " << c.pending;
  }
  EXPECT_EQ(java.startArgs.size(), 1u) << "started once";
  EXPECT_EQ(Zelk_getVmControl()->currentState, 1);
  g_timers = 0x7FFFFFFF;
  g_pending = 0;
}

TEST(VmControl, RequestsReportsAndTheListenerWords) {
  std::vector<std::string> calls;
  static std::vector<std::string>* seen;
  seen = &calls;
  VmStateCallback callback = [](int w, int commit, int oldState, int newState, int code, int param) {
    seen->push_back(std::to_string(commit) + ":" + std::to_string(oldState) + ">" + std::to_string(newState) +
                    " code " + std::to_string(code) + " param " + std::to_string(param));
    return 7;
  };
  *OPL_os_links() = ZelkLinks();
  Zelk_initVmControl(2, nullptr, callback);
  int old = -1;
  EXPECT_EQ(Zelk_requestVmState(3, 44, &old), 0);
  EXPECT_EQ(old, 0);
  volatile int32_t* words = Zelk_setVmStateListener(nullptr);
  EXPECT_EQ(words[0], 3);
  EXPECT_EQ(words[1], 44) << "the parameter word follows the requested state";
  EXPECT_EQ(Zelk_reportVmState(0, 0, 0, 0, 3, 0), 7);
  EXPECT_EQ(Zelk_getVmControl()->lastReportedState, 3);
  EXPECT_EQ(Zelk_getVmControl()->currentState, 0) << "not committed";
  EXPECT_EQ(Zelk_requestVmState(3, 45, nullptr), 0);
  Zelk_reportVmState(0, 0, 1, 0, 3, 0);
  EXPECT_EQ(Zelk_requestVmState(3, 46, &old), 1) << "current = requested = last reported";
  EXPECT_EQ(old, 45);
  EXPECT_EQ(calls, (std::vector<std::string>{"0:0>3 code 0 param 44", "1:0>3 code 0 param 45"}));
  // The loop's own callback acts on committed reports of state 0 only.
  EXPECT_EQ(OPL_os_vmStateCallback(0, 0, 3, 0, 1, 0), 0);
  EXPECT_EQ(OPL_os_vmStateCallback(0, 1, 1, 3, 0, 0), 0);
  EXPECT_EQ(OPL_os_vmStateCallback(0, 1, 3, 0, 2, 0), 1);
}

TEST(VmControl, ProcessStatusFollowsTheLastExitCode) {
  // Exit code 4 ends a chain whose last command failed and the VM's negative codes a Java side
  // that could not start (no start method, no heap): the process reports 1; any other end
  // (3, or a restart code on its way) reports 0.
  struct Case {
    int exitCode;
    int status;
  };
  const Case cases[] = {{4, 1}, {3, 0}, {1, 0}, {0, 0}, {-1, 1}, {-2, 1}, {4, 1}, {2, 0}, {5, 0}};
  for (const Case& c : cases) {
    OPL_os_vmStateCallback(0, 1, 3, 0, c.exitCode, 0);
    EXPECT_EQ(OPL_os_processStatus(), c.status) << "exit code " << c.exitCode;
  }
  OPL_os_vmStateCallback(0, 1, 3, 0, 3, 0);
}

TEST(WakeUp, WaitEndsEarlyWhenWoken) {
  HANDLE a = OPL_os_createWakeupEvent();
  EXPECT_EQ(OPL_os_createWakeupEvent(), a);
  HANDLE named = CreateEventW(nullptr, FALSE, FALSE, u"zelkwakeup");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "registering the event queue finds the same event";
  EXPECT_EQ(named, a);
  CloseHandle(named);
  OPL_os_waitForWakeup(0);  // a wake-up left over from earlier tests
  std::thread producer([] {
    Sleep(50);
    OPL_os_wakeVm();
  });
  DWORD start = GetTickCount();
  OPL_os_waitForWakeup(3000);
  producer.join();
  EXPECT_LT(GetTickCount() - start, 2000u);
  start = GetTickCount();
  OPL_os_waitForWakeup(60);
  EXPECT_GE(GetTickCount() - start, 59u) << "the wake-up was consumed";
}

std::atomic<int> g_ticks{0};
void countTick() { g_ticks++; }

TEST(Tick, PeriodAndOneShotTimer) {
  *OPL_os_links() = ZelkLinks();
  OPL_os_links()->Zelk_Tick = countTick;
  OPL_os_setTickPeriod(10000);
  EXPECT_EQ(OPL_os_getTickPeriod(), 10);
  OPL_os_setTickPeriod(999);
  EXPECT_EQ(OPL_os_getTickPeriod(), 0);
  OPL_os_setTickPeriod(10000);
  DWORD start = GetTickCount();
  OPL_os_startTickTimer();
  while (g_ticks.load() == 0 && GetTickCount() - start < 5000) Sleep(1);
  EXPECT_GE(GetTickCount() - start, 9u);
  Sleep(100);
  EXPECT_EQ(g_ticks.load(), 1) << "one tick per arming";
  OPL_os_restartTickTimer();
  while (g_ticks.load() == 1 && GetTickCount() - start < 10000) Sleep(1);
  Sleep(100);
  EXPECT_EQ(g_ticks.load(), 2);
  OPL_os_links()->Zelk_Tick = nullptr;
}

int64_t g_system = 0;
int g_systemReads = 0;
int64_t fakeSystem() {
  g_systemReads++;
  return g_system;
}

TEST(Clock, FollowsTheCounterAndResynchronises) {
  ClockState clock = {0, 0, 0};
  g_system = 1700000000000LL;
  EXPECT_EQ(OPL_os_clockStep(&clock, 5000, fakeSystem), g_system) << "first call takes the system time";
  g_systemReads = 0;
  EXPECT_EQ(OPL_os_clockStep(&clock, 5500, fakeSystem), g_system + 500);
  EXPECT_EQ(g_systemReads, 0) << "no synchronisation within a second";
  g_system += 1500 + 2000;  // the system clock ran 2 s ahead: still trusted counter
  EXPECT_EQ(OPL_os_clockStep(&clock, 6500, fakeSystem), 1700000000000LL + 1500);
  EXPECT_EQ(g_systemReads, 1);
  g_system = 1700000000000LL + 3000 + 2001;
  EXPECT_EQ(OPL_os_clockStep(&clock, 8000, fakeSystem), g_system) << "more than 2 s apart: re-based";
  EXPECT_EQ(clock.counterAtBase, 8000u);
  // The counter wraps: a negative 32-bit difference is folded into the base.
  ClockState wrapped = {1000000, 0x10, 1000000};
  g_system = 0;
  int64_t v = OPL_os_clockStep(&wrapped, 0x80000010u, fakeSystem);
  EXPECT_EQ(wrapped.counterAtBase, 0x80000010u);
  EXPECT_EQ(v, 0) << "far from the system time, so re-based";
  ClockState near = {1000000, 0xFFFFFF00u, 1000000};
  g_system = 1000000 + 0x200;
  EXPECT_EQ(OPL_os_clockStep(&near, 0x100, fakeSystem), 1000000 + 0x200) << "wrap-around of the counter";
}

TEST(Clock, CurrentTimeIsNearTheSystemTime) {
  int64_t system = OPL_os_systemTimeMillis();
  int64_t now = OPL_os_nativeCurrentTimeMillis();
  EXPECT_LT(now - system, 2100);
  EXPECT_GT(now - system, -2100);
  int64_t micros = OPL_os_nativeCurrentTimeMicros();
  EXPECT_GE(micros, now * 1000);
  EXPECT_LT(micros - now * 1000, 5000000);
}

}  // namespace
