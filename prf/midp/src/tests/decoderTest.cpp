// The PNG, GIF, WBMP and JPEG decoders on fixtures made at test time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "displayPort.h"
#include "defaultLCDUI.h"
#include "imageDecoders.h"
#include "testImages.h"

namespace {

// Checks decoded images pixel by pixel against values the tests work out themselves. A fixture is
// filled in and turned into bytes, decode() passes them to the decoder and compares the return
// code, and px() reads the RGB565 result. The tests expect 1 for a decoded image, -1 together with
// an exception, and 0 for image data given up without one. The last exception is state shared
// through the fake VM, so it has to be cleared between cases. Images are collected in images_ and
// freed at the end.
class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { fakeVm_reset(); }
  // The images are freed before the reset, while the VM state they were made under still stands.
  void TearDown() override {
    for (FakeImage* i : images_) fakeVm_freeImage(i);
    fakeVm_reset();
  }
  // Decodes bytes; the image is freed at the end of the test.
  FakeImage* decode(const std::vector<uint8_t>& data, int expect = 1) {
    FakeImage* image = nullptr;
    int r = fakeVm_decode(data.data(), static_cast<int32_t>(data.size()), &image);
    // Stored whatever the result, so an image left behind by a refused decode is freed as well.
    images_.push_back(image);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns the image.
    EXPECT_EQ(r, expect);
    return image;
  }
  // Also takes the images made with fakeVm_newImage. A sink is given the address of the last slot,
  // so nothing may be pushed while that sink is in use: growth could move the slot.
  std::vector<FakeImage*> images_;
};

// There is no bounds check, so x and y must lie inside the image; tests that loop over pixels
// assert the size first.
uint16_t px(FakeImage* image, int x, int y) { return LCDUI_row(fakeVm_buffer(image), y)[x]; }

// Eight-bit value of a sample of the given depth as the decoder shows it.
uint32_t to8(uint32_t v, int depth) {
  // Only the high byte of a 16-bit sample shows: 0x4012 becomes 0x40.
  if (depth == 16) return v >> 8;
  if (depth == 8) return v;
  // Scales the largest sample to 255: depth 1 gives 0 and 255, depth 2 gives 0, 85, 170 and 255,
  // and depth 4 multiplies by 17.
  return v * 255 / ((1u << depth) - 1);
}

