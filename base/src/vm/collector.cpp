// The marker (pointer reversal, references, finalization, sweep) and the compactor (threaded
// sliding compaction with the hole table).
#include "collector.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "objectmodel.h"
#include "objects.h"

namespace zelk {

namespace {
constexpr uint32_t kRegisterCount = 6;

// The status word of o.
uint32_t statusOf(Addr o) { return loadWord(o + layout::OBJ_STATUS); }
// True when o is marked (image objects always are).
bool marked(Addr o) { return (statusOf(o) & status::kMark) != 0; }
// The chunk record at c.
HeapChunk& chunkAt(Addr c) { return *ptr<HeapChunk>(c); }
// The block size of the block at b (free or object).
uint32_t blockAt(Addr b) {
  if (isFreeBlock(b)) return ptr<FreeBlock>(b)->size;
  return blockSizeFor(objectSize(b));
}
// True when the DispatchTable size word names a reference array.
bool isRefArraySize(uint32_t w) {
  return dispatch::isArraySize(w) && (w & arraysize::kReferenceElements) != 0;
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

// Marks the class descriptor and the lock-word target (nested traversals).
void GcMarker::markSideObjects(Addr o) {
  Addr v = loadWord(o);
  Addr cls = dispatch::classOf(v);
  if (cls != 0 && !marked(cls)) markObject(cls);
  uint32_t lock = loadWord(o + layout::OBJ_LOCK);
  if (lock != 0 && (lock & 1) == 0 && ctx_.heap->inHeap(lock) && !marked(lock)) markObject(lock);
}

// Sets the mark; free blocks and primitive arrays are leaves.
bool GcMarker::enter(Addr o) {
  storeWord(o + layout::OBJ_STATUS, statusOf(o) | status::kMark);
  if (isFreeBlock(o)) return false;
  markSideObjects(o);
  uint32_t w = dispatch::sizeWord(loadWord(o));
  return !dispatch::isArraySize(w) || isRefArraySize(w);
}

// Pointer reversal. The parent link is 0 (none), an object address (even: the object's word 0
// holds the cursor into its reference-field list) or an array slot + 1 (odd: the array's
// length word holds 2n + 1 and the scan continues below the slot).
void GcMarker::markObject(Addr root) {
  if (root == 0 || marked(root)) return;
  Addr parent = 0;
  Addr cur = root;
  Addr pos = 0;       // array: next slot to examine (downwards); object: cursor
  bool isArray = false;
  bool scanning = enter(cur);
  if (scanning) {
    uint32_t w = dispatch::sizeWord(loadWord(cur));
    isArray = dispatch::isArraySize(w);
    if (isArray) {
      int32_t n = ptr<ArrayHeader>(cur)->length;
      storeWord(cur + layout::ARRAY_LENGTH, 2 * static_cast<uint32_t>(n) + 1);
      pos = cur + layout::ARRAY_LENGTH + 4 * static_cast<uint32_t>(n);
    } else {
      Addr v = loadWord(cur);
      pos = v + layout::DT_REF_FIELDS - (isReference(v) ? 2 : 0);
    }
  }
  for (;;) {
    if (scanning && isArray) {
      // Scan downwards until the odd end tag in the length word.
      bool descended = false;
      for (; (loadWord(pos) & 1) == 0; pos -= 4) {
        Addr e = loadWord(pos);
        if (e == 0 || marked(e)) continue;
        storeWord(pos, parent);
        parent = pos + 1;
        cur = e;
        descended = true;
        break;
      }
      if (!descended) {
        Addr a = pos - layout::ARRAY_LENGTH;
        storeWord(pos, (loadWord(pos) - 1) / 2);
        cur = a;
        scanning = false;
      }
    } else if (scanning) {
      bool descended = false;
      for (;; pos -= 2) {
        int16_t off = loadHalf(pos);
        if (off <= 0) {
          storeWord(cur, static_cast<Addr>(static_cast<int64_t>(pos) + 22 - off));
          break;
        }
        Addr f = cur + static_cast<uint32_t>(off);
        Addr e = loadWord(f);
        if (e == 0 || marked(e)) continue;
        storeWord(cur, pos);
        storeWord(f, parent);
        parent = cur;
        cur = e;
        descended = true;
        break;
      }
      if (!descended) scanning = false;
    }
    if (scanning) {
      // Entered a new child: cur is it.
      scanning = enter(cur);
      if (scanning) {
        uint32_t w = dispatch::sizeWord(loadWord(cur));
        isArray = dispatch::isArraySize(w);
        if (isArray) {
          int32_t n = ptr<ArrayHeader>(cur)->length;
          storeWord(cur + layout::ARRAY_LENGTH, 2 * static_cast<uint32_t>(n) + 1);
          pos = cur + layout::ARRAY_LENGTH + 4 * static_cast<uint32_t>(n);
        } else {
          Addr v = loadWord(cur);
          pos = v + layout::DT_REF_FIELDS - (isReference(v) ? 2 : 0);
        }
      }
      continue;
    }
    // cur is finished: return to the parent.
    if (parent == 0) return;
    if ((parent & 1) != 0) {
      Addr slot = parent - 1;
      parent = loadWord(slot);
      storeWord(slot, cur);
      pos = slot - 4;
      isArray = true;
    } else {
      Addr obj = parent;
      Addr cursor = loadWord(obj);
      Addr f = obj + static_cast<uint32_t>(loadHalf(cursor));
      parent = loadWord(f);
      storeWord(f, cur);
      cur = obj;
      pos = cursor - 2;
      isArray = false;
    }
    scanning = true;
  }
}

// Heap root words, statics and the provider's roots.
bool GcMarker::markRoots() {
  HeapRootWords& r = ctx_.heap->roots();
  for (Addr s = ctx_.refStaticsStart; s + 4 <= ctx_.refStaticsEnd; s += 4) markObject(loadWord(s));
  markObject(r.referenceList);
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

// References: keep when the referent is marked; otherwise clear and unlink.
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
    if (ro.referent != 0 && !marked(ro.referent)) ro.referent = 0;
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

// Sweep: free runs become free blocks linked in address order, chunk by chunk.
void GcMarker::sweep() {
  Heap& h = *ctx_.heap;
  Addr head = h.sentinel();
  Addr tail = 0;
  uint32_t live = 0;
  for (Addr c = h.chunkList(); c != 0; c = chunkAt(c).next) {
    HeapChunk& ch = chunkAt(c);
    bool pinned = ch.pinMark != 0;
    Addr runStart = 0;
    Addr end = ch.usableEnd();
    for (Addr b = ch.usableStart; b < end;) {
      bool isFree = isFreeBlock(b);
      uint32_t size = blockAt(b);
      uint32_t s = isFree ? 0 : statusOf(b);
      if (!isFree && (s & status::kMark) != 0) {
        storeWord(b + layout::OBJ_STATUS, s & ~status::kMark);
        if (status::pinCount(s) != 0) pinned = true;
        live += size;
        if (runStart != 0) {
          uint32_t runSize = b - runStart;
          FreeBlock& f = *ptr<FreeBlock>(runStart);
          f.mark = runStart + layout::FREE_MARK_DELTA;
          f.order = 0;
          f.size = runSize;
          f.next = h.sentinel();
          if (tail == 0) head = runStart;
          else ptr<FreeBlock>(tail)->next = runStart;
          tail = runStart;
          runStart = 0;
        }
      } else if (runStart == 0) {
        runStart = b;
      }
      b += size;
    }
    if (runStart != 0) {
      FreeBlock& f = *ptr<FreeBlock>(runStart);
      f.mark = runStart + layout::FREE_MARK_DELTA;
      f.order = 0;
      f.size = end - runStart;
      f.next = h.sentinel();
      if (tail == 0) head = runStart;
      else ptr<FreeBlock>(tail)->next = runStart;
      tail = runStart;
    }
    ch.pinMark = pinned ? 1 : 0;
  }
  h.setFreeListHead(head);
  h.setBytesInUse(live);
}

// One collection.
void GcMarker::collect() {
  Heap& h = *ctx_.heap;
  failed_ = false;
  lastTable_ = 0;
  h.hooks().takeReserve();
  h.countCollection();
  if (!markRoots()) {
    failed_ = true;
    h.hooks().giveReserve();
    return;
  }
  processReferences();
  markPendingFrom(queueUnreachedFinalizable());
  sweep();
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
  if (oneChunk_ ? t - heapLow_ >= heapSpan_ : !ctx_.heap->inHeap(t)) return;
  uint32_t s = statusOf(t);
  if ((s & 1) != 0 && (s & status::kImmovable) != 0) return;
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
void GarbageCollector::threadFields(Addr q) {
  uint32_t lock = loadWord(q + layout::OBJ_LOCK);
  if (lock != 0 && (lock & 1) == 0) thread(q + layout::OBJ_LOCK);
  Addr v = loadWord(q);
  uint32_t w = dispatch::sizeWord(v);
  if (dispatch::isArraySize(w)) {
    if (!isRefArraySize(w)) return;
    int32_t n = ptr<ArrayHeader>(q)->length;
    for (int32_t i = 0; i < n; ++i) thread(q + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i));
    return;
  }
  for (uint32_t i = 0;; ++i) {
    int16_t off = dispatch::refField(v, i);
    if (off <= 0) break;
    thread(q + static_cast<uint32_t>(off));
  }
}

// The placement rule: the best-fit hole when s is below the largest hole, else a.
Addr GarbageCollector::place(uint32_t s, Addr& a, bool movePass) {
  (void)movePass;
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

// Step 3.
void GarbageCollector::forwardPass() {
  holes_.clear();
  for (Addr c = ctx_.heap->chunkList(); c != 0; c = chunkAt(c).next) {
    HeapChunk& ch = chunkAt(c);
    Addr a = ch.usableStart;
    Addr end = ch.usableEnd();
    for (Addr q = ch.usableStart; q < end;) {
      if (isFreeBlock(q)) {
        q += ptr<FreeBlock>(q)->size;
        continue;
      }
      uint32_t s = blockSizeFor(objectSize(q));
      uint32_t st = statusOf(q);
      if ((st & 1) != 0 && (st & status::kImmovable) != 0) {
        if (q > a) holes_.offer(a, q - a);
        a = q + s;
      } else {
        Addr n = place(s, a, false);
        if ((st & 1) == 0) {
          Addr p = st;
          while ((p & 1) == 0) {
            Addr next = loadWord(p);
            storeWord(p, n);
            p = next;
          }
          storeWord(q + layout::OBJ_STATUS, p);
        }
      }
      threadFields(q);
      q += s;
    }
    if (end > a) holes_.offer(a, end - a);
  }
  holes_.clear();
}

// Step 4.
void GarbageCollector::movePass() {
  holes_.clear();
  freed_.clear();
  uint32_t live = 0;
  // Blocks that move by the same distance one after another are copied as one run, once the
  // run ends; a run ends before anything is written outside the blocks already passed.
  Addr runFrom = 0, runTo = 0;
  uint32_t runSize = 0;
  auto flushRun = [&]() {
    if (runSize != 0 && runFrom != runTo) std::memmove(ptr<void>(runTo), ptr<void>(runFrom), runSize);
    runSize = 0;
  };
  for (Addr c = ctx_.heap->chunkList(); c != 0; c = chunkAt(c).next) {
    HeapChunk& ch = chunkAt(c);
    Addr a = ch.usableStart;
    Addr end = ch.usableEnd();
    for (Addr q = ch.usableStart; q < end;) {
      if (isFreeBlock(q)) {
        q += ptr<FreeBlock>(q)->size;
        continue;
      }
      uint32_t s = blockSizeFor(objectSize(q));
      uint32_t st = statusOf(q);
      Addr p = st;
      while ((p & 1) == 0) {
        p = loadWord(p);
      }
      bool pinnedBlock = (p & status::kImmovable) != 0;
      Addr n = q;
      if (pinnedBlock) {
        flushRun();
        if (q > a) dropHole(holes_.offer(a, q - a));
        a = q + s;
      } else {
        n = place(s, a, true);
      }
      p = st;
      while ((p & 1) == 0) {
        Addr next = loadWord(p);
        storeWord(p, n);
        p = next;
      }
      storeWord(q + layout::OBJ_STATUS, p & ~(status::kMark | status::kImmovable));
      if (runSize != 0 && q == runFrom + runSize && n == runTo + runSize) {
        runSize += s;
      } else {
        flushRun();
        runFrom = q;
        runTo = n;
        runSize = s;
      }
      live += s;
      q += s;
    }
    flushRun();
    if (end > a) dropHole(holes_.offer(a, end - a));
  }
  for (const Hole& h : holes_.entries) {
    if (h.size > 0) dropHole(h);
  }
  holes_.clear();
  ctx_.heap->setBytesInUse(live);
}

// One compaction: tag, thread roots, forward pass, move pass, derived pointers, free list.
void GarbageCollector::collect() {
  Heap& h = *ctx_.heap;
  // A heap of one chunk (chunks come and go only between collections) is tested as a range.
  Addr first = h.chunkList();
  oneChunk_ = first != 0 && chunkAt(first).next == 0;
  heapLow_ = oneChunk_ ? chunkAt(first).usableStart : 0;
  heapSpan_ = oneChunk_ ? chunkAt(first).usableSize : 0;
  for (Addr c = h.chunkList(); c != 0; c = chunkAt(c).next) {
    HeapChunk& ch = chunkAt(c);
    for (Addr q = ch.usableStart; q < ch.usableEnd();) {
      uint32_t size = blockAt(q);
      if (!isFreeBlock(q)) {
        uint32_t s = statusOf(q) | status::kMark;
        if (status::pinCount(s) != 0) s |= status::kImmovable;
        storeWord(q + layout::OBJ_STATUS, s);
      }
      q += size;
    }
  }
  threadedRoots_.clear();
  if (!threadRoots()) return;
  forwardPass();
  movePass();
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
