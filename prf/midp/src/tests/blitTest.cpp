// Image blits with the eight transforms against a naive rotate and mirror, transparency
// rules, transformed copies, RGB arrays in and out, and area copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "defaultLCDUI.h"
#include "displayPort.h"
#include "lcduiNatives.h"
#include "testImages.h"

namespace {

// Resets the fake VM on both sides of a test, so a test starts from the same state whatever ran
// before it. TearDown also runs when a failed ASSERT leaves the body early.
class BlitTest : public ::testing::Test {
 protected:
  void SetUp() override { fakeVm_reset(); }
  void TearDown() override { fakeVm_reset(); }
};

using Grid = std::vector<std::vector<uint16_t>>;

// Flips left to right: each row is reversed and the order of the rows stays.
Grid mirror(const Grid& g) {
  Grid r = g;
  for (auto& row : r) std::reverse(row.begin(), row.end());
  return r;
}

// Source pixel (x, y) lands in row x, column h - 1 - y, so the rows 1 2 3 and 4 5 6 become 4 1, 5
// 2 and 6 3. Width and height swap. The grid needs at least one row, because the width is read
// from the first.
Grid rotateClockwise(const Grid& g) {
  size_t h = g.size(), w = g[0].size();
  Grid r(w, std::vector<uint16_t>(h));
  for (size_t y = 0; y < h; y++) {
    for (size_t x = 0; x < w; x++) r[x][h - 1 - y] = g[y][x];
  }
  return r;
}

// The region as the MIDP transform constants describe it: mirror first, then a clockwise
// rotation.
Grid naiveTransform(const Grid& g, int t) {
  // Repeated quarter turns build the 180 and 270 degree cases, so everything rests on the two
  // helpers above. Transforms 4 to 7 turn an odd number of times and so swap width and height. The
  // default stands for 7, as the callers stay within 0 to 7.
  switch (t) {
    case 0: return g;
    case 1: return rotateClockwise(rotateClockwise(mirror(g)));
    case 2: return mirror(g);
    case 3: return rotateClockwise(rotateClockwise(g));
    case 4: return rotateClockwise(rotateClockwise(rotateClockwise(mirror(g))));
    case 5: return rotateClockwise(g);
    case 6: return rotateClockwise(rotateClockwise(rotateClockwise(g)));
    default: return rotateClockwise(mirror(g));
  }
}

// A source image of w by h with distinct pixels.
FakeImage* patterned(int32_t w, int32_t h) {
  FakeImage* image = fakeVm_mutableImage(w, h);
  ImageBuffer* b = fakeVm_buffer(image);
  for (int32_t y = 0; y < h; y++) {
    // Values stay distinct while w is at most 64, since a row advances by 64. The images in these
    // tests also stay far below 0xFFFF, the blank canvas value, so a drawn pixel can be told from
    // an untouched one.
    for (int32_t x = 0; x < w; x++) LCDUI_row(b, y)[x] = static_cast<uint16_t>(0x1000 + y * 64 + x);
  }
  return image;
}

TEST_F(BlitTest, EightTransformsMatchNaiveRotateAndMirror) {
  FakeImage* src = patterned(7, 5);
  ImageBuffer* sb = fakeVm_buffer(src);
  // The region leaves a border of one pixel on every side of the 7 by 5 image, so a read outside
  // it brings in a wrong value. Its unequal sides expose a swapped width and height.
  const int rx = 1, ry = 1, rw = 5, rh = 3;
  Grid region(rh, std::vector<uint16_t>(rw));
  for (int y = 0; y < rh; y++) {
    for (int x = 0; x < rw; x++) region[y][x] = LCDUI_row(sb, ry + y)[rx + x];
  }
  for (int t = 0; t < 8; t++) {
    for (int clipped = 0; clipped < 2; clipped++) {
      Canvas k(12, 12);
      if (clipped) k.clip(3, 2, 3, 4);
      LCDUI_drawRegion(&k.c, sb, nullptr, rx, ry, rw, rh, t, 2, 1, kLeft | kTop);
      Grid expect = naiveTransform(region, t);
      for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 12; x++) {
          // The region is drawn with its top left corner at (2, 1), so canvas pixel (2, 1) must
          // equal expect[0][0].
          int ey = y - 1, ex = x - 2;
          bool inside = ey >= 0 && ex >= 0 && ey < static_cast<int>(expect.size()) &&
                        ex < static_cast<int>(expect[0].size());
          // The clip bounds are read back from the context, with the second pair exclusive. The
          // same check therefore serves both the clipped and the unclipped round.
          bool visible = x >= k.c.clipX1 && x < k.c.clipX2 && y >= k.c.clipY1 && y < k.c.clipY2;
          uint16_t want = inside && visible ? expect[ey][ex] : 0xFFFF;
          ASSERT_EQ(k.at(x, y), want) << "transform " << t << " at " << x << "," << y;
        }
      }
      // The transformed copy gives the same pixels.
      FakeImage* copy = fakeVm_mutableImage(static_cast<int32_t>(expect[0].size()),
                                            static_cast<int32_t>(expect.size()));
      // The target must already have the transformed size: 5 by 3 for transforms 0 to 3, 3 by 5
      // for 4 to 7.
      LCDUI_copyRegion(fakeVm_buffer(copy), nullptr, sb, nullptr, rx, ry, rw, rh, t);
      for (size_t y = 0; y < expect.size(); y++) {
        for (size_t x = 0; x < expect[0].size(); x++) {
          ASSERT_EQ(LCDUI_row(fakeVm_buffer(copy), y)[x], expect[y][x]) << "copy " << t;
        }
      }
      fakeVm_freeImage(copy);
    }
  }
  fakeVm_freeImage(src);
}

