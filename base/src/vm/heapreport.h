// A test facility: the C heap in use, reported at every stop of a Java side and on demand, so
// that tests and benchmarks can see what a run leaves behind outside the Java heap (the
// runtime's own records, thread stacks). The port turns it on with the platform's measure;
// off, a stop says nothing and there is no figure to ask for.
#pragma once

#include <cstdint>

namespace zelk {

// What the report takes from the platform.
struct HeapReportPort {
  uint64_t (*bytesInUse)() = nullptr;       // the C heap in use, in bytes
  void (*write)(const char* text) = nullptr;  // where the report's line goes
};

// From now on each stop of a Java side writes "C heap in use: <bytes>\n" through port.write;
// a port without both entries turns the report off.
void setHeapReport(const HeapReportPort& port);
// The report of a stop, once the stopped side has given back what it holds (nothing when off).
void reportHeapAtStop();
// The C heap in use now into *bytes; false (and *bytes untouched) when the report is off.
bool heapInUse(uint64_t* bytes);

}  // namespace zelk
