// The Java heap: a list of chunks of platform memory carved into 32-byte granules with one
// address-ordered-by-construction free list ending in the image's sentinel block; first fit
// with a roving pointer and size hint, pinned placement at chunk ends, the recovery steps of a
// failed allocation, chunk release and pinning. The collector and compactor are reached only
// through the CollectorInterface they register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout.h"
#include "objectmodel.h"
#include "vmstatus.h"
#include "vmword.h"

namespace zelk {

// A free block: mark (own address + 16), order word, next free block, size.
struct FreeBlock {
  Addr mark;
  uint32_t order;
  Addr next;
  uint32_t size;
};
static_assert(offsetof(FreeBlock, mark) == layout::FREE_MARK, "free mark");
static_assert(offsetof(FreeBlock, order) == layout::FREE_ORDER, "free order");
static_assert(offsetof(FreeBlock, next) == layout::FREE_NEXT, "free next");
static_assert(offsetof(FreeBlock, size) == layout::FREE_SIZE, "free size");

// True when the block at b is a free block.
inline bool isFreeBlock(Addr b) { return loadWord(b) == b + layout::FREE_MARK_DELTA; }

// The record at the start of each platform block of the heap.
struct HeapChunk {
  ObjectHeader header;     // status 3: never collected, never moved
  Addr usableStart;        // 32-byte aligned, behind the record
  Addr platformBlock;      // the block the platform gave
  uint32_t usableSize;
  Addr next;               // next chunk in the list
  uint8_t pinMark;         // the chunk is the place for pinned objects
  uint8_t pinPermission;   // the chunk may become a pin chunk
  uint8_t releaseMark;     // candidate of releaseEmptyChunks
  uint8_t pad;
  uint32_t platformSize;   // size of the platform block (to give it back)

  // End of the usable area.
  Addr usableEnd() const { return usableStart + usableSize; }
};

// Where chunks come from: the initial heap area (request 0) and further platform blocks.
class ChunkSource {
 public:
  virtual ~ChunkSource() = default;
  // A block of at least size bytes (size 0: the initial heap area); *got receives its size.
  virtual Addr obtain(uint32_t size, uint32_t* got) = 0;
  // Gives a block back.
  virtual void release(Addr block, uint32_t size) = 0;
};

// Platform chunks from low memory: the initial area has initialSize bytes; limit caps the
// total the source hands out (0: no cap).
class LowMemoryChunkSource : public ChunkSource {
 public:
  LowMemoryChunkSource(uint32_t initialSize, uint32_t limit) : initial_(initialSize), limit_(limit) {}
  Addr obtain(uint32_t size, uint32_t* got) override;
  void release(Addr block, uint32_t size) override;
  // Bytes currently handed out.
  uint32_t outstanding() const { return outstanding_; }

 private:
  uint32_t initial_;
  uint32_t limit_;
  uint32_t outstanding_ = 0;
};

// The collector interface: a collector (marker) or a compactor registered with the heap.
class CollectorInterface {
 public:
  virtual ~CollectorInterface() = default;
  // Identifies the implementation ("class"): a registration of the same kind replaces.
  virtual int kind() const = 0;
  // One collection.
  virtual void collect() = 0;
  // One collection that a compaction follows at once, with nothing allocated between: the
  // collector may leave its marks for the compactor instead of sweeping.
  virtual void collectBeforeCompaction() { collect(); }
  // Finalization pass alone (end of the Java side); compactors do nothing.
  virtual void finalizeAll() {}
};

// Hooks of the scheduler that the heap calls around recovery steps.
class HeapHooks {
 public:
  virtual ~HeapHooks() = default;
  // Takes the runtime's reserve stack (useRuntimeReservedStackSpace).
  virtual void takeReserve() {}
  // Gives the reserve stack back.
  virtual void giveReserve() {}
};

// Heap globals that the collector treats as reference slots; they live in low memory so the
// compactor can thread them like any other slot.
struct HeapRootWords {
  Addr finalizationList;   // objects registered for finalization, linked through link words
  Addr referenceList;      // Reference objects, linked through their next field
  Addr pendingFinalizers;  // unreachable finalizable objects waiting for finalize
  Addr finalizing;         // the object whose finalize runs now
  Addr dynamicInternTable; // String[64]
  Addr reserved[3];
};

// Allocation mode word.
// kModePinCode: the next allocation is pinned and placed as code (placeNextAllocationAsCode).
enum AllocationMode : int32_t { kModeNormal = 0, kModePinNext = 1, kModePinAll = -1, kModePinCode = 2 };

// The heap.
class Heap {
 public:
  Heap();
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Heap start-up: parameters of the image, sentinel as list end, the initial chunk and the
  // first pin chunk. Returns false when no memory could be obtained.
  bool start(Addr sentinel, Addr* heapLowWord, Addr* heapHighWord, ChunkSource* source);

