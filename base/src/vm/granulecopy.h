// Copying whole granules down the heap: the compactor's one copy of a run of live blocks.
// The device has it in ARM code (eight words a load and a store); other builds use memmove.
#pragma once

#include <cstdint>

extern "C" {
// Copies size bytes (a non-zero multiple of 32) from `from` to `to`, 32-byte aligned both,
// lowest granule first: to may overlap the source when it lies below it.
void zelk_copyGranulesDown(void* to, const void* from, uint32_t size);
}
