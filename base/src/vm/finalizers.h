// Finalization in the running Java side. The marker moves the unreachable objects of the
// finalization list to the pending list; their finalize (the one method of the finalization
// interface) runs here, on the VM thread between slices of the Java side, the way native
// upcalls run: no Java thread is stopped half-way in an allocation or holding a monitor the
// finalizer might need (it simply waits for it), finalize may allocate and collect, and an
// exception it throws is caught and dropped. At the end of the Java side every object still
// registered is finalized as well.
#pragma once

#include <cstdint>

#include "heap.h"
#include "vmword.h"

namespace zelk {

// The finalization interface: the compiler marks it and every class that implements it
// finalizable, and reserves their finalization link word.
constexpr const char* kFinalizationInterface = "com.zelk.system.Finalizable";
// Rounds of the end-of-run pass: finalizers that register new finalizable objects get that
// many more passes, then the rest is dropped with the heap.
constexpr uint32_t kFinalRounds = 4;

/// The code of object's finalize: the first method of its class's block for the finalization
/// interface itf; 0 when its DispatchTable has no such block.
Addr finalizeCode(Addr object, Addr itf);
/// True when the collector has queued objects whose finalize has not run yet.
bool finalizersPending(Heap& heap);
/// True while runFinalizers runs (the VM thread is inside a finalizer, perhaps waiting).
bool finalizersRunning();
/// Runs finalize for every pending object on the current thread (the VM thread), each once;
/// exceptions are ignored. Objects queued meanwhile run in the same call. Nested calls (a
/// finalizer that gets here again) return 0 at once. Returns how many ran.
uint32_t runFinalizers(Heap& heap, Addr itf);
/// End of the Java side: the pending finalizers, then the finalization pass alone over the
/// whole list and each finalize it queued, repeated while finalizers register new objects
/// (kFinalRounds at most). Returns how many ran.
uint32_t finalizeEverything(Heap& heap, Addr itf);

}  // namespace zelk
