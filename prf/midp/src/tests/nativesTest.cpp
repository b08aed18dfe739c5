// The Graphics, Font and Image natives: argument checks in order, translation, and image
// creation through the sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "lcduiFont.h"
#include "lcduiGraphics.h"
#include "testImages.h"

namespace {

// Images that a test puts into images_ belong to the fixture. They are freed before the font cache
// and the fake VM are taken down, even when an ASSERT leaves the test early.
class NativesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeVm_reset();
    LCDUI_fontCacheInit();
  }
  void TearDown() override {
    for (FakeImage* i : images_) fakeVm_freeImage(i);
    LCDUI_fontCacheFree();
    fakeVm_reset();
  }
  // Graphics fields over a canvas: no translation, clip = canvas, black, opaque, solid.
  GraphicsFields fields(Canvas& k) {
    // Zeroed fields would give an empty clip and zero alpha, so the clip size and the alpha must
    // be set before anything can show.
    GraphicsFields g{};
    g.clip[2] = k.b->width;
    g.clip[3] = k.b->height;
    g.alpha = 255;
    g.colour565 = 0;
    g.surface = k.b;
    return g;
  }
  std::vector<FakeImage*> images_;
};

// Allocation callback for ImageTarget. The reference is really a FakeImage pointer, and the new
// array replaces the image's mask or buffer, which is freed first. The contents start as zeros.
uint8_t* allocArray(JRef ref, int32_t size, int isMask) {
  FakeImage* image = reinterpret_cast<FakeImage*>(ref);
  // One byte more than asked, so that size 0 still gives a real allocation; calloc(0) may return
  // null.
  auto* data = static_cast<uint8_t*>(calloc(static_cast<size_t>(size) + 1, 1));
  if (isMask) {
    free(image->mask);
    image->mask = data;
    image->maskSize = size;
  } else {
    free(image->buffer);
    image->buffer = data;
  }
  return data;
}

// Mask callback for ImageTarget. It reaches the image through the sink's reference and clears the
// pointer, so freeing the image later does not free the mask twice.
void releaseMask(ImageDecoderSink* s) {
  FakeImage* image = reinterpret_cast<FakeImage*>(*s->imageRef);
  free(image->mask);
  image->mask = nullptr;
}

std::vector<uint16_t> chars(const char* s) {
  std::vector<uint16_t> v;
  // The cast through uint8_t keeps characters above 127 from being sign-extended into 0xFFxx.
  for (; *s; s++) v.push_back(static_cast<uint8_t>(*s));
  return v;
}

// Several calls break two rules at once, so the exception shows which check runs first: null, then
// range, then anchor. String calls report a string index error and drawChars an array index error.
TEST_F(NativesTest, TextChecksInOrder) {
  Canvas k(30, 20);
  GraphicsFields g = fields(k);
  std::vector<uint16_t> s = chars("abcd");
  JavaArray<uint16_t> str{s.data(), 4}, none{nullptr, 0};
  // The anchor is wrong here too, but the null string is reported.
  EXPECT_FALSE(Graphics_drawString(&g, none, 0, 0, kVCenter | kLeft));
  EXPECT_EQ(fakeVm_lastThrow(), kNullPointer);
  EXPECT_FALSE(Graphics_drawString(&g, str, 0, 0, kVCenter | kLeft));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  EXPECT_FALSE(Graphics_drawSubstring(&g, str, 2, 3, 0, 0, 0));
  EXPECT_EQ(fakeVm_lastThrow(), kStringIndexOutOfBounds);
  // 1 + INT32_MAX wraps to a negative number in 32 bits, so a plain comparison of the sum with the
  // length would let this range through.
  EXPECT_FALSE(Graphics_drawSubstring(&g, str, 1, INT32_MAX, 0, 0, kLeft | kVCenter));
  EXPECT_EQ(fakeVm_lastThrow(), kStringIndexOutOfBounds) << "range before anchor";
  EXPECT_FALSE(Graphics_drawChars(&g, str, -1, 1, 0, 0, 0));
  EXPECT_EQ(fakeVm_lastThrow(), kArrayIndexOutOfBounds);
  // A vertical bit without a horizontal one is not a valid anchor.
  EXPECT_FALSE(Graphics_drawChar(&g, 'x', 0, 0, kTop));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  EXPECT_EQ(k.art(), Canvas(30, 20).art()) << "nothing drawn after a failed check";
  fakeVm_clearThrow();
  EXPECT_TRUE(Graphics_drawString(&g, str, 2, 15, kHCenter | kBaseline));
  EXPECT_EQ(fakeVm_throwCount(), 0);
  EXPECT_NE(k.art(), Canvas(30, 20).art());
}

