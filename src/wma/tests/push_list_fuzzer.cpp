// Feeds arbitrary bytes to the reader of "pushlist.txt", then walks what it made: every field
// of every entry, the filters over them, the next delivery and the shutdown that frees them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "push_registry.h"

namespace {
int64_t fixedClock() { return 0x123456789LL; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PUSH_setClock(fixedClock);
  PUSH_loadFromText(reinterpret_cast<const char*>(data), size);
  PushEntry* entries[64];
  int32_t n = PUSH_listAllEntries(entries, 64);
  for (int32_t i = 0; i < n && i < 64; ++i) {
    std::string filter, field;
    for (int32_t f = 0; f <= 4; ++f) PUSH_getEntryField(entries[i], f, &field);
    PUSH_getEntryField(entries[i], 1, &filter);
    PUSH_matchSocketFilter(filter.c_str(), "192.168.10.1");
    PUSH_matchSmsFilter(filter.c_str(), "+447712345678");
  }
  PushEntry* found = nullptr;
  PUSH_nextDelivery(false, false, &found);
  PUSH_loadFromText("", 0);
  return 0;
}
