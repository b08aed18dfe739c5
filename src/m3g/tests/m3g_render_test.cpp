// Renderer results read back from RGB565 surfaces: coverage and fill rule, depth order, blend
// modes, texel centres and filtering, fog, lighting, shading, layers, scope, sprites, targets.
// Expected values are worked out here from the API's formulas, not taken from the renderer.
#include <cmath>
#include <cstring>
#include <random>

#include "m3g_deform.h"
#include "m3g_render_rig.h"

using namespace m3gtest;

namespace {

/// Pixels hit by a shape drawn with additive blending: every hit adds 32 to red.
int hits(const Rgb& c) { return c.r / 32; }

M3GHandle countingAppearance(RenderRig& r) {
  M3GHandle ap = r.appearance();
  M3GHandle cm = r.compositing(kAlphaAdd, false);
  EXPECT_EQ(1, M3G_CompositingMode_setDepthWriteEnable(cm, 0));
  EXPECT_EQ(1, M3G_Appearance_setCompositingMode(ap, cm));
  EXPECT_EQ(1, M3G_Appearance_setPolygonMode(ap, r.polygonMode(kCullNone)));
  return ap;
}

}  // namespace

TEST_F(RenderRig, ClearFillsTheViewportOnlyWithTheBackgroundColour) {
  bind(16, 16, 0xFFFF);
  ASSERT_EQ(1, M3G_Graphics3D_setViewport(g3d, 2, 3, 5, 4));
  clear(0x00FF8000);
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      bool in = x >= 2 && x < 7 && y >= 3 && y < 7;
      EXPECT_EQ(in ? stored(255, 128, 0) : Rgb({255, 255, 255}), at(x, y)) << x << "," << y;
    }
  }
  // A null background clears to black.
  ASSERT_EQ(1, M3G_Graphics3D_clear(g3d, 0));
  EXPECT_EQ(Rgb({0, 0, 0}), at(2, 3));
}

