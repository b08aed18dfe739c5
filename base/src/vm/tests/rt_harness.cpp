// The thread runtime's test harness and the natives the fixture methods call.
#include "rt_harness.h"

#include <cstdlib>

#include "exceptions.h"

namespace rttest {

int64_t g_now = 0;
std::string g_log;
int g_failures = 0;
uint32_t g_bottomStackSize = 0;
int32_t g_nativeDepthSeen = -1;
Addr g_traceAtBottom = 0;

namespace {

uint32_t g_threadClass[16];  // a class descriptor's worth of words; only the identity counts

/// The fake clock.
int64_t fakeNow() { return g_now; }

/// Idle waits pass fake time.
void fakeIdle(int64_t micros) { g_now += micros; }

}  // namespace

void advance(int64_t micros) { g_now += micros; }

Addr code(uint32_t (*f)()) { return zelk::addrOf(reinterpret_cast<void*>(f)); }

int32_t callFixture(uint32_t (*f)(), uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t args[5] = {code(f), a, b, c, d};
  return static_cast<int32_t>(zelk::callJava(code(fx_call2), zelk::addrOf(args)));
}

void setUpRuntime() {
  g_now = 0;
  g_log.clear();
  g_failures = 0;
  zelk::rtServices().nowMicros = fakeNow;
  zelk::rtServices().idleWait = fakeIdle;
  uint32_t here = zelk::addrOf(&here);
  zelk::initScheduler(here - 256 * 1024);
}

zelk::ThreadRecord* newThread(uint32_t (*code)(), int32_t priority, JavaThread** object) {
  auto* table = static_cast<uint32_t*>(std::calloc(8, 4));
  table[0] = zelk::addrOf(g_threadClass);
  table[2 + 3] = zelk::addrOf(reinterpret_cast<void*>(code));
  auto* thread = static_cast<JavaThread*>(std::calloc(1, sizeof(JavaThread)));
  thread->header.dispatch = zelk::addrOf(table);
  zelk::ThreadRecord* t = zelk::createThread(zelk::addrOf(thread), 0, nullptr);
  t->basePriority = t->effectivePriority = t->requestedPriority = priority;
  if (object) *object = thread;
  return t;
}

zelk::ThreadRecord* newScriptThread(Script script, int32_t priority, uint32_t arg) {
  JavaThread* object = nullptr;
  zelk::ThreadRecord* t = newThread(fx_scriptRun, priority, &object);
  object->field12 = zelk::addrOf(reinterpret_cast<void*>(script));
  object->field24 = arg;
  return t;
}

void start(zelk::ThreadRecord* t) {
  zelk::RtException e = zelk::startThread(t);
  if (e != zelk::RtException::Count) std::abort();
}

void runUntilDone(int maxSlices) {
  for (int i = 0; i < maxSlices && zelk::activeCount() > 0; ++i) {
    zelk::RtException failure;
    zelk::runJavaSlice(1000, &failure);
    if (zelk::activeCount() > 0) g_now += 1000;
  }
}

JavaObject* newObject() {
  static uint32_t objectTable[3];
  auto* o = static_cast<JavaObject*>(std::calloc(1, sizeof(JavaObject)));
  o->header.dispatch = zelk::addrOf(objectTable);
  return o;
}

}  // namespace rttest

using namespace rttest;

extern "C" {

/// Appends a character to the log.
void fx_log(int32_t c) { g_log += static_cast<char>(c); }

/// A fixture found a broken invariant.
void fx_fail() { ++g_failures; }

/// Object.notify.
void fx_notify(Addr object) {
  zelk::RtException e = zelk::objectNotify(object);
  if (e != zelk::RtException::Count) zelk::throwKindFromNative(e, nullptr);
}

/// Object.wait() without time-out.
void fx_wait(Addr object) {
  zelk::RtException e = zelk::objectWait(object, 0, 0);
  if (e != zelk::RtException::Count) zelk::throwKindFromNative(e, nullptr);
}

/// The deepest frame of fx_recurse: notes the stack size reached.
void fx_atBottom() {
  g_bottomStackSize = zelk::currentThread()->stackSize;
  if (g_traceAtBottom) {
    g_traceAtBottom = zelk::rtServices().newException(zelk::RtException::Error, nullptr);
    zelk::FrameCursor c = zelk::cursorFromRecord();
    g_traceAtBottom = zelk::fillBacktrace(g_traceAtBottom, c.pc, c.fp);
  }
}

/// A direct native that registers a reference and then calls Java that throws; the exception
/// passes through it to its Java caller.
void fx_nativeThrows(Addr lock, Addr exception) {
  Addr held = lock;
  zelk::pushReferenceEntry(&held);
  g_nativeDepthSeen = zelk::currentThread()->upcallDepth;
  zelk::callJava(zelk::addrOf(reinterpret_cast<void*>(fx_throwIt)), exception);
  ++g_failures;  // never reached
}

/// Sleeps 10 ms of fake time.
void fx_sleep10() { zelk::sleepCurrent(10000); }

/// The tick: one millisecond passes and the slice flag rises.
void fx_tick() {
  g_now += 1000;
  zelk::setSliceFlag();
}

}
