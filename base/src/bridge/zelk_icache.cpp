// The instruction-cache flush over the platform layer's FlushInstructionCache.
#include "zelk_icache.h"

#include "wce/kernel.h"

extern "C" int32_t OPL_os_flushInstructionCache(const void* address, int32_t length) {
  // Negative lengths must stop here, before the DWORD cast turns -1 into 4294967295; a null
  // address fails even when length is 0.
  if (address == nullptr || length < 0) return -1;
  if (length == 0) return 0;
  // The call reports success as nonzero, so the result is mapped to 0 or -1.
  return FlushInstructionCache(GetCurrentProcess(), address, static_cast<DWORD>(length)) ? 0 : -1;
}

extern "C" int32_t Zelk_flushInstructionCache(const void* address, int32_t length) {
  return OPL_os_flushInstructionCache(address, length);
}