  // allocateBlock: a cleared block of size bytes (word 0 left for the caller), or 0.
  Addr allocateBlock(uint32_t size);
  // allocationFailed: the recovery steps; the block, or 0 when memory is exhausted.
  Addr allocationFailed();
  // allocateBlock, then the recovery steps on failure.
  Addr allocateOrRecover(uint32_t size);
  // setStressInterval: a full collection and compaction before every n-th allocation that
  // may recover (0 = off); a test mode that moves objects as often as the code allows.
  void setStressInterval(uint32_t n);

  // registerCollector / registerCompactor: the previous one; a different kind already
  // registered refuses with "Collector already registered" / "Compactor already registered".
  CollectorInterface* registerCollector(CollectorInterface* c, VmStatus* st);
  CollectorInterface* registerCompactor(CollectorInterface* c, VmStatus* st);
  // collectGarbage: runs the registered collector.
  void collectGarbage();
  // fullCollection: the collector, then the compactor unless objects are held.
  void fullCollection();
  // holdObjects: while held (counted), no compaction runs, so no object moves; natives that
  // keep raw pointers into Java arrays across allocations hold the heap around them.
  void holdObjects(bool on) { holdDepth_ += on ? 1 : (holdDepth_ > 0 ? -1 : 0); }
  bool objectsHeld() const { return holdDepth_ > 0; }
  // collectGarbageIfLow: collector and compactor when the free share is at or below percent.
  void collectGarbageIfLow(uint32_t percent);

  // pinObject: raises the pin count of a movable object in a pin chunk.
  bool pinObject(Addr object, VmStatus* st);
  // pinNextAllocation: the next allocation gets pin count 1.
  void pinNextAllocation() { setMode(kModePinNext); }
  // placeNextAllocationAsCode: the next allocation gets pin count 1 and is placed so that its
  // bytes from layout::CODE_LEAD on start a page; a block of layout::CODE_LEAD plus whole pages
  // then ends on a page boundary, so its pages of code hold nothing but its code (under an
  // emulator a write to a page of code costs a re-translation of all code on it).
  void placeNextAllocationAsCode() { setMode(kModePinCode); }
  // setPinAllocations: every allocation is placed as pinned while on; returns the old state.
  bool setPinAllocations(bool on);
  // Drops a pending pin request (before an exception leaves an allocation entry).
  void dropPinRequest() {
    if (mode_ == kModePinNext || mode_ == kModePinCode) setMode(kModeNormal);
  }
  // The allocation mode word.
  int32_t mode() const { return mode_; }

  // addHeapChunk: a new chunk for extra bytes; false when the platform refuses.
  bool addHeapChunk(uint32_t extra);
  // registerHeapChunk: makes a chunk of the platform block; false when its usable area is empty.
  bool registerHeapChunk(Addr block, uint32_t size, bool mayPin);
  // claimPinChunk: gives the pin mark to the first allowed chunk with a free block >= size.
  bool claimPinChunk(uint32_t size);
  // releaseEmptyChunks: full collection, then returns every empty chunk to the platform.
  uint32_t releaseEmptyChunks();
  // releaseAllChunks: frees every chunk's platform block.
  void releaseAllChunks();

  // setFreeListHead: a new free list (also resets the size hint).
  void setFreeListHead(Addr head);
  // The free-list head.
  Addr freeListHead() const { return loadWord(freeHeadWord_); }
  // The link word that holds the free-list head.
  Addr freeListHeadWord() const { return freeHeadWord_; }
  // The sentinel free block.
  Addr sentinel() const { return sentinel_; }
  // The chunk list head.
  Addr chunkList() const { return chunks_; }
  // The chunk holding address a, or 0.
  Addr chunkOf(Addr a) const;
  // freeBytes / totalBytes / adjustTotal / bytes in use.
  uint32_t freeBytes() const { return total_ - bytesInUse(); }
  uint32_t totalBytes() const { return total_; }
  void adjustTotal(int32_t delta) { total_ += static_cast<uint32_t>(delta); }
  uint32_t bytesInUse() const { return loadWord(allocWords_ + kInUseWord); }
  void setBytesInUse(uint32_t n) { storeWord(allocWords_ + kInUseWord, n); }
  void addBytesInUse(uint32_t n) { setBytesInUse(bytesInUse() + n); }
  // The size hint and roving pointer of the first-fit search.
  uint32_t sizeHint() const { return hint_; }
  Addr rovingPointer() const { return roving_; }
  // The words compiled code allocates through: [0] the link word it carves from (the roving
  // pointer, or a link to an empty block while allocation must reach the runtime), [1] the
  // bytes in use.
  Addr allocationWords() const { return allocWords_; }
  // Offsets within the allocation words.
  static constexpr uint32_t kInlineLinkWord = layout::ALLOC_LINK;
  static constexpr uint32_t kInUseWord = layout::ALLOC_IN_USE;
  // The size of the last failed request.
  uint32_t failedSize() const { return failedSize_; }
  // Lowest and highest heap address.
  Addr heapLow() const { return *lowWord_; }
  Addr heapHigh() const { return *highWord_; }
  // True when a lies in some chunk's usable area. The collector asks for every reference it
  // follows, so a heap of one chunk (the usual case) answers with a range test.
  bool inHeap(Addr a) const {
    if (chunkIndex_.size() == 1) {
      const HeapChunk& c = *ptr<HeapChunk>(chunkIndex_[0]);
      return a >= c.usableStart && a < c.usableEnd();
    }
    return chunkOf(a) != 0;
  }

