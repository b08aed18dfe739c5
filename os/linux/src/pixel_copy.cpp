// The copy into two places, the search for a difference and the conversion through a table
// for builds without the device's assembly versions: two copies, comparisons sixteen pixels
// a step where the rows share their word alignment (from the front and from the end), and a
// lookup a pixel.
#include "pixel_copy.h"

#include <cstring>

namespace {
// Two pixels read as one word.
typedef uint32_t __attribute__((may_alias)) PixelPair;
}  // namespace

extern "C" void wce_copyPixelsTwice(const uint16_t* from, uint16_t* a, uint16_t* b, size_t count) {
  std::memcpy(a, from, count * sizeof(uint16_t));
  std::memcpy(b, from, count * sizeof(uint16_t));
}

extern "C" size_t wce_firstDifferentPixel(const uint16_t* a, const uint16_t* b, size_t count) {
  size_t i = 0;
  const bool sameAlignment = ((reinterpret_cast<uintptr_t>(a) ^ reinterpret_cast<uintptr_t>(b)) & 3) == 0;
  if (sameAlignment) {
    if (count > 0 && (reinterpret_cast<uintptr_t>(a) & 3) != 0) {
      if (a[0] != b[0]) return 0;
      i = 1;
    }
    for (; i + 16 <= count; i += 16) {
      const auto* x = reinterpret_cast<const PixelPair*>(a + i);
      const auto* y = reinterpret_cast<const PixelPair*>(b + i);
      uint32_t d = (x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]) | (x[4] ^ y[4]) | (x[5] ^ y[5]) |
                   (x[6] ^ y[6]) | (x[7] ^ y[7]);
      if (d != 0) break;
    }
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return i;
  }
  return count;
}

extern "C" size_t wce_lastDifferentPixel(const uint16_t* a, const uint16_t* b, size_t count) {
  size_t i = count;
  const bool sameAlignment = ((reinterpret_cast<uintptr_t>(a) ^ reinterpret_cast<uintptr_t>(b)) & 3) == 0;
  if (sameAlignment) {
    if (i > 0 && (reinterpret_cast<uintptr_t>(a + i) & 3) != 0) {
      if (a[i - 1] != b[i - 1]) return i;
      --i;
    }
    for (; i >= 16; i -= 16) {
      const auto* x = reinterpret_cast<const PixelPair*>(a + i - 16);
      const auto* y = reinterpret_cast<const PixelPair*>(b + i - 16);
      uint32_t d = (x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]) | (x[4] ^ y[4]) | (x[5] ^ y[5]) |
                   (x[6] ^ y[6]) | (x[7] ^ y[7]);
      if (d != 0) break;
    }
  }
  for (; i > 0; --i) {
    if (a[i - 1] != b[i - 1]) return i;
  }
  return 0;
}

extern "C" void wce_convertPixels32(const uint16_t* from, uint32_t* to, const uint32_t* table, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = table[from[i]];
}
