// Fonts and the glyph cache over the FreeType rasteriser and the shipped font files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lcduiFont.h"
#include "testImages.h"

namespace {

// Golden of text drawn with the shipped fonts: '#' ink.
const char* const GOLDEN_TEXT =
    "......................\n"
    "......................\n"
    ".#....#.#.#...........\n"
    ".#....#...#...........\n"
    ".#....#.#.#...........\n"
    ".######.#.#...........\n"
    ".#....#.#.#...........\n"
    ".#....#.#.#...........\n"
    ".#....#.#.............\n"
    ".#....#.#.#...........\n"
    "......................\n"
    "......................\n"
    "......................\n"
    "......................\n";

// Checks font selection, text measuring, the glyph cache and text drawing against the real
// rasteriser. The fixture gives each test a reset fake VM and a newly initialised font cache,
// which lets the cache tests count slots and free records from a known start. Glyph lookups work
// on the font chosen last, so tests select a font before asking for a glyph. Drawing tests render
// on small canvases and compare their text pictures, mostly one drawing against another rather
// than against stored output.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeVm_reset();
    LCDUI_fontCacheInit();
  }
  // Undoes SetUp in reverse order, with the cache freed while the fake VM still holds the test's
  // state.
  void TearDown() override {
    LCDUI_fontCacheFree();
    fakeVm_reset();
  }
};

std::vector<uint16_t> chars(const char* s) {
  std::vector<uint16_t> v;
  // Going through uint8_t stops sign extension where char is signed: byte 0xE9 becomes 0x00E9, not
  // 0xFFE9. Bytes are widened one by one, with no UTF-8 decoding.
  for (; *s; s++) v.push_back(static_cast<uint8_t>(*s));
  return v;
}

TEST_F(FontTest, Buckets) {
  EXPECT_EQ(LCDUI_glyphBucket('A'), 5);
  EXPECT_EQ(LCDUI_glyphBucket('Q'), 4);
}

TEST_F(FontTest, LogicalFonts) {
  // A negative size is taken as a height directly, but limited: -600 comes out as -500. The cache
  // tests rely on this to make many distinct fonts.
  EXPECT_EQ(OPL_ui_logicalFont(kFaceSystem, 0, -600).height, -500);
  EXPECT_EQ(OPL_ui_logicalFont(kFaceSystem, 0, kSizeSmall).height, -11);
  EXPECT_EQ(OPL_ui_logicalFont(kFaceSystem, 0, kSizeMedium).height, -14);
  // A size of 5 gets the same height as kSizeMedium.
  EXPECT_EQ(OPL_ui_logicalFont(kFaceSystem, 0, 5).height, -14);
  EXPECT_EQ(OPL_ui_logicalFont(kFaceSystem, 0, kSizeLarge).height, -16);
  LogicalFont mono = OPL_ui_logicalFont(kFaceMonospace, kStyleBold | kStyleUnderlined, 0);
  EXPECT_EQ(mono.weight, 800);
  EXPECT_TRUE(mono.underline);
  EXPECT_FALSE(mono.italic);
  EXPECT_EQ(mono.pitchAndFamily, 0x31);
  // The monospace font leaves the face name null and is described by its pitch and family alone,
  // while the proportional one names a face.
  EXPECT_EQ(mono.faceName, nullptr);
  EXPECT_STREQ(OPL_ui_logicalFont(kFaceProportional, kStyleItalic, 0).faceName, "Tahoma");
  EXPECT_EQ(OPL_ui_logicalFont(kFaceProportional, kStyleItalic, 0).pitchAndFamily, 0x12);
}

TEST_F(FontTest, MetricsAndWidths) {
  int32_t a, d, l;
  LCDUI_fontMetrics(kFaceSystem, 0, kSizeSmall, &a, &d, &l);
  EXPECT_GT(a, 6);
  EXPECT_GT(d, 0);
  EXPECT_GE(l, 0);
  int32_t aL, dL, lL;
  LCDUI_fontMetrics(kFaceSystem, 0, kSizeLarge, &aL, &dL, &lL);
  // Compares whole line heights, as ascent or descent alone could round to the same value at both
  // sizes.
  EXPECT_GT(aL + dL, a + d);
  std::vector<uint16_t> text = chars("Hello");
  int32_t sum = 0;
  // Two widths come back: the result is the extent of the ink, and the last argument receives the
  // sum of the advances. The last glyph's ink may reach a little past its advance, hence the
  // allowance of 2.
  int32_t extent = LCDUI_textWidth(kFaceSystem, 0, kSizeMedium, text.data(), 5, &sum);
  EXPECT_GT(sum, 20);
  EXPECT_LE(extent, sum + 2);
  // The fixed face gives every character one advance.
  int32_t i1, i2;
  std::vector<uint16_t> narrow = chars("iiii"), wide = chars("WWWW");
  LCDUI_textWidth(kFaceMonospace, 0, kSizeMedium, narrow.data(), 4, &i1);
  LCDUI_textWidth(kFaceMonospace, 0, kSizeMedium, wide.data(), 4, &i2);
  EXPECT_EQ(i1, i2);
  // A space has an ink width equal to its advance.
  LCDUI_selectFont(kFaceSystem, 0, kSizeMedium);
  const GlyphRecord* space = LCDUI_getGlyph(' ');
  // Asserted rather than expected, since the next lines read through the pointer.
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->width, space->advance);
  EXPECT_GT(space->advance, 0);
}

