// The unwinder, the throw entries of compiled code and class initialisation.
#include "exceptions.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "linkerrors.h"
#include "monitors.h"
#include "nativebridge.h"
#include "objectmodel.h"
#include "rtcheck.h"
#include "threads.h"

extern "C" {
[[noreturn]] void zelk_resumeAt(const zelk::ResumeState* state);
uint32_t zelk_callOnStack(uint32_t (*fn)(uint32_t), uint32_t argument, uint32_t sp);
zelk::Addr zelk_uncaughtPadAddress();
}

namespace zelk {

namespace {

constexpr uint32_t kMarkerHasTable = 1;
constexpr uint32_t kMarkerSynchronized = 2;

}  // namespace

/// Maps a built-in exception number of compiled code to the runtime's kinds.
RtException builtinKind(uint32_t index) {
  switch (index) {
    case 0: return RtException::NullPointer;
    case 1: return RtException::Arithmetic;
    case 2: return RtException::ArrayIndexOutOfBounds;
    case 5: return RtException::IncompatibleClassChange;
    case 6: return RtException::ClassCast;
    case 7: return RtException::NoClassDefFound;
    default: return RtException::Error;
  }
}

namespace {

/// A new exception of the kind, or the preallocated OutOfMemoryError when none can be made.
Addr makeException(RtException kind, const char* message) {
  Addr e = rtServices().newException(kind, message);
  return e != 0 ? e : preallocatedException(RtException::OutOfMemory);
}

/// Enters a handler: registers of the frame, sp at its call site, r0 the exception.
[[noreturn]] void enterHandler(const FrameCursor& c, Addr handler, Addr exception) {
  ThreadRecord* t = currentThread();
  if (exception == preallocatedException(RtException::StackOverflow)) {
    while (t->reserveNesting > 0) releaseRuntimeReservedStackSpace();
  }
  leaveNativeStackForHandler(c.sp);
  // Entries that natives of abandoned frames registered go with them.
  Zelk_nativeCallStateAdr = ptr<uint32_t>(Zelk_currentRecord) + kRecordAreaWords;
  ResumeState state;
  std::memcpy(state.regs, c.regs, sizeof c.regs);
  state.fp = c.fp;
  state.sp = c.sp;
  state.pc = handler;
  state.r0 = exception;
  state.sl = Zelk_stackLimit;
  zelk_resumeAt(&state);
}

/// The frames above the current record are exhausted: continue below it, or end the walk.
void crossRecord(FrameCursor& c, Addr exception) {
  uint32_t area = Zelk_currentRecord;
  if (NativeCatcher* catcher = recordCatcher(area)) {
    popNativeCallRecord();
    Zelk_stackLimit = currentThread()->stackLimit;
    zelk_resumeCatcher(catcher, exception);
  }
  if (recordLink(area) == 0) {
    ThreadRecord* t = currentThread();
    if (t == vmThread()) fatalError("Uncaught exception");
    // The run method let it out: the thread's own last code reports it and ends the thread.
    FrameCursor pad{};
    pad.sp = t->stackTop;
    enterHandler(pad, zelk_uncaughtPadAddress(), exception);
  }
  popNativeCallRecord();
  c = cursorFromRecord();
  Zelk_stackLimit = stackLimitFor(c.sp);
}

}  // namespace

namespace {

bool g_throwDebugging = false;

/// Calls visit(address) for the code addresses of the frames active from (pc, frame)
/// outwards, at most kBacktraceLimit; returns how many it visited.
template <typename Visit>
int32_t walkBacktrace(Addr pc, Addr frame, Visit visit) {
  int32_t n = 0;
  visit(n++, pc);
  Addr area = Zelk_currentRecord;
  for (Addr fp = frame; n < kBacktraceLimit;) {
    Addr returnAddress;
    if (fp == 0) {
      // Below the record lie the Java frames that called the native.
      area = recordLink(area);
      if (area == 0) break;
      const uint32_t* words = ptr<uint32_t>(area);
      returnAddress = words[kRecLr];
      fp = words[kRecFp];
    } else {
      returnAddress = loadWord(fp + layout::FRAME_RETURN);
      fp = loadWord(fp + layout::FRAME_CALLER_FP);
    }
    if (returnAddress == 0) break;
    visit(n++, returnAddress - 1);
  }
  return n;
}

}  // namespace

Addr fillBacktrace(Addr throwable, Addr pc, Addr frame) {
  // Counted first, so that the array is allocated once at its size; the frames do not move
  // while it is (stacks are pinned), the Throwable may.
  int32_t n = walkBacktrace(pc, frame, [](int32_t, Addr) {});
  // A throw entry refills what the allocation's own fill made (from the exact code address)
  // in the array that fill left when the frames fit.
  Addr trace = loadWord(throwable + layout::OBJ_FIELDS);
  if (trace == 0 || ptr<ArrayHeader>(trace)->length < n) {
    throwable = rtServices().attachBacktrace(throwable, n);
    trace = loadWord(throwable + layout::OBJ_FIELDS);
    if (trace == 0) return throwable;
  }
  int32_t length = ptr<ArrayHeader>(trace)->length;
  walkBacktrace(pc, frame, [trace, length](int32_t i, Addr address) {
    if (i < length) storeWord(trace + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i), address);
  });
  std::memset(ptr<void>(trace + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(n)), 0,
              4 * static_cast<uint32_t>(length - n));
  return throwable;
}

