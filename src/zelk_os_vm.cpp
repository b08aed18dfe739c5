// The VM thread's loop: services up, runs of the Java side (restarted on exit codes 1, 2 and
// 5), services down in order; the control block exchanged with the Java side, the wake-up
// event, the scheduler's tick and the wall clock.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "wce/kernel.h"
#include "zelk_file.h"
#include "zelk_os.h"
#include "zelk_slice.h"

namespace {

// The longest the Java side may take to end once a shutdown was asked for: the MIDlets'
// destroyApp and then the end screen (shown for up to 5 s) get the end screen's time each.
// Past it the Java side is ended as System.exit ends it, so that nothing a MIDlet does (a
// destroyApp that never returns, a question on screen) holds the end.
constexpr DWORD kEndScreenMs = 5000;
constexpr DWORD kShutdownGraceMs = 2 * kEndScreenMs;
// While a shutdown waits, the loop looks at the clock at least this often.
constexpr int kShutdownPollMs = 100;

VmControl g_control;
std::atomic<bool> g_shutdownRequested{false};
// Holds a request's record and its signal together, and a listener's registration with its
// first signal, so that the listener's last signal is always the last state asked for.
std::mutex g_requestLock;
std::atomic<DWORD> g_shutdownTick{0};
std::atomic<bool> g_endForced{false};
std::atomic<bool> g_exited{false};
std::atomic<bool> g_restart{false};
std::atomic<int> g_lastExitCode{0};
// The exit code with which the application manager ends a chain whose last command failed.
constexpr int kExitCommandFailed = 4;
std::atomic<int> g_tickEnabled{0};
std::atomic<int> g_tickPeriod{0};
std::atomic<HANDLE> g_wakeup{nullptr};
ZelkLinks g_links;

// Reads a word of the control block that another thread may write.
int32_t load(const volatile int32_t* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }

// Writes a word of the control block that another thread may read.
void store(volatile int32_t* word, int32_t value) { __atomic_store_n(word, value, __ATOMIC_RELEASE); }

// The Java side's exit when this build has none: it ends at once with code 0.
bool javaSideMissing() { return g_links.Zelk_StartVm == nullptr || g_links.Zelk_RunSlice == nullptr; }

// Calls an optional void hook.
void call(void (*hook)()) {
  if (hook != nullptr) hook();
}

// Ends the Java side once a shutdown request has waited longer than the grace (once).
void endOverdueJavaSide() {
  if (g_endForced.load() || GetTickCount() - g_shutdownTick.load() < kShutdownGraceMs) return;
  g_endForced.store(true);
  if (g_links.Zelk_RequestExit == nullptr) return;
  OutputDebugStringA(("zelk: the Java side did not end within " + std::to_string(kShutdownGraceMs) +
                      " ms of the shutdown request; ended\n").c_str());
  g_links.Zelk_RequestExit(0);
}

// One run of the Java side, until it has exited.
void runJavaSide() {
  while (!g_exited.load()) {
    bool ending = g_shutdownRequested.load();
    if (ending) endOverdueJavaSide();
    bool paused = g_links.OPL_os_isPaused != nullptr && g_links.OPL_os_isPaused() != 0;
    if (paused && !ending) {
      OPL_os_waitForWakeup(50);
      continue;
    }
    int w = Zelk_runVmStep(50);
    if (ending && w > kShutdownPollMs) w = kShutdownPollMs;
    if (w > 0) OPL_os_waitForWakeup(w);
  }
}

// Records a state request and tells the listener, under the request lock; a shutdown marks
// itself in the same hold, so that no later pause or resume can slip in between.
int requestState(int state, int parameter, int* oldParameter, bool shutdown) {
  {
    std::lock_guard<std::mutex> hold(g_requestLock);
    if (oldParameter != nullptr) *oldParameter = load(&g_control.requestParameter);
    // A shutdown once asked for stands: a pause or resume that comes after it (the window's
    // activation changing while an early close is under way) must not take its place, or the
    // Java side never hears of the end.
    if (state != 0 && g_shutdownRequested.load()) return 0;
    if (shutdown) {
      if (!g_shutdownRequested.load()) g_shutdownTick.store(GetTickCount());
      g_shutdownRequested.store(true);
    }
    store(&g_control.requestParameter, parameter);
    store(&g_control.requestedState, state);
    void* listener = __atomic_load_n(&g_control.listener, __ATOMIC_ACQUIRE);
    if (listener != nullptr) {
      void* queue = g_links.AMS_getEventQueue != nullptr ? g_links.AMS_getEventQueue() : nullptr;
      if (queue != nullptr && g_links.Zelk_postUpcall != nullptr) {
        g_links.Zelk_postUpcall(queue, -1, 111, 5, "i", state);
      }
      if (g_links.Zelk_SignalEventWithValue != nullptr) g_links.Zelk_SignalEventWithValue(listener, state);
    }
  }
  int current = load(&g_control.currentState);
  return current == load(&g_control.requestedState) && current == load(&g_control.lastReportedState);
}

}  // namespace

