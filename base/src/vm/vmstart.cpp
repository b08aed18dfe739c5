// The VM start and end: the start order, the runtime services over the heap and the class
// image, the main task's thread, exit requests, and the native-callable entries over the
// heap and the classes.
#include "vmstart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "allocentries.h"
#include "exceptions.h"
#include "faulttraps.h"
#include "finalizers.h"
#include "heapreport.h"
#include "kni.h"
#include "lowmemory.h"
#include "methodinfo.h"
#include "monitors.h"
#include "nativebridge.h"
#include "nativestrings.h"
#include "schedulerroots.h"
#include "signalevents.h"
#include "vmnatives.h"
#include "threads.h"
#include "zelk_slice.h"

namespace zelk {

namespace {

// Room for Java code on the VM thread's own stack below the start's frame.
constexpr uint32_t kVmJavaStackRoom = 256 * 1024;
// Exit codes of a start that found no start method, and of a start that could not bring the
// runtime up (never codes that restart the Java side).
constexpr int32_t kNoStartMethodExit = -1;
constexpr int32_t kStartFailedExit = -2;

// Chunks of the heap: the port's initial area, then read-write-execute blocks of low memory.
class PortChunkSource : public ChunkSource {
 public:
  Addr obtain(uint32_t size, uint32_t* got) override;
  void release(Addr block, uint32_t size) override;
  VmPortServices* port = nullptr;
  Addr initial = 0;
  std::vector<Addr> native;  // blocks that natives lent (Zelk_AddHeapChunk): never unmapped
  uint32_t limit = 0;        // most bytes of heap held at once (0 until the initial area sets it)
  uint32_t held = 0;         // bytes of the initial area and the blocks mapped here
};

// The collector's roots: the scheduler's, and the start arguments.
class StartRoots : public RootProvider {
 public:
  void enumerate(RootVisitor& v) override;
  void releaseUnreached(const MarkQuery& q) override { scheduler.releaseUnreached(q); }
  void enumerateOwnerSlots(RootVisitor& v) override { scheduler.enumerateOwnerSlots(v); }
  SchedulerRoots scheduler;
};

// The DispatchTable of the main task's thread object, with its lower part: an empty
// reference-field list at V-22, no ancestors, the instance size; then the class word, no
// interface blocks and the four slots up to run (slot 3).
struct TaskThreadTable {
  uint16_t pad;
  int16_t refListEnd;  // V - 22
  Addr ancestors[4];   // V - 20 .. V - 8
  uint32_t size;       // V - 4
  Addr cls;            // V
  Addr interfaces;
  Addr slots[4];
};
// Offset of a field from the table's address V.
constexpr int32_t fromV(size_t offset) {
  return static_cast<int32_t>(offset) - static_cast<int32_t>(offsetof(TaskThreadTable, cls));
}
static_assert(fromV(offsetof(TaskThreadTable, refListEnd)) == layout::DT_REF_FIELDS, "reference list");
static_assert(fromV(offsetof(TaskThreadTable, size)) == layout::DT_SIZE_WORD, "size word");
static_assert(fromV(offsetof(TaskThreadTable, slots)) == layout::DT_SLOTS, "slots");
static_assert(layout::DT_THREAD_RUN_SLOT < 4, "the task thread table reaches the run slot");

// The array classes the allocation entries make, by element kind, and their names.
enum ArrayKind : int { kBooleanArray, kByteArray, kCharArray, kShortArray, kIntArray, kLongArray, kObjectArray, kArrayKinds };
constexpr const char* kArrayClassNames[kArrayKinds] = {"[Z", "[B", "[C", "[S", "[I", "[J", "[Ljava.lang.Object;"};

// A static method found by name, kept so that the next look-up of that name costs no search.
struct MethodMemo {
  std::string className, methodName;
  Addr code;
};
// Most methods kept: the runtime looks up a handful by name.
constexpr size_t kMethodMemoLimit = 32;

struct StartState {
  const StartImage* image = nullptr;
  VmPortServices port{};
  RtServices saved{};
  PortChunkSource source;
  StartRoots roots;
  ClassRegistry registry;
  ConsoleLine console;       // System.out
  ConsoleLine errorConsole;  // System.err and the runtime's own reports
  Addr* lockTable = nullptr;
  uint32_t lockCount = 0;
  Addr args = 0;  // the String[] of the start arguments (a root)
  Addr startMethod = 0;
  uint32_t nextInitializer = 0;
  bool stringStaticsHanded = false;
  bool startMethodHanded = false;
  bool running = false;
  bool servicesInstalled = false;
  bool collecting = false;
  int32_t exitCode = 0;
  uint32_t messageOffset = 0;  // Throwable's detail message field, 0 when unknown
  Addr exceptionClasses[static_cast<int>(RtException::Count)] = {};  // by kind, from the image
  ThreadRecord* mainThread = nullptr;
  bool creatingTask = false;  // Task.create runs: the thread it starts is the main thread
  uint32_t gcStress = 0;      // a forced collection before every n-th allocation (0 = off)
  uint32_t heapLimit = 0;     // most bytes of heap a run may hold (0 = as much as it gets)
  bool backtraces = false;  // the scheduler is up: new Throwables get their backtrace
  Addr arrayClasses[kArrayKinds] = {};  // resolved once the image's classes are attached
  Addr eventQueueClass = 0;             // com.zelk.system.NativeEventQueue, resolved with them
  std::vector<MethodMemo> methods;      // static methods found by name in this image
};

// Fills the backtrace of every Throwable the object space allocates, from the Java code that
// entered the runtime (the allocation site of `new`, or the Java caller of a native).
class StartObjectHooks : public ObjectHooks {
 public:
  void fillBacktrace(Addr throwable) override;
};

VmCore g_core;
StartState g;
StartObjectHooks g_objectHooks;
ClassDescriptor g_taskThreadClass;
TaskThreadTable g_taskThreadTable;
ObjectHeader g_taskThreadObject;

Addr PortChunkSource::obtain(uint32_t size, uint32_t* got) {
  if (size == 0) {
    void* base = nullptr;
    int32_t n = 0;
    if (port->getHeapArea) port->getHeapArea(&base, &n);
    initial = addrOf(base);
    *got = base != nullptr && n > 0 ? static_cast<uint32_t>(n) : 0;
    // Under a limit only its first bytes are used (the port takes the whole area back).
    if (limit != 0 && *got > limit) *got = limit;
    // Without a test setting the heap holds at most the heap size, the area the port gave:
    // a run that fills it gets OutOfMemoryError instead of growing without end.
    if (limit == 0) limit = *got;
    held += *got;
    return *got != 0 ? initial : 0;
  }
  // The initial area counts towards the limit as well: a run with a limit never holds more
  // heap than it names, so running out of heap can be brought about on purpose.
  if (limit != 0 && (size > limit || held > limit - size)) {
    *got = 0;
    return 0;
  }
  Addr block = lowMemoryMap(size);
  *got = block != 0 ? size : 0;
  held += *got;
  return block;
}

void PortChunkSource::release(Addr block, uint32_t size) {
  auto lent = std::find(native.begin(), native.end(), block);
  if (lent != native.end()) {
    native.erase(lent);  // the native that lent it takes it back
  } else if (block == initial) {
    if (port->releaseHeapArea) port->releaseHeapArea(ptr<void>(block));
    initial = 0;
    held -= size < held ? size : held;
  } else {
    lowMemoryUnmap(block, size);
    held -= size < held ? size : held;
  }
}

void StartObjectHooks::fillBacktrace(Addr throwable) {
  if (!g.backtraces || Zelk_currentRecord == 0) return;
  FrameCursor c = cursorFromRecord();
  if (c.pc + 4 == 0) return;  // no Java code below: the VM thread's own record
  ::zelk::fillBacktrace(throwable, c.pc, c.fp);
}

void StartRoots::enumerate(RootVisitor& v) {
  scheduler.enumerate(v);
  v.slot(addrOf(&g.args));
}

/// Writes a text to the port's debug output.
void debugText(const char* text) {
  if (g.port.debugOutput) g.port.debugOutput(text);
  else g.saved.debugOutput(text);
}

/// True for classes of the image and classes defined on the device (not the defaults).
bool isRegisteredClass(Addr cls) {
  return cls != 0 && g.registry.classForNumber(classNumberOf(cls)) == cls;
}

/// A new heap String of modified UTF-8 text, or 0.
Addr newStringUtf(const char* text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  int32_t n = terminatedLength(text);
  Addr s = rtServices().newString(countModifiedUtf8(bytes, n));
  if (s == 0) return 0;
  decodeModifiedUtf8(bytes, n, const_cast<uint16_t*>(stringChars(s).chars), false);
  return s;
}

// ---- runtime services over the heap and the image (defaults for what the image lacks) ----

Addr svcNewString(int32_t length) {
  KnownClasses& k = g_core.objects.known();
  if (k.string == 0 || k.charArray == 0) return g.saved.newString(length);
  Heap& heap = g_core.heap;
  VmStatus st;
  Addr chars = g_core.objects.allocateArray(length, k.charArray, &st);
  if (chars == 0) return 0;
  Addr slot = heap.pushLocalRoot(chars);
  Addr s = g_core.objects.allocateObject(k.string, &st);
  chars = loadWord(slot);
  heap.popLocalRoots(1);
  if (s == 0) return 0;
  StringObject& so = *ptr<StringObject>(s);
  so.value = chars;
  so.offset = layout::ARRAY_DATA;
  so.length = length;
  return s;
}

/// Marks a record made outside the heap as never moved and always reached, so that the
/// collectors never walk into it (its table is the runtime's own, not a class's).
Addr outsideHeap(Addr record) {
  if (record != 0) {
    storeWord(record + layout::OBJ_STATUS, loadWord(record + layout::OBJ_STATUS) | status::kImageObject);
  }
  return record;
}

/// The runtime's own records (thread records, monitors) stay outside the heap; the scheduler
/// and the monitors give each back when what it serves ends.
Addr svcAllocateRecord(uint32_t size, Addr dispatchTable) {
  return outsideHeap(g.saved.allocateObject(size, dispatchTable));
}

/// The backtrace as a heap int[] hung from the Throwable, so that it is collected with it.
Addr svcAttachBacktrace(Addr throwable, int32_t entries) {
  storeWord(throwable + layout::OBJ_FIELDS, 0);
  Addr intArray = g.arrayClasses[kIntArray];
  if (intArray == 0) return throwable;
  Heap& heap = g_core.heap;
  Addr slot = heap.pushLocalRoot(throwable);
  VmStatus st;
  Addr trace = g_core.objects.allocateArray(entries, intArray, &st);
  throwable = loadWord(slot);
  heap.popLocalRoots(1);
  storeWord(throwable + layout::OBJ_FIELDS, trace);
  return throwable;
}

// Every exception the runtime raises is an instance of a class of the image, so that the
// handlers of Java code match it; start-up refuses an image that lacks one (checked by
// findExceptionClasses), and nothing falls back to classes outside the Java class tree.
Addr svcExceptionClass(RtException kind) { return g.exceptionClasses[static_cast<int>(kind)]; }

Addr svcFindClass(const char* dottedName) { return g.registry.findImageClass(dottedName); }

Addr svcAllocateInstance(Addr cls) {
  if (!isRegisteredClass(cls)) return 0;
  VmStatus st;
  return g_core.objects.allocateObject(cls, &st);
}

void svcSetMessage(Addr throwable, Addr message) {
  if (g.messageOffset != 0) storeWord(throwable + g.messageOffset, message);
}

Addr svcNewException(RtException kind, const char* message) {
  Addr e = svcAllocateInstance(svcExceptionClass(kind));
  if (e == 0 || message == nullptr) return e;
  Addr slot = g_core.heap.pushLocalRoot(e);
  Addr text = newStringUtf(message);
  e = loadWord(slot);
  g_core.heap.popLocalRoots(1);
  if (text == 0) return 0;
  svcSetMessage(e, text);
  return e;
}

/// Finds the image class of every exception kind; false (naming the first missing one on the
/// debug output) when the image lacks one or it is no Throwable.
bool findExceptionClasses() {
  for (int i = 0; i < static_cast<int>(RtException::Count); ++i) {
    const char* name = rtExceptionClassName(static_cast<RtException>(i));
    Addr cls = g.registry.findImageClass(name);
    g.exceptionClasses[i] = cls;
    if (cls == 0 || !(ptr<ClassDescriptor>(cls)->flags & classflag::kThrowable)) {
      debugText("zelk: the class image has no exception class ");
      debugText(name);
      debugText("\n");
      return false;
    }
  }
  return true;
}

/// The detail message of a Throwable (a String or 0).
Addr throwableMessage(Addr e) { return g.messageOffset != 0 ? loadWord(e + g.messageOffset) : 0; }

/// Writes the characters of a String to the error console.
void consoleString(Addr s) {
  StringChars c = stringChars(s);
  for (int32_t i = 0; i < c.length; ++i) g.errorConsole.writeUnit(c.chars[i]);
}

/// Writes the runtime's own UTF-8 text to the error console.
void consoleText(const char* text) { g.errorConsole.writeUtf8(text); }

/// The exception's class name and message, then "\tat Class.method" for every backtrace
/// entry that lies in a known method.
void printStackTraceLines(Addr e) {
  Addr cls = classOfObject(e);
  Addr name = ptr<ClassDescriptor>(cls)->name;
  if (name != 0) {
    consoleString(name);
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "SystemClass%d", classNumberOf(cls));
    consoleText(text);
  }
  Addr message = throwableMessage(e);
  if (message != 0) {
    consoleText(": ");
    consoleString(message);
  }
  consoleText("\n");
  for (int32_t i = 0; i < kBacktraceLimit; ++i) {
    Addr pc = backtraceEntry(e, i);
    if (pc == 0) break;
    char text[256];
    if (!textForPc(pc, text, sizeof text)) continue;  // runtime code, not a Java method
    consoleText("\tat ");
    consoleText(text);
    consoleText("\n");
  }
}

void svcTraceThrow(Addr e) {
  consoleText("Throwing ");
  printStackTraceLines(e);
}

void svcRearmTick() {
  if (g.port.restartTickTimer) g.port.restartTickTimer();
}

void svcDebugOutput(const char* text) { debugText(text); }

/// Runtime services over this start's heap and image.
void installServices() {
  g.saved = rtServices();
  RtServices& s = rtServices();
  s.allocateObject = svcAllocateRecord;
  s.newString = svcNewString;
  s.newException = svcNewException;
  s.exceptionClass = svcExceptionClass;
  s.findClass = svcFindClass;
  s.allocateInstance = svcAllocateInstance;
  s.setThrowableMessage = svcSetMessage;
  s.throwableMessage = throwableMessage;
  s.traceThrow = svcTraceThrow;
  s.reportUncaught = printUncaught;
  s.debugOutput = svcDebugOutput;
  s.attachBacktrace = svcAttachBacktrace;
  s.rearmTick = svcRearmTick;
  g.servicesInstalled = true;
}

/// The error console's sink: the port's debug output.
void errorConsoleSink(const char* text) { debugText(text); }

/// The console's sink: the port's standard output, else its debug output.
void consoleSink(const char* text) {
  if (g.port.standardOutput) g.port.standardOutput(text);
  else debugText(text);
}

/// The classes the core knows by name, from the image.
void recordKnownClasses() {
  KnownClasses& k = g_core.objects.known();
  ClassRegistry& r = g.registry;
  k = KnownClasses{};
  k.object = r.findImageClass("java.lang.Object");
  k.string = r.findImageClass("java.lang.String");
  k.charArray = r.findImageClass("[C");
  k.reference = r.findImageClass("java.lang.ref.Reference");
  k.task = r.findImageClass("com.zelk.system.Task");
  // The classes of the built-in numbers are those throwBuiltin makes (number 4 is fatal).
  for (uint32_t i = 0; i < kBuiltinExceptionCount; ++i) {
    k.builtin[i] = i == 4 ? 0 : g.exceptionClasses[static_cast<int>(builtinKind(i))];
  }
  g_core.gc.referenceClass = k.reference;
  for (int i = 0; i < kArrayKinds; ++i) g.arrayClasses[i] = r.findImageClass(kArrayClassNames[i]);
  g.eventQueueClass = r.findImageClass("com.zelk.system.NativeEventQueue");
  g.methods.clear();
  setKniClasses(k.string, r.findImageClass("java.lang.Class"));
  setKniClassResolver([](int32_t number) { return g.registry.classForNumber(number); });
}

/// The member entry of a method or field of cls by name (static or not as asked), or null.
const MemberEntry* memberNamed(Addr cls, bool field, uint16_t key, bool isStatic) {
  ClassDescriptor& d = *ptr<ClassDescriptor>(cls);
  MemberEntry* m = d.members() + (field ? d.methodCount() : 0);
  uint32_t n = field ? d.fieldCount() : d.methodCount();
  for (uint32_t i = 0; i < n; ++i) {
    bool st = (m[i].flags & member::kStatic) != 0;
    if ((m[i].keys & 0xffff) == key && st == isStatic) return &m[i];
  }
  return nullptr;
}

/// The key of a name in a name table without adding it (0 when absent).
uint16_t nameKey(NameTable& table, const char* name) {
  return table.intern(reinterpret_cast<const uint8_t*>(name), static_cast<uint32_t>(std::strlen(name)), false);
}

/// Throwable's detail-message field offset (0 when the image has none).
uint32_t findMessageOffset() {
  Addr throwable = g.registry.findImageClass("java.lang.Throwable");
  uint16_t key = nameKey(g_core.fieldNames, "detailMessage");
  if (throwable == 0 || key == 0) return 0;
  const MemberEntry* f = memberNamed(throwable, true, key, false);
  return f != nullptr ? f->value : 0;
}

/// The code of String's start-up step (its intern tables and default encoding), or 0 when
/// the image has none.
Addr findStringStatics() { return staticMethodOf("java.lang.String", "initStatics"); }

/// The code of the start class's static main, or 0 (reported on the debug output).
Addr findStartMethod() {
  const char* name = g.image->startClass ? g.image->startClass : kDefaultStartClass;
  Addr cls = g.registry.findImageClass(name);
  uint16_t key = nameKey(g_core.methodNames, "main");
  const MemberEntry* m = cls != 0 && key != 0 ? memberNamed(cls, false, key, true) : nullptr;
  if (m == nullptr || m->value == 0) {
    debugText("zelk: no start method main in ");
    debugText(name);
    debugText("\n");
    return 0;
  }
  return m->value;
}

/// The lock table: one slot per lockable image object, made before any Java code runs.
bool createLockTable(uint32_t count) {
  g.lockCount = count < 1 ? 1 : count;
  g.lockTable = static_cast<Addr*>(std::calloc(g.lockCount, sizeof(Addr)));
  if (g.lockTable == nullptr) return false;
  setLockTable(g.lockTable, g.lockCount);
  return true;
}

/// The start arguments as a String[] held in the roots.
bool makeArguments(int32_t count, char** argv) {
  Addr arrayClass = g.registry.findImageClass("[Ljava.lang.String;");
  if (arrayClass == 0) return false;
  VmStatus st;
  g.args = g_core.objects.allocateArray(count, arrayClass, &st);
  if (g.args == 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    Addr s = newStringUtf(argv[i]);
    if (s == 0) return false;
    storeWord(g.args + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i), s);
  }
  return true;
}

