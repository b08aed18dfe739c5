// libFuzzer target: bytes through the WBMP decoder, raw or as edits of valid images.
#include <cstddef>
#include <cstdint>

#include "fakeVm.h"
#include "fuzzSeeds.h"
#include "defaultLCDUI.h"
#include "imageDecoders.h"
#include "testImages.h"

namespace {
// Small WBMPs.
std::vector<std::vector<uint8_t>> seeds() {
  std::vector<uint8_t> bits(13 * 3);
  for (size_t i = 0; i < bits.size(); i++) bits[i] = i % 3 == 0;
  return {makeWbmp(13, 3, bits), makeWbmp(200, 1, std::vector<uint8_t>(200, 1))};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::vector<uint8_t>> kSeeds = seeds();
  fuzzDecoder(WBMP_decode, data, size, kSeeds);
  return 0;
}
