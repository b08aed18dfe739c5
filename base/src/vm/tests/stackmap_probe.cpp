// The collector's registration of stack-map tables as a host process for the code-image fuzz
// run: each table of a forged image that passed the loader's checks comes in on stdin as a
// little-endian byte count and the bytes from the table to its block's used end; it is laid
// right before a guard page (a read beyond them faults), registered as the device registers a
// file's table, and when registered every call site of it is looked up. One line answers each
// table: "registered", "refused: <reason>", or "FAULT: <what>" when a registered table does
// not give back a map for one of its own call sites. The process ends at the end of its input.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lowmemory.h"
#include "stackmap.h"

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kMaxTable = 8192;  // a table never leaves its 8 KB block

// Reads exactly n bytes of stdin; false at its end.
bool readExactly(void* to, size_t n) { return std::fread(to, 1, n, stdin) == n; }

// Registers the table of n bytes at table as the device does (the refusal's reason, or
// nullptr) and looks up every call site (*fault set when one has no map).
const char* probe(zelk::Addr table, uint32_t n, bool* fault) {
  using namespace zelk;
  StackMapRegistry reg;
  *fault = false;
  if (const char* why = registerStackMapTable(reg, table, n)) return why;
  const StackMapTableRecord& h = *ptr<StackMapTableRecord>(table);
  for (uint32_t i = 0; i < h.entryCount; ++i) {
    uint32_t e = loadWord(table + layout::SMT_ENTRIES + 4 * i);
    Addr ra = h.codeStart + 4 * (e & smentry::kOffsetMask);
    bool found = false;
    for (uint32_t w = 0; w < h.longestMap + 1; ++w) reg.findStackMap(ra, w, &found);
    if (!found) {
      *fault = true;
      return "a registered table has no map for its own call site";
    }
  }
  return nullptr;
}

}  // namespace

// Answers each table of stdin with its verdict; exit status 0 at the end of the input.
int main() {
  using namespace zelk;
  uint32_t span = kMaxTable + kPage;
  Addr area = lowMemoryMap(span);
  if (area == 0) {
    std::fprintf(stderr, "stackmap_probe: no low memory\n");
    return 2;
  }
  Addr guard = area + kMaxTable;
  mprotect(ptr<void>(guard), kPage, PROT_NONE);
  std::vector<uint8_t> bytes(kMaxTable);
  for (;;) {
    uint8_t count[4];
    if (!readExactly(count, 4)) break;
    uint32_t n = count[0] | count[1] << 8 | count[2] << 16 | static_cast<uint32_t>(count[3]) << 24;
    if (n == 0 || n > kMaxTable || (n & 3) != 0 || !readExactly(bytes.data(), n)) {
      std::fprintf(stderr, "stackmap_probe: bad table record of %u bytes\n", n);
      return 2;
    }
    Addr table = guard - n;
    std::memcpy(ptr<void>(table), bytes.data(), n);
    bool fault = false;
    const char* why = probe(table, n, &fault);
    if (why == nullptr) {
      std::printf("registered\n");
    } else {
      std::printf("%s: %s\n", fault ? "FAULT" : "refused", why);
    }
    std::fflush(stdout);
  }
  lowMemoryUnmap(area, span);
  return 0;
}
