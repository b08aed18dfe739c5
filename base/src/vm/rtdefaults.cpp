// Default runtime services over the C heap and the monotonic clock, with a small built-in
// family of exception classes; they stand in until start-up installs the heap's and the class
// image's services, and they drive the runtime in tests.
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "objectmodel.h"
#include "rtservices.h"

namespace zelk {

namespace {

constexpr int kKinds = static_cast<int>(RtException::Count);

// The default classes: Throwable, Exception, RuntimeException, Error, then one per kind.
enum Base { kThrowable, kException, kRuntime, kBaseCount, kError };

struct DefaultClass {
  ClassDescriptor descriptor;
  uint32_t dispatch[3];  // class, no interfaces, no slots used
};

DefaultClass g_bases[kBaseCount];
DefaultClass g_kinds[kKinds];
bool g_classesReady = false;

// Default exception object: header, backtrace (every Throwable's first field), message, kind.
struct DefaultException {
  ObjectHeader header;
  Addr backtrace;
  Addr message;
  uint32_t kind;
};

/// The base class each kind extends.
Base baseOf(RtException k) {
  switch (k) {
    case RtException::Interrupted:
    case RtException::IoException:
      return kException;
    case RtException::Error:
    case RtException::IncompatibleClassChange:
    case RtException::NoClassDefFound:
    case RtException::OutOfMemory:
    case RtException::StackOverflow:
      return kError;
    default:
      return kRuntime;
  }
}

/// Links a class to its superclass and its dispatch table.
void defineClass(DefaultClass& c, DefaultClass* super) {
  c.descriptor.superclass = super ? addrOf(&super->descriptor) : 0;
  c.descriptor.dispatchTable = addrOf(c.dispatch);
  c.descriptor.flags = classflag::kThrowable;
  c.dispatch[0] = addrOf(&c.descriptor);
}

Addr defaultNewString(int32_t length);

/// A String of the 8-bit characters of text on the C heap; 0 when out of memory.
Addr defaultStringOf(const char* text) {
  int32_t n = static_cast<int32_t>(std::strlen(text));
  Addr s = defaultNewString(n);
  if (s == 0) return 0;
  auto* chars = ptr<uint16_t>(ptr<StringObject>(s)->value + ptr<StringObject>(s)->offset);
  for (int32_t i = 0; i < n; ++i) chars[i] = static_cast<uint8_t>(text[i]);
  return s;
}

/// Builds the default class family once: Throwable <- Exception <- RuntimeException, and
/// Throwable <- Error (the Error kind itself) <- the other errors, the stack overflow below
/// OutOfMemoryError as in the library.
void defineClasses() {
  if (g_classesReady) return;
  auto kindClass = [](RtException k) -> DefaultClass& { return g_kinds[static_cast<int>(k)]; };
  defineClass(g_bases[kThrowable], nullptr);
  defineClass(g_bases[kException], &g_bases[kThrowable]);
  defineClass(g_bases[kRuntime], &g_bases[kException]);
  defineClass(kindClass(RtException::Error), &g_bases[kThrowable]);
  defineClass(kindClass(RtException::IndexOutOfBounds), &g_bases[kRuntime]);
  for (int i = 0; i < kKinds; ++i) {
    RtException k = static_cast<RtException>(i);
    if (k == RtException::Error || k == RtException::IndexOutOfBounds) continue;
    DefaultClass* super = &g_bases[baseOf(k)];
    if (baseOf(k) == kError) super = &kindClass(RtException::Error);
    if (k == RtException::StackOverflow) super = &kindClass(RtException::OutOfMemory);
    if (k == RtException::ArrayIndexOutOfBounds || k == RtException::StringIndexOutOfBounds) {
      super = &kindClass(RtException::IndexOutOfBounds);
    }
    defineClass(g_kinds[i], super);
  }
  // Named as in the library, so that texts naming an exception's class read the same.
  for (int i = 0; i < kKinds; ++i) {
    g_kinds[i].descriptor.name = defaultStringOf(rtExceptionClassName(static_cast<RtException>(i)));
  }
  g_classesReady = true;
}

/// Zeroed memory from the C heap with the header's dispatch word set.
Addr defaultAllocateObject(uint32_t size, Addr dispatchTable) {
  void* p = std::calloc(1, size);
  if (!p) return 0;
  static_cast<ObjectHeader*>(p)->dispatch = dispatchTable;
  return addrOf(p);
}

uint32_t g_byteArrayDispatch[3];

/// A byte array on the C heap (never moves, so it counts as pinned).
Addr defaultAllocatePinnedBytes(uint32_t length) {
  void* p = std::calloc(1, layout::ARRAY_HEADER_SIZE + length + 8);
  if (!p) return 0;
  auto* a = static_cast<ArrayHeader*>(p);
  a->header.dispatch = addrOf(g_byteArrayDispatch);
  a->length = static_cast<int32_t>(length);
  return addrOf(p);
}

/// Frees an array made by defaultAllocatePinnedBytes.
void defaultRelease(Addr array) { std::free(ptr<void>(array)); }

/// CLOCK_MONOTONIC in microseconds.
int64_t defaultNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

/// Sleeps the OS thread (at most 10 ms at a time).
void defaultIdleWait(int64_t micros) {
  if (micros > 10000) micros = 10000;
  timespec ts{0, static_cast<long>(micros) * 1000};
  nanosleep(&ts, nullptr);
}

/// An exception object of the default family with its message as a String.
Addr defaultNewException(RtException kind, const char* message) {
  defineClasses();
  Addr o = defaultAllocateObject(sizeof(DefaultException),
                                 g_kinds[static_cast<int>(kind)].descriptor.dispatchTable);
  if (o == 0) return 0;
  ptr<DefaultException>(o)->kind = static_cast<uint32_t>(kind);
  if (message) {
    Addr s = defaultStringOf(message);
    if (s == 0) return 0;
    ptr<DefaultException>(o)->message = s;
  }
  return o;
}

/// The default class of a kind.
Addr defaultExceptionClass(RtException kind) {
  defineClasses();
  return addrOf(&g_kinds[static_cast<int>(kind)].descriptor);
}

}  // namespace

const char* rtExceptionClassName(RtException k) {
  switch (k) {
    case RtException::NullPointer: return "java.lang.NullPointerException";
    case RtException::Arithmetic: return "java.lang.ArithmeticException";
    case RtException::ArrayIndexOutOfBounds: return "java.lang.ArrayIndexOutOfBoundsException";
    case RtException::StringIndexOutOfBounds: return "java.lang.StringIndexOutOfBoundsException";
    case RtException::IndexOutOfBounds: return "java.lang.IndexOutOfBoundsException";
    case RtException::IllegalArgument: return "java.lang.IllegalArgumentException";
    case RtException::IllegalMonitorState: return "java.lang.IllegalMonitorStateException";
    case RtException::IllegalThreadState: return "java.lang.IllegalThreadStateException";
    case RtException::Interrupted: return "java.lang.InterruptedException";
    case RtException::NegativeArraySize: return "java.lang.NegativeArraySizeException";
    case RtException::RuntimeException: return "java.lang.RuntimeException";
    case RtException::IoException: return "java.io.IOException";
    case RtException::Error: return "java.lang.Error";
    // The API has no class for these two: internal subclasses of the classes it has.
    case RtException::IncompatibleClassChange: return "com.zelk.system.IncompatibleClassChangeError";
    case RtException::ClassCast: return "java.lang.ClassCastException";
    case RtException::NoClassDefFound: return "java.lang.NoClassDefFoundError";
    case RtException::OutOfMemory: return "java.lang.OutOfMemoryError";
    case RtException::StackOverflow: return "com.zelk.system.StackOverflowError";
    case RtException::ArrayStore: return "java.lang.ArrayStoreException";
    default: return "";
  }
}

namespace {

/// Finds a default exception class by its Java name.
Addr defaultFindClass(const char* name) {
  defineClasses();
  for (int i = 0; i < kKinds; ++i) {
    if (std::strcmp(rtExceptionClassName(static_cast<RtException>(i)), name) == 0) {
      return addrOf(&g_kinds[i].descriptor);
    }
  }
  return 0;
}

/// An instance of a default exception class.
Addr defaultAllocateInstance(Addr cls) {
  defineClasses();
  for (int i = 0; i < kKinds; ++i) {
    if (addrOf(&g_kinds[i].descriptor) == cls) {
      return defaultNewException(static_cast<RtException>(i), nullptr);
    }
  }
  return 0;
}

/// Stores the message of a default exception.
void defaultSetMessage(Addr throwable, Addr message) {
  ptr<DefaultException>(throwable)->message = message;
}

/// The message of a default exception; 0 for any other object.
Addr defaultMessageOf(Addr throwable) {
  return defaultExceptionKind(throwable) == RtException::Count ? 0 : defaultExceptionMessage(throwable);
}

uint32_t g_stringDispatch[3];
uint32_t g_charArrayDispatch[3];
uint32_t g_intArrayDispatch[3];

/// A String and its char array on the C heap.
Addr defaultNewString(int32_t length) {
  if (length < 0) return 0;
  Addr s = defaultAllocateObject(sizeof(StringObject), addrOf(g_stringDispatch));
  void* chars = std::calloc(1, layout::ARRAY_HEADER_SIZE + 2 * static_cast<uint32_t>(length) + 2);
  if (!s || !chars) return 0;
  auto* a = static_cast<ArrayHeader*>(chars);
  a->header.dispatch = addrOf(g_charArrayDispatch);
  a->length = length;
  auto* str = ptr<StringObject>(s);
  str->value = addrOf(chars);
  str->offset = layout::ARRAY_DATA;  // a byte offset: the array's element 0
  str->length = length;
  return s;
}

/// A zeroed int array on the C heap in the Throwable's backtrace field (the one there is
/// freed: only this function puts arrays there in a run without a heap).
Addr defaultAttachBacktrace(Addr throwable, int32_t entries) {
  Addr old = loadWord(throwable + layout::OBJ_FIELDS);
  storeWord(throwable + layout::OBJ_FIELDS, 0);
  std::free(ptr<void>(old));
  void* p = std::calloc(1, layout::ARRAY_HEADER_SIZE + 4 * static_cast<uint32_t>(entries));
  if (p == nullptr) return throwable;
  auto* a = static_cast<ArrayHeader*>(p);
  a->header.dispatch = addrOf(g_intArrayDispatch);
  a->length = entries;
  storeWord(throwable + layout::OBJ_FIELDS, addrOf(p));
  return throwable;
}

/// Writes to stderr.
void defaultDebugOutput(const char* text) { std::fputs(text, stderr); }

/// Reports an uncaught exception on the debug output.
void defaultReportUncaught(Addr exception) {
  char text[80];
  std::snprintf(text, sizeof text, "Uncaught exception %08x in a Java thread\n", exception);
  defaultDebugOutput(text);
}

}  // namespace

RtServices& rtServices() {
  static RtServices services = {
      defaultAllocateObject, defaultAllocatePinnedBytes, defaultRelease, defaultNow,
      defaultIdleWait,       nullptr,                    defaultNewException,
      defaultExceptionClass, defaultFindClass,           defaultAllocateInstance,
      defaultSetMessage,     defaultMessageOf,           defaultNewString,
      nullptr,
      defaultReportUncaught, defaultDebugOutput,    defaultRelease,
      defaultAttachBacktrace,
  };
  return services;
}

Addr defaultExceptionMessage(Addr exception) { return ptr<DefaultException>(exception)->message; }

RtException defaultExceptionKind(Addr exception) {
  defineClasses();
  Addr dt = loadWord(exception);
  for (int i = 0; i < kKinds; ++i) {
    if (g_kinds[i].descriptor.dispatchTable == dt) return static_cast<RtException>(i);
  }
  return RtException::Count;
}

}  // namespace zelk
