// libFuzzer target: bytes through the PNG decoder, raw or as edits of valid PNGs.
#include <cstddef>
#include <cstdint>

#include "fakeVm.h"
#include "fuzzSeeds.h"
#include "defaultLCDUI.h"
#include "imageDecoders.h"
#include "testImages.h"

namespace {
// Small PNGs of several colour types, depths and interlacing.
std::vector<std::vector<uint8_t>> seeds() {
  std::vector<std::vector<uint8_t>> out;
  const int kinds[][3] = {{0, 1, 0}, {0, 16, 1}, {2, 8, 1}, {3, 4, 0}, {4, 8, 1}, {6, 16, 0}};
  for (const auto& k : kinds) {
    PngFixture s;
    s.width = 5;
    s.height = 4;
    s.colourType = k[0];
    s.depth = k[1];
    s.interlace = k[2];
    s.idatChunks = 2;
    if (s.colourType == 3) {
      s.palette = {0xFF0000, 0x00FF00, 0x0000FF};
      s.trns = {0, 128};
    }
    out.push_back(makePng(s, [](int32_t x, int32_t y, int c) { return static_cast<uint32_t>(x + y + c) & 1; }));
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::vector<uint8_t>> kSeeds = seeds();
  std::vector<uint8_t> in = fuzzInput(data, size, kSeeds);
  FakeImage* image = nullptr;
  fakeVm_decode(in.data(), static_cast<int32_t>(in.size()), &image);
  fakeVm_freeImage(image);
  fakeVm_reset();
  return 0;
}
