// The row paths of StretchBlt and BitBlt against a walk of the same copy one pixel at a time
// (the way the layer copied before it had row paths), on a table of cases: clipping on each
// side of both surfaces, clip regions of several and of overlapping rectangles, origins, odd
// widths, bottom-up bitmaps, 1-bit surfaces both ways, scaling and mirroring, every raster
// operation, and copies whose source overlaps the destination.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi_internal.h"

namespace {

using namespace wce::gui::detail;
using Guard = std::lock_guard<std::recursive_mutex>;

// The copy one destination pixel at a time: a division per pixel for the source column, the
// clip list searched per pixel. The source is read as the walk goes, so it must not overlap
// the destination.
BOOL referenceStretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                         DWORD rop) {
  x = clampCoord(x), y = clampCoord(y), width = clampCoord(width), height = clampCoord(height);
  sx = clampCoord(sx), sy = clampCoord(sy), sw = clampCoord(sw), sh = clampCoord(sh);
  Guard g(gdiLock());
  Painter d(dest);
  if (!d.ok) return FALSE;
  bool needsSource = rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
  Painter s(needsSource ? src : dest);
  if (!s.ok) return FALSE;
  if (width == 0 || height == 0 || (needsSource && (sw == 0 || sh == 0))) return TRUE;
  COLORREF fc = 0;
  brushColour(d.dc->brush, &fc);
  uint32_t pat = d.value(fc), mask = d.target.mask();
  bool flipX = (width < 0) != (sw < 0), flipY = (height < 0) != (sh < 0);
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
  if (sw < 0) sx += sw, sw = -sw;
  if (sh < 0) sy += sh, sh = -sh;
  int j0 = std::max<int>(0, d.box.top - y), j1 = std::min<int>(height, d.box.bottom - y);
  int i0 = std::max<int>(0, d.box.left - x), i1 = std::min<int>(width, d.box.right - x);
  for (int j = j0; j < j1; ++j) {
    int dy = y + j + d.dc->origin.y;
    if (dy < 0 || dy >= d.target.height) continue;
    int64_t srow = static_cast<int64_t>(flipY ? height - 1 - j : j) * sh / height;
    int py = sy + static_cast<int>(srow) + s.dc->origin.y;
    for (int i = i0; i < i1; ++i) {
      int dx = x + i + d.dc->origin.x;
      if (dx < 0 || dx >= d.target.width) continue;
      uint32_t sv = 0;
      if (needsSource) {
        int64_t scol = static_cast<int64_t>(flipX ? width - 1 - i : i) * sw / width;
        int px = sx + static_cast<int>(scol) + s.dc->origin.x;
        if (px < 0 || py < 0 || px >= s.target.width || py >= s.target.height) continue;
        uint32_t raw = s.target.get(px, py);
        if (s.target.bpp == d.target.bpp) {
          sv = raw;
        } else if (s.target.bpp == 1) {
          sv = d.value(raw ? d.dc->bkColour : d.dc->textColour);
        } else {
          sv = s.target.colourOf(raw) == s.dc->bkColour ? 1 : 0;
        }
      }
      d.pixel(x + i, y + j, applyRop(rop, d.target.get(dx, dy), sv, pat, mask));
    }
  }
  return TRUE;
}

// A surface: size, depth and row order.
struct Shape {
  int width, height, bpp;
  bool topDown;
};

// One DC's set-up: its surface, viewport origin, clip (device rectangles set as they stand,
// overlaps included; none: the whole surface) and colours.
struct DcSetup {
  Shape shape;
  POINT origin = {0, 0};
  std::vector<RECT> clip = {};
  COLORREF text = RGB(0, 0, 0), background = RGB(255, 255, 255);
};