// Pairs of canvases: one is drawn through the native with Graphics fields, the other through the
// LCDUI call it should come down to, and their pixels must match.
TEST_F(NativesTest, ShapesAndTranslation) {
  Canvas a(12, 8), b(12, 8);
  GraphicsFields g = fields(a);
  g.translateX = 2;
  g.translateY = 1;
  // The stroke style is set to show that a fill neither uses it nor changes it in the fields.
  g.strokeStyle = 1;
  Graphics_fillRect(&g, 0, 0, 3, 2);
  LCDUI_fillRect(&b.c, 2, 1, 3, 2);
  EXPECT_EQ(a.art(), b.art()) << "fills are solid whatever the stroke";
  EXPECT_EQ(g.strokeStyle, 1);
  Canvas c(12, 8), d(12, 8);
  GraphicsFields h = fields(c);
  // A width of 1 leaves no room for corners, so the outline equals that of a plain rectangle.
  Graphics_drawRoundRect(&h, 1, 1, 1, 5, 4, 4);
  LCDUI_drawRect(&d.c, 1, 1, 1, 5);
  EXPECT_EQ(c.art(), d.art());
  Canvas e(12, 8), f(12, 8);
  GraphicsFields i = fields(e);
  // A height of 2 is likewise filled as a plain rectangle.
  Graphics_fillRoundRect(&i, 1, 1, 8, 2, 4, 4);
  LCDUI_fillRect(&f.c, 1, 1, 8, 2);
  EXPECT_EQ(e.art(), f.art());
  Canvas p(13, 10), q(13, 10);
  GraphicsFields j = fields(p);
  // A negative sweep is turned into a positive one from the other end: 30 with -60 ends at -30,
  // which is 330 with 60.
  Graphics_drawArc(&j, 0, 0, 12, 8, 30, -60);
  LCDUI_drawArc(&q.c, 0, 0, 12, 8, 330, 60);
  EXPECT_EQ(p.art(), q.art());
  // A translation at the end of the range saturates.
  GraphicsFields far = fields(p);
  far.translateX = INT32_MAX;
  // INT32_MAX + 100 would overflow. With both ends at the limit there is nothing to see, so the
  // return value is what counts.
  EXPECT_TRUE(Graphics_drawLine(&far, 100, 0, INT32_MAX, 5));
  EXPECT_TRUE(Graphics_fillTriangle(&far, 1, 1, 2, 2, 3, 1));
}