TEST_F(RenderRig, RectanglesCoverExactlyTheHalfOpenPixelSpanOfTheirCentres) {
  // Edges through pixel centres: left and top edges take the pixel, right and bottom do not.
  struct Case {
    float x0, y0, x1, y1;
    int px0, py0, px1, py1;  // pixels covered: [px0, px1) x [py0, py1)
  } cases[] = {
      {2, 2, 6, 6, 2, 2, 6, 6},
      {2.5f, 2.5f, 6.5f, 6.5f, 2, 2, 6, 6},
      {2.625f, 2.375f, 6.375f, 6.625f, 3, 2, 6, 7},
      {0, 0, 16, 16, 0, 0, 16, 16},
      {-4, -4, 3.5f, 20, 0, 0, 3, 16},
      {7.5f, 7.5f, 8.5f, 8.5f, 7, 7, 8, 8},
      {7.625f, 7.625f, 8.375f, 8.375f, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
    bind(16, 16);
    drawTris(rect(c.x0, c.y0, c.x1, c.y1), static_cast<int32_t>(0xFF200000), countingAppearance(*this));
    for (int y = 0; y < 16; y++) {
      for (int x = 0; x < 16; x++) {
        bool in = x >= c.px0 && x < c.px1 && y >= c.py0 && y < c.py1;
        ASSERT_EQ(in ? 1 : 0, hits(at(x, y))) << x << "," << y;
      }
    }
  }
}

TEST_F(RenderRig, FansSharingEdgesHitEveryInsidePixelExactlyOnce) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
  for (int round = 0; round < 20; round++) {
    bind(32, 32);
    // A convex polygon on a circle with a fan from an off-centre point: every inner edge is
    // shared by two triangles, at arbitrary 1/8-pixel positions.
    int n = 5 + round % 7;
    std::vector<float> ring;
    for (int i = 0; i < n; i++) {
      float a = 6.2831853f * (static_cast<float>(i) + 0.3f * jitter(rng)) / static_cast<float>(n);
      ring.push_back(std::round((16 + 13 * std::cos(a)) * 8) / 8);
      ring.push_back(std::round((16 + 13 * std::sin(a)) * 8) / 8);
    }
    float cx = std::round((16 + 4 * jitter(rng)) * 8) / 8, cy = std::round((16 + 4 * jitter(rng)) * 8) / 8;
    std::vector<float> tris;
    for (int i = 0; i < n; i++) {
      int j = (i + 1) % n;
      tris.insert(tris.end(), {cx, cy, -10, ring[i * 2], ring[i * 2 + 1], -10, ring[j * 2],
                               ring[j * 2 + 1], -10});
    }
    drawTris(tris, static_cast<int32_t>(0xFF200000), countingAppearance(*this));
    for (int y = 0; y < 32; y++) {
      for (int x = 0; x < 32; x++) {
        // Strictly inside the ring (on the side of every edge where the centre lies)?
        float px = x + 0.5f, py = y + 0.5f;
        bool inside = true, outside = false;
        for (int i = 0; i < n; i++) {
          int j = (i + 1) % n;
          float ex = ring[j * 2] - ring[i * 2], ey = ring[j * 2 + 1] - ring[i * 2 + 1];
          float side = ex * (py - ring[i * 2 + 1]) - ey * (px - ring[i * 2]);
          float centre = ex * (cy - ring[i * 2 + 1]) - ey * (cx - ring[i * 2]);
          if (side * centre <= 0) inside = false;
          if (side * centre < 0) outside = true;
        }
        int h = hits(at(x, y));
        ASSERT_LE(h, 1) << "round " << round << " pixel " << x << "," << y;
        if (inside) ASSERT_EQ(1, h) << "round " << round << " pixel " << x << "," << y;
        if (outside) ASSERT_EQ(0, h) << "round " << round << " pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(RenderRig, DepthTestKeepsTheNearerSurfaceInEitherOrder) {
  struct Case {
    bool nearFirst, depthTest, depthWrite;
    Rgb overlap;
  } cases[] = {
      {true, true, true, stored(255, 0, 0)},   // far one fails the test
      {false, true, true, stored(255, 0, 0)},  // near one overwrites
      {true, false, true, stored(0, 0, 255)},  // no test: the last one drawn
      {true, true, false, stored(0, 0, 255)},  // near one did not write its depth
  };
  for (const Case& c : cases) {
    bind(16, 16);
    clear(0);
    M3GHandle ap = appearance();
    M3GHandle cm = compositing(kReplace, c.depthTest);
    ASSERT_EQ(1, M3G_CompositingMode_setDepthWriteEnable(cm, c.depthWrite ? 1 : 0));
    ASSERT_EQ(1, M3G_Appearance_setCompositingMode(ap, cm));
    auto nearRect = [&] { drawTris(rect(2, 2, 10, 10, -5), static_cast<int32_t>(0xFFFF0000), ap); };
    auto farRect = [&] { drawTris(rect(6, 6, 14, 14, -50), static_cast<int32_t>(0xFF0000FF), ap); };
    if (c.nearFirst) {
      nearRect();
      farRect();
    } else {
      farRect();
      nearRect();
    }
    EXPECT_EQ(c.overlap, at(8, 8)) << c.nearFirst << c.depthTest << c.depthWrite;
    EXPECT_EQ(stored(255, 0, 0), at(3, 3));
    EXPECT_EQ(stored(0, 0, 255), at(12, 12));
  }
}

TEST_F(RenderRig, EachBlendModeOnOnePixel) {
  // Destination (132, 130, 66) is exact in RGB565; sources are vertex colours.
  struct Case {
    int32_t mode;
    uint32_t src;
    Rgb want;
  } cases[] = {
      {kReplace, 0x80C86432, stored(200, 100, 50)},
      {kAlpha, 0xFF000000, stored(0, 0, 0)},
      {kAlpha, 0x00FFFFFF, stored(132, 130, 66)},
      // 255 * 128 / 255 + d * 127 / 255
      {kAlpha, 0x80FFFFFF, stored(128 + 66, 128 + 65, 128 + 33)},
      {kAlphaAdd, 0xFF6432C8, stored(232, 180, 255)},
      {kAlphaAdd, 0x80FF0000, stored(255, 130, 66)},  // 132 + 128 clamps
      {kModulate, 0xFFFF8000, stored(132, 65, 0)},     // 128 * 130 / 255 = 65.25
      {kModulateX2, 0xFF80FF40, stored(132, 255, 34)}, // 2 * 66, 2 * 130 clamps, 2 * 17
  };
  for (const Case& c : cases) {
    bind(4, 4);
    clear(0x00848242);
    ASSERT_EQ(stored(132, 130, 66), at(1, 1));
    M3GHandle ap = appearance();
    ASSERT_EQ(1, M3G_Appearance_setCompositingMode(ap, compositing(c.mode)));
    drawTris(rect(1, 1, 2, 2), static_cast<int32_t>(c.src), ap);
    EXPECT_EQ(c.want, at(1, 1)) << "mode " << c.mode << " source " << std::hex << c.src;
    EXPECT_EQ(stored(132, 130, 66), at(2, 2));
  }
}

TEST_F(RenderRig, AlphaTestAndColourWriteMask) {
  bind(8, 8);
  clear(0);
  M3GHandle ap = appearance();
  M3GHandle cm = compositing(kReplace);
  ASSERT_EQ(1, M3G_CompositingMode_setAlphaThreshold(cm, 0.5f));
  ASSERT_EQ(1, M3G_Appearance_setCompositingMode(ap, cm));
  drawTris(rect(0, 0, 4, 8), static_cast<int32_t>(0x7FFF0000), ap);  // 127/255 < 0.5: dropped
  drawTris(rect(4, 0, 8, 8), static_cast<int32_t>(0x80FF0000), ap);  // 128/255 passes
  EXPECT_EQ(Rgb({0, 0, 0}), at(1, 1));
  EXPECT_EQ(stored(255, 0, 0), at(5, 1));
  // Colour writes off: the depth still lands, so a farther red rectangle is hidden.
  M3GHandle ap2 = appearance();
  M3GHandle cm2 = compositing(kReplace);
  ASSERT_EQ(1, M3G_CompositingMode_setColorWriteEnable(cm2, 0));
  ASSERT_EQ(1, M3G_Appearance_setCompositingMode(ap2, cm2));
  clear(0);
  drawTris(rect(0, 0, 8, 8, -5), static_cast<int32_t>(0xFF00FF00), ap2);
  drawTris(rect(0, 0, 8, 8, -20), static_cast<int32_t>(0xFFFF0000));
  EXPECT_EQ(Rgb({0, 0, 0}), at(3, 3));
}

TEST_F(RenderRig, DepthOffsetPullsCoplanarSurfacesForward) {
  bind(8, 8);
  clear(0);
  drawTris(rect(0, 0, 8, 8, -10), static_cast<int32_t>(0xFFFF0000));
  // The same plane again: with depth-test "less or equal" it passes; pushed back, it fails.
  M3GHandle ap = appearance();
  M3GHandle cm = compositing(kReplace);
  ASSERT_EQ(1, M3G_CompositingMode_setDepthOffset(cm, 0, 4));
  ASSERT_EQ(1, M3G_Appearance_setCompositingMode(ap, cm));
  drawTris(rect(0, 0, 8, 8, -10), static_cast<int32_t>(0xFF00FF00), ap);
  EXPECT_EQ(stored(255, 0, 0), at(4, 4));
  ASSERT_EQ(1, M3G_CompositingMode_setDepthOffset(cm, 0, -4));
  drawTris(rect(0, 0, 8, 8, -10), static_cast<int32_t>(0xFF0000FF), ap);
  EXPECT_EQ(stored(0, 0, 255), at(4, 4));
}

namespace {

/// A w x h RGB texture whose texel (i, j) is (i * 255 / (w - 1), j * 255 / (h - 1), 77).
M3GHandle gradientTexture(RenderRig& r, int w, int h, int32_t filter, int32_t wrap) {
  std::vector<uint8_t> rgb;
  for (int j = 0; j < h; j++) {
    for (int i = 0; i < w; i++) {
      rgb.push_back(static_cast<uint8_t>(i * 255 / (w - 1)));
      rgb.push_back(static_cast<uint8_t>(j * 255 / (h - 1)));
      rgb.push_back(77);
    }
  }
  M3GHandle img = 0, tex = 0;
  EXPECT_EQ(1, M3G_Image2D_create(kImgRgb, w, h, static_cast<int32_t>(rgb.size()), rgb.data(), &img));
  r.keep(img);
  EXPECT_EQ(1, M3G_Texture2D_create(img, &tex));
  r.keep(tex);
  EXPECT_EQ(1, M3G_Texture2D_setFiltering(tex, kFilterBase, filter));
  EXPECT_EQ(1, M3G_Texture2D_setWrapping(tex, wrap, wrap));
  EXPECT_EQ(1, M3G_Texture2D_setBlending(tex, kFuncReplace));
  return tex;
}

/// A textured rectangle: texture coordinates (s0, t0) at the top-left corner, (s1, t1) at the
/// bottom-right (in quarters).
void texturedRect(RenderRig& r, float x0, float y0, float x1, float y1, int s0, int t0, int s1,
                  int t1, M3GHandle tex, int unit = 0, M3GHandle ap = 0) {
  M3GHandle vb = r.vertices(RenderRig::rect(x0, y0, x1, y1));
  M3GHandle tc = r.shortArray(2, {s0, t0, s0, t1, s1, t1, s0, t0, s1, t1, s1, t0});
  float bias[3] = {0, 0, 0};
  EXPECT_EQ(1, M3G_VertexBuffer_setTexCoords(vb, unit, tc, 0.25f, 2, bias));
  if (!ap) ap = r.appearance();
  EXPECT_EQ(1, M3G_Appearance_setTexture(ap, unit, tex));
  r.draw(vb, r.triangles(6), ap);
}

}  // namespace

TEST_F(RenderRig, NearestAndLinearFilteringAtTexelCentresGiveTheTexel) {
  for (int32_t filter : {kFilterNearest, kFilterLinear}) {
    bind(12, 12);
    clear(0);
    // 4 x 4 texels onto 4 x 4 pixels: pixel centres land on texel centres.
    texturedRect(*this, 4, 4, 8, 8, 0, 0, 4, 4, gradientTexture(*this, 4, 4, filter, kClamp));
    for (int j = 0; j < 4; j++) {
      for (int i = 0; i < 4; i++) {
        EXPECT_EQ(stored(i * 85, j * 85, 77), at(4 + i, 4 + j)) << filter << " " << i << "," << j;
      }
    }
  }
}

TEST_F(RenderRig, LinearFilteringWeighsTheTwoNearestTexelCentres) {
  bind(8, 8);
  clear(0);
  // 2 x 2 texels (0 and 255 in red) stretched over 8 x 8 pixels, clamped at the borders.
  texturedRect(*this, 0, 0, 8, 8, 0, 0, 4, 4, gradientTexture(*this, 2, 2, kFilterLinear, kClamp));
  for (int x = 0; x < 8; x++) {
    double s = (x + 0.5) / 4.0 - 0.5;  // texel-centre distance from texel 0
    double w = s < 0 ? 0 : (s > 1 ? 1 : s);
    int want = static_cast<int>(std::lround(255 * w));
    EXPECT_EQ(q5(want), at(x, 0).r) << x;
  }
  // Nearest with repeat: coordinates -1..1 show the texture twice.
  bind(8, 8);
  clear(0);
  texturedRect(*this, 0, 0, 8, 8, -4, 0, 4, 4, gradientTexture(*this, 2, 2, kFilterNearest, kWrapRepeat));
  const int reds[8] = {0, 0, 255, 255, 0, 0, 255, 255};
  for (int x = 0; x < 8; x++) EXPECT_EQ(q5(reds[x]), at(x, 0).r) << x;
}

TEST_F(RenderRig, TextureFunctionsCombineFragmentAndTexel) {
  // One texel (200, 100, 50) with alpha 128 over a fragment (100, 200, 255, 255); blend colour
  // (0, 255, 0). Expected per the texture function formulas, with the texel as its RGB565
  // plane keeps it: (206, 100, 49).
  auto m = [](int a, int b) { return static_cast<int>(std::lround(a * b / 255.0)); };
  struct Case {
    int32_t func;
    Rgb want;
  } cases[] = {
      {kFuncReplace, stored(200, 100, 50)},
      {kFuncModulate, stored(m(100, 206), m(200, 100), m(255, 49))},
      {kFuncDecal, stored(m(100, 127) + m(206, 128), m(200, 127) + m(100, 128), m(255, 127) + m(49, 128))},
      {kFuncBlend, stored(m(100, 49), m(200, 155) + m(255, 100), m(255, 206))},
      {kFuncAdd, stored(255, 255, 255)},
  };
  for (const Case& c : cases) {
    bind(4, 4);
    clear(0);
    uint8_t texel[4] = {200, 100, 50, 128};
    M3GHandle img = 0, tex = 0;
    ASSERT_EQ(1, M3G_Image2D_create(kImgRgba, 1, 1, 4, texel, &img));
    keep(img);
    ASSERT_EQ(1, M3G_Texture2D_create(img, &tex));
    keep(tex);
    ASSERT_EQ(1, M3G_Texture2D_setBlending(tex, c.func));
    ASSERT_EQ(1, M3G_Texture2D_setBlendColor(tex, 0x0000FF00));
    M3GHandle vb = vertices(rect(0, 0, 4, 4), static_cast<int32_t>(0xFF64C8FF));
    float bias[3] = {0, 0, 0};
    ASSERT_EQ(1, M3G_VertexBuffer_setTexCoords(vb, 0, shortArray(2, {0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0}), 1, 2, bias));
    M3GHandle ap = appearance();
    ASSERT_EQ(1, M3G_Appearance_setTexture(ap, 0, tex));
    draw(vb, triangles(6), ap);
    EXPECT_EQ(c.want, at(1, 1)) << "function " << c.func;
  }
}

TEST_F(RenderRig, TwoTextureUnitsApplyInOrder) {
  bind(4, 4);
  clear(0);
  uint8_t red[3] = {255, 0, 0}, half[3] = {128, 128, 128};
  M3GHandle i0 = 0, i1 = 0, t0 = 0, t1 = 0;
  ASSERT_EQ(1, M3G_Image2D_create(kImgRgb, 1, 1, 3, red, &i0));
  ASSERT_EQ(1, M3G_Image2D_create(kImgRgb, 1, 1, 3, half, &i1));
  keep(i0), keep(i1);
  ASSERT_EQ(1, M3G_Texture2D_create(i0, &t0));
  ASSERT_EQ(1, M3G_Texture2D_create(i1, &t1));
  keep(t0), keep(t1);
  ASSERT_EQ(1, M3G_Texture2D_setBlending(t0, kFuncReplace));
  ASSERT_EQ(1, M3G_Texture2D_setBlending(t1, kFuncModulate));
  M3GHandle vb = vertices(rect(0, 0, 4, 4));
  M3GHandle tc = shortArray(2, {0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0});
  float bias[3] = {0, 0, 0};
  ASSERT_EQ(1, M3G_VertexBuffer_setTexCoords(vb, 0, tc, 1, 2, bias));
  ASSERT_EQ(1, M3G_VertexBuffer_setTexCoords(vb, 1, tc, 1, 2, bias));
  M3GHandle ap = appearance();
  ASSERT_EQ(1, M3G_Appearance_setTexture(ap, 0, t0));
  ASSERT_EQ(1, M3G_Appearance_setTexture(ap, 1, t1));
  draw(vb, triangles(6), ap);
  EXPECT_EQ(stored(128, 0, 0), at(2, 2));
}

TEST_F(RenderRig, FogAtKnownDistances) {
  struct Case {
    int32_t mode;
    float a, b;  // linear: near, far; exponential: density
    float z;
    double factor;
  } cases[] = {
      {kFogLinear, 0, 40, -16, 0.6},
      {kFogLinear, 0, 40, -40, 0.0},
      {kFogLinear, 20, 40, -10, 1.0},
      {kFogExp, 0.05f, 0, -20, std::exp(-1.0)},
      {kFogExp, 0.1f, 0, -5, std::exp(-0.5)},
  };
  for (const Case& c : cases) {
    bind(4, 4);
    clear(0);
    M3GHandle fog = 0;
    ASSERT_EQ(1, M3G_Fog_create(&fog));
    keep(fog);
    ASSERT_EQ(1, M3G_Fog_setMode(fog, c.mode));
    if (c.mode == kFogLinear) {
      ASSERT_EQ(1, M3G_Fog_setLinear(fog, c.a, c.b));
    } else {
      ASSERT_EQ(1, M3G_Fog_setDensity(fog, c.a));
    }
    ASSERT_EQ(1, M3G_Fog_setColor(fog, 0x000000FF));
    M3GHandle ap = appearance();
    ASSERT_EQ(1, M3G_Appearance_setFog(ap, fog));
    drawTris(rect(0, 0, 4, 4, c.z), static_cast<int32_t>(0xFFFFFF00), ap);
    int k = static_cast<int>(std::lround(255 * c.factor));
    EXPECT_EQ(stored(k, k, 255 - k), at(1, 1)) << "mode " << c.mode << " z " << c.z;
  }
}

namespace {

/// A quad facing +z (normals given) lit by the context's lights with a material.
void litQuad(RenderRig& r, int nz, M3GHandle material, M3GHandle pm, float z = -10) {
  M3GHandle vb = r.vertices(RenderRig::rect(0, 0, 8, 8, z));
  std::vector<int> n;
  for (int i = 0; i < 6; i++) n.insert(n.end(), {0, 0, nz});
  EXPECT_EQ(1, M3G_VertexBuffer_setNormals(vb, r.byteArray(3, n)));
  M3GHandle ap = r.appearance();
  EXPECT_EQ(1, M3G_Appearance_setMaterial(ap, material));
  if (pm) EXPECT_EQ(1, M3G_Appearance_setPolygonMode(ap, pm));
  r.draw(vb, r.triangles(6), ap);
}

M3GHandle light(RenderRig& r, int32_t mode, int32_t color, float intensity, float rotX = 0,
                const float* at = nullptr) {
  M3GHandle l = 0, t = 0;
  EXPECT_EQ(1, M3G_Light_create(&l));
  r.keep(l);
  EXPECT_EQ(1, M3G_Light_setMode(l, mode));
  EXPECT_EQ(1, M3G_Light_setColor(l, color));
  EXPECT_EQ(1, M3G_Light_setIntensity(l, intensity));
  EXPECT_EQ(1, M3G_Transform_create(&t));
  r.keep(t);
  if (at) EXPECT_EQ(1, M3G_Transform_postTranslate(t, at));
  float rot[4] = {rotX, 1, 0, 0};
  EXPECT_EQ(1, M3G_Transform_postRotate(t, rot));
  int32_t index = -1;
  EXPECT_EQ(1, M3G_Graphics3D_addLight(r.g3d, l, t, &index));
  return l;
}

}  // namespace

TEST_F(RenderRig, LitQuadMatchesTheLightingEquation) {
  bind(8, 8);
  clear(0);
  M3GHandle mat = 0;
  ASSERT_EQ(1, M3G_Material_create(&mat));
  keep(mat);
  ASSERT_EQ(1, M3G_Material_setColor(mat, kMatDiffuse, static_cast<int32_t>(0xFFC86432)));
  ASSERT_EQ(1, M3G_Material_setColor(mat, kMatAmbient, 0x00808080));
  ASSERT_EQ(1, M3G_Material_setColor(mat, kMatEmissive, 0x00000010));
  // A directional light tilted 60 degrees from the normal (N.L = 0.5), an ambient light.
  light(*this, kDirectional, 0x00FFFFFF, 1.0f, 60);
  light(*this, kAmbient, 0x00404040, 1.0f);
  litQuad(*this, 127, mat, 0);
  auto want = [](double dif, double emi) {
    return static_cast<int>(std::lround(255 * (dif / 255 * 0.5 + (128 / 255.0) * (64 / 255.0) + emi / 255)));
  };
  EXPECT_EQ(stored(want(200, 0), want(100, 0), want(50, 16)), at(4, 4));
}

TEST_F(RenderRig, SpotAndOmniLightsFallOffAsConfigured) {
  bind(8, 8);
  clear(0);
  M3GHandle mat = 0;
  ASSERT_EQ(1, M3G_Material_create(&mat));
  keep(mat);
  ASSERT_EQ(1, M3G_Material_setColor(mat, kMatDiffuse, static_cast<int32_t>(0xFFFFFFFF)));
  ASSERT_EQ(1, M3G_Material_setColor(mat, kMatAmbient, 0));
  // An omni light 10 units in front of the quad's centre with attenuation 1 / (1 + 0.01 d^2).
  // Lighting is per vertex: every corner is 4, 4 and 10 units away, so the quad is uniform.
  float pos[3] = {4, -4, 0};
  M3GHandle l = light(*this, kOmni, 0x00FFFFFF, 1.0f, 0, pos);
  ASSERT_EQ(1, M3G_Light_setAttenuation(l, 1, 0, 0.01f));
  litQuad(*this, 127, mat, 0);
  double d2 = 16 + 16 + 100, ndl = 10 / std::sqrt(d2);
  int want = static_cast<int>(std::lround(255 * ndl / (1 + 0.01 * d2)));
  EXPECT_EQ(stored(want, want, want), at(4, 4));
  EXPECT_EQ(stored(want, want, want), at(0, 7));
  // A spot of 10 degrees pointing straight at the centre leaves the corners (45 degrees off
  // axis seen from 4 units away) dark.
  ASSERT_EQ(1, M3G_Graphics3D_resetLights(g3d));
  clear(0);
  float near[3] = {4, -4, -6};
  M3GHandle s = light(*this, kSpot, 0x00FFFFFF, 1.0f, 0, near);
  ASSERT_EQ(1, M3G_Light_setSpotAngle(s, 10));
  litQuad(*this, 127, mat, 0);
  EXPECT_EQ(Rgb({0, 0, 0}), at(0, 0));
}

TEST_F(RenderRig, TwoSidedLightingLightsBackFacesWithTheReversedNormal) {
  for (bool twoSided : {false, true}) {
    bind(8, 8);
    clear(0);
    ASSERT_EQ(1, M3G_Graphics3D_resetLights(g3d));
    M3GHandle mat = 0;
    ASSERT_EQ(1, M3G_Material_create(&mat));
    keep(mat);
    ASSERT_EQ(1, M3G_Material_setColor(mat, kMatDiffuse, static_cast<int32_t>(0xFFFFFFFF)));
    ASSERT_EQ(1, M3G_Material_setColor(mat, kMatAmbient, 0));
    light(*this, kDirectional, 0x00FFFFFF, 1.0f);
    M3GHandle pm = polygonMode(kCullNone);
    ASSERT_EQ(1, M3G_PolygonMode_setWinding(pm, kWindCw));  // the quad shows its back
    ASSERT_EQ(1, M3G_PolygonMode_setTwoSidedLightingEnable(pm, twoSided ? 1 : 0));
    litQuad(*this, -127, mat, pm);  // normals point away from the viewer and the light
    EXPECT_EQ(twoSided ? stored(255, 255, 255) : Rgb({0, 0, 0}), at(4, 4)) << twoSided;
  }
}

TEST_F(RenderRig, CullingFollowsWindingAndMode) {
  struct Case {
    int32_t culling, winding;
    bool drawn;
  } cases[] = {{kCullBack, kWindCcw, true}, {kCullFront, kWindCcw, false},
               {kCullBack, kWindCw, false}, {kCullFront, kWindCw, true},
               {kCullNone, kWindCw, true}};
  for (const Case& c : cases) {
    bind(8, 8);
    clear(0);
    M3GHandle ap = appearance();
    M3GHandle pm = polygonMode(c.culling);
    ASSERT_EQ(1, M3G_PolygonMode_setWinding(pm, c.winding));
    ASSERT_EQ(1, M3G_Appearance_setPolygonMode(ap, pm));
    drawTris(rect(0, 0, 8, 8), static_cast<int32_t>(0xFFFFFFFF), ap);
    EXPECT_EQ(c.drawn ? stored(255, 255, 255) : Rgb({0, 0, 0}), at(4, 4)) << c.culling << " " << c.winding;
  }
}

TEST_F(RenderRig, FlatShadingTakesTheLastVertexColourSmoothInterpolates) {
  for (int32_t shading : {kShadeFlat, kShadeSmooth}) {
    bind(16, 16);
    clear(0);
    M3GHandle vb = vertices({0, 0, -10, 0, 16, -10, 16, 16, -10});
    ASSERT_EQ(1, M3G_VertexBuffer_setColors(vb, byteArray(3, {-1, 0, 0, 0, -1, 0, 0, 0, -1})));
    M3GHandle ap = appearance();
    ASSERT_EQ(1, M3G_Appearance_setPolygonMode(ap, polygonMode(kCullBack, shading)));
    draw(vb, triangles(3), ap);
    if (shading == kShadeFlat) {
      EXPECT_EQ(stored(0, 0, 255), at(1, 8));
      EXPECT_EQ(stored(0, 0, 255), at(2, 14));
    } else {
      // Pixel (2, 13) centre (2.5, 13.5): weights red 2.5/16, green 11/16, blue 2.5/16.
      Rgb c = at(2, 13);
      EXPECT_NEAR(255 * 2.5 / 16, c.r, 8);
      EXPECT_NEAR(255 * 11.0 / 16, c.g, 4);
      EXPECT_NEAR(255 * 2.5 / 16, c.b, 8);
    }
  }
}

namespace {

M3GHandle meshOf(RenderRig& r, const std::vector<float>& xyz, int32_t color, M3GHandle ap) {
  M3GHandle m = 0;
  EXPECT_EQ(1, M3G_Mesh_create(r.vertices(xyz, color), r.triangles(static_cast<int>(xyz.size() / 3)), ap, &m));
  return r.keep(m);
}

}  // namespace

TEST_F(RenderRig, LayersOrderDrawingScopeAndAlphaFactorSelectAndFade) {
  for (int redLayer : {1, -1}) {
    bind(8, 8);
    clear(0);
    M3GHandle red = appearance(), green = appearance();
    ASSERT_EQ(1, M3G_Appearance_setCompositingMode(red, compositing(kReplace, false)));
    ASSERT_EQ(1, M3G_Appearance_setCompositingMode(green, compositing(kReplace, false)));
    ASSERT_EQ(1, M3G_Appearance_setLayer(red, redLayer));
    M3GHandle group = 0;
    ASSERT_EQ(1, M3G_Group_create(&group));
    keep(group);
    ASSERT_EQ(1, M3G_Group_addChild(group, meshOf(*this, rect(0, 0, 6, 6, -5), static_cast<int32_t>(0xFFFF0000), red)));
    ASSERT_EQ(1, M3G_Group_addChild(group, meshOf(*this, rect(2, 2, 8, 8, -20), static_cast<int32_t>(0xFF00FF00), green)));
    ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, group, 0));
    EXPECT_EQ(redLayer > 0 ? stored(255, 0, 0) : stored(0, 255, 0), at(4, 4)) << redLayer;
  }
  // Scope: the camera sees scope 1 only.
  bind(8, 8);
  clear(0);
  ASSERT_EQ(1, M3G_Node_setScope(camera, 1));
  M3GHandle a = meshOf(*this, rect(0, 0, 4, 8), static_cast<int32_t>(0xFFFF0000), appearance());
  M3GHandle b = meshOf(*this, rect(4, 0, 8, 8), static_cast<int32_t>(0xFF00FF00), appearance());
  ASSERT_EQ(1, M3G_Node_setScope(a, 2));
  ASSERT_EQ(1, M3G_Node_setScope(b, 3));
  ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, a, 0));
  ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, b, 0));
  EXPECT_EQ(Rgb({0, 0, 0}), at(1, 1));
  EXPECT_EQ(stored(0, 255, 0), at(6, 1));
  // Alpha factors multiply down the hierarchy into the vertex alpha.
  bind(8, 8);
  clear(0);
  M3GHandle ap = appearance();
  ASSERT_EQ(1, M3G_Appearance_setCompositingMode(ap, compositing(kAlpha)));
  M3GHandle g = 0;
  ASSERT_EQ(1, M3G_Group_create(&g));
  keep(g);
  M3GHandle m = meshOf(*this, rect(0, 0, 8, 8), static_cast<int32_t>(0xFFFFFFFF), ap);
  ASSERT_EQ(1, M3G_Group_addChild(g, m));
  ASSERT_EQ(1, M3G_Node_setAlphaFactor(g, 0.5f));
  ASSERT_EQ(1, M3G_Node_setAlphaFactor(m, 0.5f));
  ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, g, 0));
  EXPECT_EQ(stored(64, 64, 64), at(3, 3));  // 255 * 0.25 = 63.75
}

