// Image blits with the eight transforms, key colours and alpha masks; transformed copies;
// ARGB arrays into and out of buffers; area copies inside one buffer.
#include <cstring>

#include "defaultLCDUI.h"
#include "displayPort.h"

namespace {

int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

// How a source walks under one transform: where destination (0, 0) reads from and how the
// source moves per destination column (i) and per destination row (j), in pixels and mask
// bytes.
struct Walk {
  // Relative to the region's own corner; LCDUI_drawRegion and LCDUI_copyRegion add the region's
  // origin themselves.
  int64_t startCol, startRow;   // source pixel of destination (0, 0), relative to the region
  // Exactly one of the pair is nonzero, 1 or -1: a step right in the destination moves the source
  // along a row or along a column, never both.
  int64_t colPerI, rowPerI;     // source movement per destination column
  int64_t colPerJ, rowPerJ;     // source movement per destination row
};

// The walk of transform t over a region of rw by rh pixels.
Walk walkOf(int t, int64_t rw, int64_t rh) {
  // Bit 2 marks the transforms that swap axes, which is why callers test transform & 4 to exchange
  // width and height. Example for case 5 with a region 3 wide and 2 high: destination (0, 0) reads
  // column 0, row 1; one step right reads row 0, one step down reads column 1.
  switch (t & 7) {
    case 0: return {0, 0, 1, 0, 0, 1};              // TRANS_NONE
    case 1: return {0, rh - 1, 1, 0, 0, -1};        // TRANS_MIRROR_ROT180
    case 2: return {rw - 1, 0, -1, 0, 0, 1};        // TRANS_MIRROR
    case 3: return {rw - 1, rh - 1, -1, 0, 0, -1};  // TRANS_ROT180
    case 4: return {0, 0, 0, 1, 1, 0};              // TRANS_MIRROR_ROT270
    case 5: return {0, rh - 1, 0, -1, 1, 0};        // TRANS_ROT90
    case 6: return {rw - 1, 0, 0, 1, -1, 0};        // TRANS_ROT270
    default: return {rw - 1, rh - 1, 0, -1, -1, 0};  // TRANS_MIRROR_ROT90
  }
}

// How the pixels of a source become visible.
enum class Transparency { kOpaque, kKey, kPartial, kBinary };

// The transparency rule of a source with its mask.
Transparency transparencyOf(const ImageBuffer* src, const uint8_t* mask) {
  // The flag decides, not the pointer: a mask passed for an image without kImageHasMask is
  // ignored.
  if ((src->flags & kImageHasMask) == 0) return Transparency::kOpaque;
  // A key colour wins over a mask passed along with it.
  if (src->flags & kImageKeyColour) return Transparency::kKey;
  // Because of this test the two mask modes imply a non-null mask, so blitRow can read it
  // unchecked.
  if (mask == nullptr) return Transparency::kOpaque;
  return (src->flags & kImagePartialMask) ? Transparency::kPartial : Transparency::kBinary;
}

// Anchors a box of w by h at (x, y): moves the point to the box's top-left corner.
void anchorBox(int anchor, int64_t w, int64_t h, int64_t* x, int64_t* y) {
  // Right wins when both horizontal bits are set, and with neither the point is already the left
  // edge. Centring truncates: a width of 5 moves x by 2. The vertical bits work the same way.
  if (anchor & kRight) {
    *x -= w;
  } else if (anchor & kHCenter) {
    *x -= w / 2;
  }
  if (anchor & kBottom) {
    *y -= h;
  } else if (anchor & kVCenter) {
    *y -= h / 2;
  }
}

// Copies one destination row by the walk: pixels only, or with the transparency rule.
void blitRow(uint16_t* out, int64_t n, const uint16_t* in, int64_t inStep, const uint8_t* m,
             int64_t maskStep, Transparency mode, uint16_t key) {
  // The steps are signed and may span a whole source row, so one loop serves mirrored and rotated
  // walks. The mask has its own step because its rows are packed differently from the pixel rows.
  switch (mode) {
    case Transparency::kOpaque:
      for (int64_t i = 0; i < n; i++, in += inStep) out[i] = *in;
      break;
    case Transparency::kKey:
      for (int64_t i = 0; i < n; i++, in += inStep) {
        if (*in != key) out[i] = *in;
      }
      break;
    case Transparency::kBinary:
      for (int64_t i = 0; i < n; i++, in += inStep, m += maskStep) {
        if (*m) out[i] = *in;
      }
      break;
    case Transparency::kPartial:
      for (int64_t i = 0; i < n; i++, in += inStep, m += maskStep) {
        uint8_t a = *m;
        if (a == 255) {
          out[i] = *in;
        } else if (a != 0) {
          // The 8-bit alpha is reduced to a 5-bit weight, so 128 becomes 16. The values 0 and 255
          // are handled apart, leaving the pixel untouched or copying it exactly.
          out[i] = LCDUI_blend(out[i], *in, a >> 3);
        }
      }
      break;
  }
}

// Checks an int array window: rows of w from offset with scan between them, h rows.
bool arrayWindowFits(int64_t length, int64_t offset, int64_t scan, int64_t w, int64_t h) {
  // Start of the last row. Rows are evenly spaced, so checking the first and last covers those
  // between, for a negative scan too: length 100, offset 90, scan -10 and ten rows of 10 end at 0
  // and fit. Needs w and h above zero, which both callers settle first.
  int64_t last = offset + scan * (h - 1);
  return offset >= 0 && offset < length && last >= 0 && last + w <= length &&
         offset + w <= length && scan <= length;
}

}  // namespace

