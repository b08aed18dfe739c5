// Natives of the class library over the VM start and the class registry (direct natives:
// compiled code passes the Java arguments in registers, the receiver first). Their names
// are the symbols the image builder's table of native functions binds.
#pragma once

#include <cstdint>

#include "vmword.h"

namespace zelk {
/// Makes the lock table n slots longer with the old slots kept (code images of installed
/// suites need slots for their objects); false when out of memory.
bool extendLockTable(uint32_t n, Addr** table, uint32_t* count);
/// extendLockTable on the running Java side's table.
bool extendRuntimeLockTable(uint32_t n);
/// The running Java side's lock table size.
uint32_t runtimeLockCount();
}  // namespace zelk

extern "C" {
int32_t Java_java_lang_Class_isAssignableFrom(zelk::Addr self, zelk::Addr other);
zelk::Addr Java_com_zelk_system_VMRuntime_loadClass(zelk::Addr name, int32_t internal);
void Java_com_zelk_system_VMRuntime_initializeClass(zelk::Addr cls);
zelk::Addr Java_com_zelk_system_VMRuntime_allocateObject(zelk::Addr cls);
void Java_com_zelk_system_VMRuntime_callObjectFunction(int32_t address, zelk::Addr argument);
zelk::Addr Java_com_zelk_system_VMRuntime_callerClass();
zelk::Addr Java_com_zelk_system_VMRuntime_staticInitializers();
void Java_com_zelk_system_VMRuntime_callFunction(int32_t address, int32_t argument);
int32_t Java_com_zelk_system_VMRuntime_startMethod();
void Java_com_zelk_system_VMRuntime_setTraceExceptions(int32_t on);
void Java_com_zelk_system_VMRuntime_requestVmExit(int32_t code);
int32_t Java_com_zelk_system_VMRuntime_vmExitCode();
int32_t Java_com_zelk_system_VMRuntime_imageLockCount();
void Java_com_zelk_system_VMRuntime_extendLockTable(int32_t n);
void Java_com_zelk_system_VMRuntime_fatalError(zelk::Addr message, zelk::Addr object);
void Java_com_zelk_system_VMRuntime_setSystemOut(zelk::Addr stream);
void Java_com_zelk_system_VMRuntime_setSystemErr(zelk::Addr stream);
zelk::Addr Java_com_zelk_system_VMRuntime_getSystemPropertyTable(zelk::Addr key);
int32_t Java_com_zelk_system_VMRuntime_backtraceEntry(zelk::Addr throwable, int32_t n);
zelk::Addr Java_com_zelk_system_VMRuntime_textForPc(int32_t pc);
void Java_com_zelk_io_ConsoleOutputStream_write(zelk::Addr self, int32_t b);
void Java_com_zelk_io_ConsoleErrorStream_write(zelk::Addr self, int32_t b);
zelk::Addr Java_com_zelk_system_VMRuntime_deepCopy(zelk::Addr value);
/// Delivers one upcall event (VM thread) to every Java handler registered under kind with the
/// request broker, as (kind, 0, subtype, args); dropped when Java does not run, when no
/// broker was made yet, or when the broker throws.
void Zelk_DispatchUpcall(int32_t target, int32_t kind, int32_t subtype, void* args);
}
