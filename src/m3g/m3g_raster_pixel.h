// Inside the pixel stage: the fixed-point operations on one fragment (texel fetch and
// filtering, texture functions, blending, the perspective reciprocal) and the description of a
// span, one row's run of covered pixels with its attributes at the first pixel and their steps.
// Shared by the triangle setup (m3g_raster.cpp) and the span routines (m3g_raster_span.cpp).
#ifndef ZELK_M3G_RASTER_PIXEL_H
#define ZELK_M3G_RASTER_PIXEL_H

#include <cstddef>
#include <cstdint>

#include "m3g_raster.h"

namespace m3g {
namespace raster {
namespace pixel {

constexpr int kFrac = 16;   // fraction bits of stepped attributes
constexpr int kQBits = 30;  // fraction bits of the perspective weight

/// Attributes a span carries, in the order of Span::v.
enum Attr { R, G, B, A, F, Q, S0, T0, S1, T1, kAttrs };

/// One row's covered pixels [0, n) with every attribute at the first pixel and its step per
/// pixel, 16.16 fixed point (the weight q 2.30) kept in 32 bits: inside the triangle the values
/// stay in range, so a step that wraps only ever follows the last pixel. Depth needs 40 bits
/// and is stepped in 64; it already holds the rounding half and the depth offset.
struct Span {
  int32_t n = 0;
  uint16_t* color = nullptr;  // the first pixel of the span
  uint8_t* alpha = nullptr;   // null: no alpha plane to write
  uint32_t* depth = nullptr;  // null: no depth buffer
  uint32_t v[kAttrs] = {}, dv[kAttrs] = {};
  int64_t z = 0, dz = 0;
};

/// What the span routines need of a triangle besides its spans.
struct SpanKind {
  const FragState* st = nullptr;
  bool persp = false;  // texture coordinates are divided by q per pixel
};

/// Draws one span; chosen once per triangle by spanRoutine.
using SpanFn = void (*)(const SpanKind& k, const Span& s);

/// A span routine and the attributes it reads of the colour (the others it always may).
struct SpanRoutine {
  SpanFn fn;
  bool colour;  // r, g, b
  bool alpha;
};

/// The routine for a triangle's state: a specialised one for the common opaque cases, the
/// general one for everything else.
SpanRoutine spanRoutine(const Target& tg, const FragState& st, bool persp);

struct Texel {
  int32_t r, g, b, a;
};

inline int32_t clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

/// A 16.16 channel rounded to 0..255.
inline int32_t channel(uint32_t v) { return clamp255(static_cast<int32_t>(v + 0x8000) >> kFrac); }

/// round(x / 255) for x in 0..255 * 255 (as (x + 127) / 255 rounds), without a division.
inline int32_t div255(int32_t x) {
  int32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}

/// round(a * b / 255) for a, b in 0..255, without a division.
inline int32_t mul255(int32_t a, int32_t b) { return div255(a * b); }

/// A texel index on one axis: wrapped (repeat) or clamped to the image.
inline int32_t wrapIndex(int32_t i, int32_t n, bool repeat) {
  if (repeat) {
    if ((n & (n - 1)) == 0) return i & (n - 1);
    i %= n;
    return i < 0 ? i + n : i;
  }
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

/// The texel at (x, y), inside the image, as 8-bit channels.
inline Texel fetch(const TexUnit& u, int32_t x, int32_t y) {
  size_t i = static_cast<size_t>(y) * static_cast<size_t>(u.width) + static_cast<size_t>(x);
  Texel t{255, 255, 255, 255};
  if (u.color) unpack565(u.color[i], &t.r, &t.g, &t.b);
  if (u.alpha) t.a = u.alpha[i];
  return t;
}

/// Linear filtering mixes the four texels whose centres surround a sample point. Texel centres
/// sit at half-texel positions, so a coordinate (16.16 texel units) less half a texel has the
/// first of the two texels on its axis as its integer part.
constexpr int32_t kHalfTexel = 0x8000;

/// How far (0..255, in 1/256 texel) a coordinate less half a texel lies past the centre of the
/// first of its two texels.
inline uint32_t mixFraction(int32_t centred) {
  return (static_cast<uint32_t>(centred) >> 8) & 0xFF;
}

/// The weights of the four texels (first row's left and right, then the second row's) for
/// distances fx, fy past the first texels' centres; they sum to 2^16.
struct MixWeights {
  uint32_t w00, w10, w01, w11;
};

/// The four weights for distances fx, fy (0..255): (256 - fx)(256 - fy), fx(256 - fy),
/// (256 - fx)fy and fx fy, with two multiplications.
inline MixWeights mixWeights(uint32_t fx, uint32_t fy) {
  uint32_t w10 = fx * (256 - fy), w11 = fx * fy;
  return MixWeights{((256 - fy) << 8) - w10, w10, (fy << 8) - w11, w11};
}

/// One channel of the four texels mixed by their weights, rounded to the nearest.
inline int32_t mix4(const MixWeights& w, uint32_t c00, uint32_t c10, uint32_t c01,
                    uint32_t c11) {
  return static_cast<int32_t>((c00 * w.w00 + c10 * w.w10 + c01 * w.w01 + c11 * w.w11 + 32768) >> 16);
}

/// The red and blue channels of an RGB565 texel widened to 8 bits (as unpack565 widens them)
/// in one word: red in bits 0-7, blue in bits 24-31. Times a weight of up to 2^16, each lane
/// needs 24 bits, so a 64-bit product holds both apart and four of them add up without a
/// carry from one lane into the other.
inline uint32_t spreadRedBlue(uint32_t p) {
  uint32_t x = ((p & 0xF800u) >> 8) | (p << 27);  // each 5-bit channel 3 places up in its lane
  // c << 3 | c >> 2 in both lanes at once; the shift also brings blue's low bits to 22-23.
  return (x | (x >> 5)) & ~0x00C00000u;
}

/// The green channel of an RGB565 texel widened to 8 bits.
inline uint32_t spreadGreen(uint32_t p) {
  uint32_t g = p & 0x7E0u;     // the 6-bit channel, 5 places up
  return (g >> 3) | (g >> 9);  // c << 2 | c >> 4
}

/// The widened channels of four texels (first row's left and right, then the second row's),
/// as the mix reads them.
struct TexelQuad {
  uint32_t rb[4], g[4];
};

/// The quad of four RGB565 texels.
inline TexelQuad spreadQuad(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11) {
  return TexelQuad{{spreadRedBlue(p00), spreadRedBlue(p10), spreadRedBlue(p01), spreadRedBlue(p11)},
                   {spreadGreen(p00), spreadGreen(p10), spreadGreen(p01), spreadGreen(p11)}};
}

/// A quad's texels mixed by the weights w: exactly mix4 of their widened channels, with red
/// and blue mixed together in the two lanes of a 64-bit sum that holds the rounding half in
/// each. Alpha comes out as 255.
inline Texel mixQuad(const MixWeights& w, const TexelQuad& q) {
  uint64_t rb = 0x0000008000008000ull;  // 1/2 in the red lane (bit 15) and the blue (bit 39)
  rb += static_cast<uint64_t>(q.rb[0]) * w.w00;
  rb += static_cast<uint64_t>(q.rb[1]) * w.w10;
  rb += static_cast<uint64_t>(q.rb[2]) * w.w01;
  rb += static_cast<uint64_t>(q.rb[3]) * w.w11;
  uint32_t g = 0x8000u + q.g[0] * w.w00 + q.g[1] * w.w10 + q.g[2] * w.w01 + q.g[3] * w.w11;
  return Texel{static_cast<int32_t>((static_cast<uint32_t>(rb) >> 16) & 0xFF),
               static_cast<int32_t>(g >> 16), static_cast<int32_t>(rb >> 40), 255};
}

/// Samples unit u at (s, t) in texel units with 16 fraction bits; false when the fragment is
/// to be dropped (outside a sprite's image).
bool sample(const TexUnit& u, int32_t s, int32_t t, Texel* out);

/// Combines the fragment colour f with a texel by the unit's texture function.
void applyTexture(const TexUnit& u, const Texel& t, Texel* f);

/// One blend equation on a channel: source s with source alpha a over destination d.
inline int32_t blendChannel(int32_t mode, int32_t s, int32_t a, int32_t d) {
  switch (mode) {
    case kAlpha:
      return mul255(s, a) + mul255(d, 255 - a);
    case kAlphaAdd:
      return clamp255(d + mul255(s, a));
    case kModulate:
      return mul255(s, d);
    case kModulateX2:
      return clamp255(2 * mul255(s, d));
    default:
      return s;
  }
}

/// First approximations of 1/x for x in [0.5, 1), 2.30 fixed point, by the eight bits after
/// the leading one.
extern const uint32_t kRecipSeed[256];

/// The perspective divisor of one pixel: texture coordinates s (16.16, already times q) come
/// out as (s * y) >> (32 - shift), y about 2^62 / (q << shift) with q << shift normalised.
struct Divisor {
  int32_t y;
  int32_t shift;
};

/// The divisor for a weight q (2.30): a table seed refined by two Newton steps, within a few
/// units in the last place of 1/q, in 32-bit arithmetic without a division. Weights outside
/// 1..2^31-1 (only from broken input) count as 1.
inline Divisor divisor(uint32_t q) {
  if (static_cast<int32_t>(q) <= 0) q = 1;
  int32_t n = __builtin_clz(q);  // 1..31
  uint32_t d = q << n;           // in [2^31, 2^32): d / 2^32 in [0.5, 1)
  uint32_t y = kRecipSeed[(d >> 23) & 0xFF];
  for (int i = 0; i < 2; i++) {
    uint32_t xy = static_cast<uint32_t>((static_cast<uint64_t>(d) * y) >> 32);  // x*y, 2.30
    uint32_t e = 0x80000000u - xy;                                              // 2 - x*y
    y = static_cast<uint32_t>((static_cast<uint64_t>(y) * e) >> 30);
  }
  if (y > 0x7FFFFFFFu) y = 0x7FFFFFFFu;
  return Divisor{static_cast<int32_t>(y), n};
}

/// A coordinate times q (16.16) divided by q through its divisor: the product shifted right
/// by 32 - shift (1..31), kept to 32 bits; 16.16.
inline int32_t divide(uint32_t sq, const Divisor& d) {
  int64_t p = static_cast<int64_t>(static_cast<int32_t>(sq)) * d.y;
  uint32_t lo = static_cast<uint32_t>(p),
           hi = static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32);
  return static_cast<int32_t>((hi << d.shift) | (lo >> (32 - d.shift)));
}

}  // namespace pixel
}  // namespace raster
}  // namespace m3g

#endif  // ZELK_M3G_RASTER_PIXEL_H
