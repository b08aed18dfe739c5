// Nokia DirectGraphics natives over the drawing primitives.
#include "nokiaGraphics.h"

#include <climits>
#include <cstring>

#include "displayPort.h"

namespace {

int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

// RGB565 of a 444 (or 4444) pixel: each 4-bit field in the top bits of its 565 field.
uint16_t from444(uint32_t v) {
  // The top nibble of a 4444 pixel is masked away, and the bits below each moved field stay 0, so
  // 0xFFF becomes 0xF79E and not 0xFFFF.
  return static_cast<uint16_t>((v >> 8 & 0xF) << 12 | (v >> 4 & 0xF) << 7 | (v & 0xF) << 1);
}

// A 16-bit window of an array: rows of w from offset, scan apart, h rows.
bool windowFits(int64_t length, int64_t offset, int64_t scan, int64_t w, int64_t h) {
  // The sums are 64-bit, so large arguments cannot wrap past the check. Only the end of the last
  // row is compared: offset 10, scan 20, w 10, h 5 needs 10 + 80 + 10 = 100 elements. A scan
  // smaller than w is accepted, and the rows then overlap in the array.
  return offset >= 0 && scan >= 0 && offset + scan * (h - 1) + w <= length;
}

// A colour and alpha saved while a native uses an ARGB colour.
struct SavedColour {
  uint16_t colour;
  int32_t alpha;
};
// Uses an ARGB colour; returns the colour and alpha it replaced.
SavedColour useArgb(DrawContext* c, uint32_t argb) {
  SavedColour saved{c->colour, c->alpha};
  // The context holds a display colour and the alpha apart, so the ARGB value is split here. Each
  // caller must pair this with restore, or later drawing would keep the native's colour.
  c->colour = LCDUI_setColor(argb & 0xFFFFFF, 0, false);
  c->alpha = static_cast<int32_t>(argb >> 24);
  return saved;
}
// Puts a saved colour and alpha back.
void restore(DrawContext* c, SavedColour s) {
  c->colour = s.colour;
  c->alpha = s.alpha;
}

// Checks a polygon's arrays; kNoException or the code to throw.
int checkPolygon(const int32_t* xs, int32_t xLength, int32_t xOffset, const int32_t* ys,
                 int32_t yLength, int32_t yOffset, int32_t n) {
  if (xs == nullptr || ys == nullptr) return kNullPointer;
  if (xOffset < 0 || yOffset < 0) return kArrayIndexOutOfBounds;
  // A negative n counts as 0, yet both offsets must still lie within their arrays.
  int64_t count = n > 0 ? n : 0;
  if (xOffset + count > xLength || yOffset + count > yLength) return kArrayIndexOutOfBounds;
  return kNoException;
}

// Checks a getPixels rectangle against the buffer.
bool insideBuffer(const ImageBuffer* b, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Only the far edges are tested, so callers must refuse negative values first. The widened sum
  // keeps x + w from wrapping near INT32_MAX.
  return static_cast<int64_t>(x) + w <= b->width && static_cast<int64_t>(y) + h <= b->height;
}

}  // namespace

int32_t NokiaGraphics_getNativePixelFormat() { return kTypeUshort565; }

int NokiaGraphics_manipulationToTransform(int32_t m) {
  // Bits 0x2000 and 0x4000 are the flips and the 13 bits below hold the angle, so a negative value
  // or one with higher bits is invalid.
  if (m < 0 || m >= 0x8000) return -1;
  int t;
  switch (m & 0x1FFF) {
    case 0: t = 0; break;
    case 90: t = 6; break;
    case 180: t = 3; break;
    case 270: t = 5; break;
    default: return -1;
  }
  bool h = (m & kFlipHorizontal) != 0, v = (m & kFlipVertical) != 0;
  // In a transform number, 4 swaps the axes, 2 reverses source columns and 1 reverses source rows.
  // Flips act on the rotated result, so with swapped axes a horizontal flip must reverse source
  // rows: 90 degrees is 6, and flipped horizontally it becomes 6 ^ 1 = 7. Both flips together add
  // a half turn, 6 ^ 3 = 5, the same as 270.
  bool swapped = t == 5 || t == 6;
  if (h && v) {
    t ^= 3;
  } else if (h) {
    t ^= swapped ? 1 : 2;
  } else if (v) {
    t ^= swapped ? 2 : 1;
  }
  return t;
}

