// Making freshly written machine code visible to the processor: the platform's cache flush
// and the runtime entry that compiled code and the code writers call after every write of
// code.
#include "icache.h"

extern "C" {

void OPL_os_flushInstructionCache(uint32_t address, uint32_t length) {
  char* start = reinterpret_cast<char*>(static_cast<uintptr_t>(address));
  __builtin___clear_cache(start, start + length);
}

void Zelk_flushInstructionCache(int32_t address, int32_t length) {
  if (address == 0 || length <= 0) return;
  OPL_os_flushInstructionCache(static_cast<uint32_t>(address), static_cast<uint32_t>(length));
}

}  // extern "C"
