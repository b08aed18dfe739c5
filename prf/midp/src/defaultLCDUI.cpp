// Image memory and the ImageDecoderSink: allocation of image surfaces under the budget of
// "com.zelk.imagebufferlimit", and the callbacks through which decoders, copies and RGB
// arrays fill an ImageBuffer and its alpha mask.
#include <cstdlib>
#include <cstring>

#include "defaultLCDUI.h"
#include "displayPort.h"

namespace {
int64_t g_imageMemoryUsed = 0;
int64_t g_imageMemoryLimit = 0;
bool g_imageMemoryLimitRead = false;

constexpr int kPaletteSize = 256;

// Reads the budget property once, at the first allocation.
void readLimitOnce() {
  if (g_imageMemoryLimitRead) return;
  g_imageMemoryLimitRead = true;
  const char* text = LCDUI_vmProperty("com.zelk.imagebufferlimit");
  if (text == nullptr) text = "2M";
  LCDUI_parseMemoryLimit(text, &g_imageMemoryLimit);
}

// True when bytes more fit the budget.
bool fitsBudget(int64_t bytes) {
  return g_imageMemoryLimit == 0 || g_imageMemoryUsed + bytes <= g_imageMemoryLimit;
}

// Remembers and returns the sink's buffer.
ImageBuffer* bufferOf(ImageDecoderSink* s) {
  s->current = s->buffer;
  return s->buffer;
}

// RGB565 of the palette entry for one index; transparent entries give the key colour.
uint16_t paletteColour(const ImageDecoderSink* s, const ImageBuffer* b, uint8_t index) {
  uint32_t e = s->palette[index];
  if ((e & 0xFF000000u) != 0) return static_cast<uint16_t>(b->keyColour);
  return OPL_ui_rgb888To565(e);
}

// Classifies a mask: partial values without any 0 set bit 2; all 255 drops the mask.
void classifyMask(ImageDecoderSink* s, ImageBuffer* b, bool anyZero, bool anyPartial) {
  if (!anyZero && !anyPartial) {
    b->flags &= ~(kImageHasMask | kImagePartialMask);
    s->releaseMask(s);
    s->maskBytes = nullptr;
    s->maskLength = 0;
    return;
  }
  if (anyPartial) {
    b->flags |= kImagePartialMask;
  } else {
    b->flags &= ~kImagePartialMask;
  }
}

// setPalette: copies n entries into the sink's 256-entry palette.
void sinkSetPalette(ImageDecoderSink* s, const uint32_t* entries, int32_t n) {
  if (s->palette == nullptr) {
    s->palette = static_cast<uint32_t*>(malloc(kPaletteSize * sizeof(uint32_t)));
    if (s->palette == nullptr) return;
  }
  // Indexes beyond the palette read opaque black rather than stray memory.
  memset(s->palette, 0, kPaletteSize * sizeof(uint32_t));
  if (n > kPaletteSize) n = kPaletteSize;
  if (n > 0) memcpy(s->palette, entries, static_cast<size_t>(n) * sizeof(uint32_t));
}

// bufferRecordSize: bytes of the ImageBuffer record.
int32_t sinkBufferRecordSize(ImageDecoderSink*) { return sizeof(ImageBuffer); }

// allocImageBuffer: checks size and budget, makes the surface, counts its bytes.
int sinkAllocImageBuffer(ImageDecoderSink* s, int32_t width, int32_t height) {
  if (width < 0 || height < 0) {
    LCDUI_vmThrow(kIllegalArgument);
    return -1;
  }
  if (width > kMaxImageWidth || height > kMaxImageHeight) {
    LCDUI_vmThrow(kOutOfMemory);
    return -1;
  }
  readLimitOnce();
  int64_t bytes = static_cast<int64_t>((width * 2 + 3) & ~3) * height;
  if (!fitsBudget(bytes)) {
    LCDUI_vmCollect(0);
    if (!fitsBudget(bytes)) LCDUI_vmCollect(1);
    if (!fitsBudget(bytes)) {
      LCDUI_vmThrow(kOutOfMemory);
      return -1;
    }
  }
  ImageBuffer* b = bufferOf(s);
  if (b == nullptr) return 0;
  b->width = static_cast<uint16_t>(width);
  b->height = static_cast<uint16_t>(height);
  b->flags = s->mutable_ ? kImageMutable : 0;
  b->keyColour = 0;
  OPL_ui_createSurfaceBitmap(b);
  if (b->bitmap == 0) {
    LCDUI_vmThrow(kOutOfMemory);
    return -1;
  }
  if (s->mutable_) {
    static const int32_t kWhole[4] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    DrawContext c;
    LCDUI_initContext(&c, b, kWhole, OPL_ui_rgb888To565(0xFFFFFF), 255, 0, false);
    LCDUI_fillRect(&c, 0, 0, width, height);
  }
  g_imageMemoryUsed += bytes;
  return 1;
}

// writeRow: mask bytes, then the row from RGB, palette indices or RGB332.
void sinkWriteRow(ImageDecoderSink* s, int32_t row, const uint8_t* data, const uint8_t* maskRow,
                  int rgb) {
  ImageBuffer* b = bufferOf(s);
  if (s->mutable_ || b == nullptr || row < 0 || row >= b->height) return;
  int32_t w = b->width;
  if (maskRow != nullptr && s->maskBytes != nullptr &&
      static_cast<int64_t>(row + 1) * w <= s->maskLength) {
    b->flags |= kImageHasMask;
    memcpy(s->maskBytes + static_cast<size_t>(row) * w, maskRow, static_cast<size_t>(w));
  }
  uint16_t* out = LCDUI_row(b, row);
  if (rgb) {
    for (int32_t i = 0; i < w; i++, data += 3) {
      out[i] = OPL_ui_rgb888To565(static_cast<uint32_t>(data[0]) << 16 | data[1] << 8 | data[2]);
    }
  } else if (s->palette != nullptr) {
    for (int32_t i = 0; i < w; i++) out[i] = paletteColour(s, b, data[i]);
  } else {
    for (int32_t i = 0; i < w; i++) {
      uint32_t v = data[i];
      out[i] = OPL_ui_rgb888To565((v & 0xE0) << 16 | (v & 0x1C) << 11 | (v & 0x03) << 6);
    }
  }
}

// writePaletteRow: a row of palette indices without mask.
void sinkWritePaletteRow(ImageDecoderSink* s, int32_t row, const uint8_t* data) {
  sinkWriteRow(s, row, data, nullptr, 0);
}

// copyFrom: the common rows and columns of another buffer, with its transparency.
void sinkCopyFrom(ImageDecoderSink* s, const ImageBuffer* src) {
  ImageBuffer* b = bufferOf(s);
  if (b == nullptr || src == nullptr || src->pixels == nullptr) return;
  int32_t rows = b->height < src->height ? b->height : src->height;
  int32_t cols = b->width < src->width ? b->width : src->width;
  if (b->stride == src->stride && b->stride > 0) {
    memmove(b->pixels, src->pixels, static_cast<size_t>(b->stride) * rows);
  } else {
    for (int32_t y = 0; y < rows; y++) {
      memmove(LCDUI_row(b, y), LCDUI_row(src, y), static_cast<size_t>(cols) * 2);
    }
  }
  if (src->flags & kImageHasMask) {
    b->flags |= kImageHasMask | (src->flags & kImagePartialMask);
    if (src->flags & kImageKeyColour) {
      b->keyColour = src->keyColour;
      b->flags |= kImageKeyColour;
    }
  }
}

// copyRegion: a transformed region of another buffer and its mask.
void sinkCopyRegion(ImageDecoderSink* s, const ImageBuffer* src, const uint8_t* srcMask,
                    int32_t x, int32_t y, int32_t w, int32_t h, int transform) {
  ImageBuffer* b = bufferOf(s);
  if (b == nullptr) return;
  uint8_t* mask = s->maskBytes;
  if (mask != nullptr && s->maskLength < static_cast<int64_t>(b->width) * b->height) {
    mask = nullptr;
  }
  LCDUI_copyRegion(b, mask, src, srcMask, x, y, w, h, transform);
}

// writeARGB: ARGB ints to pixels and, with alpha, to the mask, then classifies it.
void sinkWriteARGB(ImageDecoderSink* s, const int32_t* argb, int32_t width, int32_t height,
                   int processAlpha) {
  ImageBuffer* b = bufferOf(s);
  if (b == nullptr) return;
  if (width > b->width) width = b->width;
  if (height > b->height) height = b->height;
  bool useMask = processAlpha && s->maskBytes != nullptr &&
                 s->maskLength >= static_cast<int64_t>(width) * height;
  bool anyZero = false, anyPartial = false;
  for (int32_t y = 0; y < height; y++) {
    uint16_t* out = LCDUI_row(b, y);
    for (int32_t x = 0; x < width; x++) {
      uint32_t v = static_cast<uint32_t>(argb[static_cast<size_t>(y) * width + x]);
      if (useMask) {
        uint8_t a = static_cast<uint8_t>(v >> 24);
        s->maskBytes[static_cast<size_t>(y) * width + x] = a;
        anyZero |= a == 0;
        anyPartial |= a != 0 && a != 255;
      }
      out[x] = OPL_ui_rgb888To565(v);
    }
  }
  if (useMask) {
    b->flags |= kImageHasMask;
    classifyMask(s, b, anyZero, anyPartial);
  } else {
    b->flags &= ~kImageHasMask;
  }
}

// release: frees the palette copy and the sink.
void sinkRelease(ImageDecoderSink* s) {
  free(s->palette);
  free(s);
}

// getSize: the buffer's width and height.
void sinkGetSize(ImageDecoderSink* s, int32_t* width, int32_t* height) {
  ImageBuffer* b = bufferOf(s);
  *width = b ? b->width : 0;
  *height = b ? b->height : 0;
}

// setTransparentColour: the key colour, and the palette entry made transparent.
uint32_t sinkSetTransparentColour(ImageDecoderSink* s, uint32_t rgb, int32_t index) {
  ImageBuffer* b = bufferOf(s);
  if (b == nullptr) return 0;
  b->flags |= kImageHasMask | kImageKeyColour;
  b->keyColour = OPL_ui_rgb888To565(rgb);
  if (index >= 0 && index < kPaletteSize && s->palette != nullptr) {
    s->palette[index] |= 0xFF000000u;
  }
  return b->keyColour;
}

// finish: classifies the mask of an image with alpha.
void sinkFinish(ImageDecoderSink* s) {
  ImageBuffer* b = bufferOf(s);
  if (b == nullptr) return;
  if ((b->flags & kImageHasMask) == 0 || (b->flags & kImageKeyColour) != 0) return;
  int64_t n = static_cast<int64_t>(b->width) * b->height;
  if (s->maskBytes == nullptr || s->maskLength < n) return;
  bool anyZero = false, anyPartial = false;
  for (int64_t i = 0; i < n; i++) {
    uint8_t a = s->maskBytes[i];
    anyZero |= a == 0;
    anyPartial |= a != 0 && a != 255;
  }
  classifyMask(s, b, anyZero, anyPartial);
}
}  // namespace

