// PNG decoding into Image2D: PNG files are written here with libpng's writer, and the planes
// read back against values worked out by hand (greys spread over 0..255, tRNS to alpha,
// palettes), plus the refusals (not a PNG, cut short, a palette index past the palette).
#include <gtest/gtest.h>
#include <png.h>

#include "m3g_objects.h"
#include "m3g_writer.h"

using namespace m3gtest;

namespace {

struct Png : ::testing::Test {
  void SetUp() override { ASSERT_EQ(1, M3G_Engine_init()); }
  void TearDown() override { M3G_Engine_term(); }
};

struct Spec {
  int width = 0, height = 0, depth = 0, colorType = 0;
  std::vector<uint8_t> rows;  // packed as PNG stores them, row after row
  std::vector<png_color> palette;
  std::vector<uint8_t> trnsAlpha;
  bool trnsColor = false;
  png_color_16 trans{};
};

Spec spec(int w, int h, int depth, int type, std::vector<uint8_t> rows) {
  Spec s;
  s.width = w;
  s.height = h;
  s.depth = depth;
  s.colorType = type;
  s.rows = std::move(rows);
  return s;
}

void writeCallback(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

Bytes encode(const Spec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, writeCallback, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.depth, s.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) {
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  }
  if (!s.trnsAlpha.empty()) {
    png_set_tRNS(png, info, s.trnsAlpha.data(), static_cast<int>(s.trnsAlpha.size()), nullptr);
  } else if (s.trnsColor) {
    png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&s.trans));
  }
  png_write_info(png, info);
  size_t rowBytes = s.rows.size() / s.height;
  for (int y = 0; y < s.height; y++) {
    png_write_row(png, const_cast<uint8_t*>(s.rows.data() + y * rowBytes));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Image {
  int32_t format = 0, width = 0, height = 0;
  std::vector<uint16_t> color;
  std::vector<uint8_t> alpha;
};

/// Decodes and reads the planes back; format 0 when decoding failed.
Image decode(const Bytes& data) {
  Image img;
  M3GHandle h = 0;
  if (M3GNative_decodePng(static_cast<int32_t>(data.size()), data.data(), &h) != 1) {
    EXPECT_EQ(0u, h);
    return img;
  }
  M3G_Image2D_getFormat(h, &img.format);
  M3G_Image2D_getWidth(h, &img.width);
  M3G_Image2D_getHeight(h, &img.height);
  uint16_t* c = nullptr;
  uint8_t* a = nullptr;
  M3G_Image2D_getColorPlane(h, &c);
  M3G_Image2D_getAlphaPlane(h, &a);
  size_t n = static_cast<size_t>(img.width) * img.height;
  if (c) img.color.assign(c, c + n);
  if (a) img.alpha.assign(a, a + n);
  M3G_Object3D_release(h);
  return img;
}

uint16_t grey(uint8_t l) { return static_cast<uint16_t>((l >> 3) << 11 | (l >> 2) << 5 | (l >> 3)); }

}  // namespace

TEST_F(Png, LowBitGreysSpreadOverTheRange) {
  // 1 bit: pixels 0 1 1 0 (one byte 0110 0000) -> 0 255 255 0.
  Image one = decode(encode(spec(4, 1, 1, PNG_COLOR_TYPE_GRAY, {0x60})));
  ASSERT_EQ(97, one.format);
  EXPECT_EQ((std::vector<uint16_t>{grey(0), grey(255), grey(255), grey(0)}), one.color);
  // 2 bits: 0 1 2 3 (one byte 00 01 10 11) -> 0 85 170 255.
  Image two = decode(encode(spec(4, 1, 2, PNG_COLOR_TYPE_GRAY, {0x1B})));
  EXPECT_EQ((std::vector<uint16_t>{grey(0), grey(85), grey(170), grey(255)}), two.color);
  EXPECT_TRUE(two.alpha.empty());
}

