// Tests of the rectangle fills (FillRect and PatBlt's raster operations) against a pixel by
// pixel oracle: rectangles cut by each side of the surface and of the clip region, clip
// regions with holes and a moved origin, 16-bit surfaces top-down and bottom-up with spans at
// odd and even columns, and 1-bit surfaces with spans inside one byte and across several.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui_test_util.h"

namespace {

constexpr int kWidth = 37, kHeight = 11;

// A surface under test: its memory DC, its depth, and its pixels read back as values.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  int bpp = 16;
  ~Surface() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The pixel values: RGB565 for 16 bits; 0 (black) or 1 (white) for 1 bit.
  std::vector<uint32_t> values() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        out.push_back(bpp == 1 ? (c == RGB(255, 255, 255) ? 1u : 0u)
                               : (GetRValue(c) >> 3) << 11 | (GetGValue(c) >> 2) << 5 | GetBValue(c) >> 3);
      }
    }
    return out;
  }
};

// A surface of the depth (16-bit top-down or bottom-up, or 1-bit) holding a pattern in
// which neighbouring pixels differ.
void makeSurface(int kind, Surface* s) {
  s->dc = CreateCompatibleDC(nullptr);
  if (kind == 2) {
    s->bpp = 1;
    s->bitmap = CreateBitmap(kWidth, kHeight, 1, 1, nullptr);
  } else {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, kind == 0 ? -kHeight : kHeight, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    s->bitmap = CreateDIBSection(s->dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  ASSERT_NE(s->bitmap, nullptr);
  SelectObject(s->dc, s->bitmap);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      int v = (x * 7 + y * 13 + x * y) % 5;
      COLORREF c = s->bpp == 1 ? ((x + y * 3) % 3 == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0))
                              : RGB(v * 60, 255 - v * 50, (x * 8) & 0xF8);
      SetPixel(s->dc, x, y, c);
    }
  }
}

// A clip region set up on a DC, with the membership of a device pixel as the oracle sees it.
struct Clip {
  const char* name;
  std::function<void(HDC)> apply;
  std::function<bool(int, int)> inside;
};

const std::vector<Clip>& clips() {
  static const std::vector<Clip> all = {
      {"none", [](HDC) {}, [](int, int) { return true; }},
      {"inner", [](HDC dc) { IntersectClipRect(dc, 5, 2, 30, 9); },
       [](int x, int y) { return x >= 5 && x < 30 && y >= 2 && y < 9; }},
      {"hole", [](HDC dc) { ExcludeClipRect(dc, 9, 3, 21, 7); },
       [](int x, int y) { return !(x >= 9 && x < 21 && y >= 3 && y < 7); }},
      {"inner with hole",
       [](HDC dc) {
         IntersectClipRect(dc, 3, 1, 34, 10);
         ExcludeClipRect(dc, 10, 0, 13, 11);
       },
       [](int x, int y) { return x >= 3 && x < 34 && y >= 1 && y < 10 && !(x >= 10 && x < 13); }},
  };
  return all;
}

// Rectangles in logical coordinates: inside, cut by each side of the surface, by all of
// them, one pixel wide and high, starting at odd and even columns, empty and inverted.
const RECT kRects[] = {
    {4, 2, 31, 8},  {-5, 3, 12, 9},  {2, -4, 19, 5},  {20, 1, 60, 10}, {1, 6, 36, 40}, {-9, -9, 99, 99},
    {3, 3, 4, 4},   {1, 0, 2, 11},   {0, 5, 37, 6},   {7, 2, 8, 3},    {8, 4, 16, 6},  {9, 4, 24, 5},
    {10, 10, 10, 11}, {12, 7, 6, 3},
};

// The values a raster operation leaves, from the value before, the pattern and the mask.
uint32_t expectedRop(DWORD rop, uint32_t before, uint32_t pat, uint32_t mask) {
  switch (rop) {
    case PATCOPY: return pat;
    case DSTINVERT: return ~before & mask;
    case BLACKNESS: return 0;
    case WHITENESS: return mask;
    case SRCINVERT: case SRCPAINT: return before;  // with no source, the source is 0
    default: return 0;                           // SRCCOPY, SRCAND: the source, 0
  }
}