// Anchors the transformed box, cuts it to the clip, then walks the source from the first visible
// pixel. A region that is not wholly inside the source draws nothing and reports nothing.
void LCDUI_drawRegion(DrawContext* c, const ImageBuffer* src, const uint8_t* srcMask,
                      int32_t rx, int32_t ry, int32_t rw, int32_t rh, int transform, int32_t x,
                      int32_t y, int anchor) {
  if (src == nullptr || src->pixels == nullptr || rw <= 0 || rh <= 0 || rx < 0 || ry < 0 ||
      static_cast<int64_t>(rx) + rw > src->width || static_cast<int64_t>(ry) + rh > src->height) {
    return;
  }
  bool swap = (transform & 4) != 0;
  int64_t dw = swap ? rh : rw, dh = swap ? rw : rh;
  int64_t dx = x, dy = y;
  anchorBox(anchor, dw, dh, &dx, &dy);
  // The clip's right and bottom ends are exclusive, and so are x2 and y2 here.
  int64_t x1 = max64(dx, c->clipX1), x2 = min64(dx + dw, c->clipX2);
  int64_t y1 = max64(dy, c->clipY1), y2 = min64(dy + dh, c->clipY2);
  if (x1 >= x2 || y1 >= y2) return;
  Walk wk = walkOf(transform, rw, rh);
  Transparency mode = transparencyOf(src, srcMask);
  // The stride counts bytes and a pixel takes two, while a mask row is exactly width bytes with no
  // padding.
  int64_t rowPixels = src->stride / 2;
  int64_t inStepI = wk.colPerI + wk.rowPerI * rowPixels;
  int64_t inStepJ = wk.colPerJ + wk.rowPerJ * rowPixels;
  int64_t maskStepI = wk.colPerI + wk.rowPerI * src->width;
  int64_t maskStepJ = wk.colPerJ + wk.rowPerJ * src->width;
  // Destination columns and rows the clip cut off, which the walk must skip. Mirrored with rw 10
  // and 3 columns hidden, col0 becomes rx + 9 - 3 = rx + 6.
  int64_t i0 = x1 - dx, j0 = y1 - dy, n = x2 - x1;
  int64_t col0 = rx + wk.startCol + wk.colPerI * i0 + wk.colPerJ * j0;
  int64_t row0 = ry + wk.startRow + wk.rowPerI * i0 + wk.rowPerJ * j0;
  const uint16_t* first = src->pixels + row0 * rowPixels + col0;
  const uint8_t* firstMask = srcMask ? srcMask + row0 * src->width + col0 : nullptr;
  // Only transforms 0 and 1 read a source row left to right, so only they can move a row as one
  // block.
  bool rowCopy = mode == Transparency::kOpaque && transform <= 1;
  // Whole rows, one after another on both sides (a screen-sized image drawn whole): one copy.
  bool oneCopy = rowCopy && inStepJ == n && c->buffer->stride == n * 2;
  if (oneCopy) memmove(LCDUI_row(c->buffer, static_cast<int32_t>(y1)) + x1, first, static_cast<size_t>(n * (y2 - y1)) * 2);
  // A blit inside one buffer runs against the direction in which its rows move.
  bool upward = src == c->buffer && inStepJ > 0 && y1 > row0;
  for (int64_t k = 0; !oneCopy && k < y2 - y1; k++) {
    // Copying rows 0 to 9 onto rows 4 to 13 top first would overwrite row 4 before it was read, so
    // the bottom row goes first.
    int64_t j = upward ? (y2 - y1 - 1 - k) : k;
    uint16_t* out = LCDUI_row(c->buffer, static_cast<int32_t>(y1 + j)) + x1;
    const uint16_t* in = first + j * inStepJ;
    if (rowCopy) {
      memmove(out, in, static_cast<size_t>(n) * 2);
    } else {
      blitRow(out, n, in, inStepI, firstMask ? firstMask + j * maskStepJ : nullptr, maskStepI,
              mode, static_cast<uint16_t>(src->keyColour));
    }
  }
  if (c->trackDirty) {
    // The dirty box is inclusive, hence the minus one on the exclusive ends.
    LCDUI_addDirtyRect(c->buffer, static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                       static_cast<int32_t>(x2 - 1), static_cast<int32_t>(y2 - 1));
  }
}