int NokiaGraphics_drawPixels(DrawContext* c, const int16_t* pixels, int32_t length,
                             bool transparency, int32_t offset, int32_t scan, int32_t x,
                             int32_t y, int32_t w, int32_t h, int32_t manipulation,
                             int32_t format) {
  int t = NokiaGraphics_manipulationToTransform(manipulation);
  if ((format != kTypeUshort444 && format != kTypeUshort565 && format != kTypeUshort4444) ||
      w < 0 || h < 0 || t < 0) {
    return kIllegalArgument;
  }
  if (pixels == nullptr) return kNullPointer;
  if (!windowFits(length, offset, scan, w, h)) return kArrayIndexOutOfBounds;
  // An empty block returns only after the checks, so bad arguments are still reported for it.
  if (w == 0 || h == 0) return kNoException;
  bool swap = (t & 4) != 0;
  int64_t dw = swap ? h : w, dh = swap ? w : h;
  // The destination is cut to the clip as half-open ranges, in 64 bits because x + dw can exceed
  // an int.
  int64_t x1 = max64(x, c->clipX1), x2 = min64(x + dw, c->clipX2);
  int64_t y1 = max64(y, c->clipY1), y2 = min64(y + dh, c->clipY2);
  if (x1 >= x2 || y1 >= y2) return kNoException;
  // Source column and row of destination (i, j) under the transform, as in the blits.
  static const int8_t kWalk[8][6] = {
      {0, 0, 1, 0, 0, 1},  {0, 1, 1, 0, 0, -1}, {1, 0, -1, 0, 0, 1}, {1, 1, -1, 0, 0, -1},
      {0, 0, 0, 1, 1, 0},  {0, 1, 0, -1, 1, 0}, {1, 0, 0, 1, -1, 0}, {1, 1, 0, -1, -1, 0}};
  // The entries are: start at the last column, start at the last row, then the column and row
  // change per destination column, and the column and row change per destination row. For 6,
  // column = w - 1 - j and row = i.
  const int8_t* k = kWalk[t];
  int64_t col0 = k[0] ? w - 1 : 0, row0 = k[1] ? h - 1 : 0;
  // Transforms 0 and 1 read source columns left to right, so 565 rows can be copied whole; 1 only
  // takes the rows in reverse order.
  bool blockRows = format == kTypeUshort565 && t <= 1;
  for (int64_t dy = y1; dy < y2; dy++) {
    int64_t j = dy - y;
    uint16_t* out = LCDUI_row(c->buffer, static_cast<int32_t>(dy));
    // The columns cut off by the clip on the left are skipped in the source too.
    int64_t i0 = x1 - x;
    int64_t col = col0 + k[2] * i0 + k[4] * j, row = row0 + k[3] * i0 + k[5] * j;
    const int16_t* in = pixels + offset + row * scan + col;
    // One step right in the destination moves one element in the source, or a whole scan when the
    // axes are swapped: 6 with scan 20 steps by 20, 5 by -20.
    int64_t step = k[2] + k[3] * static_cast<int64_t>(scan);
    if (blockRows) {
      memcpy(out + x1, in, static_cast<size_t>(x2 - x1) * 2);
      continue;
    }
    for (int64_t dx = x1; dx < x2; dx++, in += step) {
      // Going through uint16_t prevents sign extension, which would spoil the alpha taken from the
      // top nibble.
      uint32_t v = static_cast<uint16_t>(*in);
      if (format == kTypeUshort565) {
        out[dx] = static_cast<uint16_t>(v);
      } else if (format == kTypeUshort4444 && transparency) {
        uint32_t a = v >> 12;
        if (a == 15) {
          out[dx] = from444(v);
        } else if (a != 0) {
          // Partial alphas 1 to 14 are passed as 2 to 28; 0 leaves the destination pixel as it is.
          out[dx] = LCDUI_blend(out[dx], from444(v), 2 * a);
        }
      } else {
        out[dx] = from444(v);
      }
    }
  }
  if (c->trackDirty) {
    // The dirty box is inclusive, hence the - 1 on the exclusive ends.
    LCDUI_addDirtyRect(c->buffer, static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                       static_cast<int32_t>(x2 - 1), static_cast<int32_t>(y2 - 1));
  }
  return kNoException;
}

int NokiaGraphics_getPixelsShort(int16_t* out, int32_t length, int32_t offset, int32_t scan,
                                 int32_t x, int32_t y, int32_t w, int32_t h, int32_t format,
                                 const ImageBuffer* b) {
  if ((format != kTypeUshort444 && format != kTypeUshort565 && format != kTypeUshort4444) ||
      x < 0 || y < 0 || w < 0 || h < 0) {
    return kIllegalArgument;
  }
  if (out == nullptr) return kNullPointer;
  if (!windowFits(length, offset, scan, w, h)) return kArrayIndexOutOfBounds;
  // This check follows the array check, so when both fail the index error is the one reported.
  // Nothing is written before all checks pass.
  if (!insideBuffer(b, x, y, w, h)) return kIllegalArgument;
  for (int64_t j = 0; j < h; j++) {
    const uint16_t* in = LCDUI_row(b, static_cast<int32_t>(y + j)) + x;
    int16_t* o = out + offset + j * scan;
    for (int64_t i = 0; i < w; i++) {
      uint32_t p = in[i];
      if (format == kTypeUshort565) {
        o[i] = static_cast<int16_t>(p);
        continue;
      }
      // Each field keeps its top 4 bits, so a colour stored by from444 reads back unchanged:
      // 0xF79E gives 0xFFF.
      uint32_t v = (p >> 11 >> 1) << 8 | ((p >> 5 & 0x3F) >> 2) << 4 | (p & 0x1F) >> 1;
      // The buffer's pixels have no alpha, so each is reported as opaque.
      if (format == kTypeUshort4444) v |= 0xF000;
      o[i] = static_cast<int16_t>(v);
    }
  }
  return kNoException;
}