Addr backtraceEntry(Addr throwable, int32_t n) {
  Addr trace = loadWord(throwable + layout::OBJ_FIELDS);
  if (trace == 0 || n < 0 || n >= ptr<ArrayHeader>(trace)->length) return 0;
  return loadWord(trace + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(n));
}

void setThrowDebugging(bool on) { g_throwDebugging = on; }

void onThrow(Addr exception) {
  if (!g_throwDebugging || exception == preallocatedException(RtException::OutOfMemory)) return;
  if (rtServices().traceThrow) rtServices().traceThrow(exception);
}

bool isSubclassOf(Addr sub, Addr c) {
  for (Addr k = sub; k != 0; k = ptr<ClassDescriptor>(k)->superclass) {
    if (k == c) return true;
  }
  return false;
}

Addr findHandler(Addr table, Addr pc, Addr exception) {
  Addr cls = dispatch::classOf(loadWord(exception));
  for (Addr e = table; (loadWord(e) & ~1u) != 0; e += 16) {
    Addr start = loadWord(e), end = loadWord(e + 4), handler = loadWord(e + 8);
    Addr catchClass = loadWord(e + 12);
    if (start <= pc && pc < end && (catchClass == 0 || isSubclassOf(cls, catchClass))) {
      return handler;
    }
  }
  return 0;
}

FrameCursor cursorFromRecord() {
  const uint32_t* area = ptr<uint32_t>(Zelk_currentRecord);
  FrameCursor c{};
  std::memcpy(c.regs, area, sizeof c.regs);
  c.fp = area[kRecFp];
  c.sp = area[kRecSp];
  c.pc = area[kRecLr] - 4;
  return c;
}

void dispatchFrom(FrameCursor c, Addr exception) {
  for (;;) {
    if (c.fp == 0) {
      crossRecord(c, exception);
      continue;
    }
    uint32_t marker = loadWord(c.fp + layout::FRAME_MARKER);
    if (marker & kMarkerHasTable) {
      Addr handler = findHandler(marker & ~3u, c.pc, exception);
      if (handler) enterHandler(c, handler, exception);
    }
    // A synchronized method keeps its locked object in r4, so the walk's r4 for this frame
    // (saved by its callee, or by the runtime entry) is that object.
    if (marker & kMarkerSynchronized) exception = releaseOnUnwind(exception, c.regs[0]);
    int32_t saved = static_cast<int32_t>(c.fp - 12 - c.sp) / 4;
    if (saved > 6) saved = 6;
    if (saved < 0) saved = 0;
    Addr saveArea = c.fp - 12 - 4 * saved;
    for (int32_t i = 0; i < saved; ++i) c.regs[i] = loadWord(saveArea + 4 * i);
    c.pc = loadWord(c.fp + layout::FRAME_RETURN) - 4;
    c.sp = c.fp;
    c.fp = loadWord(c.fp + layout::FRAME_CALLER_FP);
  }
}

