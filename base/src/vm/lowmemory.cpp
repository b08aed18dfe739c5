// Low-memory blocks through mmap. On a 64-bit host the MAP_32BIT flag keeps the block
// addressable by a 32-bit word; on the 32-bit device every address qualifies.
#include "lowmemory.h"

#include <sys/mman.h>

namespace zelk {

namespace {
// The extra mmap flag that keeps blocks below 4 GB where the address space is wider.
constexpr int lowFlag() {
#ifdef MAP_32BIT
  return sizeof(void*) > 4 ? MAP_32BIT : 0;
#else
  return 0;
#endif
}
}  // namespace

// Maps zeroed rwx memory below 4 GB.
Addr lowMemoryMap(uint32_t size) {
  if (size == 0) return 0;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE | PROT_EXEC,
                 MAP_PRIVATE | MAP_ANONYMOUS | lowFlag(), -1, 0);
  if (p == MAP_FAILED) return 0;
  if (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) + size > 0xffffffffull) {
    munmap(p, size);
    return 0;
  }
  return addrOf(p);
}

// Unmaps a low-memory block.
void lowMemoryUnmap(Addr block, uint32_t size) {
  if (block != 0) munmap(ptr<void>(block), size);
}

}  // namespace zelk
