// Tests of the GDI: handles with generations, DIB sections, shapes and blits as pixel
// pictures, text metrics of the faces and sizes in use, extents, DrawText layout and
// clipping of window DCs around child windows.
#include <gtest/gtest.h>

#include "gui_internal.h"
#include "gui_test_util.h"
#include "wce/screen.h"

using guitest::Canvas;
using guitest::picture;

namespace {

TEST(GdiHandles, StaleHandleNeverReachesTheObjectInItsSlot) {
  HBRUSH first = CreateSolidBrush(RGB(255, 0, 0));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(DeleteObject(first));
  HBRUSH second = CreateSolidBrush(RGB(0, 255, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_FALSE(DeleteObject(first));  // stale: the slot now holds `second`
  Canvas c(4, 4);
  EXPECT_EQ(SelectObject(c.dc, first), nullptr);
  RECT r{0, 0, 4, 4};
  EXPECT_EQ(FillRect(c.dc, &r, first), 0);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(FillRect(c.dc, &r, second), 1);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 255, 0));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));
}

TEST(GdiHandles, ObjectsLeftSelectedInADeletedDcCanBeDeleted) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -11;
  HFONT font = CreateFontIndirectW(&lf);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(3, 2, 1));
  SelectObject(dc, font);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  EXPECT_FALSE(DeleteObject(font));  // still selected
  ASSERT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiHandles, NothingLeaksAndStaleDcsFail) {
  int before = wce::gui::liveGdiObjects();
  HDC stale;
  {
    Canvas c(3, 3);
    stale = c.dc;
  }
  EXPECT_EQ(wce::gui::liveGdiObjects(), before);
  EXPECT_EQ(SetPixel(stale, 0, 0, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteDC(stale));
  Canvas again(3, 3);  // reuses the slots: the stale handle still fails
  EXPECT_EQ(SetTextColor(stale, 0), CLR_INVALID);
  EXPECT_NE(SetTextColor(again.dc, 0), CLR_INVALID);
}

TEST(GdiHandles, SelectedBitmapCannotBeDeletedNorSelectedTwice) {
  Canvas c(2, 2);
  EXPECT_FALSE(DeleteObject(c.bitmap));
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, c.bitmap), nullptr);
  DeleteDC(other);
  EXPECT_EQ(GetObjectType(c.dc), static_cast<DWORD>(OBJ_MEMDC));
  HDC stale = c.dc;
  BITMAP bm{};
  EXPECT_EQ(GetObjectW(c.bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_EQ(bm.bmBitsPixel, 16);
  (void)stale;
}

TEST(GdiDib, BottomUpAndTopDownRowsAndBadHeaders) {
  struct Case {
    int height;
    int bpp;
    DWORD compression;
    bool ok;
  } cases[] = {{-3, 16, BI_RGB, true}, {3, 16, BI_RGB, true}, {3, 1, BI_RGB, true}, {3, 24, BI_RGB, false},
               {0, 16, BI_RGB, false}, {3, 16, 1, false},     {-9000, 16, BI_RGB, false}};
  for (const Case& k : cases) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, k.height, 1, static_cast<WORD>(k.bpp), k.compression, 0, 0, 0, 0, 0};
    bi.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_EQ(bm != nullptr, k.ok) << k.height << " " << k.bpp;
    if (!bm) continue;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bm);
    SetPixel(dc, 0, 0, RGB(255, 255, 255));
    auto* bytes = static_cast<uint8_t*>(bits);
    int stride = ((5 * k.bpp + 31) / 32) * 4;
    // Logical row 0 is the first stored row top-down, the last one bottom-up.
    size_t row0 = k.height < 0 ? 0 : static_cast<size_t>(stride) * (std::abs(k.height) - 1);
    EXPECT_NE(bytes[row0], 0) << k.height << " " << k.bpp;
    DeleteDC(dc);
    DeleteObject(bm);
  }
}

