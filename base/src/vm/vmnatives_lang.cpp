// Natives of the class library over the runtime core, beside those of vmnatives.cpp: objects
// (identity hash, class, monitors' wait and notify, references), arrays and the clock of
// java.lang.System, the float and double bit views, and the objects, interning, thread,
// signal-event and VM-state doors of com.zelk.system.VMRuntime. All are direct natives:
// compiled code passes the Java argument words in r0-r3 and then on the stack, one word
// after the other; a long argument is two consecutive words (low word first) with no
// alignment to an even register, so such natives take the two halves as separate words.
#include "vmnatives_lang.h"

#include <cstring>
#include <ctime>

#include "allocentries.h"
#include "exceptions.h"
#include "finalizers.h"
#include "monitors.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "signalevents.h"
#include "threads.h"
#include "vmnatives.h"
#include "vmstart.h"
#include "zelk_asynch.h"

namespace zelk {

namespace {

NativePropertyLookup g_propertyLookup = nullptr;
VmStatePort g_statePort{};
volatile int32_t* g_requestedStateWord = nullptr;  // while a task event is registered
int32_t g_committedState = 0;  // the state of the last committed report

/// Whether o never moves: an image object, or a heap object that is immovable or pinned.
bool neverMoves(Addr o) {
  if (!vmCore().heap.inHeap(o)) return true;
  uint32_t s = loadWord(o + layout::OBJ_STATUS);
  return (s & status::kImmovable) != 0 || status::pinCount(s) != 0;
}

/// The AsynchContext inside a SignalEvent.
AsynchContext* asynchContextOf(Addr event) {
  return ptr<AsynchContext>(event + static_cast<Addr>(kSignalEventAsynchOffset));
}

/// Throws NullPointerException for a null reference argument.
void requireNonNull(Addr o) {
  if (o == 0) throwKindFromNative(RtException::NullPointer, nullptr);
}

/// Throws the exception kind a core operation answered (Count means none).
void throwUnlessNone(RtException e) {
  if (e != RtException::Count) throwKindFromNative(e, nullptr);
}

/// A Java long from its two argument words.
int64_t longOf(uint32_t low, uint32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

/// The thread record behind a record argument; NullPointerException for null.
ThreadRecord* recordOf(Addr record) {
  requireNonNull(record);
  return ptr<ThreadRecord>(record);
}

/// The offset of an instance field of an image class, or 0 when there is none.
uint32_t instanceFieldOffset(const char* className, const char* fieldName) {
  Addr cls = classRegistry().findImageClass(className);
  uint16_t key = vmCore().fieldNames.intern(reinterpret_cast<const uint8_t*>(fieldName),
                                            static_cast<uint32_t>(std::strlen(fieldName)), false);
  if (cls == 0 || key == 0) return 0;
  ClassDescriptor& d = *ptr<ClassDescriptor>(cls);
  MemberEntry* f = d.members() + d.methodCount();
  for (uint32_t i = 0; i < d.fieldCount(); ++i) {
    if ((f[i].flags & member::kStatic) == 0 && (f[i].keys & 0xffff) == key) return f[i].value;
  }
  return 0;
}


/// The thread record of a java.lang.Thread (its record field); NullPointerException when none.
ThreadRecord* recordOfThread(Addr thread) {
  requireNonNull(thread);
  uint32_t off = instanceFieldOffset("java.lang.Thread", "record");
  if (off == 0) throwKindFromNative(RtException::Error, "Thread has no record field");
  return recordOf(loadWord(thread + off));
}

/// The array's length; NullPointerException for null.
int32_t arrayLength(Addr a) {
  requireNonNull(a);
  return ptr<ArrayHeader>(a)->length;
}

/// True when the object is an array.
bool isArray(Addr o) { return dispatch::isArraySize(dispatch::sizeWord(loadWord(o))); }

/// log2 of the element size of an array.
uint32_t elementShift(Addr a) { return dispatch::sizeWord(loadWord(a)) & arraysize::kShiftMask; }

/// True when the array holds references.
bool holdsReferences(Addr a) {
  return (dispatch::sizeWord(loadWord(a)) & arraysize::kReferenceElements) != 0;
}

/// Throws ArrayIndexOutOfBoundsException unless [at, at + n) lies within length.
void requireRange(int32_t at, int32_t n, int32_t length) {
  if (at < 0 || n < 0 || at > length - n) throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
}

}  // namespace

void setNativePropertyLookup(NativePropertyLookup lookup) { g_propertyLookup = lookup; }

void setVmStatePort(const VmStatePort& port) {
  g_statePort = port;
  g_requestedStateWord = nullptr;
  g_committedState = 0;
}

}  // namespace zelk

using namespace zelk;

extern "C" {

// ---- java.lang.Object ----

Addr Java_java_lang_Object_getClass(Addr self) { return classOfObject(self); }

int32_t Java_java_lang_Object_hashCode(Addr self) { return vmCore().objects.identityHash(self); }

void Java_java_lang_Object_notify(Addr self) { throwUnlessNone(objectNotify(self)); }

void Java_java_lang_Object_notifyAll(Addr self) { throwUnlessNone(objectNotifyAll(self)); }

void Java_java_lang_Object_wait(Addr self, uint32_t msLow, uint32_t msHigh, int32_t nanos) {
  throwUnlessNone(objectWait(self, longOf(msLow, msHigh), nanos));
}

// ---- java.lang.ref.Reference ----

void Java_java_lang_ref_Reference_link(Addr self, Addr referent) {
  vmCore().objects.linkReference(self, referent);
}

// ---- java.lang.Float and java.lang.Double ----

int32_t Java_java_lang_Float_floatToRawBits(int32_t bits) { return bits; }

int32_t Java_java_lang_Float_rawBitsToFloat(int32_t bits) { return bits; }

int64_t Java_java_lang_Double_doubleToRawBits(uint32_t low, uint32_t high) { return longOf(low, high); }

int64_t Java_java_lang_Double_rawBitsToDouble(uint32_t low, uint32_t high) { return longOf(low, high); }

// ---- java.lang.System ----

int64_t Java_java_lang_System_currentTimeMillis() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void Java_java_lang_System_arraycopy(Addr src, int32_t srcPos, Addr dst, int32_t dstPos, int32_t length) {
  requireNonNull(src);
  requireNonNull(dst);
  if (!isArray(src) || !isArray(dst)) throwKindFromNative(RtException::ArrayStore, nullptr);
  Addr srcClass = classOfObject(src);
  Addr dstClass = classOfObject(dst);
  bool refs = holdsReferences(src);
  if (refs != holdsReferences(dst) || (!refs && srcClass != dstClass)) {
    throwKindFromNative(RtException::ArrayStore, nullptr);
  }
  requireRange(srcPos, length, arrayLength(src));
  requireRange(dstPos, length, arrayLength(dst));
  if (length == 0) return;
  uint32_t shift = elementShift(src);
  Addr from = src + layout::ARRAY_DATA + (static_cast<uint32_t>(srcPos) << shift);
  Addr to = dst + layout::ARRAY_DATA + (static_cast<uint32_t>(dstPos) << shift);
  if (!refs || isAssignableFrom(dstClass, srcClass)) {
    std::memmove(ptr<void>(to), ptr<void>(from), static_cast<uint32_t>(length) << shift);
    return;
  }
  // Narrower destination: element by element, each with the store check; the elements
  // before a failing one stay copied.
  for (int32_t i = 0; i < length; ++i) {
    Addr v = loadWord(from + 4 * static_cast<uint32_t>(i));
    VmStatus st;
    if (!checkArrayStore(dst, dstPos + i, v, &st)) throwKindFromNative(RtException::ArrayStore, nullptr);
    storeWord(to + 4 * static_cast<uint32_t>(i), v);
  }
}

// ---- objects (com.zelk.system.VMRuntime) ----

int32_t Java_com_zelk_system_VMRuntime_identityHash(Addr o) {
  return o == 0 ? 0 : vmCore().objects.identityHash(o);
}

Addr Java_com_zelk_system_VMRuntime_internString(Addr s, int32_t add) {
  requireNonNull(s);
  VmStatus st;
  Addr r = vmCore().objects.internString(s, add != 0, &st);
  if (r == 0 && st.kind != ThrowKind::None) throwStatus(st);
  return r;
}

void Java_com_zelk_system_VMRuntime_collect() {
  Zelk_CollectGarbage(0);
  // The finalizers this collection queued run on the VM thread before the caller goes on
  // (unless one of them waits for something the caller must do first). A VM thread already
  // inside a finalizer, perhaps waiting, is left alone: it finds the new ones itself.
  if (finalizersPending(vmCore().heap) && currentThread() != vmThread() && !finalizersRunning()) {
    wakeVmThread();
  }
}

void Java_com_zelk_system_VMRuntime_collectGarbageIfLow(int32_t percent) {
  Zelk_CollectGarbageIfLow(percent);
  // as collect: the finalizers queued run on the VM thread before the caller goes on
  if (finalizersPending(vmCore().heap) && currentThread() != vmThread() && !finalizersRunning()) {
    wakeVmThread();
  }
}

int32_t Java_com_zelk_system_VMRuntime_heapCeiling() { return static_cast<int32_t>(heapCeiling()); }

int32_t Java_com_zelk_system_VMRuntime_setHeapCeiling(int32_t bytes) {
  if (bytes < 0) throwKindFromNative(RtException::IllegalArgument, nullptr);
  return static_cast<int32_t>(setHeapCeiling(static_cast<uint32_t>(bytes)));
}

void Java_com_zelk_system_VMRuntime_releaseEmptyHeapChunks() { Zelk_CollectGarbage(2); }

int64_t Java_com_zelk_system_VMRuntime_freeMemory() { return vmCore().heap.freeBytes(); }

int64_t Java_com_zelk_system_VMRuntime_totalMemory() { return vmCore().heap.totalBytes(); }

Addr Java_com_zelk_system_VMRuntime_resizeArray(Addr a, int32_t n) {
  int32_t length = arrayLength(a);
  if (n < 0 || n > length) throwKindFromNative(RtException::IllegalArgument, nullptr);
  VmStatus st;
  Addr r = vmCore().objects.resizeArray(a, n, &st);
  if (r == 0) throwStatus(st);
  return r;
}

Addr Java_com_zelk_system_VMRuntime_pin(Addr o) {
  requireNonNull(o);
  if (!vmCore().heap.inHeap(o)) return o;  // image objects never move
  VmStatus st;
  if (!vmCore().heap.pinObject(o, &st)) throwStatus(st);
  return o;
}

int32_t Java_com_zelk_system_VMRuntime_arrayDataAddress(Addr array) {
  requireNonNull(array);
  if (!isArray(array)) throwKindFromNative(RtException::IllegalArgument, nullptr);
  return static_cast<int32_t>(array + layout::ARRAY_DATA);
}

int32_t Java_com_zelk_system_VMRuntime_readChar(int32_t address) {
  return static_cast<uint16_t>(loadHalf(static_cast<Addr>(address)));
}

void Java_com_zelk_system_VMRuntime_copyChars(int32_t address, Addr dst, int32_t at, int32_t n) {
  requireRange(at, n, arrayLength(dst));
  std::memcpy(ptr<void>(dst + layout::ARRAY_DATA + 2 * static_cast<uint32_t>(at)),
              ptr<void>(static_cast<Addr>(address)), 2 * static_cast<uint32_t>(n));
}

void Java_com_zelk_system_VMRuntime_terminateByteArray(Addr b) {
  int32_t n = arrayLength(b);
  uint32_t used = layout::ARRAY_HEADER_SIZE + static_cast<uint32_t>(n);
  if (used < blockSizeFor(objectSize(b))) storeByte(b + used, 0);
}

void Java_com_zelk_system_VMRuntime_installImageInternTable() {
  // The start installed the image's table; only its shape is checked here.
  Addr table = vmCore().image.romInternTable();
  Addr stringArray = classRegistry().findImageClass("[Ljava.lang.String;");
  if (table == 0 || stringArray == 0 || classOfObject(table) != stringArray) {
    fatalError("the class image's intern table is not a String array");
  }
}

void Java_com_zelk_system_VMRuntime_setDynamicInternTable(Addr table) {
  requireNonNull(table);
  Addr stringArray = classRegistry().findImageClass("[Ljava.lang.String;");
  Addr old = vmCore().heap.roots().dynamicInternTable;
  if (classOfObject(table) != stringArray ||
      (old != 0 && arrayLength(old) != arrayLength(table))) {
    throwKindFromNative(RtException::IllegalArgument, nullptr);
  }
  if (old == table) return;
  // Strings interned before the switch stay interned: their bucket chains move over.
  for (int32_t i = 0; old != 0 && i < arrayLength(old); ++i) {
    Addr slot = table + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i);
    if (loadWord(slot) == 0) storeWord(slot, loadWord(old + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i)));
  }
  vmCore().heap.roots().dynamicInternTable = table;
}

