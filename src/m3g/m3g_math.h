// Matrix, vector and quaternion arithmetic of the kit: 4x4 row-major matrices that multiply
// column vectors (as JSR-184's Transform), axis-angle and quaternion rotations, and the kit's
// one test of a float for 0 and for 1.
#ifndef ZELK_M3G_MATH_H
#define ZELK_M3G_MATH_H

#include <cstdint>
#include <cstring>

namespace m3g {

// Floats are tested for 0 and 1 by their bits: on the soft-float target a comparison is a
// library call costing as much as the arithmetic it would save. Each test gives what the
// comparison would (NaN is neither).

/// The bits of a float.
inline uint32_t bitsOf(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

/// x == 0 (either zero).
inline bool isZero(float x) { return (bitsOf(x) & 0x7FFFFFFFu) == 0; }

/// x == 1.
inline bool isOne(float x) { return bitsOf(x) == 0x3F800000u; }

struct Mat4 {
  float m[16];  // row-major: m[row * 4 + column]
  static Mat4 identity();
  float& at(int r, int c) { return m[r * 4 + c]; }
  float at(int r, int c) const { return m[r * 4 + c]; }
};

struct Quat {
  float x, y, z, w;
};

/// a × b.
Mat4 mul(const Mat4& a, const Mat4& b);
/// The inverse of a; false when a is singular (or not finite).
bool invert(const Mat4& a, Mat4* out);
Mat4 transpose(const Mat4& a);
Mat4 translation(float x, float y, float z);
Mat4 scaling(float x, float y, float z);
/// Rotation by angle degrees about (ax, ay, az); false when the axis is zero and angle is not.
bool rotation(float angle, float ax, float ay, float az, Mat4* out);
/// The rotation of a unit quaternion (normalized here; a zero quaternion gives identity).
Mat4 rotation(const Quat& q);
/// Multiplies the 4-vector v (in place) by a.
void transform4(const Mat4& a, float* v);

/// The quaternion of an axis-angle rotation in degrees (zero axis: identity).
Quat quatFromAxisAngle(float angle, float ax, float ay, float az);
/// The axis-angle (degrees) of a quaternion; angle 0 gives axis (0, 0, 0)... as the API wants.
void quatToAxisAngle(const Quat& q, float* angleAxis4);
Quat quatMul(const Quat& a, const Quat& b);
Quat quatNormalize(const Quat& q);
/// Spherical linear interpolation along the shorter arc.
Quat slerp(const Quat& a, const Quat& b, float s);
float quatDot(const Quat& a, const Quat& b);
Quat quatLog(const Quat& q);
Quat quatExp(const Quat& q);

}  // namespace m3g

#endif  // ZELK_M3G_MATH_H