TEST_F(NativesTest, ImageDrawingChecks) {
  Canvas k(10, 10);
  FakeImage* other = fakeVm_mutableImage(4, 4);
  images_.push_back(other);
  GraphicsFields g = fields(k);
  EXPECT_FALSE(Graphics_drawImage(&g, nullptr, nullptr, 0, 0, 0));
  EXPECT_EQ(fakeVm_lastThrow(), kNullPointer);
  // Baseline is an anchor for text; an image has none, so it is refused.
  EXPECT_FALSE(Graphics_drawImage(&g, fakeVm_buffer(other), nullptr, 0, 0, kLeft | kBaseline));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  EXPECT_FALSE(Graphics_drawRegion(&g, k.b, nullptr, 0, 0, 2, 2, 0, 0, 0, 0));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument) << "region of the target itself";
  fakeVm_clearThrow();
  EXPECT_TRUE(Graphics_drawImage(&g, k.b, nullptr, 1, 1, 0)) << "drawImage allows its own target";
  // A 4x4 region stays 4x4 under the quarter turn of transform 5.
  EXPECT_TRUE(Graphics_drawRegion(&g, fakeVm_buffer(other), nullptr, 0, 0, 4, 4, 5, 0, 0, 0));
  GraphicsFields screen = g;
  // copyArea is refused with an illegal state both for a Graphics of the screen and for one
  // without a surface. The copies of g keep these changes away from the later calls.
  screen.screen = true;
  EXPECT_FALSE(Graphics_copyArea(&screen, 0, 0, 1, 1, 2, 2, 0));
  EXPECT_EQ(fakeVm_lastThrow(), kFakeIllegalState);
  GraphicsFields none = g;
  none.surface = nullptr;
  EXPECT_FALSE(Graphics_copyArea(&none, 0, 0, 1, 1, 2, 2, 0));
  EXPECT_EQ(fakeVm_lastThrow(), kFakeIllegalState);
  // Columns 8..11 run past the 10-pixel width, so the source area is refused.
  EXPECT_FALSE(Graphics_copyArea(&g, 8, 0, 4, 1, 2, 2, 0));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  std::vector<int32_t> argb(4);
  EXPECT_FALSE(Graphics_drawRGB(&g, JavaArray<int32_t>{nullptr, 0}, 0, 1, 0, 0, 1, 1, false));
  EXPECT_EQ(fakeVm_lastThrow(), kNullPointer);
  fakeVm_clearThrow();
  // With width 0 there is nothing to read, so offset 99 into four elements goes unnoticed. The
  // next call has width 1 and the same offset fails.
  EXPECT_TRUE(Graphics_drawRGB(&g, JavaArray<int32_t>{argb.data(), 4}, 99, 1, 0, 0, 0, 5, false));
  EXPECT_FALSE(Graphics_drawRGB(&g, JavaArray<int32_t>{argb.data(), 4}, 99, 1, 0, 0, 1, 5, false));
  EXPECT_EQ(fakeVm_lastThrow(), kArrayIndexOutOfBounds);
  EXPECT_FALSE(Image_getRGB(k.b, nullptr, JavaArray<int32_t>{nullptr, 0}, 0, 1, 0, 0, 1, 1));
  EXPECT_EQ(fakeVm_lastThrow(), kNullPointer);
  // The colour passes through 565 and loses its low bits: 255 becomes 0xF8 in red and blue and
  // 0xFC in green.
  EXPECT_EQ(Graphics_getDisplayColor(0xFFFFFF), 0xF8FCF8u);
  // DirectGraphics.drawImage onto its own Graphics does nothing and throws nothing.
  fakeVm_clearThrow();
  LCDUI_row(k.b, 0)[0] = 0x1234;
  EXPECT_TRUE(NokiaGraphics_drawImage(&g, k.b, nullptr, 0, 0, 2, 2, 3, 5, 5, 0));
  EXPECT_EQ(fakeVm_throwCount(), 0);
  EXPECT_EQ(k.at(5, 5), 0xFFFF);
  // The region is 5 wide and the image 4, so it is refused; the 4x4 region below just fits.
  EXPECT_FALSE(NokiaGraphics_drawImage(&g, fakeVm_buffer(other), nullptr, 0, 0, 5, 1, 0, 0, 0, 0));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  EXPECT_TRUE(NokiaGraphics_drawImage(&g, fakeVm_buffer(other), nullptr, 0, 0, 4, 4, 0, 0, 0, 0));
  // An image with a key colour is drawn by that key, so its mask array is ignored and null comes
  // back. Without the key flag the same array is returned.
  uint8_t mask[1] = {1};
  ImageBuffer keyed{};
  keyed.flags = kImageHasMask | kImageKeyColour;
  EXPECT_EQ(LCDUI_imageMaskOf(&keyed, mask), nullptr);
  keyed.flags = kImageHasMask;
  EXPECT_EQ(LCDUI_imageMaskOf(&keyed, mask), mask);
}

