// Test harness of the thread runtime: a fake microsecond clock that only idle waits advance,
// Java Thread objects whose run method is a hand-written ARM method, and the natives those
// methods call (log, notify, wait, tick).
#pragma once

#include <cstdint>
#include <string>

#include "monitors.h"
#include "nativebridge.h"
#include "threads.h"

namespace rttest {

using zelk::Addr;

// A Thread object: header, then four fields the fixtures read.
struct JavaThread {
  zelk::ObjectHeader header;
  uint32_t field12;  // lock object, or the script of a script thread
  int32_t field16;   // id, depth, ...
  int32_t field20;   // count, result, ...
  uint32_t field24;
};

// A plain Java object with a lock word.
struct JavaObject {
  zelk::ObjectHeader header;
  uint32_t value;
};

using Script = void (*)(JavaThread* self);

extern int64_t g_now;
extern std::string g_log;
extern int g_failures;
extern uint32_t g_bottomStackSize;  // stack size at fx_recurse's deepest frame
extern int32_t g_nativeDepthSeen;
extern Addr g_traceAtBottom;        // non-zero: fx_atBottom records a backtrace here   // records open inside fx_nativeThrows

/// Fresh runtime: fake clock at 0, scheduler initialised on the test's stack, log cleared.
void setUpRuntime();
/// A Java thread whose run method is code; priority 1..10.
zelk::ThreadRecord* newThread(uint32_t (*code)(), int32_t priority, JavaThread** object);
/// A script thread running the C++ script.
zelk::ThreadRecord* newScriptThread(Script script, int32_t priority, uint32_t arg = 0);
/// Starts t (no yield).
void start(zelk::ThreadRecord* t);
/// Runs Java slices until no Java thread is left (at most maxSlices slices).
void runUntilDone(int maxSlices = 10000);
/// A new unlocked object.
JavaObject* newObject();
/// Address of a fixture.
Addr code(uint32_t (*f)());
/// Calls a fixture of up to four arguments as Java from the current thread; returns r0.
int32_t callFixture(uint32_t (*f)(), uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
                    uint32_t d = 0);
/// Advances the fake clock.
void advance(int64_t micros);

}  // namespace rttest

extern "C" {
// Fixture methods (rt_fixtures.S).
uint32_t fx_scriptRun();
uint32_t fx_logRun();
uint32_t fx_pingPongRun();
uint32_t fx_spinRun();
uint32_t fx_recurseRun();
uint32_t fx_recurse();
uint32_t fx_throwIt();
uint32_t fx_syncThrow();
uint32_t fx_catchAround();
uint32_t fx_catchNative();
uint32_t fx_divide();
uint32_t fx_interfaceCall();
uint32_t fx_interfaceCallInline();
uint32_t fx_seven();
uint32_t fx_receiverValue();
uint32_t fx_call2();
uint32_t fx_holdRun();
uint32_t fx_holdAfter();
uint32_t fx_tryCall();
uint32_t fx_clinitA();
uint32_t fx_clinitB();
uint32_t fx_clinitSlow();
uint32_t fx_clinitThrows();
uint32_t fx_initClass();
uint32_t fx_throwBuiltin();
uint32_t fx_rethrowOuter();
uint32_t fx_bigFramesRun();
uint32_t fx_clinitCallsNative();
uint32_t fx_initRun();
extern uint32_t fx_classA, fx_classB, fx_clinitException;
extern uint32_t fx_clinitNative;  // the direct native fx_clinitCallsNative calls
uint32_t fx_callNative();
uint32_t fx_callStub();
uint32_t fx_upcall();
extern uint32_t fx_recurseTable[];
extern uint32_t fx_catchTable[];
extern uint32_t fx_interfaceTable[];
extern uint32_t fx_interfaceInlineTable[];
}
