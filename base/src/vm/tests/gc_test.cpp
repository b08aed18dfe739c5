// Collector tests: targeted cases (weak references, finalization after the collection, pinned
// objects and holes, cycles, derived pointers, stack-map walking and its fatal errors) and
// randomised object graphs checked by a heap verifier after every collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gcworld.h"
#include "granulecopy.h"

namespace zelk::test {
namespace {

// The number of non-free blocks in the heap.
uint32_t liveBlocks(Heap& h) {
  uint32_t n = 0;
  forEachBlock(h, [&](Addr, uint32_t, bool free) { n += free ? 0 : 1; });
  return n;
}

// Checks the free list against the heap walk and the in-use count.
void checkHeapShape(Heap& h) {
  std::set<Addr> freeInWalk;
  uint32_t used = 0;
  forEachBlock(h, [&](Addr b, uint32_t size, bool free) {
    if (free) freeInWalk.insert(b);
    else used += size;
  });
  std::set<Addr> freeInList;
  for (Addr b = h.freeListHead(); b != h.sentinel(); b = ptr<FreeBlock>(b)->next) {
    ASSERT_TRUE(isFreeBlock(b)) << "free list holds a non-free block";
    ASSERT_TRUE(freeInList.insert(b).second) << "free list cycles";
    EXPECT_EQ(ptr<FreeBlock>(b)->order, 0u) << "order words are reset";
  }
  EXPECT_EQ(freeInWalk, freeInList) << "every free block is on the list";
  EXPECT_EQ(used, h.bytesInUse()) << "in-use count matches the live blocks";
}

// One full collection in one of the three ways the compactor can learn the live blocks:
// 0 the heap's full collection (the marker's marks kept as tags, no sweep), 1 a sweep and then
// a compaction (the marker's live map, marks cleared), 2 a sweep and then a compaction that
// finds no map (it walks the heap and tags every block that is not free).
void collectInMode(GcWorld& w, int mode) {
  if (mode == 0) {
    w.f.heap.fullCollection();
    return;
  }
  w.f.heap.collectGarbage();
  if (mode == 2) w.ctx.liveState = GcContext::LiveState::kNone;
  w.compactor.collect();
}
constexpr int kCollectionModes = 3;

TEST(GcMarker, WeakReferenceToUnreachableObjectIsCleared) {
  GcWorld w;
  Addr kept = w.newNode(1, 10);
  storeWord(w.staticsStart(), kept);
  Addr gone = w.newNode(2, 20);
  Addr r1 = w.newWeak(gone);
  storeWord(w.staticsStart() + 4, r1);
  kept = loadWord(w.staticsStart());
  Addr r2 = w.newWeak(kept);
  storeWord(w.staticsStart() + 8, r2);
  w.fullCollection();
  r1 = loadWord(w.staticsStart() + 4);
  r2 = loadWord(w.staticsStart() + 8);
  EXPECT_EQ(ptr<ReferenceObject>(r1)->referent, 0u) << "get() returns null";
  EXPECT_EQ(ptr<ReferenceObject>(r2)->referent, loadWord(w.staticsStart()));
  EXPECT_EQ(liveBlocks(w.f.heap), 3u) << "the unreachable node is freed";
  checkHeapShape(w.f.heap);
}

TEST(GcMarker, ReferencesNothingReachesGoWhileTheirReferentLives) {
  GcWorld w;
  Addr kept = w.newNode(1, 10);
  storeWord(w.staticsStart(), kept);
  for (int i = 0; i < 200; ++i) ASSERT_NE(w.newWeak(loadWord(w.staticsStart())), 0u);
  Addr held = w.newWeak(loadWord(w.staticsStart()));
  storeWord(w.staticsStart() + 4, held);
  // The held reference lies behind the dropped ones on the list: their links keep nothing.
  for (int i = 0; i < 200; ++i) ASSERT_NE(w.newWeak(loadWord(w.staticsStart())), 0u);
  for (int mode = 0; mode < kCollectionModes; ++mode) {
    SCOPED_TRACE(mode);
    collectInMode(w, mode);
    EXPECT_EQ(liveBlocks(w.f.heap), 2u) << "the node and the held reference alone survive";
    held = loadWord(w.staticsStart() + 4);
    EXPECT_EQ(ptr<ReferenceObject>(held)->referent, loadWord(w.staticsStart()));
    EXPECT_EQ(w.f.heap.roots().referenceList, held) << "the list holds the held reference alone";
    EXPECT_EQ(ptr<ReferenceObject>(held)->next, 0u);
    checkHeapShape(w.f.heap);
  }
  storeWord(w.staticsStart(), 0);
  w.fullCollection();
  EXPECT_EQ(ptr<ReferenceObject>(loadWord(w.staticsStart() + 4))->referent, 0u) << "then cleared";
  EXPECT_EQ(w.f.heap.roots().referenceList, 0u);
}

TEST(GcMarker, FinalizerRunsOnceAfterTheCollectionAndTheObjectIsFreedLater) {
  GcWorld w;
  Addr o = w.newFin(7, 70);
  Addr child = w.newNode(8, 80);
  storeWord(o + kA, child);
  EXPECT_EQ(w.f.heap.roots().finalizationList, o);
  w.f.heap.collectGarbage();
  EXPECT_TRUE(w.finalizedIds.empty()) << "no finalizer runs inside the collection";
  EXPECT_EQ(w.f.heap.roots().pendingFinalizers, o);
  EXPECT_EQ(liveBlocks(w.f.heap), 2u) << "object and what it reaches survive this cycle";
  EXPECT_EQ(loadWord(o + kA), child);
  EXPECT_EQ(runPendingFinalizers(w.f.heap, w), 1u);
  EXPECT_EQ(w.finalizedIds, std::vector<int32_t>{7});
  w.fullCollection();
  EXPECT_EQ(w.finalizedIds, std::vector<int32_t>{7}) << "finalized once";
  EXPECT_EQ(liveBlocks(w.f.heap), 0u) << "freed by the next cycle";
  checkHeapShape(w.f.heap);
}

TEST(GcMarker, ReachableFinalizableObjectStaysRegistered) {
  GcWorld w;
  Addr a = w.newFin(1, 0);
  storeWord(w.staticsStart(), a);
  Addr b = w.newFin(2, 0);
  (void)b;
  w.fullCollection();
  EXPECT_EQ(w.finalizedIds, std::vector<int32_t>{2});
  EXPECT_EQ(w.f.heap.roots().finalizationList, loadWord(w.staticsStart()));
  EXPECT_EQ(loadWord(loadWord(w.staticsStart()) + kFinLink), 0u);
}

TEST(GcMarker, UnreachableCycleIsFreed) {
  GcWorld w;
  Addr a = w.newNode(1, 0);
  storeWord(w.extraSlot(), a);
  Addr b = w.newNode(2, 0);
  a = loadWord(w.extraSlot());
  storeWord(a + kA, b);
  storeWord(b + kA, a);
  storeWord(b + kB, b);
  w.fullCollection();
  EXPECT_EQ(liveBlocks(w.f.heap), 2u) << "rooted cycle survives";
  a = loadWord(w.extraSlot());
  EXPECT_EQ(loadWord(loadWord(a + kA) + kA), a);
  storeWord(w.extraSlot(), 0);
  w.fullCollection();
  EXPECT_EQ(liveBlocks(w.f.heap), 0u);
  checkHeapShape(w.f.heap);
}

TEST(GcMarker, AFieldThatNamesAFreeBlockLeavesItFree) {
  // A free block reached through a field is a leaf: it is not listed as live, and the sweep
  // makes it free again (the padding behind the node before it reads like an empty
  // reference-field list, which must not make the block pass for an object).
  GcWorld w;
  Addr before = w.newNode(1, 0);
  storeWord(w.staticsStart(), before);
  w.newNode(-1, 0);
  Addr after = w.newNode(2, 0);
  storeWord(w.staticsStart() + 4, after);
  w.f.heap.collectGarbage();
  Addr freed = loadWord(w.staticsStart()) + blockSizeFor(kNodeSize);
  ASSERT_TRUE(isFreeBlock(freed));
  storeWord(loadWord(w.staticsStart() + 4) + kA, freed);
  w.f.heap.collectGarbage();
  EXPECT_TRUE(isFreeBlock(freed));
  EXPECT_EQ(liveBlocks(w.f.heap), 2u);
  checkHeapShape(w.f.heap);
}

TEST(GcMarker, LongListsAndWideArraysMarkWithoutRecursion) {
  GcWorld w(4u << 20);
  Addr head = 0;
  storeWord(w.extraSlot(), 0);
  const int kLength = 20000;
  for (int i = 0; i < kLength; ++i) {
    Addr n = w.newNode(i, i * 3);
    ASSERT_NE(n, 0u);
    storeWord(n + kA, loadWord(w.extraSlot()));
    storeWord(w.extraSlot(), n);
  }
  Addr arr = w.newRefArray(3000);
  head = loadWord(w.extraSlot());
  for (int i = 0; i < 3000; ++i) {
    Addr n = head;
    for (int k = 0; k < i % 7; ++k) n = loadWord(n + kA);
    storeWord(arr + 16 + 4 * i, n);
  }
  storeWord(w.staticsStart(), arr);
  w.fullCollection();
  EXPECT_EQ(liveBlocks(w.f.heap), static_cast<uint32_t>(kLength + 1));
  int count = 0;
  for (Addr n = loadWord(w.extraSlot()); n != 0; n = loadWord(n + kA)) {
    ASSERT_EQ(static_cast<int32_t>(loadWord(n + kPayload)), static_cast<int32_t>(loadWord(n + kId)) * 3);
    ++count;
  }
  EXPECT_EQ(count, kLength);
  arr = loadWord(w.staticsStart());
  EXPECT_EQ(ptr<ArrayHeader>(arr)->length, 3000) << "length word restored after marking";
  checkHeapShape(w.f.heap);
}

TEST(GcCompactor, PinnedObjectStaysAndSmallerObjectsFillTheGapBeforeIt) {
  GcWorld w;
  // Garbage, then a pinned object, then small live objects.
  std::vector<Addr> garbage;
  for (int i = 0; i < 4; ++i) garbage.push_back(w.newNode(100 + i, 0));
  Addr pinned = w.newNode(1, 11);
  VmStatus st;
  ASSERT_TRUE(w.f.heap.pinObject(pinned, &st));
  storeWord(w.staticsStart(), pinned);
  Addr small1 = w.newNode(2, 22);
  storeWord(w.staticsStart() + 4, small1);
  Addr small2 = w.newNode(3, 33);
  storeWord(w.staticsStart() + 8, small2);
  int32_t h1 = w.f.objects.identityHash(small1);
  ASSERT_GT(pinned, garbage[0]);
  w.fullCollection();
  EXPECT_EQ(loadWord(w.staticsStart()), pinned) << "pinned object does not move";
  Addr n1 = loadWord(w.staticsStart() + 4);
  Addr n2 = loadWord(w.staticsStart() + 8);
  EXPECT_LT(n1, pinned) << "moved into the gap before the pinned object";
  EXPECT_LT(n2, pinned);
  EXPECT_EQ(loadWord(n1 + kPayload), 22u);
  EXPECT_EQ(loadWord(n2 + kPayload), 33u);
  EXPECT_EQ(w.f.objects.identityHash(n1), h1) << "identity hash moves with the object";
  EXPECT_EQ(status::pinCount(loadWord(pinned + 4)), 1u);
  checkHeapShape(w.f.heap);
}

TEST(GcCompactor, RunsMovedJustBeforePinnedObjectsKeepTheirContents) {
  // Eight times: a garbage node, four live nodes, a pinned live node. Each run of four moves
  // down by one node, less than its own length, and ends where the gap before its pinned
  // object begins; from the seventh gap on the hole table is full and the gap becomes a free
  // block at once, written where the run's last node still lies before it is copied.
  GcWorld w;
  Addr root = w.staticsStart();
  std::vector<int32_t> ids;
  VmStatus st;
  int32_t id = 1;
  auto push = [&](bool pin) {
    Addr n = w.newNode(id, id * 7);
    ASSERT_NE(n, 0u);
    if (pin) ASSERT_TRUE(w.f.heap.pinObject(n, &st));
    storeWord(n + kA, loadWord(root));
    storeWord(root, n);
    ids.push_back(id++);
  };
  for (int group = 0; group < 8; ++group) {
    ASSERT_NE(w.newNode(-1, 0), 0u);
    for (int k = 0; k < 4; ++k) push(false);
    push(true);
  }
  w.fullCollection();
  std::vector<int32_t> seen;
  for (Addr n = loadWord(root); n != 0; n = loadWord(n + kA)) {
    ASSERT_EQ(static_cast<int32_t>(loadWord(n + kPayload)), static_cast<int32_t>(loadWord(n + kId)) * 7)
        << "node " << static_cast<int32_t>(loadWord(n + kId)) << " damaged";
    seen.insert(seen.begin(), static_cast<int32_t>(loadWord(n + kId)));
    ASSERT_LE(seen.size(), ids.size()) << "list damaged";
  }
  EXPECT_EQ(seen, ids);
  checkHeapShape(w.f.heap);
}

TEST(GcCompactor, PinChunkKeepsItsMarkThroughEveryKindOfCollection) {
  // The first chunk is the pin chunk from start-up and holds no pinned object: neither the
  // sweep nor the compaction may take the mark away, or the next pin request is refused.
  struct Case {
    const char* name;
    void (*collect)(GcWorld&);
  } cases[] = {
      {"heap full collection", [](GcWorld& w) { w.f.heap.fullCollection(); }},
      {"sweep, then compaction", [](GcWorld& w) { w.fullCollection(); }},
      {"sweep alone", [](GcWorld& w) { w.f.heap.collectGarbage(); }},
  };
  for (const Case& c : cases) {
    GcWorld w;
    Addr chunk = w.f.heap.chunkList();
    ASSERT_TRUE(ptr<HeapChunk>(chunk)->pinMark) << c.name;
    w.newNode(-1, 0);
    storeWord(w.staticsStart(), w.newNode(1, 11));
    c.collect(w);
    EXPECT_TRUE(ptr<HeapChunk>(chunk)->pinMark) << c.name;
    VmStatus st;
    EXPECT_TRUE(w.f.heap.pinObject(loadWord(w.staticsStart()), &st)) << c.name;
  }
}

TEST(GcCompactor, CompactionAfterAnAllocationDoesNotTrustTheMarkersMap) {
  // The sweep's live map does not list what was allocated after it: a compaction then walks
  // the heap itself, and the new object survives with its contents.
  GcWorld w;
  w.newNode(-1, 0);
  storeWord(w.staticsStart(), w.newNode(1, 11));
  w.f.heap.collectGarbage();
  Addr fresh = w.newNode(2, 22);
  ASSERT_NE(fresh, 0u);
  storeWord(w.staticsStart() + 4, fresh);
  w.compactor.collect();
  for (uint32_t k = 0; k < 2; ++k) {
    Addr n = loadWord(w.staticsStart() + 4 * k);
    EXPECT_EQ(loadWord(n + kId), k + 1);
    EXPECT_EQ(loadWord(n + kPayload), 11 * (k + 1));
  }
  EXPECT_EQ(liveBlocks(w.f.heap), 2u);
  checkHeapShape(w.f.heap);
}

TEST(GcCompactor, HoleTableKeepsTheSixLargestAndTakesBestFit) {
  GarbageCollector::HoleTable t{};
  t.clear();
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(t.offer(0x1000 * (i + 1), 64 * (i + 1)).size, 0u);
  }
  EXPECT_EQ(t.largest, 384u);
  GarbageCollector::Hole d = t.offer(0x9000, 32);
  EXPECT_EQ(d.address, 0x9000u) << "a hole smaller than all six is dropped";
  d = t.offer(0xa000, 512);
  EXPECT_EQ(d.address, 0x1000u) << "the smallest entry is replaced";
  EXPECT_EQ(d.sequence, 0u);
  EXPECT_EQ(t.largest, 512u);
  EXPECT_EQ(t.take(100), 0x2000u) << "smallest hole that holds 100 bytes (128)";
  EXPECT_EQ(t.take(28), 0x2000u + 100);
  EXPECT_EQ(t.take(600), 0u);
}

TEST(GcCompactor, DerivedPointerMovesWithItsArray) {
  GcWorld w;
  Addr junk = w.newByteArray(500);
  (void)junk;
  Addr bytes = w.newByteArray(64);
  for (int i = 0; i < 64; ++i) storeByte(bytes + 16 + i, static_cast<uint8_t>(i * 5));
  storeWord(w.tripleObjectSlot(), bytes);
  storeWord(w.tripleVariable(), bytes + 16 + 10);
  w.fullCollection();
  Addr moved = loadWord(w.tripleObjectSlot());
  EXPECT_NE(moved, bytes) << "the array slid into the freed space";
  Addr var = loadWord(w.tripleVariable());
  EXPECT_EQ(var, moved + 16 + 10);
  EXPECT_EQ(loadByte(var), 50u);
}

TEST(GcStackWalk, LiveSlotsAreRootsAndDeadSlotsUntouched) {
  GcWorld w;
  std::vector<Addr> objs;
  for (Addr s : w.liveStackSlots()) {
    Addr o = w.newNode(static_cast<int32_t>(objs.size()), 5);
    storeWord(s, o);
    objs.push_back(o);
  }
  w.newNode(999, 0);  // garbage
  w.fullCollection();
  EXPECT_EQ(liveBlocks(w.f.heap), static_cast<uint32_t>(objs.size()));
  for (size_t i = 0; i < objs.size(); ++i) {
    Addr o = loadWord(w.liveStackSlots()[i]);
    EXPECT_EQ(loadWord(o + kId), i) << "slot " << i;
  }
  for (Addr s : w.deadStackSlots()) EXPECT_EQ(loadWord(s), kDeadValue);
}

const char* g_fatal = nullptr;
void recordFatal(const char* m) { g_fatal = m; }

TEST(GcStackWalk, MissingRegisterCopyAndUnknownReturnAddressAreFatal) {
  struct Case {
    const char* name;
    void (GcWorld::*breakIt)();
    const char* message;
  } cases[] = {
      {"register without copy", &GcWorld::dropContextRegisters, "MarkStack"},
      {"return address without map", &GcWorld::breakReturnAddress, "No stack map for return address"},
  };
  for (const Case& c : cases) {
    GcWorld w;
    w.ctx.fatal = recordFatal;
    g_fatal = nullptr;
    (w.*c.breakIt)();
    w.f.heap.collectGarbage();
    ASSERT_NE(g_fatal, nullptr) << c.name;
    EXPECT_STREQ(g_fatal, c.message) << c.name;
    EXPECT_TRUE(w.marker.failed());
  }
}

// ---------------------------------------------------------------------------------------
// Randomised graphs

enum class Kind { Node, Fin, Weak, RefArray, IntArray };

// The model of one object.
struct MObj {
  Kind kind;
  int32_t payload = 0;
  int32_t hash = 0;
  std::vector<int32_t> edges;  // model ids or -1; Weak: edges[0] is the referent
  bool pinned = false;
  Addr pinnedAt = 0;
  int32_t length = 0;
};

// A random mutator with a model of the graph and a verifier.
class RandomGraph {
 public:
  RandomGraph(uint32_t seed, uint32_t heapSize, uint32_t limit) : w(heapSize, limit), rng(seed) {
    for (uint32_t i = 0; i < w.staticCount(); ++i) roots.push_back(w.staticsStart() + 4 * i);
    for (Addr s : w.liveStackSlots()) roots.push_back(s);
    rootIds.assign(roots.size(), -1);
    for (Addr s : roots) storeWord(s, 0);
  }

