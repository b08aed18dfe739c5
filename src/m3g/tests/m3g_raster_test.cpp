// The pixel stage on its own: triangles in window coordinates drawn into a surface larger than
// the target rectangle. Coverage is checked pixel by pixel against the edge functions evaluated
// at every pixel centre on the 1/16-pixel grid (the top-left rule), so the rows' runs must start
// and end exactly there and never leave the rectangle; the specialised span routines must give
// the pixels and depths of the general one; textures must wrap and clamp across spans and runs.
#include "m3g_raster.h"
#include "m3g_raster_pixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace m3g::raster;

namespace {

constexpr int kBufW = 48, kBufH = 40;
constexpr uint16_t kSentinel = 0x1234;

/// A surface of kBufW x kBufH with a depth buffer; the target is a rectangle inside it.
struct Surface {
  std::vector<uint16_t> color = std::vector<uint16_t>(kBufW * kBufH, kSentinel);
  std::vector<uint32_t> depth = std::vector<uint32_t>(kBufW * kBufH, kDepthMax);
  Target target(int x0, int y0, int x1, int y1, bool withDepth = true) {
    Target t;
    t.color = color.data();
    t.stride = kBufW;
    t.depth = withDepth ? depth.data() : nullptr;
    t.depthStride = kBufW;
    t.x0 = x0, t.y0 = y0, t.x1 = x1, t.y1 = y1;
    return t;
  }
};

Vertex at(float x, float y, float z = 0.5f) {
  Vertex v;
  v.x = x, v.y = y, v.z = z;
  v.r = v.g = v.b = v.a = 255;
  return v;
}

/// Whether the pixel (px, py) belongs to the triangle: its centre inside every edge, or on a
/// top or left edge, with the vertices on the 1/16-pixel grid.
bool covers(const Vertex& a, const Vertex& b, const Vertex& c, int px, int py) {
  auto snap = [](float f) { return static_cast<int64_t>(std::floor(f * 16 + 0.5f)); };
  int64_t X[3] = {snap(a.x), snap(b.x), snap(c.x)}, Y[3] = {snap(a.y), snap(b.y), snap(c.y)};
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return false;
  if (area < 0) std::swap(X[1], X[2]), std::swap(Y[1], Y[2]);
  int64_t cx = px * 16 + 8, cy = py * 16 + 8;
  for (int e = 0; e < 3; e++) {
    int64_t dx = X[(e + 1) % 3] - X[e], dy = Y[(e + 1) % 3] - Y[e];
    int64_t v = dx * (cy - Y[e]) - dy * (cx - X[e]);
    bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    if (v < 0 || (v == 0 && !topLeft)) return false;
  }
  return true;
}

/// Draws a white triangle over the sentinel and checks every pixel of the surface: written
/// exactly where the triangle covers it inside the target rectangle.
void expectCoverage(const Vertex& a, const Vertex& b, const Vertex& c, int x0, int y0, int x1,
                    int y1) {
  Surface s;
  FragState st;
  st.depthTest = false;
  drawTriangle(s.target(x0, y0, x1, y1), st, a, b, c);
  for (int y = 0; y < kBufH; y++) {
    for (int x = 0; x < kBufW; x++) {
      bool want = x >= x0 && x < x1 && y >= y0 && y < y1 && covers(a, b, c, x, y);
      ASSERT_EQ(want ? 0xFFFF : kSentinel, s.color[y * kBufW + x]) << "pixel " << x << "," << y;
    }
  }
}

}  // namespace