bool LCDUI_parseMemoryLimit(const char* text, int64_t* limit) {
  if (text == nullptr || *text == 0) return false;
  int64_t v = 0;
  const char* p = text;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    if (v > 0x7FFFFFFF) return false;
    p++;
  }
  int64_t scale;
  if (*p == 0) {
    scale = 1;
  } else if ((*p == 'K' || *p == 'k') && p[1] == 0) {
    scale = 1024;
  } else if ((*p == 'M' || *p == 'm') && p[1] == 0) {
    scale = 1048576;
  } else {
    return false;
  }
  if (v * scale > 0x7FFFFFFF) return false;
  *limit = v * scale;
  return true;
}

ImageDecoderSink* LCDUI_newDecoderSink(int mutableFlag,
                                       uint8_t* (*allocJavaArray)(JRef, int32_t, int),
                                       void (*releaseMask)(ImageDecoderSink*), JRef* imageRef) {
  auto* s = static_cast<ImageDecoderSink*>(calloc(1, sizeof(ImageDecoderSink)));
  if (s == nullptr) return nullptr;
  s->rowDepth = 8;
  s->context = s;
  s->imageRef = imageRef;
  s->setPalette = sinkSetPalette;
  s->bufferRecordSize = sinkBufferRecordSize;
  s->allocImageBuffer = sinkAllocImageBuffer;
  s->writeRow = sinkWriteRow;
  s->writePaletteRow = sinkWritePaletteRow;
  s->copyFrom = sinkCopyFrom;
  s->releaseMask = releaseMask;
  s->copyRegion = sinkCopyRegion;
  s->writeARGB = sinkWriteARGB;
  s->release = sinkRelease;
  s->getSize = sinkGetSize;
  s->allocJavaArray = allocJavaArray;
  s->setTransparentColour = sinkSetTransparentColour;
  s->finish = sinkFinish;
  s->mutable_ = mutableFlag ? 1 : 0;
  return s;
}

void LCDUI_releaseImageBuffer(ImageBuffer* b) {
  if (b == nullptr || b->bitmap == 0) return;
  g_imageMemoryUsed -= static_cast<int64_t>(b->stride) * b->height;
  OPL_ui_deleteSurfaceBitmap(b);
}

int64_t LCDUI_imageMemoryUsed() { return g_imageMemoryUsed; }

void LCDUI_resetImageMemory() {
  g_imageMemoryUsed = 0;
  g_imageMemoryLimit = 0;
  g_imageMemoryLimitRead = false;
}