  // Runs cycles of mutation, collection and verification.
  void run(int cycles, int allocationsPerCycle) {
    for (int c = 0; c < cycles && !::testing::Test::HasFatalFailure(); ++c) {
      for (int i = 0; i < allocationsPerCycle; ++i) {
        if (!allocateOne()) break;
        mutateEdges(3);
      }
      dropSome();
      collectInMode(w, c % 3);
      verify("after collection");
      runFinalizers();
    }
  }

  GcWorld w;
  // What the run exercised.
  struct Stats {
    int weakCleared = 0, hiddenCollections = 0, pinned = 0, finalized = 0, moved = 0;
  } stats;

 private:
  // The real address of a model object (valid after the last resolve).
  Addr real(int32_t id) const {
    auto it = addr.find(id);
    return it == addr.end() ? 0 : it->second;
  }

  // Ids strongly reachable from the roots.
  std::set<int32_t> strongReach() const {
    std::set<int32_t> seen;
    std::vector<int32_t> work;
    for (int32_t id : rootIds) {
      if (id >= 0) work.push_back(id);
    }
    if (tripleId >= 0) work.push_back(tripleId);
    if (heldId >= 0) work.push_back(heldId);
    while (!work.empty()) {
      int32_t id = work.back();
      work.pop_back();
      if (!seen.insert(id).second) continue;
      const MObj& m = model[id];
      if (m.kind == Kind::Weak) continue;
      for (int32_t e : m.edges) {
        if (e >= 0) work.push_back(e);
      }
    }
    return seen;
  }