void Java_com_zelk_system_VMRuntime_initStringStatics() {
  Addr code = staticMethodOf("java.lang.String", "initStatics");
  if (code == 0) throwKindFromNative(RtException::Error, "String has no initStatics");
  callJava(code, 0);
}

void Java_com_zelk_system_VMRuntime_initScheduler() {
  // The start sets the scheduler up before any Java code runs; a second set-up would drop
  // every thread, so the call only confirms that it exists.
  if (vmThread() == nullptr) fatalError("the scheduler is not set up");
}

void Java_com_zelk_system_VMRuntime_buildNameTables() {
  // Built by the start over the image's tables before any Java code runs; every image has
  // constructors, so their name must be known.
  const char* init = "<init>";
  if (vmCore().methodNames.intern(reinterpret_cast<const uint8_t*>(init), 6, false) == 0) {
    fatalError("the name tables are not built");
  }
}

// ---- monitors and threads ----

int32_t Java_com_zelk_system_VMRuntime_monitorWait(Addr o, uint32_t low, uint32_t high) {
  requireNonNull(o);
  int64_t micros = longOf(low, high);
  if (micros < 0) throwKindFromNative(RtException::IllegalArgument, nullptr);
  RtException e = objectWait(o, micros / 1000, static_cast<int32_t>(micros % 1000) * 1000);
  if (e == RtException::Interrupted) return 1;
  throwUnlessNone(e);
  return 0;
}

