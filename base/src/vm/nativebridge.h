// The bridge between compiled Java code and natives on the VM thread: the bridge words of the
// running thread, the NativeCallState stack with its NativeCallRecords (register areas the
// collector and the unwinder start from) and the entries through which natives register the
// references they hold, the calls from native code into Java, and fatal errors.
#pragma once

#include <cstdint>

#include "gcroots.h"
#include "layout.h"
#include "rtservices.h"

extern "C" {
// Bridge words of the running Java thread; the scheduler saves and restores them.
extern uint32_t* Zelk_nativeCallStateAdr;    // next free NativeCallState word
extern uint32_t* Zelk_nativeCallStateLimit;  // end of the area
extern uint32_t* Zelk_nativeCallStateBase;   // lowest word of the area
extern uint32_t Zelk_currentRecord;          // register area of the innermost record
extern uint32_t Zelk_nativeArgs;             // argument block of the current stub native
extern uint32_t Zelk_stackLimit;             // value of the limit register
extern uint32_t Zelk_fatalErrorFlag;

/// Stores r4-r9, fp, sp and lr into the current record's register area (compiled code calls
/// it before a direct native).
void saveNativeCallState();
/// Calls the direct native in ip with r0-r3 the way compiled code calls a native: state saved,
/// sp aligned for C, registers and limit reloaded from the record on return.
void zelk_callDirectNative();
/// Calls Java code with one argument word on the current stack, fp cleared and the limit set.
uint64_t zelk_callJava(uint32_t code, uint32_t argument, uint32_t limit);
}

namespace zelk {

// A native caller that catches whatever Java throws below it.
struct NativeCatcher {
  uint32_t registers[10];  // r4-r11, sp, lr of the catching call
  uint32_t result[2];      // r0, r1 of a normal return
};

// Register area words of a NativeCallRecord (from the layout table).
constexpr uint32_t kRecR4 = layout::NCR_AREA_R4 / 4;
constexpr uint32_t kRecFp = layout::NCR_AREA_FP / 4;
constexpr uint32_t kRecSp = layout::NCR_AREA_SP / 4;
constexpr uint32_t kRecLr = layout::NCR_AREA_LR / 4;
constexpr uint32_t kRecordAreaWords = layout::NCR_AREA_SIZE / 4;
constexpr uint32_t kRecordHeaderWords = layout::NCR_REGISTERS / 4;  // link, catcher (reserved)

// The stub frame: the argument words r0-r3, the pending-exception word, then a compiled frame
// of nine words (r4-r9, fp, the frame word as a plain marker, lr).
constexpr uint32_t kStubArgumentWords = 4;
constexpr uint32_t kStubSavedWords = 9;
constexpr uint32_t kStubFrameWord = 40 + 4 * kStubArgumentWords;

/// Makes area the thread's native-call state area with a base record; returns its top.
void initNativeCallArea(uint32_t* base, uint32_t* limit);
/// Pushes a record (enterJavaFromNative); false when the area is full.
bool pushNativeCallRecord(NativeCatcher* catcher);
/// Drops the innermost record and everything above it (leaveJavaToNative).
void popNativeCallRecord();
/// True when a record other than the base one is open.
bool nativeRecordOpen();
/// The register area of the record that an area address belongs to: its link word.
uint32_t recordLink(uint32_t area);
/// The catcher of the record whose register area is area, or null.
NativeCatcher* recordCatcher(uint32_t area);

/// Registers a native variable that holds a reference (the one-word entry).
void pushReferenceEntry(Addr* variable);
/// Registers a derived pointer into object (the three-word entry, which holds the object
/// itself; the collector moves the derived pointer with it). Returns the entry's object word.
Addr* pushDerivedEntry(Addr* derivedVariable, Addr object);
/// The current NativeCallState top (to restore it later).
uint32_t* nativeCallStateMark();
/// Restores the top to a mark.
void restoreNativeCallState(uint32_t* mark);

/// Gives the VM thread a separate stack for stub natives ([base, base + size); 0 for none).
void setNativeStack(Addr base, uint32_t size);
/// True when the current thread's stub natives run on the native stack right now.
bool onNativeStack();
/// The limit for Java code whose sp is sp (the native stack's, or the thread's Java limit).
Addr stackLimitFor(Addr sp);
/// Releases the native stack when an exception leaves its natives for Java at sp.
void leaveNativeStackForHandler(Addr sp);

/// Runs Java code with one argument from native code under a new record; an exception it
/// throws passes on to the Java code that called the native. Returns r0:r1.
uint64_t callJava(Addr code, Addr argument);
/// As callJava, but catches: returns the exception (0 when none) and the result in *result.
Addr callJavaCatching(Addr code, Addr argument, uint64_t* result);
/// As callJavaCatching with four argument words (r0-r3: a static method's first four
/// argument words, or the receiver and three more).
Addr callJavaCatching(Addr code, const uint32_t (&arguments)[4], uint64_t* result);

/// The assertion report; stops the program.
[[noreturn]] void assertionFailed(const char* file, int line, const char* expression);
/// The fatal error report "OPL_os_fatalError: " + message; the VM thread never continues.
[[noreturn]] void fatalError(const char* message);

}  // namespace zelk

extern "C" {
/// Resumes the catching native call of catcher with the exception as its result.
[[noreturn]] void zelk_resumeCatcher(zelk::NativeCatcher* catcher, uint32_t exception);
/// Calls code with r0-r3 loaded from arguments[0..3] under catcher; returns 0 after a normal
/// return, else the exception.
uint32_t zelk_callJavaCatching4Asm(uint32_t code, const uint32_t* arguments, zelk::NativeCatcher* c,
                                   uint32_t limit);
}
