// The kit's porting hooks in the runtime: memory from the platform allocator, copies and
// fills, the fatal stop, and the one global context. With the test facilities compiled in, a
// test can make an allocation fail to reach the out-of-memory paths of the glue.
#include <cstdlib>
#include <cstring>

#include "m3g_kit.h"
#include "m3g_port_vm.h"

namespace {
void* g_context = nullptr;
#if ZELK_TEST_FACILITIES
int32_t g_failAfter = -1;  // allocations to let through before one fails; -1 never
#endif
}  // namespace

extern "C" {

void* M3GPort_malloc(size_t size) {
#if ZELK_TEST_FACILITIES
  if (g_failAfter == 0) {
    g_failAfter = -1;
    return nullptr;
  }
  if (g_failAfter > 0) g_failAfter--;
#endif
  return std::malloc(size == 0 ? 1 : size);
}

void M3GPort_free(void* block) { std::free(block); }

void M3GPort_memset(void* block, int value, size_t count) { std::memset(block, value, count); }

void M3GPort_memcpy(void* to, const void* from, size_t count) { std::memmove(to, from, count); }

void M3GPort_fatalExit(void) { std::_Exit(1); }

void* M3GPort_setContext(void* context) {
  g_context = context;
  return context;
}

void* M3GPort_getContext(void) { return g_context; }

void M3GPort_testFailAllocation(int32_t after) {
#if ZELK_TEST_FACILITIES
  g_failAfter = after;
#else
  (void)after;
#endif
}

}  // extern "C"