/// The stand-in thread object of an image without a task class (the runtime's own test
/// images): a thread whose run is zelk_taskRun, which runs the initialisers and the start
/// method directly.
Addr imageRunnerObject() {
  std::memset(&g_taskThreadTable, 0, sizeof g_taskThreadTable);
  std::memset(&g_taskThreadClass, 0, sizeof g_taskThreadClass);
  g_taskThreadClass.header.status = status::kImageObject;
  g_taskThreadClass.instanceSize = sizeof(ObjectHeader);
  g_taskThreadClass.dispatchTable = addrOf(&g_taskThreadTable.cls);
  g_taskThreadTable.size = sizeof(ObjectHeader);
  g_taskThreadTable.cls = addrOf(&g_taskThreadClass);
  g_taskThreadTable.slots[layout::DT_THREAD_RUN_SLOT] = addrOf(reinterpret_cast<void*>(&zelk_taskRun));
  g_taskThreadObject.dispatch = g_taskThreadClass.dispatchTable;
  g_taskThreadObject.status = status::kImageObject;  // never moved, never collected
  g_taskThreadObject.lock = 0;
  return addrOf(&g_taskThreadObject);
}

/// Makes t the main thread, whose record is read after it ends to tell when the run is over.
void setMainThread(ThreadRecord* t) {
  g.mainThread = t;
  keepThreadRecord(t);
}

