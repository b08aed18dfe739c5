// The garbage collector: GcMarker (pointer-reversal marking from the statics, the heap's root
// words, thread stacks by stack maps and native roots; weak references; finalization; sweep)
// and GarbageCollector (threaded sliding compaction with a best-fit hole table). Pinned and
// image objects never move. The marker lists every block it reaches in the live map
// (livemap.h); the sweep and the compaction passes walk that list, never the garbage. Before
// a compaction that follows at once (Heap::fullCollection) the marker does not sweep: its
// marks are the compactor's tags, and the compaction rebuilds the free list. The live blocks
// from the first chunk's start up to the first one the placement rule moves (the settled
// prefix; it may hold pinned blocks with gaps before them, which become holes as the passes
// would make them) keep their places: the compactor threads nothing into them and moves none
// of them, and when no live block of a one-chunk heap moves it skips the forward and move
// passes altogether.
//
// Finalization: an unreachable object on the finalization list is not finalized inside the
// collection. It is moved to the pending-finalizer list, kept alive (with everything it
// reaches) for this cycle, and its finalize runs from runPendingFinalizers after the
// collection; being off every list afterwards, it is freed by a later cycle. Each object is
// finalized once.
//
// A finalizable class's link word must not appear in its reference-field list: the collector
// follows the finalization and pending lists itself. DispatchTables and the class descriptors
// they name never move (they lie in an image, in code blocks or in pinned objects): header
// word 0 is not threaded, and block sizes are read through it while blocks move.
//
// Roots: the reference statics, the heap's root words (global reference list, pending
// finalizers, the object being finalized, the dynamic intern table), the heap's local roots
// and whatever the RootProvider reports (thread stacks, native entries, the lock table's slots
// and any other native root).
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "gcroots.h"
#include "heap.h"
#include "livemap.h"
#include "stackmap.h"
#include "vmword.h"

namespace zelk {

// Runs finalize on one object (the Java side's call into the finalization interface).
class FinalizerHook {
 public:
  virtual ~FinalizerHook() = default;
  // Calls the object's finalize. The object stays rooted (heap.roots().finalizing) while this
  // runs; after anything that may allocate, re-read it from there, since it may have moved.
  virtual void finalize(Addr object) = 0;
};

// Reports a fatal VM error; the default prints "OPL_os_fatalError: " and the message and
// aborts. A handler that returns makes the current collection stop.
using FatalHandler = void (*)(const char* message);

// What both collectors work over.
struct GcContext {
  Heap* heap = nullptr;
  StackMapRegistry* maps = nullptr;
  RootProvider* roots = nullptr;      // thread stacks and native roots (may be null)
  Addr refStaticsStart = 0;           // reference statics [start, end)
  Addr refStaticsEnd = 0;
  Addr referenceClass = 0;            // java.lang.ref.Reference
  // Objects that never move and live as long as they are listed (the classes defined on the
  // device, which the class registry holds by address): marked as roots.
  const std::vector<Addr>* fixedRoots = nullptr;
  FatalHandler fatal = nullptr;       // null: the default report

  // What the marker leaves for a compaction that follows: the live map and whether the marks
  // were swept (cleared) or kept as the compactor's tags. Valid only while the heap's
  // collection count, in-use bytes and total bytes are those recorded (any allocation changes
  // the in-use bytes, a new chunk the total).
  enum class LiveState { kNone, kSwept, kTagged };
  LiveMap live;
  LiveState liveState = LiveState::kNone;
  uint32_t liveCollection = 0;
  uint32_t liveInUse = 0;
  uint32_t liveTotal = 0;
};

// Walks the compiled frames of one stack segment and reports every live reference slot
// (frame slots and the words holding live registers, each register word once); returns false
// after reporting a fatal error (a register without a copy, or a return address without map).
class FrameWalker {
 public:
  explicit FrameWalker(GcContext& ctx) : ctx_(ctx) {}
  virtual ~FrameWalker() = default;
  // Walks the segment, calling liveSlot for each live reference word.
  bool walk(const StackSegment& s);

 protected:
  // One live reference word.
  virtual void liveSlot(Addr slot) = 0;
  GcContext& ctx_;
};

// The marker.
class GcMarker : public CollectorInterface {
 public:
  explicit GcMarker(GcContext& ctx) : ctx_(ctx) {}
  int kind() const override { return 1; }
  // One full mark, reference and finalization processing, and sweep.
  void collect() override;
  // The same without the sweep: the marks stay as the compactor's tags (pinned objects carry
  // the immovable bit as well), and the compactor rebuilds the free list.
  void collectBeforeCompaction() override;
  // The finalization pass alone: every unmarked object on the finalization list becomes
  // pending (run them with runPendingFinalizers).
  void finalizeAll() override;
  // markObject: marks o and everything reachable from it.
  void markObject(Addr o);
  // True when the last collection stopped on a fatal error.
  bool failed() const { return failed_; }

