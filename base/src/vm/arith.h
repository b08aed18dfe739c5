// Arithmetic runtime of compiled Java code: integer division, 64-bit helpers and IEEE float
// and double operations with exact Java semantics (canonical NaNs, saturating conversions,
// fcmpl/fcmpg). The C-linkage routines take and return values the way compiled code passes
// them (r0-r3, 64-bit values low word first), so on ARM they are called directly; the
// dividing entries that must throw at the call site are ARM wrappers around the cores here.
#pragma once
#include <cstdint>

namespace zelk {
namespace arith {

/// Unsigned 32-bit quotient by shift and subtract, four quotient bits per round; d != 0.
uint32_t unsignedDivide32(uint32_t a, uint32_t d);
/// Java `idiv` for a non-zero divisor (MIN_VALUE / -1 wraps to MIN_VALUE).
int32_t intDivideNonZero(int32_t a, int32_t b);
/// Java `irem` for a non-zero divisor; the result takes the dividend's sign.
int32_t intRemainderNonZero(int32_t a, int32_t b);
/// Unsigned 64-bit quotient and remainder; d != 0.
uint64_t unsignedLongDivide(uint64_t a, uint64_t d, uint64_t* remainder);
/// Java `ldiv` for a non-zero divisor.
int64_t longDivideNonZero(int64_t a, int64_t b);
/// Java `lrem` for a non-zero divisor.
int64_t longRemainderNonZero(int64_t a, int64_t b);
/// Unsigned (high:low) / d for the number conversions; the quotient must fit 32 bits.
uint32_t unsignedDivide64by32(uint32_t high, uint32_t low, uint32_t d);
/// Unsigned 32 x 32 -> 64-bit product.
uint64_t multiplyToLong(uint32_t a, uint32_t b);
/// Position of the highest set bit plus one (0 for 0).
int32_t bitLength(uint32_t a);
/// Floor of the square root of a 64-bit value, bit by bit (restoring).
uint32_t mantissaSqrt(uint64_t m);

}  // namespace arith
}  // namespace zelk

extern "C" {
// 64-bit integer routines (no failure cases).
int64_t longAdd(int64_t a, int64_t b);
int64_t longSubtract(int64_t a, int64_t b);
int64_t longMultiply(int64_t a, int64_t b);
int64_t longNegate(int64_t a);
int64_t longAnd(int64_t a, int64_t b);
int64_t longOr(int64_t a, int64_t b);
int64_t longXor(int64_t a, int64_t b);
int64_t longShiftLeft(int64_t a, int32_t count);
int64_t longShiftRight(int64_t a, int32_t count);
int64_t longUnsignedShiftRight(int64_t a, int32_t count);
int32_t longCompare(int64_t a, int64_t b);
int64_t longMultiply64(int64_t a, int64_t b);

// Floating point, IEEE 754 round to nearest even, canonical NaN results.
float floatAdd(float a, float b);
float floatSubtract(float a, float b);
float floatMultiply(float a, float b);
float floatDivide(float a, float b);
float floatRemainder(float a, float b);
float floatNegate(float a);
double doubleAdd(double a, double b);
double doubleSubtract(double a, double b);
double doubleMultiply(double a, double b);
double doubleDivide(double a, double b);
double doubleRemainder(double a, double b);
double doubleNegate(double a);
float intToFloat(int32_t a);
double intToDouble(int32_t a);
float longToFloat(int64_t a);
double longToDouble(int64_t a);
double floatToDouble(float a);
float doubleToFloat(double a);
int32_t floatToInt(float a);
int32_t doubleToInt(double a);
int64_t floatToLong(float a);
int64_t doubleToLong(double a);
int32_t floatCompareL(float a, float b);
int32_t floatCompareG(float a, float b);
int32_t doubleCompareL(double a, double b);
int32_t doubleCompareG(double a, double b);
}
