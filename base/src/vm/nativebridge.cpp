// The NativeCallState stack: records pushed at every native-to-Java transition, the reference
// entries natives register, the calls from native code into Java, and the fatal reports.
#include "nativebridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exceptions.h"
#include "monitors.h"
#include "rtcheck.h"
#include "threads.h"

extern "C" {
uint32_t* Zelk_nativeCallStateAdr = nullptr;
uint32_t* Zelk_nativeCallStateLimit = nullptr;
uint32_t* Zelk_nativeCallStateBase = nullptr;
uint32_t Zelk_currentRecord = 0;
uint32_t Zelk_nativeArgs = 0;
uint32_t Zelk_stackLimit = 0;
uint32_t Zelk_fatalErrorFlag = 0;
}

namespace zelk {

namespace {

/// Writes a report line to the debug output.
void report(const char* text) {
  if (rtServices().debugOutput) {
    rtServices().debugOutput(text);
  } else {
    std::fputs(text, stderr);
  }
}

/// Counts the records open on the current thread; the VM thread's queue position follows.
void changeUpcallDepth(int32_t by) {
  ThreadRecord* t = currentThread();
  t->upcallDepth += by;
  if (t == vmThread() && t->inReadyList) requeue(t);
}

/// The record (link word) that a register area belongs to.
uint32_t* recordOf(uint32_t area) { return ptr<uint32_t>(area) - kRecordHeaderWords; }

}  // namespace

void initNativeCallArea(uint32_t* base, uint32_t* limit) {
  std::memset(base, 0, (kRecordHeaderWords + kRecordAreaWords) * 4);
  Zelk_nativeCallStateBase = base;
  Zelk_nativeCallStateLimit = limit;
  Zelk_currentRecord = addrOf(base + kRecordHeaderWords);
  Zelk_nativeCallStateAdr = base + kRecordHeaderWords + kRecordAreaWords;
}

bool pushNativeCallRecord(NativeCatcher* catcher) {
  uint32_t* record = Zelk_nativeCallStateAdr;
  if (!reserveNativeCallRecord(addrOf(record))) return false;
  record[0] = Zelk_currentRecord;
  record[1] = addrOf(catcher);
  std::memset(record + kRecordHeaderWords, 0, kRecordAreaWords * 4);
  Zelk_currentRecord = addrOf(record + kRecordHeaderWords);
  Zelk_nativeCallStateAdr = record + kRecordHeaderWords + kRecordAreaWords;
  changeUpcallDepth(+1);
  return true;
}

void popNativeCallRecord() {
  uint32_t* record = recordOf(Zelk_currentRecord);
  ZELK_CHECK(record[0] != 0, "the base record is never popped");
  Zelk_nativeCallStateAdr = record;
  Zelk_currentRecord = record[0];
  releaseNativeCallRecords(addrOf(recordOf(Zelk_currentRecord)));
  changeUpcallDepth(-1);
}

bool nativeRecordOpen() { return recordOf(Zelk_currentRecord)[0] != 0; }

uint32_t recordLink(uint32_t area) { return recordOf(area)[0]; }

NativeCatcher* recordCatcher(uint32_t area) {
  return ptr<NativeCatcher>(recordOf(area)[1]);
}

void pushReferenceEntry(Addr* variable) {
  ZELK_CHECK(Zelk_nativeCallStateAdr + 1 < Zelk_nativeCallStateLimit,
             "(Zelk_nativeCallStateAdr + 1) < Zelk_nativeCallStateLimit");
  *Zelk_nativeCallStateAdr++ = addrOf(variable);
}

Addr* pushDerivedEntry(Addr* derivedVariable, Addr object) {
  ZELK_CHECK(Zelk_nativeCallStateAdr + 3 < Zelk_nativeCallStateLimit,
             "(Zelk_nativeCallStateAdr + 3) < Zelk_nativeCallStateLimit");
  Zelk_nativeCallStateAdr[0] = kNativeTripleTag;
  Zelk_nativeCallStateAdr[1] = addrOf(derivedVariable);
  Zelk_nativeCallStateAdr[2] = object;
  Zelk_nativeCallStateAdr += 3;
  return Zelk_nativeCallStateAdr - 1;
}

uint32_t* nativeCallStateMark() { return Zelk_nativeCallStateAdr; }

void restoreNativeCallState(uint32_t* mark) { Zelk_nativeCallStateAdr = mark; }

namespace {
Addr g_nativeStackBase = 0;
Addr g_nativeStackTop = 0;
ThreadRecord* g_nativeStackOwner = nullptr;  // the thread whose natives run there now
int32_t g_nativeNesting = 0;
}  // namespace

void setNativeStack(Addr base, uint32_t size) {
  g_nativeStackBase = base;
  g_nativeStackTop = size ? (base + size) & ~7u : 0;
  g_nativeStackOwner = nullptr;
  g_nativeNesting = 0;
}

bool onNativeStack() { return g_nativeStackOwner != nullptr && g_nativeStackOwner == currentThread(); }

Addr stackLimitFor(Addr sp) {
  if (g_nativeStackTop != 0 && sp >= g_nativeStackBase && sp < g_nativeStackTop) {
    return g_nativeStackBase + kRuntimeReserve;
  }
  return currentThread()->javaStackLimit;
}

/// The limit for Java called from here: the native stack's while natives run on it.
Addr javaLimitHere() {
  return onNativeStack() ? g_nativeStackBase + kRuntimeReserve : currentThread()->javaStackLimit;
}

void leaveNativeStackForHandler(Addr sp) {
  if (!onNativeStack() || (sp >= g_nativeStackBase && sp < g_nativeStackTop)) return;
  g_nativeStackOwner = nullptr;
  g_nativeNesting = 0;
  Zelk_stackLimit = currentThread()->stackLimit;
}

uint64_t callJava(Addr code, Addr argument) {
  // Taken before the push, which may move the limit up with a growing area.
  uint32_t limit = Zelk_stackLimit;
  // A full area must not be overrun: the native's Java caller gets StackOverflowError.
  if (!pushNativeCallRecord(nullptr)) throwKindFromNative(RtException::StackOverflow, nullptr);
  uint32_t args = Zelk_nativeArgs;
  uint64_t result = zelk_callJava(code, argument, javaLimitHere());
  Zelk_nativeArgs = args;
  popNativeCallRecord();
  Zelk_stackLimit = limit;
  return result;
}

Addr callJavaCatching(Addr code, Addr argument, uint64_t* result) {
  const uint32_t arguments[4] = {argument, 0, 0, 0};
  return callJavaCatching(code, arguments, result);
}

Addr callJavaCatching(Addr code, const uint32_t (&arguments)[4], uint64_t* result) {
  NativeCatcher catcher{};
  uint32_t limit = Zelk_stackLimit;  // before the push, as in callJava
  if (!pushNativeCallRecord(&catcher)) return preallocatedException(RtException::StackOverflow);
  uint32_t args = Zelk_nativeArgs;
  Addr exception = zelk_callJavaCatching4Asm(code, arguments, &catcher, javaLimitHere());
  Zelk_nativeArgs = args;
  // The unwinder pops the record itself when it resumes the catcher.
  if (exception == 0) popNativeCallRecord();
  Zelk_stackLimit = limit;
  if (result) *result = (static_cast<uint64_t>(catcher.result[1]) << 32) | catcher.result[0];
  return exception;
}

void assertionFailed(const char* file, int line, const char* expression) {
  char text[600];
  std::snprintf(text, sizeof text, "\n*** ASSERTION FAILED in %s(%d):\n%s\n", file, line,
                expression);
  report(text);
  __builtin_trap();
}

void fatalError(const char* message) {
  Zelk_stackLimit = 0;
  Zelk_fatalErrorFlag = 1;
  char text[1005 + 32];
  std::snprintf(text, sizeof text, "OPL_os_fatalError: %.1005s\n", message);
  report(text);
  std::_Exit(70);
}

}  // namespace zelk

