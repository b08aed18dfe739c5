// Triangle scan conversion and the per-pixel operations of the renderer, all in integers: edge
// functions on a 1/16-pixel grid, attributes stepped as 48.16 fixed point, texture coordinates
// divided per pixel for perspective, colours as 0..255 channels.
#include "m3g_raster.h"

#include <cmath>
#include <initializer_list>

namespace m3g {
namespace raster {

namespace {

constexpr int kSub = 16;       // subpixel steps per pixel
constexpr int kFrac = 16;      // fraction bits of stepped attributes
constexpr int kQBits = 30;     // fraction bits of the perspective weight
constexpr float kFracScale = 65536.0f, kQScale = 1073741824.0f;
constexpr float kMaxTexel = 32767.0f;

int32_t clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

/// round(a * b / 255) for a, b in 0..255, without a division.
int32_t mul255(int32_t a, int32_t b) {
  int32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

/// A vertex coordinate on the subpixel grid (inputs are already clipped to the viewport, so
/// the bound only keeps garbage from overflowing).
int64_t snap(float f) {
  if (!(f > -1.0e7f)) f = -1.0e7f;
  if (!(f < 1.0e7f)) f = 1.0e7f;
  return static_cast<int64_t>(std::floor(f * kSub + 0.5f));
}

/// A linear attribute over the window: value at the first pixel centre of the box and its
/// steps per pixel in x and y, all scaled by 2^bits.
struct Plane {
  int64_t start = 0, dx = 0, dy = 0;
};

struct Setup {
  float ex1, ey1, ex2, ey2, invDet;
  float dpx, dpy;  // the first pixel centre relative to vertex 0
  Plane plane(float a0, float a1, float a2, float scale) const {
    float d1 = a1 - a0, d2 = a2 - a0;
    float gx = (d1 * ey2 - d2 * ey1) * invDet;
    float gy = (d2 * ex1 - d1 * ex2) * invDet;
    Plane p;
    p.start = toFixed((a0 + gx * dpx + gy * dpy) * scale);
    p.dx = toFixed(gx * scale);
    p.dy = toFixed(gy * scale);
    return p;
  }
  /// Rounds to an integer; values from broken input (not finite, or beyond what stepping over
  /// a 1024-pixel box can add up) are bounded, so the steps cannot overflow.
  static int64_t toFixed(float v) {
    const float kLimit = 4.0e15f;
    if (!(v > -kLimit)) return static_cast<int64_t>(-kLimit);
    if (!(v < kLimit)) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(v < 0 ? v - 0.5f : v + 0.5f);
  }
};

struct Texel {
  int32_t r, g, b, a;
};

int32_t wrapIndex(int32_t i, int32_t n, bool repeat) {
  if (repeat) {
    if ((n & (n - 1)) == 0) return i & (n - 1);
    i %= n;
    return i < 0 ? i + n : i;
  }
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

Texel fetch(const TexUnit& u, int32_t x, int32_t y) {
  size_t i = static_cast<size_t>(y) * static_cast<size_t>(u.width) + static_cast<size_t>(x);
  Texel t{255, 255, 255, 255};
  if (u.color) unpack565(u.color[i], &t.r, &t.g, &t.b);
  if (u.alpha) t.a = u.alpha[i];
  return t;
}

/// Samples unit u at (s, t) in texel units with 16 fraction bits; false when the fragment is
/// to be dropped (outside a sprite's image).
bool sample(const TexUnit& u, int32_t s, int32_t t, Texel* out) {
  if (!u.linear) {
    int32_t x = s >> 16, y = t >> 16;
    if (u.discardOutside && (x < 0 || y < 0 || x >= u.width || y >= u.height)) return false;
    *out = fetch(u, wrapIndex(x, u.width, u.repeatS), wrapIndex(y, u.height, u.repeatT));
    return true;
  }
  if (u.discardOutside && (s < 0 || t < 0 || (s >> 16) >= u.width || (t >> 16) >= u.height)) {
    return false;
  }
  // Texel centres sit at half-texel positions: weights from the distance to them.
  int32_t sc = s - 0x8000, tc = t - 0x8000;
  int32_t x0 = sc >> 16, y0 = tc >> 16;
  int32_t fx = (sc >> 8) & 0xFF, fy = (tc >> 8) & 0xFF;
  int32_t xa = wrapIndex(x0, u.width, u.repeatS), xb = wrapIndex(x0 + 1, u.width, u.repeatS);
  int32_t ya = wrapIndex(y0, u.height, u.repeatT), yb = wrapIndex(y0 + 1, u.height, u.repeatT);
  Texel t00 = fetch(u, xa, ya), t10 = fetch(u, xb, ya), t01 = fetch(u, xa, yb),
        t11 = fetch(u, xb, yb);
  int32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy,
          w11 = fx * fy;
  auto mix = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    return (a * w00 + b * w10 + c * w01 + d * w11 + 32768) >> 16;
  };
  out->r = mix(t00.r, t10.r, t01.r, t11.r);
  out->g = mix(t00.g, t10.g, t01.g, t11.g);
  out->b = mix(t00.b, t10.b, t01.b, t11.b);
  out->a = mix(t00.a, t10.a, t01.a, t11.a);
  return true;
}

/// Combines the fragment colour f with a texel by the unit's texture function.
void applyTexture(const TexUnit& u, const Texel& t, Texel* f) {
  bool hasC = u.color != nullptr, hasA = u.alpha != nullptr;
  switch (u.func) {
    case kTexReplace:
      if (hasC) f->r = t.r, f->g = t.g, f->b = t.b;
      if (hasA) f->a = t.a;
      break;
    case kTexModulate:
      if (hasC) f->r = mul255(f->r, t.r), f->g = mul255(f->g, t.g), f->b = mul255(f->b, t.b);
      if (hasA) f->a = mul255(f->a, t.a);
      break;
    case kTexDecal:
      if (hasC) {
        if (hasA) {
          f->r = mul255(f->r, 255 - t.a) + mul255(t.r, t.a);
          f->g = mul255(f->g, 255 - t.a) + mul255(t.g, t.a);
          f->b = mul255(f->b, 255 - t.a) + mul255(t.b, t.a);
        } else {
          f->r = t.r, f->g = t.g, f->b = t.b;
        }
      }
      break;
    case kTexBlend:
      if (hasC) {
        f->r = mul255(f->r, 255 - t.r) + mul255(u.blendR, t.r);
        f->g = mul255(f->g, 255 - t.g) + mul255(u.blendG, t.g);
        f->b = mul255(f->b, 255 - t.b) + mul255(u.blendB, t.b);
      }
      if (hasA) f->a = mul255(f->a, t.a);
      break;
    default:  // add
      if (hasC) {
        f->r = clamp255(f->r + t.r), f->g = clamp255(f->g + t.g), f->b = clamp255(f->b + t.b);
      }
      if (hasA) f->a = mul255(f->a, t.a);
      break;
  }
  f->r = clamp255(f->r), f->g = clamp255(f->g), f->b = clamp255(f->b), f->a = clamp255(f->a);
}

/// One blend equation on a channel: source s with source alpha a over destination d.
int32_t blendChannel(int32_t mode, int32_t s, int32_t a, int32_t d) {
  switch (mode) {
    case kAlpha: return mul255(s, a) + mul255(d, 255 - a);
    case kAlphaAdd: return clamp255(d + mul255(s, a));
    case kModulate: return mul255(s, d);
    case kModulateX2: return clamp255(2 * mul255(s, d));
    default: return s;
  }
}

/// Keeps repeating texture coordinates near zero (a whole number of image widths does not
/// change what they sample) and bounds the rest so the per-pixel arithmetic cannot overflow.
void rangeTexCoords(float* c0, float* c1, float* c2, int32_t size, bool repeat) {
  if (repeat) {
    float lo = std::fmin(*c0, std::fmin(*c1, *c2));
    if (std::isfinite(lo)) {
      float k = std::floor(lo / static_cast<float>(size)) * static_cast<float>(size);
      *c0 -= k, *c1 -= k, *c2 -= k;
    }
  }
  for (float* c : {c0, c1, c2}) {
    if (!(*c > -kMaxTexel)) *c = -kMaxTexel;
    if (!(*c < kMaxTexel)) *c = kMaxTexel;
  }
}

}  // namespace

void drawTriangle(const Target& tg, const FragState& st, const Vertex& va, const Vertex& vb,
                  const Vertex& vc) {
  if (tg.x0 >= tg.x1 || tg.y0 >= tg.y1) return;
  const Vertex* v[3] = {&va, &vb, &vc};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; i++) {
    X[i] = snap(v[i]->x);
    Y[i] = snap(v[i]->y);
  }
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return;
  if (area < 0) {  // one orientation for the edge tests below
    const Vertex* tv = v[1];
    v[1] = v[2];
    v[2] = tv;
    int64_t t = X[1];
    X[1] = X[2], X[2] = t;
    t = Y[1];
    Y[1] = Y[2], Y[2] = t;
  }
  // Pixels whose centres (16 i + 8) lie inside the box of the vertices, within the target.
  int64_t minX = X[0], maxX = X[0], minY = Y[0], maxY = Y[0];
  for (int i = 1; i < 3; i++) {
    if (X[i] < minX) minX = X[i];
    if (X[i] > maxX) maxX = X[i];
    if (Y[i] < minY) minY = Y[i];
    if (Y[i] > maxY) maxY = Y[i];
  }
  int64_t px0 = floorDiv(minX - 8 + kSub - 1, kSub), px1 = floorDiv(maxX - 8, kSub);
  int64_t py0 = floorDiv(minY - 8 + kSub - 1, kSub), py1 = floorDiv(maxY - 8, kSub);
  if (px0 < tg.x0) px0 = tg.x0;
  if (py0 < tg.y0) py0 = tg.y0;
  if (px1 > tg.x1 - 1) px1 = tg.x1 - 1;
  if (py1 > tg.y1 - 1) py1 = tg.y1 - 1;
  if (px0 > px1 || py0 > py1) return;