TEST_F(BlitTest, AnchorMovesByTheTransformedSize) {
  FakeImage* src = patterned(10, 20);
  Canvas k(120, 30);
  // Transform 5 turns the 10 by 20 image into 20 by 10, so a right anchor at 100 covers columns 80
  // to 99 and rows 0 to 9. Anchoring by the source width would start at column 90.
  LCDUI_drawRegion(&k.c, fakeVm_buffer(src), nullptr, 0, 0, 10, 20, 5, 100, 0, kRight | kTop);
  for (int y = 0; y < 30; y++) {
    for (int x = 0; x < 120; x++) {
      bool covered = x >= 80 && x <= 99 && y >= 0 && y <= 9;
      ASSERT_EQ(k.at(x, y) != 0xFFFF, covered) << x << "," << y;
    }
  }
  fakeVm_freeImage(src);
}

TEST_F(BlitTest, RowCopyMatchesPerPixelPath) {
  FakeImage* src = patterned(9, 6);
  ImageBuffer* sb = fakeVm_buffer(src);
  // The mask covers the whole 9 by 6 image, not just the 7 by 4 region. With every byte at 255 it
  // hides nothing, so both draws must agree.
  std::vector<uint8_t> opaque(9 * 6, 255);
  // Transforms 0 and 1 keep the pixels of a row in left to right order; 1 just reverses the order
  // of the rows.
  for (int t = 0; t < 2; t++) {
    Canvas a(14, 10), b(14, 10);
    a.clip(1, 1, 11, 7);
    b.clip(1, 1, 11, 7);
    LCDUI_drawRegion(&a.c, sb, nullptr, 1, 1, 7, 4, t, 0, 2, 0);
    sb->flags |= kImageHasMask;
    LCDUI_drawRegion(&b.c, sb, opaque.data(), 1, 1, 7, 4, t, 0, 2, 0);
    // Cleared again so that the next round's first draw is once more without a mask.
    sb->flags &= ~kImageHasMask;
    EXPECT_EQ(a.art(), b.art());
    for (int y = 0; y < 10; y++) {
      for (int x = 0; x < 14; x++) ASSERT_EQ(a.at(x, y), b.at(x, y));
    }
  }
  fakeVm_freeImage(src);
}