 private:
  // Marks the heap's own root words, the statics and the provider's roots; false on fatal.
  bool markRoots();
  // Marking, references and finalization; false when marking stopped on a fatal error.
  bool markAll();
  // Marks the class descriptor v names and the lock-word target of o (nested traversals).
  void markSideObjects(Addr o, Addr v);
  // Marks e at once when nothing is traced through it; false when it must be entered.
  bool markLeaf(Addr e, const LiveMap::Setter& live);
  // True when the DispatchTable v belongs to java.lang.ref.Reference or a subclass.
  bool isReference(Addr v);
  bool isReferenceTable(Addr v) const;
  // Clears or drops References whose referents were not reached.
  void processReferences();
  // Moves unreached finalizable objects to the pending list; returns the first moved.
  Addr queueUnreachedFinalizable();
  // Marks every pending object from first on.
  void markPendingFrom(Addr first);
  // Rebuilds the free list from the gaps between live blocks and clears the marks.
  void sweep();
  // Lets the root provider give back the records of objects the marking did not reach.
  void releaseUnreached();

  GcContext& ctx_;
  bool failed_ = false;
  Addr lastTable_ = 0;             // the DispatchTable isReference answered last
  bool lastIsReference_ = false;   // ...and its answer
};

// Runs finalize for every pending object once, in order; returns how many ran.
uint32_t runPendingFinalizers(Heap& heap, FinalizerHook& hook);

// The compactor.
class GarbageCollector : public CollectorInterface {
 public:
  explicit GarbageCollector(GcContext& ctx) : ctx_(ctx) {}
  int kind() const override { return 2; }
  // One threaded compaction (after a sweep).
  void collect() override;
  // Whether the last compaction found that nothing moves and so skipped both passes.
  bool skippedPasses() const { return skippedPasses_; }

  // The hole table: six {size, address, sequence} entries.
  struct Hole {
    uint32_t size;
    Addr address;
    uint32_t sequence;
  };
  struct HoleTable {
    Hole entries[6];
    uint32_t largest;
    uint32_t nextSequence;
    // Offers a hole; returns the hole dropped (size 0 when none).
    Hole offer(Addr address, uint32_t size);
    // Takes s bytes from the smallest hole that fits; 0 when none.
    Addr take(uint32_t s);
    // Empties the table.
    void clear();
  };

 private:
  // Threads the slot into its target when the target is a movable heap object.
  void thread(Addr slot);
  // Threads a root slot once.
  void threadRoot(Addr slot);
  // Threads every root.
  bool threadRoots();
  // Tags every block the map lists (after a sweep cleared the marks).
  void tagListed();
  // Tags every block of the heap and lists it in the map (no map left by the marker).
  void tagAndListAll();
  // Finds the settled prefix of the first chunk: its live blocks from the start up to the
  // first that the placement rule moves (a block behind a gap that no pinned block follows,
  // or one that fits a hole). Its blocks lose their tags here, and the holes its gaps make
  // are offered to the table as the passes would offer them (those dropped become free blocks
  // now); the passes start from the table, allocation point and free blocks left here.
  void findSettledPrefix();
  // Ends a compaction in which nothing moves (one chunk, every live block in the prefix):
  // what the forward and move passes would do, without walking the blocks again.
  void finishSettled();
  // Threads the fields of the settled prefix's blocks of the chunk whose live bits are seg.
  void threadSettledFields(const LiveMap::Segment& seg);
  // Threads the lock word and reference fields of block q (v its table, w the size word).
  void threadFields(Addr q, Addr v, uint32_t w);
  // The new address of a block of size s under the placement rule.
  Addr place(uint32_t s, Addr& a);
  // The forward pass: new addresses into the chains.
  void forwardPass();
  // The move pass: chains resolved, statuses restored, blocks copied; free blocks made.
  void movePass();
  // Records a dropped hole as a free block of the move pass.
  void dropHole(const Hole& h);

  GcContext& ctx_;
  bool oneChunk_ = false;  // the heap is one chunk, [heapLow_, heapLow_ + heapSpan_)
  Addr heapLow_ = 0;       // with one chunk: the end of its settled prefix
  uint32_t heapSpan_ = 0;  // with one chunk: from there to the chunk's end
  Addr settledLow_ = 0;    // the first chunk's settled prefix [settledLow_, settledEnd_):
  Addr settledEnd_ = 0;    // nothing is threaded into it and the passes place blocks behind it
  Addr settledAlloc_ = 0;  // the allocation point at its end
  uint32_t settledInUse_ = 0;   // bytes of its live blocks
  bool settledPinned_ = false;  // a block of the prefix is pinned
  bool settledAll_ = false;     // no live block of the first chunk lies behind the prefix
  HoleTable settledHoles_{};    // the hole table at its end
  bool skippedPasses_ = false;  // the last compaction moved nothing and walked no pass
  std::vector<std::pair<uint32_t, Addr>> settledFreed_;  // holes it dropped, as free blocks
  HoleTable holes_{};
  std::unordered_set<Addr> threadedRoots_;
  std::vector<Addr> triples_;                       // addresses of triple entries
  std::vector<std::pair<uint32_t, Addr>> freed_;    // (sequence, free block)
};

}  // namespace zelk
