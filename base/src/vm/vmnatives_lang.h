// Natives of the class library over the runtime core: java.lang.Object, System, Float,
// Double and Reference, and the objects, interning, thread, signal-event and event-word
// natives of com.zelk.system.VMRuntime (direct natives; see vmnatives_lang.cpp for the argument words).
#pragma once

#include <cstdint>

#include "vmword.h"

namespace zelk {
/// The port's lookup behind System.getProperty: a new String for the key's characters, or 0.
using NativePropertyLookup = Addr (*)(const uint16_t* chars, int32_t count);
/// Sets the lookup (null: no native properties).
void setNativePropertyLookup(NativePropertyLookup lookup);

// The native side's VM-state control that the tasks report to.
struct VmStatePort {
  // (pass-through, always 0, commit, old state, new state, argument): nonzero when the VM
  // thread must wake.
  int (*report)(int passThrough, int always0, int commit, int oldState, int newState, int argument);
  // Sets (or with null clears) the state listener; the requested-state word's address.
  volatile int32_t* (*setListener)(void* listener);
};
/// Sets the control (both functions null: none; states are then only kept here).
void setVmStatePort(const VmStatePort& port);
/// Unregisters the main event queue: called when the Java side ends, since its heap (and the
/// queue in it) goes away while native producers may still post.
void forgetEventQueue();
}  // namespace zelk

extern "C" {
zelk::Addr Java_java_lang_Object_getClass(zelk::Addr self);
int32_t Java_java_lang_Object_hashCode(zelk::Addr self);
void Java_java_lang_Object_notify(zelk::Addr self);
void Java_java_lang_Object_notifyAll(zelk::Addr self);
void Java_java_lang_Object_wait(zelk::Addr self, uint32_t msLow, uint32_t msHigh, int32_t nanos);
void Java_java_lang_ref_Reference_link(zelk::Addr self, zelk::Addr referent);
int32_t Java_java_lang_Float_floatToRawBits(int32_t bits);
int32_t Java_java_lang_Float_rawBitsToFloat(int32_t bits);
int64_t Java_java_lang_Double_doubleToRawBits(uint32_t low, uint32_t high);
int64_t Java_java_lang_Double_rawBitsToDouble(uint32_t low, uint32_t high);
int64_t Java_java_lang_System_currentTimeMillis();
void Java_java_lang_System_arraycopy(zelk::Addr src, int32_t srcPos, zelk::Addr dst, int32_t dstPos, int32_t length);
int32_t Java_com_zelk_system_VMRuntime_identityHash(zelk::Addr o);
zelk::Addr Java_com_zelk_system_VMRuntime_internString(zelk::Addr s, int32_t add);
void Java_com_zelk_system_VMRuntime_collect();
void Java_com_zelk_system_VMRuntime_collectGarbageIfLow(int32_t percent);
int32_t Java_com_zelk_system_VMRuntime_heapCeiling();
int32_t Java_com_zelk_system_VMRuntime_setHeapCeiling(int32_t bytes);
void Java_com_zelk_system_VMRuntime_releaseEmptyHeapChunks();
int64_t Java_com_zelk_system_VMRuntime_freeMemory();
int64_t Java_com_zelk_system_VMRuntime_totalMemory();
zelk::Addr Java_com_zelk_system_VMRuntime_resizeArray(zelk::Addr a, int32_t n);
zelk::Addr Java_com_zelk_system_VMRuntime_pin(zelk::Addr o);
int32_t Java_com_zelk_system_VMRuntime_arrayDataAddress(zelk::Addr array);
int32_t Java_com_zelk_system_VMRuntime_readChar(int32_t address);
void Java_com_zelk_system_VMRuntime_copyChars(int32_t address, zelk::Addr dst, int32_t at, int32_t n);
void Java_com_zelk_system_VMRuntime_terminateByteArray(zelk::Addr b);
void Java_com_zelk_system_VMRuntime_installImageInternTable();
void Java_com_zelk_system_VMRuntime_setDynamicInternTable(zelk::Addr table);
void Java_com_zelk_system_VMRuntime_initStringStatics();
void Java_com_zelk_system_VMRuntime_initScheduler();
void Java_com_zelk_system_VMRuntime_buildNameTables();
int32_t Java_com_zelk_system_VMRuntime_monitorWait(zelk::Addr o, uint32_t low, uint32_t high);
zelk::Addr Java_com_zelk_system_VMRuntime_createThread(zelk::Addr t, zelk::Addr target);
void Java_com_zelk_system_VMRuntime_startThread(zelk::Addr record);
zelk::Addr Java_com_zelk_system_VMRuntime_currentThread();
void Java_com_zelk_system_VMRuntime_yieldThread();
void Java_com_zelk_system_VMRuntime_sleep(uint32_t low, uint32_t high);
void Java_com_zelk_system_VMRuntime_join(zelk::Addr record, uint32_t low, uint32_t high, int32_t nanos);
void Java_com_zelk_system_VMRuntime_interrupt(zelk::Addr record);
int32_t Java_com_zelk_system_VMRuntime_isAlive(zelk::Addr record);
int32_t Java_com_zelk_system_VMRuntime_activeCount();
int32_t Java_com_zelk_system_VMRuntime_threadNumber(zelk::Addr record);
int32_t Java_com_zelk_system_VMRuntime_requestedPriority(zelk::Addr record);
void Java_com_zelk_system_VMRuntime_setRequestedPriority(zelk::Addr record, int32_t priority);
zelk::Addr Java_com_zelk_system_VMRuntime_getThreadContext();
void Java_com_zelk_system_VMRuntime_setThreadContext(zelk::Addr context);
void Java_com_zelk_system_VMRuntime_setThreadPriority(zelk::Addr t, int32_t priority);
void Java_com_zelk_system_VMRuntime_startWithoutYield(zelk::Addr t);
void Java_com_zelk_system_VMRuntime_registerSignalEvent(zelk::Addr e);
void Java_com_zelk_system_VMRuntime_unregisterSignalEvent(zelk::Addr e);
void Java_com_zelk_system_VMRuntime_signalEventsPending();
void Java_com_zelk_system_VMRuntime_wakeVmThread();
void Java_com_zelk_system_VMRuntime_pinNextAllocation();
void Java_com_zelk_system_VMRuntime_placeNextAllocationAsCode();
void Java_com_zelk_system_VMRuntime_setThreadAsynchEvent(zelk::Addr event, zelk::Addr scratch);
zelk::Addr Java_com_zelk_system_VMRuntime_beginAsynchStep();
void Java_com_zelk_system_VMRuntime_runAsynchCleanup(zelk::Addr event);
int32_t Java_com_zelk_system_VMRuntime_asynchScratchSize();
zelk::Addr Java_com_zelk_system_VMRuntime_nativeGetProperty(zelk::Addr key);
int32_t Java_com_zelk_system_VMRuntime_registerTaskEvent(zelk::Addr event);
void Java_com_zelk_system_VMRuntime_unregisterTaskEvent(int32_t registration);
int32_t Java_com_zelk_system_VMRuntime_allowedVmState();
int32_t Java_com_zelk_system_VMRuntime_reportVmState(int32_t state, int32_t argument, int32_t commit);
// Event words (vmnatives_events.cpp).
void Java_com_zelk_system_VMRuntime_registerEventQueue(zelk::Addr q);
void Java_com_zelk_system_VMRuntime_unregisterEventQueue();
int32_t Java_com_zelk_system_VMRuntime_pushIfRegistered(zelk::Addr q, int32_t word);
}
