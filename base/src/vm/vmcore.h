// The runtime core of one run of the Java side: the class image reader, the heap and object
// space, the registered stack maps, the three name tables and both collectors, with the
// start-up order of image and heap. Threads, monitors and the lock table build on it.
#pragma once

#include "classimage.h"
#include "collector.h"
#include "heap.h"
#include "nametable.h"
#include "objects.h"
#include "stackmap.h"
#include "vmstatus.h"

namespace zelk {

// Everything the heap, the collectors and the image reader share.
struct VmCore {
  ClassImage image;
  Heap heap;
  ObjectSpace objects{heap};
  StackMapRegistry stackMaps;
  NameTable methodNames;
  NameTable fieldNames;
  NameTable signatures;
  GcContext gc;
  GcMarker marker{gc};
  GarbageCollector compactor{gc};

  // Start-up of image and heap, in order: statics cleared and the header copied into the
  // parameters, the heap built over the sentinel (initial chunk, first pin chunk), the
  // image's stack-map chains registered, the collector context set and marker and compactor
  // registered. roots may be null until the scheduler exists. False when the heap has no
  // memory or a registration is refused (st says why).
  bool start(Addr imageStart, ChunkSource* source, RootProvider* roots, VmStatus* st);

  // Builds the three name tables over the image's tables (0 for an empty image part).
  void initNameTables(Addr methodTable, Addr fieldTable, Addr signatureTable);

  // Shutdown: every chunk goes back to the platform and the stack maps are forgotten.
  void stop();
};

}  // namespace zelk
