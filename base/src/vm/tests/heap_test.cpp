// Heap tests: rounding, first fit with roving pointer and hint, pinned placement at chunk
// ends, the recovery steps in order, registration and pinning errors, chunk release.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "heap.h"
#include "lowmemory.h"
#include "synthimage.h"

namespace zelk::test {
namespace {

// Writes a free block by hand.
void writeFree(Addr b, uint32_t size, Addr next) {
  FreeBlock& f = *ptr<FreeBlock>(b);
  // The mark is computed from the block's own address, so a header written here fits that address
  // and no other. Nothing but the header is touched: the caller still links the block in with
  // setFreeListHead and, where the test depends on it, corrects the bytes in use.
  f.mark = b + 16;
  f.order = 0;
  // The link sits at offset 8 of the block, which is why the tests compare the roving pointer with
  // a block address plus 8.
  f.next = next;
  f.size = size;
}

// The first chunk of the heap.
HeapChunk& firstChunk(Heap& h) { return *ptr<HeapChunk>(h.chunkList()); }

// Records the recovery steps.
struct StepLog {
  // The collectors and the chunk source of one test append to the same vector, so it shows their
  // relative order. Tests clear it just before the action they check.
  std::vector<std::string> steps;
};

// A collector that only logs.
class LogCollector : public CollectorInterface {
 public:
  // The log is held by reference and the name as a bare pointer, so both must outlive the
  // collector; the tests pass string literals. The kind is what registration compares when a slot
  // is already taken.
  LogCollector(StepLog& log, const char* name, int kind) : log_(log), name_(name), kind_(kind) {}
  int kind() const override { return kind_; }
  // Nothing is freed here, so a recovery that runs this step finds the heap as full as before and
  // has to go on to the next one.
  void collect() override { log_.steps.push_back(name_); }

 private:
  StepLog& log_;
  const char* name_;
  int kind_;
};

// A chunk source that logs and can be exhausted.
class LogSource : public ChunkSource {
 public:
  LogSource(StepLog& log, uint32_t initial, uint32_t extraChunks)
      : log_(log), inner_(initial, 0), extra_(extraChunks) {}
  Addr obtain(uint32_t size, uint32_t* got) override {
    // A request of size 0 goes straight to the inner source, neither logged nor charged to extra_.
    // A heap can therefore start with extraChunks at 0, and its log stays empty until it asks for
    // a chunk of a definite size.
    if (size != 0) {
      // Logged before the exhaustion check, so a refused request leaves a "chunk" step too. On
      // refusal *got is left unwritten.
      log_.steps.push_back("chunk");
      if (extra_ == 0) return 0;
      --extra_;
    }
    return inner_.obtain(size, got);
  }
  void release(Addr b, uint32_t size) override {
    log_.steps.push_back("release");
    inner_.release(b, size);
  }
  uint32_t outstanding() const { return inner_.outstanding(); }