extern "C" {

ZelkLinks* OPL_os_links() { return &g_links; }

VmControl* Zelk_getVmControl() { return &g_control; }

void Zelk_initVmControl(int count, char** argv, VmStateCallback callback) {
  store(&g_control.requestedState, 0);
  store(&g_control.requestParameter, 0);
  store(&g_control.currentState, 0);
  store(&g_control.lastReportedState, 0);
  __atomic_store_n(&g_control.listener, nullptr, __ATOMIC_RELEASE);
  g_control.callback = callback;
  g_control.argCount = count;
  g_control.argv = argv;
}

int Zelk_requestVmState(int state, int parameter, int* oldParameter) {
  return requestState(state, parameter, oldParameter, false);
}

int Zelk_reportVmState(int passThrough, int, int commit, int oldState, int newState, int exitCode) {
  int result = 0;
  if (g_control.callback != nullptr) {
    result = g_control.callback(passThrough, commit, oldState, newState, exitCode,
                                load(&g_control.requestParameter));
  }
  store(&g_control.lastReportedState, newState);
  if (commit != 0) store(&g_control.currentState, newState);
  return result;
}

volatile int32_t* Zelk_setVmStateListener(void* listener) {
  std::lock_guard<std::mutex> hold(g_requestLock);
  __atomic_store_n(&g_control.listener, listener, __ATOMIC_RELEASE);
  if (listener != nullptr && g_links.Zelk_SignalEventWithValue != nullptr) {
    g_links.Zelk_SignalEventWithValue(listener, load(&g_control.requestedState));
  }
  return &g_control.requestedState;
}

int Zelk_runVmStep(int ms) {
  if (load(&g_control.currentState) == 0 && load(&g_control.requestedState) > 0) {
    Zelk_reportVmState(0, 0, 0, 0, 1, 0);
    if (javaSideMissing()) {
      std::string line = "zelk: no Java side in this build; start arguments:";
      for (int i = 0; i < g_control.argCount; i++) line += std::string(" [") + g_control.argv[i] + "]";
      OutputDebugStringA((line + "\n").c_str());
    } else {
      g_links.Zelk_StartVm(g_control.argCount, g_control.argv);
    }
    Zelk_reportVmState(0, 0, 1, 0, 1, 0);
  }
  int t = g_links.Zelk_runTimers != nullptr ? g_links.Zelk_runTimers() : 0x7FFFFFFF;
  int r;
  if (load(&g_control.currentState) != 0) {
    if (g_links.Zelk_dispatchUpcalls != nullptr) g_links.Zelk_dispatchUpcalls();
    r = javaSideMissing() ? kSliceExited : g_links.Zelk_RunSlice(ms);
    if (r != kSliceExited) {
      if (r > 0 && g_links.Zelk_upcallsPending != nullptr && g_links.Zelk_upcallsPending()) r = kSliceRunAgain;
      return t < r ? t : r;
    }
    int code = g_links.Zelk_GetExitCode != nullptr ? g_links.Zelk_GetExitCode() : 0;
    int current = load(&g_control.currentState);
    Zelk_reportVmState(0, 0, 0, current, 0, code);
    call(g_links.Zelk_ShutdownVm);
    Zelk_reportVmState(0, 0, 1, current, 0, code);
  }
  r = load(&g_control.requestedState) == 0 ? 0x7FFFFFFF : 0;
  return t < r ? t : r;
}

int OPL_os_vmStateCallback(int, int commit, int, int newState, int exitCode, int) {
  if (commit == 0 || newState != 0) return 0;
  g_restart.store(exitCode == 1 || exitCode == 2 || exitCode == 5);
  g_lastExitCode.store(exitCode);
  g_exited.store(true);
  OPL_os_wakeVm();
  return 1;
}

void OPL_os_requestShutdown() {
  requestState(0, 0, nullptr, true);
  OPL_os_wakeVm();
}

HANDLE OPL_os_createWakeupEvent() {
  HANDLE event = g_wakeup.load();
  if (event != nullptr) return event;
  event = CreateEventW(nullptr, FALSE, FALSE, u"zelkwakeup");
  HANDLE expected = nullptr;
  if (!g_wakeup.compare_exchange_strong(expected, event)) {
    CloseHandle(event);
    return expected;
  }
  return event;
}

void OPL_os_wakeVm() {
  HANDLE event = g_wakeup.load();
  if (event != nullptr) SetEvent(event);
}

void OPL_os_waitForWakeup(int ms) {
  HANDLE event = g_wakeup.load();
  if (event == nullptr) {
    Sleep(static_cast<DWORD>(ms < 50 ? ms : 50));  // nobody could wake a longer sleep
  } else {
    WaitForSingleObject(event, static_cast<DWORD>(ms));
  }
}

void OPL_os_runVm(int count, char** argv) {
  g_tickEnabled.store(0);
  g_exited.store(false);
  g_shutdownRequested.store(false);
  g_endForced.store(false);
  OPL_os_createWakeupEvent();  // the loop sleeps on it even before Java registers its queue
  OPL_file_init();
  if (g_links.OPL_ui_start != nullptr) g_links.OPL_ui_start();
  if (g_links.PUSH_load != nullptr) g_links.PUSH_load(1);
  if (g_links.M3G_Engine_init != nullptr) g_links.M3G_Engine_init();
  for (;;) {
    call(g_links.PUSH_armAll);
    Zelk_initVmControl(count, argv, OPL_os_vmStateCallback);
    Zelk_requestVmState(3, 0, nullptr);
    runJavaSide();
    g_exited.store(false);
    count = 0;  // a restarted Java side gets no command-line arguments
    call(g_links.PUSH_resetAfterRestart);
    call(g_links.WMA_releaseAppPorts);
    if (g_shutdownRequested.load() || !g_restart.load()) break;
  }
  call(g_links.PUSH_shutdown);
  if (g_links.OPL_ui_shutdown != nullptr) g_links.OPL_ui_shutdown();
  call(g_links.CPL_media_shutdown);
  call(g_links.M3G_Engine_term);
  OPL_file_shutdown();
}

int OPL_os_processStatus() {
  // Negative codes are the VM's own: the Java side could not start (no heap, no start
  // method); its message is on the debug output already.
  int code = g_lastExitCode.load();
  return code == kExitCommandFailed || code < 0 ? 1 : 0;
}

void OPL_os_setTickPeriod(int microseconds) {
  g_tickPeriod.store(microseconds / 1000);
  g_tickEnabled.store(1);
}

int OPL_os_getTickPeriod() { return g_tickPeriod.load(); }

void OPL_os_tickCallback(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  if (g_tickEnabled.load() != 0 && g_links.Zelk_Tick != nullptr) g_links.Zelk_Tick();
}

void OPL_os_startTickTimer() {
  timeSetEvent(static_cast<UINT>(g_tickPeriod.load()), 0, OPL_os_tickCallback, 0, TIME_ONESHOT);
}

void OPL_os_restartTickTimer() { OPL_os_startTickTimer(); }

int64_t OPL_os_systemTimeMillis() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  FILETIME ft;
  if (!SystemTimeToFileTime(&now, &ft)) return 0;
  uint64_t units = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<int64_t>(units / 10000) - 11644473600000LL;
}

