// The start and end of the Java side inside the VM thread: the runtime comes up in a fixed
// order over one class image (heap and statics, the runtime's tables including the lock
// table and the name tables, the preallocated errors and the VM thread's record, the tick,
// the collectors), the start arguments become a String[], and Task.create makes the main
// task, whose java.lang.Thread (priority 5) runs the image's static initialisers in
// class-number order and then the start class's static main(String[]). Exit requests end the Java side; the VM loop restarts it
// on a fresh heap or ends the process. The entries the VM loop calls (Zelk_StartVm and the
// others of the links table) and the natives over the heap and the classes live here too.
#pragma once

#include <cstdint>

#include "classes.h"
#include "console.h"
#include "vmcore.h"

namespace zelk {

struct ThreadRecord;

// The class image the Java side starts from: the one interface through which the image
// builder's classimage.S and the synthetic images of the tests are handed to the start.
struct StartImage {
  Addr imageStart = 0;   // first byte of the image (four zero words, then the header)
  Addr methodNames = 0;  // image parts of the three name tables
  Addr fieldNames = 0;
  Addr signatures = 0;
  const char* startClass = nullptr;  // dotted name of the class whose main(String[]) runs
};

// Header words of the image builder that hold the name tables (not part of the parameter
// copy the runtime reads; the builder's generated header lists them with the same values).
constexpr int32_t kHeaderMethodNames = 0x18;
constexpr int32_t kHeaderFieldNames = 0x1c;
constexpr int32_t kHeaderSignatures = 0x28;
// The start class when the image names none: the application manager's entry.
constexpr const char* kDefaultStartClass = "com.zelk.ams.Main";
// Priority of a task's main thread.
constexpr int32_t kMainThreadPriority = 5;

// A StartImage over an image in memory, with the name tables from its header.
StartImage startImageAt(Addr imageStart, const char* startClass);

// What the start takes from the platform port.
struct VmPortServices {
  void (*getHeapArea)(void** base, int32_t* size);  // *size 0: the initial area
  void* (*releaseHeapArea)(void* block);
  void (*setTickPeriod)(int32_t microseconds);
  void (*startTickTimer)();
  void (*restartTickTimer)();
  void (*debugOutput)(const char* text);
  volatile int32_t* (*setVmStateListener)(void* listener);
  // Where System.out's lines go (null: the debug output, as System.err's and the runtime's).
  void (*standardOutput)(const char* text);
};

// Sets the image that the next start uses (the pointer must stay valid).
void setStartImage(const StartImage* image);
// Sets the port's services (copied).
void setVmPortServices(const VmPortServices& services);

// From the next start on, a full collection and compaction before every n-th allocation
// (0 = off): a test mode that moves objects as often as the code allows.
void setGcStressInterval(uint32_t n);
// From the next start on, the heap holds at most bytes in all (its first area and every chunk
// it adds; 0 = the heap size, the initial area the port gives): a test setting under which a
// run can run out of heap on purpose.
void setHeapLimit(uint32_t bytes);
// The running Java side's heap ceiling: the most bytes its heap may hold in all (0 = no limit).
// A run starts with the heap limit setting, or with the heap size when there is none.
uint32_t heapCeiling();
// Sets the running Java side's heap ceiling (0 = no limit) and returns the one it replaces; a
// ceiling below what the heap holds already only stops its growth.
uint32_t setHeapCeiling(uint32_t bytes);

// Starts the Java side with the arguments (modified UTF-8); false when the runtime could not
// come up (the reason went to the debug output).
bool startJava(int32_t count, char** argv);
// One slice, then the finalizers its collections queued (on the VM thread): ms to the next
// timed wait, kSliceRunAgain to run again at once, kSliceExited when the Java side exited (an
// exit request, or the main task ended with no Java thread left); see zelk_slice.h.
int32_t runJavaSide(int32_t ms);
// The exit code of the last exit request (0 when the Java side ended by itself).
int32_t vmExitCode();
// Stores the exit code, raises the exit flag and ends the current slice (System.exit).
void requestExit(int32_t code);
// Ends the Java side: every object still registered for finalization finalized, console
// flushed, state listener cleared, heap chunks given back, the runtime's tables forgotten;
// then the C heap report when it is on (heapreport.h).
void stopJava();
// True between a successful start and the stop.
bool javaRunning();

// The parts of the running Java side.
VmCore& vmCore();
ClassRegistry& classRegistry();
ConsoleLine& consoleLine();        // System.out
ConsoleLine& errorConsoleLine();   // System.err and the runtime's reports
// The start arguments as a String[] (0 before the start).
Addr startArguments();
// The code of the start class's static main(String[]), or 0 when the image has none.
Addr startMethod();

// The image's int[] class and com.zelk.system.NativeEventQueue, looked up once when the Java
// side starts and forgotten when it ends (0 when the image has none or no Java side runs),
// so that natives called on every event need no search by name.
Addr intArrayClass();
Addr eventQueueClass();

// The code of a static method of an image class by name, or 0 when there is none.
Addr staticMethodOf(const char* className, const char* methodName);
// The address of a static field (not a constant) of an image class by name, or 0.
Addr staticFieldOf(const char* className, const char* fieldName);

// Notes the thread that Task.create starts as the main task's thread (no effect otherwise).
void taskThreadStarted(ThreadRecord* t);

// Writes the report of an exception nobody caught: "Uncaught exception", the exception's
// class and message, and one "\tat Class.method" line per backtrace entry (console lines).
void printUncaught(Addr exception);

}  // namespace zelk

