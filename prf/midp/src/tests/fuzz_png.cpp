// libFuzzer target: arbitrary bytes through the PNG decoder.
#include <cstddef>
#include <cstdint>

#include "fakeVm.h"
#include "imageDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Most inputs get the signature so that the chunks are reached.
  uint8_t* buf = new uint8_t[size + 8];
  for (int i = 0; i < 8; i++) buf[i] = kSignature[i];
  for (size_t i = 0; i < size; i++) buf[8 + i] = data[i];
  FakeImage* image = nullptr;
  fakeVm_decode(buf, static_cast<int32_t>(size + 8), &image);
  fakeVm_freeImage(image);
  fakeVm_reset();
  delete[] buf;
  return 0;
}
