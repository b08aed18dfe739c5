// Argument rules of the Graphics, Font and Image natives, and the choice of image decoder.
#include "lcduiNatives.h"

#include <cstring>

#include "defaultLCDUI.h"
#include "imageDecoders.h"

namespace {
// Validates drawing arguments and routes image bytes to a decoder. The range and region checks
// hand back an exception code and raise nothing themselves, whereas decoding throws on
// unrecognised bytes. No state is kept between calls.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Number of set bits.
int bits(int v) {
  int n = 0;
  // Each pass clears the lowest set bit, so 0x14 takes two passes.
  for (; v; v &= v - 1) n++;
  return n;
}
}  // namespace

bool LCDUI_checkAnchor(int anchor, int forbidden) {
  if (anchor == 0) return true;
  if (anchor < 0 || anchor >= 128 || (anchor & forbidden) != 0) return false;
  // Exactly one horizontal bit (1, 4, 8) and one vertical bit (2, 16, 32, 64): 20 passes as 4 plus
  // 16.
  return bits(anchor & 0x0D) == 1 && bits(anchor & 0x72) == 1;
}

void LCDUI_normaliseArc(int32_t* start, int32_t* arc) {
  // 64 bits let the most negative arc be negated; it is then clamped to 0x7FFFFFFF.
  int64_t s = *start, a = *arc;
  if (a < 0) {
    // Start 10 with arc -30 becomes start 340, arc 30.
    s += a;
    a = -a;
  }
  *start = static_cast<int32_t>(((s % 360) + 360) % 360);
  *arc = static_cast<int32_t>(a > 0x7FFFFFFF ? 0x7FFFFFFF : a);
}

int LCDUI_checkRange(int64_t total, int32_t offset, int32_t length, int outOfRange) {
  // An empty range at offset == total passes.
  if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > total) return outOfRange;
  return kNoException;
}

int LCDUI_checkRegion(bool sourceIsTarget, int32_t x, int32_t y, int32_t w, int32_t h,
                      int transform, int anchor, int32_t sourceW, int32_t sourceH) {
  if (sourceIsTarget || x < 0 || y < 0 || w < 0 || h < 0 || transform < 0 || transform >= 8 ||
      !LCDUI_checkAnchor(anchor, kBaseline) || static_cast<int64_t>(x) + w > sourceW ||
      static_cast<int64_t>(y) + h > sourceH) {
    return kIllegalArgument;
  }
  return kNoException;
}

ImageFormat LCDUI_sniffImage(const uint8_t* data, int32_t length) {
  // Length is tested first, so short data is never read past its end.
  if (length > 8 && memcmp(data, kPngSignature, 8) == 0) return kFormatPng;
  if (length > 3 && memcmp(data, "GIF", 3) == 0) return kFormatGif;
  if (length > 2 && data[0] == 0 && data[1] == 0) return kFormatWbmp;
  if (length > 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return kFormatJpeg;
  return kFormatUnknown;
}

int LCDUI_decodeImageData(const uint8_t* data, int32_t length, ImageDecoderSink* sink) {
  switch (LCDUI_sniffImage(data, length)) {
    case kFormatPng: return PNG_decode(data, length, sink);
    case kFormatGif: return GIF_decode(data, length, sink);
    case kFormatWbmp: return WBMP_decode(data, length, sink);
    case kFormatJpeg: return JPEG_decode(data, length, sink);
    default:
      LCDUI_vmThrow(kIllegalArgument);
      return -1;
  }
}
