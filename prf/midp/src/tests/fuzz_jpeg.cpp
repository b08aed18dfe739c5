// libFuzzer target: arbitrary bytes through the JPEG decoder.
#include <cstddef>
#include <cstdint>

#include "fakeVm.h"
#include "imageDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeImage* image = fakeVm_newImage();
  ImageDecoderSink* sink = fakeVm_newSink(&image, 0);
  JPEG_decode(data, static_cast<int32_t>(size), sink);
  sink->release(sink);
  fakeVm_freeImage(image);
  fakeVm_reset();
  return 0;
}