/// Starts the main thread of an image without a task class over the stand-in object.
bool startImageRunner() {
  ThreadRecord* t = createThread(imageRunnerObject(), 0, "main");
  if (t == nullptr) return false;
  t->basePriority = t->effectivePriority = t->requestedPriority = kMainThreadPriority;
  if (startThread(t) != RtException::Count) return false;
  setMainThread(t);
  return true;
}

/// Runs Task.create(arguments) on the VM thread: the task prepares the Java side's tables and
/// starts its main thread (a java.lang.Thread over the task), which runs the initialisers and
/// the start method once the VM loop gives Java its first slice. False when create threw
/// (reported like an uncaught exception) or started no thread.
bool createMainTask(Addr create) {
  g.creatingTask = true;
  Addr e = callJavaCatching(create, g.args, nullptr);
  g.creatingTask = false;
  if (e != 0) printUncaught(e);
  return e == 0 && g.mainThread != nullptr;
}

/// Reports a start that could not be completed and undoes what it did; the Java side then
/// ends at its first slice with a failure code.
bool startFailed(const char* why) {
  debugText("zelk: the Java side cannot start: ");
  debugText(why);
  debugText("\n");
  g.running = true;
  stopJava();
  g.exitCode = kStartFailedExit;
  return false;
}

/// Runs the finalizers the collections of the last slice queued (VM thread, between slices);
/// true when any ran.
bool runQueuedFinalizers() {
  if (!finalizersPending(g_core.heap)) return false;
  return runFinalizers(g_core.heap, g.registry.findImageClass(kFinalizationInterface)) != 0;
}

