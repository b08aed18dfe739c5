// Image memory, the budget property and the decoder sink's callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "defaultLCDUI.h"
#include "displayPort.h"
#include "fakeVm.h"
#include "testImages.h"

namespace {

// The reset on both sides keeps the limit property, the recorded exception and the counted bytes
// of one test out of the next; the tests below compare exact byte counts.
class ImageBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { fakeVm_reset(); }
  void TearDown() override { fakeVm_reset(); }
};

// K multiplies by 1024 and M by 1024 * 1024, in either case, so 512K is 524288. The G suffix is
// refused, and so is 4096M, whose 4294967296 bytes do not fit 32 bits, while 2047M does fit. A
// refused text leaves the caller's value as it was, here 0.
TEST_F(ImageBufferTest, LimitPropertyValues) {
  struct Case {
    const char* text;
    bool taken;
    int64_t limit;
  } cases[] = {
      {"512K", true, 524288}, {"3m", true, 3145728},   {"2G", false, 0},
      {"4096M", false, 0},    {"2047M", true, 2146435072}, {"", false, 0},
      {"1000", true, 1000},   {"99999999999", false, 0},
  };
  for (const Case& c : cases) {
    int64_t limit = 0;
    EXPECT_EQ(LCDUI_parseMemoryLimit(c.text, &limit), c.taken) << c.text;
    EXPECT_EQ(limit, c.limit) << c.text;
  }
}

// A row is padded to a multiple of four bytes: 15 pixels of 2 bytes make 30, stored as 32, and 32
// * 10 is 320. Sixteen pixels fill 32 bytes exactly, so the second image adds the same amount.
TEST_F(ImageBufferTest, BytesCountedByStrideTimesHeight) {
  FakeImage* a = fakeVm_mutableImage(15, 10);
  EXPECT_EQ(LCDUI_imageMemoryUsed(), 320);
  EXPECT_EQ(fakeVm_buffer(a)->stride, 32);
  FakeImage* b = fakeVm_mutableImage(16, 10);
  EXPECT_EQ(LCDUI_imageMemoryUsed(), 640);
  fakeVm_freeImage(a);
  fakeVm_freeImage(b);
  EXPECT_EQ(LCDUI_imageMemoryUsed(), 0);
}

TEST_F(ImageBufferTest, MutableImageIsWhite) {
  FakeImage* a = fakeVm_mutableImage(2, 2);
  ImageBuffer* b = fakeVm_buffer(a);
  EXPECT_EQ(b->flags, kImageMutable);
  for (int y = 0; y < 2; y++) {
    for (int x = 0; x < 2; x++) EXPECT_EQ(LCDUI_row(b, y)[x], 0xFFFF);
  }
  fakeVm_freeImage(a);
}

// The collect hook is a plain function and can capture nothing, so the image it frees is passed
// through this global.
FakeImage* g_victim = nullptr;
void freeVictim(int) {
  fakeVm_freeImage(g_victim);
  // Cleared so that a second collection cannot free the same image again.
  g_victim = nullptr;
}

// With a limit of 1024 bytes the first image takes 16 * 16 * 2 = 512. The second needs 16 * 17 * 2
// = 544, and 1056 is too much until the first image is gone.
TEST_F(ImageBufferTest, BudgetCollectsThenThrows) {
  fakeVm_setProperty("com.zelk.imagebufferlimit", "1K");
  FakeImage* a = fakeVm_mutableImage(16, 16);  // 512 bytes
  EXPECT_EQ(LCDUI_imageMemoryUsed(), 512);
  // Over the budget: two collections, then OutOfMemoryError, nothing counted.
  FakeImage* b = fakeVm_mutableImage(16, 17);
  EXPECT_EQ(fakeVm_lastThrow(), kOutOfMemory);
  EXPECT_EQ(fakeVm_collections(), 2);
  EXPECT_EQ(LCDUI_imageMemoryUsed(), 512);
  // The record outlives the failed allocation with a zero bitmap, so the image can still be freed.
  EXPECT_EQ(fakeVm_buffer(b)->bitmap, 0u);
  fakeVm_freeImage(b);
  // A collection that finalises the first image makes room.
  fakeVm_clearThrow();
  // From here a collection frees the first image, which is why the same request that failed above
  // now succeeds.
  g_victim = a;
  fakeVm_setCollectHook(freeVictim);
  FakeImage* c = fakeVm_mutableImage(16, 17);
  EXPECT_EQ(fakeVm_lastThrow(), kNoException);
  EXPECT_EQ(LCDUI_imageMemoryUsed(), 544);
  fakeVm_freeImage(c);
}