TEST(Raster, TrianglesClippedAtEachSideOfTheTargetKeepTheirEdgesInside) {
  // Target [7, 36) x [5, 30): an odd width and height inside the larger surface.
  struct Case {
    const char* what;
    float ax, ay, bx, by, cx, cy;
  } cases[] = {
      {"left", -20.3f, 12.1f, 20.6f, 8.4f, 15.2f, 26.9f},
      {"right", 18.2f, 9.7f, 60.5f, 14.2f, 25.1f, 27.3f},
      {"top", 12.4f, -15.6f, 33.3f, 17.8f, 9.1f, 20.5f},
      {"bottom", 10.8f, 12.2f, 31.7f, 15.9f, 20.4f, 55.1f},
      {"all four", -30.0f, -30.0f, 90.0f, -10.0f, 10.0f, 90.0f},
      {"a corner only", -5.0f, -5.0f, 9.5f, -5.0f, -5.0f, 8.25f},
      {"outside entirely", 40.0f, 2.0f, 47.0f, 3.0f, 44.0f, 38.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Vertex a = at(k.ax, k.ay), b = at(k.bx, k.by), c = at(k.cx, k.cy);
    expectCoverage(a, b, c, 7, 5, 36, 30);
    expectCoverage(a, c, b, 7, 5, 36, 30);  // the other winding
  }
}

TEST(Raster, ThinDegenerateAndOnePixelTrianglesCoverExactlyTheirCentres) {
  struct Case {
    const char* what;
    float ax, ay, bx, by, cx, cy;
  } cases[] = {
      {"collinear", 3, 3, 20, 20, 40, 40},
      {"all one point", 10, 10, 10, 10, 10, 10},
      {"horizontal sliver", 2.2f, 10.45f, 45.1f, 10.55f, 30.3f, 10.6f},
      {"vertical sliver", 20.45f, 1.2f, 20.6f, 38.7f, 20.52f, 20.0f},
      {"diagonal sliver", 1.0f, 1.1f, 46.0f, 38.0f, 46.1f, 38.3f},
      {"one pixel", 9.3f, 9.2f, 10.7f, 9.4f, 9.6f, 10.8f},
      {"one-pixel rows", 12.4f, 2.0f, 12.9f, 2.0f, 12.6f, 37.0f},
      {"horizontal edges on centres", 4.5f, 6.5f, 30.5f, 6.5f, 4.5f, 21.5f},
      {"sub-pixel, no centre", 5.55f, 5.6f, 5.9f, 5.6f, 5.7f, 5.95f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Vertex a = at(k.ax, k.ay), b = at(k.bx, k.by), c = at(k.cx, k.cy);
    expectCoverage(a, b, c, 0, 0, kBufW, kBufH);
    expectCoverage(b, a, c, 3, 1, 45, 39);
  }
}

TEST(Raster, RandomTrianglesReachingPastTheTargetCoverExactlyTheirCentres) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-30.0f, 80.0f), near(-2.0f, 50.0f);
  for (int i = 0; i < 300; i++) {
    SCOPED_TRACE(i);
    auto& d = i % 2 ? pos : near;
    Vertex a = at(d(rng), d(rng)), b = at(d(rng), d(rng)), c = at(d(rng), d(rng));
    expectCoverage(a, b, c, 5, 3, 41, 36);
    if (HasFatalFailure()) return;
  }
}

namespace {

/// A 4 x 4 texture with a distinct RGB565 value per texel.
std::vector<uint16_t> distinctTexels(int w, int h) {
  std::vector<uint16_t> t;
  for (int i = 0; i < w * h; i++) t.push_back(static_cast<uint16_t>(0x0841 * (i + 1) + (i << 11)));
  return t;
}

/// A state that the specialised routines take, and the same state made to go through the
/// general one: fog of factor 1 (the vertices' fog is 1) changes no colour.
FragState viaGeneral(FragState st) {
  st.fog = true;
  st.fogR = 200, st.fogG = 100, st.fogB = 50;
  return st;
}

}  // namespace

