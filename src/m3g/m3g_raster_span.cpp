// The span routines of the pixel stage: every covered pixel of one row runs texturing, fog, the
// alpha test, the depth test, blending and the write masks. A general routine handles every
// state; specialised ones, chosen per triangle, cover the opaque cases scenes spend their
// pixels on (no blending, fog or alpha test; no texture, or one unit replacing or modulating
// the colour) with the state folded into the code, and give the same pixels.
#include <climits>
#include <cmath>
#include <initializer_list>

#include "m3g_raster_pixel.h"

namespace m3g {
namespace raster {
namespace pixel {

const uint32_t kRecipSeed[256] = {
#define ZELK_SEED(i) static_cast<uint32_t>((1ull << 40) / (513u + 2u * (i)))
#define ZELK_SEED4(i) ZELK_SEED(i), ZELK_SEED(i + 1), ZELK_SEED(i + 2), ZELK_SEED(i + 3)
#define ZELK_SEED16(i) ZELK_SEED4(i), ZELK_SEED4(i + 4), ZELK_SEED4(i + 8), ZELK_SEED4(i + 12)
#define ZELK_SEED64(i) ZELK_SEED16(i), ZELK_SEED16(i + 16), ZELK_SEED16(i + 32), ZELK_SEED16(i + 48)
    ZELK_SEED64(0), ZELK_SEED64(64), ZELK_SEED64(128), ZELK_SEED64(192)
#undef ZELK_SEED64
#undef ZELK_SEED16
#undef ZELK_SEED4
#undef ZELK_SEED
};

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
  int32_t sc = s - kHalfTexel, tc = t - kHalfTexel;
  int32_t x0 = sc >> 16, y0 = tc >> 16;
  int32_t xa = wrapIndex(x0, u.width, u.repeatS), xb = wrapIndex(x0 + 1, u.width, u.repeatS);
  int32_t ya = wrapIndex(y0, u.height, u.repeatT), yb = wrapIndex(y0 + 1, u.height, u.repeatT);
  MixWeights w = mixWeights(mixFraction(sc), mixFraction(tc));
  size_t rowA = static_cast<size_t>(ya) * static_cast<size_t>(u.width),
         rowB = static_cast<size_t>(yb) * static_cast<size_t>(u.width);
  size_t i00 = rowA + static_cast<size_t>(xa), i10 = rowA + static_cast<size_t>(xb),
         i01 = rowB + static_cast<size_t>(xa), i11 = rowB + static_cast<size_t>(xb);
  // A missing plane reads as 255 in each texel, which every mix keeps.
  Texel mixed{255, 255, 255, 255};
  if (u.color) {
    mixed = mixQuad(w, spreadQuad(u.color[i00], u.color[i10], u.color[i01], u.color[i11]));
  }
  if (u.alpha) mixed.a = mix4(w, u.alpha[i00], u.alpha[i10], u.alpha[i01], u.alpha[i11]);
  *out = mixed;
  return true;
}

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

namespace {

/// The depth a span's 64-bit value stands for (the rounding half and offset are in it),
/// bounded to the buffer's range.
inline uint32_t depthOf(int64_t z) {
  int64_t zz = z >> kFrac;
  if (static_cast<uint64_t>(zz) <= kDepthMax) return static_cast<uint32_t>(zz);
  return zz < 0 ? 0 : kDepthMax;
}

/// Every state: the fragment operations one by one, as the state asks.
void spanGeneral(const SpanKind& k, const Span& sp) {
  const FragState& st = *k.st;
  uint32_t v[kAttrs];
  for (int i = 0; i < kAttrs; i++) v[i] = sp.v[i];
  int64_t z = sp.z;
  for (int32_t x = 0; x < sp.n; x++, z += sp.dz) {
    Texel f{channel(v[R]), channel(v[G]), channel(v[B]), channel(v[A])};
    bool keep = true;
    Divisor dq{0, 0};
    if (k.persp && st.units > 0) dq = divisor(v[Q]);
    for (int u = 0; u < st.units && keep; u++) {
      int32_t s = static_cast<int32_t>(v[S0 + 2 * u]), t = static_cast<int32_t>(v[T0 + 2 * u]);
      if (k.persp) s = divide(v[S0 + 2 * u], dq), t = divide(v[T0 + 2 * u], dq);
      Texel tx;
      keep = sample(st.tex[u], s, t, &tx);
      if (keep) applyTexture(st.tex[u], tx, &f);
    }
    if (keep && st.fog) {
      int32_t fk = channel(v[F]);
      f.r = mul255(f.r, fk) + mul255(st.fogR, 255 - fk);
      f.g = mul255(f.g, fk) + mul255(st.fogG, 255 - fk);
      f.b = mul255(f.b, fk) + mul255(st.fogB, 255 - fk);
    }
    if (keep && f.a < st.alphaRef) keep = false;
    uint32_t zv = 0;
    if (keep && sp.depth) {
      zv = depthOf(z);
      if (st.depthTest && zv > sp.depth[x]) keep = false;
    }
    if (keep) {
      if (sp.depth && st.depthWrite) sp.depth[x] = zv;
      if (st.colorWrite) {
        int32_t dr, dg, db;
        unpack565(sp.color[x], &dr, &dg, &db);
        sp.color[x] =
            pack565(blendChannel(st.blend, f.r, f.a, dr), blendChannel(st.blend, f.g, f.a, dg),
                    blendChannel(st.blend, f.b, f.a, db));
      }
      if (sp.alpha && st.alphaWrite) {
        sp.alpha[x] = static_cast<uint8_t>(blendChannel(st.blend, f.a, f.a, sp.alpha[x]));
      }
    }
    for (int i = 0; i < kAttrs; i++) v[i] += sp.dv[i];
  }
}

/// Texturing of the specialised routines.
enum TexMode { kNoTex, kNearestReplace, kNearestModulate, kLinearReplace, kLinearModulate };

/// Whether the colour channels stay within 0..255 (before rounding) over the whole span, as the
/// specialised routines assume; a span that leaves it goes to the general routine.
bool coloursInRange(const Span& sp) {
  for (int c : {R, G, B}) {
    int64_t first = static_cast<int32_t>(sp.v[c]) + 0x8000;
    int64_t last = first + static_cast<int64_t>(sp.n - 1) * static_cast<int32_t>(sp.dv[c]);
    if (first < 0 || last < 0 || first >= (256 << kFrac) || last >= (256 << kFrac)) return false;
  }
  return true;
}

/// Pixels of a perspective run at most: its texture coordinates are divided exactly at the
/// run's ends and stepped linearly between them.
constexpr int32_t kMaxRun = 16;

/// 2^16 / d for run lengths d = 1..kMaxRun (index 0 unused), to step across a run.
constexpr int32_t kInvRun[kMaxRun + 1] = {0,     65536, 32768, 21845, 16384, 13107,
                                          10923, 9362,  8192,  7282,  6554,  5958,
                                          5461,  5041,  4681,  4369,  4096};

/// The run length for a span whose coordinates at the first pixel are s0, t0 (divided) and
/// s, t, q (times q): linear steps across a run stray from the division by about a quarter of
/// the run's change of coordinate times its relative change of q, so the longest run of 16, 8,
/// 4 or 2 pixels is taken that keeps this under 1/512 texel (judged from the span's ends).
inline int32_t runLength(uint32_t s, uint32_t t, uint32_t q, uint32_t ds, uint32_t dt, uint32_t dq,
                         int32_t n, int32_t s0, int32_t t0) {
  if (n <= 2) return kMaxRun;
  uint32_t far = static_cast<uint32_t>(n - 1);
  uint32_t qEnd = q + far * dq;
  Divisor d = divisor(qEnd);
  int64_t spanS = static_cast<int64_t>(divide(s + far * ds, d)) - s0;
  int64_t spanT = static_cast<int64_t>(divide(t + far * dt, d)) - t0;
  int64_t change = (spanS < 0 ? -spanS : spanS) > (spanT < 0 ? -spanT : spanT) ? spanS : spanT;
  if (change < 0) change = -change;
  int64_t qFirst = static_cast<int32_t>(q), qLast = static_cast<int32_t>(qEnd);
  int64_t low = qFirst < qLast ? qFirst : qLast, dQ = qLast - qFirst;
  if (dQ < 0) dQ = -dQ;
  if (low <= 0) return 2;
  // len^2 * change * dQ / (4 n^2 low) <= 1/512 texel; change in 1/256 texel, q in 1/256.
  int64_t lhs = (change >> 8) * (dQ >> 8), rhs = int64_t{2} * n * n * (low >> 8);
  for (int32_t len = kMaxRun; len > 2; len >>= 1) {
    if (lhs * len * len <= rhs) return len;
  }
  return 2;
}

/// How a specialised routine wraps texel indices: kRepeat, both axes by masks (their sizes are
/// powers of two); else each axis repeats by its mask or clamps to the image, as the unit says.
struct Wrap {
  int32_t wm, hm;
  bool repS, repT;
  /// Index i on the axis with mask m (repeating or not).
  static int32_t axis(int32_t i, int32_t m, bool rep) {
    return rep ? i & m : (i < 0 ? 0 : (i > m ? m : i));
  }
};

/// A run's linearly filtered texels, for the pixel loop: 8-bit red, green and blue of each.
struct MixedTexels {
  uint8_t c[kMaxRun][4];
};

/// Samples len (at most kMaxRun) pixels of a run linearly from s, t (16.16 texel units)
/// stepping ds, dt, into out: apart from the pixels' depth and colour work, so that the mix
/// keeps its values in registers. kRepeat: both axes repeat by masks and rows are reached by a
/// shift (the width is a power of two). kReuse (a magnified run, under half a texel a pixel):
/// neighbouring pixels mix the same four texels, which are read and widened again only when
/// the sample point's texel pair changes.
template <bool kRepeat, bool kReuse>
void sampleLinearRun(const uint16_t* texels, int32_t w, const Wrap& wr, uint32_t s, uint32_t t,
                     uint32_t ds, uint32_t dt, int32_t len, MixedTexels* out) {
  const uint8_t* const base = reinterpret_cast<const uint8_t*>(texels);
  const uint32_t wm2 = static_cast<uint32_t>(wr.wm) << 1, hm = static_cast<uint32_t>(wr.hm);
  const uint32_t rowShift = static_cast<uint32_t>(__builtin_ctz(static_cast<uint32_t>(w))) + 1;
  int32_t lastX = INT32_MIN, lastY = INT32_MIN;  // no pair yet (pairs lie within +-2^15)
  TexelQuad quad;
  uint8_t* o = out->c[0];
  uint8_t* const oEnd = o + 4 * len;
  for (; o != oEnd; o += 4, s += ds, t += dt) {
    uint32_t sc = s - kHalfTexel, tc = t - kHalfTexel;
    int32_t ix = static_cast<int32_t>(sc) >> 16, iy = static_cast<int32_t>(tc) >> 16;
    if (!kReuse || ix != lastX || iy != lastY) {
      lastX = ix, lastY = iy;
      const uint16_t *a0, *a1, *b0, *b1;  // rows a and b, columns 0 and 1
      if (kRepeat) {
        // Byte offsets: the column doubled (the fraction's top bit masked off), the row shifted.
        uint32_t x0 = (sc >> 15) & wm2, x1 = (x0 + 2) & wm2;
        uint32_t ya = static_cast<uint32_t>(iy) & hm, yb = (ya + 1) & hm;
        const uint8_t* ra = base + (ya << rowShift);
        const uint8_t* rb = base + (yb << rowShift);
        a0 = reinterpret_cast<const uint16_t*>(ra + x0);
        a1 = reinterpret_cast<const uint16_t*>(ra + x1);
        b0 = reinterpret_cast<const uint16_t*>(rb + x0);
        b1 = reinterpret_cast<const uint16_t*>(rb + x1);
      } else {
        int32_t xa = Wrap::axis(ix, wr.wm, wr.repS), xb = Wrap::axis(ix + 1, wr.wm, wr.repS);
        int32_t ya = Wrap::axis(iy, wr.hm, wr.repT), yb = Wrap::axis(iy + 1, wr.hm, wr.repT);
        a0 = texels + ya * w + xa, a1 = texels + ya * w + xb;
        b0 = texels + yb * w + xa, b1 = texels + yb * w + xb;
      }
      quad = spreadQuad(*a0, *a1, *b0, *b1);
    }
    Texel m = mixQuad(mixWeights(mixFraction(static_cast<int32_t>(sc)),
                                 mixFraction(static_cast<int32_t>(tc))),
                      quad);
    o[0] = static_cast<uint8_t>(m.r);
    o[1] = static_cast<uint8_t>(m.g);
    o[2] = static_cast<uint8_t>(m.b);
  }
}

/// Whether a coordinate step (16.16) moves under half a texel a pixel.
inline bool underHalfTexel(uint32_t d) {
  int32_t v = static_cast<int32_t>(d);
  return v > -kHalfTexel && v < kHalfTexel;
}

/// The opaque cases: colour written as computed, depth tested and written (when a buffer is
/// there), at most one texture unit with colour, sampled nearest or linearly; kRepeat: both
/// axes repeat (by masks), else each axis repeats or clamps as the unit says. In perspective
/// the texture coordinates are divided at the ends of runs of 2 to 16 pixels and stepped
/// linearly inside.
template <int kTex, bool kPersp, bool kDepth, bool kRepeat>
void spanOpaque(const SpanKind& k, const Span& sp) {
  constexpr bool kReplaces = kTex == kNearestReplace || kTex == kLinearReplace;
  constexpr bool kLinear = kTex == kLinearReplace || kTex == kLinearModulate;
  if (!kReplaces && !coloursInRange(sp)) {
    spanGeneral(k, sp);
    return;
  }
  const TexUnit& tu = k.st->tex[0];
  // Channels carry their rounding half, so a channel is its value's top bits.
  uint32_t r = sp.v[R] + 0x8000, g = sp.v[G] + 0x8000, b = sp.v[B] + 0x8000;
  const uint32_t dr = sp.dv[R], dg = sp.dv[G], db = sp.dv[B];
  uint32_t s = sp.v[S0], t = sp.v[T0], q = sp.v[Q];
  const uint32_t ds = sp.dv[S0], dt = sp.dv[T0], dq = sp.dv[Q];
  int64_t z = sp.z;
  const int64_t dz = sp.dz;
  const uint16_t* const texels = tu.color;
  const int32_t w = tu.width, wm = tu.width - 1, hm = tu.height - 1;
  const bool repS = tu.repeatS, repT = tu.repeatT;
  const Wrap wrap{wm, hm, repS, repT};
  uint16_t* const cp = sp.color;
  uint32_t* const dp = sp.depth;
  const int32_t n = sp.n;
  // In perspective: the coordinates divided at the current run's start (a run's far end is the
  // next one's start, so each run divides once).
  uint32_t runS = 0, runT = 0;
  int32_t run = 0;
  if (kTex != kNoTex && kPersp) {
    Divisor d0 = divisor(q);
    runS = static_cast<uint32_t>(divide(s, d0)), runT = static_cast<uint32_t>(divide(t, d0));
    run = runLength(s, t, q, ds, dt, dq, n, static_cast<int32_t>(runS), static_cast<int32_t>(runT));
  }
  for (int32_t x0 = 0; x0 < n;) {
    int32_t len = n - x0;
    uint32_t ss = s, ts = t, dss = ds, dts = dt;
    if (kTex != kNoTex && kPersp) {
      // The run's far end: the pixel after it, or its own last pixel when the span ends.
      len = n - x0 < run ? n - x0 : run;
      int32_t reach = x0 + len < n ? len : len - 1;
      ss = runS, ts = runT;
      s += static_cast<uint32_t>(reach) * ds, t += static_cast<uint32_t>(reach) * dt;
      q += static_cast<uint32_t>(reach) * dq;
      if (reach > 0) {
        Divisor d1 = divisor(q);
        runS = static_cast<uint32_t>(divide(s, d1)), runT = static_cast<uint32_t>(divide(t, d1));
        int64_t sd = static_cast<int64_t>(static_cast<int32_t>(runS)) - static_cast<int32_t>(ss);
        int64_t td = static_cast<int64_t>(static_cast<int32_t>(runT)) - static_cast<int32_t>(ts);
        dss = static_cast<uint32_t>((sd * kInvRun[reach]) >> 16);
        dts = static_cast<uint32_t>((td * kInvRun[reach]) >> 16);
      }
    }
    // Linear filtering samples the run first (in pieces of at most kMaxRun pixels).
    MixedTexels mixed;
    if (kLinear) {
      if (len > kMaxRun) len = kMaxRun;
      if (underHalfTexel(dss) && underHalfTexel(dts)) {
        sampleLinearRun<kRepeat, true>(texels, w, wrap, ss, ts, dss, dts, len, &mixed);
      } else {
        sampleLinearRun<kRepeat, false>(texels, w, wrap, ss, ts, dss, dts, len, &mixed);
      }
      ss += static_cast<uint32_t>(len) * dss, ts += static_cast<uint32_t>(len) * dts;
    }
    const int32_t end = x0 + len;
    for (int32_t x = x0; x < end; x++) {
      if (kDepth) {
        uint32_t zv = depthOf(z);
        z += dz;
        if (zv > dp[x]) goto next;
        dp[x] = zv;
      }
      {
        uint16_t out;
        if (kTex == kNoTex) {
          out = pack565(static_cast<int32_t>(r >> kFrac), static_cast<int32_t>(g >> kFrac),
                        static_cast<int32_t>(b >> kFrac));
        } else {
          if (kTex == kNearestReplace || kTex == kNearestModulate) {
            int32_t ix = static_cast<int32_t>(ss) >> 16, iy = static_cast<int32_t>(ts) >> 16;
            if (kRepeat) {
              ix &= wm, iy &= hm;
            } else {
              // Repeating sizes here are powers of two.
              ix = Wrap::axis(ix, wm, repS), iy = Wrap::axis(iy, hm, repT);
            }
            uint16_t texel = texels[iy * w + ix];
            if (kTex == kNearestReplace) {
              out = texel;  // an RGB565 texel replaces the colour exactly
            } else {
              int32_t tr, tg, tb;
              unpack565(texel, &tr, &tg, &tb);
              out = pack565(mul255(static_cast<int32_t>(r >> kFrac), tr),
                            mul255(static_cast<int32_t>(g >> kFrac), tg),
                            mul255(static_cast<int32_t>(b >> kFrac), tb));
            }
          } else {
            const uint8_t* m = mixed.c[x - x0];
            const int32_t mr = m[0], mg = m[1], mb = m[2];
            if (kTex == kLinearReplace) {
              out = pack565(mr, mg, mb);
            } else {
              out = pack565(mul255(static_cast<int32_t>(r >> kFrac), mr),
                            mul255(static_cast<int32_t>(g >> kFrac), mg),
                            mul255(static_cast<int32_t>(b >> kFrac), mb));
            }
          }
        }
        cp[x] = out;
      }
    next:
      if (!kDepth) z += dz;
      if (!kReplaces) r += dr, g += dg, b += db;
      if (kTex != kNoTex && !kLinear) ss += dss, ts += dts;
    }
    if (kTex != kNoTex && !kPersp) s = ss, t = ts;
    x0 = end;
  }
}

/// Whether unit 0's repeating axes are powers of two, as the specialised routines assume.
bool wrapsByMask(const TexUnit& u) {
  return (!u.repeatS || (u.width & (u.width - 1)) == 0) &&
         (!u.repeatT || (u.height & (u.height - 1)) == 0);
}

template <int kTex, bool kRepeat>
SpanFn opaqueRoutine(bool persp, bool depth) {
  if (persp)
    return depth ? spanOpaque<kTex, true, true, kRepeat> : spanOpaque<kTex, true, false, kRepeat>;
  return depth ? spanOpaque<kTex, false, true, kRepeat> : spanOpaque<kTex, false, false, kRepeat>;
}

template <int kTex>
SpanFn texturedRoutine(const TexUnit& u, bool persp, bool depth) {
  return u.repeatS && u.repeatT ? opaqueRoutine<kTex, true>(persp, depth)
                                : opaqueRoutine<kTex, false>(persp, depth);
}

}  // namespace

SpanRoutine spanRoutine(const Target& tg, const FragState& st, bool persp) {
  SpanRoutine general{spanGeneral, true, true};
  bool opaque = st.blend == kReplace && st.alphaRef <= 0 && st.colorWrite && !st.fog &&
                (!tg.alpha || !st.alphaWrite) && st.units <= 1;
  if (!opaque) return general;
  // A depth buffer both tested and written, or none.
  bool depth = tg.depth != nullptr;
  if (depth && !(st.depthTest && st.depthWrite)) return general;
  // Alpha matters to none of these; an RGB565 texel replacing the colour leaves no use for it.
  if (st.units == 0) return {opaqueRoutine<kNoTex, false>(false, depth), true, false};
  const TexUnit& u = st.tex[0];
  if (u.discardOutside || !wrapsByMask(u)) return general;
  if (!u.color) return {opaqueRoutine<kNoTex, false>(false, depth), true, false};  // colour stays
  if (u.func == kTexReplace) {
    return {u.linear ? texturedRoutine<kLinearReplace>(u, persp, depth)
                     : texturedRoutine<kNearestReplace>(u, persp, depth),
            false, false};
  }
  if (u.func == kTexModulate) {
    return {u.linear ? texturedRoutine<kLinearModulate>(u, persp, depth)
                     : texturedRoutine<kNearestModulate>(u, persp, depth),
            true, false};
  }
  return general;
}

}  // namespace pixel
}  // namespace raster
}  // namespace m3g
