// Kernel objects of the platform layer: handles, threads, events, mutexes (named ones shared
// across processes through lock files below the data root), waits, critical sections, time,
// memory status and the C heap in use, debug output, processes and the multimedia timer.
#include "wce/kernel.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

// Under AddressSanitizer its own allocator serves malloc, and glibc's arenas stay empty.
#if defined(__SANITIZE_ADDRESS__)
#define ZELK_HEAP_OF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_HEAP_OF_ASAN 1
#endif
#endif
#ifdef ZELK_HEAP_OF_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include "kobject.h"
#include "wce/dataroot.h"
#include "wce/text.h"

extern char** environ;

namespace wce {
namespace {

// The kernel state is never destroyed: detached threads may still wait on it while the
// process exits, and destroying a condition variable with waiters blocks.
struct KernelState {
  std::mutex lock;
  std::condition_variable changed;
  std::unordered_set<KObject*> live;
  std::map<std::u16string, KObject*> names;
};
// The one kernel state, made on first use (also from static constructors of other files).
KernelState& ks() {
  static KernelState* state = new KernelState();
  return *state;
}
thread_local DWORD t_lastError = 0;
thread_local DWORD t_threadId = 0;
std::atomic<DWORD> g_nextThreadId{1};

struct KEvent : KObject {
  KEvent() : KObject(KType::Event) {}
  bool manual = false;
  bool signalled = false;
};

struct KMutex : KObject {
  KMutex() : KObject(KType::Mutex) {}
  ~KMutex() override {
    if (lockFd >= 0) close(lockFd);
  }
  DWORD owner = 0;
  int count = 0;
  int lockFd = -1;  // shared lock held on the name's lock file while this process has it open
};

struct KThread : KObject {
  KThread() : KObject(KType::Thread) {}
  bool done = false;
  bool endDeferred = false;  // the end signal waits one round of thread-specific destructors
  DWORD exitCode = STILL_ACTIVE;
  DWORD returnedCode = 0;  // the routine's result, until the end is signalled
  int priority = THREAD_PRIORITY_NORMAL;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
};

struct KProcess : KObject {
  KProcess() : KObject(KType::Process) {}
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
  pid_t pid = 0;
};

// Registers a new object as live; call with ks().lock held.
void addLive(KObject* object) { ks().live.insert(object); }

}  // namespace

std::mutex& kernelLock() { return ks().lock; }

void kernelChanged() { ks().changed.notify_all(); }

KObject* handleObject(HANDLE handle, KType type) {
  KObject* object = static_cast<KObject*>(handle);
  std::lock_guard<std::mutex> guard(ks().lock);
  if (ks().live.count(object) == 0 || object->type != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

HANDLE handleOf(KObject* object) {
  std::lock_guard<std::mutex> guard(ks().lock);
  ks().live.insert(object);
  object->refs++;
  return object;
}

void releaseObject(KObject* object) {
  {
    std::lock_guard<std::mutex> guard(ks().lock);
    if (--object->refs > 0) return;
    ks().live.erase(object);
    auto named = ks().names.find(object->name);
    if (!object->name.empty() && named != ks().names.end() && named->second == object) {
      ks().names.erase(named);
    }
  }
  delete object;
}

}  // namespace wce

using namespace wce;

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) { t_lastError = code; }

BOOL CloseHandle(HANDLE handle) {
  KObject* object = static_cast<KObject*>(handle);
  {
    std::lock_guard<std::mutex> guard(ks().lock);
    if (ks().live.count(object) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  releaseObject(object);
  return TRUE;
}

// --- threads ---

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId++;
  return t_threadId;
}

namespace {

pthread_key_t threadEndKey();

// Marks a thread ended and signals its handle. Runs as the destructor of a thread-specific
// key, which the C library calls after the thread's C++ thread_local objects are destroyed:
// like a Windows thread handle, ours is signalled only when nothing of the thread runs any
// more, so a waiter may tear down what those destructors touch (the GUI's message queues).
// Other libraries' key destructors (the TLS library's per-thread state) run in the same
// round in key order, so the first call sets the key again and the signal waits for the next
// round: a waiter that then exits the process does not run the libraries' process clean-up
// beside their thread clean-up.
void signalThreadEnded(void* arg) {
  KThread* thread = static_cast<KThread*>(arg);
  if (!thread->endDeferred) {
    thread->endDeferred = true;
    if (pthread_setspecific(threadEndKey(), thread) == 0) return;
  }
  {
    std::lock_guard<std::mutex> guard(ks().lock);
    thread->done = true;
    thread->exitCode = thread->returnedCode;
    kernelChanged();
  }
  releaseObject(thread);
}

// The key whose destructor signals a thread's end.
pthread_key_t threadEndKey() {
  static pthread_key_t key = [] {
    pthread_key_t made;
    int rc = pthread_key_create(&made, signalThreadEnded);
    assert(rc == 0 && "no thread-specific key left for thread ends");
    (void)rc;
    return made;
  }();
  return key;
}

// Entry of every thread made by CreateThread: runs the routine; the handle is signalled once
// the thread's teardown is over (signalThreadEnded).
void* threadEntry(void* arg) {
  KThread* thread = static_cast<KThread*>(arg);
  DWORD code = thread->start(thread->parameter);
  thread->returnedCode = code;  // published with the signal
  if (pthread_setspecific(threadEndKey(), thread) != 0) signalThreadEnded(thread);
  return nullptr;
}

}  // namespace

HANDLE CreateThread(SECURITY_ATTRIBUTES*, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD, DWORD* threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  threadEndKey();  // made before the first thread can end
  KThread* thread = new KThread();
  thread->start = start;
  thread->parameter = parameter;
  thread->refs = 2;  // the handle and the running thread
  {
    std::lock_guard<std::mutex> guard(ks().lock);
    addLive(thread);
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    size_t minimum = static_cast<size_t>(PTHREAD_STACK_MIN);
    size_t size = stackSize < minimum ? minimum : stackSize;
    pthread_attr_setstacksize(&attr, size);
  }
  pthread_t id;
  int rc = pthread_create(&id, &attr, threadEntry, thread);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    thread->refs = 1;
    releaseObject(thread);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId != nullptr) *threadId = 0;
  return thread;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
  KThread* thread = static_cast<KThread*>(handleObject(handle, KType::Thread));
  if (thread == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(ks().lock);
  thread->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE handle) {
  KThread* thread = static_cast<KThread*>(handleObject(handle, KType::Thread));
  if (thread == nullptr) return THREAD_PRIORITY_NORMAL;
  std::lock_guard<std::mutex> guard(ks().lock);
  return thread->priority;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  KThread* thread = static_cast<KThread*>(handleObject(handle, KType::Thread));
  if (thread == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(ks().lock);
  *exitCode = thread->exitCode;
  return TRUE;
}

void Sleep(DWORD ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- events and mutexes ---

namespace {

// Looks up a named object of the wanted type; sets ERROR_ALREADY_EXISTS and adds a reference
// when found, ERROR_INVALID_HANDLE when the name belongs to another type. Call with ks().lock.
KObject* findNamed(const std::u16string& name, KType type, bool* wrongType) {
  *wrongType = false;
  auto it = ks().names.find(name);
  if (it == ks().names.end()) return nullptr;
  if (it->second->type != type) {
    *wrongType = true;
    return nullptr;
  }
  it->second->refs++;
  return it->second;
}

// Lock-file name for a mutex name: its UTF-8 bytes in hex, so any name is a safe file name.
std::string lockFileName(const std::u16string& name) {
  std::string utf8 = toUtf8(name.c_str(), name.size());
  std::string out;
  char hex[3];
  for (unsigned char c : utf8) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    out += hex;
  }
  return out.substr(0, 200);
}

std::mutex g_lockProblemLock;
std::string g_lockProblem;  // the last failure of the lock folder, in the host's words

// Keeps why the lock folder at path could not be used (errno as the failing step left it).
void noteLockProblem(const std::string& path) {
  int error = errno;
  std::lock_guard<std::mutex> guard(g_lockProblemLock);
  g_lockProblem = path + ": " + std::strerror(error);
}

// Opens the lock file of a named mutex and holds a shared lock on it; *existed tells whether
// another process already held it. -1 when the lock directory cannot be used (the reason is
// kept for lockFolderProblem).
int openSharedNameLock(const std::u16string& name, bool* existed) {
  std::string dir = platformStateDir() + "/locks";
  if (!makeDirectories(dir)) {
    noteLockProblem(dir);
    return -1;
  }
  int guard = open((dir + "/guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (guard < 0) {
    noteLockProblem(dir + "/guard");
    return -1;
  }
  flock(guard, LOCK_EX);
  std::string file = dir + "/m-" + lockFileName(name);
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) noteLockProblem(file);
  if (fd >= 0) {
    // While the guard is held nobody else converts locks, so the test and the shared lock
    // that follows cannot be split by another process.
    *existed = flock(fd, LOCK_EX | LOCK_NB) != 0;
    flock(fd, LOCK_SH);
  }
  flock(guard, LOCK_UN);
  close(guard);
  return fd;
}

}  // namespace

namespace wce {

std::string lockFolderProblem() {
  std::lock_guard<std::mutex> guard(g_lockProblemLock);
  return g_lockProblem;
}

}  // namespace wce

HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  std::u16string key = name != nullptr ? std::u16string(name) : std::u16string();
  std::lock_guard<std::mutex> guard(ks().lock);
  if (!key.empty()) {
    bool wrongType;
    KObject* found = findNamed(key, KType::Event, &wrongType);
    if (wrongType) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (found != nullptr) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return found;
    }
  }
  KEvent* event = new KEvent();
  event->manual = manualReset != FALSE;
  event->signalled = initialState != FALSE;
  event->name = key;
  addLive(event);
  if (!key.empty()) ks().names[key] = event;
  SetLastError(ERROR_SUCCESS);
  return event;
}

BOOL SetEvent(HANDLE handle) {
  KEvent* event = static_cast<KEvent*>(handleObject(handle, KType::Event));
  if (event == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(ks().lock);
  event->signalled = true;
  kernelChanged();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  KEvent* event = static_cast<KEvent*>(handleObject(handle, KType::Event));
  if (event == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(ks().lock);
  event->signalled = false;
  return TRUE;
}

HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCWSTR name) {
  std::u16string key = name != nullptr ? std::u16string(name) : std::u16string();
  DWORD me = GetCurrentThreadId();
  if (!key.empty()) {
    std::lock_guard<std::mutex> guard(ks().lock);
    bool wrongType;
    KObject* found = findNamed(key, KType::Mutex, &wrongType);
    if (wrongType) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (found != nullptr) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return found;
    }
  }
  KMutex* mutex = new KMutex();
  mutex->name = key;
  bool existed = false;
  if (!key.empty()) {
    mutex->lockFd = openSharedNameLock(key, &existed);
    if (mutex->lockFd < 0) {
      delete mutex;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  std::lock_guard<std::mutex> guard(ks().lock);
  if (initialOwner && !existed) {
    mutex->owner = me;
    mutex->count = 1;
  }
  addLive(mutex);
  if (!key.empty()) ks().names[key] = mutex;
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return mutex;
}

BOOL ReleaseMutex(HANDLE handle) {
  KMutex* mutex = static_cast<KMutex*>(handleObject(handle, KType::Mutex));
  if (mutex == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(ks().lock);
  if (mutex->count == 0 || mutex->owner != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (--mutex->count == 0) {
    mutex->owner = 0;
    kernelChanged();
  }
  return TRUE;
}

// --- waits ---

namespace {

// Whether the calling thread's wait on the object would be satisfied now; call with ks().lock.
bool isSignalled(KObject* object, DWORD me) {
  switch (object->type) {
    case KType::Event:
      return static_cast<KEvent*>(object)->signalled;
    case KType::Mutex: {
      KMutex* mutex = static_cast<KMutex*>(object);
      return mutex->count == 0 || mutex->owner == me;
    }
    case KType::Thread:
      return static_cast<KThread*>(object)->done;
    case KType::Process:
      return static_cast<KProcess*>(object)->done;
    default:
      return false;
  }
}

// Takes what a satisfied wait consumes: an auto-reset event's signal, a mutex's ownership.
void acquire(KObject* object, DWORD me) {
  if (object->type == KType::Event) {
    KEvent* event = static_cast<KEvent*>(object);
    if (!event->manual) event->signalled = false;
  } else if (object->type == KType::Mutex) {
    KMutex* mutex = static_cast<KMutex*>(object);
    mutex->owner = me;
    mutex->count++;
  }
}

// Checks the objects once: the satisfied result, or WAIT_TIMEOUT when the wait goes on.
DWORD tryWait(const std::vector<KObject*>& objects, bool waitAll, DWORD me) {
  if (waitAll) {
    for (KObject* o : objects) {
      if (!isSignalled(o, me)) return WAIT_TIMEOUT;
    }
    for (KObject* o : objects) acquire(o, me);
    return WAIT_OBJECT_0;
  }
  for (size_t i = 0; i < objects.size(); i++) {
    if (isSignalled(objects[i], me)) {
      acquire(objects[i], me);
      return WAIT_OBJECT_0 + static_cast<DWORD>(i);
    }
  }
  return WAIT_TIMEOUT;
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  DWORD me = GetCurrentThreadId();
  std::unique_lock<std::mutex> guard(ks().lock);
  std::vector<KObject*> objects;
  for (DWORD i = 0; i < count; i++) {
    KObject* o = static_cast<KObject*>(handles[i]);
    if (ks().live.count(o) == 0 || o->type == KType::File || o->type == KType::Search) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    o->refs++;  // kept alive for the duration of the wait
    objects.push_back(o);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  DWORD result = tryWait(objects, waitAll != FALSE, me);
  while (result == WAIT_TIMEOUT && ms != 0) {
    if (ms == INFINITE) {
      ks().changed.wait(guard);
    } else if (ks().changed.wait_until(guard, deadline) == std::cv_status::timeout) {
      result = tryWait(objects, waitAll != FALSE, me);
      break;
    }
    result = tryWait(objects, waitAll != FALSE, me);
  }
  guard.unlock();
  for (KObject* o : objects) releaseObject(o);
  return result;
}

DWORD WaitForSingleObject(HANDLE object, DWORD ms) {
  return WaitForMultipleObjects(1, &object, FALSE, ms);
}

// --- critical sections ---

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&cs->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(CRITICAL_SECTION* cs) { pthread_mutex_destroy(&cs->mutex); }

void EnterCriticalSection(CRITICAL_SECTION* cs) {
  int rc = pthread_mutex_lock(&cs->mutex);
  assert(rc == 0 && "EnterCriticalSection on a lock that was not initialised");
  (void)rc;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) {
  return pthread_mutex_trylock(&cs->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* cs) { pthread_mutex_unlock(&cs->mutex); }

// --- time ---

DWORD GetTickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Civil date of a day count since 1970-01-01.
void civilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

constexpr int64_t kFileTimeTo1970 = 116444736000000000LL;  // 100 ns units from 1601 to 1970

}  // namespace

void GetSystemTime(SYSTEMTIME* time) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  int64_t units = static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + kFileTimeTo1970;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(units);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(units) >> 32);
  FileTimeToSystemTime(&ft, time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* t, FILETIME* fileTime) {
  if (t->wYear < 1601 || t->wYear > 30827 || t->wMonth < 1 || t->wMonth > 12 || t->wDay < 1 ||
      t->wDay > 31 || t->wHour > 23 || t->wMinute > 59 || t->wSecond > 59 ||
      t->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = daysFromCivil(t->wYear, t->wMonth, t->wDay);
  int64_t ms = ((days * 24 + t->wHour) * 60 + t->wMinute) * 60000 + t->wSecond * 1000 + t->wMilliseconds;
  uint64_t units = static_cast<uint64_t>(ms * 10000 + kFileTimeTo1970);
  fileTime->dwLowDateTime = static_cast<DWORD>(units);
  fileTime->dwHighDateTime = static_cast<DWORD>(units >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* t) {
  uint64_t units = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
  if (units >= 0x8000000000000000ull) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t ms = (static_cast<int64_t>(units) - kFileTimeTo1970) / 10000;
  int64_t days = ms / 86400000;
  int64_t rest = ms % 86400000;
  if (rest < 0) {
    rest += 86400000;
    days--;
  }
  int64_t y;
  unsigned m, d;
  civilFromDays(days, &y, &m, &d);
  t->wYear = static_cast<WORD>(y);
  t->wMonth = static_cast<WORD>(m);
  t->wDay = static_cast<WORD>(d);
  t->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  t->wHour = static_cast<WORD>(rest / 3600000);
  t->wMinute = static_cast<WORD>(rest / 60000 % 60);
  t->wSecond = static_cast<WORD>(rest / 1000 % 60);
  t->wMilliseconds = static_cast<WORD>(rest % 1000);
  return TRUE;
}

// --- memory ---

namespace {

// A byte figure capped to 32 bits.
DWORD capped(uint64_t bytes) { return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes); }

// MemAvailable of /proc/meminfo in bytes, 0 when it cannot be read.
uint64_t meminfoAvailable() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return 0;
  char line[256];
  uint64_t kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned long long value;
    if (std::sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
      kb = value;
      break;
    }
  }
  std::fclose(f);
  return kb * 1024;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  DWORD length = status->dwLength;
  std::memset(status, 0, sizeof *status);
  status->dwLength = length;
  struct sysinfo info;
  uint64_t total = 0, avail = 0;
  if (sysinfo(&info) == 0) {
    total = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    avail = static_cast<uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
  }
  uint64_t available = meminfoAvailable();
  if (available != 0) avail = available;
  const char* setting = std::getenv("ZELK_AVAIL_PHYS");
  if (setting != nullptr && *setting != 0) avail = std::strtoull(setting, nullptr, 0);
  status->dwTotalPhys = capped(total);
  status->dwAvailPhys = capped(avail);
  status->dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>(100 - (avail * 100 / total) % 101);
  status->dwTotalVirtual = 0x80000000u;
  status->dwAvailVirtual = 0x80000000u;
}

uint64_t wce::heapBytesInUse() {
#ifdef ZELK_HEAP_OF_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  return static_cast<uint64_t>(info.uordblks) + info.hblkhd;
#endif
}

// --- debug output ---

namespace {
std::mutex g_debugLock;
}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  std::lock_guard<std::mutex> guard(g_debugLock);
  const char* path = std::getenv("ZELK_DEBUG_LOG");
  FILE* out = stderr;
  if (path != nullptr && *path != 0) {
    FILE* f = std::fopen(path, "a");
    if (f != nullptr) out = f;
  }
  std::fputs(text, out);
  std::fflush(out);
  if (out != stderr) std::fclose(out);
}

void OutputDebugStringW(LPCWSTR text) {
  if (text == nullptr) return;
  OutputDebugStringA(toUtf8(text).c_str());
}

// --- processes ---

namespace {

// Splits a command line at blanks; a double quote groups until the next one.
std::vector<std::string> splitArguments(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  bool inQuotes = false, any = false;
  for (char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
      any = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current.push_back(c);
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

// The host path of a program name: itself when it holds a '/', else the first executable
// of that name on PATH.
bool findOnPath(const std::string& name, std::string* out) {
  if (name.find('/') != std::string::npos) {
    *out = name;
    return true;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      *out = candidate;
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Reaps one child process and signals its handle.
void reap(KProcess* process) {
  int status = 0;
  while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> guard(ks().lock);
    process->done = true;
    process->exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 1u;
    kernelChanged();
  }
  releaseObject(process);
}

}  // namespace

BOOL CreateProcessW(LPCWSTR application, LPCWSTR commandLine, SECURITY_ATTRIBUTES*,
                    SECURITY_ATTRIBUTES*, BOOL, DWORD, LPVOID, LPCWSTR, void*,
                    PROCESS_INFORMATION* info) {
  std::vector<std::string> args = splitArguments(commandLine != nullptr ? toUtf8(commandLine) : "");
  std::string program = application != nullptr ? toUtf8(application) : "";
  if (program.empty()) {
    if (args.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    program = args.front();
    args.erase(args.begin());
  }
  bool devicePath = program[0] == '\\' || program[0] == '/';
  std::string hostProgram;
  if (devicePath ? !mapDevicePath(program, &hostProgram) : !findOnPath(program, &hostProgram)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (access(hostProgram.c_str(), X_OK) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // checked here: a failed exec is not always reported
    return FALSE;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(hostProgram.c_str()));
  for (std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, hostProgram.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  KProcess* process = new KProcess();
  process->pid = pid;
  process->refs = 2;  // the handle and the reaper
  {
    std::lock_guard<std::mutex> guard(ks().lock);
    addLive(process);
  }
  std::thread(reap, process).detach();
  if (info != nullptr) {
    info->hProcess = process;
    info->hThread = nullptr;
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = 0;
  } else {
    releaseObject(process);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode) {
  KProcess* process = static_cast<KProcess*>(handleObject(handle, KType::Process));
  if (process == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(ks().lock);
  *exitCode = process->exitCode;
  return TRUE;
}

// --- multimedia timer ---

namespace {

struct MmTimer {
  UINT id;
  std::chrono::steady_clock::time_point due;
  UINT period;  // 0 for one-shot timers
  LPTIMECALLBACK callback;
  DWORD_PTR user;
};

// Never destroyed, like the kernel state: the timer thread waits on it until the process ends.
struct TimerState {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<MmTimer> timers;
};
// The one timer state, made on first use.
TimerState& ts() {
  static TimerState* state = new TimerState();
  return *state;
}
UINT g_nextTimerId = 1;
bool g_timerThreadStarted = false;

// The timer thread: fires due timers in deadline order, outside the lock.
void timerThread() {
  std::unique_lock<std::mutex> guard(ts().lock);
  for (;;) {
    if (ts().timers.empty()) {
      ts().changed.wait(guard);
      continue;
    }
    size_t first = 0;
    for (size_t i = 1; i < ts().timers.size(); i++) {
      if (ts().timers[i].due < ts().timers[first].due) first = i;
    }
    auto now = std::chrono::steady_clock::now();
    if (ts().timers[first].due > now) {
      ts().changed.wait_until(guard, ts().timers[first].due);
      continue;
    }
    MmTimer fired = ts().timers[first];
    if (fired.period == 0) {
      ts().timers.erase(ts().timers.begin() + static_cast<long>(first));
    } else {
      ts().timers[first].due += std::chrono::milliseconds(fired.period);
    }
    guard.unlock();
    fired.callback(fired.id, 0, fired.user, 0, 0);
    guard.lock();
  }
}

}  // namespace

UINT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (callback == nullptr) return 0;
  std::lock_guard<std::mutex> guard(ts().lock);
  if (!g_timerThreadStarted) {
    std::thread(timerThread).detach();
    g_timerThreadStarted = true;
  }
  MmTimer timer;
  timer.id = g_nextTimerId++;
  if (g_nextTimerId == 0) g_nextTimerId = 1;
  timer.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
  timer.period = (flags & TIME_PERIODIC) != 0 ? (delay == 0 ? 1 : delay) : 0;
  timer.callback = callback;
  timer.user = user;
  ts().timers.push_back(timer);
  ts().changed.notify_all();
  return timer.id;
}

UINT timeKillEvent(UINT id) {
  std::lock_guard<std::mutex> guard(ts().lock);
  for (size_t i = 0; i < ts().timers.size(); i++) {
    if (ts().timers[i].id == id) {
      ts().timers.erase(ts().timers.begin() + static_cast<long>(i));
      return 0;
    }
  }
  return 97;  // MMSYSERR_INVALPARAM
}

// --- instruction cache ---

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

// The range is cleared with the compiler's cache primitive (a system call on ARM Linux,
// nothing on x86, whose instruction fetch sees stores).
BOOL FlushInstructionCache(HANDLE process, const void* base, DWORD size) {
  if (process != GetCurrentProcess() || base == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char* begin = static_cast<char*>(const_cast<void*>(base));
  __builtin___clear_cache(begin, begin + size);
  return TRUE;
}
