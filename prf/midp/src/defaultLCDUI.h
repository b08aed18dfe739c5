// Image surfaces (their record and the decoder sink: imageSink.h) and the RGB565 drawing
// primitives behind javax.microedition.lcdui.Graphics and Image. Plain C++ over plain
// records; the VM is reached only through lcduiVm.h and the sink's creator-supplied callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imageSink.h"
#include "lcduiDrawnParts.h"
#include "lcduiVm.h"

// ---------------------------------------------------------------------------------------
// Sinks and buffers as this layer makes and accounts for them.

// Allocates and fills a sink; null when out of memory (callers throw 18).
ImageDecoderSink* LCDUI_newDecoderSink(int mutableFlag,
                                       uint8_t* (*allocJavaArray)(JRef, int32_t, int),
                                       void (*releaseMask)(ImageDecoderSink*), JRef* imageRef);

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

// Dirty boxes, one per image drawn for the screen: the inclusive box of the image's pixels
// drawn since the box was last taken, so that a flush copies only what changed.
// Grows the image's box (an image new to the tracking counts as wholly dirty).
void LCDUI_addDirtyRect(const ImageBuffer* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Marks all of the image dirty (pixels written without the drawing primitives).
void LCDUI_addWholeDirty(const ImageBuffer* b);
// What a flush of the image must copy.
enum class DirtyState {
  kUnknown,  // the image is not tracked: all of it
  kClean,    // nothing was drawn since the last take
  kBox,      // the box given, which is emptied
};
DirtyState LCDUI_takeDirtyRect(const ImageBuffer* b, int32_t box[4]);
// As LCDUI_takeDirtyRect, but an image not watched yet is watched from now on (clean, as it
// is taken whole this time: kUnknown says so), so that whatever draws on it grows its box.
DirtyState LCDUI_takeDrawnBox(const ImageBuffer* b, int32_t box[4]);
// As LCDUI_takeDrawnBox, with the places drawn within the box as a few boxes apart (one, the
// box, when all of the image is taken; none when it is clean).
DirtyState LCDUI_takeDrawnParts(const ImageBuffer* b, int32_t box[4], DrawnParts* parts);
// True while the image's drawing is watched (it has a box, drawn for the screen or taken).
bool LCDUI_isDrawingWatched(const ImageBuffer* b);
// A box taken and not copied after all goes back into the image's box, if it is still watched.
void LCDUI_giveBackDirtyRect(const ImageBuffer* b, const int32_t box[4]);
// Drops the tracking of the pixels at this address (they are made or freed).
void LCDUI_forgetDirty(const uint16_t* pixels);

// The frame flushed from a buffer that the window copies later (held back by the 40 ms rule),
// one at a time, in place of any before it. It stays in the buffer until the first drawing
// into the buffer, which first keeps the box aside (LCDUI_beforeDrawing).
void LCDUI_holdFrame(const ImageBuffer* b, const int32_t box[4]);
// Where the frame waiting lies now: the buffer's pixels, or those kept aside (the same
// stride and offsets), and its inclusive box.
struct HeldFrame {
  const uint16_t* pixels;
  int32_t stride, width, height;
  int32_t box[4];
};
// The frame waiting; false when none.
bool LCDUI_heldFrame(HeldFrame* out);
// Forgets the frame waiting (copied, or covered by a later copy).
void LCDUI_dropHeldFrame();
// Every writer of an image's pixels calls this first: a frame waiting in them is kept aside.
void LCDUI_beforeDrawing(const ImageBuffer* b);
// The pixels at this address are made or freed: a frame still in them is gone.
void LCDUI_forgetHeldFrame(const uint16_t* pixels);

// Sine of integer degrees times 65536 from the 90-entry table.
int32_t LCDUI_sin(int32_t degrees);