TEST_F(DecoderTest, PngEveryColourTypeDepthAndInterlace) {
  // Each pair is {colour type, bit depth}, and these are the fifteen that PNG allows. Type 0 is
  // grey, 2 RGB, 3 palette, 4 grey with alpha and 6 RGB with alpha.
  const int kinds[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                          {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  for (const auto& kind : kinds) {
    for (int interlace = 0; interlace < 2; interlace++) {
      PngFixture s;
      // 13 pixels do not fill whole bytes at the small depths: at depth 1 a row takes two bytes
      // and uses five bits of the second. Both sides are above 8, so an interlaced image has more
      // than one 8 by 8 block each way.
      s.width = 13;
      s.height = 11;
      s.colourType = kind[0];
      s.depth = kind[1];
      s.interlace = interlace;
      s.idatChunks = 3;
      // Serves as the largest palette index and as the mask for samples: 3 at depth 2, 65535 at
      // depth 16.
      uint32_t maxValue = (1u << s.depth) - 1;
      if (s.colourType == 3) {
        // Fills all maxValue + 1 entries, so every index the sample function gives has a colour.
        // Entry 0 is 0x10305 * 7 = 0x071523; larger products are cut to 24 bits.
        for (uint32_t i = 0; i <= maxValue; i++) s.palette.push_back(0x10305 * (i + 1) * 7 & 0xFFFFFF);
      }
      auto sample = [&](int32_t x, int32_t y, int c) {
        // The unsigned factor makes the product wrap at 32 bits instead of overflowing. The value
        // depends on x, y and c alone, so the same lambda feeds the fixture and gives the expected
        // pixels.
        return static_cast<uint32_t>((x * 977 + y * 131 + c * 71 + x * y * 13) * 2654435761u >> 7) & maxValue;
      };
      std::vector<uint8_t> data = makePng(s, sample);
      fakeVm_clearThrow();
      FakeImage* image = decode(data);
      ASSERT_EQ(fakeVm_lastThrow(), kNoException) << kind[0] << "/" << kind[1];
      // A wrong size must end the test here, since the loops below read 13 by 11 pixels and would
      // run past a smaller image.
      ASSERT_EQ(image->width, 13);
      ASSERT_EQ(image->height, 11);
      bool alpha = s.colourType == 4 || s.colourType == 6;
      for (int y = 0; y < 11; y++) {
        for (int x = 0; x < 13; x++) {
          uint32_t rgb;
          if (s.colourType == 3) {
            rgb = s.palette[sample(x, y, 0)];
          } else if (s.colourType == 0 || s.colourType == 4) {
            uint32_t g = to8(sample(x, y, 0), s.depth);
            // Copies the grey into all three channels: 0x55 becomes 0x555555.
            rgb = g * 0x010101;
          } else {
            rgb = to8(sample(x, y, 0), s.depth) << 16 | to8(sample(x, y, 1), s.depth) << 8 |
                  to8(sample(x, y, 2), s.depth);
          }
          ASSERT_EQ(px(image, x, y), rgb565(rgb))
              << "type " << kind[0] << " depth " << kind[1] << " interlace " << interlace
              << " at " << x << "," << y;
          if (alpha) {
            // Alpha is the last channel: number 1 after grey, number 3 after red, green and blue.
            int c = s.colourType == 4 ? 1 : 3;
            ASSERT_NE(image->mask, nullptr);
            // The mask holds one byte per pixel with the image width as its stride, and 16-bit
            // alpha is cut to its high byte like a colour.
            ASSERT_EQ(image->mask[y * 13 + x], to8(sample(x, y, c), s.depth));
          }
        }
      }
    }
  }
}

TEST_F(DecoderTest, PngOnePixelCases) {
  PngFixture s;
  s.depth = 1;
  // A 1-bit sample of 1 must be scaled to 255, which gives full white in RGB565.
  FakeImage* image = decode(makePng(s, [](int32_t, int32_t, int) { return 1u; }));
  EXPECT_EQ(px(image, 0, 0), 0xFFFF);
  PngFixture t;
  t.interlace = true;
  t.colourType = 2;
  image = decode(makePng(t, [](int32_t, int32_t, int c) { return c == 0 ? 255u : 0u; }));
  EXPECT_EQ(px(image, 0, 0), 0xF800);
}

// Replaces byte i of a fixture.
std::vector<uint8_t> poke(std::vector<uint8_t> v, size_t i, uint8_t value) {
  // v is a copy, so the caller's fixture stays whole for the next case; i must lie inside it.
  v[i] = value;
  return v;
}

// Each case damages a copy of one good palette image, so the damage alone explains a refusal. The
// offsets hold while IHDR and PLTE are the first two chunks: 8 bytes of signature and 25 of IHDR
// put PLTE at 33.
TEST_F(DecoderTest, PngChunkChecks) {
  PngFixture s;
  s.width = 4;
  s.height = 2;
  s.colourType = 3;
  s.depth = 8;
  s.palette = {0xFF0000, 0x00FF00};
  auto sample = [](int32_t x, int32_t, int) { return static_cast<uint32_t>(x & 1); };
  std::vector<uint8_t> good = makePng(s, sample);
  // IHDR occupies bytes 8..32, its CRC at 29..32; PLTE starts at 33, its data at 41.
  decode(poke(good, 30, good[30] ^ 1), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument) << "bad CRC before IDAT";
  fakeVm_clearThrow();
  // 33 + 8 skips the length and type of PLTE and 6 skips its two 3-byte entries, so byte 47 is the
  // first of its CRC.
  FakeImage* image = decode(poke(good, 33 + 8 + 6, good[33 + 8 + 6] ^ 1));
  EXPECT_EQ(fakeVm_lastThrow(), kNoException) << "a PLTE CRC is not checked";
  EXPECT_EQ(px(image, 1, 0), 0x07E0);
  // Lengths that pass the data left, or wrap when 12 is added, are refused.
  for (uint32_t len : {0xFFFFFFF4u, 0xFFFFFFFFu, 0x7FFFFFFFu, 1000u}) {
    fakeVm_clearThrow();
    std::vector<uint8_t> bad = good;
    // Chunk lengths are big-endian, so the top byte goes first. In 32 bits 0xFFFFFFF4 + 12 wraps
    // to 0 and 0xFFFFFFFF + 12 to 11, which would look small to a check made on the sum alone.
    bad[33] = static_cast<uint8_t>(len >> 24);
    bad[34] = static_cast<uint8_t>(len >> 16);
    bad[35] = static_cast<uint8_t>(len >> 8);
    bad[36] = static_cast<uint8_t>(len);
    decode(bad, -1);
    EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument) << len;
  }
  // An IEND whose length passes the end.
  fakeVm_clearThrow();
  std::vector<uint8_t> end = good;
  // IEND is the last 12 bytes, a length, a type and a CRC with no data. Byte 3 is the low byte of
  // the length, which goes from 0 to 40.
  end[end.size() - 12 + 3] = 40;
  decode(end, -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  // Cut inside the data.
  fakeVm_clearThrow();
  decode(std::vector<uint8_t>(good.begin(), good.begin() + good.size() - 20), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
}

TEST_F(DecoderTest, PngIndexesBeyondThePaletteAreBounded) {
  PngFixture s;
  s.width = 3;
  s.colourType = 3;
  s.palette = {0xFF0000, 0x00FF00};
  s.trns = {0, 255, 0};  // one more alpha than entries
  // Columns 0 and 1 use the last real entry, green. Column 2 uses index 200, which has no entry
  // and must come out black instead of reading behind the table.
  FakeImage* image = decode(makePng(s, [](int32_t x, int32_t, int) { return x == 2 ? 200u : 1u; }));
  EXPECT_EQ(px(image, 0, 0), 0x07E0);
  EXPECT_EQ(px(image, 2, 0), 0x0000);
}

// 40000 by 1 pixels is just 80000 bytes of RGB565, yet the width must be refused, and as out of
// memory, not as a malformed file.
TEST_F(DecoderTest, PngSizesBeyondTheRecord) {
  PngFixture s;
  s.width = 40000;
  s.height = 1;
  std::vector<uint8_t> data = makePng(s, [](int32_t, int32_t, int) { return 0u; });
  decode(data, -1);
  EXPECT_EQ(fakeVm_lastThrow(), kOutOfMemory);
}

TEST_F(DecoderTest, PngPaletteTransparency) {
  PngFixture s;
  s.width = 3;
  s.colourType = 3;
  s.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  // tRNS lists one alpha per entry from entry 0 on, so red is opaque, green is fully transparent
  // and blue is not listed.
  s.trns = {255, 0};
  auto sample = [](int32_t x, int32_t, int) { return static_cast<uint32_t>(x); };
  FakeImage* image = decode(makePng(s, sample));
  ImageBuffer* b = fakeVm_buffer(image);
  EXPECT_EQ(image->mask, nullptr);
  // kImageHasMask does not promise a mask array. With alphas of 0 and 255 alone the key colour is
  // enough and image->mask stays null.
  EXPECT_EQ(b->flags & (kImageHasMask | kImageKeyColour), kImageHasMask | kImageKeyColour);
  EXPECT_EQ(b->keyColour, 0x07E0u);
  EXPECT_EQ(px(image, 1, 0), 0x07E0);
  // One alpha between 0 and 255 cannot be told by a key colour, so the same image now needs a mask
  // byte per pixel.
  s.trns = {255, 128};
  image = decode(makePng(s, sample));
  b = fakeVm_buffer(image);
  ASSERT_NE(image->mask, nullptr);
  EXPECT_EQ(b->flags & (kImageHasMask | kImagePartialMask), kImageHasMask | kImagePartialMask);
  EXPECT_EQ(image->mask[0], 255);
  EXPECT_EQ(image->mask[1], 128);
  EXPECT_EQ(image->mask[2], 255) << "entries beyond tRNS are opaque";
  EXPECT_EQ(px(image, 1, 0), 0x07E0);
}

TEST_F(DecoderTest, PngTransparentEntryGetsAUniqueDisplayColour) {
  PngFixture s;
  s.width = 2;
  s.colourType = 3;
  s.palette = {0x102030, 0x102131};  // same RGB565
  s.trns = {0};
  FakeImage* image = decode(makePng(s, [](int32_t x, int32_t, int) { return static_cast<uint32_t>(x); }));
  ImageBuffer* b = fakeVm_buffer(image);
  // Both entries are 0x1106 in RGB565. If the transparent one kept it as the key, the opaque pixel
  // beside it would vanish as well, so the key has to move to another colour.
  EXPECT_NE(b->keyColour, rgb565(0x102131));
  EXPECT_EQ(px(image, 0, 0), b->keyColour);
  EXPECT_EQ(px(image, 1, 0), rgb565(0x102131));
}

TEST_F(DecoderTest, PngGreyAndRgbKeys) {
  PngFixture s;
  s.width = 3;
  s.depth = 8;
  // For grey images tRNS is one 16-bit value, high byte first, so this makes grey 7 transparent.
  // The samples are 6, 7 and 8.
  s.trns = {0, 7};
  FakeImage* image = decode(makePng(s, [](int32_t x, int32_t, int) { return static_cast<uint32_t>(x + 6); }));
  ImageBuffer* b = fakeVm_buffer(image);
  EXPECT_EQ(b->flags & kImageKeyColour, kImageKeyColour);
  EXPECT_EQ(px(image, 1, 0), b->keyColour);
  // Grey 6 and grey 7 are both 0x0020 in RGB565, so the key needs a colour that grey 6 does not
  // show.
  EXPECT_NE(px(image, 0, 0), b->keyColour) << "neighbours keep other display colours";
  EXPECT_NE(px(image, 2, 0), b->keyColour);
  PngFixture r;
  r.width = 2;
  r.colourType = 2;
  // For RGB images tRNS is three 16-bit values: red 255, green 0, blue 0. The other pixel is
  // black, so the key can stay plain red.
  r.trns = {0, 255, 0, 0, 0, 0};
  image = decode(makePng(r, [](int32_t x, int32_t, int c) { return c == 0 && x == 0 ? 255u : 0u; }));
  EXPECT_EQ(fakeVm_buffer(image)->keyColour, 0xF800u);
}

TEST_F(DecoderTest, PngSixteenBitGreyKeyUsesTheHighByte) {
  PngFixture s;
  s.width = 3;
  s.depth = 16;
  // The key is 0x4000 and the middle sample 0x4012. They match only when the high bytes are
  // compared, 0x40 with 0x40.
  s.trns = {0x40, 0x00};
  FakeImage* image = decode(makePng(s, [](int32_t x, int32_t, int) {
    return static_cast<uint32_t>(x == 1 ? 0x4012 : 0x9000);
  }));
  ImageBuffer* b = fakeVm_buffer(image);
  EXPECT_EQ(b->flags & kImageKeyColour, kImageKeyColour);
  EXPECT_EQ(px(image, 1, 0), b->keyColour);
  EXPECT_NE(px(image, 0, 0), b->keyColour);
}

TEST_F(DecoderTest, PngIdatRuns) {
  PngFixture s;
  s.width = 5;
  s.height = 5;
  s.idatChunks = 4;
  auto sample = [](int32_t x, int32_t y, int) { return static_cast<uint32_t>(x * 40 + y); };
  FakeImage* image = decode(makePng(s, sample));
  EXPECT_EQ(px(image, 4, 4), rgb565(164 * 0x010101));
  // An ancillary chunk between the IDATs.
  std::vector<uint8_t> data = makePng(s, sample);
  std::vector<uint8_t> text = pngChunk("tEXt", {'a', 0, 'b'});
  // The signature takes 8 bytes and the IHDR chunk 25. There is no palette here, so the first IDAT
  // starts at 33.
  size_t second = 8 + 25;
  for (int i = 0; i < 2; i++) {
    uint32_t len = static_cast<uint32_t>(data[second] << 24 | data[second + 1] << 16 |
                                         data[second + 2] << 8 | data[second + 3]);
    // Each step passes the data and the 12 bytes of length, type and CRC. After two steps the
    // offset is at the third of four IDATs, so the text chunk breaks up the run.
    second += len + 12;
  }
  data.insert(data.begin() + static_cast<long>(second), text.begin(), text.end());
  decode(data, -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
}

// Records the order in which rows arrive.
std::vector<int32_t> g_rows;
// Holds the sink's own writeRow and must be set before recordRow is put in its place. It is a
// global because a plain function pointer cannot carry state.
void (*g_writeRow)(ImageDecoderSink*, int32_t, const uint8_t*, const uint8_t*, int);
void recordRow(ImageDecoderSink* s, int32_t row, const uint8_t* d, const uint8_t* m, int rgb) {
  g_rows.push_back(row);
  g_writeRow(s, row, d, m, rgb);
}

// Calls GIF_decode directly instead of decode(), so that the sink can be changed before any row
// arrives.
TEST_F(DecoderTest, GifInterlacedRowOrder) {
  GifFixture s;
  s.screenW = 1;
  s.screenH = 10;
  s.width = 1;
  s.height = 10;
  s.interlace = true;
  s.palette = {0x000000, 0xFFFFFF};
  // Listed by image row, not in stored order: the last check expects row y to show index y % 2.
  std::vector<uint8_t> idx = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  std::vector<uint8_t> data = makeGif(s, idx);
  FakeImage* image = fakeVm_newImage();
  images_.push_back(image);
  ImageDecoderSink* sink = fakeVm_newSink(&images_.back(), 0);
  g_rows.clear();
  g_writeRow = sink->writeRow;
  sink->writeRow = recordRow;
  EXPECT_EQ(GIF_decode(data.data(), static_cast<int32_t>(data.size()), sink), 1);
  sink->release(sink);
  // The four GIF passes over ten rows: every eighth from 0 (0, 8), every eighth from 4 (4), every
  // fourth from 2 (2, 6), every second from 1 (1, 3, 5, 7, 9).
  EXPECT_EQ(g_rows, (std::vector<int32_t>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
  for (int y = 0; y < 10; y++) EXPECT_EQ(px(image, 0, y), y % 2 ? 0xFFFF : 0x0000) << y;
}

TEST_F(DecoderTest, GifPixelsTransparencyAndOffsets) {
  GifFixture s;
  s.screenW = 40;
  s.screenH = 25;
  s.left = 2;
  s.top = 1;
  s.width = 37;
  s.height = 23;
  s.transparent = 3;
  s.netscape = true;
  s.secondFrame = true;
  for (uint32_t i = 0; i < 16; i++) s.palette.push_back(i * 0x0F0E0D);
  std::vector<uint8_t> idx(37 * 23);
  // Spreads over all 16 indexes, the transparent one too: i = 15 gives 2 + 17 = 19, which is 3
  // modulo 16.
  for (size_t i = 0; i < idx.size(); i++) idx[i] = static_cast<uint8_t>((i / 7 + i * i / 13) % 16);
  FakeImage* image = decode(makeGif(s, idx));
  ImageBuffer* b = fakeVm_buffer(image);
  ASSERT_EQ(image->width, 40);
  EXPECT_EQ(b->flags & kImageKeyColour, kImageKeyColour);
  EXPECT_EQ(b->keyColour, rgb565(3 * 0x0F0E0D));
  for (int y = 0; y < 25; y++) {
    for (int x = 0; x < 40; x++) {
      bool inside = x >= 2 && x < 39 && y >= 1 && y < 24;
      // The frame is 37 wide and starts at 2,1. Screen pixels outside it must show the transparent
      // index 3, so they count as transparent too.
      uint8_t i = inside ? idx[(y - 1) * 37 + (x - 2)] : 3;
      ASSERT_EQ(px(image, x, y), rgb565(i * 0x0F0E0D)) << x << "," << y;
    }
  }
}

TEST_F(DecoderTest, GifLocalColourTable) {
  GifFixture s;
  s.screenW = s.width = 4;
  s.screenH = s.height = 1;
  s.palette = {0x000000, 0xFFFFFF};
  // The local table must win over the global one: with the global table index 0 would be black,
  // and 2 and 3 would have no entry.
  s.localTable = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
  FakeImage* image = decode(makeGif(s, {0, 1, 2, 3}));
  EXPECT_EQ(px(image, 0, 0), 0xF800);
  EXPECT_EQ(px(image, 1, 0), 0x07E0);
  EXPECT_EQ(px(image, 2, 0), 0x001F);
  EXPECT_EQ(px(image, 3, 0), rgb565(0x123456));
}

TEST_F(DecoderTest, GifBlocks) {
  // The trailer first: a blank image of the logical screen.
  std::vector<uint8_t> blank = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0, 0, 0, 0x3B};
  FakeImage* image = decode(blank);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  // A graphic control block of size 5.
  std::vector<uint8_t> gce = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                              0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0, 0x3B};
  // GIF fixes the size of this block at 4, so any other size is malformed.
  decode(gce, -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  fakeVm_clearThrow();
  std::vector<uint8_t> label = blank;
  // Goes in before the trailer. 0x77 is no label that GIF defines, and the decoder is expected to
  // refuse it rather than skip the block.
  label.insert(label.end() - 1, {0x21, 0x77, 0});
  decode(label, -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  // An image outside the screen, and LZW data with a code beyond the next free one: 0.
  GifFixture s;
  s.screenW = 4;
  s.screenH = 4;
  s.width = 4;
  s.height = 4;
  s.palette = {0, 0xFFFFFF};
  std::vector<uint8_t> good = makeGif(s, std::vector<uint8_t>(16, 1));
  std::vector<uint8_t> outside = good;
  // Byte 6 is the low byte of the logical screen width, so the screen is 3 wide and the image 4.
  outside[6] = 3;  // screen narrower than the image
  fakeVm_clearThrow();
  decode(outside, 0);
  EXPECT_EQ(fakeVm_lastThrow(), kNoException);
  std::vector<uint8_t> lzw = {'G', 'I', 'F', '8', '7', 'a', 2, 0, 2, 0, 0x80, 0, 0,
                              0, 0, 0, 255, 255, 255,
                              0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 1, 0x3F, 0, 0x3B};
  // With a code size of 2 the clear code is 4, the end code 5 and the next free one 6. The data
  // byte 0x3F starts with three set bits, code 7.
  decode(lzw, 0);
  std::vector<uint8_t> cut(good.begin(), good.end() - 4);
  decode(cut, 0);
  EXPECT_EQ(fakeVm_lastThrow(), kNoException);
}

TEST_F(DecoderTest, Wbmp) {
  std::vector<uint8_t> bits(9 * 2);
  for (size_t i = 0; i < bits.size(); i++) bits[i] = (i % 3) == 0;
  std::vector<uint8_t> data = makeWbmp(9, 2, bits);
  // Type, fixed byte, width and height take one byte each. A row of 9 pixels is padded to 2 bytes,
  // so two rows take 4.
  ASSERT_EQ(data.size(), 4u + 4u);
  FakeImage* image = decode(data);
  for (int y = 0; y < 2; y++) {
    for (int x = 0; x < 9; x++) EXPECT_EQ(px(image, x, y), bits[y * 9 + x] ? 0xFFFF : 0x0000);
  }
  decode(std::vector<uint8_t>(data.begin(), data.end() - 1), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  fakeVm_clearThrow();
  // Type 1 is not monochrome: 17 (bytes after the sniffed 0 0 start of a WBMP).
  FakeImage* t = fakeVm_newImage();
  images_.push_back(t);
  ImageDecoderSink* sink = fakeVm_newSink(&images_.back(), 0);
  const uint8_t typeOne[5] = {1, 0, 1, 1, 0};
  EXPECT_EQ(WBMP_decode(typeOne, 5, sink), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  // The width is a multi-byte integer with 7 bits in each byte: 0x8F gives 15, and four groups of
  // seven set bits follow, which makes 0xFFFFFFFF. As a signed 32-bit number that is -1.
  const uint8_t huge[9] = {0, 0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0};
  fakeVm_clearThrow();
  EXPECT_EQ(WBMP_decode(huge, 9, sink), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  sink->release(sink);
}

// Pixels of an RGB reference in RGB565.
void expectJpegPixels(FakeImage* image, const std::vector<uint8_t>& ref, int32_t w, int32_t rows) {
  for (int32_t y = 0; y < rows; y++) {
    for (int32_t x = 0; x < w; x++) {
      const uint8_t* p = &ref[(static_cast<size_t>(y) * w + x) * 3];
      // The match is exact because both sides decode the same JPEG bytes. A failing ASSERT leaves
      // this helper only, and the calling test goes on.
      ASSERT_EQ(px(image, x, y), rgb565(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]))
          << x << "," << y;
    }
  }
}

// Compares with what referenceJpeg makes of the same data and not with the source pixels, which
// JPEG does not keep exactly.
TEST_F(DecoderTest, JpegBaselineProgressiveAndTruncated) {
  const int32_t w = 37, h = 29;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int32_t y = 0; y < h; y++) {
    for (int32_t x = 0; x < w; x++) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 7);
      p[1] = static_cast<uint8_t>(y * 9);
      // x ^ y reaches 63, and 63 * 5 = 315 wraps to 59, so blue has sharp edges where red and
      // green run smoothly.
      p[2] = static_cast<uint8_t>((x ^ y) * 5);
    }
  }
  for (int progressive = 0; progressive < 2; progressive++) {
    std::vector<uint8_t> data = makeJpeg(w, h, rgb, progressive, 90);
    int32_t rw, rh;
    std::vector<uint8_t> ref = referenceJpeg(data, &rw, &rh);
    ASSERT_EQ(rw, w);
    FakeImage* image = decode(data);
    ASSERT_EQ(image->width, w);
    ASSERT_EQ(image->height, h);
    expectJpegPixels(image, ref, w, h);
  }
  // Cut in the middle of the scan of a taller image: the first rows as far as the data
  // goes, no exception.
  const int32_t th = 96;
  std::vector<uint8_t> tall(static_cast<size_t>(w) * th * 3);
  for (size_t i = 0; i < tall.size(); i++) tall[i] = static_cast<uint8_t>(i * 31 / 7);
  std::vector<uint8_t> data = makeJpeg(w, th, tall, false, 90);
  int32_t rw, rh;
  std::vector<uint8_t> ref = referenceJpeg(data, &rw, &rh);
  std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<long>(data.size() * 3 / 4));
  fakeVm_clearThrow();
  FakeImage* image = decode(cut);
  EXPECT_EQ(fakeVm_lastThrow(), kNoException);
  EXPECT_EQ(image->height, th);
  // Compares rows 0 to 7, the height of one JPEG block, since rows behind the cut cannot match the
  // reference. The height is still the full 96.
  expectJpegPixels(image, ref, w, 8);
  // Cut inside the tables: malformed.
  decode(std::vector<uint8_t>(data.begin(), data.begin() + 100), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
}

TEST_F(DecoderTest, JpegErrors) {
  const uint8_t junk[8] = {0xFF, 0xD8, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05};
  decode(std::vector<uint8_t>(junk, junk + 8), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  fakeVm_clearThrow();
  std::vector<uint8_t> rgb(1100 * 1000 * 3, 128);
  // 1100 by 1000 pixels take 2,200,000 bytes in RGB565. The file itself is well formed, so the
  // expected exception is out of memory and not an illegal argument.
  std::vector<uint8_t> big = makeJpeg(1100, 1000, rgb, false, 50);
  decode(big, -1);
  EXPECT_EQ(fakeVm_lastThrow(), kOutOfMemory) << "over the image budget";
  FakeImage* t = fakeVm_newImage();
  images_.push_back(t);
  ImageDecoderSink* sink = fakeVm_newSink(&images_.back(), 0);
  fakeVm_clearThrow();
  EXPECT_EQ(JPEG_decode(junk, 0, sink), -1);
  EXPECT_EQ(fakeVm_lastThrow(), kIllegalArgument);
  sink->release(sink);
}

}  // namespace