/// The end of the Java side: every object still registered for finalization is finalized,
/// while the heap, the scheduler and the console still work (only once Java has run).
void finalizeAtStop() {
  if (g.mainThread == nullptr) return;
  finalizeEverything(g_core.heap, g.registry.findImageClass(kFinalizationInterface));
}

/// The end of the Java side: the code blocks of the registered code image go back to the
/// block table (only once Java has run; a failure there is of no consequence any more).
void releaseCodeBlocksAtStop() {
  if (g.mainThread == nullptr) return;
  Addr release = staticMethodOf("com.zelk.loader.CodeImageRecord", "releaseCodeBlocks");
  if (release != 0) callJavaCatching(release, 0, nullptr);
}

}  // namespace

Addr staticMethodOf(const char* className, const char* methodName) {
  for (const MethodMemo& m : g.methods) {
    if (m.className == className && m.methodName == methodName) return m.code;
  }
  Addr cls = g.registry.findImageClass(className);
  uint16_t key = nameKey(g_core.methodNames, methodName);
  const MemberEntry* m = cls != 0 && key != 0 ? memberNamed(cls, false, key, true) : nullptr;
  Addr code = m != nullptr ? m->value : 0;
  // Only what was found is kept: a miss may come before the name tables are ready.
  if (code != 0 && g.methods.size() < kMethodMemoLimit) g.methods.push_back(MethodMemo{className, methodName, code});
  return code;
}

