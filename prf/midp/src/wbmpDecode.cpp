// The WBMP decoder: type 0 (monochrome, uncompressed) with multi-byte header integers.
#include <cstdlib>

#include "defaultLCDUI.h"
#include "imageDecoders.h"

namespace {

// Throws a code; returns -1 for the caller to pass on.
int fail(int code) {
  LCDUI_vmThrow(code);
  return -1;
}

// Reads a multi-byte integer (7 bits per byte, most significant group first); false when
// the data ends inside it or it passes 31 bits.
bool readMultiByte(const uint8_t* data, int64_t length, int64_t* pos, int64_t* value) {
  int64_t v = 0;
  for (;;) {
    if (*pos >= length) return false;
    uint8_t b = data[(*pos)++];
    v = v << 7 | (b & 0x7F);
    if (v > 0x7FFFFFFF) return false;
    if ((b & 0x80) == 0) break;
  }
  *value = v;
  return true;
}

}  // namespace

int WBMP_decode(const uint8_t* data, int32_t length, ImageDecoderSink* sink) {
  static const uint32_t kPalette[2] = {0x000000, 0xFFFFFF};
  sink->setPalette(sink, kPalette, 2);
  int64_t pos = 0, type, width, height;
  if (!readMultiByte(data, length, &pos, &type) || type != 0 || pos >= length ||
      data[pos++] != 0 || !readMultiByte(data, length, &pos, &width) ||
      !readMultiByte(data, length, &pos, &height)) {
    return fail(kIllegalArgument);
  }
  if (width > kMaxImageWidth || height > kMaxImageHeight) return fail(kOutOfMemory);
  if (LCDUI_sinkAllocRecord(sink) < 0) return -1;
  int r = sink->allocImageBuffer(sink, static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (r <= 0) return r < 0 ? -1 : fail(kOutOfMemory);
  int64_t rowBytes = (width + 7) >> 3;
  if (rowBytes * height > length - pos) return fail(kIllegalArgument);
  auto* row = static_cast<uint8_t*>(malloc(static_cast<size_t>(width) + 1));
  if (row != nullptr) {
    for (int64_t y = 0; y < height; y++) {
      const uint8_t* in = data + pos + y * rowBytes;
      for (int64_t x = 0; x < width; x++) row[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
      sink->writeRow(sink, static_cast<int32_t>(y), row, nullptr, 0);
    }
    free(row);
  }
  sink->finish(sink);
  return 1;
}