// Follows the record pool through a full cycle. Filling it takes kGlyphRecords rasterisations, and
// a repeated character adds none. 'Z' lies outside the range used, so it needs a new record, finds
// none free and causes all to be dropped before taking one. Character 0x100 is then gone and must
// be drawn again, which makes kGlyphRecords + 2 in total.
TEST_F(FontTest, HundredAndFirstGlyphResetsTheCache) {
  LCDUI_selectFont(kFaceSystem, 0, kSizeSmall);
  // Counts are taken relative to this value, so the test doesn't depend on the counter starting at
  // zero.
  int32_t start = LCDUI_glyphRasterCount();
  for (uint16_t c = 0x100; c < 0x100 + kGlyphRecords; c++) ASSERT_NE(LCDUI_getGlyph(c), nullptr);
  EXPECT_EQ(LCDUI_glyphRasterCount() - start, kGlyphRecords);
  EXPECT_EQ(LCDUI_freeGlyphCount(), 0);
  LCDUI_getGlyph(0x100);
  EXPECT_EQ(LCDUI_glyphRasterCount() - start, kGlyphRecords) << "still cached";
  LCDUI_getGlyph('Z');
  EXPECT_EQ(LCDUI_freeGlyphCount(), kGlyphRecords - 1) << "the cache was reset";
  LCDUI_getGlyph(0x100);
  EXPECT_EQ(LCDUI_glyphRasterCount() - start, kGlyphRecords + 2) << "rasterised again";
}

// New fonts enter at slot 0 and push older ones up, so after kFontSlots selections the first font,
// size -9, sits in the last slot. Its three glyphs are the only records in use, because selecting
// a font rasterises nothing.
TEST_F(FontTest, SeventyThirdFontEvictsTheOldest) {
  LCDUI_selectFont(kFaceSystem, 0, -9);
  for (char c : std::string("abc")) LCDUI_getGlyph(static_cast<uint16_t>(c));
  // Sizes run from -11 downwards, so none equals -9 and each selection takes a new slot.
  for (int i = 1; i < kFontSlots; i++) LCDUI_selectFont(kFaceSystem, 0, -10 - i);
  EXPECT_EQ(LCDUI_fontSlot(kFontSlots - 1)->size, -9);
  EXPECT_EQ(LCDUI_freeGlyphCount(), kGlyphRecords - 3);
  // A font used again keeps its place.
  LCDUI_selectFont(kFaceSystem, 0, -9);
  EXPECT_EQ(LCDUI_currentFontSlot(), kFontSlots - 1);
  // The -9 font is dropped although it was used just before: eviction goes by order of entry, not
  // by last use. Its three records return to the pool.
  LCDUI_selectFont(kFaceSystem, 0, -200);
  EXPECT_EQ(LCDUI_currentFontSlot(), 0);
  EXPECT_EQ(LCDUI_fontSlot(0)->size, -200);
  EXPECT_EQ(LCDUI_freeGlyphCount(), kGlyphRecords) << "its glyph records are free again";
  for (int i = 0; i < kFontSlots; i++) EXPECT_NE(LCDUI_fontSlot(i)->size, -9);
}

// The canvas has the golden's 22 columns and 14 rows. Starting at x 1 leaves the first column
// blank, and the ink fills rows 2 to 9, counted from 0. Any change to the font files or the
// rasteriser's output can show up here.
TEST_F(FontTest, TextGolden) {
  Canvas k(22, 14);
  std::vector<uint16_t> text = chars("Hi!");
  LCDUI_drawText(&k.c, kFaceSystem, 0, kSizeSmall, 1, 0, kTop | kLeft, text.data(), 3);
  EXPECT_EQ(k.art(), GOLDEN_TEXT);
}