TEST_F(RenderRig, LightScopeLimitsWhichMeshesALightReaches) {
  bind(8, 8);
  clear(0);
  M3GHandle mat = 0;
  ASSERT_EQ(1, M3G_Material_create(&mat));
  keep(mat);
  ASSERT_EQ(1, M3G_Material_setColor(mat, kMatAmbient, 0));
  M3GHandle l = light(*this, kDirectional, 0x00FFFFFF, 1.0f);
  ASSERT_EQ(1, M3G_Node_setScope(l, 2));
  litQuad(*this, 127, mat, 0);  // immediate mode scope -1 includes 2: lit
  EXPECT_EQ(stored(0xCC, 0xCC, 0xCC), at(4, 4));
  clear(0);
  M3GHandle vb = vertices(rect(0, 0, 8, 8));
  std::vector<int> n;
  for (int i = 0; i < 6; i++) n.insert(n.end(), {0, 0, 127});
  ASSERT_EQ(1, M3G_VertexBuffer_setNormals(vb, byteArray(3, n)));
  M3GHandle ap = appearance();
  ASSERT_EQ(1, M3G_Appearance_setMaterial(ap, mat));
  draw(vb, triangles(6), ap, 1);  // scope 1: the light misses it
  EXPECT_EQ(Rgb({0, 0, 0}), at(4, 4));
}

