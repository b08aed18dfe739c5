// libFuzzer target: bytes through the JPEG decoder, raw or as edits of valid images.
#include <cstddef>
#include <cstdint>

#include "fakeVm.h"
#include "fuzzSeeds.h"
#include "defaultLCDUI.h"
#include "imageDecoders.h"
#include "testImages.h"

namespace {
// Small baseline and progressive JPEGs.
std::vector<std::vector<uint8_t>> seeds() {
  std::vector<uint8_t> rgb(20 * 18 * 3);
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = static_cast<uint8_t>(i * 13);
  return {makeJpeg(20, 18, rgb, false, 75), makeJpeg(20, 18, rgb, true, 75)};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::vector<uint8_t>> kSeeds = seeds();
  fuzzDecoder(JPEG_decode, data, size, kSeeds);
  return 0;
}