Addr Java_com_zelk_system_VMRuntime_createThread(Addr t, Addr target) {
  requireNonNull(t);
  ThreadRecord* r = createThread(t, target != 0 ? target : t, nullptr);
  if (r == nullptr && registeredThreadCount() == kThreadTableCapacity) {
    // Threads never started whose Thread objects were dropped hold their slots until a
    // marking finds them unreached: the limit is on threads alive or reachable.
    Heap& heap = vmCore().heap;
    Addr threadSlot = heap.pushLocalRoot(t);
    Addr targetSlot = heap.pushLocalRoot(target);
    Zelk_CollectGarbage(0);
    t = loadWord(threadSlot);
    target = loadWord(targetSlot);
    heap.popLocalRoots(2);
    r = createThread(t, target != 0 ? target : t, nullptr);
  }
  if (r == nullptr) throwKindFromNative(RtException::Error, "too many threads");
  return addrOf(r);
}

void Java_com_zelk_system_VMRuntime_startThread(Addr record) { throwUnlessNone(startThread(recordOf(record))); }

Addr Java_com_zelk_system_VMRuntime_currentThread() {
  ThreadRecord* t = currentThread();
  return t != nullptr ? t->javaThread : 0;
}

void Java_com_zelk_system_VMRuntime_yieldThread() { yieldCurrent(); }

