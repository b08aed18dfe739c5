// Triangle setup of the pixel stage, all in integers once the vertices are snapped: edge
// functions on a 1/16-pixel grid give each row's run of covered pixels exactly (an incremental
// quotient per edge, so rows start at the triangle or the target's edge and nothing outside is
// scanned), attributes are planes in 48.16 fixed point per row and 32-bit steps along the run,
// where the span routines (m3g_raster_span.cpp) take over.
#include "m3g_raster.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "m3g_math.h"
#include "m3g_raster_pixel.h"

namespace m3g {
namespace raster {

namespace {

using pixel::kFrac;
constexpr int kSub = 16;  // subpixel steps per pixel
constexpr float kFracScale = 65536.0f, kQScale = 1073741824.0f;
constexpr float kMaxTexel = 32767.0f;
// Vertices beyond this many pixels from the origin are pulled in: triangles reaching the
// target have been clipped to a viewport far smaller, and the bound keeps edge values in 64 bits.
constexpr float kMaxCoord = 524288.0f;

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

/// One edge's bound on the columns of each row. Column i (counted from the box's left column)
/// is inside the edge when e + i * a >= 0, e the edge value at column 0 of the row, which grows
/// by ey a row. An edge with a > 0 gives each row its first column, one with a < 0 its last,
/// and a horizontal one lets whole rows in or out; the quotient moves on by a precomputed
/// quotient and remainder a row, so no row divides.
struct EdgeWalk {
  int32_t side = 0;          // +1 first column, -1 last column, 0 whole rows
  int64_t e = 0;             // whole rows: the row's edge value; else e mod den
  int64_t col = 0, den = 1;  // the bound column; |a|
  int64_t dcol = 0, de = 0;  // a row's steps: of the column, and of e mod den

  /// Sets the walk up from the edge value at column 0 of the first row.
  void start(int64_t e0, int64_t a, int64_t ey) {
    if (a == 0) {
      side = 0, e = e0, de = ey;
      return;
    }
    // With e = c * den + r (0 <= r < den): the first column is -c when a > 0, the last c when
    // a < 0. Adding ey = cy * den + ry to e moves c by cy, and by one more when r overflows.
    side = a > 0 ? 1 : -1;
    den = a > 0 ? a : -a;
    int64_t c = floorDiv(e0, den), cy = floorDiv(ey, den);
    e = e0 - c * den;
    de = ey - cy * den;
    col = side > 0 ? -c : c;
    dcol = side > 0 ? -cy : cy;
  }

  /// Moves to the next row.
  void step() {
    e += de;
    if (side == 0) return;
    col += dcol;
    if (e >= den) e -= den, col += side > 0 ? -1 : 1;
  }
};

/// A finite float below 2^62 in magnitude truncated toward zero, as a cast does, from its bits:
/// the C library's conversion to 64 bits goes through double arithmetic in software, several
/// times the cost of the whole plane it serves.
int64_t truncate(float v) {
  uint32_t bits = bitsOf(v);
  int32_t exp = static_cast<int32_t>((bits >> 23) & 0xFF) - 150;  // v = mantissa * 2^exp
  if (exp < -23) return 0;                                        // |v| < 1
  int64_t mag = static_cast<int64_t>((bits & 0x7FFFFF) | 0x800000);
  mag = exp >= 0 ? mag << exp : mag >> -exp;
  return (bits >> 31) ? -mag : mag;
}

/// A vertex coordinate on the subpixel grid (inputs are already clipped to the viewport, so
/// the bound only keeps garbage from overflowing).
int64_t snap(float f) {
  if (!(f > -kMaxCoord)) f = -kMaxCoord;
  if (!(f < kMaxCoord)) f = kMaxCoord;
  return static_cast<int32_t>(std::floor(f * kSub + 0.5f));  // within 2^23: a 32-bit cast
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
  /// Rounds to an integer (halves away from zero); values from broken input (not finite, or
  /// beyond what stepping over a 2048-pixel box can add up) are bounded, so the steps cannot
  /// overflow. The tests look at the float's bits: software float comparisons cost as much as
  /// the arithmetic.
  static int64_t toFixed(float v) {
    const int64_t kLimit = int64_t{1} << 51;
    uint32_t bits = bitsOf(v);
    bool negative = (bits >> 31) != 0;
    if (((bits >> 23) & 0xFF) >= 127 + 51) return negative ? -kLimit : kLimit;  // also NaN, inf
    return truncate(negative ? v - 0.5f : v + 0.5f);
  }
};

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
  EdgeWalk walk[3];
  int64_t cx = px0 * kSub + 8, cy = py0 * kSub + 8;
  for (int e = 0; e < 3; e++) {
    int a = e, b = (e + 1) % 3;
    int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
    bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    walk[e].start(dx * (cy - Y[a]) - dy * (cx - X[a]) - (topLeft ? 0 : 1), -dy * kSub, dx * kSub);
  }