  // Compares one real object with its model; records its address.
  void checkObject(int32_t id, Addr o, const std::set<int32_t>& strong, std::vector<std::pair<int32_t, Addr>>& work) {
    MObj& m = model[id];
    auto it = addr.find(id);
    if (it != addr.end()) {
      ASSERT_EQ(it->second, o) << "object " << id << " reached at two addresses";
      return;
    }
    addr[id] = o;
    ASSERT_TRUE(w.f.heap.inHeap(o)) << "object " << id << " outside the heap";
    ASSERT_FALSE(isFreeBlock(o)) << "object " << id << " lies in a free block";
    uint32_t st = loadWord(o + 4);
    EXPECT_EQ(static_cast<int32_t>(st) >> 8, m.hash) << "identity hash of " << id;
    EXPECT_EQ(st & 3u, 0u) << "mark and tag bits cleared on " << id;
    if (m.pinned) {
      EXPECT_EQ(o, m.pinnedAt) << "pinned object " << id << " moved";
    }
    switch (m.kind) {
      case Kind::Node:
        ASSERT_EQ(classOfObject(o), w.node);
        EXPECT_EQ(static_cast<int32_t>(loadWord(o + kId)), id);
        EXPECT_EQ(static_cast<int32_t>(loadWord(o + kPayload)), m.payload);
        for (int k = 0; k < 3; ++k) work.emplace_back(m.edges[k], loadWord(o + kA + 4 * k));
        break;
      case Kind::Fin:
        ASSERT_EQ(classOfObject(o), w.fin);
        EXPECT_EQ(static_cast<int32_t>(loadWord(o + kId)), id);
        EXPECT_EQ(static_cast<int32_t>(loadWord(o + kPayload)), m.payload);
        work.emplace_back(m.edges[0], loadWord(o + kA));
        break;
      case Kind::RefArray:
        ASSERT_EQ(classOfObject(o), w.objectArray);
        ASSERT_EQ(ptr<ArrayHeader>(o)->length, m.length);
        for (int k = 0; k < m.length; ++k) work.emplace_back(m.edges[k], loadWord(o + 16 + 4 * k));
        break;
      case Kind::IntArray:
        ASSERT_EQ(classOfObject(o), w.intArray);
        ASSERT_EQ(ptr<ArrayHeader>(o)->length, m.length);
        for (int k = 0; k < m.length; ++k) EXPECT_EQ(loadWord(o + 16 + 4 * k), static_cast<uint32_t>(id * 7 + k));
        break;
      case Kind::Weak: {
        ASSERT_EQ(classOfObject(o), w.weak);
        Addr ref = ptr<ReferenceObject>(o)->referent;
        int32_t target = m.edges[0];
        if (target >= 0 && strong.count(target) == 0) {
          EXPECT_EQ(ref, 0u) << "weak reference " << id << " to unreachable " << target << " not cleared";
          m.edges[0] = -1;
          ++stats.weakCleared;
        } else if (target >= 0) {
          pendingWeak.emplace_back(id, target);
        } else {
          EXPECT_EQ(ref, 0u);
        }
        break;
      }
    }
  }