// A memory DC over its own bitmap, filled with a pattern of the seed.
struct TestDc {
  TestDc(const DcSetup& setup, uint32_t seed) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = setup.shape.width;
    info.bmiHeader.biHeight = setup.shape.topDown ? -setup.shape.height : setup.shape.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(setup.shape.bpp);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    // A few colours, the background among them, so that copies to 1 bit see both values.
    const uint16_t palette[4] = {wce::gui::toRgb565(setup.background), 0x1234, 0xF81F, 0x07E0};
    uint32_t state = seed * 2654435761u + 1;
    Object* o = lookup(bitmap, Kind::kBitmap);
    for (uint8_t& b : o->bits) {
      state = state * 1103515245u + 12345u;
      b = static_cast<uint8_t>(state >> 16);
    }
    if (setup.shape.bpp == 16) {
      for (size_t k = 0; k + 1 < o->bits.size(); k += 2) {
        uint16_t v = palette[o->bits[k] & 3];
        if (o->bits[k + 1] & 0x80) v = static_cast<uint16_t>(o->bits[k] << 8 | o->bits[k + 1]);
        memcpy(&o->bits[k], &v, 2);
      }
    }
    SetViewportOrgEx(dc, setup.origin.x, setup.origin.y, nullptr);
    if (!setup.clip.empty()) lookup(dc, Kind::kDC)->clip = setup.clip;
    SetTextColor(dc, setup.text);
    SetBkColor(dc, setup.background);
    brush = CreateSolidBrush(RGB(200, 40, 90));
    SelectObject(dc, brush);
  }
  // A second DC over a copy of this one's pixels, with the same set-up.
  TestDc(const TestDc& other, const DcSetup& setup) : TestDc(setup, 0) {
    lookup(bitmap, Kind::kBitmap)->bits = other.pixels();
  }
  TestDc(const TestDc&) = delete;
  TestDc& operator=(const TestDc&) = delete;
  ~TestDc() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(brush);
  }
  std::vector<uint8_t> pixels() const { return lookup(bitmap, Kind::kBitmap)->bits; }
  RECT dirty() const { return lookup(dc, Kind::kDC)->dirty; }
  HDC dc;
  HBITMAP bitmap;
  HBRUSH brush;
  HGDIOBJ old;
};

// One copy: the destination, the source (none: the destination itself), the arguments.
struct BlitCase {
  const char* name;
  DcSetup dest;
  bool sameDc;
  DcSetup source;
  int x, y, w, h, sx, sy, sw, sh;
  DWORD rop;
};

const Shape kColour{40, 30, 16, true};
const Shape kColourOdd{37, 23, 16, false};
const Shape kMono{45, 19, 1, true};
const Shape kMonoOdd{37, 21, 1, false};
const Shape kScreen{240, 320, 16, true};
const Shape kColourUp{40, 30, 16, false};

