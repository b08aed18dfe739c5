// A stand-in for the Java side of the event paths: objects are C++ records, allocations can
// be made to fail, delivered upcalls are kept as text, signals and wake-ups are counted, and
// the clock is set by the test.
#ifndef ZELK_BRIDGE_TESTS_FAKE_JAVA_H
#define ZELK_BRIDGE_TESTS_FAKE_JAVA_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../vm/layout.h"
#include "zelk_asynch.h"
#include "zelk_vmport.h"

struct FakeObject {
  enum Kind { kIntArray, kString, kObjectArray, kSignalEvent } kind;
  std::vector<int32_t> ints;
  std::u16string text;
  std::vector<FakeObject*> elements;
  // A SignalEvent's bytes for thread contexts: flags and context where the layout puts them
  // (the context's pointers are wider on a 64-bit host, so it may reach past the Java size).
  alignas(8) uint8_t signalEvent[kSignalEventAsynchOffset + sizeof(AsynchContext)] = {};
  alignas(8) uint8_t scratchArray[zelk::layout::ARRAY_DATA + 128] = {};  // its pinned byte[128]
};

struct Delivered {
  int32_t target, kind, subtype;
  std::string args;  // rendered: null, [1,2], "text", {item,item}
};

class FakeJava {
 public:
  // Installs the fake as the VM port and clears its state.
  static FakeJava& install();
  // Renders an object as text.
  static std::string render(const FakeObject* object);

  // Allocations left before they fail (-1 = never fail).
  std::atomic<int> allocationsLeft{-1};
  int references = 0;  // NativeCallState depth
  int maxReferences = 0;
  std::vector<Delivered> delivered;
  std::atomic<int> wakes{0};
  std::atomic<int> shutdowns{0};
  std::atomic<int> signals{0};
  std::mutex signalLock;
  std::vector<JRef> signalOrder;  // SignalEvents in the order they were signalled
  int64_t now = 1000000;  // read on the test's VM thread only
  FakeObject* currentThreadEvent = nullptr;

  // Makes an object of the fake heap.
  FakeObject* make(FakeObject::Kind kind);
  // True when the next allocation may succeed (and counts it).
  bool mayAllocate();

 private:
  std::mutex heapLock_;
  std::vector<std::unique_ptr<FakeObject>> heap_;
};

#endif
