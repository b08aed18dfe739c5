// The Graphics, Font and Image natives without the VM: the Java fields they read come in a
// GraphicsFields record filled by the binding, Java arrays as data and length (null arrays
// flagged), and exceptions go through the seam of lcduiVm.h. Each native checks its
// arguments in order, applies the translation and hands the work to the primitives, the
// text layer or the decoders. Results: true done; false an exception was thrown (nothing
// drawn).
#pragma once

#include <cstdint>

#include "defaultLCDUI.h"

// The fields of a Graphics (and of its Font) that the drawing natives use.
struct GraphicsFields {
  int32_t translateX, translateY;
  int32_t clip[4];          // x1, y1, x2, y2 in buffer coordinates
  int32_t alpha;            // Graphics.alpha
  uint16_t colour565;       // Graphics.colour565
  int32_t strokeStyle;      // 0 SOLID, 1 DOTTED
  int32_t face, style, size;  // Graphics.font
  ImageBuffer* surface;     // buffer of Graphics.target, null when it has none
  bool screen;              // Graphics.screenFlag: an area that cannot be copied
  bool noTarget;            // drawing for the screen: the dirty rectangle grows
};

// A Java array as the natives see it.
template <class T>
struct JavaArray {
  const T* data;   // null for a null reference
  int32_t length;
};

// The Image a new picture is made for, with the creator's callbacks.
struct ImageTarget {
  JRef* imageRef;   // registered variable holding the Image
  uint8_t* (*allocJavaArray)(JRef image, int32_t size, int isMask);
  void (*releaseMask)(ImageDecoderSink* s);
  uint8_t* existingMask;    // Image.mask set by the caller before the native, or null
  int32_t existingMaskLength;
};