// 1024 * 1024 * 2 is 2097152 bytes, exactly the budget, so reaching the limit is allowed. One more
// pixel then goes over it.
TEST_F(ImageBufferTest, DefaultBudgetIsTwoMegabytes) {
  FakeImage* a = fakeVm_mutableImage(1024, 1024);
  EXPECT_EQ(fakeVm_lastThrow(), kNoException);
  FakeImage* b = fakeVm_mutableImage(1, 1);
  EXPECT_EQ(fakeVm_lastThrow(), kOutOfMemory);
  fakeVm_freeImage(a);
  fakeVm_freeImage(b);
}

// The first two sizes need far less than two megabytes, so it is their dimensions that are refused
// and not the budget. In the last one the product of the sides is 2^60, which would wrap in 32-bit
// arithmetic. A negative side is an argument error instead of a memory error.
TEST_F(ImageBufferTest, SizesBeyondTheRecordAreRefused) {
  fakeVm_setProperty("com.zelk.imagebufferlimit", "");
  struct Case {
    int32_t w, h, code;
  } cases[] = {{32767, 1, kOutOfMemory}, {1, 65536, kOutOfMemory}, {-1, 4, kIllegalArgument},
               {0x40000000, 0x40000000, kOutOfMemory}};
  for (const Case& c : cases) {
    // The last exception stays recorded until cleared, so a leftover code could otherwise pass for
    // this case's result.
    fakeVm_clearThrow();
    FakeImage* a = fakeVm_mutableImage(c.w, c.h);
    EXPECT_EQ(fakeVm_lastThrow(), c.code) << c.w << "x" << c.h;
    EXPECT_EQ(LCDUI_imageMemoryUsed(), 0);
    fakeVm_freeImage(a);
  }
}

// A zeroed record holds no bitmap, so nothing may be subtracted from the counter, which would go
// below zero.
TEST_F(ImageBufferTest, ReleaseWithoutBitmapChangesNothing) {
  ImageBuffer b{};
  LCDUI_releaseImageBuffer(&b);
  EXPECT_EQ(LCDUI_imageMemoryUsed(), 0);
}

// Makes an immutable image through the sink's ARGB path.
FakeImage* argbImage(const std::vector<int32_t>& argb, int32_t w, int32_t h, bool alpha) {
  FakeImage* image = fakeVm_newImage();
  ImageDecoderSink* s = fakeVm_newSink(&image, 0);
  // The record comes first, then the mask of one byte per pixel, then the bitmap, and the pixels
  // are written once the three exist.
  EXPECT_EQ(LCDUI_sinkAllocRecord(s), 1);
  if (alpha) {
    EXPECT_EQ(LCDUI_sinkAllocMask(s, w * h), 1);
  }
  EXPECT_EQ(s->allocImageBuffer(s, w, h), 1);
  s->writeARGB(s, argb.data(), w, h, alpha);
  s->release(s);
  return image;
}

// The mask is kept if some pixel is not opaque, and the partial flag is added once an alpha lies
// between 0 and 255. With opaque pixels throughout, the mask allocated beforehand is dropped
// again. A fully transparent pixel still stores its colour: 0x00FF0000 reads back as 0xF800.
TEST_F(ImageBufferTest, ArgbMaskClassification) {
  struct Case {
    std::vector<int32_t> argb;
    bool mask;
    uint16_t flags;
  } cases[] = {
      {{int32_t(0xFFFF0000), int32_t(0xFF00FF00)}, false, 0},
      {{int32_t(0x00FF0000), int32_t(0xFF00FF00)}, true, kImageHasMask},
      {{int32_t(0x80FF0000), int32_t(0xFF00FF00)}, true, kImageHasMask | kImagePartialMask},
      {{int32_t(0x80FF0000), int32_t(0x0000FF00)}, true, kImageHasMask | kImagePartialMask},
  };
  for (const Case& c : cases) {
    FakeImage* image = argbImage(c.argb, 2, 1, true);
    EXPECT_EQ(image->mask != nullptr, c.mask);
    EXPECT_EQ(fakeVm_buffer(image)->flags, c.flags);
    EXPECT_EQ(LCDUI_row(fakeVm_buffer(image), 0)[0], 0xF800);
    EXPECT_EQ(LCDUI_row(fakeVm_buffer(image), 0)[1], 0x07E0);
    fakeVm_freeImage(image);
  }
}

