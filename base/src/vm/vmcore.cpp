// Start-up and shutdown of the runtime core.
#include "vmcore.h"

namespace zelk {

// Image, heap, stack maps, collectors, in that order.
bool VmCore::start(Addr imageStart, ChunkSource* source, RootProvider* roots, VmStatus* st) {
  image.open(imageStart);
  ImageParameters& p = image.parameters();
  if (!heap.start(image.sentinel(), &p.heapLow, &p.heapHigh, source)) {
    st->set(ThrowKind::PreallocatedOutOfMemory);
    return false;
  }
  stackMaps.clear();
  stackMaps.registerRoot(p.stackMapRoot);
  gc.heap = &heap;
  gc.maps = &stackMaps;
  gc.roots = roots;
  gc.refStaticsStart = p.refStaticsStart;
  gc.refStaticsEnd = p.refStaticsEnd;
  gc.referenceClass = objects.known().reference;
  heap.registerCollector(&marker, st);
  heap.registerCompactor(&compactor, st);
  return st->ok();
}

// The three name tables.
void VmCore::initNameTables(Addr methodTable, Addr fieldTable, Addr signatureTable) {
  methodNames.init(methodTable, kMethodNameShape);
  fieldNames.init(fieldTable, kFieldNameShape);
  signatures.init(signatureTable, kSignatureShape);
}

// Shutdown.
void VmCore::stop() {
  heap.releaseAllChunks();
  stackMaps.clear();
}

}  // namespace zelk