  // Edge e runs from vertex e to e + 1; a pixel is inside when every edge value is positive,
  // or zero on a top or left edge, so pixels on a shared edge belong to exactly one triangle.
  int64_t edgeRow[3], edgeDx[3], edgeDy[3];
  int64_t cx = px0 * kSub + 8, cy = py0 * kSub + 8;
  for (int e = 0; e < 3; e++) {
    int a = e, b = (e + 1) % 3;
    int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
    bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    edgeRow[e] = dx * (cy - Y[a]) - dy * (cx - X[a]) - (topLeft ? 0 : 1);
    edgeDx[e] = -dy * kSub;
    edgeDy[e] = dx * kSub;
  }

  Setup su;
  su.ex1 = static_cast<float>(X[1] - X[0]) / kSub;
  su.ey1 = static_cast<float>(Y[1] - Y[0]) / kSub;
  su.ex2 = static_cast<float>(X[2] - X[0]) / kSub;
  su.ey2 = static_cast<float>(Y[2] - Y[0]) / kSub;
  su.invDet = static_cast<float>(kSub * kSub) / static_cast<float>(area < 0 ? -area : area);
  su.dpx = static_cast<float>(cx - X[0]) / kSub;
  su.dpy = static_cast<float>(cy - Y[0]) / kSub;

