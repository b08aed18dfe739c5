// Finalizers of the running Java side: the finalize lookup through the finalization
// interface's block and the calls into Java that run them.
#include "finalizers.h"

#include "collector.h"
#include "nativebridge.h"
#include "objects.h"

namespace zelk {

namespace {

// Calls finalize through the interface block; whatever it throws is dropped.
class JavaFinalizerHook : public FinalizerHook {
 public:
  explicit JavaFinalizerHook(Addr itf) : itf_(itf) {}
  void finalize(Addr object) override {
    Addr code = finalizeCode(object, itf_);
    if (code != 0) callJavaCatching(code, object, nullptr);
  }

 private:
  Addr itf_;
};

bool g_running = false;  // a runFinalizers call is under way

}  // namespace

Addr finalizeCode(Addr object, Addr itf) { return interfaceMethod(object, itf, 0); }

bool finalizersRunning() { return g_running; }

bool finalizersPending(Heap& heap) { return heap.roots().pendingFinalizers != 0; }

uint32_t runFinalizers(Heap& heap, Addr itf) {
  if (g_running || !finalizersPending(heap)) return 0;
  g_running = true;
  JavaFinalizerHook hook(itf);
  uint32_t n = runPendingFinalizers(heap, hook);
  g_running = false;
  return n;
}

uint32_t finalizeEverything(Heap& heap, Addr itf) {
  uint32_t n = runFinalizers(heap, itf);
  for (uint32_t round = 0; round < kFinalRounds && heap.roots().finalizationList != 0; ++round) {
    if (heap.collector() == nullptr) break;
    heap.collector()->finalizeAll();
    n += runFinalizers(heap, itf);
  }
  return n;
}

}  // namespace zelk