TEST_F(RenderRig, UnscaledSpriteShowsItsCropPixelForPixel) {
  // A 4 x 4 image, texel (i, j) = (64 i, 64 j, 0), alpha 0 in texel (0, 0).
  std::vector<uint8_t> rgba;
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 4; i++) rgba.insert(rgba.end(), {uint8_t(64 * i), uint8_t(64 * j), 0, uint8_t(i + j ? 255 : 0)});
  }
  M3GHandle img = 0;
  ASSERT_EQ(1, M3G_Image2D_create(kImgRgba, 4, 4, 16 * 4, rgba.data(), &img));
  keep(img);
  struct Case {
    int cx, cy, cw, ch;
    bool mirrored;
  } cases[] = {{0, 0, 4, 4, false}, {4, 0, -4, 4, true}};
  for (const Case& c : cases) {
    bind(16, 16);
    clear(0x000000FF);
    M3GHandle ap = appearance();
    ASSERT_EQ(1, M3G_Appearance_setCompositingMode(ap, compositing(kAlpha)));
    M3GHandle sp = 0;
    ASSERT_EQ(1, M3G_Sprite3D_create(0, img, ap, &sp));
    keep(sp);
    ASSERT_EQ(1, M3G_Sprite3D_setCrop(sp, c.cx, c.cy, c.cw, c.ch));
    float pos[3] = {8, -8, -10};
    ASSERT_EQ(1, M3G_Transformable_setTranslation(sp, pos));
    ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, sp, 0));
    for (int j = 0; j < 4; j++) {
      for (int i = 0; i < 4; i++) {
        int ti = c.mirrored ? 3 - i : i;
        Rgb want = ti + j ? stored(64 * ti, 64 * j, 0) : stored(0, 0, 255);
        EXPECT_EQ(want, at(6 + i, 6 + j)) << i << "," << j;
      }
    }
    EXPECT_EQ(stored(0, 0, 255), at(5, 6));
    EXPECT_EQ(stored(0, 0, 255), at(10, 6));
  }
}