TEST(GdiShapes, PicturesOfShapes) {
  Canvas c(9, 7);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(c.dc, red);
  Rectangle(c.dc, 1, 1, 7, 6);
  EXPECT_EQ(picture(c.dc, RECT{0, 0, 9, 7}, {{RGB(255, 0, 0), 'r'}}),
            ".........\n"
            ".######..\n"
            ".#rrrr#..\n"
            ".#rrrr#..\n"
            ".#rrrr#..\n"
            ".######..\n"
            ".........\n");
  Canvas e(9, 9);
  SelectObject(e.dc, red);
  Ellipse(e.dc, 0, 0, 9, 9);
  EXPECT_EQ(picture(e.dc, RECT{0, 0, 9, 9}, {{RGB(255, 0, 0), 'r'}}),
            "...###...\n"
            "..#rrr#..\n"
            ".#rrrrr#.\n"
            ".#rrrrr#.\n"
            "#rrrrrrr#\n"
            ".#rrrrr#.\n"
            ".#rrrrr#.\n"
            "..#rrr#..\n"
            "...###...\n");
  Canvas l(8, 5);
  MoveToEx(l.dc, 0, 0, nullptr);
  LineTo(l.dc, 7, 3);
  RECT focus{0, 4, 8, 5};
  DrawFocusRect(l.dc, &focus);
  EXPECT_EQ(picture(l.dc, RECT{0, 0, 8, 5}),
            "##......\n"
            "..##....\n"
            "....##..\n"
            "......#.\n"
            "#.#.#.#.\n");
  DrawFocusRect(l.dc, &focus);  // a second time removes it
  EXPECT_EQ(picture(l.dc, RECT{0, 4, 8, 5}), "........\n");
  Canvas p(8, 6);
  SelectObject(p.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(p.dc, GetStockObject(NULL_PEN));
  POINT tri[] = {{0, 0}, {8, 0}, {0, 6}};
  Polygon(p.dc, tri, 3);
  EXPECT_EQ(picture(p.dc, RECT{0, 0, 8, 6}),
            "#######.\n"
            "######..\n"
            "#####...\n"
            "###.....\n"
            "##......\n"
            "#.......\n");
  SelectObject(c.dc, oldBrush);
  DeleteObject(red);
}

}  // namespace

namespace {

// A logical font of the sizes and styles the fonts of the user interface use.
HFONT font(LONG height, LONG weight = FW_NORMAL, bool italic = false, BYTE pitch = 0x12) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfPitchAndFamily = pitch;
  return CreateFontIndirectW(&lf);
}

TEST(GdiText, MetricsOfEachFaceAndSize) {
  struct Case {
    LONG height, weight;
    bool italic;
    BYTE pitch;
    TEXTMETRICW want;
  } cases[] = {
      // Sans serif, regular and bold, at the three sizes of the user interface.
      {-11, 400, false, 0x12, {13, 10, 3, 2, 0, 6, 12}},
      {-14, 400, false, 0x12, {16, 13, 3, 2, 0, 6, 15}},
      {-16, 400, false, 0x12, {19, 15, 4, 3, 0, 7, 18}},
      {-11, 800, false, 0x12, {13, 10, 3, 2, 0, 6, 12}},
      {-14, 800, false, 0x12, {16, 13, 3, 2, 0, 8, 16}},
      {-16, 800, true, 0x12, {19, 15, 4, 3, 0, 9, 18}},
      // Monospace: every advance equal.
      {-11, 400, false, 0x31, {14, 11, 3, 3, 0, 7, 7}},
      {-14, 400, false, 0x31, {17, 13, 4, 3, 0, 8, 8}},
      {-16, 800, false, 0x31, {19, 15, 4, 3, 0, 10, 10}},
      // The system font and a cell height.
      {-13, 400, false, 0x00, {15, 12, 3, 2, 0, 7, 14}},
      {20, 400, false, 0x12, {20, 16, 4, 3, 0, 7, 19}},
  };
  Canvas c(4, 4);
  for (const Case& k : cases) {
    HFONT f = font(k.height, k.weight, k.italic, k.pitch);
    HGDIOBJ old = SelectObject(c.dc, f);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    const TEXTMETRICW& w = k.want;
    EXPECT_EQ(tm.tmHeight, w.tmHeight) << k.height << " " << k.weight;
    EXPECT_EQ(tm.tmAscent, w.tmAscent) << k.height << " " << k.weight;
    EXPECT_EQ(tm.tmDescent, w.tmDescent) << k.height << " " << k.weight;
    EXPECT_EQ(tm.tmInternalLeading, w.tmInternalLeading) << k.height;
    EXPECT_EQ(tm.tmAveCharWidth, w.tmAveCharWidth) << k.height << " " << k.weight;
    EXPECT_EQ(tm.tmMaxCharWidth, w.tmMaxCharWidth) << k.height << " " << k.weight;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    if (k.height > 0) {
      EXPECT_LE(tm.tmHeight, k.height);
    }
    TEXTMETRICEXTRA extra{};
    ASSERT_TRUE(GetTextMetricsExtra(c.dc, &extra));
    EXPECT_EQ(extra.tmWeight, k.weight);
    EXPECT_EQ(extra.tmItalic != 0, k.italic);
    EXPECT_EQ((extra.tmPitchAndFamily & 0xF0) == FF_MODERN, k.pitch == 0x31);
    SelectObject(c.dc, old);
    DeleteObject(f);
  }
}