// Runs an operation over every surface kind, clip region, origin and rectangle, comparing
// every pixel with the oracle: inside the rectangle and the clip, value(before); else before.
// An inverted rectangle is empty, or with `fromEitherCorner` the same as its normal form.
void checkAgainstOracle(const char* what, bool fromEitherCorner, const std::function<void(HDC, const RECT&)>& operation,
                        const std::function<uint32_t(uint32_t before, int bpp)>& value) {
  for (int kind = 0; kind < 3; ++kind) {
    for (const Clip& clip : clips()) {
      for (POINT origin : {POINT{0, 0}, POINT{3, -2}}) {
        for (const RECT& given : kRects) {
          RECT r = given;
          if (fromEitherCorner) {
            r = RECT{std::min(given.left, given.right), std::min(given.top, given.bottom), std::max(given.left, given.right),
                     std::max(given.top, given.bottom)};
          }
          Surface s;
          makeSurface(kind, &s);
          std::vector<uint32_t> before = s.values();
          clip.apply(s.dc);
          SetViewportOrgEx(s.dc, origin.x, origin.y, nullptr);
          operation(s.dc, given);
          SetViewportOrgEx(s.dc, 0, 0, nullptr);  // read back in device coordinates
          std::vector<uint32_t> after = s.values();
          for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
              int lx = x - origin.x, ly = y - origin.y;
              bool in = lx >= r.left && lx < r.right && ly >= r.top && ly < r.bottom && clip.inside(x, y);
              uint32_t b = before[static_cast<size_t>(y) * kWidth + x];
              ASSERT_EQ(after[static_cast<size_t>(y) * kWidth + x], in ? value(b, s.bpp) : b)
                  << what << ", surface kind " << kind << ", clip " << clip.name << ", origin " << origin.x << ","
                  << origin.y << ", rectangle " << r.left << "," << r.top << "," << r.right << "," << r.bottom
                  << ", pixel " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(GdiFill, FillRectPaintsEveryPixelInsideRectangleAndClipOnly) {
  struct Brush {
    COLORREF colour;
    uint32_t value16, value1;
  } brushes[] = {
      {RGB(255, 0, 0), 0xF800, 0},          // bytes differ: word stores
      {RGB(0x42, 0x08, 0x42), 0x4048, 0},   // bytes differ the other way
      {RGB(0x08, 0x20, 0x08), 0x0901, 0},   // near black
      {RGB(0x08, 0x24, 0x40), 0x0928, 0},
      {RGB(0xF8, 0xFC, 0xF8), 0xFFFF, 1},   // both bytes alike: memset; white in 1 bit
      {RGB(0x10, 0x40, 0x80), 0x1210, 0},
  };
  for (const Brush& b : brushes) {
    HBRUSH brush = CreateSolidBrush(b.colour);
    checkAgainstOracle(
        "FillRect", false, [&](HDC dc, const RECT& r) { FillRect(dc, &r, brush); },
        [&](uint32_t, int bpp) { return bpp == 1 ? b.value1 : b.value16; });
    DeleteObject(brush);
  }
}

TEST(GdiFill, PatBltRasterOperationsReadEachPixelOnce) {
  const DWORD rops[] = {PATCOPY, DSTINVERT, BLACKNESS, WHITENESS, SRCCOPY, SRCINVERT, SRCAND, SRCPAINT};
  for (DWORD rop : rops) {
    for (COLORREF brush : {RGB(0x10, 0x40, 0x80), RGB(255, 255, 255)}) {
      checkAgainstOracle(
          "PatBlt", true,
          [&](HDC dc, const RECT& r) {
            HBRUSH b = CreateSolidBrush(brush);
            HGDIOBJ old = SelectObject(dc, b);
            PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
            SelectObject(dc, old);
            DeleteObject(b);
          },
          [&](uint32_t before, int bpp) {
            uint32_t pat = bpp == 1 ? (brush == RGB(255, 255, 255) ? 1u : 0u) : (brush == RGB(255, 255, 255) ? 0xFFFFu : 0x1210u);
            return expectedRop(rop, before, pat, bpp == 1 ? 1u : 0xFFFFu);
          });
    }
  }
}

TEST(GdiFill, PatBltTakesNegativeSizesFromTheOtherCorner) {
  guitest::Canvas c(6, 3);
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  PatBlt(c.dc, 5, 3, -3, -2, PATCOPY);
  EXPECT_EQ(guitest::picture(c.dc, RECT{0, 0, 6, 3}), "......\n..###.\n..###.\n");
  PatBlt(c.dc, 1, 0, 2, 3, DSTINVERT);
  EXPECT_EQ(guitest::picture(c.dc, RECT{0, 0, 6, 3}), ".##...\n.#.##.\n.#.##.\n");
}

}  // namespace