extern "C" {
// Entries of the VM loop (links table; the slice and the tick are those of the scheduler,
// with runJavaSide as the loop's slice).
void Zelk_StartVm(int count, char** argv);
int Zelk_GetExitCode();
void Zelk_ShutdownVm();
// System.exit's native side.
void Zelk_RequestVmExit(int32_t code);

// Native-callable entries over the heap and the classes.
void Zelk_CollectGarbage(int32_t mode);
// A collection, and a compaction after it, when free memory is at or below percent of the
// heap (100: always both).
void Zelk_CollectGarbageIfLow(int32_t percent);
int32_t Zelk_AddHeapChunk(void* address, int32_t size, int32_t flag);
int32_t Zelk_ReleaseHeapChunk(void* address);
int32_t Zelk_MoveHeapChunk(void* oldAddress, void* newAddress, int32_t size, int32_t flag);
zelk::Addr Zelk_NewBooleanArray(int32_t length);
zelk::Addr Zelk_NewByteArray(int32_t length);
zelk::Addr Zelk_NewCharArray(int32_t length);
zelk::Addr Zelk_NewShortArray(int32_t length);
zelk::Addr Zelk_NewIntArray(int32_t length);
zelk::Addr Zelk_NewLongArray(int32_t length);
zelk::Addr Zelk_NewObjectArray(int32_t length);
// The same without a throw: null when memory is short (or no Java side runs); callable from
// the VM thread outside Java, as the upcall drain does.
zelk::Addr Zelk_NewIntArrayOrNull(int32_t length);
zelk::Addr Zelk_NewByteArrayOrNull(int32_t length);
// Holds (1) or releases (0) the heap's objects in place: no compaction runs while held.
void Zelk_HoldObjects(int32_t on);
zelk::Addr Zelk_NewObjectArrayOrNull(int32_t length);
zelk::Addr Zelk_FindClass(zelk::Addr name, int32_t quiet);
int32_t Zelk_GetFieldOffset(zelk::Addr cls, zelk::Addr name, zelk::Addr signature, int32_t flags);

// The main thread of an image without a task class (the runtime's test images): Thread.run
// over the codes zelk_taskNext hands out (vmstart_arm.S), and the stack-map table of its
// call sites.
uint32_t zelk_taskRun();
extern uint32_t zelk_taskRunMaps[];
// Next code for the main task's thread: (argument << 32) | code, 0 when done.
uint64_t zelk_taskNext();
}
