// The display port's tables, the natives' argument rules and the Nokia pixel natives.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "displayPort.h"
#include "defaultLCDUI.h"
#include "imageDecoders.h"
#include "lcduiNatives.h"
#include "nokiaGraphics.h"
#include "testImages.h"

namespace {

// Resets the fake VM around a test. The screen size, the platform and the depth are set through
// separate calls or globals, so the tests that change them put them back themselves.
class PortTest : public ::testing::Test {
 protected:
  void SetUp() override { fakeVm_reset(); }
  void TearDown() override { fakeVm_reset(); }
};

// 0x80 keeps 16 in five bits and 32 in six, which gives 0x8000 + 0x400 + 0x10 = 0x8410. On the way
// back the low bits are zero instead of a repeat of the high ones, so white becomes 0xF8FCF8.
TEST_F(PortTest, ColourConversions) {
  EXPECT_EQ(OPL_ui_rgb888To565(0x808080), 0x8410);
  EXPECT_EQ(OPL_ui_rgb565To888(0xFFFF), 0xF8FCF8u);
  EXPECT_EQ(OPL_ui_rgb565To888(0xF800), 0xF80000u);
}

TEST_F(PortTest, GameActionsAndKeys) {
  // Pairs of game action and key code. Actions without a key, here 3 and 109, give 0.
  const int32_t actions[][2] = {{1, -1}, {100, -1}, {6, -2}, {2, -3}, {5, -4}, {8, -5},
                                {9, '1'}, {10, '3'}, {11, '7'}, {12, '9'}, {105, -6},
                                {106, -7}, {107, -11}, {108, -8}, {3, 0}, {109, 0}};
  for (const auto& a : actions) EXPECT_EQ(OPL_ui_gameActionToKeyCode(a[0]), a[1]) << a[0];
  // The way back is many to one: '2' and -1 both give action 1. A known key without an action
  // gives 0, and an unknown code such as -9 or 65 gives -1.
  const int32_t keys[][2] = {{'2', 1}, {-1, 1}, {'8', 6}, {-2, 6}, {'4', 2}, {-3, 2},
                             {'6', 5}, {-4, 5}, {'5', 8}, {-5, 8}, {'1', 9}, {'3', 10},
                             {'7', 11}, {'9', 12}, {'#', 0}, {'0', 0}, {-12, 0}, {-9, -1},
                             {65, -1}};
  for (const auto& k : keys) EXPECT_EQ(OPL_ui_keyCodeToGameAction(k[0]), k[1]) << k[0];
  EXPECT_STREQ(OPL_ui_getKeyName(-5), "SELECT");
  EXPECT_STREQ(OPL_ui_getKeyName(-12), "POWER");
  EXPECT_STREQ(OPL_ui_getKeyName('#'), "#");
  // A code without a name gives null, so callers must check before using the text.
  EXPECT_EQ(OPL_ui_getKeyName(-9), nullptr);
}

// The usable height is the full height less 52 up to a width of 320, and less 104 above it: 320 -
// 52 = 268, but 400 - 104 = 296 at width 321. The full size comes back separately in fw and fh.
TEST_F(PortTest, DisplayInfo) {
  struct Case {
    int32_t w, h, height;
  } cases[] = {{240, 320, 268}, {480, 640, 536}, {320, 240, 188}, {321, 400, 296}};
  for (const Case& c : cases) {
    OPL_ui_setScreenSize(c.w, c.h);
    int32_t w, h, fw, fh, colours, depth, flags;
    OPL_ui_getDisplayInfo(&w, &h, &fw, &fh, &colours, &depth, &flags);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(fw, c.w);
    EXPECT_EQ(fh, c.h);
    EXPECT_EQ(colours, 0xFFFFFF);
    EXPECT_EQ(flags, 0x1F);
  }
  // Puts the size back for the tests that follow.
  OPL_ui_setScreenSize(240, 320);
}

// The platform's side of the display as a test records it.
int32_t gPlatformWidth = 0, gPlatformHeight = 0;
// Globals, because the platform's callbacks are lambdas without captures.
std::vector<std::pair<int32_t, int32_t>> gAnnounced;
std::vector<int32_t> gRotations;

// With a platform set, its size replaces the set one, and the query also announces the full size
// to it. The height is then derived by the same rule: 480 - 104 = 376 at width 640.
TEST_F(PortTest, DisplayInfoFromThePlatform) {
  gAnnounced.clear();
  gRotations.clear();
  DisplayPlatform platform{
      [](int32_t* w, int32_t* h) {
        *w = gPlatformWidth;
        *h = gPlatformHeight;
      },
      [](int32_t w, int32_t h) { gAnnounced.push_back({w, h}); }, [](int32_t index) { gRotations.push_back(index); }};
  OPL_ui_setDisplayPlatform(&platform);
  const int32_t sizes[][3] = {{480, 640, 536}, {640, 480, 376}, {240, 320, 268}};
  for (const auto& c : sizes) {
    gPlatformWidth = c[0];
    gPlatformHeight = c[1];
    int32_t w, h, fw, fh, colours, depth, flags;
    OPL_ui_getDisplayInfo(&w, &h, &fw, &fh, &colours, &depth, &flags);
    EXPECT_EQ(fw, c[0]) << "the platform's width, not the set size";
    EXPECT_EQ(fh, c[1]);
    EXPECT_EQ(w, c[0]);
    EXPECT_EQ(h, c[2]);
    ASSERT_FALSE(gAnnounced.empty());
    EXPECT_EQ(gAnnounced.back(), std::make_pair(c[0], c[1])) << "the form window hears of the full size";
  }
  // -1 and 4 lie just outside the accepted indexes on either side and are dropped without a
  // callback.
  for (int32_t index : {-1, 0, 1, 3, 4}) OPL_ui_requestRotation(index);
  EXPECT_EQ(gRotations, (std::vector<int32_t>{0, 1, 3})) << "only indexes 0..3 reach the platform";
  // Takes the platform away again, so later size queries do not go through this test's callbacks.
  OPL_ui_setDisplayPlatform(nullptr);
  OPL_ui_requestRotation(1);
  EXPECT_EQ(gRotations.size(), 3u) << "without a platform nothing turns";
}

// The reported depth follows the global until the main window is created and is 16 afterwards,
// although the global was set to 8.
TEST_F(PortTest, DepthIs16OnceTheMainWindowExists) {
  // The depth is shared by the whole process, so it is saved here and restored at the end.
  int32_t saved = g_displayDepth;
  g_displayDepth = 8;
  int32_t w, h, fw, fh, colours, depth, flags;
  OPL_ui_getDisplayInfo(&w, &h, &fw, &fh, &colours, &depth, &flags);
  EXPECT_EQ(depth, 8) << "the depth at load time";
  OPL_ui_mainWindowCreated();
  OPL_ui_getDisplayInfo(&w, &h, &fw, &fh, &colours, &depth, &flags);
  EXPECT_EQ(depth, 16);
  EXPECT_EQ(flags & 1, 1) << "a colour display";
  g_displayDepth = saved;
}

// The second argument names the vertical bit the caller does not accept: kVCenter for text,
// kBaseline for images. Anchor 0 passes in both cases; otherwise exactly one horizontal and one
// vertical bit are needed.
TEST_F(PortTest, Anchors) {
  EXPECT_TRUE(LCDUI_checkAnchor(0, kVCenter));
  EXPECT_TRUE(LCDUI_checkAnchor(0, kBaseline));
  // Two vertical bits at once are refused.
  EXPECT_FALSE(LCDUI_checkAnchor(kLeft | kTop | kBottom, 0));
  EXPECT_TRUE(LCDUI_checkAnchor(kHCenter | kBaseline, kVCenter));
  EXPECT_FALSE(LCDUI_checkAnchor(kHCenter | kBaseline, kBaseline));
  EXPECT_FALSE(LCDUI_checkAnchor(kLeft | kVCenter, kVCenter));
  // A bit outside the known set spoils an otherwise valid anchor.
  EXPECT_FALSE(LCDUI_checkAnchor(kLeft | kTop | 128, 0));
  EXPECT_FALSE(LCDUI_checkAnchor(kTop, 0));
  EXPECT_TRUE(LCDUI_checkAnchor(kRight | kBottom, kBaseline));
}

// The arguments are length, offset, count and the code to return on failure. A range may end
// exactly at the length, as 2 + 2 = 4 does, while 2 + 3 = 5 fails.
TEST_F(PortTest, Ranges) {
  EXPECT_EQ(LCDUI_checkRange(4, 2, 3, kStringIndexOutOfBounds), kStringIndexOutOfBounds);
  EXPECT_EQ(LCDUI_checkRange(4, 2, 2, kStringIndexOutOfBounds), kNoException);
  // The sum 1 + 0x7FFFFFFF does not fit 32 bits, so the check must not rely on a wrapped sum.
  EXPECT_EQ(LCDUI_checkRange(4, 1, 0x7FFFFFFF, kArrayIndexOutOfBounds), kArrayIndexOutOfBounds);
  EXPECT_EQ(LCDUI_checkRange(4, -1, 1, kArrayIndexOutOfBounds), kArrayIndexOutOfBounds);
}

// Recognition needs a minimum length as well as the leading bytes: the eight-byte PNG signature
// alone is unknown and a ninth byte makes it a PNG. In the same way five bytes are enough for the
// JPEG here and four are not.
TEST_F(PortTest, Sniffing) {
  const uint8_t png[9] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
  EXPECT_EQ(LCDUI_sniffImage(png, 9), kFormatPng);
  EXPECT_EQ(LCDUI_sniffImage(png, 8), kFormatUnknown);
  EXPECT_EQ(LCDUI_sniffImage(reinterpret_cast<const uint8_t*>("GIF8"), 4), kFormatGif);
  const uint8_t wbmp[3] = {0, 0, 1};
  EXPECT_EQ(LCDUI_sniffImage(wbmp, 3), kFormatWbmp);
  const uint8_t jpeg[5] = {0xFF, 0xD8, 0xFF, 0xE0, 0};
  EXPECT_EQ(LCDUI_sniffImage(jpeg, 5), kFormatJpeg);
  EXPECT_EQ(LCDUI_sniffImage(jpeg, 4), kFormatUnknown);
  FakeImage* image = nullptr;
  EXPECT_EQ(fakeVm_decode(png, 8, &image), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  fakeVm_freeImage(image);
  fakeVm_clearThrow();
  // These four bytes are recognised as GIF, but decoding then fails. The caller sees the same
  // exception as for an unknown format.
  EXPECT_EQ(fakeVm_decode(reinterpret_cast<const uint8_t*>("GIF8"), 4, &image), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  fakeVm_freeImage(image);
}

// Nokia angles turn counter-clockwise and MIDP transforms clockwise, so 90 becomes 6, the
// 270-degree transform, and 270 becomes 5.
TEST_F(PortTest, NokiaManipulations) {
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(0), 0);
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(90), 6);
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(180), 3);
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(270), 5);
  // Mirroring along both axes is the same as a half turn.
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(kFlipHorizontal | kFlipVertical),
            NokiaGraphics_manipulationToTransform(180));
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(kFlipHorizontal), 2);
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(kFlipVertical), 1);
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(kFlipHorizontal | 90), 7);
  // Angles that are no multiple of 90, and unknown bits, give -1.
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(45), -1);
  EXPECT_EQ(NokiaGraphics_manipulationToTransform(0x8000), -1);
  EXPECT_EQ(NokiaGraphics_getNativePixelFormat(), 565);
}