Addr staticFieldOf(const char* className, const char* fieldName) {
  Addr cls = g.registry.findImageClass(className);
  uint16_t key = nameKey(g_core.fieldNames, fieldName);
  const MemberEntry* f = cls != 0 && key != 0 ? memberNamed(cls, true, key, true) : nullptr;
  // A constant keeps its value in the entry: it has no address.
  return f != nullptr && (f->flags & member::kConstantInEntry) == 0 ? f->value : 0;
}

StartImage startImageAt(Addr imageStart, const char* startClass) {
  StartImage s;
  Addr header = imageStart + layout::IMAGE_HEADER_START;
  s.imageStart = imageStart;
  s.methodNames = loadWord(header + kHeaderMethodNames);
  s.fieldNames = loadWord(header + kHeaderFieldNames);
  s.signatures = loadWord(header + kHeaderSignatures);
  s.startClass = startClass;
  return s;
}

void setStartImage(const StartImage* image) { g.image = image; }

void setVmPortServices(const VmPortServices& services) { g.port = services; }

void setGcStressInterval(uint32_t n) { g.gcStress = n; }

void setHeapLimit(uint32_t bytes) { g.heapLimit = bytes; }

uint32_t heapCeiling() { return g.source.limit; }

uint32_t setHeapCeiling(uint32_t bytes) {
  uint32_t old = g.source.limit;
  g.source.limit = bytes;
  return old;
}

