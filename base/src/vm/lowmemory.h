// Platform memory in the low 4 GB for the heap, synthetic class images and runtime records.
// Blocks are read-write-execute (thread stacks and code may live in the heap).
#pragma once

#include "vmword.h"

namespace zelk {

// Maps size bytes (rounded up to pages) of zeroed read-write-execute memory below 4 GB;
// returns its address or 0 when the platform refuses.
Addr lowMemoryMap(uint32_t size);

// Returns a block obtained from lowMemoryMap to the platform.
void lowMemoryUnmap(Addr block, uint32_t size);

}  // namespace zelk
