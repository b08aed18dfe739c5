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

// The routines under test take floating types while the vectors carry raw bits, so the pattern is
// copied over, not converted by value. The low 32 bits are the operand: F(0x3f800000) is 1.0f,
// where a numeric cast would give 1065353216.0f.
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
// Results are compared as bit patterns because == would call -0 and +0 equal and a NaN unequal to
// itself. The float's word is zero-extended, so the upper 32 bits of an expected value must be
// zero.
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
// The step through uint32_t stops sign extension: I(-1) is 0x00000000ffffffff, while a direct cast
// to uint64_t would set all 64 bits and never equal a 32-bit expected value.
uint64_t I(int32_t v) { return static_cast<uint32_t>(v); }
uint64_t L(int64_t v) { return static_cast<uint64_t>(v); }
int32_t i32(uint64_t u) { return static_cast<int32_t>(static_cast<uint32_t>(u)); }
int64_t i64(uint64_t u) { return static_cast<int64_t>(u); }
// Collapses a NaN of any sign or payload to one pattern and passes all other bits through, -0
// included. Only the two negation entries use it; the other entries compare raw bits, so those
// routines must return the expected NaN pattern themselves.
uint64_t canonicalF(uint64_t u) { return std::isnan(F(u)) ? 0x7fc00000u : u; }
uint64_t canonicalD(uint64_t u) { return std::isnan(D(u)) ? 0x7ff8000000000000ull : u; }

using Op = std::function<uint64_t(const std::vector<uint64_t>&)>;

/// One routine per vector op name, given the operands as raw bits.
const std::map<std::string, Op>& operations() {
  // Built on the first call and shared afterwards, since the vector test looks up an entry for
  // every line. The set of names also matters: the test ends by comparing its size with the number
  // of names met in the file.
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

// A line holds the op name, its operands and the expected result, all values in hex. For example
// "idiv fffffff9 2 fffffffd" gives i32 operands -7 and 2, the quotient -3, and I(-3) = 0xfffffffd,
// which equals the last field.
TEST(ArithVectors, AllMatchTheHostJvm) {
  std::ifstream in(ZELK_ARITH_VECTORS);
  // Without this stop an unreadable file would yield no lines and no mismatches, and only the
  // count at the end would fail, with a message pointing at the wrong cause.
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
    // Has to stop the test rather than just record a failure, because the end iterator must not be
    // dereferenced below.
    ASSERT_NE(it, operations().end()) << "unknown op in vectors: " << op;
    // The expected result is taken off the end first, so that the routine sees operands only.
    uint64_t expected = values.back();
    values.pop_back();
    uint64_t got = it->second(values);
    // The counter moves only on a mismatch, as && skips it otherwise. The first 20 mismatches are
    // printed; later ones are still counted and reach the final check.
    if (got != expected && ++failures <= 20) {
      ADD_FAILURE() << line << " -> got " << std::hex << got;
    }
    ++counted[op];
  }
  EXPECT_EQ(failures, 0);
  // Unknown names have already ended the test, so the counted names are a subset of the table's.
  // Equal sizes therefore mean that no routine went without a vector.
  EXPECT_EQ(counted.size(), operations().size()) << "every routine must have vectors";
}