TEST_F(BlitTest, TransparencyRules) {
  FakeImage* src = fakeVm_mutableImage(4, 1);
  ImageBuffer* sb = fakeVm_buffer(src);
  uint16_t* px = LCDUI_row(sb, 0);
  px[0] = 0x0000; px[1] = 0xF800; px[2] = 0x001F; px[3] = 0x0000;
  // Key colour: pixels equal to it are skipped.
  sb->flags = kImageHasMask | kImageKeyColour;
  sb->keyColour = 0xF800;
  // Each rule draws on a fresh canvas, so 0xFFFF means that the pixel was skipped.
  Canvas a(4, 1);
  LCDUI_drawRegion(&a.c, sb, nullptr, 0, 0, 4, 1, 0, 0, 0, 0);
  EXPECT_EQ(a.at(1, 0), 0xFFFF);
  EXPECT_EQ(a.at(2, 0), 0x001F);
  // Partial mask: 0 skips, 255 copies, others blend with mask >> 3.
  const uint8_t mask[4] = {0, 255, 128, 9};
  sb->flags = kImageHasMask | kImagePartialMask;
  Canvas b(4, 1);
  LCDUI_drawRegion(&b.c, sb, mask, 0, 0, 4, 1, 0, 0, 0, 0);
  EXPECT_EQ(b.at(0, 0), 0xFFFF);
  EXPECT_EQ(b.at(1, 0), 0xF800);
  // 128 >> 3 gives a weight of 16, and 9 >> 3 gives 1 for the last pixel, which hardly changes the
  // background.
  EXPECT_EQ(b.at(2, 0), LCDUI_blend(0xFFFF, 0x001F, 16));
  EXPECT_EQ(b.at(3, 0), LCDUI_blend(0xFFFF, 0x0000, 1));
  // Binary mask: any nonzero byte copies.
  sb->flags = kImageHasMask;
  // The mask is the same as before, but without the partial flag 128 and 9 now copy the source
  // pixel unblended.
  Canvas c(4, 1);
  LCDUI_drawRegion(&c.c, sb, mask, 0, 0, 4, 1, 0, 0, 0, 0);
  EXPECT_EQ(c.at(0, 0), 0xFFFF);
  EXPECT_EQ(c.at(2, 0), 0x001F);
  EXPECT_EQ(c.at(3, 0), 0x0000);
  fakeVm_freeImage(src);
}

TEST_F(BlitTest, CopyRegionCarriesMaskAndKey) {
  FakeImage* src = patterned(3, 2);
  ImageBuffer* sb = fakeVm_buffer(src);
  // In rows of three the mask reads 0 10 20 and 30 40 255. Transform 5 turns it into rows of two:
  // 30 0, 40 10 and 255 20.
  const uint8_t mask[6] = {0, 10, 20, 30, 40, 255};
  sb->flags = kImageHasMask | kImagePartialMask;
  FakeImage* dst = fakeVm_mutableImage(2, 3);
  std::vector<uint8_t> dmask(6);
  LCDUI_copyRegion(fakeVm_buffer(dst), dmask.data(), sb, mask, 0, 0, 3, 2, 5);
  // Rotated clockwise: the bottom-left source pixel comes first.
  EXPECT_EQ(dmask, (std::vector<uint8_t>{30, 0, 40, 10, 255, 20}));
  // The target's flags must follow the source's, or the copied mask bytes would not be taken as
  // partial alpha.
  EXPECT_EQ(fakeVm_buffer(dst)->flags & (kImageHasMask | kImagePartialMask),
            kImageHasMask | kImagePartialMask);
  fakeVm_freeImage(src);
  fakeVm_freeImage(dst);
}

