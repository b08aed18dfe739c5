// TEMPORARY stand-in for the kernel until that branch is merged (events, threads, sleep).
#include "wce/kernel.h"
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
namespace {
struct Obj { std::mutex m; std::condition_variable cv; bool signalled = false; bool manual = true; };
thread_local DWORD tErr = 0;
}
DWORD GetLastError() { return tErr; }
void SetLastError(DWORD c) { tErr = c; }
BOOL CloseHandle(HANDLE) { return TRUE; }
HANDLE CreateThread(SECURITY_ATTRIBUTES*, DWORD, LPTHREAD_START_ROUTINE start, LPVOID p, DWORD, DWORD*) {
  auto* o = new Obj;
  std::thread([o, start, p] { start(p); { std::lock_guard<std::mutex> l(o->m); o->signalled = true; } o->cv.notify_all(); }).detach();
  return o;
}
BOOL SetThreadPriority(HANDLE, int) { return TRUE; }
void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manual, BOOL initial, LPCWSTR) { auto* o = new Obj; o->manual = manual; o->signalled = initial; return o; }
BOOL SetEvent(HANDLE h) { auto* o = static_cast<Obj*>(h); { std::lock_guard<std::mutex> l(o->m); o->signalled = true; } o->cv.notify_all(); return TRUE; }
DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
  auto* o = static_cast<Obj*>(h); std::unique_lock<std::mutex> l(o->m);
  if (!o->cv.wait_for(l, std::chrono::milliseconds(ms), [o] { return o->signalled; })) return WAIT_TIMEOUT;
  if (!o->manual) o->signalled = false;
  return WAIT_OBJECT_0;
}
void InitializeCriticalSection(CRITICAL_SECTION* cs) { pthread_mutex_init(&cs->mutex, nullptr); }
void DeleteCriticalSection(CRITICAL_SECTION* cs) { pthread_mutex_destroy(&cs->mutex); }
void OutputDebugStringA(LPCSTR t) { std::fputs(t, stderr); }
void OutputDebugStringW(LPCWSTR t) { for (; *t; ++t) std::fputc(*t < 128 ? static_cast<char>(*t) : 63, stderr); }