VmCore& vmCore() { return g_core; }
ClassRegistry& classRegistry() { return g.registry; }
ConsoleLine& consoleLine() { return g.console; }
ConsoleLine& errorConsoleLine() { return g.errorConsole; }
Addr startArguments() { return g.args; }
Addr startMethod() { return g.startMethod; }
Addr intArrayClass() { return g.arrayClasses[kIntArray]; }
Addr eventQueueClass() { return g.eventQueueClass; }
bool javaRunning() { return g.running; }
int32_t vmExitCode() { return g.exitCode; }

bool startJava(int32_t count, char** argv) {
  if (g.running) stopJava();
  if (g.image == nullptr || g.image->imageStart == 0) return startFailed("no class image");
  g.source.port = &g.port;
  g.console.setSink(consoleSink);
  g.errorConsole.setSink(errorConsoleSink);
  g.exitCode = 0;
  g.nextInitializer = 0;
  g.stringStaticsHanded = false;
  g.startMethodHanded = false;
  g.args = 0;

  // 1. Heap and statics: the image opened (statics cleared, parameters copied), the heap
  //    built over the sentinel with its first chunk and pin chunk, stack maps and collectors.
  VmStatus st;
  g.source.limit = g.heapLimit;
  g.source.held = 0;
  if (!g_core.start(g.image->imageStart, &g.source, &g.roots, &st)) return startFailed("no heap memory");
  g_core.stackMaps.registerChain(addrOf(zelk_taskRunMaps));
  installFaultTraps();
  const ImageParameters& p = g_core.image.parameters();

  // 2. The runtime's tables before any Java code: classes, services, the lock table, the name
  //    tables, interning; the identity hash seeded.
  g.registry.attach(p.classTable, &g_core.objects);
  g_core.gc.fixedRoots = &g.registry.deviceClasses();
  if (!findExceptionClasses()) return startFailed("an exception class is missing from the class image");
  recordKnownClasses();
  installServices();
  if (!createLockTable(p.lockCount)) return startFailed("no memory for the lock table");
  g_core.initNameTables(g.image->methodNames, g.image->fieldNames, g.image->signatures);
  g.messageOffset = findMessageOffset();
  g_core.objects.seedHash(kHashSeed);
  setObjectSpace(&g_core.objects);
  setMethodSources(p.classTable, &g_core.methodNames, p.codePieces);

  // 3. The tick period and the VM thread's record (preallocated errors made with it).
  if (g.port.setTickPeriod) g.port.setTickPeriod(static_cast<int32_t>(p.tickMicros));
  Addr here = addrOf(&here);
  initScheduler(here - kVmJavaStackRoom);
  g_core.objects.setHooks(&g_objectHooks);
  g.backtraces = true;

  // 4. Interning over the image's table (the dynamic table lives in the heap).
  Addr stringArray = g.registry.findImageClass("[Ljava.lang.String;");
  if (stringArray == 0 || !g_core.objects.initInterning(p.internTable, stringArray, &st)) {
    return startFailed("no String[] class or memory for interning");
  }

  // 5. The start arguments and the main task's thread at priority 5, started without a yield.
  if (!makeArguments(count, argv)) return startFailed("no memory for the start arguments");
  bool traceThrows = false;
  for (int32_t i = 0; i < count; ++i) traceThrows = traceThrows || std::strcmp(argv[i], "-Xexcept") == 0;
  setThrowDebugging(traceThrows);  // the argument stays in the array
  g.startMethod = findStartMethod();
  if (g.startMethod == 0) g.exitCode = kNoStartMethodExit;
  g.running = true;  // Java runs from here on: Task.create on this thread

  g_core.heap.setStressInterval(g.gcStress);

  // 6. The main task and its thread at priority 5, started without a yield.
  Addr create = staticMethodOf("com.zelk.system.Task", "create");
  if (create != 0 ? !createMainTask(create) : !startImageRunner()) {
    return startFailed("the main task could not start its thread");
  }
  if (g.port.startTickTimer) g.port.startTickTimer();
  return true;
}

int32_t runJavaSide(int32_t ms) {
  if (!g.running) return kSliceExited;
  int32_t r = Zelk_RunSlice(ms);
  if (r == kSliceExited) return kSliceExited;
  if (runQueuedFinalizers()) r = kSliceRunAgain;  // finalizers may have made threads ready
  // The main task's thread ended (its start method returned or let an exception out) and no
  // other Java thread is left: nothing of Java can run any more.
  if (g.mainThread != nullptr && !isAlive(g.mainThread) && activeCount() == 0) return kSliceExited;
  return r;
}

