// Instruction-cache maintenance after code is written at run time.
#pragma once

#include <cstdint>

extern "C" {
/// Platform: makes [address, address + length) coherent between data and instruction caches.
void OPL_os_flushInstructionCache(uint32_t address, uint32_t length);
/// Runtime entry: flushes the instruction cache over code just written (no-op for empty ranges).
void Zelk_flushInstructionCache(int32_t address, int32_t length);
}
