// libFuzzer target: bytes through the GIF decoder, raw or as edits of valid images.
#include <cstddef>
#include <cstdint>

#include "fakeVm.h"
#include "fuzzSeeds.h"
#include "defaultLCDUI.h"
#include "imageDecoders.h"
#include "testImages.h"

namespace {
// Small GIFs: plain, interlaced and transparent with offsets.
std::vector<std::vector<uint8_t>> seeds() {
  std::vector<std::vector<uint8_t>> out;
  for (int k = 0; k < 3; k++) {
    GifFixture s;
    s.screenW = 9;
    s.screenH = 7;
    s.width = k == 2 ? 6 : 9;
    s.height = k == 2 ? 5 : 7;
    s.left = k == 2 ? 2 : 0;
    s.top = k == 2 ? 1 : 0;
    s.interlace = k == 1;
    s.transparent = k == 2 ? 1 : -1;
    s.netscape = k == 0;
    s.palette = {0, 0xFFFFFF, 0xFF0000, 0x00FF00};
    std::vector<uint8_t> idx(static_cast<size_t>(s.width * s.height));
    for (size_t i = 0; i < idx.size(); i++) idx[i] = static_cast<uint8_t>((i * 7 / 3) & 3);
    out.push_back(makeGif(s, idx));
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::vector<uint8_t>> kSeeds = seeds();
  fuzzDecoder(GIF_decode, data, size, kSeeds);
  return 0;
}