  enum { R, G, B, A, Z, F, Q, S0, T0, S1, T1, kAttrs };
  Plane pl[kAttrs];
  pl[R] = su.plane(v[0]->r, v[1]->r, v[2]->r, kFracScale);
  pl[G] = su.plane(v[0]->g, v[1]->g, v[2]->g, kFracScale);
  pl[B] = su.plane(v[0]->b, v[1]->b, v[2]->b, kFracScale);
  pl[A] = su.plane(v[0]->a, v[1]->a, v[2]->a, kFracScale);
  const float depthScale = static_cast<float>(kDepthMax);
  pl[Z] = su.plane(v[0]->z * depthScale, v[1]->z * depthScale, v[2]->z * depthScale, kFracScale);
  pl[F] = su.plane(v[0]->fog * 255.0f, v[1]->fog * 255.0f, v[2]->fog * 255.0f, kFracScale);

  // Texture coordinates: divided by w at the vertices and multiplied back per pixel, unless
  // all three w agree (then plain interpolation is already exact).
  float maxInvW = std::fmax(v[0]->invW, std::fmax(v[1]->invW, v[2]->invW));
  bool persp = !(v[0]->invW == v[1]->invW && v[1]->invW == v[2]->invW) && maxInvW > 0;
  const float kMinQ = 1.0f / (1 << 20);
  float q[3] = {1, 1, 1};
  if (persp) {
    for (int i = 0; i < 3; i++) {
      q[i] = v[i]->invW > 0 ? v[i]->invW / maxInvW : kMinQ;
      if (!(q[i] > kMinQ)) q[i] = kMinQ;
    }
    pl[Q] = su.plane(q[0], q[1], q[2], kQScale);
  }
  for (int u = 0; u < st.units; u++) {
    const TexUnit& tu = st.tex[u];
    float s[3] = {v[0]->s[u], v[1]->s[u], v[2]->s[u]};
    float t[3] = {v[0]->t[u], v[1]->t[u], v[2]->t[u]};
    rangeTexCoords(&s[0], &s[1], &s[2], tu.width, tu.repeatS && !tu.discardOutside);
    rangeTexCoords(&t[0], &t[1], &t[2], tu.height, tu.repeatT && !tu.discardOutside);
    pl[S0 + 2 * u] = su.plane(s[0] * q[0], s[1] * q[1], s[2] * q[2], kFracScale);
    pl[T0 + 2 * u] = su.plane(t[0] * q[0], t[1] * q[1], t[2] * q[2], kFracScale);
  }

  // Depth offset: the steepest depth slope times the factor plus units of depth resolution.
  int64_t zOffset = 0;
  if (st.depthOffsetFactor != 0 || st.depthOffsetUnits != 0) {
    double slope = std::fmax(std::fabs(static_cast<double>(pl[Z].dx)),
                             std::fabs(static_cast<double>(pl[Z].dy))) /
                   (1 << kFrac);
    double off = st.depthOffsetFactor * slope + st.depthOffsetUnits;
    if (!(off < 2.0 * kDepthMax)) off = 2.0 * kDepthMax;
    if (!(off > -2.0 * kDepthMax)) off = -2.0 * kDepthMax;
    zOffset = static_cast<int64_t>(off);
  }

