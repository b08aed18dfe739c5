// The test-only kill point of the file API: counts file changes and ends the process just
// before the one a test chose, so that crash tests can stop a run at every change in turn.
// Release builds (ZELK_TEST_FACILITIES off) keep the calls and compile no counting.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "wce/files.h"

namespace wce {

#if defined(ZELK_TEST_FACILITIES) && ZELK_TEST_FACILITIES

namespace {

// Changes left before the kill: -1 not read from the environment yet, 0 disarmed.
std::atomic<long> g_changesLeft{-1};

// The armed count from ZELK_KILL_AT_FILE_CHANGE (0 when unset or not a positive number).
long countFromEnvironment() {
  const char* text = std::getenv("ZELK_KILL_AT_FILE_CHANGE");
  if (text == nullptr) return 0;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  return (end != text && *end == 0 && n > 0) ? n : 0;
}

// Ends the process at once: no handlers, no buffers flushed, no destructors.
[[noreturn]] void killNow() {
  kill(getpid(), SIGKILL);
  _exit(137);  // only when the signal could not be sent
}

}  // namespace

void noteFileChange() {
  long left = g_changesLeft.load();
  if (left < 0) {
    long armed = countFromEnvironment();
    g_changesLeft.compare_exchange_strong(left, armed);
  }
  for (;;) {
    left = g_changesLeft.load();
    if (left <= 0) return;
    if (g_changesLeft.compare_exchange_weak(left, left - 1)) break;
  }
  if (left == 1) killNow();
}

void armKillPoint(int n) { g_changesLeft.store(n > 0 ? n : 0); }

#else

void noteFileChange() {}

void armKillPoint(int) {}

#endif

}  // namespace wce