TEST_F(RenderRig, ImageTargetReceivesColourAndAlphaPlanes) {
  ASSERT_EQ(1, M3G_Graphics3D_getInstance(&g3d));
  M3GHandle img = 0;
  ASSERT_EQ(1, M3G_Image2D_createMutable(kImgRgba, 8, 8, &img));
  keep(img);
  ASSERT_EQ(1, M3G_Graphics3D_bindImage(g3d, img));
  W = H = 8;
  pixelCamera();
  clear(static_cast<int32_t>(0x40FF0000));
  M3GHandle ap = appearance();
  ASSERT_EQ(1, M3G_Appearance_setCompositingMode(ap, compositing(kReplace)));
  drawTris(rect(4, 0, 8, 8), static_cast<int32_t>(0xC00000FF), ap);
  uint16_t* color = nullptr;
  uint8_t* alpha = nullptr;
  ASSERT_EQ(1, M3G_Image2D_getColorPlane(img, &color));
  ASSERT_EQ(1, M3G_Image2D_getAlphaPlane(img, &alpha));
  EXPECT_EQ(stored(255, 0, 0), unpack(color[1]));
  EXPECT_EQ(0x40, alpha[1]);
  EXPECT_EQ(stored(0, 0, 255), unpack(color[5 * 8 + 6]));
  EXPECT_EQ(0xC0, alpha[5 * 8 + 6]);
}

TEST_F(RenderRig, RefreshedSurfaceDescriptionBoundsEveryWrite) {
  // Bound to a 16 x 16 surface, then the surface is replaced by an 8 x 4 one with a stride of
  // 10: clearing and drawing must stay inside the new rows, leaving the guard words alone.
  bind(16, 16);
  std::vector<uint16_t> small(10 * 4 + 64, 0x1234);
  ASSERT_EQ(1, M3G_Graphics3D_updateSurfacePointer(g3d, 8, 4, 10, small.data()));
  clear(0x00FFFFFF);
  drawTris(rect(0, 0, 16, 16), static_cast<int32_t>(0xFF000000));
  for (size_t i = 0; i < small.size(); i++) {
    bool inside = i < 40 && i % 10 < 8;
    EXPECT_EQ(inside ? 0 : 0x1234, small[i]) << i;
  }
  // Refused descriptions change nothing.
  EXPECT_EQ(0, M3G_Graphics3D_updateSurfacePointer(g3d, 8, 4, 7, small.data()));
  EXPECT_EQ(0, M3G_Graphics3D_updateSurfacePointer(g3d, 0, 4, 10, small.data()));
  EXPECT_EQ(0, M3G_Graphics3D_updateSurfacePointer(g3d, 8, 4, 10, nullptr));
}

TEST_F(RenderRig, ClippingAgainstTheNearPlaneAndHugeTrianglesStayInBounds) {
  bind(16, 16);
  clear(0);
  // Perspective camera at the origin; a floor triangle reaching behind the camera.
  M3GHandle cam = 0;
  ASSERT_EQ(1, M3G_Camera_create(&cam));
  keep(cam);
  ASSERT_EQ(1, M3G_Camera_setPerspective(cam, 90, 1, 1, 100));
  ASSERT_EQ(1, M3G_Graphics3D_setCamera(g3d, cam, 0));
  M3GHandle vb = 0;
  ASSERT_EQ(1, M3G_VertexBuffer_create(&vb));
  keep(vb);
  float bias[3] = {0, 0, 0};
  ASSERT_EQ(1, M3G_VertexBuffer_setPositions(vb, shortArray(3, {-30000, -10, 30000, 30000, -10, 30000, 0, -10, -30000}), 1, 3, bias));
  ASSERT_EQ(1, M3G_VertexBuffer_setDefaultColor(vb, static_cast<int32_t>(0xFFFFFFFF)));
  M3GHandle ap = appearance();
  ASSERT_EQ(1, M3G_Appearance_setPolygonMode(ap, polygonMode(kCullNone)));
  draw(vb, triangles(3), ap);
  // The floor fills the lower half of the view and none of the upper half.
  EXPECT_EQ(stored(255, 255, 255), at(8, 15));
  EXPECT_EQ(Rgb({0, 0, 0}), at(8, 2));
}

TEST_F(RenderRig, BadIndicesAndMissingCameraAreRefusedOrSkipped) {
  bind(8, 8);
  clear(0);
  // Indices beyond the vertex buffer draw nothing and do not read past it.
  M3GHandle vb = vertices(rect(0, 0, 8, 8), static_cast<int32_t>(0xFFFFFFFF));
  int32_t idx[3] = {0, 1, 4000}, len[1] = {3};
  M3GHandle ib = 0;
  ASSERT_EQ(1, M3G_TriangleStripArray_createExplicit(3, idx, 1, len, &ib));
  keep(ib);
  ASSERT_EQ(1, M3G_Graphics3D_renderPrimitive(g3d, vb, ib, appearance(), 0, -1));
  EXPECT_EQ(Rgb({0, 0, 0}), at(1, 5));
  // No camera: refused with the wrong-state error.
  ASSERT_EQ(1, M3G_Graphics3D_setCamera(g3d, 0, 0));
  EXPECT_EQ(0, M3G_Graphics3D_renderPrimitive(g3d, vb, triangles(6), appearance(), 0, -1));
  // A clip rectangle wider than the largest viewport is refused at binding.
  EXPECT_EQ(0, M3G_Graphics3D_bindSurface(g3d, 4096, 8, 4096, px.data(), 0, 0, 2048, 8));
}