TEST(GdiText, GlyphPicture) {
  Canvas c(24, 14);
  HFONT f = font(-11);
  SelectObject(c.dc, f);
  TextOutW(c.dc, 1, 1, u"Ag", 2);
  // The cell starts at row 1; the base line is at 1 + ascent (10); 'g' descends below it.
  EXPECT_EQ(picture(c.dc, RECT{0, 0, 24, 14}),
            "........................\n"
            "........................\n"
            "........................\n"
            "....#...................\n"
            "...#.#..................\n"
            "...#.#....####..........\n"
            "...#.#...#...#..........\n"
            "..#...#..#...#..........\n"
            "..#####..#...#..........\n"
            "..#...#..#...#..........\n"
            ".#.....#..####..........\n"
            ".............#..........\n"
            ".........####...........\n"
            "........................\n");
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, FaceAndGlyphCachesStayBoundedAndDrawTheSameAfterwards) {
  using wce::gui::detail::fontCacheUse;
  Canvas c(24, 14);
  HFONT small = font(-11);
  HGDIOBJ old = SelectObject(c.dc, small);
  TextOutW(c.dc, 1, 1, u"Ag", 2);
  std::string before = picture(c.dc, RECT{0, 0, 24, 14});
  // Many sizes, each a face of its own.
  for (LONG px = 8; px <= 120; ++px) {
    HFONT f = font(-px);
    SelectObject(c.dc, f);
    TextOutW(c.dc, 0, 0, u"Ag", 2);
    SelectObject(c.dc, small);
    DeleteObject(f);
  }
  EXPECT_LE(fontCacheUse().faces, wce::gui::detail::kMaxFontFaces);
  // Many characters in one face, then a few large ones.
  HFONT mid = font(-24);
  SelectObject(c.dc, mid);
  std::u16string text;
  for (char16_t ch = 0x4E00; ch < 0x4E00 + 1200; ++ch) text += ch;
  TextOutW(c.dc, 0, 0, text.data(), static_cast<int>(text.size()));
  EXPECT_LE(fontCacheUse().mostGlyphs, wce::gui::detail::kMaxGlyphsPerFace);
  HFONT large = font(-400);
  SelectObject(c.dc, large);
  std::u16string letters;
  for (char16_t ch = u'A'; ch <= u'z'; ++ch) letters += ch;
  TextOutW(c.dc, 0, 0, letters.data(), static_cast<int>(letters.size()));
  wce::gui::detail::FontCacheUse use = fontCacheUse();
  EXPECT_LE(use.faces, wce::gui::detail::kMaxFontFaces);
  EXPECT_LE(use.mostGlyphBytes, wce::gui::detail::kMaxGlyphBytesPerFace);
  // The small face was dropped long ago; made again, it draws the same pixels.
  SelectObject(c.dc, small);
  PatBlt(c.dc, 0, 0, 24, 14, WHITENESS);
  TextOutW(c.dc, 1, 1, u"Ag", 2);
  EXPECT_EQ(picture(c.dc, RECT{0, 0, 24, 14}), before);
  SelectObject(c.dc, old);
  DeleteObject(small);
  DeleteObject(mid);
  DeleteObject(large);
}

}  // namespace