  // Walks the real heap from the roots together with the model and checks everything.
  void verify(const char* when) {
    SCOPED_TRACE(when);
    addr.clear();
    pendingWeak.clear();
    std::set<int32_t> strong = strongReach();
    std::vector<std::pair<int32_t, Addr>> work;
    for (size_t i = 0; i < roots.size(); ++i) work.emplace_back(rootIds[i], loadWord(roots[i]));
    if (tripleId >= 0) work.emplace_back(tripleId, loadWord(w.tripleObjectSlot()));
    if (heldId >= 0) work.emplace_back(heldId, ptr<ReferenceObject>(fresh)->referent);
    while (!work.empty()) {
      auto [id, o] = work.back();
      work.pop_back();
      if (id < 0) {
        ASSERT_EQ(o, 0u) << "a cleared slot holds a value";
        continue;
      }
      ASSERT_NE(o, 0u) << "reachable object " << id << " lost";
      checkObject(id, o, strong, work);
      if (::testing::Test::HasFatalFailure()) return;
    }
    for (auto [wid, target] : pendingWeak) {
      EXPECT_EQ(ptr<ReferenceObject>(addr[wid])->referent, addr[target]) << "weak " << wid;
    }
    for (Addr s : w.deadStackSlots()) EXPECT_EQ(loadWord(s), kDeadValue);
    if (tripleId >= 0) {
      EXPECT_EQ(loadWord(w.tripleVariable()), addr[tripleId] + 16 + tripleOffset) << "derived pointer";
    }
    // Every live block is reachable or pending finalization: a Reference nothing reaches goes
    // whatever its referent, and the global list holds only References that stay.
    std::set<Addr> expected;
    for (auto& [id, a] : addr) expected.insert(a);
    std::set<Addr> pending = pendingClosure();
    forEachBlock(w.f.heap, [&](Addr b, uint32_t, bool free) {
      if (free || b == fresh || expected.count(b) != 0 || pending.count(b) != 0) return;
      ADD_FAILURE() << "unreachable block " << std::hex << b << " survived" << describe(b);
    });
    for (Addr x = w.f.heap.roots().referenceList; x != 0; x = ptr<ReferenceObject>(x)->next) {
      EXPECT_TRUE(x == fresh || expected.count(x) != 0 || pending.count(x) != 0)
          << "the reference list names " << std::hex << x << ", which nothing reaches";
    }
    checkHeapShape(w.f.heap);
  }

  // A short description of a block for failure messages.
  std::string describe(Addr b) {
    Addr c = classOfObject(b);
    std::string k = c == w.node ? "node" : c == w.fin ? "fin" : c == w.weak ? "weak"
                  : c == w.objectArray ? "Object[]" : c == w.intArray ? "int[]" : "other";
    std::string s = " (" + k;
    if (c == w.node || c == w.fin) {
      int32_t id = static_cast<int32_t>(loadWord(b + kId));
      s += " id " + std::to_string(id) + (finalized.count(id) ? " finalized" : "");
    }
    s += " status " + std::to_string(loadWord(b + 4) & 0xff) + ")";
    return s;
  }

  // Blocks reachable from the pending-finalizer list (any class, all reference fields).
  std::set<Addr> pendingClosure() {
    std::set<Addr> seen;
    std::vector<Addr> work;
    for (Addr o = w.f.heap.roots().pendingFinalizers; o != 0; o = loadWord(o + kFinLink)) work.push_back(o);
    while (!work.empty()) {
      Addr o = work.back();
      work.pop_back();
      if (o == 0 || !w.f.heap.inHeap(o) || !seen.insert(o).second) continue;
      Addr c = classOfObject(o);
      if (c == w.node) {
        for (int k = 0; k < 3; ++k) work.push_back(loadWord(o + kA + 4 * k));
      } else if (c == w.fin) {
        work.push_back(loadWord(o + kA));
      } else if (c == w.objectArray) {
        for (int k = 0; k < ptr<ArrayHeader>(o)->length; ++k) work.push_back(loadWord(o + 16 + 4 * k));
      } else if (c == w.weak) {
        work.push_back(ptr<ReferenceObject>(o)->next);
      }
    }
    return seen;
  }

  // Runs pending finalizers and checks them against the model.
  void runFinalizers() {
    size_t before = w.finalizedIds.size();
    runPendingFinalizers(w.f.heap, w);
    std::set<int32_t> strong = strongReach();
    for (size_t i = before; i < w.finalizedIds.size(); ++i) {
      int32_t id = w.finalizedIds[i];
      ++stats.finalized;
      EXPECT_TRUE(finalized.insert(id).second) << "finalizer of " << id << " ran twice";
      EXPECT_EQ(strong.count(id), 0u) << "finalized a reachable object " << id;
      EXPECT_EQ(model[id].kind, Kind::Fin);
    }
  }

  // After an allocation that ran a collection: finalizers, then fresh addresses.
  void afterHiddenCollection(uint32_t countBefore) {
    if (w.f.heap.collectionCount() == countBefore) return;
    ++stats.hiddenCollections;
    verify("after a collection inside an allocation");
    runFinalizers();
  }

  // Picks a random reachable object id, or -1.
  int32_t pickReachable() {
    if (addr.empty()) return -1;
    auto it = addr.begin();
    std::advance(it, rng() % addr.size());
    return it->first;
  }

  // Stores model edge e of object id (and its real counterpart) to target.
  void setEdge(int32_t id, int k, int32_t target) {
    MObj& m = model[id];
    Addr o = real(id);
    Addr t = target >= 0 ? real(target) : 0;
    switch (m.kind) {
      case Kind::Node:
        storeWord(o + kA + 4 * k, t);
        break;
      case Kind::Fin:
        storeWord(o + kA, t);
        break;
      case Kind::RefArray:
        storeWord(o + 16 + 4 * k, t);
        break;
      default:
        return;
    }
    m.edges[k] = target;
  }

  // Number of reference edges of a model object the mutator may change.
  int edgeCount(const MObj& m) const {
    switch (m.kind) {
      case Kind::Node:
        return 3;
      case Kind::Fin:
        return 1;
      case Kind::RefArray:
        return m.length;
      default:
        return 0;
    }
  }

  // Random edge changes among reachable objects and roots.
  void mutateEdges(int n) {
    for (int i = 0; i < n; ++i) {
      int32_t from = pickReachable();
      int32_t to = rng() % 4 == 0 ? -1 : pickReachable();
      if (from < 0) return;
      int ec = edgeCount(model[from]);
      if (ec > 0) setEdge(from, static_cast<int>(rng() % ec), to);
    }
  }

  // Clears some roots so objects die.
  void dropSome() {
    for (size_t i = 0; i < roots.size(); ++i) {
      if (rng() % 3 == 0) {
        rootIds[i] = -1;
        storeWord(roots[i], 0);
      }
    }
    if (tripleId >= 0 && rng() % 4 == 0) {
      tripleId = -1;
      storeWord(w.tripleObjectSlot(), 0);
      storeWord(w.tripleVariable(), 0);
    }
  }

