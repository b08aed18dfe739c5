// Kernel objects of the platform layer: events, waits, threads, mutexes across processes,
// critical sections, time conversions, memory status and the C heap in use, debug output,
// processes and timers.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "test_root.h"
#include "wce/kernel.h"

namespace {

// Milliseconds taken by a call.
template <typename F>
DWORD timed(F f) {
  DWORD start = GetTickCount();
  f();
  return GetTickCount() - start;
}

TEST(Events, AutoResetReleasesExactlyOneWaiter) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; i++) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(e, 400) == WAIT_OBJECT_0) woken++;
    });
  }
  Sleep(50);
  SetEvent(e);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 1);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "the signal was consumed";
  CloseHandle(e);
}

TEST(Events, ManualResetReleasesAllUntilReset) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; i++) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(e, 2000) == WAIT_OBJECT_0) woken++;
    });
  }
  Sleep(50);
  SetEvent(e);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 3);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  ResetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Events, NamedEventIsSharedAndReportsExisting) {
  HANDLE a = CreateEventW(nullptr, FALSE, FALSE, u"zelktestevent");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = CreateEventW(nullptr, TRUE, TRUE, u"zelktestevent");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(a, b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT) << "flags of the second create are ignored";
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  CloseHandle(a);
  CloseHandle(b);
  HANDLE c = CreateEventW(nullptr, FALSE, FALSE, u"zelktestevent");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the name goes with the last handle";
  CloseHandle(c);
}

TEST(Waits, TimeOutTakesAboutTheTimeAsked) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD result = 0;
  DWORD took = timed([&] { result = WaitForSingleObject(e, 120); });
  EXPECT_EQ(result, WAIT_TIMEOUT);
  EXPECT_GE(took, 119u);
  EXPECT_LT(took, 2000u);
  CloseHandle(e);
}

TEST(Waits, MultipleAnyReturnsFirstSignalledIndex) {
  HANDLE e[3];
  for (HANDLE& h : e) h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetEvent(e[2]);
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 30), WAIT_TIMEOUT);
  for (HANDLE h : e) CloseHandle(h);
}

TEST(Waits, MultipleAllConsumesNothingUntilAllAreSignalled) {
  HANDLE e[2];
  for (HANDLE& h : e) h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetEvent(e[0]);
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 20), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(e[0], 0), WAIT_OBJECT_0) << "a wait that failed took nothing";
  SetEvent(e[0]);
  std::thread later([&] {
    Sleep(40);
    SetEvent(e[1]);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 2000), WAIT_OBJECT_0);
  later.join();
  EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 0), WAIT_TIMEOUT) << "both were consumed";
  for (HANDLE h : e) CloseHandle(h);
}