TEST_F(RenderRig, BackgroundImageCropStretchesOverTheViewportWithBorderOrRepeat) {
  // A 2 x 2 image: red, green / blue, white; background colour black.
  uint8_t rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  M3GHandle img = 0;
  ASSERT_EQ(1, M3G_Image2D_create(kImgRgb, 2, 2, 12, rgb, &img));
  keep(img);
  const Rgb R = stored(255, 0, 0), G = stored(0, 255, 0), B = stored(0, 0, 255),
            Wh = stored(255, 255, 255), K = {0, 0, 0};
  struct Case {
    int cx, cy, cw, ch, mode;
    Rgb row0[4], row3[4];
  } cases[] = {
      {0, 0, 2, 2, kBorder, {R, R, G, G}, {B, B, Wh, Wh}},
      {-1, -1, 4, 4, kBorder, {K, K, K, K}, {K, K, K, K}},
      {-1, -1, 4, 4, kRepeat, {Wh, B, Wh, B}, {G, R, G, R}},
      {1, 0, 1, 1, kBorder, {G, G, G, G}, {G, G, G, G}},
  };
  for (const Case& c : cases) {
    bind(4, 4);
    M3GHandle bg = 0;
    ASSERT_EQ(1, M3G_Background_create(&bg));
    keep(bg);
    ASSERT_EQ(1, M3G_Background_setImage(bg, img));
    ASSERT_EQ(1, M3G_Background_setImageMode(bg, c.mode, c.mode));
    ASSERT_EQ(1, M3G_Background_setCrop(bg, c.cx, c.cy, c.cw, c.ch));
    ASSERT_EQ(1, M3G_Graphics3D_clear(g3d, bg));
    for (int x = 0; x < 4; x++) {
      EXPECT_EQ(c.row0[x], at(x, 0)) << c.cx << " " << c.mode << " x " << x;
      EXPECT_EQ(c.row3[x], at(x, 3)) << c.cx << " " << c.mode << " x " << x;
    }
  }
  // Colour clearing off leaves the pixels; depth clearing still happens.
  bind(4, 4, 0x1234);
  M3GHandle bg = 0;
  ASSERT_EQ(1, M3G_Background_create(&bg));
  keep(bg);
  ASSERT_EQ(1, M3G_Background_setColorClearEnable(bg, 0));
  ASSERT_EQ(1, M3G_Graphics3D_clear(g3d, bg));
  EXPECT_EQ(unpack(0x1234), at(2, 2));
}

TEST_F(RenderRig, BackgroundImagesWithAlphaBlendOverTheColourAndFillTheAlphaPlane) {
  // A 2 x 1 image shown in the middle two columns of a 4 x 1 image target (crop -1..3, border):
  // the outer columns take the background colour 0x80204060 and its alpha; image texels with
  // alpha a give (texel * a + colour * (255 - a) + 127) / 255 and alpha a; opaque ones are the
  // texel itself with alpha 255.
  ASSERT_EQ(1, M3G_Graphics3D_getInstance(&g3d));
  struct Case {
    int32_t format;
    std::vector<uint8_t> texels;
    Rgb left, right;
    uint8_t leftAlpha, rightAlpha;
  } cases[] = {
      {kImgRgba, {255, 0, 255, 102, 0, 255, 0, 255}, stored(121, 38, 160), stored(0, 255, 0), 102, 255},
      {kImgRgba, {0, 0, 0, 255, 255, 255, 255, 0}, stored(0, 0, 0), stored(32, 64, 96), 255, 0},
      {kImgRgb, {255, 0, 255, 0, 255, 0}, stored(255, 0, 255), stored(0, 255, 0), 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    M3GHandle target = 0, img = 0, bg = 0;
    ASSERT_EQ(1, M3G_Image2D_createMutable(kImgRgba, 4, 1, &target));
    keep(target);
    ASSERT_EQ(1, M3G_Image2D_create(c.format, 2, 1, static_cast<int32_t>(c.texels.size()), c.texels.data(), &img));
    keep(img);
    ASSERT_EQ(1, M3G_Background_create(&bg));
    keep(bg);
    ASSERT_EQ(1, M3G_Background_setColor(bg, static_cast<int32_t>(0x80204060)));
    ASSERT_EQ(1, M3G_Background_setImage(bg, img));
    ASSERT_EQ(1, M3G_Background_setCrop(bg, -1, 0, 4, 1));
    ASSERT_EQ(1, M3G_Graphics3D_bindImage(g3d, target));
    ASSERT_EQ(1, M3G_Graphics3D_clear(g3d, bg));
    ASSERT_EQ(1, M3G_Graphics3D_bindImage(g3d, 0));
    uint16_t* color = nullptr;
    uint8_t* alpha = nullptr;
    ASSERT_EQ(1, M3G_Image2D_getColorPlane(target, &color));
    ASSERT_EQ(1, M3G_Image2D_getAlphaPlane(target, &alpha));
    Rgb want[4] = {stored(32, 64, 96), c.left, c.right, stored(32, 64, 96)};
    uint8_t wantAlpha[4] = {0x80, c.leftAlpha, c.rightAlpha, 0x80};
    for (int x = 0; x < 4; x++) {
      EXPECT_EQ(want[x], unpack(color[x])) << x;
      EXPECT_EQ(wantAlpha[x], alpha[x]) << x;
    }
  }
}

TEST_F(RenderRig, PerspectiveCorrectTexturingPutsTheTexelBoundaryAtTheProjectedMidpoint) {
  bind(16, 16);
  clear(0x00FF0000);
  M3GHandle cam = 0;
  ASSERT_EQ(1, M3G_Camera_create(&cam));
  keep(cam);
  ASSERT_EQ(1, M3G_Camera_setPerspective(cam, 90, 1, 1, 100));
  ASSERT_EQ(1, M3G_Graphics3D_setCamera(g3d, cam, 0));
  // A wall from (-2, z -2) to (2, z -6): texel 0 black, texel 1 white along it. The middle
  // (0, z -4) projects to the screen centre, x = 8, while the screen-space midpoint of the
  // ends lies at x = 5.3.
  M3GHandle vb = 0;
  ASSERT_EQ(1, M3G_VertexBuffer_create(&vb));
  keep(vb);
  float bias[3] = {0, 0, 0};
  ASSERT_EQ(1, M3G_VertexBuffer_setPositions(vb, shortArray(3, {-2, 1, -2, -2, -1, -2, 2, -1, -6, -2, 1, -2, 2, -1, -6, 2, 1, -6}), 1, 3, bias));
  ASSERT_EQ(1, M3G_VertexBuffer_setTexCoords(vb, 0, shortArray(2, {0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0}), 1, 2, bias));
  uint8_t bw[6] = {0, 0, 0, 255, 255, 255};
  M3GHandle img = 0, tex = 0;
  ASSERT_EQ(1, M3G_Image2D_create(kImgRgb, 2, 1, 6, bw, &img));
  keep(img);
  ASSERT_EQ(1, M3G_Texture2D_create(img, &tex));
  keep(tex);
  ASSERT_EQ(1, M3G_Texture2D_setBlending(tex, kFuncReplace));
  ASSERT_EQ(1, M3G_Texture2D_setWrapping(tex, kClamp, kClamp));
  M3GHandle ap = appearance();
  ASSERT_EQ(1, M3G_Appearance_setTexture(ap, 0, tex));
  draw(vb, triangles(6), ap);
  for (int x = 1; x < 10; x++) {
    EXPECT_EQ(x < 8 ? Rgb({0, 0, 0}) : stored(255, 255, 255), at(x, 8)) << x;
  }
  EXPECT_EQ(stored(255, 0, 0), at(12, 8));  // beyond the wall's far end (x 10.7)
}

TEST_F(RenderRig, MorphingBlendsTargetsAndSkinningFollowsBones) {
  bind(16, 8);
  clear(0);
  M3GHandle base = vertices(rect(0, 0, 4, 8), static_cast<int32_t>(0xFFFFFFFF));
  M3GHandle target = vertices(rect(8, 0, 12, 8), static_cast<int32_t>(0xFFFFFFFF));
  M3GHandle mm = 0;
  ASSERT_EQ(1, M3G_MorphingMesh_create(base, 1, &target, triangles(6), appearance(), &mm));
  keep(mm);
  float half = 0.5f;
  ASSERT_EQ(1, M3G_MorphingMesh_setWeights(mm, 1, &half));
  ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, mm, 0));
  for (int x = 0; x < 16; x++) {
    EXPECT_EQ(x >= 4 && x < 8 ? stored(255, 255, 255) : Rgb({0, 0, 0}), at(x, 4)) << x;
  }
  // Skinning: every vertex hangs on one bone, which then moves 6 units right.
  clear(0);
  M3GHandle skel = 0, bone = 0;
  ASSERT_EQ(1, M3G_Group_create(&skel));
  keep(skel);
  ASSERT_EQ(1, M3G_Group_create(&bone));
  keep(bone);
  ASSERT_EQ(1, M3G_Group_addChild(skel, bone));
  M3GHandle sm = 0;
  ASSERT_EQ(1, M3G_SkinnedMesh_create(base, triangles(6), appearance(), skel, &sm));
  keep(sm);
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, bone, 1, 0, 6));
  float right[3] = {6, 0, 0};
  ASSERT_EQ(1, M3G_Transformable_setTranslation(bone, right));
  ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, sm, 0));
  for (int x = 0; x < 16; x++) {
    EXPECT_EQ(x >= 6 && x < 10 ? stored(255, 255, 255) : Rgb({0, 0, 0}), at(x, 4)) << x;
  }
}