void requestExit(int32_t code) {
  g.exitCode = code;
  requestVmExit();
  wakeVmThread();
}

void stopJava() {
  if (!g.running) return;
  finalizeAtStop();
  releaseCodeBlocksAtStop();
  g.console.flush();
  g.errorConsole.flush();
  g.backtraces = false;
  if (g.port.setVmStateListener) g.port.setVmStateListener(nullptr);
  g_core.stop();
  g.source.native.clear();
  g_core.methodNames.clearDynamic();
  g_core.fieldNames.clearDynamic();
  g_core.signatures.clearDynamic();
  g_core.gc.fixedRoots = nullptr;
  g.registry.attach(0, nullptr);  // the image may go away with the Java side
  for (Addr& c : g.arrayClasses) c = 0;
  g.eventQueueClass = 0;
  g.methods.clear();
  // A later side that compiles nothing (the manager after a suite) must not look code
  // addresses up in this side's classes: the next heap reuses their memory.
  clearMethodSources();
  setLockTable(nullptr, 0);
  std::free(g.lockTable);
  g.lockTable = nullptr;
  setObjectSpace(nullptr);
  // What the runtime made outside the heap for this side's objects and threads goes with it.
  releaseRuntimeRecords();
  if (g.servicesInstalled) rtServices() = g.saved;
  g.servicesInstalled = false;
  g.args = 0;
  g.mainThread = nullptr;
  g.running = false;
  reportHeapAtStop();
}

bool extendRuntimeLockTable(uint32_t n) { return extendLockTable(n, &g.lockTable, &g.lockCount); }

uint32_t runtimeLockCount() { return g.lockCount; }

void taskThreadStarted(ThreadRecord* t) {
  if (g.creatingTask && g.mainThread == nullptr) setMainThread(t);
}

void printUncaught(Addr exception) {
  // A run wrapper installed by the application manager takes the report over.
  Addr wrapper = staticFieldOf("com.zelk.system.Task", "runWrapper");
  Addr report = staticMethodOf("com.zelk.system.Task", "reportUncaught");
  if (wrapper != 0 && loadWord(wrapper) != 0 && report != 0 && g.mainThread != nullptr) {
    if (callJavaCatching(report, exception, nullptr) == 0) return;
  }
  consoleText("Uncaught exception ");
  printStackTraceLines(exception);
}

}  // namespace zelk

using namespace zelk;

extern "C" {

void Zelk_StartVm(int count, char** argv) { startJava(count, argv); }

int Zelk_GetExitCode() { return vmExitCode(); }

void Zelk_ShutdownVm() { stopJava(); }

void Zelk_RequestVmExit(int32_t code) { requestExit(code); }

uint64_t zelk_taskNext() {
  // The String statics come first, as in a task's start: initialisers may intern and encode.
  if (!g.stringStaticsHanded) {
    g.stringStaticsHanded = true;
    Addr code = findStringStatics();
    if (code != 0) return code;
  }
  Addr list = g_core.image.staticInitializerList();
  if (list != 0) {
    Addr code = loadWord(list + 4 * g.nextInitializer);
    if (code != 0) {
      ++g.nextInitializer;
      return code;
    }
  }
  if (!g.startMethodHanded) {
    g.startMethodHanded = true;
    if (g.startMethod != 0) return (static_cast<uint64_t>(g.args) << 32) | g.startMethod;
  }
  return 0;
}

void Zelk_CollectGarbage(int32_t mode) {
  if (!g.running || g.collecting) return;  // ignored while a collection runs
  g.collecting = true;
  if (mode == 0) g_core.heap.collectGarbage();
  else if (mode == 1) g_core.heap.collectGarbageIfLow(100);
  else g_core.heap.releaseEmptyChunks();
  g.collecting = false;
}

void Zelk_CollectGarbageIfLow(int32_t percent) {
  if (!g.running || g.collecting) return;  // ignored while a collection runs
  g.collecting = true;
  g_core.heap.collectGarbageIfLow(percent < 0 ? 0 : static_cast<uint32_t>(percent));
  g.collecting = false;
}

int32_t Zelk_AddHeapChunk(void* address, int32_t size, int32_t flag) {
  if (!g.running || address == nullptr || size <= 0) return 0;
  if (!g_core.heap.registerHeapChunk(addrOf(address), static_cast<uint32_t>(size), flag != 0)) return 0;
  g.source.native.push_back(addrOf(address));
  return 1;
}

int32_t Zelk_ReleaseHeapChunk(void* address) {
  if (!g.running || address == nullptr) return 0;
  // Only an empty chunk can go: the release of empty chunks compacts first (and gives back
  // every other chunk that is empty as well).
  g_core.heap.releaseEmptyChunks();
  for (Addr c = g_core.heap.chunkList(); c != 0; c = ptr<HeapChunk>(c)->next) {
    if (ptr<HeapChunk>(c)->platformBlock == addrOf(address)) return 0;
  }
  return 1;
}

int32_t Zelk_MoveHeapChunk(void*, void*, int32_t, int32_t) {
  // Moving a chunk would move every object in it without the collector's updates: refused.
  return 0;
}

}  // extern "C"

