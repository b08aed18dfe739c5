// Image surfaces, the decoder sink and the RGB565 drawing primitives behind
// javax.microedition.lcdui.Graphics and Image. Plain C++ over plain records; the VM is
// reached only through lcduiVm.h and the sink's creator-supplied callbacks.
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

// Allocates and fills a sink; null when out of memory (callers throw 18).
ImageDecoderSink* LCDUI_newDecoderSink(int mutableFlag,
                                       uint8_t* (*allocJavaArray)(JRef, int32_t, int),
                                       void (*releaseMask)(ImageDecoderSink*), JRef* imageRef);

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

// Releases a buffer's surface and uncounts its memory; a buffer without surface is left alone.
void LCDUI_releaseImageBuffer(ImageBuffer* b);
// Bytes of pixel rows of all live buffers.
int64_t LCDUI_imageMemoryUsed();
// Forgets the budget and the count (the property is read again at the next allocation).
void LCDUI_resetImageMemory();
// Parses an image budget value ("2M", "512K", "1000"); false leaves *limit as it was.
bool LCDUI_parseMemoryLimit(const char* text, int64_t* limit);

// ---------------------------------------------------------------------------------------
// Drawing context and primitives. Coordinates are already translated; the clip holds
// clipX1 <= x < clipX2, clipY1 <= y < clipY2 and never reaches outside the buffer.

struct DrawContext {
  int32_t clipX1, clipY1, clipX2, clipY2;
  uint16_t colour;     // RGB565
  int32_t alpha;       // 0-255, 255 opaque
  int32_t dotted;      // nonzero: DOTTED stroke
  int32_t dotPhase;    // dot counter of the current stroke
  ImageBuffer* buffer;
  bool trackDirty;     // the Graphics draws to the screen: grow the dirty rectangle
};

enum GraphicsAnchor : int {
  kHCenter = 1, kVCenter = 2, kLeft = 4, kRight = 8, kTop = 16, kBottom = 32, kBaseline = 64,
};

// Builds a context; the clip (x1, y1, x2, y2) is cut to the buffer.
void LCDUI_initContext(DrawContext* c, ImageBuffer* b, const int32_t clip[4], uint16_t colour,
                       int32_t alpha, int32_t strokeStyle, bool trackDirty);

// RGB565 blend of s over d with a 5-bit weight (0 keeps d, 31 nearly s).
inline uint16_t LCDUI_blend(uint16_t d, uint16_t s, uint32_t weight5) {
  uint32_t dd = (d * 0x10001u) & 0x07E0F81Fu;
  uint32_t ss = (s * 0x10001u) & 0x07E0F81Fu;
  uint32_t r = (dd + (((ss - dd) * weight5) >> 5)) & 0x07E0F81Fu;
  return static_cast<uint16_t>(r | r >> 16);
}

void LCDUI_drawLine(DrawContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void LCDUI_drawRect(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h);
void LCDUI_fillRect(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h);
void LCDUI_drawRoundRect(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h,
                         int32_t arcW, int32_t arcH);
void LCDUI_fillRoundRect(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h,
                         int32_t arcW, int32_t arcH);
void LCDUI_drawArc(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                   int32_t arc);
void LCDUI_fillArc(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                   int32_t arc);
void LCDUI_fillTriangle(DrawContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t x3, int32_t y3);
// Fills a polygon of n points translated by (tx, ty); false when the edge list cannot be
// allocated (the caller throws 18).
bool LCDUI_fillPolygon(DrawContext* c, const int32_t* xs, const int32_t* ys, int32_t n,
                       int32_t tx, int32_t ty);
// Horizontal span x1..x2 (inclusive, any order) on row y.
void LCDUI_span(DrawContext* c, int32_t x1, int32_t x2, int32_t y);
// One pixel with the clip test.
void LCDUI_plot(DrawContext* c, int32_t x, int32_t y);

// Blits region (rx, ry, rw, rh) of src under transform 0-7 to the anchor point (x, y).
void LCDUI_drawRegion(DrawContext* c, const ImageBuffer* src, const uint8_t* srcMask,
                      int32_t rx, int32_t ry, int32_t rw, int32_t rh, int transform, int32_t x,
                      int32_t y, int anchor);
// Copies region (x, y, w, h) of src under transform into dst (sized for the result) and its
// mask; carries the mask flag and the key colour.
void LCDUI_copyRegion(ImageBuffer* dst, uint8_t* dstMask, const ImageBuffer* src,
                      const uint8_t* srcMask, int32_t x, int32_t y, int32_t w, int32_t h,
                      int transform);
// ARGB ints into the target; returns kNoException or the code to throw.
int LCDUI_drawRGB(DrawContext* c, const int32_t* argb, int32_t length, int32_t offset,
                  int32_t scan, int32_t x, int32_t y, int32_t w, int32_t h, bool processAlpha);
// Pixels of an image as ARGB ints; returns kNoException or the code to throw.
int LCDUI_getRGB(int32_t* argb, int32_t length, int32_t offset, int32_t scan, int32_t x,
                 int32_t y, int32_t w, int32_t h, const ImageBuffer* b, const uint8_t* mask);
// Moves a region of the target inside it; returns kNoException or the code to throw.
int LCDUI_copyArea(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx,
                   int32_t dy, int anchor);

// Display colour of a Java colour for the current display depth.
uint16_t LCDUI_setColor(uint32_t rgb, int32_t grey, bool isGrey);
// Colour as the display shows it (low bits of each component cleared).
uint32_t LCDUI_getDisplayColor(uint32_t rgb);

// Dirty rectangle: the inclusive box drawn to the screen since it was last taken.
void LCDUI_addDirtyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Returns false when nothing is dirty; else the box, and the box is emptied.
bool LCDUI_takeDirtyRect(int32_t box[4]);

// Sine of integer degrees times 65536 from the 90-entry table.
int32_t LCDUI_sin(int32_t degrees);