TEST(Raster, SpecialisedRoutinesGiveTheGeneralRoutinesPixelsAndDepths) {
  std::vector<uint16_t> tex = distinctTexels(8, 4);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-10.0f, 58.0f), unit(0.0f, 1.0f), st8(-12.0f, 20.0f);
  std::uniform_real_distribution<float> colour(-40.0f, 300.0f);  // some beyond 0..255
  for (int i = 0; i < 280; i++) {
    SCOPED_TRACE(i);
    FragState st;
    // Untextured; nearest replace, modulate, modulate clamping s; the same filtered linearly.
    int mode = i % 7;
    if (mode > 0) {
      st.units = 1;
      st.tex[0].color = tex.data();
      st.tex[0].width = 8, st.tex[0].height = 4;
      st.tex[0].func = mode % 3 == 1 ? kTexReplace : kTexModulate;
      st.tex[0].repeatS = mode % 3 != 0, st.tex[0].repeatT = mode != 6;
      st.tex[0].linear = mode > 3;
    }
    Vertex v[3];
    for (Vertex& x : v) {
      x = at(pos(rng), pos(rng), unit(rng));
      bool wild = i % 8 == 7;
      x.r = wild ? colour(rng) : 255 * unit(rng), x.g = 255 * unit(rng), x.b = 255 * unit(rng);
      x.s[0] = st8(rng), x.t[0] = st8(rng);
    }
    Surface fast, general;
    for (int k = 0; k < kBufW * kBufH; k++) {
      uint32_t z = (k * 2654435761u) >> 8;  // depths to test against, everywhere different
      fast.depth[k] = general.depth[k] = z;
    }
    drawTriangle(fast.target(4, 2, 43, 37), st, v[0], v[1], v[2]);
    drawTriangle(general.target(4, 2, 43, 37), viaGeneral(st), v[0], v[1], v[2]);
    ASSERT_EQ(general.color, fast.color);
    ASSERT_EQ(general.depth, fast.depth);
  }
}

TEST(Raster, TexturesWrapAndClampAcrossSpansOfEveryLength) {
  // A right triangle whose rows hold 1 to 45 pixels; s runs half a texel a pixel from -6.25,
  // t a quarter texel a row from -2.875 (pixel centres never near a texel edge).
  struct Case {
    int w;
    bool repeatS, repeatT, general;
  } cases[] = {
      {4, true, true, false}, {4, false, false, false}, {4, true, false, false},
      {4, true, true, true},  {4, false, true, true},   {3, true, true, false},  // 3: by modulo
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.w << " " << k.repeatS << k.repeatT << k.general);
    std::vector<uint16_t> tex = distinctTexels(k.w, 4);
    FragState st;
    st.units = 1;
    st.tex[0].color = tex.data();
    st.tex[0].width = k.w, st.tex[0].height = 4;
    st.tex[0].func = kTexReplace;
    st.tex[0].repeatS = k.repeatS, st.tex[0].repeatT = k.repeatT;
    if (k.general) st = viaGeneral(st);
    // Vertices at pixel corners: s = -6.25 + 0.5 (x - 1), t = -2.875 + 0.25 y at pixel centres.
    auto vert = [](float x, float y) {
      Vertex v = at(x, y);
      v.s[0] = -6.25f + 0.5f * (x - 1.5f), v.t[0] = -2.875f + 0.25f * (y - 0.5f);
      return v;
    };
    Surface s;
    drawTriangle(s.target(0, 0, kBufW, kBufH), st, vert(1, 0), vert(47, 0), vert(1, 40));
    int drawn = 0;
    for (int y = 0; y < kBufH; y++) {
      for (int x = 0; x < kBufW; x++) {
        if (s.color[y * kBufW + x] == kSentinel) continue;
        drawn++;
        int ix = static_cast<int>(std::floor(-6.25 + 0.5 * (x - 1)));
        int iy = static_cast<int>(std::floor(-2.875 + 0.25 * y));
        ix = k.repeatS ? ((ix % k.w) + k.w) % k.w : std::min(std::max(ix, 0), k.w - 1);
        iy = k.repeatT ? ((iy % 4) + 4) % 4 : std::min(std::max(iy, 0), 3);
        ASSERT_EQ(tex[iy * k.w + ix], s.color[y * kBufW + x]) << "pixel " << x << "," << y;
      }
    }
    EXPECT_GT(drawn, 800);
  }
}