void LCDUI_copyRegion(ImageBuffer* dst, uint8_t* dstMask, const ImageBuffer* src,
                      const uint8_t* srcMask, int32_t x, int32_t y, int32_t w, int32_t h,
                      int transform) {
  if (dst == nullptr || dst->pixels == nullptr || src == nullptr || src->pixels == nullptr ||
      w <= 0 || h <= 0 || x < 0 || y < 0 || static_cast<int64_t>(x) + w > src->width ||
      static_cast<int64_t>(y) + h > src->height) {
    return;
  }
  bool swap = (transform & 4) != 0;
  // A destination smaller than the transformed region receives only its top-left part.
  int64_t dw = min64(swap ? h : w, dst->width), dh = min64(swap ? w : h, dst->height);
  Walk wk = walkOf(transform, w, h);
  int64_t rowPixels = src->stride / 2;
  bool withMask = dstMask != nullptr && srcMask != nullptr;
  for (int64_t j = 0; j < dh; j++) {
    uint16_t* out = LCDUI_row(dst, static_cast<int32_t>(j));
    for (int64_t i = 0; i < dw; i++) {
      int64_t col = x + wk.startCol + wk.colPerI * i + wk.colPerJ * j;
      int64_t row = y + wk.startRow + wk.rowPerI * i + wk.rowPerJ * j;
      // Pixels are copied raw, key-coloured ones included; transparency travels through the mask
      // and the flags below.
      out[i] = src->pixels[row * rowPixels + col];
      if (withMask) dstMask[j * dst->width + i] = srcMask[row * src->width + col];
    }
  }
  if (src->flags & kImageHasMask) {
    // Flags are only added: bits already set on dst stay set.
    dst->flags |= kImageHasMask | (src->flags & kImagePartialMask);
    if (src->flags & kImageKeyColour) {
      dst->flags |= kImageKeyColour;
      dst->keyColour = src->keyColour;
    }
  }
}

int LCDUI_drawRGB(DrawContext* c, const int32_t* argb, int32_t length, int32_t offset,
                  int32_t scan, int32_t x, int32_t y, int32_t w, int32_t h, bool processAlpha) {
  if (w == 0 || h == 0) return kNoException;
  // The sign tests come first because arrayWindowFits expects positive sizes. The whole window
  // must fit, even the part the clip would hide.
  if (w < 0 || h < 0 || !arrayWindowFits(length, offset, scan, w, h)) {
    return kArrayIndexOutOfBounds;
  }
  int64_t x1 = max64(x, c->clipX1), x2 = min64(static_cast<int64_t>(x) + w, c->clipX2);
  int64_t y1 = max64(y, c->clipY1), y2 = min64(static_cast<int64_t>(y) + h, c->clipY2);
  if (x1 >= x2 || y1 >= y2) return kNoException;
  for (int64_t row = y1; row < y2; row++) {
    uint16_t* out = LCDUI_row(c->buffer, static_cast<int32_t>(row));
    // Skips the array rows and columns hidden by the clip; scan may be negative, so later rows can
    // lie earlier in the array.
    const int32_t* in = argb + offset + (row - y) * scan + (x1 - x);
    for (int64_t col = x1; col < x2; col++, in++) {
      uint32_t v = static_cast<uint32_t>(*in);
      uint16_t colour = OPL_ui_rgb888To565(v);
      uint32_t a = v >> 24;
      // Without processAlpha the top byte is ignored, so 0x00RRGGBB values draw solid.
      if (!processAlpha || a == 0xFF) {
        out[col] = colour;
      } else {
        out[col] = LCDUI_blend(out[col], colour, a >> 3);
      }
    }
  }
  if (c->trackDirty) {
    LCDUI_addDirtyRect(c->buffer, static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                       static_cast<int32_t>(x2 - 1), static_cast<int32_t>(y2 - 1));
  }
  return kNoException;
}