TEST(Waits, BadHandlesFail) {
  int notAHandle = 0;
  EXPECT_EQ(WaitForSingleObject(&notAHandle, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(&notAHandle));
  EXPECT_FALSE(SetEvent(nullptr));
}

// Uses a large part of the stack, so that a thread made without the asked size would crash.
DWORD deepStackThread(LPVOID parameter) {
  volatile char big[6 * 1024 * 1024];
  big[0] = 1;
  big[sizeof big - 1] = 2;
  *static_cast<int*>(parameter) = big[0] + big[sizeof big - 1];
  return 42;
}

TEST(Threads, StackSizeAndExitCodeAndWaitableHandle) {
  int result = 0;
  HANDLE t = CreateThread(nullptr, 0x810000, deepStackThread, &result,
                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(result, 3);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_HIGHEST);
  CloseHandle(t);
}

// A thread_local whose destructor is slow and leaves a mark, as a thread's message queue does
// when the GUI retires it.
std::atomic<bool> g_teardownFinished{false};
struct SlowTeardown {
  bool armed = false;
  ~SlowTeardown() {
    if (!armed) return;
    Sleep(200);
    g_teardownFinished.store(true);
  }
};
thread_local SlowTeardown t_slowTeardown;

DWORD threadWithSlowTeardown(LPVOID) {
  t_slowTeardown.armed = true;
  return 7;
}

// Whoever waits for a thread may destroy what its thread_local destructors use, so the handle
// must not be signalled, nor the exit code given, before they have run.
TEST(Threads, HandleSignalledAfterThreadLocalTeardown) {
  g_teardownFinished.store(false);
  HANDLE t = CreateThread(nullptr, 0, threadWithSlowTeardown, nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(g_teardownFinished.load()) << "the handle was signalled while the thread was still ending";
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(t);
}

// A library's own per-thread clean-up (a thread-specific key made after the kernel's, as the
// TLS library makes its key at first use) must also be over when the handle is signalled: a
// waiter that then exits the process runs that library's process clean-up, and the two
// running side by side corrupted the heap.
std::atomic<bool> g_libraryTeardownFinished{false};

void slowLibraryTeardown(void*) {
  Sleep(200);
  g_libraryTeardownFinished.store(true);
}

pthread_key_t g_libraryKey;

DWORD threadWithLibraryState(LPVOID) {
  pthread_setspecific(g_libraryKey, &g_libraryKey);
  return 3;
}

TEST(Threads, HandleSignalledAfterOtherLibrariesThreadTeardown) {
  // The kernel's key exists once a first thread was made.
  HANDLE first = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(WaitForSingleObject(first, 10000), WAIT_OBJECT_0);
  CloseHandle(first);
  ASSERT_EQ(pthread_key_create(&g_libraryKey, slowLibraryTeardown), 0);
  g_libraryTeardownFinished.store(false);
  HANDLE t = CreateThread(nullptr, 0, threadWithLibraryState, nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(g_libraryTeardownFinished.load()) << "signalled before the library's per-thread clean-up ended";
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 3u);
  CloseHandle(t);
  pthread_key_delete(g_libraryKey);
}

TEST(CriticalSections, RecursiveAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs)) << "the owner may enter again";
  std::thread other([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); });
  other.join();
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  long counter = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; i++) {
    workers.emplace_back([&] {
      for (int k = 0; k < 2000; k++) {
        EnterCriticalSection(&cs);
        long v = counter;
        std::this_thread::yield();
        counter = v + 1;
        LeaveCriticalSection(&cs);
      }
    });
  }
  for (auto& t : workers) t.join();
  EXPECT_EQ(counter, 8000);
  DeleteCriticalSection(&cs);
}

TEST(Mutexes, OwnershipWithinTheProcess) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "the owner enters again";
  std::thread other([&] { EXPECT_EQ(WaitForSingleObject(m, 20), WAIT_TIMEOUT); });
  other.join();
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m)) << "not owned any more";
  std::thread taker([&] {
    EXPECT_EQ(WaitForSingleObject(m, 100), WAIT_OBJECT_0);
    ReleaseMutex(m);
  });
  taker.join();
  CloseHandle(m);
}

// Runs CreateMutexW(name) in a child process; the child's exit code is 1 when the mutex
// already existed, 0 when it was new, 2 on failure.
int childCreatesMutex(const char16_t* name, int holdMs) {
  pid_t pid = fork();
  if (pid == 0) {
    HANDLE m = CreateMutexW(nullptr, FALSE, name);
    int code = m == nullptr ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
    Sleep(holdMs);
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Mutexes, NamedMutexIsSeenByOtherProcesses) {
  wce_test::TempRoot root;
  EXPECT_EQ(childCreatesMutex(u"Zelk_NativeUI", 0), 0) << "nobody holds it yet";
  HANDLE m = CreateMutexW(nullptr, FALSE, u"Zelk_NativeUI");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(childCreatesMutex(u"Zelk_NativeUI", 0), 1) << "held by this process";
  EXPECT_EQ(childCreatesMutex(u"Other", 0), 0) << "names are distinct";
  CloseHandle(m);
  EXPECT_EQ(childCreatesMutex(u"Zelk_NativeUI", 0), 0) << "released with the last handle";
}

TEST(Time, FileTimeConversions) {
  SYSTEMTIME epoch = {1970, 1, 0, 1, 0, 0, 0, 0};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
  uint64_t units = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  EXPECT_EQ(units, 116444736000000000ull);
  SYSTEMTIME leap = {2000, 2, 0, 29, 23, 59, 58, 999};
  ASSERT_TRUE(SystemTimeToFileTime(&leap, &ft));
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, 2000);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wDayOfWeek, 2) << "a Tuesday";
  EXPECT_EQ(back.wHour, 23);
  EXPECT_EQ(back.wSecond, 58);
  EXPECT_EQ(back.wMilliseconds, 999);
  SYSTEMTIME bad = {2000, 13, 0, 1, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
}

