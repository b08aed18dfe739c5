// Instruction-cache maintenance for code written at run time (the compiler's code space and
// loaded code images): the native-callable entry and the platform function behind it.
#ifndef ZELK_BRIDGE_ICACHE_H
#define ZELK_BRIDGE_ICACHE_H

#include <cstdint>

extern "C" {
// Flushes the current process's instruction cache for [address, address + length); 0 on
// success, -1 for a null address or a failed flush. A length of 0 flushes nothing.
int32_t OPL_os_flushInstructionCache(const void* address, int32_t length);
// Called by the code writers after emitting code: forwards to OPL_os_flushInstructionCache.
int32_t Zelk_flushInstructionCache(const void* address, int32_t length);
}

#endif