// A 10x2 source turned by 90 degrees covers 2 columns and 10 rows. The values 0x100..0x113 differ
// from the white background, so counting the changed pixels must give 20.
TEST_F(PortTest, NokiaDrawPixels) {
  std::vector<int16_t> px(20);
  for (int i = 0; i < 20; i++) px[i] = static_cast<int16_t>(0x100 + i);
  Canvas k(12, 12);
  ASSERT_EQ(NokiaGraphics_drawPixels(&k.c, px.data(), 20, false, 0, 10, 0, 0, 10, 2, 90, 565),
            kNoException);
  int covered = 0;
  for (int y = 0; y < 12; y++) {
    for (int x = 0; x < 12; x++) {
      if (k.at(x, y) != 0xFFFF) {
        covered++;
        EXPECT_LT(x, 2);
        EXPECT_LT(y, 10);
      }
    }
  }
  EXPECT_EQ(covered, 20);
  // Counter-clockwise rotation: the source's top-right pixel lands top-left.
  EXPECT_EQ(k.at(0, 0), 0x100 + 9);
  // Starting from a valid call, a case spoils one thing. Offset 1 makes the last pixel index 20 in
  // an array of 20, and scan length -10 puts the second row before the array. A width of 0 is no
  // error and draws nothing.
  struct Case {
    const int16_t* p;
    int32_t offset, scan, w, h, manip, format, code;
  } cases[] = {{px.data(), 0, 10, 10, 2, 0, 888, kIllegalArgument},
               {px.data(), 0, 10, -1, 2, 0, 565, kIllegalArgument},
               {px.data(), 0, 10, 10, 2, 0x8000, 565, kIllegalArgument},
               {px.data(), 0, 10, 10, 2, 45, 565, kIllegalArgument},
               {nullptr, 0, 10, 10, 2, 0, 565, kNullPointer},
               {px.data(), -1, 10, 10, 2, 0, 565, kArrayIndexOutOfBounds},
               {px.data(), 0, -10, 10, 2, 0, 565, kArrayIndexOutOfBounds},
               {px.data(), 1, 10, 10, 2, 0, 565, kArrayIndexOutOfBounds},
               {px.data(), 0, 10, 0, 2, 0, 565, kNoException}};
  for (const Case& c : cases) {
    EXPECT_EQ(NokiaGraphics_drawPixels(&k.c, c.p, 20, false, c.offset, c.scan, 0, 0, c.w, c.h,
                                       c.manip, c.format),
              c.code);
  }
}

