// A rig for renderer tests: an RGB565 surface bound to the engine's context, a parallel camera
// that maps world units one to one onto pixels (x right, y down from the top-left corner, z
// towards the viewer), and builders for meshes given in those pixel coordinates.
#ifndef ZELK_M3G_TESTS_RENDER_RIG_H
#define ZELK_M3G_TESTS_RENDER_RIG_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "m3g_kit.h"

namespace m3gtest {

/// Object constants of the API used by the tests (their values are the API's).
enum : int32_t {
  kBorder = 32, kRepeat = 33, kAlpha = 64, kAlphaAdd = 65, kModulate = 66, kModulateX2 = 67,
  kReplace = 68, kFogExp = 80, kFogLinear = 81, kImgAlpha = 96, kImgLum = 97, kImgRgb = 99,
  kImgRgba = 100, kAmbient = 128, kDirectional = 129, kOmni = 130, kSpot = 131, kCullBack = 160,
  kCullFront = 161, kCullNone = 162, kShadeFlat = 164, kShadeSmooth = 165, kWindCcw = 168,
  kWindCw = 169, kFilterBase = 208, kFilterLinear = 209, kFilterNearest = 210, kFuncAdd = 224,
  kFuncBlend = 225, kFuncDecal = 226, kFuncModulate = 227, kFuncReplace = 228, kClamp = 240,
  kWrapRepeat = 241, kMatAmbient = 1024, kMatDiffuse = 2048, kMatEmissive = 4096,
  kMatSpecular = 8192,
};

/// An 8-bit channel as the RGB565 surface keeps it (low bits dropped, expanded back).
inline int q5(int v) { return ((v >> 3) << 3) | (v >> 5); }
inline int q6(int v) { return ((v >> 2) << 2) | (v >> 6); }

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
inline Rgb unpack(uint16_t p) {
  int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}
/// The surface value an exact 8-bit colour turns into.
inline Rgb stored(int r, int g, int b) { return Rgb{q5(r), q6(g), q5(b)}; }

struct RenderRig : ::testing::Test {
  int W = 16, H = 16;
  std::vector<uint16_t> px;
  M3GHandle g3d = 0, camera = 0;
  std::vector<M3GHandle> owned;

  void SetUp() override { ASSERT_EQ(1, M3G_Engine_init()); }
  void TearDown() override {
    if (g3d) M3G_Graphics3D_bindImage(g3d, 0);
    for (M3GHandle h : owned) M3G_Object3D_release(h);
    if (g3d) {
      M3G_Graphics3D_setCamera(g3d, 0, 0);
      M3G_Graphics3D_resetLights(g3d);
      M3G_Object3D_release(g3d);
    }
    M3G_Engine_term();
  }
  M3GHandle keep(M3GHandle h) {
    owned.push_back(h);
    return h;
  }

  /// Binds a w x h surface (filled with fill) and a pixel camera; depth buffer on.
  void bind(int w, int h, uint16_t fill = 0) {
    W = w, H = h;
    px.assign(static_cast<size_t>(w) * h, fill);
    if (!g3d) ASSERT_EQ(1, M3G_Graphics3D_getInstance(&g3d));
    ASSERT_EQ(1, M3G_Graphics3D_setTargetOptions(g3d, 1, 0));
    ASSERT_EQ(1, M3G_Graphics3D_bindSurface(g3d, w, h, w, px.data(), 0, 0, w, h));
    pixelCamera();
  }
  /// A parallel camera whose view volume is the surface: x 0..W, y 0..-H, z -100..0.
  void pixelCamera() {
    M3GHandle cam = 0, t = 0;
    ASSERT_EQ(1, M3G_Camera_create(&cam));
    keep(cam);
    ASSERT_EQ(1, M3G_Camera_setParallel(cam, static_cast<float>(H),
                                        static_cast<float>(W) / static_cast<float>(H), 0.0f, 100.0f));
    ASSERT_EQ(1, M3G_Transform_create(&t));
    keep(t);
    float xyz[3] = {W / 2.0f, -H / 2.0f, 0};
    ASSERT_EQ(1, M3G_Transform_postTranslate(t, xyz));
    ASSERT_EQ(1, M3G_Graphics3D_setCamera(g3d, cam, t));
    camera = cam;
  }
  Rgb at(int x, int y) const { return unpack(px[static_cast<size_t>(y) * W + x]); }

