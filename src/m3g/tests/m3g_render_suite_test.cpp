// The suites' M3G scenes rendered through their worlds' active cameras, compared with PNG
// goldens that were made once and checked by eye. ZELK_M3G_WRITE_GOLDENS=<dir> writes the
// current frames there instead (to review and commit).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "m3g_writer.h"

using namespace m3gtest;

namespace {

constexpr int kW = 176, kH = 208;

Bytes readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
  uint32_t n = static_cast<uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(n >> s));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(crc >> s));
}

/// An 8-bit RGB PNG of an RGB565 frame (channels expanded as the surface reads back).
Bytes toPng(const std::vector<uint16_t>& px, int w, int h) {
  Bytes raw;
  for (int y = 0; y < h; y++) {
    raw.push_back(0);
    for (int x = 0; x < w; x++) {
      uint16_t p = px[static_cast<size_t>(y) * w + x];
      int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      raw.push_back(static_cast<uint8_t>((r << 3) | (r >> 2)));
      raw.push_back(static_cast<uint8_t>((g << 2) | (g >> 4)));
      raw.push_back(static_cast<uint8_t>((b << 3) | (b >> 2)));
    }
  }
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(n);
  compress(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(n);
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr = {0, 0, uint8_t(w >> 8), uint8_t(w), 0, 0, uint8_t(h >> 8), uint8_t(h), 8, 2, 0, 0, 0};
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

struct SceneRender : ::testing::Test {
  void SetUp() override { ASSERT_EQ(1, M3G_Engine_init()); }
  void TearDown() override { M3G_Engine_term(); }
};

/// Renders the file's world at world time t into a kW x kH surface.
std::vector<uint16_t> renderFile(const std::string& name, int32_t t) {
  std::vector<uint16_t> px(static_cast<size_t>(kW) * kH, 0);
  LoadResult r = load(readBytes(std::string(ZELK_M3G_SUITES) + "/" + name));
  M3GHandle world = 0;
  for (M3GHandle h : r.roots) {
    int32_t id = -1;
    M3G_Object3D_getClassId(h, &id);
    if (id == 27) world = h;
  }
  EXPECT_NE(0u, world);
  if (!world) {
    r.release();
    return px;
  }
  int32_t next = 0;
  EXPECT_EQ(1, M3G_Object3D_animate(world, t, &next));
  // The active camera's aspect ratio follows the surface, as applications set it.
  M3GHandle g = 0;
  EXPECT_EQ(1, M3G_Graphics3D_getInstance(&g));
  EXPECT_EQ(1, M3G_Graphics3D_setTargetOptions(g, 1, 0));
  EXPECT_EQ(1, M3G_Graphics3D_bindSurface(g, kW, kH, kW, px.data(), 0, 0, kW, kH));
  EXPECT_EQ(1, M3G_Graphics3D_renderWorld(g, world));
  EXPECT_EQ(1, M3G_Graphics3D_bindImage(g, 0));
  M3G_Object3D_release(g);
  r.release();
  return px;
}

}  // namespace

TEST_F(SceneRender, SuiteScenesRenderLikeTheirGoldens) {
  const char* dump = std::getenv("ZELK_M3G_WRITE_GOLDENS");
  for (const char* name : {"swerve", "pogoroo", "skaterboy"}) {
    SCOPED_TRACE(name);
    std::vector<uint16_t> px = renderFile(std::string(name) + ".m3g", 500);
    if (dump) {
      Bytes png = toPng(px, kW, kH);
      std::ofstream(std::string(dump) + "/" + name + ".png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      continue;
    }
    Bytes golden = readBytes(std::string(ZELK_M3G_GOLDENS) + "/" + name + ".png");
    M3GHandle img = 0;
    ASSERT_EQ(1, M3GNative_decodePng(static_cast<int32_t>(golden.size()), golden.data(), &img));
    int32_t w = 0, h = 0;
    M3G_Image2D_getWidth(img, &w);
    M3G_Image2D_getHeight(img, &h);
    ASSERT_EQ(kW, w);
    ASSERT_EQ(kH, h);
    uint16_t* plane = nullptr;
    ASSERT_EQ(1, M3G_Image2D_getColorPlane(img, &plane));
    // Frames agree pixel for pixel except where float rounding differs between builds moves
    // an edge or a lighting value by a step: at most 1% of the pixels may differ.
    int differ = 0, nonBlack = 0;
    for (size_t i = 0; i < px.size(); i++) {
      differ += px[i] != plane[i];
      nonBlack += px[i] != 0;
    }
    EXPECT_LE(differ, kW * kH / 100);
    EXPECT_GT(nonBlack, kW * kH / 10);  // the scene drew something
    M3G_Object3D_release(img);
  }
}
