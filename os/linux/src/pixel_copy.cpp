// The copy into two places for builds without the device's assembly version: two copies.
#include "pixel_copy.h"

#include <cstring>

extern "C" void wce_copyPixelsTwice(const uint16_t* from, uint16_t* a, uint16_t* b, size_t count) {
  std::memcpy(a, from, count * sizeof(uint16_t));
  std::memcpy(b, from, count * sizeof(uint16_t));
}