const BlitCase kCases[] = {
    {"whole screen", {kScreen}, false, {kScreen}, 0, 0, 240, 320, 0, 0, 240, 320, SRCCOPY},
    {"inside", {kColour}, false, {kColourOdd}, 3, 4, 20, 10, 2, 1, 20, 10, SRCCOPY},
    {"clipped left", {kColour}, false, {kColourOdd}, -5, 2, 20, 10, 0, 0, 20, 10, SRCCOPY},
    {"clipped right", {kColour}, false, {kColourOdd}, 31, 2, 20, 10, 0, 0, 20, 10, SRCCOPY},
    {"clipped top", {kColour}, false, {kColourOdd}, 4, -6, 20, 10, 0, 0, 20, 10, SRCCOPY},
    {"clipped bottom", {kColour}, false, {kColourOdd}, 4, 25, 20, 10, 0, 0, 20, 10, SRCCOPY},
    {"source off left and top", {kColour}, false, {kColourOdd}, 0, 0, 20, 10, -7, -3, 20, 10, SRCCOPY},
    {"source off right and bottom", {kColour}, false, {kColourOdd}, 0, 0, 20, 10, 30, 18, 20, 10, SRCCOPY},
    {"source wholly outside", {kColour}, false, {kColourOdd}, 0, 0, 20, 10, 60, 0, 20, 10, SRCCOPY},
    {"odd width, bottom-up source", {kColour}, false, {kColourOdd}, 1, 1, 13, 7, 5, 3, 13, 7, SRCCOPY},
    {"bottom-up destination", {kColourOdd}, false, {kColour}, 2, 3, 33, 19, 1, 2, 33, 19, SRCCOPY},
    {"origins", {kColour, {3, -2}}, false, {kColourOdd, {-5, 4}}, 1, 3, 25, 15, 6, 0, 25, 15, SRCCOPY},
    {"clip with a hole", {kColour, {0, 0}, {{0, 0, 40, 5}, {0, 20, 40, 30}, {0, 5, 10, 20}, {30, 5, 40, 20}}},
     false, {kColourOdd}, 0, 0, 40, 30, 0, 0, 40, 30, SRCCOPY},
    // Whole rows of equal strides on both sides: copied a band of rows at a time.
    {"whole rows, clip with a hole", {kColour, {0, 0}, {{0, 0, 40, 5}, {0, 20, 40, 30}, {0, 5, 10, 20}, {30, 5, 40, 20}}},
     false, {kColour}, 0, 0, 40, 30, 0, 0, 40, 30, SRCCOPY},
    {"whole rows, shifted down", {kColour}, false, {kColour}, 0, 7, 40, 30, 0, 0, 40, 30, SRCCOPY},
    {"whole rows, shifted right", {kColour}, false, {kColour}, 1, 0, 40, 30, 0, 0, 40, 30, SRCCOPY},
    {"whole rows, bottom-up destination", {kColourUp}, false, {kColour}, 0, 0, 40, 30, 0, 0, 40, 30, SRCCOPY},
    {"whole rows, bottom-up source", {kColour}, false, {kColourUp}, 0, 0, 40, 30, 0, 3, 40, 30, SRCCOPY},
    {"whole rows, overlap", {kColour}, true, {}, 0, 4, 40, 30, 0, 0, 40, 30, SRCCOPY},
    {"overlapping clip rectangles", {kColour, {0, 0}, {{0, 0, 25, 20}, {10, 5, 40, 30}, {12, 6, 14, 8}}}, false,
     {kColourOdd}, 0, 0, 40, 30, 0, 0, 40, 30, SRCINVERT},
    {"scale up by a fraction", {kColour}, false, {kColourOdd}, 1, 2, 37, 27, 3, 2, 15, 11, SRCCOPY},
    {"scale down", {kColour}, false, {kColourOdd}, 0, 0, 11, 9, 0, 0, 33, 22, SRCCOPY},
    {"mirror x", {kColour}, false, {kColourOdd}, 2, 2, -20, 10, 1, 1, 20, 10, SRCCOPY},
    {"mirror y, scaled", {kColour}, false, {kColourOdd}, 2, 2, 30, 20, 1, 1, 15, -9, SRCCOPY},
    {"mirror both, clipped", {kColour}, false, {kColourOdd}, 35, 27, -40, -30, -3, -2, 37, 23, SRCCOPY},
    {"huge, clamped", {kColour}, false, {kColourOdd}, -100000, -100000, 300000, 300000, 0, 0, 3, 5, SRCCOPY},
    {"mono to mono, odd offsets", {kMono}, false, {kMonoOdd}, 3, 2, 29, 13, 5, 1, 29, 13, SRCCOPY},
    {"mono to mono, bottom-up destination", {kMonoOdd}, false, {kMono}, 7, 0, 30, 21, 9, 0, 30, 21, SRCCOPY},
    {"mono to colour", {kColour, {0, 0}, {}, RGB(255, 0, 0), RGB(0, 0, 255)}, false, {kMonoOdd}, 1, 1, 33, 20, 2, 0,
     33, 20, SRCCOPY},
    {"mono to colour, scaled", {kColour, {0, 0}, {}, RGB(9, 200, 30), RGB(0, 0, 255)}, false, {kMono}, 0, 0, 40, 30,
     3, 1, 17, 9, SRCCOPY},
    {"colour to mono", {kMonoOdd}, false, {kColour, {0, 0}, {}, RGB(0, 0, 0), RGB(255, 255, 255)}, 2, 1, 31, 19, 0,
     3, 31, 19, SRCCOPY},
    {"colour to mono, background not a 565 colour", {kMono}, false,
     {kColour, {0, 0}, {}, RGB(0, 0, 0), RGB(1, 2, 3)}, 0, 0, 40, 19, 0, 0, 40, 19, SRCCOPY},
    {"colour to mono, 565 background", {kMono}, false, {kColour, {0, 0}, {}, RGB(0, 0, 0), RGB(8, 4, 16)}, 1, 0, 40,
     19, 0, 0, 40, 19, SRCINVERT},
    {"paint", {kColour}, false, {kColourOdd}, 0, 0, 30, 20, 0, 0, 30, 20, SRCPAINT},
    {"and", {kColour}, false, {kColourOdd}, 0, 0, 30, 20, 0, 0, 30, 20, SRCAND},
    {"invert", {kColour}, false, {kColourOdd}, 0, 0, 30, 20, 0, 0, 30, 20, SRCINVERT},
    {"destination invert", {kColour}, false, {kColourOdd}, 5, 5, 30, 20, 0, 0, 0, 0, DSTINVERT},
    {"pattern", {kColour}, false, {kColourOdd}, -3, 5, 30, 40, 0, 0, 0, 0, PATCOPY},
    {"blackness", {kMono}, false, {kColourOdd}, 5, 5, 30, 20, 0, 0, 0, 0, BLACKNESS},
    {"whiteness", {kColour}, false, {kColourOdd}, 5, 5, 30, 20, 0, 0, 0, 0, WHITENESS},
    {"mono invert", {kMono}, false, {kMonoOdd}, 1, 1, 30, 15, 2, 2, 30, 15, SRCINVERT},
    {"mono pattern", {kMono}, false, {kMonoOdd}, 1, 1, 30, 15, 2, 2, 30, 15, PATCOPY},
    {"unknown operation copies", {kColour}, false, {kColourOdd}, 0, 0, 30, 20, 1, 1, 30, 20, 0x00123456},
    {"zero source size", {kColour}, false, {kColourOdd}, 0, 0, 30, 20, 0, 0, 0, 20, SRCCOPY},
    // The source is the destination: the copy reads the pixels as they were before it.
    {"overlap down and right", {kColour}, true, {}, 3, 2, 30, 20, 0, 0, 30, 20, SRCCOPY},
    {"overlap up and left", {kColour}, true, {}, 0, 0, 30, 20, 3, 2, 30, 20, SRCCOPY},
    {"overlap along a row", {kColour}, true, {}, 1, 0, 39, 30, 0, 0, 39, 30, SRCCOPY},
    {"overlap, scaled up", {kColour}, true, {}, 2, 1, 36, 28, 0, 0, 20, 14, SRCCOPY},
    {"overlap, mirrored", {kColour}, true, {}, 0, 0, -40, 30, 0, 0, 40, 30, SRCCOPY},
    {"overlap, inverted", {kColourOdd}, true, {}, 2, 2, 30, 20, 0, 0, 30, 20, SRCINVERT},
    {"overlap, mono", {kMono}, true, {}, 3, 1, 40, 18, 0, 0, 40, 18, SRCCOPY},
    {"overlap, origin", {kColour, {4, 3}}, true, {}, 0, 0, 30, 20, -2, -1, 30, 20, SRCCOPY},
    // Moves along the rows: left ones in place, right ones from rows set aside (a move right
    // further than a hole in the clip is wide would read a span it already wrote).
    {"moved left along the rows", {kColour}, true, {}, 0, 2, 33, 20, 5, 2, 33, 20, SRCCOPY},
    {"moved left, clip with a hole", {kColour, {0, 0}, {{0, 0, 40, 5}, {0, 20, 40, 30}, {0, 5, 10, 20}, {12, 5, 40, 20}}},
     true, {}, 0, 0, 36, 30, 4, 0, 36, 30, SRCCOPY},
    {"moved right, clip with a hole", {kColour, {0, 0}, {{0, 0, 40, 5}, {0, 20, 40, 30}, {0, 5, 10, 20}, {12, 5, 40, 20}}},
     true, {}, 4, 0, 36, 30, 0, 0, 36, 30, SRCCOPY},
    {"moved left, origin, bottom-up", {kColourUp, {-3, 2}}, true, {}, 1, 1, 30, 20, 4, 1, 30, 20, SRCCOPY},
    {"moved nowhere, whole rows", {kColour}, true, {}, 0, 0, 40, 30, 0, 0, 40, 30, SRCCOPY},
    {"moved left, mono", {kMono}, true, {}, 0, 1, 33, 18, 3, 1, 33, 18, SRCCOPY},
};