bool Graphics_drawLine(GraphicsFields* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool Graphics_fillRect(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h);
bool Graphics_drawRect(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h);
bool Graphics_drawRoundRect(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t arcW, int32_t arcH);
bool Graphics_fillRoundRect(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t arcW, int32_t arcH);
bool Graphics_fillArc(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h,
                      int32_t start, int32_t arc);
bool Graphics_drawArc(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h,
                      int32_t start, int32_t arc);
bool Graphics_drawString(GraphicsFields* g, JavaArray<uint16_t> text, int32_t x, int32_t y,
                         int32_t anchor);
bool Graphics_drawSubstring(GraphicsFields* g, JavaArray<uint16_t> text, int32_t offset,
                            int32_t length, int32_t x, int32_t y, int32_t anchor);
bool Graphics_drawChar(GraphicsFields* g, uint16_t ch, int32_t x, int32_t y, int32_t anchor);
bool Graphics_drawChars(GraphicsFields* g, JavaArray<uint16_t> chars, int32_t offset,
                        int32_t length, int32_t x, int32_t y, int32_t anchor);
// image null: a null Image.
bool Graphics_drawImage(GraphicsFields* g, const ImageBuffer* image, const uint8_t* mask,
                        int32_t x, int32_t y, int32_t anchor);
bool Graphics_drawRegion(GraphicsFields* g, const ImageBuffer* image, const uint8_t* mask,
                         int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t transform,
                         int32_t x, int32_t y, int32_t anchor);
// Draws image at (0, 0): whole, or only the box drawn on it since the last call (all of it
// the first time); the box is emptied and the image's drawing is watched from then on.
bool Graphics_drawChanges(GraphicsFields* g, const ImageBuffer* image, const uint8_t* mask, bool whole);
bool Graphics_copyArea(GraphicsFields* g, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       int32_t x, int32_t y, int32_t anchor);
bool Graphics_fillTriangle(GraphicsFields* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t x3, int32_t y3);
bool Graphics_drawRGB(GraphicsFields* g, JavaArray<int32_t> argb, int32_t offset, int32_t scan,
                      int32_t x, int32_t y, int32_t w, int32_t h, bool processAlpha);
uint32_t Graphics_getDisplayColor(uint32_t rgb);
// DirectGraphics.drawImage: a region of an image under a transform; nothing when the image
// is the Graphics' own target.
bool NokiaGraphics_drawImage(GraphicsFields* g, const ImageBuffer* image, const uint8_t* mask,
                             int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t transform,
                             int32_t x, int32_t y, int32_t anchor);
// The DirectGraphics natives over a Graphics: coordinates translated, then the Nokia core of
// nokiaGraphics.h with its checks; false after throwing.
bool NokiaGraphics_drawPixels(GraphicsFields* g, JavaArray<int16_t> pixels, bool transparency,
                              int32_t offset, int32_t scan, int32_t x, int32_t y, int32_t w,
                              int32_t h, int32_t manipulation, int32_t format);
bool NokiaGraphics_drawTriangle(GraphicsFields* g, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2, int32_t x3, int32_t y3, uint32_t argb, bool fill);
bool NokiaGraphics_drawPolygon(GraphicsFields* g, JavaArray<int32_t> xs, int32_t xOffset,
                               JavaArray<int32_t> ys, int32_t yOffset, int32_t n, uint32_t argb,
                               bool fill);
// Reads a translated rectangle of the Graphics' target; one outside the target (or a
// Graphics without one) is refused with IllegalArgumentException.
bool NokiaGraphics_getPixelsShort(GraphicsFields* g, int16_t* out, int32_t length,
                                  int32_t offset, int32_t scan, int32_t x, int32_t y, int32_t w,
                                  int32_t h, int32_t format);
bool NokiaGraphics_getPixelsInt(GraphicsFields* g, int32_t* out, int32_t length, int32_t offset,
                                int32_t scan, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t format);
// The mask the blits use for an image: its mask bytes when it has a mask that is not a key
// colour, else null.
const uint8_t* LCDUI_imageMaskOf(const ImageBuffer* image, const uint8_t* maskBytes);

// Font natives: the advance sum in *width.
bool Font_charWidth(int32_t face, int32_t style, int32_t size, uint16_t ch, int32_t* width);
bool Font_charsWidth(int32_t face, int32_t style, int32_t size, JavaArray<uint16_t> chars,
                     int32_t offset, int32_t length, int32_t* width);
bool Font_stringWidth(int32_t face, int32_t style, int32_t size, JavaArray<uint16_t> text,
                      int32_t* width);
bool Font_substringWidth(int32_t face, int32_t style, int32_t size, JavaArray<uint16_t> text,
                         int32_t offset, int32_t length, int32_t* width);
// Font.baseline and Font.height of a new Font.
void LCDUI_fontInit(int32_t face, int32_t style, int32_t size, int32_t* baseline,
                    int32_t* height);

bool Image_getRGB(const ImageBuffer* image, const uint8_t* mask, JavaArray<int32_t> argb,
                  int32_t offset, int32_t scan, int32_t x, int32_t y, int32_t w, int32_t h);

// Image creation; the new Image's size goes to *width and *height on success.
bool LCDUI_createMutableImage(const ImageTarget& t, int32_t w, int32_t h);
bool LCDUI_createRGBImage(const ImageTarget& t, JavaArray<int32_t> argb, int32_t w, int32_t h,
                          bool processAlpha);
bool LCDUI_createImageCopy(const ImageTarget& t, const ImageBuffer* source, int32_t w,
                           int32_t h);
bool LCDUI_createTransformedImage(const ImageTarget& t, const ImageBuffer* source,
                                  const uint8_t* sourceMask, int32_t x, int32_t y, int32_t w,
                                  int32_t h, int32_t transform, int32_t newW, int32_t newH);
// Decodes length bytes from offset of data. decoded: false when the decoder ended quietly
// (the image's size then stays unset).
bool LCDUI_decodeImage(const ImageTarget& t, JavaArray<uint8_t> data, int32_t offset,
                       int32_t length, bool* decoded, int32_t* width, int32_t* height);
