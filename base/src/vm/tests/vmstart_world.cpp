// The VM start's test world and the natives of its hand-written methods.
#include "vmstart_world.h"

#include <cassert>
#include <string>
#include <utility>

#include "exceptions.h"
#include "rtservices.h"
#include "threads.h"

extern "C" {
uint32_t vs_clinitA(), vs_clinitAEnd(), vs_clinitB(), vs_clinitBEnd(), vs_main(), vs_mainEnd();
uint32_t vs_mainThrows(), vs_mainThrowsEnd(), vs_fail(), vs_failEnd();
extern uint32_t vs_lockTarget;
}

namespace vstest {

using zelk::Addr;

std::string g_log;
std::vector<int32_t> g_exitCodes{0};
size_t g_exitIndex = 0;
uint32_t g_collections = 0;

namespace {
Addr code(uint32_t (*f)()) { return zelk::addrOf(reinterpret_cast<void*>(f)); }
uint32_t sizeOf(uint32_t (*f)(), uint32_t (*end)()) { return code(end) - code(f); }

/// java.lang.Throwable (backtrace and detailMessage) and a class of the library's name and
/// superclass for every exception kind the runtime makes, which a start requires.
void addExceptionClasses(zelk::test::ImageBuilder& b) {
  using namespace zelk;
  // Each class after its superclass; the kinds' names are the runtime's own.
  auto kind = [](RtException k) { return std::string(rtExceptionClassName(k)); };
  const std::vector<std::pair<std::string, std::string>> family = {
      {"java.lang.Exception", "java.lang.Throwable"},
      {"java.lang.Error", "java.lang.Throwable"},
      {"java.lang.RuntimeException", "java.lang.Exception"},
      {"java.lang.VirtualMachineError", "java.lang.Error"},
      {"java.lang.OutOfMemoryError", "java.lang.VirtualMachineError"},
      {kind(RtException::StackOverflow), "java.lang.OutOfMemoryError"},
      {kind(RtException::IncompatibleClassChange), "java.lang.Error"},
      {"java.lang.NoClassDefFoundError", "java.lang.Error"},
      {"java.lang.IndexOutOfBoundsException", "java.lang.RuntimeException"},
      {"java.lang.ArrayIndexOutOfBoundsException", "java.lang.IndexOutOfBoundsException"},
      {"java.lang.StringIndexOutOfBoundsException", "java.lang.IndexOutOfBoundsException"},
      {"java.lang.IllegalArgumentException", "java.lang.RuntimeException"},
      {"java.lang.IllegalThreadStateException", "java.lang.IllegalArgumentException"},
      {"java.lang.NullPointerException", "java.lang.RuntimeException"},
      {"java.lang.ArithmeticException", "java.lang.RuntimeException"},
      {"java.lang.IllegalMonitorStateException", "java.lang.RuntimeException"},
      {"java.lang.NegativeArraySizeException", "java.lang.RuntimeException"},
      {"java.lang.ClassCastException", "java.lang.RuntimeException"},
      {"java.lang.ArrayStoreException", "java.lang.RuntimeException"},
      {"java.lang.InterruptedException", "java.lang.Exception"},
      {"java.io.IOException", "java.lang.Exception"},
  };
  constexpr uint32_t kSize = layout::OBJ_HEADER_SIZE + 8;  // backtrace, detailMessage
  const std::vector<int16_t> refs = {layout::OBJ_FIELDS, layout::OBJ_FIELDS + 4};
  uint32_t flags = classflag::kPublic | classflag::kThrowable;
  std::vector<std::pair<std::string, Addr>> made;
  made.emplace_back("java.lang.Throwable",
                    b.addClass("java.lang.Throwable", b.synth().objectClass(), {}, 0, flags,
                             {{"detailMessage", typecode::kInt, layout::OBJ_FIELDS + 4, 0}}, kSize, refs));
  for (const auto& [name, parent] : family) {
    Addr super = 0;
    for (const auto& m : made) {
      if (m.first == parent) super = m.second;
    }
    assert(super != 0 && "each exception class comes after its superclass");
    made.emplace_back(name, b.addClass(name, super, {}, 0, flags, {}, kSize, refs));
  }
}
}  // namespace

World::World(bool throwing, const std::function<void(zelk::test::ImageBuilder&)>& more) {
  Addr object = b.synth().objectClass();
  b.addClass("app.First", object, {}, code(vs_clinitA));
  b.addClass("app.Second", object, {}, code(vs_clinitB));
  vs_lockTarget = b.internedString("a locked image String");
  if (throwing) {
    b.addClass("app.Main", object,
               {{"main", code(vs_mainThrows), zelk::member::kStatic, sizeOf(vs_mainThrows, vs_mainThrowsEnd)},
                {"fail", code(vs_fail), zelk::member::kStatic, sizeOf(vs_fail, vs_failEnd)}});
  } else {
    b.addClass("app.Main", object, {{"main", code(vs_main), zelk::member::kStatic, sizeOf(vs_main, vs_mainEnd)}});
  }
  b.synth().setHeader(zelk::layout::HDR_LOCK_COUNT, 256);
  if (more) more(b);
  addExceptionClasses(b);
  b.finish();
  start = zelk::startImageAt(b.imageStart(), "app.Main");
  g_log.clear();
  g_exitIndex = 0;
}

}  // namespace vstest

using namespace vstest;

extern "C" {

/// Logs a character and the current thread's priority; initialisers never run on the VM thread.
void vs_log(int32_t c) {
  zelk::ThreadRecord* t = zelk::currentThread();
  g_log += static_cast<char>(c);
  g_log += t == zelk::vmThread() ? '!' : static_cast<char>('0' + t->basePriority);
}

/// Prints the start arguments through the console line, as System.out would.
void vs_printArguments(Addr args) {
  zelk::ConsoleLine& out = zelk::consoleLine();
  int32_t n = zelk::ptr<zelk::ArrayHeader>(args)->length;
  std::string line = "main: " + std::to_string(n) + " arguments:";
  for (char ch : line) out.writeByte(static_cast<uint8_t>(ch));
  for (int32_t i = 0; i < n; ++i) {
    Addr s = zelk::loadWord(args + zelk::layout::ARRAY_DATA + 4 * i);
    zelk::StringChars c = zelk::stringChars(s);
    out.writeUnit(' ');
    out.writeUnit('[');
    for (int32_t k = 0; k < c.length; ++k) out.writeUnit(c.chars[k]);
    out.writeUnit(']');
  }
  out.writeUnit('\n');
}

/// Makes garbage and runs a compacting collection.
void vs_collect() {
  for (int i = 0; i < 100; ++i) Zelk_NewCharArray(50);
  Zelk_CollectGarbage(1);
  g_collections = zelk::vmCore().heap.collectionCount();
}

/// System.exit with the test's next code.
void vs_exit() {
  size_t i = g_exitIndex < g_exitCodes.size() ? g_exitIndex++ : g_exitCodes.size() - 1;
  Zelk_RequestVmExit(g_exitCodes[i]);
}

/// Throws a RuntimeException with the message "boom".
void vs_throw() { zelk::throwKindFromNative(zelk::RtException::RuntimeException, "boom"); }

}
