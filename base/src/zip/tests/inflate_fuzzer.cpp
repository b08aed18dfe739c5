// Fuzzes the inflate glue with arbitrary raw and zlib-wrapped input through small windows:
// it must end with a result code, never read or write outside the ranges it was given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zipglue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int32_t mode = data[0] & 1;
  uint32_t window = 1 + (data[0] >> 1);  // 1..128 bytes of output room per call
  std::vector<uint8_t> in(data + 1, data + size);
  z_stream* s = ZIP_allocStream();
  if (s == nullptr || ZIP_inflateInit(s, mode) != 0) {
    ZIP_freeStream(s);
    return 0;
  }
  std::vector<uint8_t> out(window);
  size_t at = 0;
  size_t total = 0;
  for (;;) {
    uint32_t consumed = 0, produced = 0;
    int32_t rc = ZIP_inflate(s, in.data() + at, static_cast<uint32_t>(in.size() - at), out.data(),
                             window, &consumed, &produced);
    if (consumed > in.size() - at || produced > window) __builtin_trap();
    at += consumed;
    total += produced;
    if (rc != 0 || (consumed == 0 && produced == 0) || total > (64u << 20)) break;
  }
  ZIP_inflateEnd(s);
  ZIP_freeStream(s);
  return 0;
}