// A GameCanvas flush draws its buffer into the screen image: after the first time only the
// box drawn on the buffer since, by any Graphics, so pixels of the screen image outside it
// are left as they are (here marked to show it).
TEST_F(NativesTest, DrawChangesDrawsWhatWasDrawnOnTheImageSinceTheLastCall) {
  Canvas buffer(12, 8), screen(12, 8);
  GraphicsFields onBuffer = fields(buffer);  // an image's own Graphics: it draws for no screen
  GraphicsFields onScreen = fields(screen);
  // Marks this Graphics as one that draws for the screen, unlike onBuffer.
  onScreen.screen = onScreen.noTarget = true;
  const uint16_t kMark = 0x07E0;
  ASSERT_TRUE(Graphics_fillRect(&onBuffer, 0, 0, 12, 8));
  ASSERT_TRUE(Graphics_drawChanges(&onScreen, buffer.b, nullptr, false));
  EXPECT_EQ(screen.art(), buffer.art()) << "the first time, all of the image";
  int32_t box[4];
  // Taking the box also empties it, so the box taken further down holds just what the later calls
  // drew.
  ASSERT_EQ(LCDUI_takeDirtyRect(screen.b, box), DirtyState::kBox);
  onBuffer.colour565 = 0xF800;
  // Covers columns 2..3 and rows 3..4, which becomes the box for the next call.
  ASSERT_TRUE(Graphics_fillRect(&onBuffer, 2, 3, 2, 2));
  // Written straight to memory, so it does not enter the box of the screen image. It lies outside
  // the area drawn on the buffer and must survive.
  LCDUI_row(screen.b, 0)[11] = kMark;
  ASSERT_TRUE(Graphics_drawChanges(&onScreen, buffer.b, nullptr, false));
  EXPECT_EQ(screen.at(2, 3), 0xF800);
  EXPECT_EQ(screen.at(3, 4), 0xF800);
  EXPECT_EQ(screen.at(11, 0), kMark) << "only the box drawn since";
  // This mark is inside the earlier box. The previous call used that box up, so the next one has
  // nothing to copy and the mark stays.
  LCDUI_row(screen.b, 3)[2] = kMark;
  ASSERT_TRUE(Graphics_drawChanges(&onScreen, buffer.b, nullptr, false));
  EXPECT_EQ(screen.at(2, 3), kMark) << "nothing drawn since: nothing";
  ASSERT_EQ(LCDUI_takeDirtyRect(screen.b, box), DirtyState::kBox);
  // The box is left, top, right, bottom with the last column and row included: 2..3 by 3..4.
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{2, 3, 3, 4})) << "what the screen image got";
  // The last argument forces a full copy even though the buffer has no new drawing, which wipes
  // out both marks.
  ASSERT_TRUE(Graphics_drawChanges(&onScreen, buffer.b, nullptr, true));
  EXPECT_EQ(screen.art(), buffer.art()) << "whole: all of it again";
  EXPECT_EQ(screen.at(11, 0), 0);
  EXPECT_FALSE(Graphics_drawChanges(&onScreen, nullptr, nullptr, false));
  EXPECT_EQ(fakeVm_lastThrow(), kNullPointer);
}

