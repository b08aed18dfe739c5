// Natives of the class library over the VM start and the class registry: class lookup,
// instantiation and type tests behind java.lang.Class, the start and exit natives of the
// runtime's Java door (com.zelk.system.VMRuntime), backtraces and method texts, the lock
// table's extension, the standard streams' statics and the console stream's write. All are
// direct natives: compiled code calls them with the Java arguments in registers.
#include "vmnatives.h"

#include <cstdlib>
#include <cstring>

#include "allocentries.h"
#include "exceptions.h"
#include "linkerrors.h"
#include "methodinfo.h"
#include "monitors.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "nativestrings.h"
#include "threads.h"
#include "vmstart.h"

namespace zelk {

namespace {

/// Throws what a failed class lookup asks for; NotFound is no throw (returns).
void throwLookupFailure(const ClassLookup& r) {
  switch (r.failure) {
    case ClassFailure::None:
    case ClassFailure::NotFound:
      return;
    case ClassFailure::NoClassDef:
      throwKindFromNative(RtException::NoClassDefFound, nullptr);
    case ClassFailure::StoredThrowable:
      if (r.throwable != 0) throwFromNative(r.throwable);
      throwKindFromNative(RtException::NoClassDefFound, nullptr);
    case ClassFailure::ClassFormat:
      throwClassFormatError();
    case ClassFailure::NumbersExhausted:
      throwKindFromNative(RtException::Error, nullptr);
    case ClassFailure::OutOfMemory:
      throwKindFromNative(RtException::OutOfMemory, nullptr);
  }
}

/// Throws NullPointerException for a null reference argument.
void requireObject(Addr o) {
  if (o == 0) throwKindFromNative(RtException::NullPointer, nullptr);
}


}  // namespace

bool extendLockTable(uint32_t n, Addr** table, uint32_t* count) {
  uint32_t grown = *count + n;
  auto* slots = static_cast<Addr*>(std::realloc(*table, grown * sizeof(Addr)));
  if (slots == nullptr) return false;
  std::memset(slots + *count, 0, n * sizeof(Addr));
  *table = slots;
  *count = grown;
  setLockTable(slots, grown);
  return true;
}

}  // namespace zelk

using namespace zelk;