void throwFromNative(Addr exception) {
  onThrow(exception);
  dispatchFrom(cursorFromRecord(), exception);
}

void throwKindFromNative(RtException kind, const char* message) {
  bool preallocated = kind == RtException::StackOverflow || kind == RtException::OutOfMemory;
  Addr e = preallocated ? preallocatedException(kind) : makeException(kind, message);
  if (!preallocated) {
    FrameCursor c = cursorFromRecord();
    e = fillBacktrace(e, c.pc, c.fp);
  }
  throwFromNative(e);
}

namespace {

// Classes whose static initialiser runs now, with the thread running it. A class appears at
// most once: only the thread that began it runs it, and its own nested uses do not begin it
// again.
struct InitInProgress {
  Addr cls;
  ThreadRecord* thread;
};
std::vector<InitInProgress> g_initializing;
constexpr int32_t kInitTextSize = 512;  // the texts of failed initialisations

/// True when the class is initialised (a class with a per-task state byte by
/// that byte alone: in its flags the same bits record how far its definition got).
bool initialisedNow(const ClassDescriptor* c) {
  return c->initStateByte ? *ptr<uint8_t>(c->initStateByte) == layout::INIT_STATE_DONE
                          : (c->flags & classflag::kInitialised) != 0;
}

/// The thread running the static initialiser of cls, or null.
ThreadRecord* initializerOf(Addr cls) {
  for (auto i = g_initializing.rbegin(); i != g_initializing.rend(); ++i) {
    if (i->cls == cls) return i->thread;
  }
  return nullptr;
}

/// Forgets the entry of cls.
void initFinished(Addr cls) {
  for (auto i = g_initializing.rbegin(); i != g_initializing.rend(); ++i) {
    if (i->cls == cls) {
      g_initializing.erase(std::next(i).base());
      return;
    }
  }
}

/// The name of cls (a String, or 0).
Addr classNameOf(Addr cls) { return ptr<ClassDescriptor>(cls)->name; }

/// NoClassDefFoundError for a class whose initialiser failed before.
Addr initializationFailed(Addr cls) {
  char text[kInitTextSize];
  initializationFailedText(classNameOf(cls), text, sizeof text);
  return makeException(RtException::NoClassDefFound, text);
}

/// The exception the first use of a failed class gets: an Error as it is, anything else
/// replaced by a java.lang.Error that names the class and what its initialiser threw.
Addr initializerFailure(Addr cls, Addr exception) {
  Addr errorClass = rtServices().exceptionClass(RtException::Error);
  Addr thrownClass = dispatch::classOf(loadWord(exception));
  if (isSubclassOf(thrownClass, errorClass)) return exception;
  Addr message = rtServices().throwableMessage ? rtServices().throwableMessage(exception) : 0;
  char text[kInitTextSize];
  initializerThrewText(classNameOf(cls), classNameOf(thrownClass), message, text, sizeof text);
  return makeException(RtException::Error, text);
}

/// Waits on the class lock (held) until the thread initialising cls ends, whatever the
/// outcome; an interrupt does not end the wait. False when the lock cannot be waited on.
bool awaitOtherInitializer(Addr cls) {
  Monitor* m = getMonitor(cls, true);
  if (m == nullptr) return false;
  bool interrupted = false;
  return waitOnMonitor(m, 0, false, &interrupted) == RtException::Count;
}

/// Wakes the threads that wait for the initialisation of cls (the class lock is held).
void initializationEnded(Addr cls) {
  Monitor* m = getMonitor(cls, false);
  if (m != nullptr && hasWaiters(m)) notifyAllMonitor(m);
}

}  // namespace

