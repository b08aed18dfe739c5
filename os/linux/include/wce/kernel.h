// Kernel objects of the platform layer: threads, named events and mutexes, waits with
// time-outs, critical sections, sleeping, tick count and system time, memory status and the
// C heap in use, debug output and process creation. Handles are closed with CloseHandle.
#pragma once

#include <pthread.h>

#include "wce/types.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr int THREAD_PRIORITY_HIGHEST = 1;
constexpr int THREAD_PRIORITY_NORMAL = 3;
constexpr DWORD STILL_ACTIVE = 259;

// Drops one reference to a handle of any kind; FALSE for a bad handle.
BOOL CloseHandle(HANDLE handle);

// --- threads ---
// Starts a thread running start(parameter) with the given stack size (0 = default); returns
// its waitable handle (signalled when the thread ends) or null; *threadId gets its id.
HANDLE CreateThread(SECURITY_ATTRIBUTES* sa, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* threadId);
// Records a thread's priority (the host scheduler is not changed); TRUE for a thread handle.
BOOL SetThreadPriority(HANDLE thread, int priority);
// The recorded priority of a thread, THREAD_PRIORITY_NORMAL unless set.
int GetThreadPriority(HANDLE thread);
// The exit code of a thread or process, STILL_ACTIVE while it runs; FALSE for a bad handle.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// A small number that identifies the calling thread.
DWORD GetCurrentThreadId();
// Suspends the calling thread for ms milliseconds (0 yields).
void Sleep(DWORD ms);

// --- events and mutexes ---
// Creates an event, or opens the existing one of that name within this process (then
// GetLastError is ERROR_ALREADY_EXISTS and the flags are not changed); null name = unnamed.
HANDLE CreateEventW(SECURITY_ATTRIBUTES* sa, BOOL manualReset, BOOL initialState, LPCWSTR name);
// Signals an event: an auto-reset event then releases exactly one waiter.
BOOL SetEvent(HANDLE event);
// Returns an event to the non-signalled state.
BOOL ResetEvent(HANDLE event);
// Creates a mutex; a named mutex is shared by every process using the same data root, and
// GetLastError is ERROR_ALREADY_EXISTS when any process already holds it open. Ownership
// (waits and ReleaseMutex) is tracked within this process.
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* sa, BOOL initialOwner, LPCWSTR name);
// Gives up one level of ownership of a mutex held by the calling thread.
BOOL ReleaseMutex(HANDLE mutex);

// --- waits ---
// Waits until the object is signalled or ms elapse: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE object, DWORD ms);
// Waits for one (waitAll FALSE: WAIT_OBJECT_0 + index of the first) or all of count
// objects, or ms; auto-reset events and mutexes are taken only by the satisfied wait.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD ms);

// --- critical sections ---
struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};
// Prepares a recursive lock for use.
void InitializeCriticalSection(CRITICAL_SECTION* cs);
// Releases the resources of a lock nobody holds.
void DeleteCriticalSection(CRITICAL_SECTION* cs);
// Takes the lock, waiting as long as needed; the owner may take it again.
void EnterCriticalSection(CRITICAL_SECTION* cs);
// Takes the lock when free or already owned; FALSE otherwise.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
// Gives up one level of the lock.
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// --- time ---
// Milliseconds of a monotonic clock, wrapping at 2^32.
DWORD GetTickCount();
// The current UTC time.
void GetSystemTime(SYSTEMTIME* time);
// Converts a UTC time to a file time; FALSE for fields out of range.
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
// Converts a file time to calendar fields; FALSE when it lies before 1601 or beyond 30827.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time);

// --- memory ---
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
};
// Fills the memory status (figures above 4 GB are capped). The setting ZELK_AVAIL_PHYS
// (bytes) stands for a device with that much free physical memory.
void GlobalMemoryStatus(MEMORYSTATUS* status);
namespace wce {
// The bytes the process's C heap (malloc, calloc, new) holds for blocks in use, those the
// allocator maps on their own included, so that a block counts whatever its size.
uint64_t heapBytesInUse();
}  // namespace wce

// --- instruction cache ---
// The pseudo handle of the calling process.
HANDLE GetCurrentProcess();
// Makes code written into [base, base + size) visible to instruction fetch in the process
// (only the current process is supported); FALSE for another process or a null range.
BOOL FlushInstructionCache(HANDLE process, const void* base, DWORD size);

// --- debug output ---
// Writes the text to the debug output (standard error, or the file named by ZELK_DEBUG_LOG).
void OutputDebugStringW(LPCWSTR text);
// The same for UTF-8 text.
void OutputDebugStringA(LPCSTR text);

// --- processes ---
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
// Starts a program directly (never through a shell). A device path ("\Windows\x.exe") names a
// program below the data root, any other name a host program looked up on PATH; the command
// line is split at blanks, with double quotes grouping. The process handle is waitable.
BOOL CreateProcessW(LPCWSTR application, LPCWSTR commandLine, SECURITY_ATTRIBUTES* processSa,
                    SECURITY_ATTRIBUTES* threadSa, BOOL inherit, DWORD flags, LPVOID environment,
                    LPCWSTR currentDirectory, void* startupInfo, PROCESS_INFORMATION* info);
// The exit code of a process, STILL_ACTIVE while it runs.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// --- multimedia timer ---
typedef void (*LPTIMECALLBACK)(UINT id, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                               DWORD_PTR reserved2);
constexpr UINT TIME_ONESHOT = 0;
constexpr UINT TIME_PERIODIC = 1;
// Runs callback on the timer thread after delay ms (and every delay ms when periodic);
// returns the timer's id, 0 on failure.
UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Cancels a timer that has not fired yet (or a periodic one); 0 on success.
UINT timeKillEvent(UINT id);