TEST_F(NativesTest, FontNatives) {
  std::vector<uint16_t> s = chars("abcd");
  JavaArray<uint16_t> str{s.data(), 4};
  int32_t w = -1;
  // Zero characters are a valid range with width 0; w starts at -1 to show that the result is
  // written.
  EXPECT_TRUE(Font_charsWidth(0, 0, 0, str, 1, 0, &w));
  EXPECT_EQ(w, 0);
  // The null check comes before the empty range could succeed.
  EXPECT_FALSE(Font_charsWidth(0, 0, 0, JavaArray<uint16_t>{nullptr, 0}, 0, 0, &w));
  EXPECT_EQ(fakeVm_lastThrow(), kNullPointer);
  // 3 + 2 passes the end of four characters. The substring call below makes the same mistake and
  // reports the string error.
  EXPECT_FALSE(Font_charsWidth(0, 0, 0, str, 3, 2, &w));
  EXPECT_EQ(fakeVm_lastThrow(), kArrayIndexOutOfBounds);
  EXPECT_FALSE(Font_substringWidth(0, 0, 0, str, 2, 3, &w));
  EXPECT_EQ(fakeVm_lastThrow(), kStringIndexOutOfBounds);
  EXPECT_FALSE(Font_stringWidth(0, 0, 0, JavaArray<uint16_t>{nullptr, 0}, &w));
  EXPECT_EQ(fakeVm_lastThrow(), kNullPointer);
  int32_t whole, ab, cd, a;
  Font_stringWidth(0, 0, 0, str, &whole);
  Font_substringWidth(0, 0, 0, str, 0, 2, &ab);
  Font_charsWidth(0, 0, 0, str, 2, 2, &cd);
  Font_charWidth(0, 0, 0, 'a', &a);
  // Widths add up character by character, with no adjustment between b and c, so text may be
  // measured in pieces.
  EXPECT_EQ(whole, ab + cd);
  EXPECT_GT(a, 0);
  int32_t baseline, height, ascent, descent, leading;
  LCDUI_fontInit(0, 0, kSizeLarge, &baseline, &height);
  LCDUI_fontMetrics(0, 0, kSizeLarge, &ascent, &descent, &leading);
  // The baseline counts down from the top of the line, so it equals the ascent, and the height
  // includes the leading.
  EXPECT_EQ(baseline, ascent);
  EXPECT_EQ(height, ascent + descent + leading);
}

