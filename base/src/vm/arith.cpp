// Java arithmetic over the compiler's soft-float support: the basic IEEE operations come from
// the C++ operators (libgcc's soft-float routines on the device, which round exactly as Java
// does), and this file adds what Java defines differently: canonical NaNs, saturating
// float-to-integer conversions, NaN-aware comparisons, wrapping division and shift counts.
// Every test of a value (NaN, range, order) is made on its bits: under soft float a floating
// comparison is one more library call, and these routines run for every float operation.
#include "arith.h"

#include <cmath>
#include <cstring>

namespace zelk {
namespace arith {

uint32_t unsignedDivide32(uint32_t a, uint32_t d) {
  // Scale the divisor up by whole hex digits until it exceeds a sixteenth of the dividend,
  // then produce four quotient bits per round by trial subtraction of 8d, 4d, 2d and d.
  int shift = 0;
  while (shift < 28 && (static_cast<uint64_t>(d) << (shift + 4)) <= a) shift += 4;
  uint32_t q = 0;
  uint64_t rest = a;
  for (; shift >= 0; shift -= 4) {
    uint64_t ds = static_cast<uint64_t>(d) << shift;
    q <<= 4;
    for (int bit = 3; bit >= 0; --bit) {
      uint64_t trial = ds << bit;
      if (rest >= trial) {
        rest -= trial;
        q |= 1u << bit;
      }
    }
  }
  return q;
}

/// Magnitude of a 32-bit value as unsigned (MIN_VALUE included).
static uint32_t magnitude32(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

/// Magnitude of a 64-bit value as unsigned (MIN_VALUE included).
static uint64_t magnitude64(int64_t v) {
  return v < 0 ? 0ull - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

int32_t intDivideNonZero(int32_t a, int32_t b) {
  uint32_t q = unsignedDivide32(magnitude32(a), magnitude32(b));
  bool negative = (a ^ b) < 0;
  return static_cast<int32_t>(negative ? 0u - q : q);
}

int32_t intRemainderNonZero(int32_t a, int32_t b) {
  uint32_t ua = magnitude32(a);
  uint32_t ub = magnitude32(b);
  uint32_t r = ua - unsignedDivide32(ua, ub) * ub;
  return static_cast<int32_t>(a < 0 ? 0u - r : r);
}

uint64_t unsignedLongDivide(uint64_t a, uint64_t d, uint64_t* remainder) {
  uint64_t q = a / d;
  if (remainder) *remainder = a - q * d;
  return q;
}

int64_t longDivideNonZero(int64_t a, int64_t b) {
  uint64_t q = unsignedLongDivide(magnitude64(a), magnitude64(b), nullptr);
  bool negative = (a ^ b) < 0;
  return static_cast<int64_t>(negative ? 0ull - q : q);
}

int64_t longRemainderNonZero(int64_t a, int64_t b) {
  uint64_t r = 0;
  unsignedLongDivide(magnitude64(a), magnitude64(b), &r);
  return static_cast<int64_t>(a < 0 ? 0ull - r : r);
}

uint32_t unsignedDivide64by32(uint32_t high, uint32_t low, uint32_t d) {
  uint64_t n = (static_cast<uint64_t>(high) << 32) | low;
  return static_cast<uint32_t>(n / d);
}

uint64_t multiplyToLong(uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) * b; }

int32_t bitLength(uint32_t a) {
  int32_t n = 0;
  while (a != 0) {
    ++n;
    a >>= 1;
  }
  return n;
}

uint32_t mantissaSqrt(uint64_t m) {
  uint64_t root = 0;
  uint64_t rest = m;
  uint64_t bit = 1ull << 62;
  while (bit > m) bit >>= 2;
  while (bit != 0) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<uint32_t>(root);
}

}  // namespace arith
}  // namespace zelk

namespace {

constexpr uint32_t kCanonicalFloatNaN = 0x7fc00000u;
constexpr uint64_t kCanonicalDoubleNaN = 0x7ff8000000000000ull;

/// Raw bits of a float.
uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

/// Raw bits of a double.
uint64_t bitsOf(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}

/// Float from raw bits.
float floatOf(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

/// Double from raw bits.
double doubleOf(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

/// Any NaN becomes the canonical quiet NaN; tested on the bits, since a floating comparison
/// is itself a library call under soft float.
float canonical(float f) {
  const uint32_t u = bitsOf(f);
  return (u & 0x7fffffffu) > 0x7f800000u ? floatOf(kCanonicalFloatNaN) : f;
}

/// Any NaN becomes the canonical quiet NaN (tested on the bits).
double canonical(double d) {
  const uint64_t u = bitsOf(d);
  return (u & 0x7fffffffffffffffull) > 0x7ff0000000000000ull ? doubleOf(kCanonicalDoubleNaN) : d;
}

/// True when the raw float bits are a NaN.
bool isNaNBits(uint32_t u) { return (u & 0x7fffffffu) > 0x7f800000u; }

/// True when the raw double bits are a NaN.
bool isNaNBits(uint64_t u) { return (u & 0x7fffffffffffffffull) > 0x7ff0000000000000ull; }

/// IEEE addition with round to nearest even, done in integers. The device's soft-float double
/// addition rounds wrongly in one narrow case (below), which this takes instead. Bits is the
/// raw format (uint32_t or uint64_t), kMant the stored fraction width.
template <typename Bits, int kMant, int kExpBits>
Bits softAdd(Bits a, Bits b) {
  constexpr int kWidth = 8 * sizeof(Bits);
  constexpr Bits kSign = static_cast<Bits>(1) << (kWidth - 1);
  constexpr int kExpMax = (1 << kExpBits) - 1;
  constexpr Bits kFrac = (static_cast<Bits>(1) << kMant) - 1;
  constexpr int kGuard = 8;  // guard bits below the last place; the lowest collects the sticky
  const int ea = static_cast<int>((a >> kMant) & kExpMax), eb = static_cast<int>((b >> kMant) & kExpMax);
  const Bits fa = a & kFrac, fb = b & kFrac;
  const bool nanA = ea == kExpMax && fa != 0, nanB = eb == kExpMax && fb != 0;
  const Bits quietNaN = (static_cast<Bits>(kExpMax) << kMant) | (static_cast<Bits>(1) << (kMant - 1));
  if (nanA || nanB) return quietNaN;
  if (ea == kExpMax || eb == kExpMax) {
    if (ea == kExpMax && eb == kExpMax && ((a ^ b) & kSign)) return quietNaN;
    return ea == kExpMax ? a : b;
  }
  if (((a | b) & ~kSign) == 0) return a & b;  // two zeros: -0 only when both are -0
  if ((a & ~kSign) == 0) return b;
  if ((b & ~kSign) == 0) return a;
  // Order by magnitude so that the result takes the larger operand's sign and exponent.
  if ((a & ~kSign) < (b & ~kSign)) return softAdd<Bits, kMant, kExpBits>(b, a);
  const Bits sign = a & kSign;
  int exp = ea == 0 ? 1 : ea;
  const int expB = eb == 0 ? 1 : eb;
  uint64_t ma = (static_cast<uint64_t>(ea == 0 ? fa : fa | (kFrac + 1))) << kGuard;
  uint64_t mb = (static_cast<uint64_t>(eb == 0 ? fb : fb | (kFrac + 1))) << kGuard;
  const int shift = exp - expB;
  if (shift >= kMant + kGuard + 2) {
    mb = mb != 0 ? 1 : 0;
  } else if (shift > 0) {
    uint64_t lost = mb & ((static_cast<uint64_t>(1) << shift) - 1);
    mb = (mb >> shift) | (lost != 0 ? 1 : 0);
  }
  const uint64_t hidden = static_cast<uint64_t>(kFrac + 1) << kGuard;
  uint64_t m;
  if (((a ^ b) & kSign) == 0) {
    m = ma + mb;
    if (m >= hidden << 1) {
      m = (m >> 1) | (m & 1);
      ++exp;
    }
  } else {
    m = ma - mb;
    if (m == 0) return 0;  // exact cancellation gives +0
    while (m < hidden && exp > 1) {
      m <<= 1;
      --exp;
    }
  }
  const uint64_t below = m & ((1u << kGuard) - 1), half = 1u << (kGuard - 1);
  m >>= kGuard;
  if (below > half || (below == half && (m & 1))) ++m;
  if (m >= (static_cast<uint64_t>(kFrac + 1) << 1)) {
    m >>= 1;
    ++exp;
  }
  if (exp >= kExpMax) return sign | (static_cast<Bits>(kExpMax) << kMant);
  const Bits field = m > kFrac ? static_cast<Bits>(exp) : 0;  // no hidden bit: subnormal
  return sign | (field << kMant) | (static_cast<Bits>(m) & kFrac);
}

/// True for the one double addition the device's soft-float routine rounds wrongly: operands of
/// opposite signs whose exponents lie 33 apart, where the difference drops below the larger
/// operand's binade (found by comparing it with the host's hardware over random operands and
/// the host JVM's vectors; the check takes a margin of two on either side).
bool libraryAddMisrounds(uint64_t a, uint64_t b) {
  if (((a ^ b) >> 63) == 0) return false;
  const int ea = static_cast<int>((a >> 52) & 0x7ff), eb = static_cast<int>((b >> 52) & 0x7ff);
  const int gap = ea > eb ? ea - eb : eb - ea;
  return gap >= 31 && gap <= 35;
}

/// Orders raw IEEE bits as signed integers: a negative value's magnitude is negated, so
/// -0 and +0 share the key 0 and the integer order is the numeric order (NaNs excluded).
template <typename Bits, typename Signed>
Signed orderKey(Bits u) {
  constexpr Bits kSign = static_cast<Bits>(1) << (8 * sizeof(Bits) - 1);
  const Bits magnitude = u & ~kSign;
  return (u & kSign) != 0 ? static_cast<Signed>(static_cast<Bits>(0) - magnitude)
                          : static_cast<Signed>(magnitude);
}

/// Three-way comparison on the bits, with the value a NaN operand gives.
template <typename Bits, typename Signed>
int32_t compareBits(Bits a, Bits b, int32_t nanResult) {
  if (isNaNBits(a) || isNaNBits(b)) return nanResult;
  const Signed ka = orderKey<Bits, Signed>(a), kb = orderKey<Bits, Signed>(b);
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

/// Truncation towards zero with Java's saturation, decided on the bits (NaN -> 0, beyond the
/// range -> the bound); only a value inside the range reaches the library's conversion.
/// kBias is the exponent bias, kMant the stored fraction width.
template <typename Int, typename Fp, typename Bits, int kMant, int kBias>
Int saturatingTruncate(Fp v) {
  const Bits u = bitsOf(v);
  if (isNaNBits(u)) return 0;
  constexpr int kIntBits = 8 * sizeof(Int);
  constexpr Bits kSign = static_cast<Bits>(1) << (8 * sizeof(Bits) - 1);
  const int exponent = static_cast<int>((u & ~kSign) >> kMant) - kBias;
  if (exponent >= kIntBits - 1) {  // |v| >= 2^(bits-1): the bound of v's sign
    const uint64_t minimum = static_cast<uint64_t>(1) << (kIntBits - 1);
    return static_cast<Int>((u & kSign) != 0 ? minimum : minimum - 1);
  }
  return static_cast<Int>(v);
}

}  // namespace

extern "C" {

int64_t longAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t longSubtract(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t longMultiply(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
int64_t longNegate(int64_t a) { return static_cast<int64_t>(0ull - static_cast<uint64_t>(a)); }
int64_t longAnd(int64_t a, int64_t b) { return a & b; }
int64_t longOr(int64_t a, int64_t b) { return a | b; }
int64_t longXor(int64_t a, int64_t b) { return a ^ b; }
int64_t longShiftLeft(int64_t a, int32_t count) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) << (count & 63));
}
int64_t longShiftRight(int64_t a, int32_t count) {
  // Arithmetic shift written without relying on implementation-defined signed shifts.
  int n = count & 63;
  uint64_t u = static_cast<uint64_t>(a) >> n;
  if (a < 0 && n != 0) u |= ~0ull << (64 - n);
  return static_cast<int64_t>(u);
}
int64_t longUnsignedShiftRight(int64_t a, int32_t count) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) >> (count & 63));
}
int32_t longCompare(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
int64_t longMultiply64(int64_t a, int64_t b) { return longMultiply(a, b); }

float floatAdd(float a, float b) { return canonical(a + b); }
float floatSubtract(float a, float b) { return canonical(a - b); }
float floatMultiply(float a, float b) { return canonical(a * b); }
float floatDivide(float a, float b) { return canonical(a / b); }
float floatRemainder(float a, float b) { return canonical(std::fmod(a, b)); }
float floatNegate(float a) { return floatOf(bitsOf(a) ^ 0x80000000u); }
double doubleAdd(double a, double b) {
  const uint64_t ua = bitsOf(a), ub = bitsOf(b);
  if (libraryAddMisrounds(ua, ub)) return canonical(doubleOf(softAdd<uint64_t, 52, 11>(ua, ub)));
  return canonical(a + b);
}
double doubleSubtract(double a, double b) { return doubleAdd(a, doubleNegate(b)); }
double doubleMultiply(double a, double b) { return canonical(a * b); }
double doubleDivide(double a, double b) { return canonical(a / b); }
double doubleRemainder(double a, double b) { return canonical(std::fmod(a, b)); }
double doubleNegate(double a) { return doubleOf(bitsOf(a) ^ 0x8000000000000000ull); }
float intToFloat(int32_t a) { return static_cast<float>(a); }
double intToDouble(int32_t a) { return static_cast<double>(a); }
float longToFloat(int64_t a) { return static_cast<float>(a); }
double longToDouble(int64_t a) { return static_cast<double>(a); }
double floatToDouble(float a) { return canonical(static_cast<double>(a)); }
float doubleToFloat(double a) { return canonical(static_cast<float>(a)); }
int32_t floatToInt(float a) { return saturatingTruncate<int32_t, float, uint32_t, 23, 127>(a); }
int32_t doubleToInt(double a) {
  return saturatingTruncate<int32_t, double, uint64_t, 52, 1023>(a);
}
int64_t floatToLong(float a) { return saturatingTruncate<int64_t, float, uint32_t, 23, 127>(a); }
int64_t doubleToLong(double a) {
  return saturatingTruncate<int64_t, double, uint64_t, 52, 1023>(a);
}
int32_t floatCompareL(float a, float b) {
  return compareBits<uint32_t, int32_t>(bitsOf(a), bitsOf(b), -1);
}
int32_t floatCompareG(float a, float b) {
  return compareBits<uint32_t, int32_t>(bitsOf(a), bitsOf(b), 1);
}
int32_t doubleCompareL(double a, double b) {
  return compareBits<uint64_t, int64_t>(bitsOf(a), bitsOf(b), -1);
}
int32_t doubleCompareG(double a, double b) {
  return compareBits<uint64_t, int64_t>(bitsOf(a), bitsOf(b), 1);
}

}  // extern "C"

// C-linkage cores of the dividing entries (the ARM entries check the divisor first).
extern "C" {
int32_t zelk_intDivideNonZero(int32_t a, int32_t b) { return zelk::arith::intDivideNonZero(a, b); }
int32_t zelk_intRemainderNonZero(int32_t a, int32_t b) {
  return zelk::arith::intRemainderNonZero(a, b);
}
int64_t zelk_longDivideNonZero(int64_t a, int64_t b) {
  return zelk::arith::longDivideNonZero(a, b);
}
int64_t zelk_longRemainderNonZero(int64_t a, int64_t b) {
  return zelk::arith::longRemainderNonZero(a, b);
}
}