  Setup su;
  su.ex1 = static_cast<float>(X[1] - X[0]) / kSub;
  su.ey1 = static_cast<float>(Y[1] - Y[0]) / kSub;
  su.ex2 = static_cast<float>(X[2] - X[0]) / kSub;
  su.ey2 = static_cast<float>(Y[2] - Y[0]) / kSub;
  su.invDet = static_cast<float>(kSub * kSub) / static_cast<float>(area < 0 ? -area : area);
  su.dpx = static_cast<float>(cx - X[0]) / kSub;
  su.dpy = static_cast<float>(cy - Y[0]) / kSub;

  using namespace pixel;
  enum { Z = kAttrs };  // depth follows the span attributes in the planes
  Plane pl[kAttrs + 1];
  // Texture coordinates: divided by w at the vertices and multiplied back per pixel, unless
  // all three w agree (then plain interpolation is already exact).
  float maxInvW = std::fmax(v[0]->invW, std::fmax(v[1]->invW, v[2]->invW));
  bool persp =
      st.units > 0 && !(v[0]->invW == v[1]->invW && v[1]->invW == v[2]->invW) && maxInvW > 0;
  const SpanRoutine routine = spanRoutine(tg, st, persp);
  if (routine.colour) {
    pl[R] = su.plane(v[0]->r, v[1]->r, v[2]->r, kFracScale);
    pl[G] = su.plane(v[0]->g, v[1]->g, v[2]->g, kFracScale);
    pl[B] = su.plane(v[0]->b, v[1]->b, v[2]->b, kFracScale);
  }
  if (routine.alpha) pl[A] = su.plane(v[0]->a, v[1]->a, v[2]->a, kFracScale);
  const float depthScale = static_cast<float>(kDepthMax);
  pl[Z] = su.plane(v[0]->z * depthScale, v[1]->z * depthScale, v[2]->z * depthScale, kFracScale);
  if (st.fog)
    pl[F] = su.plane(v[0]->fog * 255.0f, v[1]->fog * 255.0f, v[2]->fog * 255.0f, kFracScale);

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
  if (!isZero(st.depthOffsetFactor) || !isZero(st.depthOffsetUnits)) {
    double slope = std::fmax(std::fabs(static_cast<double>(pl[Z].dx)),
                             std::fabs(static_cast<double>(pl[Z].dy))) /
                   (1 << kFrac);
    double off = st.depthOffsetFactor * slope + st.depthOffsetUnits;
    if (!(off < 2.0 * kDepthMax)) off = 2.0 * kDepthMax;
    if (!(off > -2.0 * kDepthMax)) off = -2.0 * kDepthMax;
    zOffset = static_cast<int64_t>(off);
  }
  // The rounding half and the offset ride in the stepped depth: depth = value >> 16.
  pl[Z].start += 0x8000 + zOffset * (int64_t{1} << kFrac);

  // Only the attributes this triangle uses are stepped.
  int act[kAttrs];
  int nact = 0;
  if (routine.colour) act[nact++] = R, act[nact++] = G, act[nact++] = B;
  if (routine.alpha) act[nact++] = A;
  if (st.fog) act[nact++] = F;
  if (persp) act[nact++] = Q;
  for (int u = 0; u < st.units; u++) act[nact++] = S0 + 2 * u, act[nact++] = T0 + 2 * u;