TEST(GdiBlitRows, MatchThePixelWalkOnEveryCase) {
  for (const BlitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TestDc dest(c.dest, 1), ref(dest, c.dest);
    if (c.sameDc) {
      // The reference reads a copy of the destination as it was.
      TestDc before(dest, c.dest);
      EXPECT_EQ(StretchBlt(dest.dc, c.x, c.y, c.w, c.h, dest.dc, c.sx, c.sy, c.sw, c.sh, c.rop),
                referenceStretchBlt(ref.dc, c.x, c.y, c.w, c.h, before.dc, c.sx, c.sy, c.sw, c.sh, c.rop));
    } else {
      TestDc source(c.source, 2);
      EXPECT_EQ(StretchBlt(dest.dc, c.x, c.y, c.w, c.h, source.dc, c.sx, c.sy, c.sw, c.sh, c.rop),
                referenceStretchBlt(ref.dc, c.x, c.y, c.w, c.h, source.dc, c.sx, c.sy, c.sw, c.sh, c.rop));
    }
    EXPECT_TRUE(dest.pixels() == ref.pixels()) << "pixels differ";
    RECT a = dest.dirty(), b = ref.dirty();
    EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
        << "dirty box " << a.left << "," << a.top << "," << a.right << "," << a.bottom << " against " << b.left << ","
        << b.top << "," << b.right << "," << b.bottom;
  }
}

TEST(GdiBlitRows, BitBltIsTheUnscaledStretch) {
  const BlitCase& c = kCases[6];  // source off the left and top
  TestDc a(c.dest, 1), b(a, c.dest), source(c.source, 2);
  EXPECT_TRUE(BitBlt(a.dc, c.x, c.y, c.w, c.h, source.dc, c.sx, c.sy, SRCCOPY));
  EXPECT_TRUE(referenceStretchBlt(b.dc, c.x, c.y, c.w, c.h, source.dc, c.sx, c.sy, c.w, c.h, SRCCOPY));
  EXPECT_TRUE(a.pixels() == b.pixels());
}

TEST(GdiBlitRows, StaleHandlesAreRefused) {
  TestDc a(DcSetup{kColour}, 1);
  HDC stale;
  {
    TestDc gone(DcSetup{kColour}, 2);
    stale = gone.dc;
  }
  std::vector<uint8_t> before = a.pixels();
  EXPECT_FALSE(BitBlt(a.dc, 0, 0, 10, 10, stale, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(stale, 0, 0, 10, 10, a.dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(a.pixels() == before);
}

}  // namespace
