// The VM start's test world and the natives of its hand-written methods.
#include "vmstart_world.h"

#include <string>

#include "exceptions.h"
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
  b.addExceptionClasses();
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