TEST_F(RenderRig, DepthRangeAndDisabledDepthBuffer) {
  // Depth range [0, 0.5] for a far rectangle puts it in front of a near one drawn with [0.5, 1].
  bind(8, 8);
  clear(0);
  ASSERT_EQ(1, M3G_Graphics3D_setDepthRange(g3d, 0.5f, 1));
  drawTris(rect(0, 0, 8, 8, -2), static_cast<int32_t>(0xFFFF0000));
  ASSERT_EQ(1, M3G_Graphics3D_setDepthRange(g3d, 0, 0.5f));
  drawTris(rect(0, 0, 8, 8, -90), static_cast<int32_t>(0xFF00FF00));
  EXPECT_EQ(stored(0, 255, 0), at(4, 4));
  ASSERT_EQ(1, M3G_Graphics3D_setDepthRange(g3d, 0.5f, 1));
  drawTris(rect(0, 0, 8, 8, -2), static_cast<int32_t>(0xFF0000FF));
  EXPECT_EQ(stored(0, 255, 0), at(4, 4));
  // Without a depth buffer the last one drawn wins.
  ASSERT_EQ(1, M3G_Graphics3D_setTargetOptions(g3d, 0, 0));
  drawTris(rect(0, 0, 8, 8, -2), static_cast<int32_t>(0xFF0000FF));
  EXPECT_EQ(stored(0, 0, 255), at(4, 4));
}

TEST_F(RenderRig, ScaledSpriteCoversItsScaledUnitSquare) {
  uint8_t rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  M3GHandle img = 0;
  ASSERT_EQ(1, M3G_Image2D_create(kImgRgb, 2, 2, 12, rgb, &img));
  keep(img);
  bind(16, 16);
  clear(0);
  M3GHandle sp = 0;
  ASSERT_EQ(1, M3G_Sprite3D_create(1, img, appearance(), &sp));
  keep(sp);
  // A unit square scaled to 8 x 4 units (= pixels) around (8, 8): pixels 4..11 x 6..9, each
  // image quadrant over a 4 x 2 block.
  float pos[3] = {8, -8, -10}, scale[3] = {8, 4, 1};
  ASSERT_EQ(1, M3G_Transformable_setTranslation(sp, pos));
  ASSERT_EQ(1, M3G_Transformable_setScale(sp, scale));
  ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, sp, 0));
  EXPECT_EQ(Rgb({0, 0, 0}), at(3, 7));
  EXPECT_EQ(stored(255, 0, 0), at(4, 6));
  EXPECT_EQ(stored(255, 0, 0), at(7, 7));
  EXPECT_EQ(stored(0, 255, 0), at(8, 7));
  EXPECT_EQ(stored(0, 0, 255), at(4, 8));
  EXPECT_EQ(stored(255, 255, 255), at(11, 9));
  EXPECT_EQ(Rgb({0, 0, 0}), at(12, 9));
  EXPECT_EQ(Rgb({0, 0, 0}), at(8, 10));
}

TEST_F(RenderRig, LocalCameraLightingAimsTheHighlightFromTheEyePosition) {
  // Light along the view axis, normals facing the viewer: with the viewer at infinity every
  // vertex sees the full highlight; with the eye at the camera's position every vertex of the
  // triangle lies 8, 8 and 8 units off (V = (1, 1, 1) / sqrt 3), so N.H is well below 1 and
  // shininess 128 leaves almost nothing.
  for (bool local : {false, true}) {
    bind(16, 16);
    clear(0);
    ASSERT_EQ(1, M3G_Graphics3D_resetLights(g3d));
    M3GHandle mat = 0;
    ASSERT_EQ(1, M3G_Material_create(&mat));
    keep(mat);
    ASSERT_EQ(1, M3G_Material_setColor(mat, kMatDiffuse, 0));
    ASSERT_EQ(1, M3G_Material_setColor(mat, kMatAmbient, 0));
    ASSERT_EQ(1, M3G_Material_setColor(mat, kMatSpecular, 0x00FFFFFF));
    ASSERT_EQ(1, M3G_Material_setShininess(mat, 128));
    light(*this, kDirectional, 0x00FFFFFF, 1.0f);
    M3GHandle pm = polygonMode(kCullBack);
    ASSERT_EQ(1, M3G_PolygonMode_setLocalCameraLightingEnable(pm, local ? 1 : 0));
    M3GHandle vb = vertices({0, 0, -8, 0, 16, -8, 16, 16, -8});
    std::vector<int> n;
    for (int i = 0; i < 3; i++) n.insert(n.end(), {0, 0, 127});
    ASSERT_EQ(1, M3G_VertexBuffer_setNormals(vb, byteArray(3, n)));
    M3GHandle ap = appearance();
    ASSERT_EQ(1, M3G_Appearance_setMaterial(ap, mat));
    ASSERT_EQ(1, M3G_Appearance_setPolygonMode(ap, pm));
    draw(vb, triangles(3), ap);
    double v = 1 / std::sqrt(3.0), hz = (1 + v) / std::sqrt(2 * v * v + (1 + v) * (1 + v));
    double corner = 255 * std::pow(hz, 128);
    Rgb c = at(1, 14);
    EXPECT_EQ(local ? stored(static_cast<int>(std::lround(corner)), 0, 0).r : stored(255, 0, 0).r, c.r) << local;
  }
}

TEST_F(RenderRig, GenericCameraUsesItsMatrix) {
  bind(8, 8);
  clear(0);
  // A generic projection equal to the pixel camera's parallel one but mirrored in x.
  float m[16] = {-2.0f / 8, 0, 0, 0, 0, 2.0f / 8, 0, 0, 0, 0, -2.0f / 100, -1, 0, 0, 0, 1};
  M3GHandle proj = 0, cam = 0, t = 0;
  ASSERT_EQ(1, M3G_Transform_create(&proj));
  keep(proj);
  ASSERT_EQ(1, M3G_Transform_setMatrix(proj, 16, m));
  ASSERT_EQ(1, M3G_Camera_create(&cam));
  keep(cam);
  ASSERT_EQ(1, M3G_Camera_setGeneric(cam, proj));
  ASSERT_EQ(1, M3G_Transform_create(&t));
  keep(t);
  float xyz[3] = {4, -4, 0};
  ASSERT_EQ(1, M3G_Transform_postTranslate(t, xyz));
  ASSERT_EQ(1, M3G_Graphics3D_setCamera(g3d, cam, t));
  M3GHandle ap = appearance();
  ASSERT_EQ(1, M3G_Appearance_setPolygonMode(ap, polygonMode(kCullNone)));
  drawTris(rect(0, 0, 2, 8), static_cast<int32_t>(0xFFFFFFFF), ap);
  EXPECT_EQ(stored(255, 255, 255), at(7, 3));
  EXPECT_EQ(Rgb({0, 0, 0}), at(0, 3));
}

namespace {

/// Skinning entry by entry, each entry's bone chain and displacement computed afresh: what the
/// deformation must equal, bit for bit, however it shares the work between entries.
void skinEntryByEntry(const m3g::SkinnedMesh& m, m3g::Vec<float>& pos) {
  using namespace m3g;
  size_t n = pos.size() / 3;
  Vec<float> sum(n * 3, 0.0f), total(n, 0.0f);
  for (const auto& b : m.bones) {
    if (!b.node) continue;
    Mat4 k = mul(mul(m.skeleton->composite(), b.node->toAncestor(m.skeleton.get())), b.restInverse);
    float w = static_cast<float>(b.weight);
    for (int64_t v = b.first; v < static_cast<int64_t>(b.first) + b.count && v < static_cast<int64_t>(n); v++) {
      float p[4] = {pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2], 1};
      transform4(k, p);
      for (int c = 0; c < 3; c++) sum[v * 3 + c] += w * p[c];
      total[v] += w;
    }
  }
  for (size_t v = 0; v < n; v++) {
    if (total[v] <= 0) continue;
    for (int c = 0; c < 3; c++) pos[v * 3 + c] = sum[v * 3 + c] / total[v];
  }
}

}  // namespace

