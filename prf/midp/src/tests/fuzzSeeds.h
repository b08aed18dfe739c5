// Shared by the decoder fuzz targets: half of the inputs are taken as edits of small valid
// fixtures (byte changes and a cut), so that short fuzzing runs reach deep into the
// decoders instead of stopping at the signature.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fakeVm.h"
#include "imageDecoders.h"

// Input bytes as they are, or as edits of one of the seeds.
inline std::vector<uint8_t> fuzzInput(const uint8_t* data, size_t size,
                                      const std::vector<std::vector<uint8_t>>& seeds) {
  if (size < 3 || data[0] < 128 || seeds.empty()) return std::vector<uint8_t>(data, data + size);
  std::vector<uint8_t> v = seeds[data[1] % seeds.size()];
  size_t cut = v.size() - (data[2] % 4 == 0 ? data[2] % v.size() : 0);
  for (size_t i = 3; i + 2 < size; i += 3) {
    size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % v.size();
    v[at] = static_cast<uint8_t>(v[at] ^ data[i + 2]);
  }
  v.resize(cut);
  return v;
}

// One fuzz input through a decoder that fills a sink: the sink and image are released and
// the fake VM reset whatever the decoder returned.
inline void fuzzDecoder(int (*decode)(const uint8_t*, int32_t, ImageDecoderSink*),
                        const uint8_t* data, size_t size,
                        const std::vector<std::vector<uint8_t>>& seeds) {
  std::vector<uint8_t> in = fuzzInput(data, size, seeds);
  FakeImage* image = fakeVm_newImage();
  ImageDecoderSink* sink = fakeVm_newSink(&image, 0);
  decode(in.data(), static_cast<int32_t>(in.size()), sink);
  sink->release(sink);
  fakeVm_freeImage(image);
  fakeVm_reset();
}