  SpanKind kind;
  kind.st = &st;
  kind.persp = persp;
  Span sp;
  for (int i = 0; i < nact; i++) sp.dv[act[i]] = static_cast<uint32_t>(pl[act[i]].dx);
  sp.dz = tg.depth ? pl[Z].dx : 0;
  int64_t row[kAttrs + 1];
  for (int k = 0; k <= kAttrs; k++) row[k] = pl[k].start;
  const int64_t lastCol = px1 - px0;
  for (int64_t y = py0; y <= py1; y++) {
    // The row's run: after the last first-column bound, up to the first last-column bound.
    int64_t lo = 0, hi = lastCol;
    bool open = true;
    for (const EdgeWalk& w : walk) {
      if (w.side > 0 && w.col > lo) lo = w.col;
      if (w.side < 0 && w.col < hi) hi = w.col;
      if (w.side == 0 && w.e < 0) open = false;
    }
    if (open && lo <= hi) {
      int64_t x = px0 + lo;
      sp.n = static_cast<int32_t>(hi - lo + 1);
      sp.color = tg.color + y * tg.stride + x;
      sp.alpha = tg.alpha ? tg.alpha + y * tg.alphaStride + x : nullptr;
      sp.depth = tg.depth ? tg.depth + (y - tg.depthY) * tg.depthStride + (x - tg.depthX) : nullptr;
      for (int i = 0; i < nact; i++) {
        int k = act[i];
        sp.v[k] = static_cast<uint32_t>(row[k] + lo * pl[k].dx);
      }
      sp.z = row[Z] + lo * pl[Z].dx;
      routine.fn(kind, sp);
    }
    for (EdgeWalk& w : walk) w.step();
    for (int i = 0; i < nact; i++) row[act[i]] += pl[act[i]].dy;
    row[Z] += pl[Z].dy;
  }
}

namespace {

/// Where a backdrop's columns (or rows) fall in its image: for each target position the crop
/// texel its centre lands on, wrapped when repeating, or -1 outside the image.
void backdropIndices(int32_t from, int32_t count, int32_t view0, int32_t viewSize, int32_t crop0,
                     int32_t cropSize, int32_t imageSize, bool repeat, int32_t* out) {
  for (int32_t i = 0; i < count; i++) {
    int64_t p = crop0 + floorDiv((2 * static_cast<int64_t>(from + i - view0) + 1) * cropSize,
                                 2 * static_cast<int64_t>(viewSize));
    if (repeat) {
      p %= imageSize;
      if (p < 0) p += imageSize;
    } else if (p < 0 || p >= imageSize) {
      p = -1;
    }
    out[i] = static_cast<int32_t>(p);
  }
}

}  // namespace

void fillBackdrop(const Target& tg, const Backdrop& bd) {
  if (tg.x0 >= tg.x1 || tg.y0 >= tg.y1) return;
  int32_t cr = (bd.color >> 16) & 0xFF, cg = (bd.color >> 8) & 0xFF, cb = bd.color & 0xFF;
  uint8_t ca = static_cast<uint8_t>(bd.color >> 24);
  uint16_t plain = pack565(cr, cg, cb);
  bool image = bd.imageW > 0 && bd.imageH > 0 && bd.cropW != 0 && bd.cropH != 0 && bd.viewW > 0 &&
               bd.viewH > 0;
  // Columns in chunks, so their texel indices are worked out once for all rows.
  constexpr int32_t kChunk = 256;
  int32_t cols[kChunk];
  for (int32_t x0 = tg.x0; x0 < tg.x1; x0 += kChunk) {
    int32_t n = tg.x1 - x0 < kChunk ? tg.x1 - x0 : kChunk;
    if (image) {
      backdropIndices(x0, n, bd.viewX, bd.viewW, bd.cropX, bd.cropW, bd.imageW, bd.repeatX, cols);
    }
    for (int32_t y = tg.y0; y < tg.y1; y++) {
      uint16_t* row = tg.color + static_cast<ptrdiff_t>(y) * tg.stride + x0;
      uint8_t* arow =
          tg.alpha ? tg.alpha + static_cast<ptrdiff_t>(y) * tg.alphaStride + x0 : nullptr;
      int32_t iy = -1;
      if (image)
        backdropIndices(y, 1, bd.viewY, bd.viewH, bd.cropY, bd.cropH, bd.imageH, bd.repeatY, &iy);
      if (iy < 0) {
        for (int32_t i = 0; i < n; i++) row[i] = plain;
        if (arow) std::memset(arow, ca, static_cast<size_t>(n));
        continue;
      }
      const size_t base = static_cast<size_t>(iy) * static_cast<size_t>(bd.imageW);
      const uint16_t* ic = bd.imageColor ? bd.imageColor + base : nullptr;
      const uint8_t* ia = bd.imageAlpha ? bd.imageAlpha + base : nullptr;
      for (int32_t i = 0; i < n; i++) {
        int32_t ix = cols[i];
        if (ix < 0) {
          row[i] = plain;
          if (arow) arow[i] = ca;
          continue;
        }
        if (!ia) {
          row[i] = ic ? ic[ix] : pack565(255, 255, 255);  // an opaque texel shows as it is
          if (arow) arow[i] = 255;
          continue;
        }
        int32_t r = 255, g = 255, b = 255, a = ia[ix];
        if (ic) unpack565(ic[ix], &r, &g, &b);
        // An image with alpha lets the background colour show through.
        r = pixel::div255(r * a + cr * (255 - a));
        g = pixel::div255(g * a + cg * (255 - a));
        b = pixel::div255(b * a + cb * (255 - a));
        row[i] = pack565(r, g, b);
        if (arow) arow[i] = static_cast<uint8_t>(a);
      }
    }
  }
}

}  // namespace raster
}  // namespace m3g