void Java_com_zelk_system_VMRuntime_sleep(uint32_t low, uint32_t high) {
  throwUnlessNone(sleepMillis(longOf(low, high)));
}

void Java_com_zelk_system_VMRuntime_join(Addr record, uint32_t low, uint32_t high, int32_t nanos) {
  throwUnlessNone(joinMillis(recordOf(record), longOf(low, high), nanos));
}

void Java_com_zelk_system_VMRuntime_interrupt(Addr record) { interruptThread(recordOf(record)); }

int32_t Java_com_zelk_system_VMRuntime_isAlive(Addr record) { return isAlive(recordOf(record)) ? 1 : 0; }

int32_t Java_com_zelk_system_VMRuntime_activeCount() { return activeCount(); }

int32_t Java_com_zelk_system_VMRuntime_threadNumber(Addr record) { return recordOf(record)->threadNumber; }

int32_t Java_com_zelk_system_VMRuntime_requestedPriority(Addr record) {
  return recordOf(record)->requestedPriority;
}

void Java_com_zelk_system_VMRuntime_setRequestedPriority(Addr record, int32_t priority) {
  if (priority < 1 || priority > 10) throwKindFromNative(RtException::IllegalArgument, nullptr);
  recordOf(record)->requestedPriority = priority;
}

Addr Java_com_zelk_system_VMRuntime_getThreadContext() { return getThreadContext(); }

void Java_com_zelk_system_VMRuntime_setThreadContext(Addr context) { setThreadContext(context); }

