// The image decoders. Each reads image bytes and fills an Image through its
// ImageDecoderSink. Results: 1 success; 0 decoding ended without an exception (the image's
// size is then left unset); -1 an exception was thrown through LCDUI_vmThrow (17 malformed
// data, 18 out of memory). The data must stay in place for the call: the image native pins
// its array, since the sink's allocations may run the collector. The JPEG decoder lives in
// base/src/graphics/jpeg, the others and the sniffer in the drawing layer (prf/midp/src).
#pragma once

#include <cstdint>

#include "imageSink.h"

int PNG_decode(const uint8_t* data, int32_t length, ImageDecoderSink* sink);
int GIF_decode(const uint8_t* data, int32_t length, ImageDecoderSink* sink);
int WBMP_decode(const uint8_t* data, int32_t length, ImageDecoderSink* sink);
int JPEG_decode(const uint8_t* data, int32_t length, ImageDecoderSink* sink);

enum ImageFormat { kFormatUnknown, kFormatPng, kFormatGif, kFormatWbmp, kFormatJpeg };

// The format of image bytes from their first bytes.
ImageFormat LCDUI_sniffImage(const uint8_t* data, int32_t length);
// Sniffs and decodes into the sink; unknown data throws 17. Same results as the decoders.
int LCDUI_decodeImageData(const uint8_t* data, int32_t length, ImageDecoderSink* sink);