using namespace zelk;

extern "C" {

/// enterNativeStack of the stub: the stack the native runs on. The first entry of a thread
/// while the native stack is free moves there (limit: its base + the reserve); nested entries
/// of that thread stay there; other threads keep their own stacks (their natives would
/// otherwise overwrite the owner's frames after a switch).
Addr zelk_enterNativeStack(Addr stubSp) {
  ThreadRecord* self = currentThread();
  Addr aligned = stubSp & ~7u;
  if (g_nativeStackTop == 0) return aligned;
  if (g_nativeStackOwner == self) {
    ++g_nativeNesting;
    return aligned;
  }
  if (g_nativeStackOwner != nullptr) return aligned;
  g_nativeStackOwner = self;
  g_nativeNesting = 1;
  Zelk_stackLimit = g_nativeStackBase + kRuntimeReserve;
  return g_nativeStackTop;
}

/// Registers the stub frame's pending-exception word and the argument words that hold
/// references (bit i of mask: word i of the block), so that the collector keeps them current
/// while the native runs.
void zelk_registerStubReferences(uint32_t* pending, uint32_t* block, uint32_t mask) {
  pushReferenceEntry(ptr<Addr>(addrOf(pending)));
  for (uint32_t i = 0; mask != 0; ++i, mask >>= 1) {
    if (mask & 1u) pushReferenceEntry(ptr<Addr>(addrOf(block + i)));
  }
}

/// leaveNativeStack of the stub: the outermost leave gives the native stack back and restores
/// the thread's limit (the stub returns to its own sp itself).
void zelk_leaveNativeStack() {
  if (g_nativeStackOwner != currentThread()) return;
  if (--g_nativeNesting > 0) return;
  g_nativeStackOwner = nullptr;
  Zelk_stackLimit = currentThread()->stackLimit;
}

}
