// The C heap report at the stops of the Java side (see heapreport.h).
#include "heapreport.h"

#include <cinttypes>
#include <cstdio>

namespace zelk {

namespace {

HeapReportPort g_report;

}  // namespace

void setHeapReport(const HeapReportPort& port) { g_report = port; }

void reportHeapAtStop() {
  uint64_t bytes = 0;
  if (!heapInUse(&bytes)) return;
  char line[64];
  std::snprintf(line, sizeof line, "C heap in use: %" PRIu64 "\n", bytes);
  g_report.write(line);
}

bool heapInUse(uint64_t* bytes) {
  if (g_report.bytesInUse == nullptr || g_report.write == nullptr) return false;
  *bytes = g_report.bytesInUse();
  return true;
}

}  // namespace zelk