// The last argument of writeRow tells three-byte RGB pixels (1) from one-byte pixels (0). One-byte
// pixels are read as 3-3-2 colour until a palette is set and as palette indexes after that, so the
// order of these calls matters.
TEST_F(ImageBufferTest, WriteRowConversions) {
  FakeImage* image = fakeVm_newImage();
  ImageDecoderSink* s = fakeVm_newSink(&image, 0);
  LCDUI_sinkAllocRecord(s);
  s->allocImageBuffer(s, 3, 3);
  ImageBuffer* b = fakeVm_buffer(image);
  const uint8_t rgb[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  s->writeRow(s, 0, rgb, nullptr, 1);
  // Red, green and blue in 3, 3 and 2 bits. They move to the top of their bytes without being
  // repeated below, so full blue 0x03 becomes 0xC0 and not 0xFF.
  const uint8_t rgb332[3] = {0xE0, 0x1C, 0x03};
  s->writeRow(s, 1, rgb332, nullptr, 0);
  const uint32_t palette[2] = {0x123456, 0xFFFFFF};
  s->setPalette(s, palette, 2);
  // Entry 1 is white in the palette, but pixels with that index are stored as the key colour
  // 0x00FF00, which is 0x07E0 in 565.
  s->setTransparentColour(s, 0x00FF00, 1);
  const uint8_t idx[3] = {0, 1, 200};  // 200 lies beyond the palette
  s->writeRow(s, 2, idx, nullptr, 0);
  s->writeRow(s, 3, idx, nullptr, 0);   // beyond the image: ignored
  s->writeRow(s, -1, idx, nullptr, 0);
  EXPECT_EQ(LCDUI_row(b, 0)[0], 0xF800);
  EXPECT_EQ(LCDUI_row(b, 0)[1], 0x07E0);
  EXPECT_EQ(LCDUI_row(b, 0)[2], 0x001F);
  EXPECT_EQ(LCDUI_row(b, 1)[0], rgb565(0xE00000));
  EXPECT_EQ(LCDUI_row(b, 1)[1], rgb565(0x00E000));
  EXPECT_EQ(LCDUI_row(b, 1)[2], rgb565(0x0000C0));
  EXPECT_EQ(LCDUI_row(b, 2)[0], rgb565(0x123456));
  EXPECT_EQ(LCDUI_row(b, 2)[1], 0x07E0) << "transparent entry gives the key colour";
  EXPECT_EQ(LCDUI_row(b, 2)[2], 0x0000);
  EXPECT_EQ(b->flags, kImageHasMask | kImageKeyColour);
  EXPECT_EQ(b->keyColour, 0x07E0u);
  s->release(s);
  fakeVm_freeImage(image);
}

// The copy takes over the key colour and its flags with the pixels; setTransparentColour is not
// called on the destination.
TEST_F(ImageBufferTest, CopyFromCarriesKeyColour) {
  FakeImage* src = fakeVm_newImage();
  ImageDecoderSink* s = fakeVm_newSink(&src, 0);
  LCDUI_sinkAllocRecord(s);
  s->allocImageBuffer(s, 3, 2);
  // Index -1 names no palette entry, so the key is matched by colour alone, as suits the RGB row
  // below.
  s->setTransparentColour(s, 0xFF0000, -1);
  const uint8_t rgb[9] = {1, 2, 3, 4, 5, 6, 255, 0, 0};
  s->writeRow(s, 0, rgb, nullptr, 1);
  s->release(s);
  FakeImage* dst = fakeVm_newImage();
  ImageDecoderSink* d = fakeVm_newSink(&dst, 0);
  LCDUI_sinkAllocRecord(d);
  d->allocImageBuffer(d, 3, 2);
  d->copyFrom(d, fakeVm_buffer(src));
  d->release(d);
  ImageBuffer* b = fakeVm_buffer(dst);
  EXPECT_EQ(b->flags, kImageHasMask | kImageKeyColour);
  EXPECT_EQ(b->keyColour, 0xF800u);
  EXPECT_EQ(LCDUI_row(b, 0)[2], 0xF800);
  EXPECT_EQ(LCDUI_row(b, 0)[0], LCDUI_row(fakeVm_buffer(src), 0)[0]);
  fakeVm_freeImage(src);
  fakeVm_freeImage(dst);
}

}  // namespace