TEST_F(BlitTest, DrawRgbChecksAndAlpha) {
  Canvas k(4, 2);
  std::vector<int32_t> argb = {int32_t(0xFFFF0000), int32_t(0x80000000), 0x0000FF00,
                               int32_t(0xFF0000FF)};
  // Row r starts at offset + r * scan, and the array holds 4 values. Offset 3 with width 2 reaches
  // index 4 and fails; offset 2 with scan -2 reads rows at 2 and 0 and passes. A zero width passes
  // even with a negative height, while a scan of 5 fails although just index 0 would be read.
  struct Case {
    int32_t offset, scan, w, h, code;
  } cases[] = {{0, 2, 2, 2, kNoException}, {-1, 2, 2, 2, kArrayIndexOutOfBounds},
               {3, 2, 2, 1, kArrayIndexOutOfBounds}, {0, 4, 2, 2, kArrayIndexOutOfBounds},
               {2, -2, 2, 2, kNoException},  {0, -2, 2, 2, kArrayIndexOutOfBounds},
               {0, 2, -1, 2, kArrayIndexOutOfBounds}, {0, 2, 0, -5, kNoException},
               {0, 5, 1, 1, kArrayIndexOutOfBounds}};
  for (const Case& c : cases) {
    EXPECT_EQ(LCDUI_drawRGB(&k.c, argb.data(), 4, c.offset, c.scan, 0, 0, c.w, c.h, true), c.code)
        << c.offset << " " << c.scan << " " << c.w << "x" << c.h;
  }
  Canvas a(2, 2);
  ASSERT_EQ(LCDUI_drawRGB(&a.c, argb.data(), 4, 0, 2, 0, 0, 2, 2, true), kNoException);
  EXPECT_EQ(a.at(0, 0), 0xF800);
  // Alpha 0x80 >> 3 is 16, the same weight as a mask byte of 128.
  EXPECT_EQ(a.at(1, 0), LCDUI_blend(0xFFFF, 0x0000, 16));
  EXPECT_EQ(a.at(0, 1), 0xFFFF) << "alpha 0 leaves the pixel";
  EXPECT_EQ(a.at(1, 1), 0x001F);
  Canvas b(2, 2);
  LCDUI_drawRGB(&b.c, argb.data(), 4, 0, 2, 0, 0, 2, 2, false);
  EXPECT_EQ(b.at(0, 1), 0x07E0) << "without alpha processing every pixel is stored";
}

TEST_F(BlitTest, GetRgbChecksAndKeyAlpha) {
  FakeImage* image = fakeVm_mutableImage(3, 2);
  ImageBuffer* b = fakeVm_buffer(image);
  LCDUI_row(b, 0)[1] = 0xF800;
  b->flags |= kImageHasMask | kImageKeyColour;
  b->keyColour = 0xF800;
  std::vector<int32_t> out(6);
  // The image is 3 by 2 and the array holds 6 values. A scan shorter than the width, or a
  // rectangle leaving the image, is an illegal argument. A rectangle that fits but would write
  // outside the array is an index error: offset 1 would end at 1 + 3 + 2 = 6.
  struct Case {
    int32_t offset, scan, x, y, w, h, code;
  } cases[] = {{0, 3, 0, 0, 3, 2, kNoException},        {0, 2, 0, 0, 3, 2, kIllegalArgument},
               {0, 3, 1, 0, 3, 2, kIllegalArgument},     {0, 3, -1, 0, 1, 1, kIllegalArgument},
               {1, 3, 0, 0, 3, 2, kArrayIndexOutOfBounds}, {-1, 3, 0, 0, 1, 1, kArrayIndexOutOfBounds},
               {3, -3, 0, 0, 3, 2, kNoException}};
  for (const Case& c : cases) {
    EXPECT_EQ(LCDUI_getRGB(out.data(), 6, c.offset, c.scan, c.x, c.y, c.w, c.h, b, nullptr),
              c.code);
  }
  // Read again because the last case, with scan -3, left the rows in reverse order in out.
  ASSERT_EQ(LCDUI_getRGB(out.data(), 6, 0, 3, 0, 0, 3, 2, b, nullptr), kNoException);
  // A blank 0xFFFF pixel widens by shifting, with the low bits left at zero: 31 << 3 is F8 and 63
  // << 2 is FC.
  EXPECT_EQ(static_cast<uint32_t>(out[0]), 0xFFF8FCF8u);
  EXPECT_EQ(static_cast<uint32_t>(out[1]), 0x00F80000u) << "key colour reads with alpha 0";
  // A partial mask gives its bytes as alpha.
  b->flags = kImageHasMask | kImagePartialMask;
  const uint8_t mask[6] = {1, 2, 3, 4, 5, 6};
  LCDUI_getRGB(out.data(), 6, 0, 3, 0, 0, 3, 2, b, mask);
  // Index 4 is row 1, column 1, whose mask byte is 5.
  EXPECT_EQ(static_cast<uint32_t>(out[4]) >> 24, 5u);
  fakeVm_freeImage(image);
}