TEST(Raster, LinearFilteringMixesTheFourTexelsAroundTheSamplePoint) {
  // A clamped 2 x 2 image of unlike channels sampled at one point by every pixel of a
  // triangle: each pixel shows the four texels weighed by the point's distance to their
  // centres (at half-texel positions), worked out here in doubles. Unequal distances on the
  // two axes tell the corner texels' weights apart.
  const uint16_t tex[4] = {pack565(248, 0, 40), pack565(0, 252, 80), pack565(120, 60, 200),
                           pack565(16, 128, 248)};
  struct Case {
    float s, t;
  } cases[] = {{0.5f, 0.5f}, {1.5f, 0.5f},  {0.5f, 1.5f},   {1.5f, 1.5f},
               {1.0f, 0.5f}, {0.75f, 1.25f}, {1.25f, 0.625f}, {0.0f, 2.0f}};
  for (const Case& k : cases) {
    // The reference: texel weights from the distances past the first centres, indices clamped.
    double fs = k.s - 0.5, ft = k.t - 0.5;
    int x0 = static_cast<int>(std::floor(fs)), y0 = static_cast<int>(std::floor(ft));
    double fx = fs - x0, fy = ft - y0;
    auto clampIndex = [](int i) { return std::min(std::max(i, 0), 1); };
    int32_t want[3] = {0, 0, 0};
    for (int c = 0; c < 3; c++) {
      double sum = 0;
      for (int j = 0; j < 2; j++) {
        for (int i = 0; i < 2; i++) {
          int32_t ch[3];
          unpack565(tex[clampIndex(y0 + j) * 2 + clampIndex(x0 + i)], &ch[0], &ch[1], &ch[2]);
          sum += ch[c] * (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
        }
      }
      want[c] = static_cast<int32_t>(std::floor(sum + 0.5));
    }
    for (bool general : {false, true}) {
      SCOPED_TRACE(::testing::Message() << k.s << "," << k.t << (general ? " general" : ""));
      FragState st;
      st.units = 1;
      st.tex[0].color = tex;
      st.tex[0].width = 2, st.tex[0].height = 2;
      st.tex[0].func = kTexReplace;
      st.tex[0].repeatS = st.tex[0].repeatT = false;
      st.tex[0].linear = true;
      if (general) st = viaGeneral(st);
      Vertex v[3] = {at(2, 2), at(30, 4), at(6, 30)};
      for (Vertex& x : v) x.s[0] = k.s, x.t[0] = k.t;
      Surface s;
      drawTriangle(s.target(0, 0, kBufW, kBufH), st, v[0], v[1], v[2]);
      int drawn = 0;
      for (uint16_t got : s.color) {
        if (got == kSentinel) continue;
        drawn++;
        ASSERT_EQ(pack565(want[0], want[1], want[2]), got);
      }
      EXPECT_GT(drawn, 300);
    }
  }
}

TEST(Raster, PackedFourTexelMixEqualsTheMixOfWidenedChannels) {
  // The mix on packed channels (red and blue in the lanes of one 64-bit sum) against mix4 of
  // each 8-bit channel, for every pair of distances and quads of extreme, alternating and
  // random texels: a carry between lanes or a wrongly widened channel shows in some pair.
  using namespace m3g::raster::pixel;
  std::vector<std::array<uint16_t, 4>> quads = {
      {0, 0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0, 0, 0xFFFF},
      {0xF800, 0x07E0, 0x001F, 0xFFFF}, {0x001F, 0xF800, 0xFFFF, 0x07E0}, {0x0841, 0x8410, 0x7BEF, 0xF81F}};
  std::mt19937 rng(17);
  for (int i = 0; i < 26; i++) {
    quads.push_back({static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
                     static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng())});
  }
  for (const auto& q : quads) {
    int32_t ch[4][3];
    for (int i = 0; i < 4; i++) unpack565(q[i], &ch[i][0], &ch[i][1], &ch[i][2]);
    TexelQuad packed = spreadQuad(q[0], q[1], q[2], q[3]);
    for (uint32_t fx = 0; fx < 256; fx++) {
      for (uint32_t fy = 0; fy < 256; fy++) {
        MixWeights w = mixWeights(fx, fy);
        ASSERT_EQ(w.w00 + w.w10 + w.w01 + w.w11, 65536u);
        ASSERT_EQ(w.w10, fx * (256 - fy));
        ASSERT_EQ(w.w01, (256 - fx) * fy);
        Texel got = mixQuad(w, packed);
        int32_t want[3];
        for (int c = 0; c < 3; c++) {
          want[c] = mix4(w, static_cast<uint32_t>(ch[0][c]), static_cast<uint32_t>(ch[1][c]),
                         static_cast<uint32_t>(ch[2][c]), static_cast<uint32_t>(ch[3][c]));
        }
        ASSERT_TRUE(got.r == want[0] && got.g == want[1] && got.b == want[2])
            << std::hex << q[0] << " " << q[1] << " " << q[2] << " " << q[3] << std::dec << " at "
            << fx << "," << fy << ": " << got.r << "," << got.g << "," << got.b << " against "
            << want[0] << "," << want[1] << "," << want[2];
      }
    }
  }
}