// Places the same text by different anchors so that the pictures must coincide. With the baseline
// at 20, the top is at 20 - a and the bottom at 20 + d; for an ascent of 12 and a descent of 3
// that is 8 and 23.
TEST_F(FontTest, AnchorsPlaceTheText) {
  std::vector<uint16_t> text = chars("Ag");
  int32_t a, d, l;
  LCDUI_fontMetrics(kFaceSystem, 0, kSizeMedium, &a, &d, &l);
  Canvas base(40, 40), top(40, 40), bottom(40, 40), right(40, 40), left(40, 40);
  LCDUI_drawText(&base.c, kFaceSystem, 0, kSizeMedium, 3, 20, kBaseline | kLeft, text.data(), 2);
  LCDUI_drawText(&top.c, kFaceSystem, 0, kSizeMedium, 3, 20 - a, kTop | kLeft, text.data(), 2);
  LCDUI_drawText(&bottom.c, kFaceSystem, 0, kSizeMedium, 3, 20 - a + a + d, kBottom | kLeft,
                 text.data(), 2);
  EXPECT_EQ(base.art(), top.art());
  EXPECT_EQ(bottom.art(), top.art());
  int32_t sum;
  int32_t extent = LCDUI_textWidth(kFaceSystem, 0, kSizeMedium, text.data(), 2, &sum);
  // The right anchor is offset by the ink extent, not the advance sum, so the ink starts at 3 as
  // in the left-anchored drawing. That one passes anchor 0, which has to act as top and left.
  LCDUI_drawText(&right.c, kFaceSystem, 0, kSizeMedium, 3 + extent, 5, kRight | kTop, text.data(), 2);
  LCDUI_drawText(&left.c, kFaceSystem, 0, kSizeMedium, 3, 5, 0, text.data(), 2);
  EXPECT_EQ(right.art(), left.art());
}

TEST_F(FontTest, ClippedGlyphsMatchTheWholeDrawing) {
  std::vector<uint16_t> text = chars("Wg%");
  Canvas whole(30, 20);
  LCDUI_drawText(&whole.c, kFaceProportional, kStyleBold, kSizeLarge, 2, 1, 0, text.data(), 3);
  Canvas parts(30, 20);
  // Boxes are x, y, width and height. They tile the 30 by 20 canvas without gap or overlap, since
  // 9 + 21 = 30 and 7 + 13 = 20, so each pixel is drawn through exactly one clip.
  const int32_t boxes[4][4] = {{0, 0, 9, 7}, {9, 0, 21, 7}, {0, 7, 9, 13}, {9, 7, 21, 13}};
  for (const auto& box : boxes) {
    parts.clip(box[0], box[1], box[2], box[3]);
    LCDUI_drawText(&parts.c, kFaceProportional, kStyleBold, kSizeLarge, 2, 1, 0, text.data(), 3);
  }
  EXPECT_EQ(parts.art(), whole.art());
  // Guards against a pass in which both canvases stayed blank.
  EXPECT_NE(whole.art(), Canvas(30, 20).art());
}

// Each style is only required to differ from the plain drawing, so the test doesn't fix how bold,
// italic or underline look.
TEST_F(FontTest, StylesAndWideCharacters) {
  std::vector<uint16_t> text = chars("Ab");
  Canvas plain(30, 20), bold(30, 20), italic(30, 20), under(30, 20);
  LCDUI_drawText(&plain.c, kFaceSystem, 0, kSizeMedium, 0, 0, 0, text.data(), 2);
  LCDUI_drawText(&bold.c, kFaceSystem, kStyleBold, kSizeMedium, 0, 0, 0, text.data(), 2);
  LCDUI_drawText(&italic.c, kFaceSystem, kStyleItalic, kSizeMedium, 0, 0, 0, text.data(), 2);
  LCDUI_drawText(&under.c, kFaceSystem, kStyleUnderlined, kSizeMedium, 0, 0, 0, text.data(), 2);
  EXPECT_NE(plain.art(), bold.art());
  EXPECT_NE(plain.art(), italic.art());
  EXPECT_NE(plain.art(), under.art());
  const uint16_t cjk[1] = {0x4E2D};
  Canvas wide(30, 20);
  LCDUI_drawText(&wide.c, kFaceSystem, 0, kSizeMedium, 0, 0, 0, cjk, 1);
  EXPECT_NE(wide.art(), Canvas(30, 20).art()) << "drawn from the fallback face";
  // Blended text uses the alpha.
  Canvas soft(30, 20);
  soft.c.alpha = 128;
  LCDUI_drawText(&soft.c, kFaceSystem, 0, kSizeMedium, 0, 0, 0, text.data(), 2);
  bool half = false;
  for (int y = 0; y < 20; y++) {
    // Alpha 128 corresponds to blend level 16 here, that is 128 / 8. One pixel of exactly that mix
    // is enough, wherever it lies on the canvas.
    for (int x = 0; x < 30; x++) half |= soft.at(x, y) == LCDUI_blend(0xFFFF, 0, 16);
  }
  EXPECT_TRUE(half);
}

}  // namespace