void Java_com_zelk_system_VMRuntime_setThreadPriority(Addr t, int32_t priority) {
  if (priority < 1 || priority > 10) throwKindFromNative(RtException::IllegalArgument, nullptr);
  ThreadRecord* r = recordOfThread(t);
  setThreadPriority(r, priority);
  r->requestedPriority = priority;
  yieldCurrent();
}

void Java_com_zelk_system_VMRuntime_startWithoutYield(Addr t) {
  ThreadRecord* r = recordOfThread(t);
  throwUnlessNone(startThread(r));
  taskThreadStarted(r);
}

// ---- signal events and the VM thread ----

void Java_com_zelk_system_VMRuntime_registerSignalEvent(Addr e) {
  requireNonNull(e);
  registerSignalEvent(ptr<SignalEvent>(e));
}

void Java_com_zelk_system_VMRuntime_unregisterSignalEvent(Addr e) {
  requireNonNull(e);
  unregisterSignalEvent(ptr<SignalEvent>(e));
}

void Java_com_zelk_system_VMRuntime_signalEventsPending() { raiseSignalEventsPending(); }

void Java_com_zelk_system_VMRuntime_wakeVmThread() { wakeVmThread(); }

// ---- blocking natives: the thread's asynch event ----

void Java_com_zelk_system_VMRuntime_pinNextAllocation() { vmCore().heap.pinNextAllocation(); }
void Java_com_zelk_system_VMRuntime_placeNextAllocationAsCode() { vmCore().heap.placeNextAllocationAsCode(); }

void Java_com_zelk_system_VMRuntime_setThreadAsynchEvent(Addr event, Addr scratch) {
  requireNonNull(event);
  requireNonNull(scratch);
  // Producers on other OS threads write into the event's context and natives into the
  // scratch data: both must stay where they are.
  if (!neverMoves(event) || !neverMoves(scratch) || !isArray(scratch) ||
      arrayLength(scratch) < Zelk_asynchScratchSize()) {
    throwKindFromNative(RtException::IllegalArgument, nullptr);
  }
  asynchContextOf(event)->scratch = scratch;
  setCurrentAsynchEvent(event);
}

Addr Java_com_zelk_system_VMRuntime_beginAsynchStep() {
  Zelk_clearWaitContext();
  return addrOf(currentAsynchEvent());
}

void Java_com_zelk_system_VMRuntime_runAsynchCleanup(Addr event) {
  requireNonNull(event);
  Zelk_runAsynchCleanup(ptr<void>(event));
}

int32_t Java_com_zelk_system_VMRuntime_asynchScratchSize() { return Zelk_asynchScratchSize(); }

// ---- properties ----

Addr Java_com_zelk_system_VMRuntime_nativeGetProperty(Addr key) {
  requireNonNull(key);
  if (g_propertyLookup == nullptr) return 0;
  return g_propertyLookup(javaStringChars(key), javaStringLength(key));
}

// ---- the task's VM state ----

int32_t Java_com_zelk_system_VMRuntime_registerTaskEvent(Addr event) {
  requireNonNull(event);
  if (g_statePort.setListener == nullptr) return 0;
  // The event is pinned by its task: the native side signals it from other threads.
  g_requestedStateWord = g_statePort.setListener(ptr<void>(event));
  return g_requestedStateWord != nullptr ? 1 : 0;
}

void Java_com_zelk_system_VMRuntime_unregisterTaskEvent(int32_t registration) {
  if (registration == 0 || g_statePort.setListener == nullptr) return;
  g_statePort.setListener(nullptr);
  g_requestedStateWord = nullptr;
}

int32_t Java_com_zelk_system_VMRuntime_allowedVmState() {
  if (g_requestedStateWord == nullptr) return -1;
  return __atomic_load_n(g_requestedStateWord, __ATOMIC_ACQUIRE);
}

int32_t Java_com_zelk_system_VMRuntime_reportVmState(int32_t state, int32_t argument, int32_t commit) {
  // A request (commit 0) leaves the current state; only an entered state becomes it.
  int32_t old = g_committedState;
  if (commit != 0) g_committedState = state;
  if (g_statePort.report == nullptr) return 0;
  return g_statePort.report(0, 0, commit != 0 ? 1 : 0, old, state, argument) != 0 ? 1 : 0;
}

}  // extern "C"
