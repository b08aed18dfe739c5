// Checks the arithmetic runtime against vectors that the host JVM computed (ArithVectorGen),
// and the integer helpers of the number conversions against plain 64-bit arithmetic.
#include "arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zelk::arith::intDivideNonZero;
using zelk::arith::intRemainderNonZero;
using zelk::arith::longDivideNonZero;
using zelk::arith::longRemainderNonZero;

float F(uint64_t u) {
  uint32_t w = static_cast<uint32_t>(u);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}
double D(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
uint64_t bits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}
uint64_t bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
uint64_t I(int32_t v) { return static_cast<uint32_t>(v); }
uint64_t L(int64_t v) { return static_cast<uint64_t>(v); }
int32_t i32(uint64_t u) { return static_cast<int32_t>(static_cast<uint32_t>(u)); }
int64_t i64(uint64_t u) { return static_cast<int64_t>(u); }
uint64_t canonicalF(uint64_t u) { return std::isnan(F(u)) ? 0x7fc00000u : u; }
uint64_t canonicalD(uint64_t u) { return std::isnan(D(u)) ? 0x7ff8000000000000ull : u; }

using Op = std::function<uint64_t(const std::vector<uint64_t>&)>;

/// One routine per vector op name, given the operands as raw bits.
const std::map<std::string, Op>& operations() {
  static const std::map<std::string, Op> table = {
      {"idiv", [](auto& v) { return I(intDivideNonZero(i32(v[0]), i32(v[1]))); }},
      {"irem", [](auto& v) { return I(intRemainderNonZero(i32(v[0]), i32(v[1]))); }},
      {"i2f", [](auto& v) { return bits(intToFloat(i32(v[0]))); }},
      {"i2d", [](auto& v) { return bits(intToDouble(i32(v[0]))); }},
      {"ldiv", [](auto& v) { return L(longDivideNonZero(i64(v[0]), i64(v[1]))); }},
      {"lrem", [](auto& v) { return L(longRemainderNonZero(i64(v[0]), i64(v[1]))); }},
      {"lmul", [](auto& v) { return L(longMultiply(i64(v[0]), i64(v[1]))); }},
      {"ladd", [](auto& v) { return L(longAdd(i64(v[0]), i64(v[1]))); }},
      {"lsub", [](auto& v) { return L(longSubtract(i64(v[0]), i64(v[1]))); }},
      {"lcmp", [](auto& v) { return I(longCompare(i64(v[0]), i64(v[1]))); }},
      {"lshl", [](auto& v) { return L(longShiftLeft(i64(v[0]), i32(v[1]))); }},
      {"lshr", [](auto& v) { return L(longShiftRight(i64(v[0]), i32(v[1]))); }},
      {"lushr", [](auto& v) { return L(longUnsignedShiftRight(i64(v[0]), i32(v[1]))); }},
      {"lneg", [](auto& v) { return L(longNegate(i64(v[0]))); }},
      {"l2f", [](auto& v) { return bits(longToFloat(i64(v[0]))); }},
      {"l2d", [](auto& v) { return bits(longToDouble(i64(v[0]))); }},
      {"fadd", [](auto& v) { return bits(floatAdd(F(v[0]), F(v[1]))); }},
      {"fsub", [](auto& v) { return bits(floatSubtract(F(v[0]), F(v[1]))); }},
      {"fmul", [](auto& v) { return bits(floatMultiply(F(v[0]), F(v[1]))); }},
      {"fdiv", [](auto& v) { return bits(floatDivide(F(v[0]), F(v[1]))); }},
      {"frem", [](auto& v) { return bits(floatRemainder(F(v[0]), F(v[1]))); }},
      {"fcmpl", [](auto& v) { return I(floatCompareL(F(v[0]), F(v[1]))); }},
      {"fcmpg", [](auto& v) { return I(floatCompareG(F(v[0]), F(v[1]))); }},
      {"f2i", [](auto& v) { return I(floatToInt(F(v[0]))); }},
      {"f2l", [](auto& v) { return L(floatToLong(F(v[0]))); }},
      {"f2d", [](auto& v) { return bits(floatToDouble(F(v[0]))); }},
      // Negation flips the sign bit only; the JVM's NaN is compared in canonical form.
      {"fneg", [](auto& v) { return canonicalF(bits(floatNegate(F(v[0])))); }},
      {"dadd", [](auto& v) { return bits(doubleAdd(D(v[0]), D(v[1]))); }},
      {"dsub", [](auto& v) { return bits(doubleSubtract(D(v[0]), D(v[1]))); }},
      {"dmul", [](auto& v) { return bits(doubleMultiply(D(v[0]), D(v[1]))); }},
      {"ddiv", [](auto& v) { return bits(doubleDivide(D(v[0]), D(v[1]))); }},
      {"drem", [](auto& v) { return bits(doubleRemainder(D(v[0]), D(v[1]))); }},
      {"dcmpl", [](auto& v) { return I(doubleCompareL(D(v[0]), D(v[1]))); }},
      {"dcmpg", [](auto& v) { return I(doubleCompareG(D(v[0]), D(v[1]))); }},
      {"d2i", [](auto& v) { return I(doubleToInt(D(v[0]))); }},
      {"d2l", [](auto& v) { return L(doubleToLong(D(v[0]))); }},
      {"d2f", [](auto& v) { return bits(doubleToFloat(D(v[0]))); }},
      {"dneg", [](auto& v) { return canonicalD(bits(doubleNegate(D(v[0])))); }},
  };
  return table;
}