TEST_F(RenderRig, SkinningWithSharedBonesMatchesEachEntryAlone) {
  // A chain skeleton -> upper -> lower; the lower bone is named by three entries, two with the
  // rest pose it had first and one added after it moved; the upper bone by two entries.
  M3GHandle base = vertices(rect(0, 0, 4, 8), static_cast<int32_t>(0xFFFFFFFF));
  M3GHandle skel = 0, upper = 0, lower = 0;
  for (M3GHandle* g : {&skel, &upper, &lower}) {
    ASSERT_EQ(1, M3G_Group_create(g));
    keep(*g);
  }
  ASSERT_EQ(1, M3G_Group_addChild(skel, upper));
  ASSERT_EQ(1, M3G_Group_addChild(upper, lower));
  const float upperAt[3] = {1, 2, 0}, lowerAt[3] = {0, 1.5f, 0}, turn[4] = {30, 0, 0, 1};
  ASSERT_EQ(1, M3G_Transformable_setTranslation(upper, upperAt));
  ASSERT_EQ(1, M3G_Transformable_setTranslation(lower, lowerAt));
  ASSERT_EQ(1, M3G_Transformable_setOrientation(lower, turn));
  M3GHandle sm = 0;
  ASSERT_EQ(1, M3G_SkinnedMesh_create(base, triangles(6), appearance(), skel, &sm));
  keep(sm);
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, lower, 1, 0, 6));
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, upper, 2, 0, 6));
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, lower, 3, 2, 2));
  const float lowerMoved[3] = {0.5f, 3, 0};
  ASSERT_EQ(1, M3G_Transformable_setTranslation(lower, lowerMoved));
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, lower, 1, 4, 2));
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, upper, 1, 1, 3));
  // The pose drawn: both bones move again.
  const float upperNow[3] = {2, -1, 0.25f}, lowerNow[3] = {-1, 0.25f, 0}, upperTurn[4] = {-50, 0.3f, 0.2f, 1};
  ASSERT_EQ(1, M3G_Transformable_setTranslation(upper, upperNow));
  ASSERT_EQ(1, M3G_Transformable_setOrientation(upper, upperTurn));
  ASSERT_EQ(1, M3G_Transformable_setTranslation(lower, lowerNow));

  auto* mesh = dynamic_cast<m3g::SkinnedMesh*>(m3g::lookup(sm));
  ASSERT_NE(mesh, nullptr);
  m3g::Vec<float> pos, expected, rest;
  m3g::currentVertices(*mesh, pos, nullptr);
  m3g::morphedVertices(*mesh->vertexBuffer, nullptr, rest, nullptr);
  expected = rest;
  skinEntryByEntry(*mesh, expected);
  ASSERT_EQ(pos.size(), expected.size());
  EXPECT_EQ(0, std::memcmp(pos.data(), expected.data(), pos.size() * sizeof(float))) << "skinned positions differ";
  EXPECT_NE(0, std::memcmp(pos.data(), rest.data(), pos.size() * sizeof(float))) << "the bones moved nothing";
}

TEST_F(RenderRig, SkinningOfBranchedBonesFollowsAMovedSharedAncestorFrameByFrame) {
  // skeleton -> hip -> left -> shin, and hip -> right: three bones below one moving hip, vertex
  // ranges overlapping so that most vertices hang on two or three bones whose weights add up
  // to 2 to 6. Each frame moves the hip (and the shin) and must equal the entry-by-entry
  // products bit for bit, and differ from the frame before.
  M3GHandle base = vertices(rect(0, 0, 4, 8), static_cast<int32_t>(0xFFFFFFFF));
  M3GHandle skel = 0, hip = 0, left = 0, shin = 0, right = 0;
  for (M3GHandle* g : {&skel, &hip, &left, &shin, &right}) {
    ASSERT_EQ(1, M3G_Group_create(g));
    keep(*g);
  }
  ASSERT_EQ(1, M3G_Group_addChild(skel, hip));
  ASSERT_EQ(1, M3G_Group_addChild(hip, left));
  ASSERT_EQ(1, M3G_Group_addChild(left, shin));
  ASSERT_EQ(1, M3G_Group_addChild(hip, right));
  const float leftAt[3] = {-1, -2, 0}, shinAt[3] = {0, -3, 0.5f}, rightAt[3] = {1, -2, 0};
  ASSERT_EQ(1, M3G_Transformable_setTranslation(left, leftAt));
  ASSERT_EQ(1, M3G_Transformable_setTranslation(shin, shinAt));
  ASSERT_EQ(1, M3G_Transformable_setTranslation(right, rightAt));
  M3GHandle sm = 0;
  ASSERT_EQ(1, M3G_SkinnedMesh_create(base, triangles(6), appearance(), skel, &sm));
  keep(sm);
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, shin, 2, 0, 6));
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, right, 3, 1, 4));
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, hip, 1, 2, 4));
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(sm, left, 2, 3, 3));
  auto* mesh = dynamic_cast<m3g::SkinnedMesh*>(m3g::lookup(sm));
  ASSERT_NE(mesh, nullptr);
  m3g::Vec<float> rest, before;
  m3g::morphedVertices(*mesh->vertexBuffer, nullptr, rest, nullptr);
  struct Pose {
    float hipAt[3], hipTurn[4], shinTurn[4];
  } poses[] = {
      {{0, 0, 0}, {20, 0, 0, 1}, {0, 1, 0, 0}},
      {{0.5f, 1, 0}, {35, 0, 1, 1}, {15, 1, 0, 0}},
      {{0.5f, 1, 0.25f}, {-10, 1, 1, 0}, {15, 1, 0, 0}},
  };
  for (const Pose& p : poses) {
    SCOPED_TRACE(p.hipTurn[0]);
    ASSERT_EQ(1, M3G_Transformable_setTranslation(hip, p.hipAt));
    ASSERT_EQ(1, M3G_Transformable_setOrientation(hip, p.hipTurn));
    ASSERT_EQ(1, M3G_Transformable_setOrientation(shin, p.shinTurn));
    m3g::Vec<float> pos, expected = rest;
    m3g::currentVertices(*mesh, pos, nullptr);
    skinEntryByEntry(*mesh, expected);
    ASSERT_EQ(pos.size(), expected.size());
    EXPECT_EQ(0, std::memcmp(pos.data(), expected.data(), pos.size() * sizeof(float))) << "skinned positions differ";
    if (!before.empty()) {
      EXPECT_NE(0, std::memcmp(pos.data(), before.data(), pos.size() * sizeof(float))) << "the pose did not move";
    }
    before = pos;
  }
}

TEST_F(RenderRig, SpecularWithAndWithoutShininessUnderAttenuatedOmniLight) {
  // The omni light 10 units in front of the quad's centre: every corner sees it along
  // (+-4, +-4, 10), so N.L = 10 / sqrt(132) and, the camera at infinity, N.H is the same at
  // every corner. Diffuse grey 64, specular red 128 or black; shininess 0 makes the highlight
  // the whole specular colour. Expected from the lighting equation in doubles, to one step of
  // the 565 surface.
  struct Case {
    int32_t specular;
    float shininess, att[3];
  } cases[] = {
      {0x00800000, 0, {1, 0, 0}},   {0x00800000, 10, {1, 0, 0}}, {0x00000000, 10, {0, 0.5f, 0}},
      {0x00800000, 0, {2, 0, 0}},   {0x00800000, 10, {0, 0, 0.02f}},
  };
  const double d = std::sqrt(132.0), ndl = 10 / d;
  const double hz = ndl + 1, hxy = 4 / d, ndh = hz / std::sqrt(2 * hxy * hxy + hz * hz);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shininess + c.att[1] * 10 + c.specular);
    bind(8, 8);
    clear(0);
    M3GHandle mat = 0;
    ASSERT_EQ(1, M3G_Material_create(&mat));
    keep(mat);
    ASSERT_EQ(1, M3G_Material_setColor(mat, kMatDiffuse, static_cast<int32_t>(0xFF404040)));
    ASSERT_EQ(1, M3G_Material_setColor(mat, kMatSpecular, c.specular));
    ASSERT_EQ(1, M3G_Material_setShininess(mat, c.shininess));
    float pos[3] = {4, -4, 0};
    M3GHandle l = light(*this, kOmni, 0x00FFFFFF, 1.0f, 0, pos);
    ASSERT_EQ(1, M3G_Light_setAttenuation(l, c.att[0], c.att[1], c.att[2]));
    litQuad(*this, 127, mat, 0);
    double k = 1 / (c.att[0] + c.att[1] * d + c.att[2] * d * d);
    double sp = c.shininess > 0 ? std::pow(ndh, c.shininess) : 1;
    double spr = ((c.specular >> 16) & 0xFF) / 255.0;
    auto channel = [](double v) { return static_cast<int>(std::lround(255 * std::min(1.0, v))); };
    int r = channel(k * (64 / 255.0 * ndl + spr * sp)), g = channel(k * (64 / 255.0 * ndl));
    Rgb got = at(4, 4);
    EXPECT_NEAR(q5(r), got.r, 9);
    EXPECT_NEAR(q6(g), got.g, 5);
    EXPECT_NEAR(q5(g), got.b, 9);
    ASSERT_EQ(1, M3G_Graphics3D_resetLights(g3d));
  }
}