Addr initializeClass(Addr classDescriptor) {
  constexpr uint32_t kBegun = classflag::kInitBegun, kDone = classflag::kInitialised;
  constexpr uint8_t kStateDone = layout::INIT_STATE_DONE, kStateRunning = 1, kStateFailed = 2;
  auto* c = ptr<ClassDescriptor>(classDescriptor);
  uint8_t* state = c->initStateByte ? ptr<uint8_t>(c->initStateByte) : nullptr;
  if (initialisedNow(c)) return 0;
  RtException failure = monitorEnterObject(classDescriptor);
  if (failure != RtException::Count) return makeException(failure, nullptr);
  // The thread that began the class holds its lock until it is done unless its initialiser
  // waits on the class, so here the class is done, failed, fresh, being initialised by this
  // very thread (A needs B needs A, which goes on with the class as it stands), or being
  // initialised by another thread that gave the lock up for a while: that one is waited for.
  for (;;) {
    ThreadRecord* runner = initializerOf(classDescriptor);
    if (initialisedNow(c) || runner == currentThread()) {
      monitorExitObject(classDescriptor);
      return 0;
    }
    if (runner == nullptr) break;
    if (!awaitOtherInitializer(classDescriptor)) {
      monitorExitObject(classDescriptor);
      return preallocatedException(RtException::OutOfMemory);
    }
  }
  // Begun but not done, with nobody running it, is a failed initialiser: it never runs again
  // (the definition states beside these bits, such as laid out, say nothing about it).
  bool failed = state ? *state != 0 : (c->flags & kBegun) != 0;
  if (failed) {
    monitorExitObject(classDescriptor);
    return initializationFailed(classDescriptor);
  }
  if (state) {
    *state = kStateRunning;
  } else {
    c->flags |= kBegun;
  }
  g_initializing.push_back({classDescriptor, currentThread()});
  Addr exception = c->superclass ? initializeClass(c->superclass) : 0;
  if (exception == 0 && c->staticInitializer) {
    exception = callJavaCatching(c->staticInitializer, 0, nullptr);
  }
  initFinished(classDescriptor);
  if (exception == 0) {
    if (state) {
      *state = kStateDone;
    } else {
      c->flags |= kDone;
    }
  } else if (state) {
    *state = kStateFailed;
  }
  initializationEnded(classDescriptor);
  monitorExitObject(classDescriptor);
  return exception != 0 ? initializerFailure(classDescriptor, exception) : 0;
}

namespace {

// A first use from a thread's bottom run of frames that has less stack than this below it
// grows the stack first (see initializeWithRoom).
constexpr uint32_t kNestedInitRoom = 16 * 1024;

/// True when initialising cls would run a static initialiser: its own or that of a
/// superclass not yet initialised.
bool runsInitializer(Addr cls) {
  for (auto* c = ptr<ClassDescriptor>(cls); c != nullptr && !initialisedNow(c);
       c = c->superclass ? ptr<ClassDescriptor>(c->superclass) : nullptr) {
    if (c->staticInitializer != 0) return true;
  }
  return false;
}

}  // namespace