  // Allocates one random object and roots or links it; false when memory ran out.
  bool allocateOne() {
    uint32_t before = w.f.heap.collectionCount();
    int32_t id = static_cast<int32_t>(model.size());
    uint32_t pick = rng() % 10;
    bool pin = rng() % 23 == 0;
    if (pin) w.f.heap.pinNextAllocation();
    MObj m;
    Addr o = 0;
    if (pick < 4) {
      m.kind = Kind::Node;
      m.payload = static_cast<int32_t>(rng());
      o = w.newNode(id, m.payload);
      m.edges.assign(3, -1);
    } else if (pick < 5) {
      m.kind = Kind::Fin;
      m.payload = static_cast<int32_t>(rng());
      o = w.newFin(id, m.payload);
      m.edges.assign(1, -1);
    } else if (pick < 7) {
      m.kind = Kind::RefArray;
      m.length = static_cast<int32_t>(rng() % 12);
      o = w.newRefArray(m.length);
      m.edges.assign(m.length, -1);
    } else if (pick < 9) {
      m.kind = Kind::IntArray;
      m.length = static_cast<int32_t>(rng() % 40);
      o = w.newIntArray(m.length);
      if (o != 0) {
        for (int k = 0; k < m.length; ++k) storeWord(o + 16 + 4 * k, static_cast<uint32_t>(id * 7 + k));
      }
    } else {
      m.kind = Kind::Weak;
      int32_t target = pickReachable();
      // A Reference on the global list is itself kept alive by the list, so weak references
      // in this model only name non-Reference objects.
      if (target >= 0 && model[target].kind == Kind::Weak) target = -1;
      // The referent's address must survive the allocation: newWeak roots it.
      o = w.newWeak(target >= 0 ? real(target) : 0);
      m.edges.assign(1, target);
      heldId = o != 0 ? target : -1;
    }
    if (o == 0) {
      w.f.heap.dropPinRequest();
      return false;
    }
    m.hash = w.f.objects.identityHash(o);
    if (pin) {
      ++stats.pinned;
      m.pinned = true;
      m.pinnedAt = o;
      EXPECT_EQ(status::pinCount(loadWord(o + 4)), 1u);
    }
    // A collection inside the allocation: check the heap before the new object is rooted
    // (rooting it overwrites a root and would leave floating garbage behind).
    fresh = o;
    afterHiddenCollection(before);
    fresh = 0;
    heldId = -1;
    model.push_back(m);
    size_t r = rng() % roots.size();
    rootIds[r] = id;
    storeWord(roots[r], o);
    addr[id] = o;
    if (tripleId < 0 && m.kind == Kind::IntArray && m.length > 4) {
      tripleId = id;
      tripleOffset = 4 * (rng() % static_cast<uint32_t>(m.length));
      storeWord(w.tripleObjectSlot(), o);
      storeWord(w.tripleVariable(), o + 16 + tripleOffset);
    }
    return true;
  }