int64_t OPL_os_clockStep(ClockState* clock, uint32_t counterNow, int64_t (*systemTimeMillis)()) {
  bool haveValue = false;
  int64_t value = 0;
  if (clock->base != 0) {
    uint32_t elapsed = counterNow - clock->counterAtBase;
    if (static_cast<int32_t>(elapsed) < 0) {
      clock->base += elapsed;
      clock->counterAtBase = counterNow;
      value = clock->base;
    } else {
      value = clock->base + elapsed;
    }
    haveValue = true;
    if (value - clock->lastSync < 1000) return value;
  }
  int64_t system = systemTimeMillis();
  if (haveValue && value - system <= 2000 && system - value <= 2000) {
    clock->lastSync = value;
    return value;
  }
  clock->base = system;
  clock->counterAtBase = counterNow;
  clock->lastSync = system;
  return system;
}

int64_t OPL_os_currentTimeMillis() {
  static ClockState clock = {0, 0, 0};
  static CRITICAL_SECTION* lock = [] {
    CRITICAL_SECTION* cs = new CRITICAL_SECTION;
    InitializeCriticalSection(cs);
    return cs;
  }();
  EnterCriticalSection(lock);
  int64_t now = OPL_os_clockStep(&clock, GetTickCount(), OPL_os_systemTimeMillis);
  LeaveCriticalSection(lock);
  return now;
}

int64_t OPL_os_nativeCurrentTimeMillis() { return OPL_os_currentTimeMillis(); }

int64_t OPL_os_nativeCurrentTimeMicros() { return OPL_os_currentTimeMillis() * 1000; }

}  // extern "C"