  /// Positions in pixels (y down, z towards the viewer) as shorts with 1/8 pixel steps.
  M3GHandle positions(const std::vector<float>& xyz) {
    int n = static_cast<int>(xyz.size() / 3);
    std::vector<int16_t> s;
    for (int i = 0; i < n; i++) {
      s.push_back(static_cast<int16_t>(xyz[i * 3] * 8));
      s.push_back(static_cast<int16_t>(-xyz[i * 3 + 1] * 8));
      s.push_back(static_cast<int16_t>(xyz[i * 3 + 2] * 8));
    }
    M3GHandle a = 0;
    EXPECT_EQ(1, M3G_VertexArray_create(n, 3, 2, &a));
    EXPECT_EQ(1, M3G_VertexArray_setShorts(a, 0, n, static_cast<int32_t>(s.size()), s.data()));
    return keep(a);
  }
  M3GHandle byteArray(int comps, const std::vector<int>& v) {
    int n = static_cast<int>(v.size()) / comps;
    std::vector<int8_t> b(v.begin(), v.end());
    M3GHandle a = 0;
    EXPECT_EQ(1, M3G_VertexArray_create(n, comps, 1, &a));
    EXPECT_EQ(1, M3G_VertexArray_setBytes(a, 0, n, static_cast<int32_t>(b.size()), b.data()));
    return keep(a);
  }
  M3GHandle shortArray(int comps, const std::vector<int>& v) {
    int n = static_cast<int>(v.size()) / comps;
    std::vector<int16_t> s(v.begin(), v.end());
    M3GHandle a = 0;
    EXPECT_EQ(1, M3G_VertexArray_create(n, comps, 2, &a));
    EXPECT_EQ(1, M3G_VertexArray_setShorts(a, 0, n, static_cast<int32_t>(s.size()), s.data()));
    return keep(a);
  }
  /// A vertex buffer of pixel positions with a default colour.
  M3GHandle vertices(const std::vector<float>& xyz, int32_t color = -1) {
    M3GHandle vb = 0;
    EXPECT_EQ(1, M3G_VertexBuffer_create(&vb));
    keep(vb);
    float bias[3] = {0, 0, 0};
    EXPECT_EQ(1, M3G_VertexBuffer_setPositions(vb, positions(xyz), 0.125f, 3, bias));
    EXPECT_EQ(1, M3G_VertexBuffer_setDefaultColor(vb, color));
    return vb;
  }
  /// Separate triangles over vertices 0..n-1.
  M3GHandle triangles(int n) {
    std::vector<int32_t> lens(static_cast<size_t>(n / 3), 3);
    M3GHandle ib = 0;
    EXPECT_EQ(1, M3G_TriangleStripArray_createImplicit(0, static_cast<int32_t>(lens.size()), lens.data(), &ib));
    return keep(ib);
  }
  /// An axis-aligned rectangle as two triangles (counter-clockwise as seen).
  static std::vector<float> rect(float x0, float y0, float x1, float y1, float z = -10) {
    return {x0, y0, z, x0, y1, z, x1, y1, z, x0, y0, z, x1, y1, z, x1, y0, z};
  }
  M3GHandle appearance() {
    M3GHandle ap = 0;
    EXPECT_EQ(1, M3G_Appearance_create(&ap));
    return keep(ap);
  }
  M3GHandle compositing(int32_t blend, bool depthTest = true) {
    M3GHandle cm = 0;
    EXPECT_EQ(1, M3G_CompositingMode_create(&cm));
    keep(cm);
    EXPECT_EQ(1, M3G_CompositingMode_setBlending(cm, blend));
    EXPECT_EQ(1, M3G_CompositingMode_setDepthTestEnable(cm, depthTest ? 1 : 0));
    return cm;
  }
  M3GHandle polygonMode(int32_t culling, int32_t shading = kShadeSmooth) {
    M3GHandle pm = 0;
    EXPECT_EQ(1, M3G_PolygonMode_create(&pm));
    keep(pm);
    EXPECT_EQ(1, M3G_PolygonMode_setCulling(pm, culling));
    EXPECT_EQ(1, M3G_PolygonMode_setShading(pm, shading));
    return pm;
  }
  void draw(M3GHandle vb, M3GHandle ib, M3GHandle ap, int32_t scope = -1) {
    ASSERT_EQ(1, M3G_Graphics3D_renderPrimitive(g3d, vb, ib, ap, 0, scope));
  }
  /// Draws triangles given in pixels with a colour and an appearance (a new one if 0).
  void drawTris(const std::vector<float>& xyz, int32_t color, M3GHandle ap = 0) {
    M3GHandle vb = vertices(xyz, color);
    draw(vb, triangles(static_cast<int>(xyz.size() / 3)), ap ? ap : appearance());
  }
  void clear(int32_t argb) {
    M3GHandle bg = 0;
    ASSERT_EQ(1, M3G_Background_create(&bg));
    keep(bg);
    ASSERT_EQ(1, M3G_Background_setColor(bg, argb));
    ASSERT_EQ(1, M3G_Graphics3D_clear(g3d, bg));
  }
};

}  // namespace m3gtest

#endif  // ZELK_M3G_TESTS_RENDER_RIG_H