TEST_F(Png, TransparencyBecomesAlpha) {
  Spec g = spec(3, 1, 8, PNG_COLOR_TYPE_GRAY, {0, 128, 0});
  g.trnsColor = true;
  g.trans.gray = 0;
  Image gi = decode(encode(g));
  ASSERT_EQ(98, gi.format);  // LUMINANCE_ALPHA
  EXPECT_EQ((std::vector<uint8_t>{0, 255, 0}), gi.alpha);
  EXPECT_EQ(grey(128), gi.color[1]);
  // A 16-bit grey with tRNS stays plain LUMINANCE.
  Spec g16 = spec(1, 1, 16, PNG_COLOR_TYPE_GRAY, {0x12, 0x34});
  g16.trnsColor = true;
  g16.trans.gray = 0x1234;
  EXPECT_EQ(97, decode(encode(g16)).format);
  // RGB with a transparent colour: RGBA, alpha 0 on that colour only.
  Spec rgb = spec(2, 1, 8, PNG_COLOR_TYPE_RGB, {255, 0, 0, 1, 2, 3});
  rgb.trnsColor = true;
  rgb.trans.red = 1;
  rgb.trans.green = 2;
  rgb.trans.blue = 3;
  Image ri = decode(encode(rgb));
  ASSERT_EQ(100, ri.format);
  EXPECT_EQ(0xF800, ri.color[0]);
  EXPECT_EQ((std::vector<uint8_t>{255, 0}), ri.alpha);
}

TEST_F(Png, PalettesWithAndWithoutTransparency) {
  Spec p = spec(4, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 2, 3});
  p.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  Image plain = decode(encode(p));
  ASSERT_EQ(99, plain.format);
  EXPECT_EQ((std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0xFFFF}), plain.color);
  p.trnsAlpha = {0, 128};  // two entries: entries 2 and 3 stay opaque
  Image alpha = decode(encode(p));
  ASSERT_EQ(100, alpha.format);
  EXPECT_EQ((std::vector<uint8_t>{0, 128, 255, 255}), alpha.alpha);
}

TEST_F(Png, RefusedData) {
  Bytes good = encode(spec(2, 2, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_EQ(99, decode(good).format);
  Bytes notPng = good;
  notPng[1] = 'X';
  EXPECT_EQ(0, decode(notPng).format);
  EXPECT_EQ(0, decode(Bytes(good.begin(), good.begin() + good.size() / 2)).format);
  EXPECT_EQ(0, decode(Bytes(good.begin(), good.begin() + 7)).format);
  // A 2-bit palette image of two entries whose pixels name entry 3.
  Spec p = spec(4, 1, 2, PNG_COLOR_TYPE_PALETTE, {0x1B});
  p.palette = {{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(0, decode(encode(p)).format);
  M3GHandle h = 1;
  EXPECT_EQ(0, M3GNative_decodePng(0, nullptr, &h));
  EXPECT_EQ(0u, h);
}

// Chunk headers whose claimed length the data cannot hold are refused before libpng sees them,
// since libpng allocates what a chunk claims first: a fuzzed 44-byte file claiming 1.9 GB of
// text in a header cut off before its CRC took the decoder to its memory limit.
TEST(PngChunkLengths, EveryHeaderPresentIsChecked) {
  const Bytes sig = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  auto with = [&](std::initializer_list<uint8_t> tail) {
    Bytes b = sig;
    b.insert(b.end(), tail);
    return b;
  };
  struct Case {
    const char* what;
    Bytes data;
    bool fits;
  } cases[] = {
      {"an empty chunk with its CRC", with({0, 0, 0, 0, 'I', 'E', 'N', 'D', 1, 2, 3, 4}), true},
      {"a chunk and its CRC exactly", with({0, 0, 0, 2, 't', 'E', 'X', 't', 'a', 'b', 1, 2, 3, 4}), true},
      {"a few stray bytes after the last chunk", with({0, 0, 0, 0, 'I', 'E', 'N', 'D', 1, 2, 3, 4, 9, 9}), true},
      {"a chunk one byte longer than the data", with({0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 'b', 1, 2, 3, 4}), false},
      {"a header with a huge length and no CRC", with({0x74, 0, 0, 0x11, 't', 'E', 'X', 't', 0xa3, 0, 0x82}), false},
      {"a header of 8 bytes alone claiming nothing", with({0, 0, 0, 0, 't', 'E', 'X', 't'}), false},
      {"a length past 2^31", with({0x80, 0, 0, 0, 't', 'E', 'X', 't', 1, 2, 3, 4}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.fits, m3g::pngChunkLengthsFit(static_cast<int32_t>(c.data.size()), c.data.data())) << c.what;
  }
}
