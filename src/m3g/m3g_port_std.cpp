// Porting hooks over the C library, for programs that run the kit without the VM (the host
// tests, fuzzers and tools); the device links the VM's own hooks instead.
#include <cstdlib>
#include <cstring>

#include "m3g_kit.h"

namespace {
void* g_context = nullptr;
}

extern "C" {

void* M3GPort_malloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void M3GPort_free(void* block) { std::free(block); }
void M3GPort_memset(void* block, int value, size_t count) { std::memset(block, value, count); }
void M3GPort_memcpy(void* to, const void* from, size_t count) { std::memmove(to, from, count); }
void M3GPort_fatalExit(void) { std::_Exit(1); }
void* M3GPort_setContext(void* context) {
  g_context = context;
  return context;
}
void* M3GPort_getContext(void) { return g_context; }

}  // extern "C"
