// Fuzzes the check of stack-map tables from code image files: input that passes the check is
// registered and every call site decoded. The table ends right at a guard page, so any read
// beyond it faults.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lowmemory.h"
#include "stackmap.h"

namespace {
constexpr uint32_t kPage = 4096;
constexpr uint32_t kMaxInput = 16 * kPage;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zelk;
  if (size < 4 || size > kMaxInput) return 0;
  uint32_t n = static_cast<uint32_t>(size) & ~3u;
  uint32_t span = roundUp(n, kPage) + kPage;
  Addr block = lowMemoryMap(span);
  if (block == 0) return 0;
  Addr guard = block + span - kPage;
  mprotect(ptr<void>(guard), kPage, PROT_NONE);
  Addr table = guard - n;
  std::memcpy(ptr<void>(table), data, n);
  if (checkStackMapChain(table, n) == nullptr) {
    StackMapRegistry reg;
    reg.registerChain(table);
    for (Addr r = table;;) {
      const StackMapTableRecord& h = *ptr<StackMapTableRecord>(r);
      for (uint32_t i = 0; i < h.entryCount; ++i) {
        uint32_t e = loadWord(r + layout::SMT_ENTRIES + 4 * i);
        Addr ra = h.codeStart + 4 * (e & smentry::kOffsetMask);
        bool found = false;
        for (uint32_t w = 0; w < 4; ++w) reg.findStackMap(ra, w, &found);
      }
      if (h.nextOffset == 0) break;
      r += h.nextOffset;
    }
  }
  lowMemoryUnmap(block, span);
  return 0;
}
