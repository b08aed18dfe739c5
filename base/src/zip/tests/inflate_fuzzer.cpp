// Fuzzes the inflate glue with arbitrary raw and zlib-wrapped input through small windows:
// it must end with a result code, never read or write outside the ranges it was given.
// An input that is a ZIP archive (its corpus starts from the suites' JARs) has the data of
// each of its local entries inflated raw, as the JAR reader does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zipglue.h"

namespace {

// Inflates in[0 .. size) through an output window of `window` bytes (mode 0 raw, 1 zlib).
void inflateAll(const uint8_t* in, size_t size, int32_t mode, uint32_t window) {
  z_stream* s = ZIP_allocStream();
  if (s == nullptr || ZIP_inflateInit(s, mode) != 0) {
    ZIP_freeStream(s);
    return;
  }
  std::vector<uint8_t> copy(in, in + size);
  std::vector<uint8_t> out(window);
  size_t at = 0;
  size_t total = 0;
  for (;;) {
    uint32_t consumed = 0, produced = 0;
    int32_t rc = ZIP_inflate(s, copy.data() + at, static_cast<uint32_t>(copy.size() - at), out.data(), window,
                             &consumed, &produced);
    if (consumed > copy.size() - at || produced > window) __builtin_trap();
    at += consumed;
    total += produced;
    if (rc != 0 || (consumed == 0 && produced == 0) || total > (64u << 20)) break;
  }
  ZIP_inflateEnd(s);
  ZIP_freeStream(s);
}

// Little-endian fields of a local header.
uint32_t u16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

// Inflates the data of every local entry of a ZIP archive, each bounded by the input.
void inflateEntries(const uint8_t* data, size_t size) {
  size_t at = 0;
  for (int entries = 0; entries < 4096 && size - at >= 30 && u32(data + at) == 0x04034B50; ++entries) {
    const uint8_t* h = data + at;
    size_t start = at + 30 + u16(h + 26) + u16(h + 28);
    if (start > size) break;
    size_t packed = u32(h + 18);
    // With a data descriptor the local sizes may be 0: the data runs to the input's end.
    if (packed == 0 || packed > size - start) packed = size - start;
    if (u16(h + 8) == 8) inflateAll(data + start, packed, 0, 1 + (h[14] & 127));
    at = start + packed;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (size >= 30 && u32(data) == 0x04034B50) {
    inflateEntries(data, size);
    return 0;
  }
  int32_t mode = data[0] & 1;
  uint32_t window = 1 + (data[0] >> 1);  // 1..128 bytes of output room per call
  inflateAll(data + 1, size - 1, mode, window);
  return 0;
}
