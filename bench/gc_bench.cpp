// Heap and collector benchmark: an 8 MB heap holding a live set of linked nodes and arrays;
// reports allocation throughput (with the collections it causes) and the pauses of marking
// with sweep and of compaction. Usage: zelk_gc_bench [live set in KB] [rounds].
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "gcworld.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since t0.
double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Builds a live set of about liveBytes: a list of nodes, each holding an int array, rooted in
// the first reference static; returns the bytes built.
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
    Addr a = w.newIntArray(12);
    if (a == 0) break;
    storeWord(loadWord(root) + kB, a);
    built += 64 + 64;
  }
  return built;
}

}  // namespace

// Runs the benchmark.
int main(int argc, char** argv) {
  using namespace zelk;
  using namespace zelk::test;
  uint32_t liveKb = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 2048;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const uint32_t heapSize = 8u << 20;
  GcWorld w(heapSize, heapSize);
  uint32_t live = buildLiveSet(w, liveKb * 1024);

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

  // Pauses of full collections over the live set.
  double markTotal = 0, compactTotal = 0, markMax = 0, compactMax = 0;
  for (int r = 0; r < rounds; ++r) {
    auto m0 = Clock::now();
    w.f.heap.collectGarbage();
    double m = msSince(m0);
    auto c0 = Clock::now();
    w.compactor.collect();
    double c = msSince(c0);
    markTotal += m;
    compactTotal += c;
    markMax = m > markMax ? m : markMax;
    compactMax = c > compactMax ? c : compactMax;
  }
  std::printf("heap %u KB, live set %u KB\n", heapSize / 1024, live / 1024);
  std::printf("allocation: %d objects, %.1f MB in %.1f ms = %.1f MB/s, %u collections\n",
              kAllocations, bytes / 1048576.0, allocMs, bytes / 1048576.0 / (allocMs / 1000.0),
              allocCollections);
  std::printf("mark and sweep pause: %.2f ms average, %.2f ms longest (%d rounds)\n",
              markTotal / rounds, markMax, rounds);
  std::printf("compaction pause: %.2f ms average, %.2f ms longest\n", compactTotal / rounds, compactMax);
  return 0;
}
