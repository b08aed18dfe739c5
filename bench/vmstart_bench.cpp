// VM start benchmark: starts the Java side over the synthetic start image (two static
// initialisers, a start class printing one line), runs slices until the first console line
// appears, and stops it again; prints the median and the range of the wall time to the first
// Java line over the runs. Usage (under qemu-arm): zelk_vmstart_bench [runs].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lowmemory.h"
#include "vmstart_world.h"

namespace {

using Clock = std::chrono::steady_clock;

bool g_lineSeen = false;
zelk::Addr g_heap = 0;
constexpr uint32_t kHeapSize = 8u << 20;

void getHeapArea(void** base, int32_t* size) {
  bool initial = *size == 0;
  if (initial && g_heap == 0) g_heap = zelk::lowMemoryMap(kHeapSize);
  *base = initial ? zelk::ptr<void>(g_heap) : nullptr;
  *size = initial ? static_cast<int32_t>(kHeapSize) : 0;
}
void* releaseHeapArea(void* block) { return block; }
void debugOutput(const char* text) { g_lineSeen = g_lineSeen || std::string(text).rfind("[JAVA]", 0) == 0; }

// Microseconds from the start to the first Java line of one run (-1 when none came).
double oneRun() {
  g_lineSeen = false;
  Clock::time_point t0 = Clock::now();
  if (!zelk::startJava(0, nullptr)) return -1;
  for (int i = 0; i < 10000 && !g_lineSeen; ++i) zelk::runJavaSide(50);
  double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  zelk::stopJava();
  return g_lineSeen ? us : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  if (runs < 1) runs = 1;
  vstest::World world(false);
  vstest::g_exitCodes = {0};
  zelk::setStartImage(&world.start);
  zelk::setVmPortServices({getHeapArea, releaseHeapArea, nullptr, nullptr, nullptr, debugOutput, nullptr});
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double us = oneRun();
    if (us < 0) {
      std::fprintf(stderr, "run %d: no Java line\n", i);
      return 1;
    }
    times.push_back(us);
  }
  std::sort(times.begin(), times.end());
  std::printf("start to first Java line: median %.0f us, min %.0f us, max %.0f us over %d runs\n",
              times[times.size() / 2], times.front(), times.back(), runs);
  return 0;
}
