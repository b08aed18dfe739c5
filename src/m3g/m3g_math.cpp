// Matrix, vector and quaternion arithmetic of the kit.
#include "m3g_math.h"

#include <cmath>

namespace m3g {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

Mat4 Mat4::identity() {
  Mat4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

namespace {

/// How a matrix entry takes part in a product: left out (zero), passed through (one), or
/// multiplied.
enum Factor : uint8_t { kZero, kOne, kOther };

Factor factorOf(float f) {
  if (isZero(f)) return kZero;
  return isOne(f) ? kOne : kOther;
}

}  // namespace

Mat4 mul(const Mat4& a, const Mat4& b) {
  // Scene, bone and camera matrices are mostly zeros and ones: their terms are left out or
  // taken as they are, so a product costs the multiplications it needs. The sums keep the
  // order of the full product; only the sign of a zero result can differ from it.
  Factor fa[16], fb[16];
  // Each entry takes part in four products, so it is classified once here instead of in the inner
  // loop.
  for (int i = 0; i < 16; i++) {
    fa[i] = factorOf(a.m[i]);
    fb[i] = factorOf(b.m[i]);
  }
  Mat4 r;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      float s = 0;
      bool any = false;
      for (int k = 0; k < 4; k++) {
        Factor x = fa[i * 4 + k], y = fb[k * 4 + j];
        if (x == kZero || y == kZero) continue;
        float term = x == kOne ? b.at(k, j) : y == kOne ? a.at(i, k) : a.at(i, k) * b.at(k, j);
        // The first kept term is assigned, not added to 0, so an entry passed through by a one
        // arrives unchanged.
        s = any ? s + term : term;
        any = true;
      }
      r.at(i, j) = s;
    }
  }
  return r;
}

// The left half of w is reduced to the identity while the same row steps turn the right half into
// the inverse. Since a is copied first, out may point to it. After a false return, out may be
// partly written and must not be used.
bool invert(const Mat4& a, Mat4* out) {
  // Gauss-Jordan elimination with partial pivoting, in double for accuracy.
  double w[4][8];
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      w[i][j] = a.at(i, j);
      w[i][j + 4] = i == j ? 1.0 : 0.0;
      if (!std::isfinite(w[i][j])) return false;
    }
  }
  double scale = 0;
  for (int i = 0; i < 16; i++) scale = std::fmax(scale, std::fabs(a.m[i]));
  if (scale == 0) return false;
  for (int c = 0; c < 4; c++) {
    int p = c;
    for (int r = c + 1; r < 4; r++) {
      if (std::fabs(w[r][c]) > std::fabs(w[p][c])) p = r;
    }
    // The limit is relative to the largest entry, so uniformly small matrices still invert. With a
    // largest entry of 2e7 the limit is 2, and a pivot of 1 counts as singular.
    if (std::fabs(w[p][c]) <= scale * 1e-7) return false;
    if (p != c) {
      for (int j = 0; j < 8; j++) std::swap(w[p][j], w[c][j]);
    }
    // The divisor is copied because the loop overwrites w[c][c] with 1 on its way; f below is
    // copied for the same reason.
    double d = w[c][c];
    for (int j = 0; j < 8; j++) w[c][j] /= d;
    for (int r = 0; r < 4; r++) {
      if (r == c) continue;
      double f = w[r][c];
      if (f == 0) continue;
      for (int j = 0; j < 8; j++) w[r][j] -= f * w[c][j];
    }
  }
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      double v = w[i][j + 4];
      // The bound lies just under the float maximum, so the narrowing cast stays finite.
      if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
      out->at(i, j) = static_cast<float>(v);
    }
  }
  return true;
}

Mat4 transpose(const Mat4& a) {
  Mat4 r{};
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) r.at(i, j) = a.at(j, i);
  }
  return r;
}

// The offset sits in the last column, so transform4 adds it in proportion to v[3]: fully for 1,
// not at all for 0.
Mat4 translation(float x, float y, float z) {
  Mat4 r = Mat4::identity();
  r.at(0, 3) = x;
  r.at(1, 3) = y;
  r.at(2, 3) = z;
  return r;
}

Mat4 scaling(float x, float y, float z) {
  Mat4 r = Mat4::identity();
  r.at(0, 0) = x;
  r.at(1, 1) = y;
  r.at(2, 2) = z;
  return r;
}

// The angle is in degrees. A zero angle succeeds with any axis; otherwise a zero or NaN axis
// length returns false and leaves out untouched.
bool rotation(float angle, float ax, float ay, float az, Mat4* out) {
  if (isZero(angle)) {
    *out = Mat4::identity();
    return true;
  }
  float len = std::sqrt(ax * ax + ay * ay + az * az);
  if (!(len > 0)) return false;
  *out = rotation(quatFromAxisAngle(angle, ax, ay, az));
  return true;
}

