// The pixel stage of the renderer: triangles already in window coordinates are scan-converted
// with integer edge functions on a 1/16-pixel grid (pixel centres, top-left fill rule) and every
// covered pixel runs texturing, fog, the alpha test, the depth test, blending and the write
// masks in fixed point. Setup per triangle uses floats; nothing per pixel does.
#ifndef ZELK_M3G_RASTER_H
#define ZELK_M3G_RASTER_H

#include <cstdint>

namespace m3g {
namespace raster {

/// Where fragments go: an RGB565 plane, an optional 8-bit alpha plane and an optional depth
/// buffer, and the rectangle [x0, x1) x [y0, y1) that may be written (already inside all three).
struct Target {
  uint16_t* color = nullptr;
  int32_t stride = 0;  // pixels per row; may be negative
  uint8_t* alpha = nullptr;
  int32_t alphaStride = 0;
  uint32_t* depth = nullptr;  // null: no depth test and no depth writes
  int32_t depthStride = 0;
  int32_t depthX = 0, depthY = 0;  // the target pixel that depth[0] stands for
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// The largest depth value (the cleared state); depth 0..1 maps to 0..kDepthMax.
constexpr uint32_t kDepthMax = 0xFFFFFF;

enum Blend : int32_t { kReplace, kAlpha, kAlphaAdd, kModulate, kModulateX2 };
enum TexFunc : int32_t { kTexReplace, kTexModulate, kTexDecal, kTexBlend, kTexAdd };

/// One texture unit: the image planes, its format's channels, and how it is sampled.
struct TexUnit {
  const uint16_t* color = nullptr;  // null: the image has no colour (alpha only)
  const uint8_t* alpha = nullptr;   // null: the image has no alpha
  int32_t width = 1, height = 1;
  int32_t func = kTexModulate;
  int32_t blendR = 0, blendG = 0, blendB = 0;  // 0..255
  bool repeatS = true, repeatT = true;
  bool linear = false;
  bool discardOutside = false;  // texels outside the image drop the fragment (sprites)
};

/// Everything the pixel stage needs besides the vertices.
struct FragState {
  int32_t blend = kReplace;
  int32_t alphaRef = 0;  // fragments with alpha (0..255) below this are dropped
  bool depthTest = true, depthWrite = true, colorWrite = true, alphaWrite = true;
  float depthOffsetFactor = 0, depthOffsetUnits = 0;
  int32_t units = 0;  // texture units in use, 0..2
  TexUnit tex[2];
  bool fog = false;
  int32_t fogR = 0, fogG = 0, fogB = 0;
};

/// A vertex in window coordinates with its interpolated attributes.
struct Vertex {
  float x = 0, y = 0;  // pixels; pixel (i, j) has its centre at (i + 0.5, j + 0.5)
  float z = 0;         // depth, 0..1
  float invW = 1;      // 1 / clip w, for perspective-correct texture coordinates
  float r = 0, g = 0, b = 0, a = 0;  // 0..255
  float fog = 1;                     // 1: no fog, 0: fog colour only
  float s[2] = {0, 0}, t[2] = {0, 0};  // texel units (0 is the first texel's left/top edge)
};

/// Draws one triangle (either winding).
void drawTriangle(const Target& tg, const FragState& st, const Vertex& v0, const Vertex& v1,
                  const Vertex& v2);

/// A background's colour and its image crop stretched over the viewport (repeated or bordered
/// by the colour on each axis), for clearing.
struct Backdrop {
  uint32_t color = 0;  // ARGB
  const uint16_t* imageColor = nullptr;  // null: the image has no colour
  const uint8_t* imageAlpha = nullptr;   // null: the image has no alpha
  int32_t imageW = 0, imageH = 0;        // 0: no image
  int32_t cropX = 0, cropY = 0, cropW = 0, cropH = 0;
  bool repeatX = false, repeatY = false;
  int32_t viewX = 0, viewY = 0, viewW = 1, viewH = 1;
};

/// Fills the target's rectangle (colour and alpha planes) with a backdrop; each pixel shows
/// the crop texel its centre falls on, mixed over the colour by the texel's alpha.
void fillBackdrop(const Target& tg, const Backdrop& bd);

/// Expands an RGB565 pixel to 8-bit channels.
inline void unpack565(uint16_t p, int32_t* r, int32_t* g, int32_t* b) {
  int32_t r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
  *r = (r5 << 3) | (r5 >> 2);
  *g = (g6 << 2) | (g6 >> 4);
  *b = (b5 << 3) | (b5 >> 2);
}

/// Packs 8-bit channels into RGB565 (dropping the low bits, as the image planes do).
inline uint16_t pack565(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace raster
}  // namespace m3g

#endif  // ZELK_M3G_RASTER_H
