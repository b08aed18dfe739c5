// The pixel, triangle and polygon natives of the Nokia DirectGraphics implementation over
// the drawing primitives: pixel formats 444, 4444, 565, 888 and 8888, and the manipulations
// (flips and counter-clockwise rotations) turned into blit transforms.
#pragma once

#include <cstdint>

#include "defaultLCDUI.h"

enum NokiaPixelFormat : int32_t {
  kTypeUshort444 = 444, kTypeUshort4444 = 4444, kTypeUshort565 = 565,
  kTypeInt888 = 888, kTypeInt8888 = 8888,
};
enum NokiaManipulation : int32_t { kFlipHorizontal = 0x2000, kFlipVertical = 0x4000 };

// The native pixel format.
int32_t NokiaGraphics_getNativePixelFormat();
// Transform number of a manipulation, or -1 when it is invalid.
int NokiaGraphics_manipulationToTransform(int32_t manipulation);
// Blits 16-bit pixels of a format to (x, y) under a manipulation; kNoException or the code
// to throw. pixels may be null (length ignored).
int NokiaGraphics_drawPixels(DrawContext* c, const int16_t* pixels, int32_t length,
                             bool transparency, int32_t offset, int32_t scan, int32_t x,
                             int32_t y, int32_t w, int32_t h, int32_t manipulation,
                             int32_t format);
// Reads a rectangle of the buffer as 16-bit pixels of a format.
int NokiaGraphics_getPixelsShort(int16_t* out, int32_t length, int32_t offset, int32_t scan,
                                 int32_t x, int32_t y, int32_t w, int32_t h, int32_t format,
                                 const ImageBuffer* b);
// Reads a rectangle of the buffer as 0x00RRGGBB ints.
int NokiaGraphics_getPixelsInt(int32_t* out, int32_t length, int32_t offset, int32_t scan,
                               int32_t x, int32_t y, int32_t w, int32_t h, int32_t format,
                               const ImageBuffer* b);
// Triangle outline and fill in an ARGB colour (nothing when its alpha is 0).
void NokiaGraphics_drawTriangle(DrawContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                int32_t x3, int32_t y3, uint32_t argb);
void NokiaGraphics_fillTriangle(DrawContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                int32_t x3, int32_t y3, uint32_t argb);
// Polygon outline and fill of n points from xs[xOffset] and ys[yOffset], translated by
// (tx, ty); kNoException or the code to throw.
int NokiaGraphics_drawPolygon(DrawContext* c, const int32_t* xs, int32_t xLength,
                              int32_t xOffset, const int32_t* ys, int32_t yLength,
                              int32_t yOffset, int32_t n, int32_t tx, int32_t ty,
                              uint32_t argb);
int NokiaGraphics_fillPolygon(DrawContext* c, const int32_t* xs, int32_t xLength,
                              int32_t xOffset, const int32_t* ys, int32_t yLength,
                              int32_t yOffset, int32_t n, int32_t tx, int32_t ty,
                              uint32_t argb);