// The formula holds only for unit quaternions, hence the normalization, which also turns a zero
// quaternion into the identity.
Mat4 rotation(const Quat& qIn) {
  Quat q = quatNormalize(qIn);
  float x = q.x, y = q.y, z = q.z, w = q.w;
  Mat4 r = Mat4::identity();
  r.at(0, 0) = 1 - 2 * (y * y + z * z);
  r.at(0, 1) = 2 * (x * y - z * w);
  r.at(0, 2) = 2 * (x * z + y * w);
  r.at(1, 0) = 2 * (x * y + z * w);
  r.at(1, 1) = 1 - 2 * (x * x + z * z);
  r.at(1, 2) = 2 * (y * z - x * w);
  r.at(2, 0) = 2 * (x * z - y * w);
  r.at(2, 1) = 2 * (y * z + x * w);
  r.at(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

// Every row reads all of v, so results are gathered in r before v is overwritten.
void transform4(const Mat4& a, float* v) {
  float r[4];
  for (int i = 0; i < 4; i++) {
    r[i] = a.at(i, 0) * v[0] + a.at(i, 1) * v[1] + a.at(i, 2) * v[2] + a.at(i, 3) * v[3];
  }
  for (int i = 0; i < 4; i++) v[i] = r[i];
}

// The axis need not be unit length: 90 degrees about (0, 0, 2) gives s = 0.7071 / 2, so z and w
// both become 0.7071.
Quat quatFromAxisAngle(float angle, float ax, float ay, float az) {
  float len = std::sqrt(ax * ax + ay * ay + az * az);
  if (!(len > 0) || isZero(angle)) return Quat{0, 0, 0, 1};
  float half = angle * kDegToRad * 0.5f;
  float s = std::sin(half) / len;
  return Quat{ax * s, ay * s, az * s, std::cos(half)};
}

// Writes the angle in degrees, 0 to 360, then the unit axis. Below the threshold the axis is
// undefined, so all four values become 0.
void quatToAxisAngle(const Quat& qIn, float* aa) {
  Quat q = quatNormalize(qIn);
  float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s < 1e-6f) {
    aa[0] = aa[1] = aa[2] = aa[3] = 0;
    return;
  }
  aa[0] = 2.0f * std::atan2(s, q.w) / kDegToRad;
  aa[1] = q.x / s;
  aa[2] = q.y / s;
  aa[3] = q.z / s;
}

// Order matters: for unit quaternions the product applies b first, then a, like mul on their
// matrices.
Quat quatMul(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
              a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
              a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat quatNormalize(const Quat& q) {
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // The negated test also catches NaN; an overflowing length falls back to the identity too.
  if (!(n > 0) || !std::isfinite(n)) return Quat{0, 0, 0, 1};
  return Quat{q.x / n, q.y / n, q.z / n, q.w / n};
}

float quatDot(const Quat& a, const Quat& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat slerp(const Quat& a, const Quat& bIn, float s) {
  Quat b = bIn;
  float d = quatDot(a, b);
  // q and -q are the same rotation, so flipping b takes the shorter arc.
  if (d < 0) {
    b = Quat{-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float ka, kb;
  // Near-parallel inputs would divide by a sine close to 0, and rounding d above 1 would make acos
  // NaN; linear weights avoid both.
  if (d > 0.9995f) {
    ka = 1 - s;
    kb = s;
  } else {
    float th = std::acos(d);
    float sn = std::sin(th);
    ka = std::sin((1 - s) * th) / sn;
    kb = std::sin(s * th) / sn;
  }
  return quatNormalize(Quat{ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z,
                            ka * a.w + kb * b.w});
}

// For a unit quaternion the result is the axis times half the angle in radians: 90 degrees about z
// gives z = 0.7854.
Quat quatLog(const Quat& q) {
  float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  float th = std::atan2(s, q.w);
  float k = s > 1e-6f ? th / s : 1.0f;
  return Quat{q.x * k, q.y * k, q.z * k, 0};
}

// Reverses quatLog and ignores q.w: z = 0.7854 gives back z = w = 0.7071. For tiny th, sin(th) /
// th tends to 1, which avoids 0 / 0.
Quat quatExp(const Quat& q) {
  float th = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  float k = th > 1e-6f ? std::sin(th) / th : 1.0f;
  return Quat{q.x * k, q.y * k, q.z * k, std::cos(th)};
}

}  // namespace m3g