TEST(Time, TickCountIsMonotonicAndSystemTimeIsNow) {
  DWORD before = GetTickCount();
  Sleep(30);
  EXPECT_GE(GetTickCount() - before, 29u);
  SYSTEMTIME now;
  GetSystemTime(&now);
  EXPECT_GE(now.wYear, 2024);
}

TEST(Memory, StatusAndDeviceSetting) {
  MEMORYSTATUS ms = {};
  ms.dwLength = 32;
  GlobalMemoryStatus(&ms);
  EXPECT_EQ(ms.dwLength, 32u);
  EXPECT_GT(ms.dwAvailPhys, 0u);
  setenv("ZELK_AVAIL_PHYS", "100000", 1);
  GlobalMemoryStatus(&ms);
  unsetenv("ZELK_AVAIL_PHYS");
  EXPECT_EQ(ms.dwAvailPhys, 100000u);
}

// The C heap in use rises by at least what is allocated, in small blocks or in one block the
// allocator maps on its own, and falls back once they are freed.
TEST(Memory, HeapInUseCountsBlocksOfEverySize) {
  struct Case {
    const char* what;
    size_t blocks;
    size_t size;
  };
  const Case cases[] = {{"small blocks", 4096, 256}, {"one mapped block", 1, 8u << 20}};
  // Kept in a volatile pointer so that no allocation is taken out as unused.
  void* (*volatile allocate)(size_t) = std::malloc;
  for (const Case& c : cases) {
    std::vector<void*> held;
    held.reserve(c.blocks);
    uint64_t before = wce::heapBytesInUse();
    for (size_t i = 0; i < c.blocks; i++) held.push_back(allocate(c.size));
    uint64_t during = wce::heapBytesInUse();
    for (void* p : held) std::free(p);
    uint64_t after = wce::heapBytesInUse();
    EXPECT_GE(during, before + c.blocks * c.size) << c.what;
    EXPECT_LT(after, before + 64 * 1024) << c.what << ": given back";
  }
}

TEST(DebugOutput, GoesToTheConfiguredLog) {
  wce_test::TempRoot root;
  std::string log = root.host("debug.log");
  setenv("ZELK_DEBUG_LOG", log.c_str(), 1);
  OutputDebugStringW(u"caf\u00e9 ");
  OutputDebugStringA("line\n");
  unsetenv("ZELK_DEBUG_LOG");
  EXPECT_EQ(wce_test::readHostFile(log), "caf\xc3\xa9 line\n");
}

TEST(Processes, StartsWithoutShellAndReportsExitCode) {
  wce_test::TempRoot root;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(u"false", u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 1u);
  CloseHandle(pi.hProcess);
  // A shell would expand this; a direct start passes the text on as one argument.
  std::string marker = root.host("made-by-shell");
  std::u16string line = u"\"; touch ";
  for (char c : marker) line.push_back(static_cast<char16_t>(c));
  line += u"\"";
  ASSERT_TRUE(CreateProcessW(u"echo", line.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hProcess);
  EXPECT_FALSE(wce_test::hostExists(marker));
  EXPECT_FALSE(CreateProcessW(u"\\Windows\\iexplore.exe", u"http://x", nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

std::atomic<int> g_fired{0};
std::atomic<DWORD_PTR> g_firedUser{0};

// Counts the calls of a test timer.
void onTimer(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  g_firedUser = user;
  g_fired++;
}

TEST(MultimediaTimer, OneShotFiresOnceAndKillPreventsIt) {
  g_fired = 0;
  DWORD start = GetTickCount();
  UINT id = timeSetEvent(30, 0, onTimer, 77, TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  while (g_fired == 0 && GetTickCount() - start < 5000) Sleep(1);
  EXPECT_GE(GetTickCount() - start, 29u);
  Sleep(80);
  EXPECT_EQ(g_fired.load(), 1);
  EXPECT_EQ(g_firedUser.load(), 77u);
  UINT killed = timeSetEvent(50, 0, onTimer, 1, TIME_ONESHOT);
  EXPECT_EQ(timeKillEvent(killed), 0u);
  Sleep(100);
  EXPECT_EQ(g_fired.load(), 1);
}

}  // namespace