TEST(ArithEdges, DivisionAndShiftCases) {
  // Division truncates towards zero and the remainder takes the dividend's sign: -7 = -3 * 2 + -1.
  // Flooring would give -4 and 1 instead.
  EXPECT_EQ(intDivideNonZero(-7, 2), -3);
  EXPECT_EQ(intRemainderNonZero(-7, 2), -1);
  // The true quotient 2^31 does not fit in an int. Java defines the result as the wrapped
  // INT32_MIN with remainder 0, whereas the plain C++ division is undefined and traps on some
  // processors.
  EXPECT_EQ(intDivideNonZero(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(intRemainderNonZero(INT32_MIN, -1), 0);
  EXPECT_EQ(longDivideNonZero(INT64_MIN, -1), INT64_MIN);
  // Only the low six bits of a long shift count are used: 64 & 63 = 0, so the value stays as it
  // is.
  EXPECT_EQ(longShiftLeft(1, 64), 1);
  EXPECT_EQ(longUnsignedShiftRight(-1, 63), 1);
  // Java's narrowing rules: NaN becomes 0 and values out of range stick at the nearest bound.
  EXPECT_EQ(doubleToInt(NAN), 0);
  EXPECT_EQ(doubleToInt(1e10), INT32_MAX);
  EXPECT_EQ(doubleToInt(-1e10), INT32_MIN);
  EXPECT_EQ(floatToLong(-0.5f), 0);
  // The two comparison forms differ only in their answer for a NaN operand, 1 for G and -1 for L.
  EXPECT_EQ(floatCompareG(NAN, 1.0f), 1);
  EXPECT_EQ(floatCompareL(NAN, 1.0f), -1);
  EXPECT_EQ(doubleCompareL(-0.0, 0.0), 0);
  // 1e-40 lies below the smallest normal float, about 1.18e-38, so arithmetic that flushes
  // subnormals to zero fails here.
  EXPECT_EQ(bits(floatMultiply(1e-30f, 1e-10f)), bits(1e-40f)) << "nearest subnormal";
  EXPECT_EQ(bits(floatMultiply(1e30f, 1e10f)), bits(INFINITY));
  EXPECT_EQ(bits(floatAdd(NAN, 1.0f)), 0x7fc00000u);
  EXPECT_EQ(bits(doubleDivide(0.0, 0.0)), 0x7ff8000000000000ull);
}

/// The comparison the host's floating hardware (or the device's library) makes, with the
/// value a NaN operand gives: the reference the bit-level comparisons are held to.
template <typename Fp>
int32_t floatingOrder(Fp a, Fp b, int32_t nanResult) {
  // This test must come first: with a NaN both a < b and a > b are false, and the expression below
  // would report the operands as equal.
  if (std::isnan(a) || std::isnan(b)) return nanResult;
  return a < b ? -1 : (a > b ? 1 : 0);
}

TEST(ArithBits, ComparisonsFollowTheFloatingOrderOverEdgeValues) {
  // Zeros of both signs, the smallest subnormals, values either side of one, the largest
  // finite values, infinities and NaNs with and without the sign bit or a payload.
  const uint32_t floats[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x007fffffu,
                             0x00800000u, 0x3f7fffffu, 0x3f800000u, 0xbf800000u, 0xbf800001u,
                             0x7f7fffffu, 0xff7fffffu, 0x7f800000u, 0xff800000u, 0x7fc00000u,
                             0xffc00000u, 0x7f800001u, 0xff800001u};
  // Every ordered pair is tried, each value against itself too, which makes 18 * 18 = 324 pairs.
  // Both argument orders matter because a comparison on bits treats the signs of its two operands
  // separately.
  for (uint32_t a : floats) {
    for (uint32_t b : floats) {
      EXPECT_EQ(floatCompareL(F(a), F(b)), floatingOrder(F(a), F(b), -1)) << std::hex << a << " " << b;
      EXPECT_EQ(floatCompareG(F(a), F(b)), floatingOrder(F(a), F(b), 1)) << std::hex << a << " " << b;
    }
  }
  // Some neighbours differ only in the low word (0x3ff0000000000000 and 0x3ff0000000000001),
  // others only in the high word (the last two), so both halves must take part in the comparison.
  // For negative values the larger bit pattern is the smaller number.
  const uint64_t doubles[] = {0x0ull, 0x8000000000000000ull, 0x1ull, 0x8000000000000001ull,
                              0x000fffffffffffffull, 0x3fefffffffffffffull, 0x3ff0000000000000ull,
                              0xbff0000000000000ull, 0xbff0000000000001ull,
                              0x3ff0000000000001ull, 0x7fefffffffffffffull, 0xffefffffffffffffull,
                              0x7ff0000000000000ull, 0xfff0000000000000ull, 0x7ff8000000000000ull,
                              0xfff8000000000000ull, 0x7ff0000000000001ull, 0xfff0000000000001ull,
                              0x4000000000000000ull, 0x4000000100000000ull};
  for (uint64_t a : doubles) {
    for (uint64_t b : doubles) {
      EXPECT_EQ(doubleCompareL(D(a), D(b)), floatingOrder(D(a), D(b), -1)) << std::hex << a << " " << b;
      EXPECT_EQ(doubleCompareG(D(a), D(b)), floatingOrder(D(a), D(b), 1)) << std::hex << a << " " << b;
    }
  }
}

TEST(ArithBits, ConversionsSaturateExactlyAtTheBounds) {
  struct FloatCase {
    uint32_t bits;
    int32_t toInt;
    int64_t toLong;
  };
  // Near 2^31 floats below the bound are 128 apart, so 0x4effffff is 2147483648 - 128 = 2147483520
  // and converts exactly, while the next float already saturates the int. The long result of that
  // same next float is still exact, so each width needs its own bound.
  const FloatCase floats[] = {
      {0x4f000000u, INT32_MAX, 2147483648ll},            // 2^31
      {0xcf000000u, INT32_MIN, -2147483648ll},           // -2^31, exact
      {0x4effffffu, 2147483520, 2147483520ll},           // the float just below 2^31
      {0xceffffffu, -2147483520, -2147483520ll},
      {0x5f000000u, INT32_MAX, INT64_MAX},               // 2^63
      {0xdf000000u, INT32_MIN, INT64_MIN},
      {0x5effffffu, INT32_MAX, 9223371487098961920ll},   // the float just below 2^63
      {0x7f800000u, INT32_MAX, INT64_MAX},
      {0xff800000u, INT32_MIN, INT64_MIN},
      {0x7fc00000u, 0, 0},
      {0xffc00001u, 0, 0},                               // NaN with the sign bit
      {0x7f800001u, 0, 0},
      {0x3f7fffffu, 0, 0},
      {0xbf7fffffu, 0, 0},
      {0x80000000u, 0, 0},
      {0x00000001u, 0, 0},
      {0xc0200000u, -2, -2},                             // -2.5 truncates towards zero
  };
  for (const FloatCase& c : floats) {
    EXPECT_EQ(floatToInt(F(c.bits)), c.toInt) << std::hex << c.bits;
    EXPECT_EQ(floatToLong(F(c.bits)), c.toLong) << std::hex << c.bits;
  }
  struct DoubleCase {
    uint64_t bits;
    int32_t toInt;
    int64_t toLong;
  };
  // A double has fraction bits left at 2^31, so the int bound is approached by truncation as well:
  // 2147483647.99... becomes INT32_MAX without saturating. Just below 2^63 the step is 1024, which
  // gives 9223372036854774784.
  const DoubleCase doubles[] = {
      {0x41dfffffffffffffull, INT32_MAX, 2147483647ll},  // just below 2^31: 2147483647.99...
      {0x41e0000000000000ull, INT32_MAX, 2147483648ll},  // 2^31
      {0xc1e0000000000000ull, INT32_MIN, -2147483648ll}, // -2^31, exact
      {0xc1e0000000200000ull, INT32_MIN, -2147483649ll}, // -2^31 - 1
      {0x43e0000000000000ull, INT32_MAX, INT64_MAX},     // 2^63
      {0x43dfffffffffffffull, INT32_MAX, 9223372036854774784ll},
      {0xc3e0000000000000ull, INT32_MIN, INT64_MIN},
      {0x7ff0000000000000ull, INT32_MAX, INT64_MAX},
      {0xfff0000000000000ull, INT32_MIN, INT64_MIN},
      {0x7ff8000000000000ull, 0, 0},
      {0xfff0000000000001ull, 0, 0},
      {0x3fefffffffffffffull, 0, 0},
      {0x8000000000000000ull, 0, 0},
      {0xc004000000000000ull, -2, -2},                   // -2.5
  };
  for (const DoubleCase& c : doubles) {
    EXPECT_EQ(doubleToInt(D(c.bits)), c.toInt) << std::hex << c.bits;
    EXPECT_EQ(doubleToLong(D(c.bits)), c.toLong) << std::hex << c.bits;
  }
}

TEST(ArithBits, EveryNaNResultIsTheCanonicalOne) {
  // Signalling, negative and payload NaNs in, the one quiet NaN out, from every routine that
  // can make a NaN.
  const uint32_t nanF[] = {0x7f800001u, 0xffc00000u, 0x7fc12345u, 0xff800001u};
  // Bits are compared since no NaN equals another. Floating hardware commonly passes an operand's
  // payload on, so 0x7fc12345 + 1.0f could come back unchanged; the routines must replace it.
  for (uint32_t n : nanF) {
    EXPECT_EQ(bits(floatAdd(F(n), 1.0f)), 0x7fc00000u) << std::hex << n;
    EXPECT_EQ(bits(floatSubtract(1.0f, F(n))), 0x7fc00000u) << std::hex << n;
    EXPECT_EQ(bits(floatMultiply(F(n), 2.0f)), 0x7fc00000u) << std::hex << n;
    EXPECT_EQ(bits(floatDivide(F(n), 2.0f)), 0x7fc00000u) << std::hex << n;
    // The width conversions count as NaN producers too: a payload carried into the other format
    // would break the single pattern.
    EXPECT_EQ(bits(floatToDouble(F(n))), 0x7ff8000000000000ull) << std::hex << n;
  }
  const uint64_t nanD[] = {0x7ff0000000000001ull, 0xfff8000000000000ull, 0x7ff8000012345678ull};
  for (uint64_t n : nanD) {
    EXPECT_EQ(bits(doubleAdd(D(n), 1.0)), 0x7ff8000000000000ull) << std::hex << n;
    EXPECT_EQ(bits(doubleSubtract(D(n), 1.0)), 0x7ff8000000000000ull) << std::hex << n;
    EXPECT_EQ(bits(doubleMultiply(2.0, D(n))), 0x7ff8000000000000ull) << std::hex << n;
    EXPECT_EQ(bits(doubleDivide(D(n), 2.0)), 0x7ff8000000000000ull) << std::hex << n;
    EXPECT_EQ(bits(doubleToFloat(D(n))), 0x7fc00000u) << std::hex << n;
  }
  // Here the NaN arises from operands that are not NaN. Some processors, x86 among them, set the
  // sign bit on such a NaN, which these checks would reject.
  EXPECT_EQ(bits(floatSubtract(INFINITY, INFINITY)), 0x7fc00000u);
  EXPECT_EQ(bits(doubleMultiply(0.0, -INFINITY)), 0x7ff8000000000000ull);
  // Signed zeros: only -0 + -0 and -0 - +0 keep the sign.
  EXPECT_EQ(bits(floatAdd(-0.0f, -0.0f)), 0x80000000u);
  EXPECT_EQ(bits(floatSubtract(-0.0f, 0.0f)), 0x80000000u);
  // An exact cancellation gives +0 under round-to-nearest. Only the bit comparison can tell this,
  // as -0 would pass a numeric one.
  EXPECT_EQ(bits(floatSubtract(1.5f, 1.5f)), 0x00000000u);
  EXPECT_EQ(bits(doubleAdd(-0.0, 0.0)), 0x0ull);
  EXPECT_EQ(bits(doubleSubtract(-0.0, 0.0)), 0x8000000000000000ull);
}

TEST(ArithBits, DifferencesThatDropBelowTheLargerBinadeRoundToNearest) {
  // Opposite signs, exponents 33 apart, the larger operand at or just above a power of two:
  // the device's soft-float addition returned a neighbour of the nearest value here. The
  // expected sums come from the host's floating hardware.
  const uint64_t cases[][3] = {
      {0x4450000000000cb4ull, 0xc24afe922b9c4293ull, 0x444fffffffe51ad6ull},
      {0x39d0000000000007ull, 0xb7cf45a66e16a966ull, 0x39cfffffffe0ba68ull},
      {0xbbb0000000000000ull, 0x39aab119c1e8eadcull, 0xbbafffffffe54ee6ull},
      {0xc380000000000000ull, 0x41718e87f08739eaull, 0xc37fffffffee7178ull},
      {0x41c000000000067full, 0xbfb860b10ad12b12ull, 0x41bfffffffe7ac4dull},
  };
  // In the third case the larger operand is -2^e and the result falls into the binade below, where
  // the spacing is halved. In units of 2^(e-53) the sum is 0x20000000000000 - 0x1ab119.c1e8... =
  // 0x1fffffffe54ee6.3e17..., which rounds down to the fraction fffffffe54ee6. A bit dropped too
  // early while aligning the smaller operand changes that last digit.
  for (const auto& c : cases) {
    EXPECT_EQ(bits(doubleAdd(D(c[0]), D(c[1]))), c[2]) << std::hex << c[0] << " + " << c[1];
    EXPECT_EQ(bits(doubleAdd(D(c[1]), D(c[0]))), c[2]) << std::hex << c[1] << " + " << c[0];
    // Flipping the sign bit of the second operand turns the sum into a difference with the same
    // exact value, so subtraction must round to the same bits.
    EXPECT_EQ(bits(doubleSubtract(D(c[0]), D(c[1] ^ 0x8000000000000000ull))), c[2])
        << std::hex << c[0] << " - " << (c[1] ^ 0x8000000000000000ull);
  }
}

TEST(ArithHelpers, UnsignedDividersAndRoots) {
  uint32_t seed = 12345;
  // A linear congruential generator modulo 2^32, the modulus coming from unsigned wraparound. The
  // fixed seed makes a failure repeatable within one build.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 20000; ++i) {
    // The random shift of 0 to 31 spreads the divisors over all bit lengths, since unshifted
    // values would nearly all be large. Setting the lowest bit keeps the divisor from being zero.
    uint32_t a = next() ^ (next() << 16), d = (next() >> (next() & 31)) | 1u;
    ASSERT_EQ(zelk::arith::unsignedDivide32(a, d), a / d) << a << " / " << d;
    // Keeping high below d makes the quotient fit in 32 bits. With d = 3, high is at most 2, and
    // the largest dividend 0x2ffffffff gives 0xffffffff.
    uint32_t high = next() % d, low = next();
    uint64_t n = (static_cast<uint64_t>(high) << 32) | low;
    ASSERT_EQ(zelk::arith::unsignedDivide64by32(high, low, d), n / d);
    uint64_t rem = 0;
    // The product may wrap modulo 2^64, which is harmless: it only has to supply dividends that
    // vary across the full width.
    uint64_t wide = n * 977 + a;
    uint64_t dd = (static_cast<uint64_t>(next()) << (next() & 31)) | 1u;
    ASSERT_EQ(zelk::arith::unsignedLongDivide(wide, dd, &rem), wide / dd);
    ASSERT_EQ(rem, wide % dd);
    uint64_t root = zelk::arith::mantissaSqrt(wide);
    // Together the two bounds define the rounded-down root without computing a reference: for 10
    // the root is 3, as 9 <= 10 < 16.
    ASSERT_LE(root * root, wide);
    ASSERT_GT((root + 1) * (root + 1), wide);
  }
  EXPECT_EQ(zelk::arith::unsignedDivide32(0xffffffffu, 1u), 0xffffffffu);
  // The largest input is checked by value, because the next square, 2^64, does not fit in 64 bits.
  EXPECT_EQ(zelk::arith::mantissaSqrt(~0ull), 0xffffffffu);
  EXPECT_EQ(zelk::arith::bitLength(0), 0);
  EXPECT_EQ(zelk::arith::bitLength(1), 1);
  EXPECT_EQ(zelk::arith::bitLength(0x80000000u), 32);
  // (2^32 - 1)^2 = 2^64 - 2^33 + 1, so both result words are nonzero; a product cut to 32 bits
  // would leave just 1.
  EXPECT_EQ(zelk::arith::multiplyToLong(0xffffffffu, 0xffffffffu), 0xfffffffe00000001ull);
}

}  // namespace