TEST(Raster, MagnifiedLinearRunsReuseTexelsOnlyWhileTheSamplePairStays) {
  // Linear filtering of a distinct-texel image magnified along a row (the specialised routine
  // reads the four texels once while the sample point stays between the same centres) and
  // minified, in both directions, with t drifting so the row pair changes inside runs too,
  // repeated and clamped: the general routine's pixels every time. (Flat: in perspective the
  // specialised routine steps between divisions, so only flat spans match bit for bit, and
  // both take the same run sampler.)
  struct Case {
    float s0, s1, t0, t1;
    bool repeat;
  } cases[] = {
      {-3.0f, 11.0f, 0.3f, 2.9f, true},   // 0.31 texel a pixel, rows change mid-run
      {11.0f, -3.0f, 2.9f, 0.3f, true},   // the same leftwards
      {-3.0f, 11.0f, 0.3f, 2.9f, false},  // clamped at both ends
      {0.2f, 0.9f, -0.4f, 4.4f, false},   // one pair across, rows clamped
      {-2.0f, 30.0f, 0.5f, 1.5f, true},   // 0.71 texel a pixel: no reuse
  };
  std::vector<uint16_t> tex = distinctTexels(8, 4);
  for (const Case& k : cases) {
    for (TexFunc func : {kTexReplace, kTexModulate}) {
      SCOPED_TRACE(::testing::Message() << k.s0 << ".." << k.s1 << " t " << k.t0 << ".." << k.t1
                                        << " repeat " << k.repeat << " func " << func);
      FragState st;
      st.units = 1;
      st.tex[0].color = tex.data();
      st.tex[0].width = 8, st.tex[0].height = 4;
      st.tex[0].func = func;
      st.tex[0].repeatS = st.tex[0].repeatT = k.repeat;
      st.tex[0].linear = true;
      auto vert = [&](float x, float y, float u, float v) {
        Vertex p = at(x, y);
        p.r = 200, p.g = 150, p.b = 90;
        p.s[0] = k.s0 + u * (k.s1 - k.s0), p.t[0] = k.t0 + v * (k.t1 - k.t0);
        return p;
      };
      Vertex a = vert(1, 2, 0, 0), b = vert(46, 2, 1, 0.3f), c = vert(46, 38, 1, 1),
             d = vert(1, 38, 0, 0.7f);
      Surface fast, general;
      for (auto* sf : {&fast, &general}) {
        const FragState& use = sf == &fast ? st : viaGeneral(st);
        drawTriangle(sf->target(0, 0, kBufW, kBufH), use, a, b, c);
        drawTriangle(sf->target(0, 0, kBufW, kBufH), use, a, c, d);
      }
      ASSERT_EQ(general.color, fast.color);
      EXPECT_GT(std::count_if(fast.color.begin(), fast.color.end(),
                              [](uint16_t p) { return p != kSentinel; }),
                1400);
    }
  }
}