  std::mt19937 rng;
  std::vector<MObj> model;
  std::vector<Addr> roots;
  std::vector<int32_t> rootIds;
  std::map<int32_t, Addr> addr;
  std::vector<std::pair<int32_t, int32_t>> pendingWeak;
  std::set<int32_t> finalized;
  int32_t tripleId = -1;
  uint32_t tripleOffset = 0;
  Addr fresh = 0;       // the object just allocated, not yet rooted
  int32_t heldId = -1;  // the referent a new weak reference held in a local root
};

TEST(GcRandom, GraphsSurviveRepeatedCollectionAndCompaction) {
  struct Case {
    uint32_t seed, heap, limit;
    int cycles, perCycle;
  } cases[] = {
      {1, 256 * 1024, 0, 25, 150},
      {2, 16 * 1024, 64 * 1024, 25, 400},    // small heap: collections inside allocations
      {3, 8 * 1024, 24 * 1024, 30, 300},     // near exhaustion, extra chunks
      {4, 512 * 1024, 0, 10, 600},
  };
  RandomGraph::Stats total;
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    RandomGraph g(c.seed, c.heap, c.limit);
    g.run(c.cycles, c.perCycle);
    if (HasFatalFailure()) return;
    total.weakCleared += g.stats.weakCleared;
    total.hiddenCollections += g.stats.hiddenCollections;
    total.pinned += g.stats.pinned;
    total.finalized += g.stats.finalized;
  }
  // The runs must have exercised every feature.
  EXPECT_GT(total.weakCleared, 10);
  EXPECT_GT(total.hiddenCollections, 10);
  EXPECT_GT(total.pinned, 10);
  EXPECT_GT(total.finalized, 10);
  std::printf("weak cleared %d, collections inside allocations %d, pinned %d, finalized %d\n",
              total.weakCleared, total.hiddenCollections, total.pinned, total.finalized);
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

// A world whose finalizer stores the object into a static (resurrection) and allocates.
class ResurrectingWorld : public GcWorld {
 public:
  ResurrectingWorld() : GcWorld(16 * 1024, 16 * 1024) {}
  void finalize(Addr object) override {
    GcWorld::finalize(object);
    // Allocate enough garbage to force collections while the finalizer runs.
    for (int i = 0; i < 400; ++i) ASSERT_NE(newNode(-1, 0), 0u);
    Addr self = f.heap.roots().finalizing;
    EXPECT_EQ(loadWord(self + kId), 5u) << "the object stays intact while finalize runs";
    storeWord(staticsStart() + 4, self);
  }
};

TEST(GcFinalization, AReferenceAFinalizerBringsBackNamesNoFreedObject) {
  ResurrectingWorld w;
  Addr target = w.newNode(7, 77);
  storeWord(w.staticsStart() + 8, target);
  Addr o = w.newFin(5, 55);
  storeWord(w.staticsStart() + 12, o);
  Addr wr = w.newWeak(loadWord(w.staticsStart() + 8));
  o = loadWord(w.staticsStart() + 12);
  storeWord(o + kA, wr);
  storeWord(w.staticsStart() + 12, 0);
  w.fullCollection();
  ASSERT_EQ(w.finalizedIds, std::vector<int32_t>{5});
  Addr back = loadWord(w.staticsStart() + 4);
  ASSERT_NE(back, 0u) << "the finalizer brought its object back";
  // The reference came back with it, off the list: once its referent dies nothing would clear
  // it, so it must not keep the referent's address.
  storeWord(w.staticsStart() + 8, 0);
  w.fullCollection();
  w.fullCollection();
  Addr ref = loadWord(loadWord(w.staticsStart() + 4) + kA);
  Addr referent = ptr<ReferenceObject>(ref)->referent;
  EXPECT_EQ(referent, 0u) << "the reference names " << std::hex << referent;
  checkHeapShape(w.f.heap);
}

TEST(GcFinalization, ResurrectedObjectLivesAndIsNeverFinalizedAgain) {
  ResurrectingWorld w;
  Addr o = w.newFin(5, 55);
  Addr child = w.newNode(6, 66);
  storeWord(o + kA, child);
  Addr wr = w.newWeak(o);
  storeWord(w.staticsStart(), wr);
  w.fullCollection();
  ASSERT_EQ(w.finalizedIds, std::vector<int32_t>{5});
  EXPECT_EQ(ptr<ReferenceObject>(loadWord(w.staticsStart()))->referent, 0u)
      << "weak references are cleared before finalization";
  EXPECT_GT(w.f.heap.collectionCount(), 1u) << "the finalizer's allocations collected";
  Addr back = loadWord(w.staticsStart() + 4);
  ASSERT_NE(back, 0u);
  EXPECT_EQ(loadWord(back + kPayload), 55u);
  EXPECT_EQ(loadWord(loadWord(back + kA) + kPayload), 66u) << "what it reaches survives too";
  w.fullCollection();
  EXPECT_EQ(loadWord(loadWord(w.staticsStart() + 4) + kId), 5u);
  storeWord(w.staticsStart() + 4, 0);
  w.fullCollection();
  w.fullCollection();
  EXPECT_EQ(w.finalizedIds, std::vector<int32_t>{5}) << "finalize runs once";
  uint32_t fins = 0;
  forEachBlock(w.f.heap, [&](Addr b, uint32_t, bool free) {
    if (!free && classOfObject(b) == w.fin) ++fins;
  });
  EXPECT_EQ(fins, 0u) << "freed once unreachable again";
}

TEST(GcFinalization, FinalizeAllQueuesEveryRegisteredObject) {
  GcWorld w;
  Addr a = w.newFin(1, 0);
  storeWord(w.staticsStart(), a);
  w.newFin(2, 0);
  w.marker.finalizeAll();
  EXPECT_EQ(runPendingFinalizers(w.f.heap, w), 2u);
  EXPECT_EQ(w.f.heap.roots().finalizationList, 0u);
}

TEST(GcCompactor, ManyChunksWithPinnedObjectsCompactAndReleaseEmptyChunks) {
  GcWorld w(16 * 1024, 256 * 1024);
  std::vector<int32_t> keptIds;
  Addr list = w.staticsStart();
  for (int i = 0; i < 1500; ++i) {
    bool pin = i % 97 == 0;
    if (pin) w.f.heap.pinNextAllocation();
    Addr n = w.newNode(i, i * 2);
    ASSERT_NE(n, 0u);
    storeWord(n + kA, loadWord(list));
    storeWord(list, n);
    if (i % 5 == 0 || pin) keptIds.push_back(i);
  }
  // Keep every fifth node and the pinned ones.
  Addr prev = 0;
  for (Addr n = loadWord(list); n != 0; n = loadWord(n + kA)) {
    int32_t id = static_cast<int32_t>(loadWord(n + kId));
    if (id % 5 == 0 || id % 97 == 0) {
      if (prev == 0) storeWord(list, n);
      else storeWord(prev + kA, n);
      prev = n;
    }
  }
  if (prev != 0) storeWord(prev + kA, 0);
  EXPECT_GT(w.f.heap.totalBytes(), 64u * 1024) << "the heap grew by many chunks";
  uint32_t total = w.f.heap.totalBytes();
  uint32_t released = w.f.heap.releaseEmptyChunks();
  EXPECT_GT(released, 0u) << "compaction empties some chunks";
  EXPECT_LT(w.f.heap.totalBytes(), total);
  std::vector<int32_t> seen;
  for (Addr n = loadWord(list); n != 0; n = loadWord(n + kA)) {
    EXPECT_EQ(loadWord(n + kPayload), 2 * loadWord(n + kId));
    seen.insert(seen.begin(), static_cast<int32_t>(loadWord(n + kId)));
  }
  EXPECT_EQ(seen, keptIds);
  checkHeapShape(w.f.heap);
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

// The byte of a test pattern: element data byte i of the array numbered seed.
uint8_t patternByte(uint32_t seed, uint32_t i) { return static_cast<uint8_t>(seed * 31 + i * 7 + 1); }

// Fills the element data of array a (bytes long) with the pattern of seed.
void fillPattern(Addr a, uint32_t bytes, uint32_t seed) {
  for (uint32_t i = 0; i < bytes; ++i) storeByte(a + layout::ARRAY_DATA + i, patternByte(seed, i));
}

// The index of the first byte of array a that differs from the pattern of seed, or -1.
int64_t patternBreak(Addr a, uint32_t bytes, uint32_t seed) {
  for (uint32_t i = 0; i < bytes; ++i) {
    if (loadByte(a + layout::ARRAY_DATA + i) != patternByte(seed, i)) return i;
  }
  return -1;
}

TEST(GcEdges, ArraysOfEveryElementKindMoveWhole) {
  // Arrays of each element size, with lengths that end a block exactly at a granule and one
  // element past it, each behind a garbage node so that all of them move.
  for (int mode = 0; mode < kCollectionModes; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    GcWorld w;
    struct Kind {
      Addr cls;
      uint32_t shift;
    } kinds[] = {{w.byteArray, 0}, {w.charArray, 1}, {w.intArray, 2}, {w.longArray, 3}};
    struct Made {
      Addr cls;
      int32_t length;
      uint32_t bytes;
    };
    std::vector<Made> made;
    for (const Kind& k : kinds) {
      for (uint32_t bytes : {0u, 1u << k.shift, 16u, 16u + (1u << k.shift), 48u, 400u}) {
        made.push_back(Made{k.cls, static_cast<int32_t>(bytes >> k.shift), bytes});
      }
    }
    Addr table = w.newRefArray(static_cast<int32_t>(made.size() + 4));
    storeWord(w.staticsStart(), table);
    for (size_t i = 0; i < made.size(); ++i) {
      ASSERT_NE(w.newNode(-1, 0), 0u);
      Addr a = w.newArray(made[i].cls, made[i].length);
      ASSERT_NE(a, 0u);
      fillPattern(a, made[i].bytes, static_cast<uint32_t>(i));
      storeWord(loadWord(w.staticsStart()) + layout::ARRAY_DATA + 4 * i, a);
    }
    // Reference arrays of lengths 0, 1, 4 (a block of exactly 32 bytes) and 5.
    for (int32_t n : {0, 1, 4, 5}) {
      ASSERT_NE(w.newNode(-1, 0), 0u);
      Addr r = w.newRefArray(n);
      ASSERT_NE(r, 0u);
      Addr slot = w.f.heap.pushLocalRoot(r);
      for (int32_t k = 0; k < n; ++k) {
        Addr node = w.newNode(1000 * n + k, k);
        ASSERT_NE(node, 0u);
        storeWord(loadWord(slot) + layout::ARRAY_DATA + 4 * k, node);
      }
      r = loadWord(slot);
      w.f.heap.popLocalRoots(1);
      size_t i = made.size() + (n == 0 ? 0 : n == 1 ? 1 : n == 4 ? 2 : 3);
      storeWord(loadWord(w.staticsStart()) + layout::ARRAY_DATA + 4 * i, r);
    }
    std::vector<Addr> before;
    table = loadWord(w.staticsStart());
    for (size_t i = 0; i < made.size(); ++i) before.push_back(loadWord(table + layout::ARRAY_DATA + 4 * i));
    collectInMode(w, mode);
    table = loadWord(w.staticsStart());
    for (size_t i = 0; i < made.size(); ++i) {
      Addr a = loadWord(table + layout::ARRAY_DATA + 4 * i);
      EXPECT_LT(a, before[i]) << "array " << i << " moved down over the garbage";
      ASSERT_EQ(classOfObject(a), made[i].cls) << "array " << i;
      ASSERT_EQ(ptr<ArrayHeader>(a)->length, made[i].length) << "array " << i;
      EXPECT_EQ(patternBreak(a, made[i].bytes, static_cast<uint32_t>(i)), -1) << "array " << i;
    }
    for (int32_t n : {0, 1, 4, 5}) {
      size_t i = made.size() + (n == 0 ? 0 : n == 1 ? 1 : n == 4 ? 2 : 3);
      Addr r = loadWord(table + layout::ARRAY_DATA + 4 * i);
      ASSERT_EQ(ptr<ArrayHeader>(r)->length, n);
      for (int32_t k = 0; k < n; ++k) {
        Addr node = loadWord(r + layout::ARRAY_DATA + 4 * k);
        EXPECT_EQ(static_cast<int32_t>(loadWord(node + kId)), 1000 * n + k);
      }
    }
    checkHeapShape(w.f.heap);
  }
}

TEST(GcEdges, RunsThatSpanTheWholeHeapAndSingleObjectsAtItsEnds) {
  // A heap filled to the last granule with a list of nodes; then none dropped (one run over
  // the whole heap that stays), the first one dropped (that run moves down over its own
  // place), or all but the first and the last dropped (one object at each end of the heap).
  enum Layout { kAllLive, kFirstDropped, kEndsOnly };
  for (Layout layout : {kAllLive, kFirstDropped, kEndsOnly}) {
    for (int mode = 0; mode < kCollectionModes; ++mode) {
      SCOPED_TRACE("layout " + std::to_string(layout) + " mode " + std::to_string(mode));
      GcWorld w(16 * 1024, 16 * 1024);
      Addr root = w.staticsStart();
      int32_t count = 0;
      for (int32_t id = 1;; ++id) {
        Addr n = w.newNode(id, id * 3);
        if (n == 0) break;
        storeWord(n + kA, loadWord(root));
        storeWord(root, n);
        count = id;
      }
      ASSERT_GT(count, 100);
      Addr chunk = w.f.heap.chunkList();
      Addr chunkEnd = ptr<HeapChunk>(chunk)->usableEnd();
      // The list runs from the last node (highest) to the first (lowest).
      std::vector<Addr> nodes;
      for (Addr n = loadWord(root); n != 0; n = loadWord(n + kA)) nodes.push_back(n);
      ASSERT_EQ(nodes.size(), static_cast<size_t>(count));
      ASSERT_LT(chunkEnd - nodes.front(), 2 * blockSizeFor(kNodeSize)) << "the heap is full";
      if (layout == kFirstDropped) {
        storeWord(nodes[nodes.size() - 2] + kA, 0);
      } else if (layout == kEndsOnly) {
        storeWord(nodes.front() + kA, nodes.back());
      }
      uint32_t blocksBefore = liveBlocks(w.f.heap);
      collectInMode(w, mode);
      std::vector<int32_t> ids;
      std::vector<Addr> after;
      for (Addr n = loadWord(root); n != 0; n = loadWord(n + kA)) {
        ASSERT_EQ(loadWord(n + kPayload), 3 * loadWord(n + kId)) << "node damaged";
        ids.push_back(static_cast<int32_t>(loadWord(n + kId)));
        after.push_back(n);
        ASSERT_LE(ids.size(), nodes.size()) << "list damaged";
      }
      uint32_t node = blockSizeFor(kNodeSize);
      if (layout == kAllLive) {
        EXPECT_EQ(after, nodes) << "nothing moves";
        EXPECT_EQ(liveBlocks(w.f.heap), blocksBefore);
      } else if (layout == kFirstDropped) {
        ASSERT_EQ(ids.size(), nodes.size() - 1);
        for (size_t i = 0; i < after.size(); ++i) {
          ASSERT_EQ(after[i], nodes[i] - node) << "every node moves down by one node";
          ASSERT_EQ(ids[i], count - static_cast<int32_t>(i));
        }
        EXPECT_EQ(liveBlocks(w.f.heap), blocksBefore - 1);
      } else {
        ASSERT_EQ(ids, (std::vector<int32_t>{count, 1}));
        EXPECT_EQ(after[1], nodes.back()) << "the first object stays";
        EXPECT_EQ(after[0], nodes.back() + node) << "the last object moves next to the first";
        EXPECT_EQ(liveBlocks(w.f.heap), blocksBefore - (count - 2));
      }
      checkHeapShape(w.f.heap);
    }
  }
}

TEST(GcEdges, LargestBlockMovesOverItsOwnPlace) {
  // One array as large as the heap allows, behind one garbage node: it moves down by a
  // node's block, far less than its own length.
  for (int mode = 0; mode < kCollectionModes; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    GcWorld w(64 * 1024, 64 * 1024);
    Addr g = w.newNode(-1, 0);
    ASSERT_NE(g, 0u);
    uint32_t bytes = w.f.heap.freeBytes() - layout::ARRAY_HEADER_SIZE - 3;
    Addr a = w.newByteArray(static_cast<int32_t>(bytes));
    ASSERT_NE(a, 0u);
    ASSERT_EQ(a, g + blockSizeFor(kNodeSize)) << "placed right behind the garbage";
    fillPattern(a, bytes, 77);
    storeWord(w.staticsStart(), a);
    collectInMode(w, mode);
    Addr moved = loadWord(w.staticsStart());
    EXPECT_EQ(moved, g);
    ASSERT_EQ(static_cast<uint32_t>(ptr<ArrayHeader>(moved)->length), bytes);
    EXPECT_EQ(patternBreak(moved, bytes, 77), -1);
    checkHeapShape(w.f.heap);
  }
}

TEST(GcEdges, SettledPrefixStaysAndReferencesAcrossItsEndHold) {
  // Live nodes from the heap's start on, one of them pinned (the settled prefix, which
  // compaction leaves in place and passes over), then one garbage node and live nodes that
  // move down over it. Fields cross the prefix's end both ways and roots name both sides. The
  // prefix ends a node before, at, and a node behind a word of the live map (1,024 bytes).
  const uint32_t node = blockSizeFor(kNodeSize);
  for (int32_t shift : {-1, 0, 1}) {
    for (int mode = 0; mode < kCollectionModes; ++mode) {
      SCOPED_TRACE("shift " + std::to_string(shift) + " mode " + std::to_string(mode));
      GcWorld w;
      Addr start = ptr<HeapChunk>(w.f.heap.chunkList())->usableStart;
      Addr s0 = w.staticsStart();
      std::vector<Addr> prefix, movers;
      int32_t id = 1;
      for (;;) {
        Addr n = w.newNode(id, id * 3);
        ASSERT_NE(n, 0u);
        ++id;
        storeWord(n + kA, loadWord(s0));
        storeWord(s0, n);
        prefix.push_back(n);
        uint32_t end = n + node - start;
        if (prefix.size() >= 20 && end % 1024 == (1024 + shift * node) % 1024) break;
      }
      VmStatus st;
      ASSERT_TRUE(w.f.heap.pinObject(prefix[5], &st));
      // A native holds a derived pointer into the first node.
      Addr bytes = prefix[0];
      storeWord(w.tripleObjectSlot(), bytes);
      storeWord(w.tripleVariable(), bytes + kPayload);
      ASSERT_NE(w.newNode(-1, 0), 0u);
      for (int k = 0; k < 20; ++k) {
        Addr n = w.newNode(id, id * 3);
        ASSERT_NE(n, 0u);
        ++id;
        storeWord(n + kA, loadWord(s0 + 4));
        storeWord(s0 + 4, n);
        movers.push_back(n);
      }
      for (size_t k = 0; k < movers.size(); ++k) {
        storeWord(prefix[prefix.size() - 1 - k] + kB, movers[k]);  // forward across the end
        storeWord(movers[k] + kB, prefix[prefix.size() - 1 - k]);  // backward across it
      }
      storeWord(s0 + 8, prefix.back());
      storeWord(s0 + 12, movers.front());
      // The prefix stays; every mover slides down by the garbage node; the second time nothing
      // moves at all.
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        collectInMode(w, mode);
        std::vector<Addr> p2, m2;
        for (Addr n = loadWord(s0); n != 0; n = loadWord(n + kA)) p2.insert(p2.begin(), n);
        for (Addr n = loadWord(s0 + 4); n != 0; n = loadWord(n + kA)) m2.insert(m2.begin(), n);
        ASSERT_EQ(p2, prefix);
        ASSERT_EQ(m2.size(), movers.size());
        for (size_t k = 0; k < movers.size(); ++k) {
          EXPECT_EQ(m2[k], movers[k] - (round == 0 ? node : 0)) << "mover " << k;
        }
        movers = m2;
        for (size_t k = 0; k < movers.size(); ++k) {
          EXPECT_EQ(loadWord(prefix[prefix.size() - 1 - k] + kB), movers[k]);
          EXPECT_EQ(loadWord(movers[k] + kB), prefix[prefix.size() - 1 - k]);
        }
        EXPECT_EQ(loadWord(s0 + 8), prefix.back());
        EXPECT_EQ(loadWord(s0 + 12), movers.front());
        for (const std::vector<Addr>* list : {&prefix, &movers}) {
          for (Addr n : *list) {
            EXPECT_EQ(loadWord(n + kPayload), 3 * loadWord(n + kId)) << "node damaged";
            EXPECT_EQ(loadWord(n + layout::OBJ_STATUS) & 3, 0u) << "tags are cleared";
          }
        }
        EXPECT_EQ(status::pinCount(loadWord(prefix[5] + layout::OBJ_STATUS)), 1u);
        EXPECT_EQ(loadWord(w.tripleObjectSlot()), bytes);
        EXPECT_EQ(loadWord(w.tripleVariable()), bytes + kPayload) << "derived pointer kept";
        EXPECT_TRUE(ptr<HeapChunk>(w.f.heap.chunkList())->pinMark);
        checkHeapShape(w.f.heap);
      }
      // All dropped but the first six nodes, the pinned one among them: they are the prefix,
      // nothing moves, and everything behind them is one free block.
      uint32_t used = w.f.heap.bytesInUse();
      for (uint32_t k = 1; k < 4; ++k) storeWord(s0 + 4 * k, 0);
      storeWord(s0, prefix[5]);
      for (int k = 0; k < 6; ++k) storeWord(prefix[k] + kB, 0);
      collectInMode(w, mode);
      std::vector<Addr> kept;
      for (Addr n = loadWord(s0); n != 0; n = loadWord(n + kA)) kept.insert(kept.begin(), n);
      EXPECT_EQ(kept, std::vector<Addr>(prefix.begin(), prefix.begin() + 6));
      for (Addr n : kept) EXPECT_EQ(loadWord(n + kPayload), 3 * loadWord(n + kId));
      EXPECT_EQ(loadWord(w.tripleVariable()), bytes + kPayload);
      EXPECT_EQ(w.f.heap.bytesInUse(), used - (prefix.size() + movers.size() - 6) * node);
      EXPECT_TRUE(ptr<HeapChunk>(w.f.heap.chunkList())->pinMark);
      checkHeapShape(w.f.heap);
      Addr last = prefix[5] + node;
      ASSERT_TRUE(isFreeBlock(last)) << "one free block behind the prefix";
      EXPECT_EQ(last + ptr<FreeBlock>(last)->size, ptr<HeapChunk>(w.f.heap.chunkList())->usableEnd());
    }
  }
}

TEST(GcEdges, PinnedBlocksAndTheHolesBeforeThemDoNotStopTheSettledPrefix) {
  // Live nodes from the heap's start with a pinned block where a running VM has them: at the
  // start, behind a garbage node (a hole no later node fits), at the chunk's end (pinned
  // placement), and all three. The first collection may fill nothing (every hole is smaller
  // than every live block): nothing moves, so both passes are skipped, the gaps become free
  // blocks and every node keeps its place and fields. With a small array behind the hole it
  // fits the hole and moves: the prefix ends at it and the passes move it and the nodes
  // behind it, as they would without a prefix.
  const uint32_t node = blockSizeFor(kNodeSize);
  struct Case {
    const char* name;
    std::vector<int> pins;  // indices of live nodes pinned in place
    int garbageAt;          // a garbage node allocated before this live node, or -1
    bool pinAtEnd;          // one more live node by pinned placement (the chunk's end)
    bool smallBehind;       // a live 32-byte array as the last block of the live run
  } cases[] = {
      {"pinned first block", {0}, -1, false, false},
      {"pinned block behind a hole", {6}, 6, false, false},
      {"pinned block at the chunk's end", {}, -1, true, false},
      {"all three", {0, 6}, 6, true, false},
      {"a small block fits the hole", {6}, 6, true, true},
  };
  for (const Case& k : cases) {
    for (int mode = 0; mode < kCollectionModes; ++mode) {
      SCOPED_TRACE(std::string(k.name) + " mode " + std::to_string(mode));
      GcWorld w;
      Addr s0 = w.staticsStart();
      const HeapChunk& ch = *ptr<HeapChunk>(w.f.heap.chunkList());
      std::vector<Addr> nodes;
      VmStatus st;
      Addr garbage = 0, endNode = 0, small = 0;
      std::vector<Addr> pinnedNodes;
      for (int i = 0; i < 20; ++i) {
        if (i == k.garbageAt) garbage = w.newNode(-1, 0);
        Addr n = w.newNode(i, i * 3);
        ASSERT_NE(n, 0u);
        if (std::find(k.pins.begin(), k.pins.end(), i) != k.pins.end()) {
          ASSERT_TRUE(w.f.heap.pinObject(n, &st));
          pinnedNodes.push_back(n);
        }
        storeWord(n + kA, loadWord(s0));
        storeWord(s0, n);
        nodes.push_back(n);
      }
      if (k.smallBehind) {
        small = w.newIntArray(3);  // 16 + 12 bytes: one granule
        ASSERT_EQ(blockSizeFor(objectSize(small)), layout::GRANULE);
        storeWord(s0 + 4, small);
        storeWord(small + layout::ARRAY_DATA, 0x5a5a);
      }
      if (k.pinAtEnd) {
        w.f.heap.pinNextAllocation();
        endNode = w.newNode(99, 297);
        ASSERT_NE(endNode, 0u);
        ASSERT_EQ(endNode + node, ch.usableEnd()) << "pinned placement takes the chunk's end";
        storeWord(s0 + 8, endNode);
        storeWord(endNode + kB, nodes.back());  // a pinned block's field names a settled one
      }
      storeWord(nodes[3] + kB, nodes[15]);  // fields across the prefix, both ways
      storeWord(nodes[15] + kB, nodes[3]);
      uint32_t liveBytes = 20 * node + (small ? layout::GRANULE : 0) + (endNode ? node : 0);
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        collectInMode(w, mode);
        bool moves = k.smallBehind && round == 0;
        EXPECT_EQ(w.compactor.skippedPasses(), !moves);
        std::vector<Addr> now;
        for (Addr n = loadWord(s0); n != 0; n = loadWord(n + kA)) now.insert(now.begin(), n);
        ASSERT_EQ(now.size(), nodes.size());
        for (size_t i = 0; i < now.size(); ++i) {
          EXPECT_EQ(loadWord(now[i] + kPayload), 3 * i) << "node " << i;
          EXPECT_EQ(loadWord(now[i] + layout::OBJ_STATUS) & 3, 0u) << "tags are cleared";
        }
        EXPECT_EQ(now, nodes) << "the live nodes keep their places";
        EXPECT_EQ(loadWord(nodes[3] + kB), nodes[15]);
        EXPECT_EQ(loadWord(nodes[15] + kB), nodes[3]);
        for (Addr p : pinnedNodes) EXPECT_EQ(status::pinCount(loadWord(p + layout::OBJ_STATUS)), 1u);
        if (endNode != 0) {
          EXPECT_EQ(loadWord(s0 + 8), endNode);
          EXPECT_EQ(loadWord(endNode + kB), nodes.back());
          EXPECT_EQ(loadWord(endNode + kPayload), 297u);
        }
        if (small != 0) {
          Addr moved = loadWord(s0 + 4);
          EXPECT_EQ(moved, garbage) << "the small array takes the front of the hole";
          EXPECT_EQ(loadWord(moved + layout::ARRAY_DATA), 0x5a5au);
        }
        if (garbage != 0) {
          // The hole, whole or behind the small array, is a free block.
          Addr hole = small != 0 ? garbage + layout::GRANULE : garbage;
          ASSERT_TRUE(isFreeBlock(hole));
          EXPECT_EQ(ptr<FreeBlock>(hole)->size, garbage + node - hole);
        }
        EXPECT_EQ(w.f.heap.bytesInUse(), liveBytes);
        EXPECT_TRUE(ch.pinMark);
        checkHeapShape(w.f.heap);
      }
    }
  }
}

}  // namespace
}  // namespace zelk::test

