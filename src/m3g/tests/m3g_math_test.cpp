// The kit's tests of a float for 0 and 1, which look at bits instead of comparing: each must
// answer as the comparison does for every kind of float (both zeros, the neighbours of 0 and 1,
// infinities, NaNs).
#include "m3g_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

/// The float with the given bits.
float fromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

TEST(Math, ZeroAndOneTestsAnswerAsTheComparisons) {
  const float kValues[] = {
      0.0f,
      -0.0f,
      1.0f,
      -1.0f,
      std::nextafter(1.0f, 2.0f),
      std::nextafter(1.0f, 0.0f),
      std::numeric_limits<float>::denorm_min(),
      -std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::min(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(),
      fromBits(0xFF800001u),  // a NaN with the sign set and the lowest mantissa bit
      fromBits(0xBF800000u),  // -1 by its bits
      2.0f,
      0.5f,
  };
  for (float x : kValues) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    SCOPED_TRACE(::testing::Message() << std::hex << bits);
    EXPECT_EQ(x == 0.0f, m3g::isZero(x));
    EXPECT_EQ(x == 1.0f, m3g::isOne(x));
    EXPECT_EQ(bits, m3g::bitsOf(x));
  }
}