TEST(Raster, PerspectiveRunsFollowTheExactDivisionAcrossRunBoundaries) {
  // A wall receding to the right across 45 pixels, its height shrinking with 1/w, s going
  // 0..sEnd along it and t 0..8 down it over an 8 x 8 repeated texture: every row's span holds
  // several runs and a partial one. Strong perspective with many texels makes short runs,
  // mild perspective with few texels long ones. The specialised routine divides at the runs'
  // ends and steps linearly between, choosing runs that stray under 1/512 texel.
  struct Case {
    float farInvW, sEnd;
  } cases[] = {// far ends on the 1/16-pixel grid; runs of 2, 4, 8, 16 and 2 pixels
               {0.5f, 8},
               {0.875f, 6},
               {18.0f / 19, 4},
               {301.0f / 304, 6},
               {0.75f, 24}};
  std::vector<uint16_t> tex = distinctTexels(8, 8);
  for (const Case& k : cases) {
    for (bool general : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << k.farInvW << " " << k.sEnd << (general ? " general" : " specialised"));
      FragState st;
      st.units = 1;
      st.tex[0].color = tex.data();
      st.tex[0].width = 8, st.tex[0].height = 8;
      st.tex[0].func = kTexReplace;
      if (general) st = viaGeneral(st);
      auto vert = [](float x, float y, float invW, float s, float t) {
        Vertex v = at(x, y);
        v.invW = invW, v.s[0] = s, v.t[0] = t;
        return v;
      };
      float half = 19 * k.farInvW;  // the far end's half height
      Vertex a = vert(1, 1, 1.0f, 0, 0), b = vert(46, 20 - half, k.farInvW, k.sEnd, 0),
             c = vert(46, 20 + half, k.farInvW, k.sEnd, 8), d = vert(1, 39, 1.0f, 0, 8);
      Surface s;
      drawTriangle(s.target(0, 0, kBufW, kBufH), st, a, b, c);
      drawTriangle(s.target(0, 0, kBufW, kBufH), st, a, c, d);
      const double tolerance = general ? 0.001 : 1.0 / 256;
      int checked = 0;
      for (int y = 0; y < kBufH; y++) {
        for (int x = 0; x < kBufW; x++) {
          uint16_t got = s.color[y * kBufW + x];
          if (got == kSentinel) continue;
          // Exact perspective-correct coordinates at the centre: 1/w and s/w are linear in x;
          // the height shrinks with 1/w, so t is the centre's place between the edges.
          double u = (x + 0.5 - 1) / 45.0;
          double iw = 1 + u * (k.farInvW - 1);
          double sx = u * k.farInvW * k.sEnd / iw;
          double top = 20 - 19 * iw, bottom = 20 + 19 * iw;
          double tx = 8 * (y + 0.5 - top) / (bottom - top);
          // Pixels whose centre lies this near a texel edge may fall either way.
          if (std::fabs(sx - std::round(sx)) < tolerance ||
              std::fabs(tx - std::round(tx)) < tolerance)
            continue;
          int ix = static_cast<int>(std::floor(sx)) & 7, iy = static_cast<int>(std::floor(tx)) & 7;
          checked++;
          ASSERT_EQ(tex[iy * 8 + ix], got)
              << "pixel " << x << "," << y << " s " << sx << " t " << tx;
        }
      }
      EXPECT_GT(checked, 1200);
    }
  }
}

TEST(Raster, BackdropStretchesItsCropAndBordersWithTheColour) {
  // A 2 x 2 image stretched over a viewport of 5 x 3 pixels at (6, 4), the target a part of it
  // and the area around; bordered: outside the crop the background colour shows.
  uint16_t img[4] = {0x1111, 0x2222, 0x3333, 0x4444};
  Backdrop bd;
  bd.color = 0xFF0000FF;
  bd.imageColor = img;
  bd.imageW = 2, bd.imageH = 2;
  bd.cropX = 0, bd.cropY = 0, bd.cropW = 2, bd.cropH = 2;
  bd.viewX = 6, bd.viewY = 4, bd.viewW = 5, bd.viewH = 3;
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat" : "border");
    bd.repeatX = bd.repeatY = repeat;
    Surface s;
    fillBackdrop(s.target(3, 2, 14, 9, false), bd);
    for (int y = 0; y < kBufH; y++) {
      for (int x = 0; x < kBufW; x++) {
        uint16_t want = kSentinel;
        if (x >= 3 && x < 14 && y >= 2 && y < 9) {
          // Crop texel under the pixel centre: floor((2 (x - vx) + 1) * cropW / (2 vw)).
          int ix = static_cast<int>(std::floor((2.0 * (x - 6) + 1) * 2 / 10.0));
          int iy = static_cast<int>(std::floor((2.0 * (y - 4) + 1) * 2 / 6.0));
          if (repeat) ix = ((ix % 2) + 2) % 2, iy = ((iy % 2) + 2) % 2;
          bool in = ix >= 0 && ix < 2 && iy >= 0 && iy < 2;
          want = in ? img[iy * 2 + ix] : pack565(0, 0, 255);
        }
        ASSERT_EQ(want, s.color[y * kBufW + x]) << "pixel " << x << "," << y;
      }
    }
  }
}