TEST_F(BlitTest, CopyAreaOverlapsBothWays) {
  for (int down = 0; down < 2; down++) {
    Canvas k(6, 6);
    for (int y = 0; y < 6; y++) {
      // The tens digit is the row and the units digit the column, so a value names the place it
      // came from.
      for (int x = 0; x < 6; x++) LCDUI_row(k.b, y)[x] = static_cast<uint16_t>(y * 10 + x);
    }
    // Four rows move by two, down or up, so two rows are both source and target. Moving down from
    // the top row first would overwrite rows 2 and 3 before they are read: (3, 4) must get 22 from
    // (2, 2), not the 1 copied there from (1, 0).
    int dy = down ? 2 : 0, sy = down ? 0 : 2;
    ASSERT_EQ(LCDUI_copyArea(&k.c, 1, sy, 3, 4, 2, dy, 0), kNoException);
    for (int y = 0; y < 4; y++) {
      for (int x = 0; x < 3; x++) {
        ASSERT_EQ(k.at(2 + x, dy + y), (sy + y) * 10 + 1 + x) << down << " " << x << "," << y;
      }
    }
  }
  Canvas k(6, 6);
  // The source must lie inside the 6 by 6 canvas, and columns 4 to 6 do not. The last call passes
  // because its right and bottom anchor puts the 2 by 2 area at (4, 4).
  EXPECT_EQ(LCDUI_copyArea(&k.c, 4, 0, 3, 1, 0, 0, 0), kIllegalArgument);
  EXPECT_EQ(LCDUI_copyArea(&k.c, -1, 0, 1, 1, 0, 0, 0), kIllegalArgument);
  EXPECT_EQ(LCDUI_copyArea(&k.c, 0, 0, 2, 2, 6, 6, kRight | kBottom), kNoException);
}

TEST_F(BlitTest, RegionChecks) {
  // The region itself is valid, so the refusal comes from the first argument alone.
  EXPECT_EQ(LCDUI_checkRegion(true, 0, 0, 1, 1, 0, 0, 4, 4), kIllegalArgument);
  EXPECT_EQ(LCDUI_checkRegion(false, 0, 0, 4, 4, 7, kHCenter | kVCenter, 4, 4), kNoException);
  EXPECT_EQ(LCDUI_checkRegion(false, 1, 0, 4, 4, 0, 0, 4, 4), kIllegalArgument);
  EXPECT_EQ(LCDUI_checkRegion(false, 0, 0, 1, 1, 8, 0, 4, 4), kIllegalArgument);
  EXPECT_EQ(LCDUI_checkRegion(false, 0, 0, 1, 1, 0, kLeft | kBaseline, 4, 4), kIllegalArgument);
  EXPECT_EQ(LCDUI_checkRegion(false, 0, 0, -1, 1, 0, 0, 4, 4), kIllegalArgument);
  // In 32 bits x + width would wrap to a negative number and pass a plain comparison with the
  // image width of 4, so the check has to hold without that sum.
  EXPECT_EQ(LCDUI_checkRegion(false, 2147483647, 0, 1, 1, 0, 0, 4, 4), kIllegalArgument);
}

}  // namespace