// Runs through the ways to create an image. The rgb image made in the middle is the source for the
// transformed copy and the plain copy after it.
TEST_F(NativesTest, ImageCreation) {
  FakeImage* image = fakeVm_newImage();
  images_.push_back(image);
  // The target points at an element of images_. A later push_back may move the vector's storage,
  // so a target must be used up before the next image is added.
  ImageTarget t{reinterpret_cast<JRef*>(&images_.back()), allocArray, releaseMask, nullptr, 0};
  EXPECT_FALSE(LCDUI_createMutableImage(t, -1, 3));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  fakeVm_clearThrow();
  ASSERT_TRUE(LCDUI_createMutableImage(t, 3, 2));
  EXPECT_EQ(fakeVm_buffer(image)->flags, kImageMutable);
  // Half-transparent red, opaque green, transparent black and opaque blue, row by row in a 2x2
  // image.
  std::vector<int32_t> argb = {int32_t(0x80FF0000), int32_t(0xFF00FF00), 0, int32_t(0xFF0000FF)};
  FakeImage* rgb = fakeVm_newImage();
  images_.push_back(rgb);
  ImageTarget r{reinterpret_cast<JRef*>(&images_.back()), allocArray, releaseMask, nullptr, 0};
  EXPECT_FALSE(LCDUI_createRGBImage(r, JavaArray<int32_t>{nullptr, 0}, 2, 2, true));
  EXPECT_EQ(fakeVm_lastThrow(), kNullPointer);
  // 3 * 2 needs six elements and the array has four.
  EXPECT_FALSE(LCDUI_createRGBImage(r, JavaArray<int32_t>{argb.data(), 4}, 3, 2, true));
  EXPECT_EQ(fakeVm_lastThrow(), kArrayIndexOutOfBounds);
  EXPECT_FALSE(LCDUI_createRGBImage(r, JavaArray<int32_t>{argb.data(), 4}, -2, 2, true));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  fakeVm_clearThrow();
  ASSERT_TRUE(LCDUI_createRGBImage(r, JavaArray<int32_t>{argb.data(), 4}, 2, 2, true));
  ImageBuffer* rb = fakeVm_buffer(rgb);
  EXPECT_EQ(rb->flags, kImageHasMask | kImagePartialMask);
  ASSERT_NE(rgb->mask, nullptr);
  // The alpha of the first pixel goes into the mask unchanged.
  EXPECT_EQ(rgb->mask[0], 0x80);
  // A transformed copy keeps the mask in the new orientation.
  FakeImage* turned = fakeVm_newImage();
  // The caller supplies this mask together with its length of four bytes, one per pixel.
  turned->mask = static_cast<uint8_t*>(calloc(4, 1));
  images_.push_back(turned);
  ImageTarget tt{reinterpret_cast<JRef*>(&images_.back()), allocArray, releaseMask, turned->mask, 4};
  // Transform 3 is a half turn, so the pixel at (0, 0) moves to (1, 1), which is index 1 * 2 + 1 =
  // 3 in the mask.
  ASSERT_TRUE(LCDUI_createTransformedImage(tt, rb, rgb->mask, 0, 0, 2, 2, 3, 2, 2));
  EXPECT_EQ(turned->mask[3], 0x80);
  EXPECT_EQ(LCDUI_row(fakeVm_buffer(turned), 1)[1], 0xF800);
  FakeImage* copy = fakeVm_newImage();
  images_.push_back(copy);
  ImageTarget ct{reinterpret_cast<JRef*>(&images_.back()), allocArray, releaseMask, nullptr, 0};
  ASSERT_TRUE(LCDUI_createImageCopy(ct, rb, 2, 2));
  EXPECT_EQ(LCDUI_row(fakeVm_buffer(copy), 1)[1], 0x001F);
}

TEST_F(NativesTest, DecodeImageFromAnOffset) {
  PngFixture s;
  s.width = 2;
  s.colourType = 2;
  // The channel whose number equals x is full, so pixel 0 is red and pixel 1 green.
  std::vector<uint8_t> png = makePng(s, [](int32_t x, int32_t, int c) { return c == x ? 255u : 0u; });
  // Five filler bytes in front, so a decoder that ignored the offset would meet data that is no
  // image.
  std::vector<uint8_t> data(png.size() + 5, 0xEE);
  std::copy(png.begin(), png.end(), data.begin() + 5);
  FakeImage* image = fakeVm_newImage();
  images_.push_back(image);
  ImageTarget t{reinterpret_cast<JRef*>(&images_.back()), allocArray, releaseMask, nullptr, 0};
  JavaArray<uint8_t> bytes{data.data(), static_cast<int32_t>(data.size())};
  bool decoded;
  int32_t w = 0, h = 0;
  // One byte more than remains after the offset.
  EXPECT_FALSE(LCDUI_decodeImage(t, bytes, 5, static_cast<int32_t>(png.size()) + 1, &decoded, &w, &h));
  EXPECT_EQ(fakeVm_lastThrow(), kArrayIndexOutOfBounds);
  // The range is valid but starts at the filler, so no format is recognised and the argument is
  // refused.
  EXPECT_FALSE(LCDUI_decodeImage(t, bytes, 0, 9, &decoded, &w, &h));
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  fakeVm_clearThrow();
  ASSERT_TRUE(LCDUI_decodeImage(t, bytes, 5, static_cast<int32_t>(png.size()), &decoded, &w, &h));
  EXPECT_TRUE(decoded);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(LCDUI_row(fakeVm_buffer(image), 0)[1], 0x07E0);
}

}  // namespace