TEST(ArithVectors, AllMatchTheHostJvm) {
  std::ifstream in(ZELK_ARITH_VECTORS);
  ASSERT_TRUE(in) << "vector file missing: " << ZELK_ARITH_VECTORS;
  std::string line;
  std::map<std::string, int> counted;
  int failures = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string op;
    fields >> op;
    std::vector<uint64_t> values;
    std::string word;
    while (fields >> word) values.push_back(std::stoull(word, nullptr, 16));
    auto it = operations().find(op);
    ASSERT_NE(it, operations().end()) << "unknown op in vectors: " << op;
    uint64_t expected = values.back();
    values.pop_back();
    uint64_t got = it->second(values);
    if (got != expected && ++failures <= 20) {
      ADD_FAILURE() << line << " -> got " << std::hex << got;
    }
    ++counted[op];
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(counted.size(), operations().size()) << "every routine must have vectors";
}

TEST(ArithEdges, DivisionAndShiftCases) {
  EXPECT_EQ(intDivideNonZero(-7, 2), -3);
  EXPECT_EQ(intRemainderNonZero(-7, 2), -1);
  EXPECT_EQ(intDivideNonZero(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(intRemainderNonZero(INT32_MIN, -1), 0);
  EXPECT_EQ(longDivideNonZero(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(longShiftLeft(1, 64), 1);
  EXPECT_EQ(longUnsignedShiftRight(-1, 63), 1);
  EXPECT_EQ(doubleToInt(NAN), 0);
  EXPECT_EQ(doubleToInt(1e10), INT32_MAX);
  EXPECT_EQ(doubleToInt(-1e10), INT32_MIN);
  EXPECT_EQ(floatToLong(-0.5f), 0);
  EXPECT_EQ(floatCompareG(NAN, 1.0f), 1);
  EXPECT_EQ(floatCompareL(NAN, 1.0f), -1);
  EXPECT_EQ(doubleCompareL(-0.0, 0.0), 0);
  EXPECT_EQ(bits(floatMultiply(1e-30f, 1e-10f)), bits(1e-40f)) << "nearest subnormal";
  EXPECT_EQ(bits(floatMultiply(1e30f, 1e10f)), bits(INFINITY));
  EXPECT_EQ(bits(floatAdd(NAN, 1.0f)), 0x7fc00000u);
  EXPECT_EQ(bits(doubleDivide(0.0, 0.0)), 0x7ff8000000000000ull);
}

TEST(ArithHelpers, UnsignedDividersAndRoots) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 20000; ++i) {
    uint32_t a = next() ^ (next() << 16), d = (next() >> (next() & 31)) | 1u;
    ASSERT_EQ(zelk::arith::unsignedDivide32(a, d), a / d) << a << " / " << d;
    uint32_t high = next() % d, low = next();
    uint64_t n = (static_cast<uint64_t>(high) << 32) | low;
    ASSERT_EQ(zelk::arith::unsignedDivide64by32(high, low, d), n / d);
    uint64_t rem = 0;
    uint64_t wide = n * 977 + a;
    uint64_t dd = (static_cast<uint64_t>(next()) << (next() & 31)) | 1u;
    ASSERT_EQ(zelk::arith::unsignedLongDivide(wide, dd, &rem), wide / dd);
    ASSERT_EQ(rem, wide % dd);
    uint64_t root = zelk::arith::mantissaSqrt(wide);
    ASSERT_LE(root * root, wide);
    ASSERT_GT((root + 1) * (root + 1), wide);
  }
  EXPECT_EQ(zelk::arith::unsignedDivide32(0xffffffffu, 1u), 0xffffffffu);
  EXPECT_EQ(zelk::arith::mantissaSqrt(~0ull), 0xffffffffu);
  EXPECT_EQ(zelk::arith::bitLength(0), 0);
  EXPECT_EQ(zelk::arith::bitLength(1), 1);
  EXPECT_EQ(zelk::arith::bitLength(0x80000000u), 32);
  EXPECT_EQ(zelk::arith::multiplyToLong(0xffffffffu, 0xffffffffu), 0xfffffffe00000001ull);
}

}  // namespace