// The top four bits are the alpha when transparency is on: 7 is blended with weight 14, 0 leaves
// the white background and 15 replaces it.
TEST_F(PortTest, Nokia4444Transparency) {
  const int16_t px[4] = {0x7F00, 0x0F00, static_cast<int16_t>(0xFF00), 0x0ABC};
  Canvas k(4, 1);
  ASSERT_EQ(NokiaGraphics_drawPixels(&k.c, px, 4, true, 0, 4, 0, 0, 4, 1, 0, 4444), kNoException);
  EXPECT_EQ(k.at(0, 0), LCDUI_blend(0xFFFF, 0xF000, 14));
  EXPECT_EQ(k.at(1, 0), 0xFFFF);
  EXPECT_EQ(k.at(2, 0), 0xF000);
  Canvas o(4, 1);
  NokiaGraphics_drawPixels(&o.c, px, 4, false, 0, 4, 0, 0, 4, 1, 0, 444);
  EXPECT_EQ(o.at(1, 0), 0xF000) << "444 ignores alpha";
  // Four-bit channels go to the top of their 565 fields with zeros below, so 0xABC becomes 0xA598.
  EXPECT_EQ(o.at(3, 0), (0xA << 12) | (0xB << 7) | (0xC << 1));
}

// Reads a white canvas with one red pixel in several formats. The values come from 565, so white
// is 0xF8FCF8 in 888.
TEST_F(PortTest, NokiaGetPixels) {
  Canvas k(3, 2);
  LCDUI_row(k.b, 0)[1] = 0xF800;
  std::vector<int32_t> ints(6);
  ASSERT_EQ(NokiaGraphics_getPixelsInt(ints.data(), 6, 0, 3, 0, 0, 3, 2, 888, k.b), kNoException);
  EXPECT_EQ(ints[0], 0x00F8FCF8);
  EXPECT_EQ(ints[1], 0x00F80000);
  std::vector<int16_t> shorts(6);
  ASSERT_EQ(NokiaGraphics_getPixelsShort(shorts.data(), 6, 0, 3, 0, 0, 3, 2, 4444, k.b),
            kNoException);
  EXPECT_EQ(static_cast<uint16_t>(shorts[0]), 0xFFFF);
  // The format 4444 fills the top four bits with opaque alpha; 444 below leaves them zero.
  EXPECT_EQ(static_cast<uint16_t>(shorts[1]), 0xFF00);
  ASSERT_EQ(NokiaGraphics_getPixelsShort(shorts.data(), 6, 0, 3, 0, 0, 3, 2, 444, k.b),
            kNoException);
  EXPECT_EQ(static_cast<uint16_t>(shorts[1]), 0x0F00);
  // The int variant does not accept the 16-bit format 565.
  EXPECT_EQ(NokiaGraphics_getPixelsInt(ints.data(), 6, 0, 3, 0, 0, 3, 2, 565, k.b), kIllegalArgument);
  EXPECT_EQ(NokiaGraphics_getPixelsInt(ints.data(), 6, 0, 3, -1, 0, 3, 2, 888, k.b), kIllegalArgument);
  EXPECT_EQ(NokiaGraphics_getPixelsInt(nullptr, 6, 0, 3, 0, 0, 3, 2, 888, k.b), kNullPointer);
  // Three columns by two rows need six elements, one more than the stated length.
  EXPECT_EQ(NokiaGraphics_getPixelsInt(ints.data(), 5, 0, 3, 0, 0, 3, 2, 888, k.b),
            kArrayIndexOutOfBounds);
  // Columns 1..3 go past the width of 3. This is reported as an argument error, unlike an array
  // that is too short.
  EXPECT_EQ(NokiaGraphics_getPixelsInt(ints.data(), 6, 0, 3, 1, 0, 3, 2, 888, k.b), kIllegalArgument)
      << "a rectangle outside the buffer is refused";
}