  // Local roots: words the collector treats as roots, for C++ code that holds references
  // across an allocation. pushLocalRoot returns the slot; read it back after the allocation.
  Addr pushLocalRoot(Addr value);
  // How many more local roots can be pushed.
  uint32_t localRootRoom() const;
  // Drops the n most recent local roots.
  void popLocalRoots(uint32_t n);
  // Local root slots [localRootsBase(), localRootsBase() + 4 * localRootCount()).
  Addr localRootsBase() const { return localRoots_; }
  uint32_t localRootCount() const { return localRootCount_; }

  // The heap root words (finalization, reference and pending lists).
  HeapRootWords& roots() { return *ptr<HeapRootWords>(rootWords_); }
  // Address of the root words (for threading).
  Addr rootWordsAddress() const { return rootWords_; }
  // Scheduler hooks (reserve stack).
  void setHooks(HeapHooks* h) { hooks_ = h; }
  HeapHooks& hooks() { return *hooks_; }
  // The registered collector and compactor.
  CollectorInterface* collector() const { return collector_; }
  CollectorInterface* compactor() const { return compactor_; }
  // Number of collections run.
  uint32_t collectionCount() const { return collections_; }
  void countCollection() { ++collections_; }

 private:
  // The first-fit search and carving of a rounded request.
  Addr search(uint32_t r, bool pinned);
  // The pinned-placement search: the last qualifying block (for code, one that holds a
  // page-placed block of r bytes); *linkOut gets its link word.
  Addr searchPinned(uint32_t r, bool code, Addr* linkOut);
  // Carves r bytes out of block b reached through link word link.
  Addr carve(Addr link, Addr b, uint32_t r, bool pinned);
  // Carves the page-placed block of r bytes out of block b reached through link word link.
  Addr carveCode(Addr link, Addr b, uint32_t r);
  // Allocates again under the caller's mode when the request can fit.
  Addr retry();
  // Sets the roving pointer and the link compiled code carves from.
  void setRoving(Addr link);
  // Sets the allocation mode and the link compiled code carves from.
  void setMode(int32_t mode);
  // Opens the inline link on the roving pointer, or closes it (pinned modes, stress mode).
  void syncInlineLink();
  // Unlinks chunk c from the chunk list.
  void unlinkChunk(Addr c);
  // Unlinks free block b from the free list.
  void unlinkFree(Addr b);
  // Rebuilds the sorted index of chunk areas used by chunkOf.
  void reindexChunks();

  Addr chunks_ = 0;
  std::vector<Addr> chunkIndex_;  // chunk records sorted by usable start
  Addr roving_ = 0;  // address of the link word that led to the block last served
  uint32_t hint_ = 0x7fffffff;
  uint32_t total_ = 0;
  int32_t mode_ = kModeNormal;
  int32_t failedMode_ = kModeNormal;
  uint32_t failedSize_ = 0;
  uint32_t collections_ = 0;
  uint32_t stressInterval_ = 0;
  uint32_t stressCount_ = 0;
  bool stressing_ = false;
  Addr sentinel_ = 0;
  Addr* lowWord_ = nullptr;
  Addr* highWord_ = nullptr;
  Addr ownLow_ = 0xffffffffu;
  Addr ownHigh_ = 0;
  Addr freeHeadWord_ = 0;  // low-memory word holding the free-list head (a link word)
  Addr allocWords_ = 0;  // low-memory words of allocationWords()
  Addr rootWords_ = 0;
  Addr localRoots_ = 0;
  uint32_t localRootCount_ = 0;
  ChunkSource* source_ = nullptr;
  HeapHooks* hooks_ = nullptr;
  HeapHooks defaultHooks_;
  CollectorInterface* collector_ = nullptr;
  CollectorInterface* compactor_ = nullptr;
  int32_t holdDepth_ = 0;  // holdObjects nesting: compaction waits while above 0
};

}  // namespace zelk
