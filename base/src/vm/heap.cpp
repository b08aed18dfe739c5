// The Java heap: chunks, the first-fit free list with roving pointer and size hint, pinned
// placement, the recovery steps of a failed allocation, chunk release and pinning.
#include "heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include "lowmemory.h"


namespace zelk {

namespace {
constexpr uint32_t kNoHint = 0x7fffffff;
constexpr uint32_t kGlobalsSize = 65536;
constexpr uint32_t kHeadWordOffset = 0;
// Allocation words [4, 12), the closed link at 12 and its empty block at 16 (size word 0).
constexpr uint32_t kAllocWordsOffset = 4;
constexpr uint32_t kClosedLinkOffset = 12;
constexpr uint32_t kEmptyBlockOffset = 16;
constexpr uint32_t kRootWordsOffset = 32;
constexpr uint32_t kLocalRootsOffset = 128;
constexpr uint32_t kMaxLocalRoots = (kGlobalsSize - kLocalRootsOffset) / 4;
constexpr uint32_t kPageSize = 4096;
constexpr uint32_t kLargestRequest = 0x7fffffe0;

// The free-block fields of block b.
FreeBlock& freeAt(Addr b) { return *ptr<FreeBlock>(b); }
// The chunk record at c.
HeapChunk& chunkAt(Addr c) { return *ptr<HeapChunk>(c); }

// Ends the VM on a broken invariant of the heap itself (checked in every build).
[[noreturn]] void heapFatal(const char* message) {
  std::fprintf(stderr, "OPL_os_fatalError: %s\n", message);
  std::abort();
}

// Where a page-placed code block of r bytes goes in the free block [b, b + size): as near its
// end as its pages allow; 0 when it does not fit.
Addr codePlacement(Addr b, uint32_t size, uint32_t r) {
  Addr end = (b + size) & ~(layout::CODE_PAGE - 1);
  if (end < b || end - b < r) return 0;
  return end - r;
}

// Writes the free-block form into [b, b + size) with the given next block.
void makeFree(Addr b, uint32_t size, Addr next) {
  FreeBlock& f = freeAt(b);
  f.mark = b + layout::FREE_MARK_DELTA;
  f.order = 0;
  f.next = next;
  f.size = size;
}
}  // namespace


// Maps a low-memory block for a chunk (the initial area for a request of 0).
Addr LowMemoryChunkSource::obtain(uint32_t size, uint32_t* got) {
  uint32_t want = size == 0 ? initial_ : roundUp(size, kPageSize);
  if (want == 0 || (limit_ != 0 && outstanding_ + want > limit_)) return 0;
  Addr a = lowMemoryMap(want);
  if (a == 0) return 0;
  outstanding_ += want;
  *got = want;
  return a;
}

// Unmaps a chunk's block.
void LowMemoryChunkSource::release(Addr block, uint32_t size) {
  lowMemoryUnmap(block, size);
  outstanding_ -= size;
}

// Creates the heap's low-memory globals (list head word, root words, local roots).
Heap::Heap() {
  Addr g = lowMemoryMap(kGlobalsSize);
  if (g == 0) heapFatal("heap globals: no low memory");
  freeHeadWord_ = g + kHeadWordOffset;
  allocWords_ = g + kAllocWordsOffset;
  rootWords_ = g + kRootWordsOffset;
  static_assert(kAllocWordsOffset + kInUseWord + 4 <= kClosedLinkOffset, "allocation words");
  static_assert(kEmptyBlockOffset + sizeof(FreeBlock) <= kRootWordsOffset, "empty block");
  // The closed link leads to a free-looking block of size 0, which no request fits.
  makeFree(g + kEmptyBlockOffset, 0, 0);
  storeWord(g + kClosedLinkOffset, g + kEmptyBlockOffset);
  localRoots_ = g + kLocalRootsOffset;
  lowWord_ = &ownLow_;
  highWord_ = &ownHigh_;
  hooks_ = &defaultHooks_;
  setRoving(freeHeadWord_);
}

// Sets the roving pointer; the inline link follows it.
void Heap::setRoving(Addr link) {
  roving_ = link;
  syncInlineLink();
}

// Sets the allocation mode; the inline link closes outside the normal mode.
void Heap::setMode(int32_t mode) {
  mode_ = mode;
  syncInlineLink();
}

// Compiled code may carve from the roving block only in the normal mode, outside the stress
// mode (which must see every allocation to collect before it) and while the block is not the
// sentinel; every change of the roving pointer, of the mode or of the block its link word
// names calls this.
void Heap::syncInlineLink() {
  // The sentinel's size fits every request: the link must never lead compiled code to it.
  bool open = mode_ == kModeNormal && stressInterval_ == 0 && sentinel_ != 0 &&
              loadWord(roving_) != sentinel_;
  Addr closed = allocWords_ - kAllocWordsOffset + kClosedLinkOffset;
  storeWord(allocWords_ + kInlineLinkWord, open ? roving_ : closed);
}

// Gives every chunk and the globals back.
Heap::~Heap() {
  if (source_ != nullptr) releaseAllChunks();
  lowMemoryUnmap(freeHeadWord_ - kHeadWordOffset, kGlobalsSize);
}

// Heap start-up over the image's sentinel and heap-bound words.
bool Heap::start(Addr sentinel, Addr* heapLowWord, Addr* heapHighWord, ChunkSource* source) {
  sentinel_ = sentinel;
  if (heapLowWord != nullptr) lowWord_ = heapLowWord;
  if (heapHighWord != nullptr) highWord_ = heapHighWord;
  source_ = source;
  chunks_ = 0;
  chunkIndex_.clear();
  total_ = 0;
  setBytesInUse(0);
  setMode(kModeNormal);
  *lowWord_ = 0xffffffffu;
  *highWord_ = 0;
  std::memset(ptr<void>(rootWords_), 0, sizeof(HeapRootWords));
  localRootCount_ = 0;
  setFreeListHead(sentinel);
  if (!addHeapChunk(0)) return false;
  claimPinChunk(0);
  return true;
}

// Installs a new free list and forgets the hint.
void Heap::setFreeListHead(Addr head) {
  storeWord(freeHeadWord_, head);
  hint_ = kNoHint;
  setRoving(freeHeadWord_);
}

// Rounds, searches, clears and counts a block.
/// Clears bytes (a multiple of 4) at a: the few words of most objects by straight stores, as
/// a call of memset costs more than they do; larger blocks through memset.
static void clearBlockWords(Addr a, uint32_t bytes) {
  static_assert(layout::GRANULE % 4 == 0, "blocks hold whole words");
  uint32_t* w = ptr<uint32_t>(a);
  switch (bytes >> 2) {
    case 15: w[14] = 0; [[fallthrough]];
    case 14: w[13] = 0; [[fallthrough]];
    case 13: w[12] = 0; [[fallthrough]];
    case 12: w[11] = 0; [[fallthrough]];
    case 11: w[10] = 0; [[fallthrough]];
    case 10: w[9] = 0; [[fallthrough]];
    case 9: w[8] = 0; [[fallthrough]];
    case 8: w[7] = 0; [[fallthrough]];
    case 7: w[6] = 0; [[fallthrough]];
    case 6: w[5] = 0; [[fallthrough]];
    case 5: w[4] = 0; [[fallthrough]];
    case 4: w[3] = 0; [[fallthrough]];
    case 3: w[2] = 0; [[fallthrough]];
    case 2: w[1] = 0; [[fallthrough]];
    case 1: w[0] = 0; [[fallthrough]];
    case 0: return;
    default: std::memset(w, 0, bytes);
  }
}

Addr Heap::allocateBlock(uint32_t size) {
  if (size > kLargestRequest) {
    failedSize_ = size;
    failedMode_ = mode_;
    return 0;
  }
  uint32_t r = blockSizeFor(size < 1 ? 1 : size);
  if (mode_ == kModePinCode && (r < layout::CODE_LEAD || (r - layout::CODE_LEAD) % layout::CODE_PAGE != 0)) {
    heapFatal("a code block must be its lead and whole pages");
  }
  Addr b = search(r, mode_ != kModeNormal);
  if (b == 0) {
    failedSize_ = r;
    failedMode_ = mode_;
    return 0;
  }
  clearBlockWords(b + 4, r - 4);
  addBytesInUse(r);
  if (mode_ == kModePinNext || mode_ == kModePinCode) {
    storeWord(b + layout::OBJ_STATUS, status::kPinOne);
    setMode(kModeNormal);
  }
  return b;
}

// First fit from the roving pointer (when the hint allows) or the head; pinned placement
// walks the whole list for the last qualifying block.
Addr Heap::search(uint32_t r, bool pinned) {
  if (pinned) {
    Addr link = 0;
    bool code = mode_ == kModePinCode;
    Addr b = searchPinned(r, code, &link);
    hint_ = kNoHint;
    setRoving(freeHeadWord_);
    if (b == 0) return 0;
    return code ? carveCode(link, b, r) : carve(link, b, r, true);
  }
  Addr link = r >= hint_ ? roving_ : freeHeadWord_;
  Addr b = loadWord(link);
  while (freeAt(b).size < r) {
    link = b + layout::FREE_NEXT;
    b = freeAt(b).next;
  }
  if (b == sentinel_) {
    hint_ = kNoHint;
    setRoving(freeHeadWord_);
    return 0;
  }
  hint_ = r;
  setRoving(link);
  return carve(link, b, r, false);
}

// The last free block in list order that fits r (page-placed for code), lies in a pin chunk
// and ends at its chunk's end or right before a pinned object.
Addr Heap::searchPinned(uint32_t r, bool code, Addr* linkOut) {
  Addr found = 0;
  Addr link = freeHeadWord_;
  for (Addr b = loadWord(link); b != sentinel_; link = b + layout::FREE_NEXT, b = freeAt(b).next) {
    uint32_t size = freeAt(b).size;
    if (size < r || (code && codePlacement(b, size, r) == 0)) continue;
    Addr c = chunkOf(b);
    if (c == 0 || !chunkAt(c).pinMark) continue;
    Addr end = b + size;
    bool atEnd = end == chunkAt(c).usableEnd();
    if (atEnd || status::pinCount(loadWord(end + layout::OBJ_STATUS)) != 0) {
      found = b;
      *linkOut = link;
    }
  }
  return found;
}

// Takes r bytes of free block b: the front in normal mode, the end in pinned placement.
Addr Heap::carve(Addr link, Addr b, uint32_t r, bool pinned) {
  FreeBlock& f = freeAt(b);
  uint32_t m = f.size - r;
  if (m == 0) {
    storeWord(link, f.next);
    syncInlineLink();
    return b;
  }
  if (pinned) {
    f.size = m;
    return b + m;
  }
  Addr rest = b + r;
  makeFree(rest, m, f.next);
  storeWord(link, rest);
  return b;
}

// Takes the page-placed r bytes of free block b; what lies before and after them stays free,
// in address order (the part after it ends where b ended: a later pinned request may use it).
Addr Heap::carveCode(Addr link, Addr b, uint32_t r) {
  FreeBlock& f = freeAt(b);
  Addr end = b + f.size;
  Addr a = codePlacement(b, f.size, r);
  Addr after = a + r;
  Addr next = f.next;
  if (after != end) {
    makeFree(after, end - after, next);
    next = after;
  }
  if (a == b) {
    storeWord(link, next);
    syncInlineLink();
  } else {
    f.size = a - b;
    f.next = next;
  }
  return a;
}

// Allocation with recovery (and, in the stress mode, a forced collection first).
Addr Heap::allocateOrRecover(uint32_t size) {
  if (stressInterval_ != 0 && !stressing_ && ++stressCount_ >= stressInterval_) {
    stressCount_ = 0;
    stressing_ = true;
    int32_t mode = mode_;
    hooks_->takeReserve();
    fullCollection();
    hooks_->giveReserve();
    setMode(mode);
    stressing_ = false;
  }
  Addr b = allocateBlock(size);
  return b != 0 ? b : allocationFailed();
}

// Retries the failed request under the caller's mode when it can fit.
Addr Heap::retry() {
  if (static_cast<uint64_t>(bytesInUse()) + failedSize_ >= total_) return 0;
  int32_t saved = failedMode_;
  uint32_t size = failedSize_;
  setMode(saved);
  Addr b = allocateBlock(size);
  if (b == 0) {
    setMode(kModeNormal);
    failedMode_ = saved;
    failedSize_ = size;
  }
  return b;
}

// The recovery steps: collector, compactor, pin chunk, new chunk, give up.
Addr Heap::allocationFailed() {
  int32_t callerMode = failedMode_;
  uint32_t size = failedSize_;
  bool pinned = callerMode != kModeNormal;
  // A page-placed block needs up to a page more than its size to find its pages in.
  uint32_t room = callerMode == kModePinCode ? size + layout::CODE_PAGE : size;
  setMode(kModeNormal);
  hooks_->takeReserve();
  Addr b = 0;
  if (collector_ != nullptr) {
    collector_->collect();
    b = retry();
  }
  if (b == 0 && compactor_ != nullptr && holdDepth_ == 0 &&
      static_cast<uint64_t>(bytesInUse()) + size < total_) {
    compactor_->collect();
    b = retry();
  }
  if (b == 0 && pinned && claimPinChunk(room)) b = retry();
  if (b == 0 && addHeapChunk(room)) {
    if (pinned) claimPinChunk(room);
    b = retry();
  }
  if (b == 0) setMode(kModeNormal);
  else if (callerMode == kModePinAll) setMode(kModePinAll);
  hooks_->giveReserve();
  return b;
}

void Heap::setStressInterval(uint32_t n) {
  stressInterval_ = n;
  stressCount_ = 0;
  syncInlineLink();
}

// Registers the marker; a different kind already registered is refused.
CollectorInterface* Heap::registerCollector(CollectorInterface* c, VmStatus* st) {
  CollectorInterface* old = collector_;
  if (old != nullptr && c != nullptr && old->kind() != c->kind()) {
    st->set(ThrowKind::RuntimeException, msg::kCollectorRegistered);
    return nullptr;
  }
  collector_ = c;
  return old;
}

// Registers the compactor; a different kind already registered is refused.
CollectorInterface* Heap::registerCompactor(CollectorInterface* c, VmStatus* st) {
  CollectorInterface* old = compactor_;
  if (old != nullptr && c != nullptr && old->kind() != c->kind()) {
    st->set(ThrowKind::RuntimeException, msg::kCompactorRegistered);
    return nullptr;
  }
  compactor_ = c;
  return old;
}

// Runs the registered collector.
void Heap::collectGarbage() {
  if (collector_ != nullptr) collector_->collect();
}

// The collector and the compactor back to back: the collector knows the compaction follows.
void Heap::fullCollection() {
  bool compact = compactor_ != nullptr && holdDepth_ == 0;
  if (collector_ != nullptr) {
    if (compact) collector_->collectBeforeCompaction();
    else collector_->collect();
  }
  if (compact) compactor_->collect();
}

// Collector and compactor when free memory is at or below percent of the total.
void Heap::collectGarbageIfLow(uint32_t percent) {
  bool low = percent >= 100 || total_ == 0 ||
             static_cast<uint64_t>(freeBytes()) * 100 / total_ <= percent;
  if (!low) return;
  fullCollection();
}

// Switches pinned placement of every allocation.
bool Heap::setPinAllocations(bool on) {
  bool was = mode_ == kModePinAll;
  setMode(on ? kModePinAll : kModeNormal);
  return was;
}

// Raises the pin count of an object that lies in a pin chunk.
bool Heap::pinObject(Addr object, VmStatus* st) {
  uint32_t s = loadWord(object + layout::OBJ_STATUS);
  if ((s & status::kImmovable) != 0) return true;
  Addr c = chunkOf(object);
  if (c == 0 || !chunkAt(c).pinMark) {
    st->set(ThrowKind::RuntimeException, msg::kStrictLocking);
    return false;
  }
  if (status::pinCount(s) == status::kPinMax) {
    st->set(ThrowKind::RuntimeException, msg::kPinCountExceeded);
    return false;
  }
  storeWord(object + layout::OBJ_STATUS, s + status::kPinOne);
  return true;
}

// Asks the platform for a block big enough for extra bytes and registers it.
bool Heap::addHeapChunk(uint32_t extra) {
  if (source_ == nullptr) return false;
  uint32_t request = 0;
  if (extra != 0) {
    if (extra > kLargestRequest - 256) return false;
    request = roundUp(extra + sizeof(HeapChunk), 4) + layout::GRANULE;
  }
  uint32_t got = 0;
  Addr block = source_->obtain(request, &got);
  if (block == 0) return false;
  if (!registerHeapChunk(block, got, true)) {
    source_->release(block, got);
    return false;
  }
  return true;
}

// Places the chunk record, makes the usable area one free block at the list head.
bool Heap::registerHeapChunk(Addr block, uint32_t size, bool mayPin) {
  Addr c = roundUp(block, 4);
  Addr start = roundUp(c + sizeof(HeapChunk), layout::GRANULE);
  Addr end = (block + size) & ~(layout::GRANULE - 1);
  if (end <= start) return false;
  HeapChunk& h = chunkAt(c);
  std::memset(&h, 0, sizeof(HeapChunk));
  h.header.status = status::kImageObject;
  h.usableStart = start;
  h.platformBlock = block;
  h.usableSize = end - start;
  h.platformSize = size;
  h.pinPermission = mayPin ? 1 : 0;
  h.next = chunks_;
  chunks_ = c;
  reindexChunks();
  if (block < *lowWord_) *lowWord_ = block;
  if (end > *highWord_) *highWord_ = end;
  total_ += h.usableSize;
  makeFree(start, h.usableSize, loadWord(freeHeadWord_));
  setFreeListHead(start);
  return true;
}

// The chunk whose usable area holds a (binary search of the sorted index).
Addr Heap::chunkOf(Addr a) const {
  if (a < *lowWord_ || a >= *highWord_) return 0;
  auto it = std::upper_bound(chunkIndex_.begin(), chunkIndex_.end(), a,
                             [](Addr x, Addr c) { return x < chunkAt(c).usableStart; });
  if (it == chunkIndex_.begin()) return 0;
  Addr c = *(it - 1);
  return a < chunkAt(c).usableEnd() ? c : 0;
}

// Sorts the chunk records by their usable start.
void Heap::reindexChunks() {
  chunkIndex_.clear();
  for (Addr c = chunks_; c != 0; c = chunkAt(c).next) chunkIndex_.push_back(c);
  std::sort(chunkIndex_.begin(), chunkIndex_.end(),
            [](Addr x, Addr y) { return chunkAt(x).usableStart < chunkAt(y).usableStart; });
}

// Unlinks chunk c from the chunk list.
void Heap::unlinkChunk(Addr c) {
  Addr* link = &chunks_;
  while (*link != 0 && *link != c) link = &chunkAt(*link).next;
  if (*link == c) *link = chunkAt(c).next;
  chunkIndex_.erase(std::remove(chunkIndex_.begin(), chunkIndex_.end(), c), chunkIndex_.end());
}

// Unlinks free block b from the free list.
void Heap::unlinkFree(Addr b) {
  Addr link = freeHeadWord_;
  for (Addr x = loadWord(link); x != sentinel_; link = x + layout::FREE_NEXT, x = freeAt(x).next) {
    if (x == b) {
      storeWord(link, freeAt(x).next);
      break;
    }
  }
  hint_ = kNoHint;
  setRoving(freeHeadWord_);
}

// Marks a chunk for pinned objects and moves it and its free blocks to the ends of the lists.
bool Heap::claimPinChunk(uint32_t size) {
  Addr c = 0;
  for (Addr b = freeListHead(); b != sentinel_; b = freeAt(b).next) {
    if (freeAt(b).size < size) continue;
    Addr ch = chunkOf(b);
    if (ch != 0 && chunkAt(ch).pinPermission && !chunkAt(ch).pinMark) {
      c = ch;
      break;
    }
  }
  if (c == 0) return false;
  HeapChunk& h = chunkAt(c);
  h.pinMark = 1;
  unlinkChunk(c);
  h.next = 0;
  Addr* tail = &chunks_;
  while (*tail != 0) tail = &chunkAt(*tail).next;
  *tail = c;
  reindexChunks();
  // Split the free list into the blocks of other chunks and those of c, in order.
  Addr keepHead = sentinel_, movedHead = sentinel_;
  Addr keepTail = 0, movedTail = 0;
  for (Addr b = freeListHead(); b != sentinel_;) {
    Addr next = freeAt(b).next;
    bool inC = b >= h.usableStart && b < h.usableEnd();
    Addr& head = inC ? movedHead : keepHead;
    Addr& tl = inC ? movedTail : keepTail;
    if (tl == 0) head = b;
    else freeAt(tl).next = b;
    tl = b;
    b = next;
  }
  if (movedTail != 0) freeAt(movedTail).next = sentinel_;
  if (keepTail != 0) {
    freeAt(keepTail).next = movedHead;
    setFreeListHead(keepHead);
  } else {
    setFreeListHead(movedHead);
  }
  return true;
}

// Full collection with compaction, then gives every empty chunk back to the platform.
uint32_t Heap::releaseEmptyChunks() {
  for (Addr c = chunks_; c != 0; c = chunkAt(c).next) chunkAt(c).releaseMark = 1;
  collectGarbageIfLow(100);
  uint32_t released = 0;
  for (Addr c = chunks_; c != 0;) {
    HeapChunk& h = chunkAt(c);
    Addr next = h.next;
    Addr b = h.usableStart;
    if (h.releaseMark && isFreeBlock(b) && freeAt(b).size == h.usableSize) {
      unlinkFree(b);
      total_ -= h.usableSize;
      unlinkChunk(c);
      source_->release(h.platformBlock, h.platformSize);
      ++released;
    } else {
      h.releaseMark = 0;
    }
    c = next;
  }
  return released;
}

// Frees the platform block of every chunk.
void Heap::releaseAllChunks() {
  while (chunks_ != 0) {
    HeapChunk& h = chunkAt(chunks_);
    Addr next = h.next;
    source_->release(h.platformBlock, h.platformSize);
    chunks_ = next;
  }
  chunkIndex_.clear();
  total_ = 0;
  setBytesInUse(0);
  if (sentinel_ != 0) setFreeListHead(sentinel_);
}

// Pushes a local root.
Addr Heap::pushLocalRoot(Addr value) {
  if (localRootCount_ >= kMaxLocalRoots) heapFatal("local roots exhausted");
  Addr slot = localRoots_ + 4 * localRootCount_++;
  storeWord(slot, value);
  return slot;
}

// Free local-root slots.
uint32_t Heap::localRootRoom() const { return kMaxLocalRoots - localRootCount_; }

// Pops local roots.
void Heap::popLocalRoots(uint32_t n) {
  if (n > localRootCount_) heapFatal("popping more local roots than pushed");
  localRootCount_ -= n;
}

}  // namespace zelk