namespace {

// Width of a string in the DC's font.
LONG extent(HDC dc, const std::u16string& s) {
  SIZE size{};
  GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// The bounding box of pixels that are not white.
RECT inkBox(HDC dc, int w, int h) {
  RECT box{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
  }
  return box;
}

TEST(GdiText, ExtentIsTheSumOfAdvancesAndFitCounts) {
  Canvas c(4, 4);
  HFONT f = font(-14);
  SelectObject(c.dc, f);
  EXPECT_EQ(extent(c.dc, u"Hello"), extent(c.dc, u"He") + extent(c.dc, u"llo"));
  SIZE s{};
  int fit = -1;
  int dx[5];
  LONG he = extent(c.dc, u"He");
  ASSERT_TRUE(GetTextExtentExPointW(c.dc, u"Hello", 5, he, &fit, dx, &s));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[1], he);
  EXPECT_EQ(dx[4], s.cx);
  // A character no face of the main font has comes from the fallback face.
  EXPECT_GT(extent(c.dc, u"\u4E2D"), 0);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, DrawTextCalcRectTable) {
  Canvas c(4, 4);
  HFONT f = font(-11);
  SelectObject(c.dc, f);
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc, &tm);
  LONG h = tm.tmHeight;
  auto e = [&](const char16_t* s) { return extent(c.dc, s); };
  struct Case {
    const char16_t* text;
    LONG width;
    UINT format;
    LONG wantWidth, wantLines;
  } cases[] = {
      {u"one two three", e(u"one two"), DT_WORDBREAK, e(u"one two"), 2},
      {u"one two three", e(u"one two three"), DT_WORDBREAK, e(u"one two three"), 1},
      {u"one two three", e(u"one") + 1, DT_WORDBREAK, std::max(e(u"one"), e(u"three")), 3},
      {u"abc", 1, DT_SINGLELINE, e(u"abc"), 1},
      {u"a\r\nbb\nccc", 100, 0, e(u"ccc"), 3},
      {u"a\r\n", 100, 0, e(u"a"), 2},
      {u"", 100, 0, 0, 1},
      {u"abcdefgh", 10, DT_WORDBREAK, e(u"abcdefgh"), 1},  // a long word stays whole
      {u"&File", 100, DT_SINGLELINE, e(u"File"), 1},
      {u"&File", 100, DT_SINGLELINE | DT_NOPREFIX, e(u"&File"), 1},
      {u"a&&b", 100, DT_SINGLELINE, e(u"a&b"), 1},
      {u"line one\nline two words", e(u"line two"), DT_WORDBREAK, e(u"line two"), 3},
  };
  for (const Case& k : cases) {
    RECT r{5, 7, 5 + k.width, 7};
    int height = DrawTextW(c.dc, k.text, -1, &r, k.format | DT_CALCRECT);
    EXPECT_EQ(height, k.wantLines * h) << std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text));
    EXPECT_EQ(r.bottom - r.top, k.wantLines * h);
    EXPECT_EQ(r.right - r.left, k.wantWidth) << std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text));
    EXPECT_EQ(r.left, 5);
  }
  // DT_EDITCONTROL breaks a word that does not fit.
  RECT r{0, 0, e(u"abcd"), 0};
  EXPECT_EQ(DrawTextW(c.dc, u"abcdefgh", -1, &r, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT), 2 * h);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, DrawTextPlacesAndClips) {
  Canvas c(60, 40);
  HFONT f = font(-11);
  SelectObject(c.dc, f);
  SetBkMode(c.dc, TRANSPARENT);
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc, &tm);
  // Centred horizontally and vertically in a single line.
  RECT r{0, 0, 60, 40};
  DrawTextW(c.dc, u"II", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  RECT ink = inkBox(c.dc, 60, 40);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 30, 2);
  EXPECT_GE(ink.top, (40 - tm.tmHeight) / 2);
  EXPECT_LE(ink.bottom, (40 + tm.tmHeight) / 2 + 1);
  // Clipped to the rectangle unless DT_NOCLIP.
  Canvas d(60, 20);
  SelectObject(d.dc, f);
  RECT small{0, 0, 8, 20};
  DrawTextW(d.dc, u"WWWW", -1, &small, DT_SINGLELINE);
  EXPECT_LE(inkBox(d.dc, 60, 20).right, 8);
  DrawTextW(d.dc, u"WWWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(inkBox(d.dc, 60, 20).right, 8);
  // An ellipsis keeps the line inside and ends with dots.
  Canvas e(60, 20);
  SelectObject(e.dc, f);
  LONG dots = extent(e.dc, u"...");
  RECT el{0, 0, 40, 20};
  DrawTextW(e.dc, u"WWWWWWWWWW", -1, &el, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  RECT box = inkBox(e.dc, 60, 20);
  EXPECT_LE(box.right, 40);
  EXPECT_EQ(GetPixel(e.dc, box.right - 1, tm.tmAscent - 1), RGB(0, 0, 0));  // the last dot
  EXPECT_GT(dots, 0);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(e.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// Text cut by the target's right edge shows exactly the unclipped text's pixels left of it:
// the walk that stops past the clip must not lose a glyph leaning back into it.
TEST(GdiText, ClippedTextMatchesUnclippedLeftOfTheEdge) {
  // Combining marks take no room and hang left of the pen.
  const char16_t* text = u"fj W\u0301\u0301yfj e\u0301a\u0300 /\u0303fj";
  int n = static_cast<int>(std::char_traits<char16_t>::length(text));
  for (bool italic : {false, true}) {
    HFONT f = font(-13, FW_NORMAL, italic);
    Canvas whole(120, 20);
    SelectObject(whole.dc, f);
    SetBkMode(whole.dc, TRANSPARENT);
    ExtTextOutW(whole.dc, -3, 0, 0, nullptr, text, n, nullptr);
    for (int edge = 1; edge < 120; ++edge) {
      Canvas cut(edge, 20);
      SelectObject(cut.dc, f);
      SetBkMode(cut.dc, TRANSPARENT);
      ExtTextOutW(cut.dc, -3, 0, 0, nullptr, text, n, nullptr);
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < edge; ++x) {
          COLORREF want = GetPixel(whole.dc, x, y);
          ASSERT_EQ(GetPixel(cut.dc, x, y), want) << "italic " << italic << " edge " << edge << " at " << x << "," << y;
        }
      }
      SelectObject(cut.dc, GetStockObject(SYSTEM_FONT));
    }
    SelectObject(whole.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
}

// Text cut by a clip's left edge shows exactly the unclipped text's pixels right of it: the
// glyphs stepped over by their known extent must include none that reaches into the clip,
// whether it leans right past its advance or hangs left of its pen.
TEST(GdiText, TextClippedOnTheLeftMatchesUnclippedRightOfTheEdge) {
  const char16_t* text = u"fj W\u0301\u0301yfj e\u0301a\u0300 /\u0303fj \u00e6\u0153ff";
  int n = static_cast<int>(std::char_traits<char16_t>::length(text));
  struct Face {
    LONG height, weight;
    bool italic;
    BYTE pitch;
  };
  for (const Face& face : {Face{-13, FW_NORMAL, false, 0x12}, Face{-13, FW_NORMAL, true, 0x12},
                           Face{-16, FW_BOLD, true, 0x12}, Face{-12, FW_NORMAL, true, FIXED_PITCH | FF_MODERN}}) {
    HFONT f = font(face.height, face.weight, face.italic, face.pitch);
    Canvas whole(130, 20);
    SelectObject(whole.dc, f);
    SetBkMode(whole.dc, TRANSPARENT);
    ExtTextOutW(whole.dc, -3, 0, 0, nullptr, text, n, nullptr);
    Canvas cut(130, 20);
    SelectObject(cut.dc, f);
    SetBkMode(cut.dc, TRANSPARENT);
    for (int edge = 0; edge < 130; ++edge) {
      RECT all{0, 0, 130, 20}, right{edge, 0, 130, 20};
      FillRect(cut.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      ExtTextOutW(cut.dc, -3, 0, ETO_CLIPPED, &right, text, n, nullptr);
      for (int y = 0; y < 20; ++y) {
        for (int x = edge; x < 130; ++x) {
          ASSERT_EQ(GetPixel(cut.dc, x, y), GetPixel(whole.dc, x, y))
              << "height " << face.height << " italic " << face.italic << " edge " << edge << " at " << x << "," << y;
        }
      }
    }
    SelectObject(cut.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(whole.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
}

// At the smallest sizes hinting moves some monospace glyphs several pixels left of their
// face's box: such a glyph placed just right of a clip's edge, never drawn before, still shows
// its ink left of the edge. The glyph goes from far right towards the edge, so the walk meets
// it first where it must already be drawn; every cut is compared with the whole drawn after.
TEST(GdiText, TinyMonospaceGlyphsHangingFarLeftShowLeftOfTheEdge) {
  struct Case {
    LONG height, weight;
    bool italic;
    char16_t c;
  };
  const int kEdge = 4, kFar = 24;
  for (const Case& k : {Case{-4, FW_NORMAL, true, u'b'}, Case{-7, FW_NORMAL, true, u'\u2158'},
                        Case{-1, FW_NORMAL, false, u'\u00f0'}, Case{-2, FW_NORMAL, false, u'\u00a5'},
                        Case{-1, FW_BOLD, false, u'&'}, Case{-2, FW_BOLD, false, u'2'}}) {
    HFONT f = font(k.height, k.weight, k.italic, FIXED_PITCH | FF_MODERN);
    std::vector<std::vector<COLORREF>> cuts;
    for (int x = kFar; x >= kEdge; --x) {
      Canvas cut(kEdge, 20);
      SelectObject(cut.dc, f);
      SetBkMode(cut.dc, TRANSPARENT);
      ExtTextOutW(cut.dc, x, 0, 0, nullptr, &k.c, 1, nullptr);
      std::vector<COLORREF> pixels;
      for (int y = 0; y < 20; ++y) {
        for (int c = 0; c < kEdge; ++c) pixels.push_back(GetPixel(cut.dc, c, y));
      }
      cuts.push_back(pixels);
      SelectObject(cut.dc, GetStockObject(SYSTEM_FONT));
    }
    for (int x = kFar, n = 0; x >= kEdge; --x, ++n) {
      Canvas whole(kFar + 20, 20);
      SelectObject(whole.dc, f);
      SetBkMode(whole.dc, TRANSPARENT);
      ExtTextOutW(whole.dc, x, 0, 0, nullptr, &k.c, 1, nullptr);
      for (int y = 0; y < 20; ++y) {
        for (int c = 0; c < kEdge; ++c) {
          ASSERT_EQ(cuts[n][y * kEdge + c], GetPixel(whole.dc, c, y))
              << "height " << k.height << " char " << static_cast<int>(k.c) << " at pen " << x << ": " << c << "," << y;
        }
      }
      SelectObject(whole.dc, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(f);
  }
}

TEST(GdiText, OpaqueBackgroundAndColours) {
  Canvas c(30, 16);
  SetBkColor(c.dc, RGB(0, 0, 255));
  SetTextColor(c.dc, RGB(255, 0, 0));
  TextOutW(c.dc, 0, 0, u"x", 1);
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc, &tm);
  LONG w = extent(c.dc, u"x");
  bool red = false;
  for (int y = 0; y < tm.tmHeight; ++y) {
    for (int x = 0; x < w; ++x) {
      COLORREF p = GetPixel(c.dc, x, y);
      EXPECT_TRUE(p == RGB(0, 0, 255) || p == RGB(255, 0, 0));
      red = red || p == RGB(255, 0, 0);
    }
  }
  EXPECT_TRUE(red);
  EXPECT_EQ(GetPixel(c.dc, w, 0), RGB(255, 255, 255));
}

TEST(GdiBlit, MonoToColourColourToMonoAndStretch) {
  // A 1-bit bitmap: 0 bits take the text colour, 1 bits the background colour.
  const uint16_t rows[2] = {0x00A0, 0x0040};  // 1010.... / 0100.... (bytes swapped by storage)
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
  ASSERT_NE(mono, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  SelectObject(mdc, mono);
  Canvas c(4, 2);
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 0, 255));
  BitBlt(c.dc, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(picture(c.dc, RECT{0, 0, 4, 2}, {{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}}), "brbr\nrbrr\n");
  // Back to 1 bit: pixels of the source's background colour become 1.
  SetBkColor(c.dc, RGB(255, 0, 0));
  HBITMAP mono2 = CreateBitmap(4, 2, 1, 1, nullptr);
  HDC m2 = CreateCompatibleDC(nullptr);
  SelectObject(m2, mono2);
  BitBlt(m2, 0, 0, 4, 2, c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(picture(m2, RECT{0, 0, 4, 2}), "#.#.\n.#..\n");
  // Scaling doubles each pixel; SRCINVERT twice restores.
  Canvas big(8, 4);
  StretchBlt(big.dc, 0, 0, 8, 4, c.dc, 0, 0, 4, 2, SRCCOPY);
  EXPECT_EQ(picture(big.dc, RECT{0, 0, 8, 4}, {{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}}),
            "bbrrbbrr\nbbrrbbrr\nrrbbrrrr\nrrbbrrrr\n");
  BitBlt(big.dc, 0, 0, 4, 2, c.dc, 0, 0, SRCINVERT);
  BitBlt(big.dc, 0, 0, 4, 2, c.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(GetPixel(big.dc, 0, 0), RGB(0, 0, 255));
  DeleteDC(mdc);
  DeleteDC(m2);
  DeleteObject(mono);
  DeleteObject(mono2);
}

TEST(GdiWindows, WindowDcLeavesChildrenAloneAndShowsOnScreen) {
  wce::resetWindowsForTest();
  HWND parent = guitest::makeParent(40, 30);
  HWND child = CreateWindowExW(0, guitest::parentClass(), u"child", WS_CHILD | WS_VISIBLE, 10, 5, 10, 10, parent,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  guitest::pump();
  HDC dc = GetDC(parent);
  RECT all{0, 0, 40, 30};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(parent, dc);
  HDC cdc = GetDC(child);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT big{-50, -50, 100, 100};
  FillRect(cdc, &big, red);
  ReleaseDC(child, cdc);
  DeleteObject(red);
  std::string pic = guitest::surfacePicture(parent, RECT{8, 3, 22, 17}, {{RGB(255, 0, 0), 'r'}});
  EXPECT_EQ(pic,
            "##############\n"
            "##############\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##rrrrrrrrrr##\n"
            "##############\n"
            "##############\n");
  // The headless screen shows the same pixels.
  EXPECT_EQ(wce::headless::pixel(12, 8), wce::gui::toRgb565(RGB(255, 0, 0)));
  EXPECT_EQ(wce::headless::pixel(2, 2), 0);
  DestroyWindow(parent);
}

}  // namespace

namespace {

TEST(GdiText, OneBitGlyphRasterMatchesTheColourRendering) {
  // The glyph rasteriser's setting: a 1-bit top-down DIB, white text on black, opaque.
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 32, -16, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  bi.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateDIBSection(mono, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bm, nullptr);
  SelectObject(mono, bm);
  SetTextColor(mono, RGB(255, 255, 255));
  SetBkColor(mono, RGB(0, 0, 0));
  SetBkMode(mono, OPAQUE);
  LOGFONTW lf{};
  lf.lfHeight = -14;
  lf.lfPitchAndFamily = 0x12;
  HFONT f = CreateFontIndirectW(&lf);
  SelectObject(mono, f);
  RECT r{0, 0, 32, 16};
  int height = DrawTextW(mono, u"W", 1, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  TEXTMETRICW tm{};
  GetTextMetricsW(mono, &tm);
  EXPECT_EQ(height, tm.tmHeight);
  // The same glyph in black on white in a 16-bit DIB sets exactly the same pixels.
  Canvas c(32, 16);
  SelectObject(c.dc, f);
  DrawTextW(c.dc, u"W", 1, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  int ink = 0;
  const auto* rows = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      bool set = (rows[y * 4 + x / 8] >> (7 - x % 8)) & 1;
      EXPECT_EQ(set, GetPixel(c.dc, x, y) == RGB(0, 0, 0)) << x << "," << y;
      ink += set ? 1 : 0;
    }
  }
  EXPECT_GT(ink, 10);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteDC(mono);
  DeleteObject(bm);
  DeleteObject(f);
}

}  // namespace