// The compactor's granule copy, for each run length and each distance down (overlapping by
// all but one granule, touching, and apart): the run lands whole and nothing beside it
// changes.
TEST(GranuleCopy, RunsLandWholeAtEveryDistanceDown) {
  const uint32_t kGranule = 32;
  struct Case {
    uint32_t granules;
    uint32_t down;  // granules between the new place and the old
  } cases[] = {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 3}, {3, 4}, {5, 2}, {64, 1}, {64, 63}, {64, 64}, {64, 100}};
  for (const Case& c : cases) {
    const uint32_t span = (c.granules + c.down + 2) * kGranule;
    std::vector<uint32_t> storage(span / 4 + kGranule / 4);
    // A 32-byte aligned area inside the vector.
    uintptr_t base = (reinterpret_cast<uintptr_t>(storage.data()) + kGranule - 1) & ~uintptr_t(kGranule - 1);
    uint8_t* area = reinterpret_cast<uint8_t*>(base);
    for (uint32_t i = 0; i < span; ++i) area[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> expect(area, area + span);
    uint8_t* from = area + (c.down + 1) * kGranule;
    uint8_t* to = area + kGranule;
    uint32_t size = c.granules * kGranule;
    std::memmove(expect.data() + kGranule, expect.data() + (c.down + 1) * kGranule, size);
    zelk_copyGranulesDown(to, from, size);
    EXPECT_EQ(0, std::memcmp(expect.data(), area, span)) << c.granules << " granules, " << c.down << " down";
  }
}