extern "C" {

// ---- java.lang.Class ----

int32_t Java_java_lang_Class_isAssignableFrom(Addr self, Addr other) {
  requireObject(other);
  return isAssignableFrom(self, other) ? 1 : 0;
}

// ---- classes (com.zelk.system.VMRuntime) ----

Addr Java_com_zelk_system_VMRuntime_loadClass(Addr name, int32_t internal) {
  requireObject(name);
  ClassLookup r = classRegistry().loadClass(name, internal != 0);
  if (r.failure == ClassFailure::NoClassDef) {
    // A class whose definition failed: the error names it.
    char text[256];
    StringChars sc = stringChars(name);
    uint32_t n = 0;
    for (int32_t i = 0; i < sc.length && n + 1 < sizeof text; ++i) {
      text[n++] = sc.chars[i] < 128 ? static_cast<char>(sc.chars[i]) : '?';
    }
    text[n] = 0;
    throwKindFromNative(RtException::NoClassDefFound, text);
  }
  throwLookupFailure(r);
  return r.cls;
}

void Java_com_zelk_system_VMRuntime_initializeClass(Addr cls) {
  requireObject(cls);
  Addr e = initializeClass(cls);
  if (e != 0) throwFromNative(e);
}

Addr Java_com_zelk_system_VMRuntime_allocateObject(Addr cls) {
  requireObject(cls);
  VmStatus st;
  Addr o = vmCore().objects.allocateObject(cls, &st);
  if (o == 0) throwStatus(st);
  return o;
}

void Java_com_zelk_system_VMRuntime_callObjectFunction(int32_t address, Addr argument) {
  callJava(static_cast<Addr>(address), argument);
}

Addr Java_com_zelk_system_VMRuntime_callerClass() {
  // The native's Java caller is the frame in the current record; its own caller's return
  // address lies in that frame.
  FrameCursor c = cursorFromRecord();
  if (c.fp == 0) return 0;
  Addr pc = loadWord(c.fp + layout::FRAME_RETURN) - 4;
  MethodInfo* m = methodForPc(pc);
  return m != nullptr ? m->declaringClass : 0;
}

// ---- start, exit and the runtime's tables ----

Addr Java_com_zelk_system_VMRuntime_staticInitializers() {
  Addr list = vmCore().image.staticInitializerList();
  int32_t n = 0;
  while (list != 0 && loadWord(list + 4 * static_cast<uint32_t>(n)) != 0) ++n;
  Addr a = Zelk_NewIntArray(n);
  list = vmCore().image.staticInitializerList();
  for (int32_t i = 0; i < n; ++i) storeWord(a + layout::ARRAY_DATA + 4 * i, loadWord(list + 4 * i));
  return a;
}

void Java_com_zelk_system_VMRuntime_callFunction(int32_t address, int32_t argument) {
  callJava(static_cast<Addr>(address), static_cast<Addr>(argument));
}

int32_t Java_com_zelk_system_VMRuntime_startMethod() { return static_cast<int32_t>(startMethod()); }

void Java_com_zelk_system_VMRuntime_setTraceExceptions(int32_t on) { setThrowDebugging(on != 0); }

void Java_com_zelk_system_VMRuntime_requestVmExit(int32_t code) { requestExit(code); }

int32_t Java_com_zelk_system_VMRuntime_vmExitCode() { return vmExitCode(); }

int32_t Java_com_zelk_system_VMRuntime_imageLockCount() {
  return static_cast<int32_t>(vmCore().image.imageLockCount());
}

void Java_com_zelk_system_VMRuntime_extendLockTable(int32_t n) {
  if (n < 0) throwKindFromNative(RtException::IllegalArgument, nullptr);
  if (!extendRuntimeLockTable(static_cast<uint32_t>(n))) throwKindFromNative(RtException::OutOfMemory, nullptr);
}

void Java_com_zelk_system_VMRuntime_fatalError(Addr message, Addr) {
  char text[1024] = "fatal error";
  if (message != 0) encodeLatin1(javaStringChars(message), javaStringLength(message), text, sizeof text);
  fatalError(text);
}

void Java_com_zelk_system_VMRuntime_setSystemOut(Addr stream) {
  Addr field = staticFieldOf("java.lang.System", "out");
  if (field != 0) storeWord(field, stream);
}

void Java_com_zelk_system_VMRuntime_setSystemErr(Addr stream) {
  Addr field = staticFieldOf("java.lang.System", "err");
  if (field != 0) storeWord(field, stream);
}

Addr Java_com_zelk_system_VMRuntime_getSystemPropertyTable(Addr key) {
  requireObject(key);
  return getSystemPropertyTable(vmCore().image.parameters().propertyTable, key);
}

// ---- copies between tasks ----

Addr Java_com_zelk_system_VMRuntime_deepCopy(Addr value) {
  VmStatus st;
  Addr copy = vmCore().objects.deepCopy(value, &st);
  if (!st.ok()) throwStatus(st);
  return copy;
}

// ---- upcall events ----

void Zelk_DispatchUpcall(int32_t target, int32_t kind, int32_t subtype, void* args) {
  // The target travels with the event but does not route it: the kind names the listeners.
  static_cast<void>(target);
  if (!javaRunning()) return;
  Addr post = staticMethodOf("com.zelk.system.TaskRequestBroker", "dispatchUpcall");
  if (post == 0) return;
  const uint32_t arguments[4] = {static_cast<uint32_t>(kind), static_cast<uint32_t>(subtype),
                                 addrOf(args), 0};
  // What the broker throws (a full request ring, no memory for the copies) drops the event.
  callJavaCatching(post, arguments, nullptr);
}

// ---- backtraces ----

int32_t Java_com_zelk_system_VMRuntime_backtraceEntry(Addr throwable, int32_t n) {
  requireObject(throwable);
  return n < 0 ? 0 : static_cast<int32_t>(backtraceEntry(throwable, n));
}

Addr Java_com_zelk_system_VMRuntime_textForPc(int32_t pc) {
  char text[512];
  if (!textForPc(static_cast<Addr>(pc), text, sizeof text)) return 0;
  return Zelk_NewStringUTF(text);
}

// ---- the console streams ----

void Java_com_zelk_io_ConsoleOutputStream_write(Addr, int32_t b) {
  consoleLine().writeByte(static_cast<uint8_t>(b));
}

void Java_com_zelk_io_ConsoleErrorStream_write(Addr, int32_t b) {
  errorConsoleLine().writeByte(static_cast<uint8_t>(b));
}

}  // extern "C"