 private:
  StepLog& log_;
  LowMemoryChunkSource inner_;
  uint32_t extra_;
};

// Counts reserve-stack use.
class CountHooks : public HeapHooks {
 public:
  void takeReserve() override { ++taken; }
  void giveReserve() override { ++given; }
  // The two counts are kept apart so that a test can see the reserve taken and given back equally
  // often, which a single balance would not show.
  int taken = 0, given = 0;
};

// A heap over a synthetic image with a logging chunk source.
struct LoggedHeap {
  // Members are built in declaration order, so log exists before source binds to it. They are
  // destroyed in reverse, so heap goes first, while its source, image and log are still there.
  LoggedHeap(uint32_t initial, uint32_t extraChunks) : source(log, initial, extraChunks) {
    image.makeStatics(8, 4);
    ci.open(image.imageStart());
    // The heap receives the addresses of the heapLow and heapHigh parameters, not their values, so
    // the image must stay in place as long as the heap is used.
    ok = heap.start(ci.sentinel(), &ci.parameters().heapLow, &ci.parameters().heapHigh, &source);
  }
  SynthImage image;
  ClassImage ci;
  StepLog log;
  LogSource source;
  Heap heap;
  // Holds the result of start; a test must assert it before it uses the heap.
  bool ok = false;
};

TEST(HeapAllocator, RequestsRoundToGranules) {
  struct Case {
    uint32_t request, block;
  } cases[] = {{1, 32}, {12, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 96}, {1000, 1024}};
  // A new heap for each case keeps both allocations in one untouched stretch, so the second block
  // begins exactly where the first ends.
  for (const Case& c : cases) {
    HeapFixture f;
    ASSERT_TRUE(f.started);
    uint32_t before = f.heap.bytesInUse();
    Addr a = f.heap.allocateBlock(c.request);
    Addr b = f.heap.allocateBlock(1);
    ASSERT_NE(a, 0u);
    // The distance between the neighbours is the rounded size. A request of 33 gives 64, and bytes
    // in use grow by 64 + 32 = 96 with the second block.
    EXPECT_EQ(b - a, c.block) << "request " << c.request;
    EXPECT_EQ(f.heap.bytesInUse() - before, c.block + 32) << "request " << c.request;
  }
}

TEST(HeapAllocator, BlocksAreClearedButForWordZero) {
  // One and two granules are cleared by straight stores, larger blocks otherwise.
  for (uint32_t size : {32u, 64u, 96u, 256u}) {
    HeapFixture f;
    Addr a = f.heap.allocateBlock(size);
    for (uint32_t i = 1; i < size / 4; ++i) storeWord(a + 4 * i, 0xffffffff);
    // The rest of the heap is taken off the list first, so the dirtied block becomes the sole
    // candidate and the same size must return the same address.
    f.heap.setFreeListHead(f.heap.sentinel());
    writeFree(a, size, f.heap.sentinel());
    f.heap.setFreeListHead(a);
    Addr b = f.heap.allocateBlock(size);
    ASSERT_EQ(a, b);
    // Words 1 to 3 matter as well as the 0xffffffff filling: writeFree left the order, link and
    // size there, and they must not leak into the new object.
    for (uint32_t i = 1; i < size / 4; ++i) {
      EXPECT_EQ(loadWord(b + 4 * i), 0u) << "block " << size << " word " << i;
    }
  }
}

TEST(HeapAllocator, ExactFitUnlinksAndRovingPointerNamesTheLink) {
  HeapFixture f;
  Addr base = firstChunk(f.heap).usableStart;
  Addr s = f.heap.sentinel();
  // The blocks lie 256 bytes apart with gaps between them, so none touches its neighbour. Their
  // sizes in list order are 64, 32 and 128.
  Addr f1 = base, f2 = base + 256, f3 = base + 512;
  writeFree(f3, 128, s);
  writeFree(f2, 32, f3);
  writeFree(f1, 64, f2);
  f.heap.setFreeListHead(f1);
  // At this value every ordinary request is below the hint, so the next search begins at the list
  // head.
  EXPECT_EQ(f.heap.sizeHint(), 0x7fffffffu);

  Addr a = f.heap.allocateBlock(100);  // 128: only f3 fits, exactly
  EXPECT_EQ(a, f3);
  EXPECT_EQ(ptr<FreeBlock>(f2)->next, s) << "exact fit unlinks the block";
  EXPECT_EQ(f.heap.rovingPointer(), f2 + 8) << "roving pointer is the link that led to it";
  EXPECT_EQ(f.heap.sizeHint(), 128u);

  Addr b = f.heap.allocateBlock(40);  // 64 < hint: from the head, f1 fits exactly
  EXPECT_EQ(b, f1);
  EXPECT_EQ(f.heap.freeListHead(), f2);
  // The block taken was the first, so the link that led to it is the head word itself rather than
  // a field of some free block.
  EXPECT_EQ(f.heap.rovingPointer(), f.heap.freeListHeadWord());
}

TEST(HeapAllocator, RemainderTakesTheBlocksPlaceInTheList) {
  HeapFixture f;
  Addr base = firstChunk(f.heap).usableStart;
  Addr s = f.heap.sentinel();
  writeFree(base + 512, 256, s);
  writeFree(base, 64, base + 512);
  f.heap.setFreeListHead(base);
  Addr a = f.heap.allocateBlock(200);  // 224 from the 256 block
  EXPECT_EQ(a, base + 512);
  // 200 rounds to 224, and 256 - 224 leaves 32 bytes at base + 736. That is one whole granule, so
  // it remains a usable block, and the link in the block at base must now name it.
  Addr rest = base + 512 + 224;
  EXPECT_TRUE(isFreeBlock(rest));
  EXPECT_EQ(ptr<FreeBlock>(rest)->size, 32u);
  EXPECT_EQ(ptr<FreeBlock>(base)->next, rest);
}

// The block the inline link word leads to (the one compiled code would carve from).
Addr inlineBlock(Heap& h) {
  Addr words = h.allocationWords();
  // Two loads are needed: the allocation word holds the address of a link, and that link holds the
  // address of the block.
  return loadWord(loadWord(words + Heap::kInlineLinkWord));
}

// Whether block b is on the free list (the sentinel excluded).
bool onFreeList(Heap& h, Addr b) {
  // The list ends at the sentinel, not at zero, so a list whose last link is anything else would
  // send this walk astray.
  for (Addr x = h.freeListHead(); x != h.sentinel(); x = ptr<FreeBlock>(x)->next) {
    if (x == b) return true;
  }
  return false;
}

TEST(HeapInlineLink, LeadsToAListBlockOnlyInTheNormalModeAndNeverToTheSentinel) {
  // A closed link leads to a block of size 0, which no request fits.
  struct Case {
    const char* what;
    // Each step gets a fresh heap and the start of its first chunk's usable area. Steps that write
    // free blocks there replace the heap's own list, so what they set up is all there is to
    // allocate from.
    std::function<void(HeapFixture&, Addr base)> step;
    bool open;
  } cases[] = {
      {"fresh heap", [](HeapFixture&, Addr) {}, true},
      {"pinned request pending", [](HeapFixture& f, Addr) { f.heap.pinNextAllocation(); }, false},
      {"after the pinned allocation",
       [](HeapFixture& f, Addr) {
         f.heap.pinNextAllocation();
         // The pin request is used up by this one allocation, after which the link has to open
         // again by itself.
         f.heap.allocateBlock(32);
       },
       true},
      {"every allocation pinned", [](HeapFixture& f, Addr) { f.heap.setPinAllocations(true); },
       false},
      {"pinning switched off again",
       [](HeapFixture& f, Addr) {
         f.heap.setPinAllocations(true);
         f.heap.setPinAllocations(false);
       },
       true},
      {"stress mode", [](HeapFixture& f, Addr) { f.heap.setStressInterval(1); }, false},
      {"stress mode off",
       [](HeapFixture& f, Addr) {
         f.heap.setStressInterval(1);
         f.heap.setStressInterval(0);
       },
       true},
      {"empty free list", [](HeapFixture& f, Addr) { f.heap.setFreeListHead(f.heap.sentinel()); },
       false},
      {"exact fit leaves the link at the sentinel",
       [](HeapFixture& f, Addr base) {
         writeFree(base, 64, f.heap.sentinel());
         f.heap.setFreeListHead(base);
         // Taking the sole block leaves the head link naming the sentinel. Inline code must not
         // carve from that, so the link has to close although the mode is normal.
         f.heap.allocateBlock(64);
       },
       false},
      {"exact fit leaves the link at the next block",
       [](HeapFixture& f, Addr base) {
         writeFree(base + 256, 128, f.heap.sentinel());
         writeFree(base, 64, base + 256);
         f.heap.setFreeListHead(base);
         f.heap.allocateBlock(64);
       },
       true},
      {"a remainder takes the block's place",
       [](HeapFixture& f, Addr base) {
         writeFree(base, 128, f.heap.sentinel());
         f.heap.setFreeListHead(base);
         // 128 - 64 leaves a 64-byte block at base + 64, reached through the same head link, so
         // the link stays open.
         f.heap.allocateBlock(64);
       },
       true},
  };
  for (const Case& c : cases) {
    HeapFixture f;
    ASSERT_TRUE(f.started);
    c.step(f, firstChunk(f.heap).usableStart);
    Addr b = inlineBlock(f.heap);
    // This must hold in the closed cases too. Inline code can then read a block's size without
    // first testing for the sentinel.
    ASSERT_NE(b, f.heap.sentinel()) << c.what;
    EXPECT_TRUE(isFreeBlock(b)) << c.what;
    if (c.open) {
      EXPECT_EQ(loadWord(f.heap.allocationWords() + Heap::kInlineLinkWord), f.heap.rovingPointer())
          << c.what;
      EXPECT_TRUE(onFreeList(f.heap, b)) << c.what;
      EXPECT_GT(ptr<FreeBlock>(b)->size, 0u) << c.what;
    } else {
      // Size 0 makes the ordinary size comparison fail, which sends the caller to the slow path
      // without a separate mode check.
      EXPECT_EQ(ptr<FreeBlock>(b)->size, 0u) << c.what;
      EXPECT_FALSE(onFreeList(f.heap, b)) << c.what;
    }
  }
}

TEST(HeapInlineLink, BytesInUseLiveInTheAllocationWords) {
  HeapFixture f;
  uint32_t before = loadWord(f.heap.allocationWords() + Heap::kInUseWord);
  EXPECT_EQ(before, f.heap.bytesInUse());
  f.heap.allocateBlock(40);
  EXPECT_EQ(loadWord(f.heap.allocationWords() + Heap::kInUseWord), before + 64);
  // Compiled code adds what it takes there; the heap's accounting reads it back.
  storeWord(f.heap.allocationWords() + Heap::kInUseWord, before + 96);
  // The word now stands for the 64 bytes taken above plus 32 more. If the heap kept a private copy
  // of the count, the free bytes would come out 32 too high.
  EXPECT_EQ(f.heap.freeBytes(), f.heap.totalBytes() - before - 96);
}

TEST(HeapAllocator, LargeRequestsStartAtTheRovingPointer) {
  HeapFixture f;
  Addr base = firstChunk(f.heap).usableStart;
  Addr s = f.heap.sentinel();
  Addr f1 = base, f2 = base + 1024, f3 = base + 2048;
  writeFree(f3, 256, s);
  writeFree(f2, 256, f3);
  writeFree(f1, 64, f2);
  f.heap.setFreeListHead(f1);
  // f1 is too small for 224, so f2 is split and its last 32 bytes take its place behind f1.
  ASSERT_EQ(f.heap.allocateBlock(200), f2);  // hint 224, roving = f1 + 8
  ptr<FreeBlock>(f1)->size = 256;            // a block before the roving pointer now fits
  // The search passes the 32-byte remainder and takes f3. Had it begun at the head, it would have
  // returned f1, which was just enlarged to 256.
  EXPECT_EQ(f.heap.allocateBlock(256), f3) << "a request >= hint starts at the roving pointer";
  // 64 is below the hint of 256 left by the last success, so the search returns to the head and
  // carves from f1.
  EXPECT_EQ(f.heap.allocateBlock(64), f1) << "a smaller request starts at the head";
}

TEST(HeapAllocator, FailedSearchResetsTheHint) {
  // The limit equals the initial size, so the heap cannot grow and the recovery below has to end
  // in failure.
  HeapFixture f(64 * 1024, 64 * 1024);
  Addr a = f.heap.allocateBlock(100);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(f.heap.sizeHint(), 128u);
  EXPECT_EQ(f.heap.allocateBlock(1u << 20), 0u);
  EXPECT_EQ(f.heap.sizeHint(), 0x7fffffffu);
  // allocationFailed takes no argument; the rounded size of the failed request is kept in the heap
  // for it.
  EXPECT_EQ(f.heap.failedSize(), 1u << 20);
  EXPECT_EQ(f.heap.rovingPointer(), f.heap.freeListHeadWord());
  EXPECT_EQ(f.heap.allocationFailed(), 0u) << "no collector, no chunk: give up";
  EXPECT_EQ(f.heap.mode(), kModeNormal);
}

TEST(HeapAllocator, PinnedBlocksGatherAtTheChunkEnd) {
  HeapFixture f;
  HeapChunk& ch = firstChunk(f.heap);
  ASSERT_TRUE(ch.pinMark) << "start-up claims the first pin chunk";
  Addr end = ch.usableEnd();
  f.heap.pinNextAllocation();
  Addr p1 = f.heap.allocateBlock(40);
  // 40 rounds to 64, and the block is cut from the back of the free block, so it ends exactly at
  // the usable end.
  EXPECT_EQ(p1, end - 64);
  EXPECT_EQ(loadWord(p1 + 4), 0x10u) << "pin count 1";
  EXPECT_EQ(f.heap.mode(), kModeNormal);
  f.heap.pinNextAllocation();
  Addr p2 = f.heap.allocateBlock(20);
  EXPECT_EQ(p2, end - 96) << "right before the pinned object";
  Addr n = f.heap.allocateBlock(20);
  EXPECT_EQ(n, ch.usableStart) << "normal blocks come from the front";
  // The call returns the previous setting: false here, and true when it is switched off at the end
  // of the test.
  EXPECT_FALSE(f.heap.setPinAllocations(true));
  Addr p3 = f.heap.allocateBlock(32);
  EXPECT_EQ(p3, end - 128);
  EXPECT_EQ(loadWord(p3 + 4), 0u) << "placement mode alone does not pin";
  EXPECT_TRUE(f.heap.setPinAllocations(false));
}

TEST(HeapAllocator, PinnedPlacementNeedsChunkEndOrPinnedNeighbour) {
  HeapFixture f;
  HeapChunk& ch = firstChunk(f.heap);
  Addr base = ch.usableStart, end = ch.usableEnd(), s = f.heap.sentinel();
  // A used block at the end (not pinned) and one free block before it: not qualifying.
  storeWord(end - 32, 0);
  storeWord(end - 28, 0);
  writeFree(base, end - 32 - base, s);
  // The used block needs a valid header for the neighbour test: status 0 means unpinned.
  f.heap.setFreeListHead(base);
  f.heap.pinNextAllocation();
  EXPECT_EQ(f.heap.allocateBlock(32), 0u) << "no block ends at the chunk end or a pinned object";
  // One pin in the status word is the whole change. The same free block now ends at a pinned
  // object, so the request succeeds at end - 32 - 32.
  storeWord(end - 28, 0x10);
  f.heap.pinNextAllocation();
  EXPECT_EQ(f.heap.allocateBlock(32), end - 64);
}

// The free blocks of the list in list order.
std::vector<std::pair<Addr, uint32_t>> freeBlocks(Heap& h) {
  std::vector<std::pair<Addr, uint32_t>> out;
  for (Addr b = h.freeListHead(); b != h.sentinel(); b = ptr<FreeBlock>(b)->next) {
    out.emplace_back(b, ptr<FreeBlock>(b)->size);
  }
  return out;
}

TEST(HeapAllocator, CodeBlocksFillWholePagesOfTheirOwn) {
  HeapFixture f;
  HeapChunk& ch = firstChunk(f.heap);
  const uint32_t page = layout::CODE_PAGE, lead = layout::CODE_LEAD;
  const uint32_t r = lead + 2 * page;  // an 8 KB block
  Addr before = f.heap.bytesInUse();
  f.heap.placeNextAllocationAsCode();
  Addr a = f.heap.allocateBlock(r);
  ASSERT_NE(a, 0u);
  EXPECT_EQ((a + lead) % page, 0u) << "its code starts a page";
  EXPECT_EQ((a + r) % page, 0u) << "and ends one";
  EXPECT_LE(a + r, ch.usableEnd());
  // Together with the check before it, this puts the block's end less than one page from the
  // usable end, so no later page boundary was passed over.
  EXPECT_GT(a + r + page, ch.usableEnd()) << "as near the chunk end as its pages allow";
  EXPECT_EQ(loadWord(a + 4), 0x10u) << "pin count 1";
  EXPECT_EQ(f.heap.mode(), kModeNormal);
  EXPECT_EQ(f.heap.bytesInUse() - before, r);
  f.heap.placeNextAllocationAsCode();
  Addr b = f.heap.allocateBlock(r);
  ASSERT_NE(b, 0u);
  // The lead of a lies before its first code page, on a page it does not fill. The code of b ends
  // where that page starts, which leaves a gap between the two blocks.
  EXPECT_EQ(b + r, (a & ~(page - 1))) << "the next block's code ends on the page that holds a's header";
  // What is left around the blocks stays free, in address order: nothing else lies on their
  // pages of code, and the room between them serves later pinned objects.
  Addr last = 0;
  uint32_t free = 0;
  for (auto [fb, size] : freeBlocks(f.heap)) {
    EXPECT_GT(fb, last) << "address order";
    last = fb;
    free += size;
    for (Addr code : {a + lead, b + lead}) {
      // Both ranges are half open: a free block may end exactly where the code starts, or start
      // exactly where its two pages end, but may not overlap them.
      EXPECT_TRUE(fb + size <= code || fb >= code + 2 * page) << "free block on a page of code";
    }
  }
  // The walk over the list and the accounting must agree, so no fragment cut off around the code
  // blocks is lost or counted twice.
  EXPECT_EQ(free, f.heap.totalBytes() - f.heap.bytesInUse());
  f.heap.pinNextAllocation();
  Addr p = f.heap.allocateBlock(40);
  EXPECT_EQ(p, a - 64) << "a pinned object takes the room before the pinned code array";
  Addr n = f.heap.allocateBlock(20);
  EXPECT_EQ(n, ch.usableStart) << "normal blocks still come from the front";
}

TEST(HeapAllocator, CodePlacementTakesAFreeBlockOnlyWhereItsPagesFit) {
  HeapFixture f;
  HeapChunk& ch = firstChunk(f.heap);
  const uint32_t page = layout::CODE_PAGE, lead = layout::CODE_LEAD;
  // One free block of lead + one page, before a pinned object that does not start a page: a
  // pinned request of that size fits it, a code request does not (its pages would begin
  // before the block).
  Addr pinnedAt = (ch.usableEnd() & ~(page - 1)) - 2 * page + 64;
  storeWord(pinnedAt, 0);
  storeWord(pinnedAt + 4, 0x10);
  Addr fb = pinnedAt - (lead + page);
  writeFree(fb, lead + page, f.heap.sentinel());
  f.heap.setFreeListHead(fb);
  f.heap.placeNextAllocationAsCode();
  EXPECT_EQ(f.heap.allocateBlock(lead + page), 0u);
  f.heap.pinNextAllocation();
  EXPECT_EQ(f.heap.allocateBlock(lead + page), fb);
}

TEST(HeapAllocator, CodeRequestOfOtherSizesIsFatal) {
  HeapFixture f;
  f.heap.placeNextAllocationAsCode();
  // The death test runs the statement in a child process and matches the text against its error
  // output, so this process's heap is not changed by it.
  EXPECT_DEATH(f.heap.allocateBlock(layout::CODE_LEAD + 100), "a code block must be its lead and whole pages");
}

TEST(HeapRecovery, CodeBlockLargerThanTheHeapGetsAChunkItsPagesFitIn) {
  HeapFixture f(64 * 1024);
  const uint32_t page = layout::CODE_PAGE, lead = layout::CODE_LEAD;
  const uint32_t r = lead + 16 * page;
  Addr first = f.heap.chunkList();
  f.heap.placeNextAllocationAsCode();
  ASSERT_EQ(f.heap.allocateBlock(r), 0u);
  // allocateBlock alone does not recover. This call takes up the failed request, and the checks
  // below show that the code placement is still in force for it.
  Addr a = f.heap.allocationFailed();
  ASSERT_NE(a, 0u);
  EXPECT_NE(f.heap.chunkOf(a), first) << "a chunk of its own";
  EXPECT_EQ((a + lead) % page, 0u);
  EXPECT_EQ((a + r) % page, 0u);
  EXPECT_EQ(loadWord(a + 4), 0x10u);
  EXPECT_EQ(f.heap.mode(), kModeNormal);
}

TEST(HeapRecovery, StepsRunInOrder) {
  struct Case {
    const char* name;
    bool pinned;
    bool bigRequest;  // request above the free bytes: the compactor is skipped
    std::vector<std::string> expected;
  } cases[] = {
      {"normal", false, false, {"collect", "compact", "chunk"}},
      {"too big for a compaction", false, true, {"collect", "chunk"}},
      {"pinned", true, false, {"collect", "compact", "chunk"}},
  };
  for (const Case& c : cases) {
    // One extra chunk is granted, so the last recovery step can succeed once the logging
    // collectors have freed nothing.
    LoggedHeap h(64 * 1024, 1);
    ASSERT_TRUE(h.ok);
    CountHooks hooks;
    h.heap.setHooks(&hooks);
    LogCollector col(h.log, "collect", 1), comp(h.log, "compact", 2);
    VmStatus st;
    h.heap.registerCollector(&col, &st);
    h.heap.registerCompactor(&comp, &st);
    // Fill the heap, then give two separate 2 KB stretches back: 4 KB free, none contiguous.
    std::vector<Addr> blocks;
    for (Addr b = h.heap.allocateBlock(2048); b != 0; b = h.heap.allocateBlock(2048)) blocks.push_back(b);
    // The first loop stops when no 2048-byte block is left; this one uses up the smaller rest, so
    // that the two blocks given back are all the free memory.
    while (h.heap.allocateBlock(32) != 0) {
    }
    ASSERT_GE(blocks.size(), 8u);
    Addr s = h.heap.sentinel();
    writeFree(blocks[5], 2048, s);
    writeFree(blocks[2], 2048, blocks[5]);
    h.heap.setFreeListHead(blocks[2]);
    // writeFree does not touch the accounting, and recovery weighs the request against the free
    // bytes, so the 2 * 2048 bytes are handed back by hand.
    h.heap.setBytesInUse(h.heap.bytesInUse() - 4096);
    // 3000 rounds to 3008, which fits in 4096 free bytes once they are joined, so compacting is
    // worth trying. 8192 does not fit even then.
    uint32_t request = c.bigRequest ? 8192 : 3000;
    if (c.pinned) h.heap.pinNextAllocation();
    h.log.steps.clear();
    Addr b = h.heap.allocateOrRecover(request);
    EXPECT_NE(b, 0u) << c.name;
    EXPECT_EQ(h.log.steps, c.expected) << c.name;
    EXPECT_EQ(hooks.taken, 1) << c.name;
    EXPECT_EQ(hooks.given, 1) << c.name;
    if (c.pinned) {
      Addr chunk = h.heap.chunkOf(b);
      EXPECT_EQ(b + roundUp(request, 32), ptr<HeapChunk>(chunk)->usableEnd()) << c.name;
      EXPECT_EQ(loadWord(b + 4), 0x10u) << c.name;
    }
    EXPECT_EQ(h.heap.mode(), kModeNormal);
  }
}

TEST(HeapRecovery, PinnedRequestClaimsAnotherChunkBeforeAddingOne) {
  LoggedHeap h(64 * 1024, 2);
  ASSERT_TRUE(h.ok);
  Addr first = h.heap.chunkList();
  while (h.heap.allocateBlock(32) != 0) {
  }
  ASSERT_TRUE(h.heap.addHeapChunk(16 * 1024));  // may pin, not marked
  // A new chunk goes to the front of the chunk list, so the head now names it.
  Addr second = h.heap.chunkList();
  ASSERT_NE(second, first);
  h.log.steps.clear();
  h.heap.pinNextAllocation();
  Addr b = h.heap.allocateOrRecover(64);
  ASSERT_NE(b, 0u);
  EXPECT_TRUE(h.log.steps.empty()) << "the free chunk was claimed, no new chunk asked for";
  EXPECT_EQ(h.heap.chunkOf(b), second);
  EXPECT_TRUE(ptr<HeapChunk>(second)->pinMark);
  EXPECT_EQ(b + 64, ptr<HeapChunk>(second)->usableEnd());
}

TEST(HeapRecovery, ClaimPinChunkMovesChunkAndFreeBlocksToTheEnd) {
  LoggedHeap h(64 * 1024, 1);
  ASSERT_TRUE(h.ok);
  Addr first = h.heap.chunkList();
  ASSERT_TRUE(h.heap.addHeapChunk(16 * 1024));
  Addr second = h.heap.chunkList();
  // The new chunk was at the head of the list before this call, so finding it last below proves
  // that it was moved.
  ASSERT_TRUE(h.heap.claimPinChunk(1024));
  // The chunk list ends with the newly claimed chunk.
  Addr last = 0;
  for (Addr c = h.heap.chunkList(); c != 0; c = ptr<HeapChunk>(c)->next) last = c;
  EXPECT_EQ(last, second);
  EXPECT_TRUE(ptr<HeapChunk>(second)->pinMark);
  // Its free block is the last before the sentinel.
  Addr lastFree = 0;
  for (Addr b = h.heap.freeListHead(); b != h.heap.sentinel(); b = ptr<FreeBlock>(b)->next) lastFree = b;
  EXPECT_EQ(h.heap.chunkOf(lastFree), second);
  EXPECT_FALSE(h.heap.claimPinChunk(1u << 30)) << "no block that large";
  (void)first;
}

TEST(HeapRecovery, GivingUpResetsModeAndReturnsZero) {
  LoggedHeap h(64 * 1024, 0);
  ASSERT_TRUE(h.ok);
  h.heap.pinNextAllocation();
  EXPECT_EQ(h.heap.allocateOrRecover(1u << 20), 0u);
  EXPECT_EQ(h.heap.mode(), kModeNormal);
  // With no collector registered, the refused chunk request is the sole step. The log was not
  // cleared, so this also shows that start-up logged nothing.
  EXPECT_EQ(h.log.steps, std::vector<std::string>{"chunk"});
}

TEST(HeapRegistration, SecondCollectorOfAnotherKindIsRefused) {
  HeapFixture f;
  StepLog log;
  LogCollector a(log, "a", 1), a2(log, "a2", 1), b(log, "b", 2);
  VmStatus st;
  EXPECT_EQ(f.heap.registerCollector(&a, &st), nullptr);
  // Registration returns the collector it replaces. The null from the first call therefore means
  // an empty slot, with the status left ok.
  EXPECT_EQ(f.heap.registerCollector(&a2, &st), &a) << "same kind replaces";
  EXPECT_TRUE(st.ok());
  // A refusal also returns null, so the status is what tells it from a first registration. The
  // registered collector stays in place.
  EXPECT_EQ(f.heap.registerCollector(&b, &st), nullptr);
  EXPECT_EQ(st.kind, ThrowKind::RuntimeException);
  EXPECT_STREQ(st.message, "Collector already registered");
  EXPECT_EQ(f.heap.collector(), &a2);
  VmStatus st2;
  f.heap.registerCompactor(&b, &st2);
  f.heap.registerCompactor(&a, &st2);
  // The compactor has a slot of its own: b, of kind 2, is accepted although the collector slot
  // refused it, and a, of kind 1, is then turned away.
  EXPECT_STREQ(st2.message, "Compactor already registered");
}

TEST(HeapPinning, PinCountsAndErrors) {
  HeapFixture f;
  VmStatus st;
  // An image object: nothing happens.
  Addr imageObj = f.image.makeString("x");
  uint32_t before = loadWord(imageObj + 4);
  EXPECT_TRUE(f.heap.pinObject(imageObj, &st));
  EXPECT_EQ(loadWord(imageObj + 4), before);
  // An object in the pin chunk: 15 pins, the 16th is refused.
  Addr o = f.heap.allocateBlock(32);
  // The count sits above the low four bits of the status word, so each pin adds 0x10, and fifteen
  // is the highest count accepted.
  for (int i = 1; i <= 15; ++i) {
    ASSERT_TRUE(f.heap.pinObject(o, &st)) << i;
    EXPECT_EQ(status::pinCount(loadWord(o + 4)), static_cast<uint32_t>(i));
  }
  EXPECT_FALSE(f.heap.pinObject(o, &st));
  EXPECT_STREQ(st.message, "Object lock count exceeded");
  // An object in a chunk without the pin mark.
  ptr<HeapChunk>(f.heap.chunkList())->pinMark = 0;
  VmStatus st2;
  Addr o2 = f.heap.allocateBlock(32);
  EXPECT_FALSE(f.heap.pinObject(o2, &st2));
  EXPECT_STREQ(st2.message, "Strict locking rule broken");
}

TEST(HeapChunks, EmptyChunksAreReleased) {
  LoggedHeap h(64 * 1024, 2);
  ASSERT_TRUE(h.ok);
  uint32_t total = h.heap.totalBytes();
  ASSERT_TRUE(h.heap.addHeapChunk(8 * 1024));
  EXPECT_GT(h.heap.totalBytes(), total);
  Addr keep = h.heap.allocateBlock(64);  // lands in the newest chunk (head of the free list)
  Addr keepChunk = h.heap.chunkOf(keep);
  h.log.steps.clear();
  EXPECT_EQ(h.heap.releaseEmptyChunks(), 1u) << "the untouched initial chunk is empty";
  EXPECT_NE(h.heap.chunkOf(keep), 0u) << "the chunk holding an object stays";
  // Free the block by hand: the chunk becomes one free block again.
  HeapChunk& nc = *ptr<HeapChunk>(keepChunk);
  // The list is emptied first because its blocks lie inside the range that the single new header
  // is about to cover.
  h.heap.setFreeListHead(h.heap.sentinel());
  writeFree(nc.usableStart, nc.usableSize, h.heap.sentinel());
  h.heap.setFreeListHead(nc.usableStart);
  uint32_t out = h.source.outstanding();
  // Copied now because nc refers to a header inside the chunk, which must not be read once the
  // chunk is released.
  Addr start = nc.usableStart;
  h.log.steps.clear();
  EXPECT_EQ(h.heap.releaseEmptyChunks(), 1u);
  EXPECT_LT(h.source.outstanding(), out);
  EXPECT_EQ(h.heap.chunkOf(start + 32), 0u);
  EXPECT_EQ(h.log.steps, std::vector<std::string>{"release"});
}

TEST(HeapChunks, TinyPlatformBlockIsNotRegistered) {
  HeapFixture f;
  Addr block = lowMemoryMap(4096);
  uint32_t total = f.heap.totalBytes();
  EXPECT_FALSE(f.heap.registerHeapChunk(block, 40, true));
  EXPECT_EQ(f.heap.totalBytes(), total);
  // The refused block was never taken over by the heap, so the test still owns it and has to unmap
  // it.
  lowMemoryUnmap(block, 4096);
}

TEST(HeapCollect, CollectIfLowHonoursThePercentage) {
  HeapFixture f(64 * 1024, 64 * 1024);
  StepLog log;
  LogCollector col(log, "collect", 1), comp(log, "compact", 2);
  VmStatus st;
  f.heap.registerCollector(&col, &st);
  f.heap.registerCompactor(&comp, &st);
  f.heap.collectGarbageIfLow(10);
  EXPECT_TRUE(log.steps.empty()) << "plenty free";
  f.heap.collectGarbageIfLow(100);
  EXPECT_EQ(log.steps, (std::vector<std::string>{"collect", "compact"}));
  while (f.heap.freeBytes() * 100 / f.heap.totalBytes() > 10) ASSERT_NE(f.heap.allocateBlock(1024), 0u);
  log.steps.clear();
  // The loop above takes 1 KB, about 1.6 percent, at a time and stops at 9 or 10 percent free. The
  // same threshold that did nothing on the fresh heap must now collect.
  f.heap.collectGarbageIfLow(10);
  EXPECT_EQ(log.steps, (std::vector<std::string>{"collect", "compact"}));
}

}  // namespace
}  // namespace zelk::test