namespace {

/// A new array of the image's array class of a kind; throws on failure.
Addr newArrayOf(ArrayKind kind, int32_t length) {
  if (!g.running) fatalError("array allocation before the Java side started");
  Addr cls = g.arrayClasses[kind];
  if (cls == 0) throwKindFromNative(RtException::NoClassDefFound, kArrayClassNames[kind]);
  VmStatus st;
  Addr a = g_core.objects.allocateArray(length, cls, &st);
  if (a == 0) throwStatus(st);
  return a;
}

/// A new array of the image's array class of a kind, or 0 when the Java side is not running,
/// the image has no such class, the length is negative or memory is short.
Addr newArrayOrNull(ArrayKind kind, int32_t length) {
  if (!g.running || length < 0) return 0;
  Addr cls = g.arrayClasses[kind];
  if (cls == 0) return 0;
  VmStatus st;
  return g_core.objects.allocateArray(length, cls, &st);
}

/// The class number of a field's type from its signature String (0 when no such class).
int32_t fieldTypeOf(Addr signature) {
  StringChars s = stringChars(signature);
  if (s.length < 1) return 0;
  switch (s.chars[0]) {
    case 'Z': return typecode::kBoolean;
    case 'C': return typecode::kChar;
    case 'F': return typecode::kFloat;
    case 'D': return typecode::kDouble;
    case 'B': return typecode::kByte;
    case 'S': return typecode::kShort;
    case 'I': return typecode::kInt;
    case 'J': return typecode::kLong;
    default: break;
  }
  // A class or array: the dotted name ("Lx/y;" -> "x.y", arrays keep their descriptor form).
  bool object = s.chars[0] == 'L';
  int32_t from = object ? 1 : 0;
  int32_t n = s.length - from - (object && s.chars[s.length - 1] == ';' ? 1 : 0);
  if (n <= 0 || n >= 255) return 0;
  char name[256];
  for (int32_t i = 0; i < n; ++i) {
    uint16_t c = s.chars[from + i];
    name[i] = c == '/' ? '.' : static_cast<char>(c < 256 ? c : '?');
  }
  name[n] = 0;
  Addr cls = g.registry.findImageClass(name);
  return cls != 0 ? classNumberOf(cls) : 0;
}

}  // namespace

extern "C" {

Addr Zelk_NewBooleanArray(int32_t length) { return newArrayOf(kBooleanArray, length); }
Addr Zelk_NewByteArray(int32_t length) { return newArrayOf(kByteArray, length); }
Addr Zelk_NewCharArray(int32_t length) { return newArrayOf(kCharArray, length); }
Addr Zelk_NewShortArray(int32_t length) { return newArrayOf(kShortArray, length); }
Addr Zelk_NewIntArray(int32_t length) { return newArrayOf(kIntArray, length); }
Addr Zelk_NewLongArray(int32_t length) { return newArrayOf(kLongArray, length); }
Addr Zelk_NewObjectArray(int32_t length) { return newArrayOf(kObjectArray, length); }
Addr Zelk_NewIntArrayOrNull(int32_t length) { return newArrayOrNull(kIntArray, length); }
Addr Zelk_NewByteArrayOrNull(int32_t length) { return newArrayOrNull(kByteArray, length); }
void Zelk_HoldObjects(int32_t on) { g_core.heap.holdObjects(on != 0); }
Addr Zelk_NewObjectArrayOrNull(int32_t length) { return newArrayOrNull(kObjectArray, length); }

Addr Zelk_FindClass(Addr name, int32_t quiet) {
  if (name == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  ClassLookup r = g.registry.findClass(name, quiet != 0);
  if (r.failure == ClassFailure::NoClassDef) throwKindFromNative(RtException::NoClassDefFound, nullptr);
  return r.cls;
}

int32_t Zelk_GetFieldOffset(Addr cls, Addr name, Addr signature, int32_t flags) {
  if (cls == 0 || name == 0 || signature == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  char text[256];
  StringChars n = stringChars(name);
  if (encodeModifiedUtf8(n.chars, n.length, text, sizeof text) < 0) return 0;
  uint16_t key = nameKey(g_core.fieldNames, text);
  int32_t type = fieldTypeOf(signature);
  if (key == 0 || type == 0) return 0;
  bool isStatic = flags == member::kStatic;
  for (Addr c = cls; c != 0; c = ptr<ClassDescriptor>(c)->superclass) {
    FieldLookup f = findField(c, key, type, isStatic);
    if (f.where >= 0) return static_cast<int32_t>(f.where);
    if (isStatic) break;  // statics: the class itself only
  }
  return 0;
}

}  // extern "C"
