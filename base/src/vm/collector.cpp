// The marker (pointer reversal, references, finalization, sweep) and the compactor (threaded
// sliding compaction with the hole table).
#include "collector.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "granulecopy.h"
#include "objectmodel.h"
#include "objects.h"

namespace zelk {

namespace {
constexpr uint32_t kRegisterCount = 6;

// The status word of o.
uint32_t statusOf(Addr o) { return loadWord(o + layout::OBJ_STATUS); }
// True when o is marked (image objects always are).
bool marked(Addr o) { return (statusOf(o) & status::kMark) != 0; }
// The status word as the collector reads it between marking and the end of a compaction. A tag
// (the mark bit) ends a chain of threaded slots; the tag with the immovable bit names a block
// that stays where it is (pinned or image); a word without the mark bit is the head of a chain.
constexpr uint32_t kTagBits = status::kMark | status::kImmovable;
// s with the tag a live block gets: the mark, and the immovable bit as well when it is pinned.
inline uint32_t tagged(uint32_t s) {
  s |= status::kMark;
  if ((s & status::kPinMask) != 0) s |= status::kImmovable;
  return s;
}
// True when the tagged status s names a block that stays where it is.
inline bool staysPut(uint32_t s) { return (s & kTagBits) == kTagBits; }
// True when s is a chain of threaded slots rather than a tag.
inline bool isChain(uint32_t s) { return (s & status::kMark) == 0; }
// s with the tag taken off.
inline uint32_t untagged(uint32_t s) { return s & ~kTagBits; }
// The chunk record at c.
HeapChunk& chunkAt(Addr c) { return *ptr<HeapChunk>(c); }
// The block size of the block at b (free or object).
uint32_t blockAt(Addr b) {
  if (isFreeBlock(b)) return ptr<FreeBlock>(b)->size;
  return blockSizeFor(objectSize(b));
}
// Reports a fatal error through the context's handler or the default report.
void reportFatal(GcContext& ctx, const char* message) {
  if (ctx.fatal != nullptr) {
    ctx.fatal(message);
    return;
  }
  std::fprintf(stderr, "OPL_os_fatalError: %s\n", message);
  std::abort();
}

// Calls f(slot) for each reference word of the native entries [begin, end); triples call
// triple(entry address).
template <typename Slot, typename Triple>
void forEachNativeEntry(Addr begin, Addr end, Slot slot, Triple triple) {
  for (Addr p = begin; p < end;) {
    uint32_t w = loadWord(p);
    if (w == kNativeTripleTag) {
      if (p + 12 > end) break;
      triple(p);
      p += 12;
    } else {
      if (w != 0) slot(w);
      p += 4;
    }
  }
}
}  // namespace

// Frame walk with the saved-register rule n = min(6, (fp - 12 - bottom) / 4).
bool FrameWalker::walk(const StackSegment& s) {
  Addr loc[kRegisterCount] = {};
  bool seen[kRegisterCount] = {};
  if (s.registers != 0) {
    for (uint32_t k = 0; k < kRegisterCount; ++k) loc[k] = s.registers + 4 * k;
  }
  Addr fp = s.fp, ra = s.returnAddress, base = s.localBase;
  while (fp != 0) {
    int32_t n = ctx_.maps->decode(ra);
    if (n < 0) {
      reportFatal(ctx_, msg::kNoStackMap);
      return false;
    }
    const uint32_t* map = ctx_.maps->buffer();
    for (uint32_t k = 0; k < kRegisterCount; ++k) {
      if (!mapBit(map, n, k)) continue;
      if (loc[k] == 0) {
        reportFatal(ctx_, msg::kMarkStack);
        return false;
      }
      if (!seen[k]) liveSlot(loc[k]);
      seen[k] = true;
    }
    uint32_t bits = static_cast<uint32_t>(n) * smentry::kBitsPerWord;
    for (uint32_t p = kRegisterCount; p < bits; ++p) {
      if (mapBit(map, n, p)) liveSlot(base + 4 * (p - kRegisterCount));
    }
    int64_t room = (static_cast<int64_t>(fp) - 12 - base) / 4;
    uint32_t saved = room <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(6, room));
    for (uint32_t k = 0; k < saved; ++k) {
      loc[k] = fp - 12 - 4 * saved + 4 * k;
      seen[k] = false;
    }
    Addr callerRa = loadWord(fp + layout::FRAME_RETURN);
    Addr callerFp = loadWord(fp + layout::FRAME_CALLER_FP);
    base = fp;
    fp = callerFp;
    ra = callerRa;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Marking

namespace {
// Walks frames for the marker: marks the value of each live slot.
class MarkWalker : public FrameWalker {
 public:
  MarkWalker(GcContext& ctx, GcMarker& m) : FrameWalker(ctx), marker_(m) {}

 protected:
  void liveSlot(Addr slot) override { marker_.markObject(loadWord(slot)); }

 private:
  GcMarker& marker_;
};

// Receives the provider's roots for marking.
class MarkVisitor : public RootVisitor {
 public:
  MarkVisitor(GcContext& ctx, GcMarker& m) : walker_(ctx, m), marker_(m) {}
  void segment(const StackSegment& s) override {
    if (failed) return;
    if (!walker_.walk(s)) {
      failed = true;
      return;
    }
    forEachNativeEntry(
        s.entriesBegin, s.entriesEnd, [&](Addr slot) { marker_.markObject(loadWord(slot)); },
        [&](Addr e) { marker_.markObject(loadWord(e + 8)); });
  }
  void slot(Addr slotAddress) override { marker_.markObject(loadWord(slotAddress)); }
  bool failed = false;

 private:
  MarkWalker walker_;
  GcMarker& marker_;
};
}  // namespace

// True for java.lang.ref.Reference and its subclasses (the last table asked is remembered:
// objects of one class tend to follow each other).
bool GcMarker::isReference(Addr v) {
  if (v == lastTable_) return lastIsReference_;
  lastTable_ = v;
  lastIsReference_ = isReferenceTable(v);
  return lastIsReference_;
}

// isReference without the memory.
bool GcMarker::isReferenceTable(Addr v) const {
  Addr rc = ctx_.referenceClass;
  if (rc == 0) return false;
  Addr cls = dispatch::classOf(v);
  if (cls == rc) return true;
  int32_t d = ptr<ClassDescriptor>(rc)->depth();
  if (d >= 1 && d <= layout::DT_MAX_DISPLAY_DEPTH) return dispatch::ancestor(v, d) == rc;
  return isAssignableFrom(rc, cls);
}

// Marks the class descriptor and the lock-word target (nested traversals). Classes are
// mostly image objects, which are always marked, and most lock words are 0.
inline void GcMarker::markSideObjects(Addr o, Addr v) {
  Addr cls = dispatch::classOf(v);
  if (cls != 0 && !marked(cls)) markObject(cls);
  uint32_t lock = loadWord(o + layout::OBJ_LOCK);
  if (lock != 0 && (lock & 1) == 0 && ctx_.heap->inHeap(lock) && !marked(lock)) markObject(lock);
}

namespace {
// Sets the mark of o (and the immovable bit when it is pinned: the compactor's tag).
inline void setMark(Addr o) { storeWord(o + layout::OBJ_STATUS, tagged(statusOf(o))); }
}  // namespace

// Marks the unmarked object e in one step when nothing is traced through it (a primitive
// array, or an object without reference fields); false when it must be entered.
inline bool GcMarker::markLeaf(Addr e, const LiveMap::Setter& live) {
  Addr v = loadWord(e);
  if (v == e + layout::FREE_MARK_DELTA) return false;  // a free block: entering handles it
  uint32_t w = dispatch::sizeWord(v);
  if (dispatch::isArraySize(w) ? (w & arraysize::kReferenceElements) != 0
                               : dispatch::refField(v, 0) > 0) {
    return false;
  }
  setMark(e);
  live.set(e);
  markSideObjects(e, v);
  return true;
}

// A Reference's first two reference fields, its referent and its link in the global list, are
// not traced: neither keeps anything alive (the list is no root: an unreached reference goes).
constexpr uint32_t kUntracedReferenceFields = 2;

// Pointer reversal. The parent link is 0 (none), an object address (even: the object's word 0
// holds the cursor into its reference-field list) or an array slot + 1 (odd: the array's
// length word holds 2n + 1 and the scan continues below the slot). Entering an object sets
// its mark (with the immovable bit when it is pinned: the compactor's tag), lists it in the
// live map and marks its class and lock target; free blocks and primitive arrays are leaves.
void GcMarker::markObject(Addr root) {
  if (root == 0 || marked(root)) return;
  const LiveMap::Setter live = ctx_.live.setter();
  Addr parent = 0;
  Addr cur = root;
  Addr pos = 0;  // array: next slot to examine (downwards); object: cursor
  for (;;) {
    // Enter cur (not null, not marked).
    bool array = false;
    bool leaf = true;
    {
      setMark(cur);
      Addr v = loadWord(cur);
      if (v != cur + layout::FREE_MARK_DELTA) {
        live.set(cur);
        markSideObjects(cur, v);
        uint32_t w = dispatch::sizeWord(v);
        if (!dispatch::isArraySize(w)) {
          pos = v + layout::DT_REF_FIELDS - (isReference(v) ? 2 * kUntracedReferenceFields : 0);
          leaf = false;
        } else if ((w & arraysize::kReferenceElements) != 0) {
          uint32_t n = static_cast<uint32_t>(ptr<ArrayHeader>(cur)->length);
          storeWord(cur + layout::ARRAY_LENGTH, 2 * n + 1);
          pos = cur + layout::ARRAY_LENGTH + 4 * n;
          array = true;
          leaf = false;
        }
      }
    }
    // Scan cur, and each parent returned to, until a child is entered or the root is done.
    for (;;) {
      if (!leaf) {
        if (array) {
          uint32_t e;
          while (((e = loadWord(pos)) & 1) == 0) {
            if (e != 0 && !marked(e) && !markLeaf(e, live)) break;
            pos -= 4;
          }
          if ((e & 1) == 0) {
            storeWord(pos, parent);
            parent = pos + 1;
            cur = e;
            break;
          }
          // The end tag in the length word: restore the length.
          storeWord(pos, (e - 1) / 2);
          cur = pos - layout::ARRAY_LENGTH;
        } else {
          int16_t off;
          Addr e = 0;
          while ((off = loadHalf(pos)) > 0) {
            e = loadWord(cur + static_cast<uint32_t>(off));
            if (e != 0 && !marked(e) && !markLeaf(e, live)) break;
            pos -= 2;
          }
          if (off > 0) {
            storeWord(cur, pos);
            storeWord(cur + static_cast<uint32_t>(off), parent);
            parent = cur;
            cur = e;
            break;
          }
          // The terminator (-2 x count) gives the table back: V = pos - DT_REF_FIELDS - off.
          storeWord(cur, static_cast<Addr>(static_cast<int64_t>(pos) - layout::DT_REF_FIELDS - off));
        }
      }
      // cur is finished: return to the parent.
      if (parent == 0) return;
      leaf = false;
      if ((parent & 1) != 0) {
        Addr slot = parent - 1;
        parent = loadWord(slot);
        storeWord(slot, cur);
        pos = slot - 4;
        array = true;
      } else {
        Addr obj = parent;
        Addr cursor = loadWord(obj);
        Addr f = obj + static_cast<uint32_t>(loadHalf(cursor));
        parent = loadWord(f);
        storeWord(f, cur);
        cur = obj;
        pos = cursor - 2;
        array = false;
      }
    }
  }
}

// Heap root words, statics and the provider's roots.
bool GcMarker::markRoots() {
  HeapRootWords& r = ctx_.heap->roots();
  for (Addr s = ctx_.refStaticsStart; s + 4 <= ctx_.refStaticsEnd; s += 4) markObject(loadWord(s));
  markObject(r.finalizing);
  markObject(r.dynamicInternTable);
  if (ctx_.fixedRoots != nullptr) {
    for (Addr o : *ctx_.fixedRoots) markObject(o);
  }
  markPendingFrom(r.pendingFinalizers);
  Heap& h = *ctx_.heap;
  for (uint32_t i = 0; i < h.localRootCount(); ++i) markObject(loadWord(h.localRootsBase() + 4 * i));
  if (ctx_.roots == nullptr) return true;
  MarkVisitor v(ctx_, *this);
  ctx_.roots->enumerate(v);
  return !v.failed;
}

// References: a reached one whose referent is marked stays on the list; every other leaves it
// with its referent cleared (a reference nothing reached goes with this collection, and one
// that a pending finalizer brings back must not name an object freed later).
void GcMarker::processReferences() {
  Addr* link = &ctx_.heap->roots().referenceList;
  while (*link != 0) {
    Addr r = *link;
    ReferenceObject& ro = *ptr<ReferenceObject>(r);
    Addr next = ro.next;
    if (marked(r) && ro.referent != 0 && marked(ro.referent)) {
      link = &ro.next;
      continue;
    }
    ro.referent = 0;
    ro.next = 0;
    *link = next;
  }
}

// Unmarked objects leave the finalization list for the tail of the pending list.
Addr GcMarker::queueUnreachedFinalizable() {
  HeapRootWords& r = ctx_.heap->roots();
  Addr tail = r.pendingFinalizers;
  Addr tailLink = 0;
  while (tail != 0) {
    tailLink = tail + finalizationLinkOffset(classOfObject(tail));
    tail = loadWord(tailLink);
  }
  Addr first = 0;
  Addr* link = &r.finalizationList;
  while (*link != 0) {
    Addr o = *link;
    Addr lw = o + finalizationLinkOffset(classOfObject(o));
    Addr next = loadWord(lw);
    if (marked(o)) {
      link = ptr<Addr>(lw);
      continue;
    }
    *link = next;
    storeWord(lw, 0);
    if (tailLink == 0) r.pendingFinalizers = o;
    else storeWord(tailLink, o);
    tailLink = lw;
    if (first == 0) first = o;
  }
  return first;
}

// Marks each object of the pending list from first on.
void GcMarker::markPendingFrom(Addr first) {
  for (Addr o = first; o != 0;) {
    Addr next = loadWord(o + finalizationLinkOffset(classOfObject(o)));
    markObject(o);
    o = next;
  }
}

// Sweep: the gaps between the blocks the live map lists become free blocks, linked in address
// order chunk by chunk; live blocks lose their marks. Garbage is never read.
void GcMarker::sweep() {
  Heap& h = *ctx_.heap;
  LiveMap& live = ctx_.live;
  Addr head = h.sentinel();
  Addr tail = 0;
  uint32_t inUse = 0;
  // Makes [from, to) a free block at the end of the new list.
  auto freeGap = [&](Addr from, Addr to) {
    FreeBlock& f = *ptr<FreeBlock>(from);
    f.mark = from + layout::FREE_MARK_DELTA;
    f.order = 0;
    f.size = to - from;
    f.next = h.sentinel();
    if (tail == 0) head = from;
    else ptr<FreeBlock>(tail)->next = from;
    tail = from;
  };
  for (Addr c = h.chunkList(); c != 0; c = chunkAt(c).next) {
    HeapChunk& ch = chunkAt(c);
    bool pinned = ch.pinMark != 0;  // a pin chunk stays one
    Addr next = ch.usableStart;  // end of the last live block
    const LiveMap::Segment* seg = live.segmentAt(ch.usableStart);
    if (seg != nullptr) {
      live.forEachLive(*seg, [&](Addr b) {
        uint32_t s = statusOf(b);
        storeWord(b + layout::OBJ_STATUS, untagged(s));
        if (status::pinCount(s) != 0) pinned = true;
        if (b != next) freeGap(next, b);
        uint32_t size = blockSizeFor(objectSize(b));
        inUse += size;
        next = b + size;
      });
    }
    if (next != ch.usableEnd()) freeGap(next, ch.usableEnd());
    ch.pinMark = pinned ? 1 : 0;
  }
  h.setFreeListHead(head);
  h.setBytesInUse(inUse);
}

// Marking from the roots, then references and finalization; false on a fatal stack walk.
bool GcMarker::markAll() {
  Heap& h = *ctx_.heap;
  failed_ = false;
  lastTable_ = 0;
  ctx_.liveState = GcContext::LiveState::kNone;
  ctx_.live.reset(h);
  h.countCollection();
  if (!markRoots()) {
    failed_ = true;
    return false;
  }
  processReferences();
  markPendingFrom(queueUnreachedFinalizable());
  return true;
}

// Records what the marker leaves for the compactor.
static void leaveLiveMap(GcContext& ctx, GcContext::LiveState state) {
  ctx.liveState = state;
  ctx.liveCollection = ctx.heap->collectionCount();
  ctx.liveInUse = ctx.heap->bytesInUse();
  ctx.liveTotal = ctx.heap->totalBytes();
}

namespace {
// The marks of the marking that just ended, as records owned by heap objects ask them.
class HeapMarks : public MarkQuery {
 public:
  explicit HeapMarks(const Heap& heap) : heap_(heap) {}
  bool reached(Addr o) const override { return !heap_.inHeap(o) || marked(o); }

 private:
  const Heap& heap_;
};
}  // namespace

// Gives back the native records whose heap objects the marking did not reach.
void GcMarker::releaseUnreached() {
  if (ctx_.roots != nullptr) ctx_.roots->releaseUnreached(HeapMarks(*ctx_.heap));
}

// One collection.
void GcMarker::collect() {
  Heap& h = *ctx_.heap;
  h.hooks().takeReserve();
  if (markAll()) {
    releaseUnreached();
    sweep();
    leaveLiveMap(ctx_, GcContext::LiveState::kSwept);
  }
  h.hooks().giveReserve();
}

// One collection before a compaction: the marks stay as the compactor's tags.
void GcMarker::collectBeforeCompaction() {
  Heap& h = *ctx_.heap;
  h.hooks().takeReserve();
  if (markAll()) {
    releaseUnreached();
    leaveLiveMap(ctx_, GcContext::LiveState::kTagged);
  }
  h.hooks().giveReserve();
}

// Finalization pass alone: unmarked objects on the list become pending.
void GcMarker::finalizeAll() { queueUnreachedFinalizable(); }

// Pops and finalizes pending objects one at a time (each kept rooted while it runs).
uint32_t runPendingFinalizers(Heap& heap, FinalizerHook& hook) {
  uint32_t n = 0;
  for (;;) {
    HeapRootWords& r = heap.roots();
    Addr o = r.pendingFinalizers;
    if (o == 0) break;
    Addr lw = o + finalizationLinkOffset(classOfObject(o));
    r.pendingFinalizers = loadWord(lw);
    storeWord(lw, 0);
    r.finalizing = o;
    hook.finalize(o);
    heap.roots().finalizing = 0;
    ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------------------
// Compaction

// Offers a hole: it replaces the smallest entry when that one is smaller.
GarbageCollector::Hole GarbageCollector::HoleTable::offer(Addr address, uint32_t size) {
  Hole h{size, address, nextSequence++};
  uint32_t smallest = 0;
  for (uint32_t i = 1; i < 6; ++i) {
    if (entries[i].size < entries[smallest].size) smallest = i;
  }
  Hole dropped{0, 0, 0};
  if (entries[smallest].size < size) {
    dropped = entries[smallest];
    entries[smallest] = h;
  } else {
    dropped = h;
  }
  largest = 0;
  for (const Hole& e : entries) largest = std::max(largest, e.size);
  return dropped;
}

// Takes s bytes from the front of the smallest hole that holds them.
Addr GarbageCollector::HoleTable::take(uint32_t s) {
  int32_t best = -1;
  for (int32_t i = 0; i < 6; ++i) {
    if (entries[i].size >= s && (best < 0 || entries[i].size < entries[best].size)) best = i;
  }
  if (best < 0) return 0;
  Hole& e = entries[best];
  Addr a = e.address;
  e.address += s;
  e.size -= s;
  largest = 0;
  for (const Hole& x : entries) largest = std::max(largest, x.size);
  return a;
}

// Empties the table.
void GarbageCollector::HoleTable::clear() {
  std::memset(entries, 0, sizeof(entries));
  largest = 0;
  nextSequence = 0;
}

// Threads slot into its target: slot <- target status, target status <- slot. (Inline: it
// runs for every reference field of every live object.)
inline void GarbageCollector::thread(Addr slot) {
  Addr t = loadWord(slot);
  if (t == 0 || (t & 3) != 0) return;
  // Blocks of the settled prefix stay where they are: nothing needs to learn their address.
  if (oneChunk_ ? t - heapLow_ >= heapSpan_
                : t - settledLow_ < settledEnd_ - settledLow_ || !ctx_.heap->inHeap(t)) {
    return;
  }
  uint32_t s = statusOf(t);
  if (staysPut(s)) return;
  storeWord(slot, s);
  storeWord(t + layout::OBJ_STATUS, slot);
}

// Threads a root slot at most once.
void GarbageCollector::threadRoot(Addr slot) {
  if (!threadedRoots_.insert(slot).second) return;
  thread(slot);
}

namespace {
// Walks frames for the compactor: threads each live slot once.
class ThreadWalker : public FrameWalker {
 public:
  ThreadWalker(GcContext& ctx, std::vector<Addr>& out) : FrameWalker(ctx), out_(out) {}

 protected:
  void liveSlot(Addr slot) override { out_.push_back(slot); }

 private:
  std::vector<Addr>& out_;
};

// Collects the provider's root slots and triples for threading.
class ThreadVisitor : public RootVisitor {
 public:
  ThreadVisitor(GcContext& ctx, std::vector<Addr>& slots, std::vector<Addr>& triples)
      : walker_(ctx, slots), slots_(slots), triples_(triples) {}
  void segment(const StackSegment& s) override {
    if (failed) return;
    if (!walker_.walk(s)) {
      failed = true;
      return;
    }
    forEachNativeEntry(
        s.entriesBegin, s.entriesEnd, [&](Addr slot) { slots_.push_back(slot); },
        [&](Addr e) { triples_.push_back(e); });
  }
  void slot(Addr slotAddress) override { slots_.push_back(slotAddress); }
  bool failed = false;

 private:
  ThreadWalker walker_;
  std::vector<Addr>& slots_;
  std::vector<Addr>& triples_;
};
}  // namespace

// Step 2: every root slot into its target; derived pointers become offsets first.
bool GarbageCollector::threadRoots() {
  std::vector<Addr> slots;
  triples_.clear();
  if (ctx_.roots != nullptr) {
    ThreadVisitor v(ctx_, slots, triples_);
    ctx_.roots->enumerate(v);
    if (v.failed) return false;
    // Every such word names an object the last marking reached (the others went with it).
    ctx_.roots->enumerateOwnerSlots(v);
  }
  for (Addr e : triples_) {
    Addr var = loadWord(e + 4);
    Addr obj = loadWord(e + 8);
    if (obj != 0 && var != 0) storeWord(var, loadWord(var) - obj);
    threadRoot(e + 8);
  }
  for (Addr s : slots) threadRoot(s);
  HeapRootWords& r = ctx_.heap->roots();
  Addr rw = ctx_.heap->rootWordsAddress();
  for (Addr list : {r.finalizationList, r.pendingFinalizers}) {
    for (Addr o = list; o != 0;) {
      Addr lw = o + finalizationLinkOffset(classOfObject(o));
      Addr next = loadWord(lw);
      threadRoot(lw);
      o = next;
    }
  }
  for (uint32_t off = 0; off < sizeof(HeapRootWords); off += 4) threadRoot(rw + off);
  Heap& h = *ctx_.heap;
  for (uint32_t i = 0; i < h.localRootCount(); ++i) threadRoot(h.localRootsBase() + 4 * i);
  for (Addr s = ctx_.refStaticsStart; s + 4 <= ctx_.refStaticsEnd; s += 4) threadRoot(s);
  return true;
}

// The lock-word target and every reference field or element of q.
inline void GarbageCollector::threadFields(Addr q, Addr v, uint32_t w) {
  uint32_t lock = loadWord(q + layout::OBJ_LOCK);
  if (lock != 0 && (lock & 1) == 0) thread(q + layout::OBJ_LOCK);
  if (dispatch::isArraySize(w)) {
    if ((w & arraysize::kReferenceElements) == 0) return;
    Addr e = q + layout::ARRAY_DATA;
    Addr end = e + 4 * static_cast<uint32_t>(ptr<ArrayHeader>(q)->length);
    for (; e != end; e += 4) thread(e);
    return;
  }
  for (Addr p = v + layout::DT_REF_FIELDS;; p -= 2) {
    int16_t off = loadHalf(p);
    if (off <= 0) break;
    thread(q + static_cast<uint32_t>(off));
  }
}

namespace {
// The block size of the object at q, whose table has the size word w.
inline uint32_t blockSizeOf(Addr q, uint32_t w) { return blockSizeFor(objectSizeFor(q, w)); }

// Copies size bytes from `from` down to `to` (to < from): a block may overlap its own new
// place. Blocks are whole granules, so the granule copy serves.
inline void copyDown(Addr to, Addr from, uint32_t size) {
  zelk_copyGranulesDown(ptr<void>(to), ptr<void>(from), size);
}
}  // namespace

// The placement rule: the best-fit hole when s is below the largest hole, else a.
inline Addr GarbageCollector::place(uint32_t s, Addr& a) {
  if (s < holes_.largest) {
    Addr h = holes_.take(s);
    if (h != 0) return h;
  }
  Addr n = a;
  a += s;
  return n;
}

// A dropped hole of at least 32 bytes becomes a free block carrying its sequence number.
void GarbageCollector::dropHole(const Hole& h) {
  if (h.size < layout::GRANULE) return;
  FreeBlock& f = *ptr<FreeBlock>(h.address);
  f.mark = h.address + layout::FREE_MARK_DELTA;
  f.order = h.sequence;
  f.next = 0;
  f.size = h.size;
  freed_.emplace_back(h.sequence, h.address);
}

// Step 3, over the blocks the live map lists (garbage and free blocks are passed over). A
// chunk holding a pinned block gets the pin mark here as the sweep gives it, since after a
// marking without a sweep this is the first pass to see every live block.
void GarbageCollector::forwardPass() {
  holes_.clear();
  LiveMap& live = ctx_.live;
  for (Addr c = ctx_.heap->chunkList(); c != 0; c = chunkAt(c).next) {
    HeapChunk& ch = chunkAt(c);
    Addr a = ch.usableStart;
    bool pinnedChunk = ch.pinMark != 0;  // a pin chunk stays one
    const LiveMap::Segment* seg = live.segmentAt(ch.usableStart);
    Addr from = a;
    if (seg != nullptr && ch.usableStart == settledLow_ && settledEnd_ > a) {
      // The settled prefix keeps its places and no chain leads into it, but its blocks' fields
      // may name blocks that move; the placement goes on from where the prefix left it.
      if (settledPinned_) pinnedChunk = true;
      threadSettledFields(*seg);
      holes_ = settledHoles_;
      a = settledAlloc_;
      from = settledEnd_;
    }
    if (seg != nullptr && from < ch.usableEnd()) {
      live.forEachLiveFrom(*seg, from, [&](Addr q) {
        Addr v = loadWord(q);
        uint32_t w = dispatch::sizeWord(v);
        uint32_t s = blockSizeOf(q, w);
        uint32_t st = statusOf(q);
        if (staysPut(st)) {
          // Pinned: it stays, and the gap before it is a hole (pinned blocks are never
          // threaded into, so their status is still the tag).
          pinnedChunk = true;
          if (q > a) holes_.offer(a, q - a);
          a = q + s;
        } else if (isChain(st)) {
          Addr n = place(s, a);
          do {
            Addr next = loadWord(st);
            storeWord(st, n);
            st = next;
          } while (isChain(st));
          storeWord(q + layout::OBJ_STATUS, st);
        } else {
          place(s, a);
        }
        threadFields(q, v, w);
      });
    }
    ch.pinMark = pinnedChunk ? 1 : 0;
    if (ch.usableEnd() > a) holes_.offer(a, ch.usableEnd() - a);
  }
  holes_.clear();
}

namespace {
// A run of blocks that move by the same distance, copied once it ends.
struct Run {
  Addr from = 0;
  Addr end = 0;  // end of the run at its old place
  Addr to = 0;
  // Copies the run to its new place and empties it.
  void flush() {
    if (from != to) copyDown(to, from, end - from);
    from = end = to = 0;
  }
};
}  // namespace

// Step 4, over the same blocks with the same placement decisions. A run ends before anything
// is written outside the blocks already passed (a hole made a free block, a pinned block).
void GarbageCollector::movePass() {
  holes_.clear();
  freed_.clear();
  LiveMap& live = ctx_.live;
  uint32_t inUse = 0;
  Run run;
  for (Addr c = ctx_.heap->chunkList(); c != 0; c = chunkAt(c).next) {
    HeapChunk& ch = chunkAt(c);
    Addr a = ch.usableStart;
    const LiveMap::Segment* seg = live.segmentAt(ch.usableStart);
    Addr from = a;
    if (seg != nullptr && ch.usableStart == settledLow_ && settledEnd_ > a) {
      // The settled prefix was finished when it was found: its holes and free blocks.
      inUse += settledInUse_;
      holes_ = settledHoles_;
      freed_ = settledFreed_;
      a = settledAlloc_;
      from = settledEnd_;
    }
    if (seg != nullptr && from < ch.usableEnd()) {
      live.forEachLiveFrom(*seg, from, [&](Addr q) {
        uint32_t s = blockSizeOf(q, dispatch::sizeWord(loadWord(q)));
        uint32_t st = statusOf(q);
        Addr n;
        if (staysPut(st)) {
          run.flush();
          if (q > a) dropHole(holes_.offer(a, q - a));
          a = q + s;
          n = q;
        } else {
          n = place(s, a);
          while (isChain(st)) {
            Addr next = loadWord(st);
            storeWord(st, n);
            st = next;
          }
        }
        storeWord(q + layout::OBJ_STATUS, untagged(st));
        if (q == run.end && n - q == run.to - run.from) {
          run.end += s;
        } else {
          run.flush();
          run.from = q;
          run.end = q + s;
          run.to = n;
        }
        inUse += s;
      });
    }
    run.flush();
    if (ch.usableEnd() > a) dropHole(holes_.offer(a, ch.usableEnd() - a));
  }
  for (const Hole& h : holes_.entries) {
    if (h.size > 0) dropHole(h);
  }
  holes_.clear();
  ctx_.heap->setBytesInUse(inUse);
}

// Tags the blocks of the live map whose marks a sweep cleared.
void GarbageCollector::tagListed() {
  LiveMap& live = ctx_.live;
  for (Addr c = ctx_.heap->chunkList(); c != 0; c = chunkAt(c).next) {
    const LiveMap::Segment* seg = live.segmentAt(chunkAt(c).usableStart);
    if (seg == nullptr) continue;
    live.forEachLive(*seg, [&](Addr q) {
      storeWord(q + layout::OBJ_STATUS, tagged(statusOf(q)));
    });
  }
}

// Step 1 without a map from the marker: every block that is not free is tagged and listed.
void GarbageCollector::tagAndListAll() {
  Heap& h = *ctx_.heap;
  LiveMap& live = ctx_.live;
  live.reset(h);
  for (Addr c = h.chunkList(); c != 0; c = chunkAt(c).next) {
    HeapChunk& ch = chunkAt(c);
    for (Addr q = ch.usableStart; q < ch.usableEnd();) {
      uint32_t size = blockAt(q);
      if (!isFreeBlock(q)) {
        storeWord(q + layout::OBJ_STATUS, tagged(statusOf(q)));
        live.set(q);
      }
      q += size;
    }
  }
}

// The live blocks from the first chunk's start on while the placement rule leaves each where
// it is: with the hole table as the passes would fill it there, a block stays when no gap lies
// before it and it is no smaller than the largest hole, and a pinned block always stays (the
// gap before it becomes a hole). The first block that would move ends the prefix. Live blocks
// mostly follow each other, so the walk goes by block sizes and asks the map only for the
// block behind a gap.
void GarbageCollector::findSettledPrefix() {
  settledLow_ = 0;
  settledEnd_ = 0;
  settledAlloc_ = 0;
  settledInUse_ = 0;
  settledPinned_ = false;
  settledAll_ = false;
  settledFreed_.clear();
  Addr c = ctx_.heap->chunkList();
  if (c == 0) return;
  const HeapChunk& ch = chunkAt(c);
  LiveMap& live = ctx_.live;
  const LiveMap::Segment* seg = live.segmentAt(ch.usableStart);
  if (seg == nullptr) return;
  holes_.clear();
  freed_.clear();
  const uint32_t* const bits = live.words(*seg);
  const Addr start = ch.usableStart;
  const Addr mapped = start + (live.wordsToScan(*seg) << 10);  // no live block from here on
  // q: the next block to look at; a: the allocation point, q itself while no gap lies before q.
  Addr a = start, q = start, stop = 0;
  uint32_t holeBytes = 0, largest = 0;
  bool pinned = false;
  for (;;) {
    // Blocks that follow each other, none pinned, none fitting a hole: each stays, untagged.
    uint32_t s = 0, st = 0;
    for (; q < mapped; q += s) {
      uint32_t g = (q - start) >> 5;
      if (((bits[g >> 5] >> (g & 31)) & 1) == 0) break;
      s = blockSizeOf(q, dispatch::sizeWord(loadWord(q)));
      st = statusOf(q);
      if (staysPut(st)) break;
      if (s < largest) break;
      storeWord(q + layout::OBJ_STATUS, untagged(st));
    }
    a = q;
    Addr next = q < mapped ? live.nextLive(*seg, q) : 0;
    if (next == 0) break;
    if (next == q && !staysPut(st)) {  // it would fill a hole
      stop = q;
      break;
    }
    q = next;
    s = blockSizeOf(q, dispatch::sizeWord(loadWord(q)));
    st = statusOf(q);
    if (!staysPut(st)) {  // behind a gap that no pinned block ends: it slides down
      stop = q;
      break;
    }
    if (q > a) {
      dropHole(holes_.offer(a, q - a));
      holeBytes += q - a;
      largest = holes_.largest;
    }
    pinned = true;
    storeWord(q + layout::OBJ_STATUS, untagged(st));
    q += s;
  }
  uint32_t inUse = a - start - holeBytes;
  settledLow_ = start;
  settledEnd_ = stop != 0 ? stop : ch.usableEnd();
  settledAlloc_ = a;
  settledInUse_ = inUse;
  settledPinned_ = pinned;
  settledAll_ = stop == 0;
  settledHoles_ = holes_;
  settledFreed_.swap(freed_);
}

// The lock words and reference fields of the settled prefix's blocks (walked as they were
// found: by block sizes, and through the map behind a gap).
void GarbageCollector::threadSettledFields(const LiveMap::Segment& seg) {
  const uint32_t* bits = ctx_.live.words(seg);
  for (Addr q = seg.start; q < settledEnd_;) {
    uint32_t g = (q - seg.start) >> 5;
    if (((bits[g >> 5] >> (g & 31)) & 1) == 0) {
      q = ctx_.live.nextLive(seg, q);
      if (q == 0 || q >= settledEnd_) return;
    }
    Addr v = loadWord(q);
    uint32_t w = dispatch::sizeWord(v);
    threadFields(q, v, w);
    q += blockSizeOf(q, w);
  }
}

// Nothing moves: the pin mark, the holes as the move pass would leave them (behind the prefix
// and those still in the table) and the in-use count.
void GarbageCollector::finishSettled() {
  HeapChunk& ch = chunkAt(ctx_.heap->chunkList());
  if (settledPinned_) ch.pinMark = 1;  // a pin chunk stays one
  holes_ = settledHoles_;
  freed_.swap(settledFreed_);
  if (ch.usableEnd() > settledAlloc_) {
    dropHole(holes_.offer(settledAlloc_, ch.usableEnd() - settledAlloc_));
  }
  for (const Hole& h : holes_.entries) {
    if (h.size > 0) dropHole(h);
  }
  holes_.clear();
  ctx_.heap->setBytesInUse(settledInUse_);
}

// One compaction: tags (left by the marker, or set from its map, or set by a walk of the
// heap), thread roots, forward pass, move pass, derived pointers, free list.
void GarbageCollector::collect() {
  Heap& h = *ctx_.heap;
  skippedPasses_ = false;
  // A heap of one chunk (chunks come and go only between collections) is tested as a range.
  Addr first = h.chunkList();
  oneChunk_ = first != 0 && chunkAt(first).next == 0;
  heapLow_ = oneChunk_ ? chunkAt(first).usableStart : 0;
  heapSpan_ = oneChunk_ ? chunkAt(first).usableSize : 0;
  GcContext::LiveState state = ctx_.liveState;
  if (ctx_.liveCollection != h.collectionCount() || ctx_.liveInUse != h.bytesInUse() ||
      ctx_.liveTotal != h.totalBytes()) {
    state = GcContext::LiveState::kNone;  // something was allocated since: the map is stale
  }
  ctx_.liveState = GcContext::LiveState::kNone;
  if (state == GcContext::LiveState::kSwept) tagListed();
  else if (state == GcContext::LiveState::kNone) tagAndListAll();
  findSettledPrefix();
  if (oneChunk_) {
    heapSpan_ = heapLow_ + heapSpan_ - settledEnd_;
    heapLow_ = settledEnd_;
  }
  threadedRoots_.clear();
  if (!threadRoots()) return;
  skippedPasses_ = oneChunk_ && settledAll_;
  if (skippedPasses_) {
    finishSettled();
  } else {
    forwardPass();
    movePass();
  }
  for (Addr e : triples_) {
    Addr var = loadWord(e + 4);
    Addr obj = loadWord(e + 8);
    if (obj != 0 && var != 0) storeWord(var, loadWord(var) + obj);
  }
  std::sort(freed_.begin(), freed_.end());
  Addr head = h.sentinel();
  for (auto it = freed_.rbegin(); it != freed_.rend(); ++it) {
    FreeBlock& f = *ptr<FreeBlock>(it->second);
    f.next = head;
    f.order = 0;
    head = it->second;
  }
  h.setFreeListHead(head);
  freed_.clear();
  threadedRoots_.clear();
}

}  // namespace zelk