TEST_F(PortTest, NokiaShapes) {
  Canvas k(8, 8);
  // The alpha in the colour is 0, so nothing may be drawn.
  NokiaGraphics_drawTriangle(&k.c, 0, 0, 7, 0, 0, 7, 0x00FF0000);
  EXPECT_EQ(k.art(), Canvas(8, 8).art());
  NokiaGraphics_drawTriangle(&k.c, 0, 0, 7, 0, 0, 7, 0xFFFF0000);
  EXPECT_EQ(k.at(7, 0), 0xF800);
  EXPECT_EQ(k.at(0, 7), 0xF800);
  // This point lies on the slanted edge, where x + y = 7, so the outline closes back to the first
  // corner.
  EXPECT_EQ(k.at(3, 4), 0xF800);
  // The shape's own colour is used for the call alone; the context has its old one again
  // afterwards.
  EXPECT_EQ(k.c.colour, 0x0000) << "colour restored";
  const int32_t xs[3] = {0, 6, 0}, ys[3] = {0, 0, 6};
  // The last offsets move the triangle by (1, 1), which puts (2, 2) inside it.
  EXPECT_EQ(NokiaGraphics_fillPolygon(&k.c, xs, 3, 0, ys, 3, 0, 3, 1, 1, 0xFF0000FF), kNoException);
  EXPECT_EQ(k.at(2, 2), 0x001F);
  EXPECT_EQ(NokiaGraphics_drawPolygon(&k.c, nullptr, 3, 0, ys, 3, 0, 3, 0, 0, 0xFF000000), kNullPointer);
  // Three points from offset 1 need four x values, and the array has three.
  EXPECT_EQ(NokiaGraphics_drawPolygon(&k.c, xs, 3, 1, ys, 3, 0, 3, 0, 0, 0xFF000000),
            kArrayIndexOutOfBounds);
  EXPECT_EQ(NokiaGraphics_drawPolygon(&k.c, xs, 3, 0, ys, 3, 0, 3, 0, 0, 0xFF000000), kNoException);
}

}  // namespace
