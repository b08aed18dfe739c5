// Heap and collector benchmark: an 8 MB heap holding a live set of linked nodes and arrays
// interleaved with as much garbage, so the first full collection's compaction moves every live
// object; reports allocation throughput (with the collections it causes), that moving
// collection against a memcpy of the live bytes, and the pauses of later collections (where
// nothing moves).
//   zelk_gc_bench [live set in KB] [rounds]     the report
//   zelk_gc_bench collections <n> [live KB]     builds the set and runs n full collections
//   zelk_gc_bench memcpy <n> [live KB]          builds the set and copies its bytes n times
// The last two exist for counting guest instructions (gc_bench.py: a run of 1 minus a run of 0).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gcworld.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since t0.
double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Builds a live set of about liveBytes: a list of nodes, each holding an int array, rooted in
// the first reference static, with an unreachable node and array allocated after each live
// pair so that the live objects lie between garbage; returns the live bytes built.
uint32_t buildLiveSet(zelk::test::GcWorld& w, uint32_t liveBytes) {
  using namespace zelk;
  using namespace zelk::test;
  Addr root = w.staticsStart();
  uint32_t built = 0;
  int32_t id = 0;
  while (built < liveBytes) {
    Addr n = w.newNode(id++, 1);
    if (n == 0) break;
    storeWord(n + kA, loadWord(root));
    storeWord(root, n);
    built += blockSizeFor(objectSize(n));
    Addr a = w.newIntArray(12);
    if (a == 0) break;
    storeWord(loadWord(root) + kB, a);
    built += blockSizeFor(objectSize(a));
    if (w.newNode(-id, 0) == 0 || w.newIntArray(12) == 0) break;
  }
  return built;
}

// One full collection as Heap::fullCollection runs it: marking (its marks left as the
// compactor's tags, no sweep), then compaction; the milliseconds of each.
void fullCollection(zelk::test::GcWorld& w, double* markMs, double* compactMs) {
  auto m0 = Clock::now();
  w.marker.collectBeforeCompaction();
  *markMs = msSince(m0);
  auto c0 = Clock::now();
  w.compactor.collect();
  *compactMs = msSince(c0);
}

// Copies `bytes` from one buffer to another n times.
void copies(std::vector<uint8_t>& from, std::vector<uint8_t>& to, int n) {
  for (int i = 0; i < n; ++i) {
    std::memcpy(to.data(), from.data(), to.size());
    from[to[i % to.size()] % from.size()] ^= 1;  // keeps the copies from being folded away
  }
}

}  // namespace

// Runs the benchmark.
int main(int argc, char** argv) {
  using namespace zelk;
  using namespace zelk::test;
  const uint32_t heapSize = 8u << 20;
  if (argc >= 3 && (std::strcmp(argv[1], "collections") == 0 || std::strcmp(argv[1], "memcpy") == 0)) {
    int n = std::atoi(argv[2]);
    uint32_t liveKb = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 2048;
    GcWorld w(heapSize, heapSize);
    uint32_t live = buildLiveSet(w, liveKb * 1024);
    std::vector<uint8_t> from(live, 0x5A), to(live, 0);
    double mark, compact;
    if (argv[1][0] == 'c') {
      for (int i = 0; i < n; ++i) fullCollection(w, &mark, &compact);
    } else {
      copies(from, to, n);
    }
    std::printf("live %u bytes, in use after %u bytes\n", live, w.f.heap.bytesInUse());
    return 0;
  }
  uint32_t liveKb = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 2048;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (rounds < 1) rounds = 1;
  GcWorld w(heapSize, heapSize);
  uint32_t live = buildLiveSet(w, liveKb * 1024);

  // The first collection moves every live object down over the garbage.
  double movingMark, movingCompact;
  fullCollection(w, &movingMark, &movingCompact);
  std::vector<uint8_t> from(live, 0x5A), to(live, 0);
  double copyMs = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    copies(from, to, 1);
    copyMs = std::min(copyMs, msSince(t0));
  }

  // Allocation throughput: short-lived nodes and arrays, collections as the heap fills.
  uint32_t collections0 = w.f.heap.collectionCount();
  uint64_t bytes = 0;
  auto t0 = Clock::now();
  const int kAllocations = 400000;
  for (int i = 0; i < kAllocations; ++i) {
    Addr o = (i & 3) == 0 ? w.newIntArray(i & 31) : w.newNode(i, i);
    if (o == 0) {
      std::printf("allocation failed after %d objects\n", i);
      return 1;
    }
    bytes += blockSizeFor(objectSize(o));
  }
  double allocMs = msSince(t0);
  uint32_t allocCollections = w.f.heap.collectionCount() - collections0;

  // Pauses of full collections over the live set, now in place.
  double markTotal = 0, compactTotal = 0, markMax = 0, compactMax = 0;
  for (int r = 0; r < rounds; ++r) {
    double m, c;
    fullCollection(w, &m, &c);
    markTotal += m;
    compactTotal += c;
    markMax = m > markMax ? m : markMax;
    compactMax = c > compactMax ? c : compactMax;
  }
  std::printf("heap %u KB, live set %u KB interleaved with as much garbage\n", heapSize / 1024, live / 1024);
  std::printf("moving collection: marking %.2f ms, compaction %.2f ms, %.1f times a memcpy of the live bytes (%.3f ms)\n",
              movingMark, movingCompact, (movingMark + movingCompact) / copyMs, copyMs);
  std::printf("allocation: %d objects, %.1f MB in %.1f ms = %.1f MB/s, %u collections\n",
              kAllocations, bytes / 1048576.0, allocMs, bytes / 1048576.0 / (allocMs / 1000.0),
              allocCollections);
  std::printf("marking pause: %.2f ms average, %.2f ms longest (%d rounds)\n",
              markTotal / rounds, markMax, rounds);
  std::printf("compaction pause: %.2f ms average, %.2f ms longest\n", compactTotal / rounds, compactMax);
  return 0;
}
