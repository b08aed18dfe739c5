// Java arithmetic over the compiler's soft-float support: the basic IEEE operations come from
// the C++ operators (libgcc's soft-float routines on the device, which round exactly as Java
// does), and this file adds what Java defines differently: canonical NaNs, saturating
// float-to-integer conversions, NaN-aware comparisons, wrapping division and shift counts.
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

/// Any NaN becomes the canonical quiet NaN.
float canonical(float f) { return f != f ? floatOf(kCanonicalFloatNaN) : f; }

/// Any NaN becomes the canonical quiet NaN.
double canonical(double d) { return d != d ? doubleOf(kCanonicalDoubleNaN) : d; }

/// IEEE addition with round to nearest even, done in integers. The device's soft-float
/// double addition rounds wrongly when the operands' exponents lie far apart, so both widths
/// add here. Bits is the raw format (uint32_t or uint64_t), kMant the stored fraction width.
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

/// Truncation towards zero with Java's saturation: NaN -> 0, beyond the range -> the bound.
template <typename Int, typename Fp>
Int saturatingTruncate(Fp v) {
  if (v != v) return 0;
  // The bound 2^(bits-1) is a power of two, so it is exact in either floating type.
  const Fp upper = std::ldexp(static_cast<Fp>(1), 8 * sizeof(Int) - 1);
  if (v >= upper) return static_cast<Int>(~(static_cast<uint64_t>(1) << (8 * sizeof(Int) - 1)));
  if (v <= -upper) return static_cast<Int>(static_cast<uint64_t>(1) << (8 * sizeof(Int) - 1));
  return static_cast<Int>(v);
}

/// Three-way comparison with the value a NaN operand gives.
template <typename Fp>
int32_t compareFp(Fp a, Fp b, int32_t nanResult) {
  if (a != a || b != b) return nanResult;
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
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

float floatAdd(float a, float b) {
  return canonical(floatOf(softAdd<uint32_t, 23, 8>(bitsOf(a), bitsOf(b))));
}
float floatSubtract(float a, float b) { return floatAdd(a, floatNegate(b)); }
float floatMultiply(float a, float b) { return canonical(a * b); }
float floatDivide(float a, float b) { return canonical(a / b); }
float floatRemainder(float a, float b) { return canonical(std::fmod(a, b)); }
float floatNegate(float a) { return floatOf(bitsOf(a) ^ 0x80000000u); }
double doubleAdd(double a, double b) {
  return canonical(doubleOf(softAdd<uint64_t, 52, 11>(bitsOf(a), bitsOf(b))));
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
int32_t floatToInt(float a) { return saturatingTruncate<int32_t>(a); }
int32_t doubleToInt(double a) { return saturatingTruncate<int32_t>(a); }
int64_t floatToLong(float a) { return saturatingTruncate<int64_t>(a); }
int64_t doubleToLong(double a) { return saturatingTruncate<int64_t>(a); }
int32_t floatCompareL(float a, float b) { return compareFp(a, b, -1); }
int32_t floatCompareG(float a, float b) { return compareFp(a, b, 1); }
int32_t doubleCompareL(double a, double b) { return compareFp(a, b, -1); }
int32_t doubleCompareG(double a, double b) { return compareFp(a, b, 1); }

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
