// Default runtime services over the C heap and the monotonic clock, with a small built-in
// family of exception classes; they stand in until start-up installs the heap's and the class
// image's services, and they drive the runtime in tests.
#include <cstdlib>
#include <cstdio>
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

// Default exception object: header, message, kind.
struct DefaultException {
  ObjectHeader header;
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

/// Builds the default class family once: Throwable <- Exception <- RuntimeException, and
/// Throwable <- Error (the Error kind itself) <- the other errors.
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
    if (k == RtException::ArrayIndexOutOfBounds || k == RtException::StringIndexOutOfBounds) {
      super = &kindClass(RtException::IndexOutOfBounds);
    }
    defineClass(g_kinds[i], super);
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

/// An exception object of the default family; the message is kept as given.
Addr defaultNewException(RtException kind, const char* message) {
  defineClasses();
  Addr o = defaultAllocateObject(sizeof(DefaultException),
                                 g_kinds[static_cast<int>(kind)].descriptor.dispatchTable);
  if (o == 0) return 0;
  ptr<DefaultException>(o)->message = addrOf(message);
  ptr<DefaultException>(o)->kind = static_cast<uint32_t>(kind);
  return o;
}

/// The default class of a kind.
Addr defaultExceptionClass(RtException kind) {
  defineClasses();
  return addrOf(&g_kinds[static_cast<int>(kind)].descriptor);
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
      defaultExceptionClass, defaultReportUncaught,      defaultDebugOutput,
  };
  return services;
}

RtException defaultExceptionKind(Addr exception) {
  defineClasses();
  Addr dt = loadWord(exception);
  for (int i = 0; i < kKinds; ++i) {
    if (g_kinds[i].descriptor.dispatchTable == dt) return static_cast<RtException>(i);
  }
  return RtException::Count;
}

}  // namespace zelk