int LCDUI_getRGB(int32_t* argb, int32_t length, int32_t offset, int32_t scan, int32_t x,
                 int32_t y, int32_t w, int32_t h, const ImageBuffer* b, const uint8_t* mask) {
  if (w == 0 || h == 0) return kNoException;
  // Widened before negating, since the smallest 32-bit value has no 32-bit positive counterpart.
  int64_t absScan = scan < 0 ? -static_cast<int64_t>(scan) : scan;
  // A scan shorter than w would make the output rows overwrite each other.
  if (x < 0 || y < 0 || w < 0 || h < 0 || static_cast<int64_t>(x) + w > b->width ||
      static_cast<int64_t>(y) + h > b->height || absScan < w) {
    return kIllegalArgument;
  }
  if (!arrayWindowFits(length, offset, scan, w, h)) return kArrayIndexOutOfBounds;
  bool keyed = (b->flags & kImageHasMask) && (b->flags & kImageKeyColour);
  // With a key colour the alpha comes from the comparison alone, 0 or 255; an image without
  // kImageHasMask yields 255 throughout.
  if (keyed || (b->flags & kImageHasMask) == 0) mask = nullptr;
  for (int64_t j = 0; j < h; j++) {
    const uint16_t* in = LCDUI_row(b, static_cast<int32_t>(y + j)) + x;
    int32_t* out = argb + offset + j * scan;
    const uint8_t* m = mask ? mask + (y + j) * b->width + x : nullptr;
    for (int64_t i = 0; i < w; i++) {
      uint32_t alpha = 0xFF;
      if (m != nullptr) alpha = m[i];
      if (keyed && in[i] == b->keyColour) alpha = 0;
      out[i] = static_cast<int32_t>(alpha << 24 | OPL_ui_rgb565To888(in[i]));
    }
  }
  return kNoException;
}

int LCDUI_copyArea(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                   int32_t dy, int anchor) {
  ImageBuffer* b = c->buffer;
  // The source must lie wholly inside the buffer, whereas the destination may stick out and is
  // simply clipped. A zero size passes here and ends at the empty clip test.
  if (x < 0 || y < 0 || w < 0 || h < 0 || static_cast<int64_t>(x) + w > b->width ||
      static_cast<int64_t>(y) + h > b->height) {
    return kIllegalArgument;
  }
  int64_t tx = dx, ty = dy;
  anchorBox(anchor, w, h, &tx, &ty);
  int64_t x1 = max64(tx, c->clipX1), x2 = min64(tx + w, c->clipX2);
  int64_t y1 = max64(ty, c->clipY1), y2 = min64(ty + h, c->clipY2);
  if (x1 >= x2 || y1 >= y2) return kNoException;
  // The source start moves by the same amount the clip cut from the destination's left and top.
  int64_t sx = x + (x1 - tx), sy = y + (y1 - ty), rows = y2 - y1;
  bool downward = y1 <= sy;  // destination above the source: top row first
  for (int64_t k = 0; k < rows; k++) {
    int64_t j = downward ? k : rows - 1 - k;
    // The row order protects rows still to be read; memmove covers the overlap within a row when
    // the area only shifts sideways.
    memmove(LCDUI_row(b, static_cast<int32_t>(y1 + j)) + x1,
            LCDUI_row(b, static_cast<int32_t>(sy + j)) + sx, static_cast<size_t>(x2 - x1) * 2);
  }
  if (c->trackDirty) {
    LCDUI_addDirtyRect(c->buffer, static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                       static_cast<int32_t>(x2 - 1), static_cast<int32_t>(y2 - 1));
  }
  return kNoException;
}