Addr initializeWithRoom(Addr classDescriptor) {
  if (initialisedNow(ptr<ClassDescriptor>(classDescriptor))) return 0;
  ThreadRecord* t = currentThread();
  // Initialisers that use other classes first nest one call from native code per class, and
  // a stack cannot grow while such a call is open: the outermost one makes room beforehand.
  if (nativeRecordOpen() || t == vmThread() || t->stackArray == 0 || t->stackSize >= kMaxStackSize ||
      !runsInitializer(classDescriptor)) {
    return initializeClass(classDescriptor);
  }
  Addr javaSp = ptr<uint32_t>(Zelk_currentRecord)[kRecSp];
  if (javaSp - t->javaStackLimit >= kNestedInitRoom) return initializeClass(classDescriptor);
  if (growStack(t->stackTop - (kMaxStackSize - kStackMargin - kRuntimeReserve)) == 0) {
    return initializeClass(classDescriptor);
  }
  // The Java frames moved to the new stack; this C++ frame stays on the old one, which the
  // thread keeps until its next growth (none while a record is open). The initialisation
  // runs below the moved frames, as if called there.
  Addr newSp = ptr<uint32_t>(Zelk_currentRecord)[kRecSp] & ~7u;
  return zelk_callOnStack(initializeClass, classDescriptor, newSp);
}

}  // namespace zelk

using namespace zelk;

extern "C" {

/// Body of throwNullPointer and the other fixed throw entries: the call site is lr - 4.
[[noreturn]] void zelk_throwBuiltinAtCallSite(uint32_t index) {
  Addr e = makeException(builtinKind(index), nullptr);
  FrameCursor c = cursorFromRecord();
  e = fillBacktrace(e, c.pc, c.fp);
  onThrow(e);
  // Registers as a collection during the allocations left them in the record.
  dispatchFrom(cursorFromRecord(), e);
}

/// Body of throwBuiltin (index, pc, frame).
[[noreturn]] void zelk_throwBuiltinEntry(uint32_t index, Addr pc, Addr frame) {
  Addr e = makeException(builtinKind(index), nullptr);
  e = fillBacktrace(e, pc, frame);
  onThrow(e);
  // Registers as a collection during the allocations left them in the record.
  FrameCursor c = cursorFromRecord();
  c.pc = pc;
  c.fp = frame;
  dispatchFrom(c, e);
}

/// Body of throwException (athrow): null throws NullPointerException at the call site.
[[noreturn]] void zelk_throwExceptionEntry(Addr exception) {
  if (exception == 0) {
    exception = makeException(RtException::NullPointer, nullptr);
    FrameCursor at = cursorFromRecord();
    exception = fillBacktrace(exception, at.pc, at.fp);
  }
  onThrow(exception);
  // Registers as a collection during the allocations left them in the record.
  dispatchFrom(cursorFromRecord(), exception);
}

/// Body of dispatchException and rethrow (exception, pc).
[[noreturn]] void zelk_dispatchEntry(Addr exception, Addr pc) {
  FrameCursor c = cursorFromRecord();
  c.pc = pc;
  dispatchFrom(c, exception);
}

/// Body of monitorEnter.
void zelk_monitorEnterEntry(Addr object) {
  RtException failure = monitorEnterObject(object);
  if (failure != RtException::Count) throwKindFromNative(failure, nullptr);
}

/// Body of monitorExit.
void zelk_monitorExitEntry(Addr object) {
  RtException failure = monitorExitObject(object);
  if (failure != RtException::Count) throwKindFromNative(failure, nullptr);
}

/// Body of initializeClass.
void zelk_initializeClassEntry(Addr classDescriptor) {
  Addr exception = initializeWithRoom(classDescriptor);
  if (exception) throwFromNative(exception);
}

/// Body of checkStackLimit and checkStackLimitFor: grows the stack or throws
/// StackOverflowError at the overflowing method's call site in its caller.
void zelk_handleStackOverflow(Addr neededSp) {
  useRuntimeReservedStackSpace();
  if (growStack(neededSp) != 0) {
    releaseRuntimeReservedStackSpace();
    return;
  }
  FrameCursor c = cursorFromRecord();
  // The method's frame is not complete: it must count as a plain frame without handlers.
  storeWord(c.fp + layout::FRAME_MARKER, 0);
  dispatchFrom(c, preallocatedException(RtException::StackOverflow));
}

}