int NokiaGraphics_getPixelsInt(int32_t* out, int32_t length, int32_t offset, int32_t scan,
                               int32_t x, int32_t y, int32_t w, int32_t h, int32_t format,
                               const ImageBuffer* b) {
  if ((format != kTypeInt888 && format != kTypeInt8888) || x < 0 || y < 0 || w < 0 || h < 0) {
    return kIllegalArgument;
  }
  if (out == nullptr) return kNullPointer;
  if (!windowFits(length, offset, scan, w, h)) return kArrayIndexOutOfBounds;
  if (!insideBuffer(b, x, y, w, h)) return kIllegalArgument;
  for (int64_t j = 0; j < h; j++) {
    const uint16_t* in = LCDUI_row(b, static_cast<int32_t>(y + j)) + x;
    int32_t* o = out + offset + j * scan;
    for (int64_t i = 0; i < w; i++) o[i] = static_cast<int32_t>(OPL_ui_rgb565To888(in[i]));
  }
  return kNoException;
}

void NokiaGraphics_drawTriangle(DrawContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                int32_t x3, int32_t y3, uint32_t argb) {
  if ((argb >> 24) == 0) return;
  SavedColour saved = useArgb(c, argb);
  LCDUI_drawLine(c, x1, y1, x2, y2);
  LCDUI_drawLine(c, x2, y2, x3, y3);
  LCDUI_drawLine(c, x3, y3, x1, y1);
  restore(c, saved);
}

void NokiaGraphics_fillTriangle(DrawContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                int32_t x3, int32_t y3, uint32_t argb) {
  if ((argb >> 24) == 0) return;
  SavedColour saved = useArgb(c, argb);
  LCDUI_fillTriangle(c, x1, y1, x2, y2, x3, y3);
  restore(c, saved);
}

int NokiaGraphics_drawPolygon(DrawContext* c, const int32_t* xs, int32_t xLength,
                              int32_t xOffset, const int32_t* ys, int32_t yLength,
                              int32_t yOffset, int32_t n, int32_t tx, int32_t ty,
                              uint32_t argb) {
  int code = checkPolygon(xs, xLength, xOffset, ys, yLength, yOffset, n);
  // The arrays are checked even when nothing will be drawn, so bad ones still give their error
  // with alpha 0 or no points.
  if (code != kNoException || n < 1 || (argb >> 24) == 0) return code;
  SavedColour saved = useArgb(c, argb);
  xs += xOffset;
  ys += yOffset;
  auto at = [](const int32_t* v, int32_t i, int32_t t) {
    int64_t r = static_cast<int64_t>(v[i]) + t;
    // A translated coordinate is held at the int limits: INT32_MAX plus 5 stays INT32_MAX instead
    // of wrapping to the opposite side.
    return static_cast<int32_t>(r < INT32_MIN ? INT32_MIN : r > INT32_MAX ? INT32_MAX : r);
  };
  // The closing edge comes first. With one point it runs from the point to itself and the loop
  // below adds nothing.
  LCDUI_drawLine(c, at(xs, n - 1, tx), at(ys, n - 1, ty), at(xs, 0, tx), at(ys, 0, ty));
  for (int32_t i = 0; i + 1 < n; i++) {
    LCDUI_drawLine(c, at(xs, i, tx), at(ys, i, ty), at(xs, i + 1, tx), at(ys, i + 1, ty));
  }
  restore(c, saved);
  return kNoException;
}

int NokiaGraphics_fillPolygon(DrawContext* c, const int32_t* xs, int32_t xLength,
                              int32_t xOffset, const int32_t* ys, int32_t yLength,
                              int32_t yOffset, int32_t n, int32_t tx, int32_t ty,
                              uint32_t argb) {
  int code = checkPolygon(xs, xLength, xOffset, ys, yLength, yOffset, n);
  if (code != kNoException || n < 1 || (argb >> 24) == 0) return code;
  SavedColour saved = useArgb(c, argb);
  // The points are passed untranslated, with tx and ty alongside. The result is kept so that the
  // colour is put back on failure as well.
  bool ok = LCDUI_fillPolygon(c, xs + xOffset, ys + yOffset, n, tx, ty);
  restore(c, saved);
  return ok ? kNoException : kOutOfMemory;
}