  // Only the attributes this triangle uses are stepped.
  int act[kAttrs];
  int nact = 0;
  for (int k : {R, G, B, A}) act[nact++] = k;
  if (tg.depth) act[nact++] = Z;
  if (st.fog) act[nact++] = F;
  if (persp) act[nact++] = Q;
  for (int u = 0; u < st.units; u++) act[nact++] = S0 + 2 * u, act[nact++] = T0 + 2 * u;
  int64_t row[kAttrs] = {};
  for (int k = 0; k < kAttrs; k++) row[k] = pl[k].start;
  for (int64_t y = py0; y <= py1; y++) {
    int64_t e0 = edgeRow[0], e1 = edgeRow[1], e2 = edgeRow[2];
    int64_t at[kAttrs];
    for (int k = 0; k < kAttrs; k++) at[k] = row[k];
    int64_t step[kAttrs] = {};
    for (int i = 0; i < nact; i++) step[act[i]] = pl[act[i]].dx;
    uint16_t* cp = tg.color + y * tg.stride;
    uint8_t* ap = tg.alpha ? tg.alpha + y * tg.alphaStride : nullptr;
    uint32_t* dp = tg.depth ? tg.depth + (y - tg.depthY) * tg.depthStride - tg.depthX : nullptr;
    // Left of the triangle only the edges move; the attributes then jump to the first pixel
    // inside. The inside of a row is one run (the triangle is convex), so the first pixel out
    // after it ends the row.
    int64_t x = px0;
    while (x <= px1 && (e0 | e1 | e2) < 0) {
      e0 += edgeDx[0], e1 += edgeDx[1], e2 += edgeDx[2];
      x++;
    }
    if (x > px0) {
      for (int i = 0; i < nact; i++) at[act[i]] += (x - px0) * step[act[i]];
    }
    for (; x <= px1; x++) {
      if ((e0 | e1 | e2) >= 0) {
        Texel f;
        auto chan = [&](int k) { return clamp255(static_cast<int32_t>((at[k] + 0x8000) >> kFrac)); };
        f.r = chan(R), f.g = chan(G), f.b = chan(B), f.a = chan(A);
        bool keep = true;
        for (int u = 0; u < st.units && keep; u++) {
          int64_t sv = at[S0 + 2 * u], tv = at[T0 + 2 * u];
          if (persp) {
            int64_t qq = at[Q] < 1 ? 1 : at[Q];
            sv = (sv << kQBits) / qq;
            tv = (tv << kQBits) / qq;
          }
          Texel tx;
          keep = sample(st.tex[u], static_cast<int32_t>(sv), static_cast<int32_t>(tv), &tx);
          if (keep) applyTexture(st.tex[u], tx, &f);
        }
        if (keep && st.fog) {
          int32_t fk = chan(F);
          f.r = mul255(f.r, fk) + mul255(st.fogR, 255 - fk);
          f.g = mul255(f.g, fk) + mul255(st.fogG, 255 - fk);
          f.b = mul255(f.b, fk) + mul255(st.fogB, 255 - fk);
        }
        if (keep && f.a < st.alphaRef) keep = false;
        uint32_t z = 0;
        if (keep && dp) {
          int64_t zz = ((at[Z] + 0x8000) >> kFrac) + zOffset;
          z = static_cast<uint32_t>(zz < 0 ? 0 : (zz > kDepthMax ? kDepthMax : zz));
          if (st.depthTest && z > dp[x]) keep = false;
        }
        if (keep) {
          if (dp && st.depthWrite) dp[x] = z;
          if (st.colorWrite) {
            int32_t dr, dg, db;
            unpack565(cp[x], &dr, &dg, &db);
            int32_t r = blendChannel(st.blend, f.r, f.a, dr);
            int32_t g = blendChannel(st.blend, f.g, f.a, dg);
            int32_t b = blendChannel(st.blend, f.b, f.a, db);
            cp[x] = pack565(r, g, b);
          }
          if (ap && st.alphaWrite) ap[x] = static_cast<uint8_t>(blendChannel(st.blend, f.a, f.a, ap[x]));
        }
      } else {
        break;
      }
      e0 += edgeDx[0], e1 += edgeDx[1], e2 += edgeDx[2];
      for (int i = 0; i < nact; i++) at[act[i]] += step[act[i]];
    }
    for (int e = 0; e < 3; e++) edgeRow[e] += edgeDy[e];
    for (int i = 0; i < nact; i++) row[act[i]] += pl[act[i]].dy;
  }
}

}  // namespace raster
}  // namespace m3g
