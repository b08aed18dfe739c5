// The native record behind every Image and the decoder sink through which decoders and copies
// fill one: shared by the JPEG decoder of the runtime core and the drawing layer
// (prf/midp/src), which makes the sinks. Plain C++ over plain records; the VM is reached only
// through lcduiVm.h and the sink's creator-supplied callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lcduiVm.h"

// ---------------------------------------------------------------------------------------
// ImageBuffer: the native record behind every Image, stored inside a Java byte[].

enum ImageBufferFlags : uint16_t {
  kImageMutable = 1,       // made by createImage(width, height)
  kImageHasMask = 2,       // an alpha mask (or a key colour) makes some pixels transparent
  kImagePartialMask = 4,   // the mask holds values other than 0 and 255
  kImageKeyColour = 8,     // transparency is the key colour
};

// Largest surface: width, height and stride must fit their 16-bit fields.
constexpr int32_t kMaxImageWidth = 32766;
constexpr int32_t kMaxImageHeight = 65535;

struct ImageBuffer {
  uintptr_t reserved;   // not used by this layer
  uintptr_t bitmap;     // platform surface handle, 0 when there is none
  uint16_t* pixels;     // first pixel, top row first
  uint16_t stride;      // bytes per row: (width * 2 + 3) & ~3
  uint16_t width;
  uint16_t height;
  uint16_t flags;       // ImageBufferFlags
  uint32_t keyColour;   // RGB565 key colour when kImageKeyColour is set
};
static_assert(sizeof(void*) != 4 || sizeof(ImageBuffer) == 24,
              "the device's ImageBuffer record is 24 bytes");

// Row y of a buffer.
inline uint16_t* LCDUI_row(const ImageBuffer* b, int32_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(b->pixels) +
                                     static_cast<ptrdiff_t>(y) * b->stride);
}

// ---------------------------------------------------------------------------------------
// ImageDecoderSink: the callback table through which decoders and copies fill an image.
// Callbacks that may throw return -1 after LCDUI_vmThrow; 1 is success, 0 a quiet failure.

struct ImageDecoderSink {
  int32_t rowDepth;                 // 8: bits per palette index that writeRow takes
  ImageDecoderSink* context;        // the sink itself
  ImageBuffer* buffer;              // data of Image.buffer
  uint8_t* maskBytes;               // data of Image.mask, or null
  JRef* imageRef;                   // native variable holding the Image (a registered root)
  void (*setPalette)(ImageDecoderSink* s, const uint32_t* entries, int32_t n);
  int32_t (*bufferRecordSize)(ImageDecoderSink* s);
  int (*allocImageBuffer)(ImageDecoderSink* s, int32_t width, int32_t height);
  void (*writeRow)(ImageDecoderSink* s, int32_t row, const uint8_t* data,
                   const uint8_t* maskRow, int rgb);
  void (*writePaletteRow)(ImageDecoderSink* s, int32_t row, const uint8_t* data);
  void (*copyFrom)(ImageDecoderSink* s, const ImageBuffer* source);
  void (*releaseMask)(ImageDecoderSink* s);   // supplied by the creator: clears Image.mask
  void (*copyRegion)(ImageDecoderSink* s, const ImageBuffer* source, const uint8_t* sourceMask,
                     int32_t x, int32_t y, int32_t w, int32_t h, int transform);
  void (*writeARGB)(ImageDecoderSink* s, const int32_t* argb, int32_t width, int32_t height,
                    int processAlpha);
  void (*release)(ImageDecoderSink* s);
  void (*getSize)(ImageDecoderSink* s, int32_t* width, int32_t* height);
  // Supplied by the creator: a new byte[] of size bytes stored in Image.mask (isMask) or
  // Image.buffer; size -1 clears Image.buffer. Returns the array's data (registered with the
  // VM so that it follows the array when the collector moves it), or null after throwing 18.
  uint8_t* (*allocJavaArray)(JRef image, int32_t size, int isMask);
  uint32_t (*setTransparentColour)(ImageDecoderSink* s, uint32_t rgb, int32_t index);
  void (*finish)(ImageDecoderSink* s);
  ImageBuffer* current;             // the buffer last used by a callback
  uint32_t* palette;                // private copy of the palette (256 entries), or null
  int32_t mutable_;                 // 1 for createImage(width, height)
  int32_t maskLength;               // bytes at maskBytes
};

// Allocates the Image's buffer record through the sink; 1, or -1 after throwing 18.
inline int LCDUI_sinkAllocRecord(ImageDecoderSink* s) {
  uint8_t* data = s->allocJavaArray(*s->imageRef, s->bufferRecordSize(s), 0);
  if (data == nullptr) return -1;
  s->buffer = reinterpret_cast<ImageBuffer*>(data);
  return 1;
}

// Allocates the Image's mask of n bytes through the sink; 1, or -1 after throwing 18.
inline int LCDUI_sinkAllocMask(ImageDecoderSink* s, int32_t n) {
  uint8_t* data = s->allocJavaArray(*s->imageRef, n, 1);
  if (data == nullptr) return -1;
  s->maskBytes = data;
  s->maskLength = n;
  return 1;
}
