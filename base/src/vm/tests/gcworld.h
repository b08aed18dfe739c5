// Test world for the collector: a synthetic image with node, finalizable, weak-reference and
// array classes, a heap with marker and compactor registered, a fake thread stack of compiled
// frames with stack maps (two segments, the second from a native-call record) and native
// entries including a derived-pointer triple.
#pragma once

#include <cstdint>
#include <vector>

#include "collector.h"
#include "gcroots.h"
#include "lowmemory.h"
#include "stackmap.h"
#include "synthimage.h"

namespace zelk::test {

// Field offsets of the test classes.
constexpr uint32_t kId = 12;       // int
constexpr uint32_t kPayload = 16;  // int
constexpr uint32_t kA = 20;        // reference
constexpr uint32_t kB = 24;        // reference
constexpr uint32_t kC = 28;        // reference
constexpr uint32_t kNodeSize = 36;
constexpr uint32_t kFinLink = 24;  // finalizable: id, payload, a, link
constexpr uint32_t kFinSize = 28;

// Garbage held in slots that the maps say are dead: odd so it is never a reference.
constexpr uint32_t kDeadValue = 0x13579bdf;

// One live root word of the fake stack or native entries.
struct RootWord {
  Addr slot;
};

// The world.
class GcWorld : public RootProvider, public FinalizerHook {
 public:
  explicit GcWorld(uint32_t heapSize = 256 * 1024, uint32_t limit = 0);
  ~GcWorld() override;

  // RootProvider: both segments and the extra slot.
  void enumerate(RootVisitor& v) override;
  // FinalizerHook: records the id.
  void finalize(Addr object) override;

  // Allocations.
  Addr newNode(int32_t id, int32_t payload);
  Addr newFin(int32_t id, int32_t payload);
  Addr newWeak(Addr referent);
  Addr newRefArray(int32_t n);
  Addr newIntArray(int32_t n);
  Addr newByteArray(int32_t n);
  // An array of n elements of the array class given (any of the array classes below).
  Addr newArray(Addr arrayClass, int32_t n);

  // A full collection: marker, compactor, then pending finalizers.
  void fullCollection();

  // Live root slots of the stack and native entries (their addresses).
  const std::vector<Addr>& liveStackSlots() const { return liveSlots_; }
  // Dead stack words (must keep kDeadValue).
  const std::vector<Addr>& deadStackSlots() const { return deadSlots_; }
  // Native variable of the triple and the triple's object word.
  Addr tripleVariable() const { return tripleVar_; }
  Addr tripleObjectSlot() const { return tripleEntry_ + 8; }
  // Reference statics [start, end).
  Addr staticsStart() const { return f.classImage.parameters().refStaticsStart; }
  uint32_t staticCount() const {
    return (f.classImage.parameters().refStaticsEnd - staticsStart()) / 4;
  }
  // An extra root slot reported through RootVisitor::slot.
  Addr extraSlot() const { return extra_; }
  // Makes the first segment start without registers (for the "MarkStack" case).
  void dropContextRegisters() { seg1_.registers = 0; }
  // Points the innermost return address at code without a map.
  void breakReturnAddress() { seg1_.returnAddress = codeBase_ + 0x2000; }

  HeapFixture f;
  Addr node = 0, fin = 0, reference = 0, weak = 0, intClass = 0, byteClass = 0, intArray = 0,
       byteArray = 0, charArray = 0, longArray = 0, objectArray = 0;
  StackMapRegistry maps;
  GcContext ctx;
  GcMarker marker{ctx};
  GarbageCollector compactor{ctx};
  std::vector<int32_t> finalizedIds;

 private:
  void buildStack();
  Addr stack_ = 0;
  Addr codeBase_ = 0x00100000;
  StackSegment seg1_, seg2_;
  std::vector<Addr> liveSlots_, deadSlots_;
  Addr tripleVar_ = 0, tripleEntry_ = 0, extra_ = 0;
};

}  // namespace zelk::test
