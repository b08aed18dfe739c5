// The fake Java side (see fake_java.h).
#include "fake_java.h"

namespace {

// The port takes plain function pointers, which carry no object, so the callbacks below find the
// current fake through this pointer.
FakeJava* gFake = nullptr;

JRef newIntArray(int32_t n) {
  // The budget is asked first, so a refused allocation adds nothing to the fake heap and the
  // caller gets null.
  if (!gFake->mayAllocate()) return nullptr;
  FakeObject* o = gFake->make(FakeObject::kIntArray);
  o->ints.assign(n, 0);
  return o;
}
// Points into the vector's own storage, so it holds for as long as the array is not resized.
int32_t* intArrayData(JRef a) { return static_cast<FakeObject*>(a)->ints.data(); }
JRef newString(const uint16_t* chars, int32_t n) {
  if (!gFake->mayAllocate()) return nullptr;
  FakeObject* o = gFake->make(FakeObject::kString);
  o->text.assign(reinterpret_cast<const char16_t*>(chars), n);
  return o;
}
JRef newObjectArray(int32_t n) {
  if (!gFake->mayAllocate()) return nullptr;
  FakeObject* o = gFake->make(FakeObject::kObjectArray);
  o->elements.assign(n, nullptr);
  return o;
}
// at() throws on an index outside the array, so a wrong index fails the test instead of writing
// elsewhere.
void setElement(JRef a, int32_t i, JRef v) { static_cast<FakeObject*>(a)->elements.at(i) = static_cast<FakeObject*>(v); }
// The reference itself is ignored. Just the depth and its peak are kept, so a test can check that
// pushes and pops balance.
void pushReference(JRef*) {
  if (++gFake->references > gFake->maxReferences) gFake->maxReferences = gFake->references;
}
void popReferences(int32_t n) { gFake->references -= n; }
void dispatch(int32_t target, int32_t kind, int32_t subtype, JRef args) {
  // The arguments are turned into text at once, so later changes to the objects do not alter the
  // record.
  gFake->delivered.push_back({target, kind, subtype, FakeJava::render(static_cast<FakeObject*>(args))});
}
void wake() { ++gFake->wakes; }
void shutdown() { ++gFake->shutdowns; }
int64_t fakeClock() { return gFake->now; }
void signal(JRef event) {
  // The release store pairs with the acquire load in JavaCaller::signalled(). The order list has
  // its own lock because several threads may signal.
  __atomic_store_n(static_cast<uint8_t*>(event) + zelk::layout::SIGNAL_EVENT_SIGNALLED, 1, __ATOMIC_RELEASE);
  std::lock_guard<std::mutex> lock(gFake->signalLock);
  gFake->signalOrder.push_back(event);
  ++gFake->signals;
}
JRef threadEvent() { return gFake->currentThreadEvent ? gFake->currentThreadEvent->signalEvent : nullptr; }

}  // namespace

// Installs a fresh fake as the VM port.
FakeJava& FakeJava::install() {
  static FakeJava* fake = nullptr;
  // Deleting the old fake frees all its objects, so a FakeObject pointer must not be used after
  // the next install().
  delete fake;
  fake = new FakeJava;
  gFake = fake;
  ZelkVmPort port{};
  port.wakeVm = wake;
  port.requestShutdown = shutdown;
  port.currentTimeMillis = fakeClock;
  port.signalEvent = signal;
  port.threadAsynchEvent = threadEvent;
  port.newIntArrayOrNull = newIntArray;
  port.intArrayData = intArrayData;
  port.newStringFromUnicodeOrNull = newString;
  port.newObjectArrayOrNull = newObjectArray;
  port.setObjectArrayElement = setElement;
  port.pushReference = pushReference;
  port.popReferences = popReferences;
  port.dispatchUpcall = dispatch;
  Zelk_setVmPort(&port);
  return *fake;
}

// Text form of an object for comparisons.
std::string FakeJava::render(const FakeObject* o) {
  if (!o) return "null";
  std::string out;
  switch (o->kind) {
    case FakeObject::kIntArray:
      out = "[";
      for (size_t i = 0; i < o->ints.size(); ++i) out += (i ? "," : "") + std::to_string(o->ints[i]);
      return out + "]";
    case FakeObject::kString:
      out = "\"";
      for (char16_t c : o->text) out += c < 128 ? static_cast<char>(c) : '?';
      return out + "\"";
    case FakeObject::kObjectArray:
      out = "{";
      // Elements are rendered recursively and a null one gives "null", so an array of 1 and 2
      // followed by null reads {[1,2],null}.
      for (size_t i = 0; i < o->elements.size(); ++i) out += (i ? "," : "") + render(o->elements[i]);
      return out + "}";
    default:
      return "<event>";
  }
}

// A new object kept alive for the test's life.
FakeObject* FakeJava::make(FakeObject::Kind kind) {
  std::lock_guard<std::mutex> lock(heapLock_);
  // Each object is allocated on its own, so its address stays the same when the vector grows.
  heap_.push_back(std::make_unique<FakeObject>());
  heap_.back()->kind = kind;
  return heap_.back().get();
}

// Counts down the allocation budget; false once it is spent.
bool FakeJava::mayAllocate() {
  int left = allocationsLeft.load();
  // A negative budget is unlimited and is not counted down. A budget of 2 gives true, true and
  // then false until the test sets it again.
  if (left < 0) return true;
  if (left == 0) return false;
  allocationsLeft = left - 1;
  return true;
}
