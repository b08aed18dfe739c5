// Shared by the decoder fuzz targets. Their corpora start from real images (taken from the
// suites' JARs at test time) and small valid fixtures built in; an input that begins with the
// tag FE ED is read as edits of one of the fixtures (byte changes and a cut), so that short
// runs reach deep into the decoders even without a corpus. No image format begins with FE ED.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "defaultLCDUI.h"
#include "fakeVm.h"
#include "imageDecoders.h"

// Input bytes as they are, or as edits of one of the seeds.
inline std::vector<uint8_t> fuzzInput(const uint8_t* data, size_t size,
                                      const std::vector<std::vector<uint8_t>>& seeds) {
  if (size < 4 || data[0] != 0xFE || data[1] != 0xED || seeds.empty()) {
    return std::vector<uint8_t>(data, data + size);
  }
  std::vector<uint8_t> v = seeds[data[2] % seeds.size()];
  size_t cut = v.size() - (data[3] % 4 == 0 ? data[3] % v.size() : 0);
  for (size_t i = 4; i + 2 < size; i += 3) {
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
