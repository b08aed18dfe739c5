// The Graphics, Font and Image natives over the primitives, in the order of their checks.
#include "lcduiGraphics.h"

#include "defaultLCDUI.h"
#include "imageDecoders.h"
#include "lcduiFont.h"
#include "lcduiNatives.h"
#include "nokiaGraphics.h"

namespace {

// Throws code and reports that the native stopped.
bool thrown(int code) {
  // Callers return this result directly, so raising the exception and leaving the native are one
  // step and nothing is drawn afterwards.
  LCDUI_vmThrow(code);
  return false;
}

// Adds a translation, saturating at the ends of the int range.
int32_t shift(int32_t v, int32_t t) {
  // The sum is taken in 64 bits and then limited: INT32_MAX shifted by 10 stays INT32_MAX.
  // Wrapping would turn it negative and move the shape to the opposite side.
  int64_t r = static_cast<int64_t>(v) + t;
  return static_cast<int32_t>(r < INT32_MIN ? INT32_MIN : r > INT32_MAX ? INT32_MAX : r);
}

// The drawing context of a Graphics.
DrawContext contextOf(const GraphicsFields* g) {
  DrawContext c;
  // The context is a fresh local value for each call, so a native may change its fields, as the
  // fills do with dotted, without altering the Graphics.
  LCDUI_initContext(&c, g->surface, g->clip, g->colour565, g->alpha, g->strokeStyle, g->noTarget);
  return c;
}

// Draws text of count characters with the Graphics' font.
bool text(GraphicsFields* g, const uint16_t* chars, int32_t count, int32_t x, int32_t y,
          int32_t anchor) {
  // MIDP text cannot be anchored at its vertical centre, so kVCenter is passed here, while the
  // image natives pass kBaseline. The test comes before any drawing, so a bad anchor leaves the
  // surface untouched.
  if (!LCDUI_checkAnchor(anchor, kVCenter)) return thrown(kIllegalArgument);
  DrawContext c = contextOf(g);
  LCDUI_drawText(&c, g->face, g->style, g->size, shift(x, g->translateX), shift(y, g->translateY),
                 anchor, chars, count);
  return true;
}

// A new sink for the target image, or null after throwing 18.
ImageDecoderSink* sinkFor(const ImageTarget& t, int mutableFlag) {
  // The caller owns the returned sink and has to call its release on success and on failure alike.
  ImageDecoderSink* s = LCDUI_newDecoderSink(mutableFlag, t.allocJavaArray, t.releaseMask, t.imageRef);
  if (s == nullptr) {
    LCDUI_vmThrow(kOutOfMemory);
    return nullptr;
  }
  // A mask the target already has is handed to the sink together with its length, so the two
  // fields always change as a pair.
  if (t.existingMask != nullptr) {
    s->maskBytes = t.existingMask;
    s->maskLength = t.existingMaskLength;
  }
  return s;
}

// Allocates the record and the surface of w by h; false after throwing.
bool allocate(ImageDecoderSink* s, int32_t w, int32_t h) {
  // The record comes before the surface, and a failure here ends the work without asking for the
  // surface.
  if (LCDUI_sinkAllocRecord(s) < 0) return false;
  int r = s->allocImageBuffer(s, w, h);
  // Only a zero result is turned into an out-of-memory exception here. A negative one makes the
  // function return false with no throw of its own.
  if (r == 0) LCDUI_vmThrow(kOutOfMemory);
  return r > 0;
}

}  // namespace

bool Graphics_drawLine(GraphicsFields* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawContext c = contextOf(g);
  // Both end points are shifted separately, each saturating on its own. The dotted setting is left
  // as the Graphics has it, since a line follows the stroke style.
  LCDUI_drawLine(&c, shift(x1, g->translateX), shift(y1, g->translateY), shift(x2, g->translateX),
                 shift(y2, g->translateY));
  return true;
}

bool Graphics_fillRect(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h) {
  DrawContext c = contextOf(g);
  // Fills ignore the stroke style, so dotted is cleared in the local context; otherwise a Graphics
  // set to dotted strokes would carry that setting into the fill.
  c.dotted = 0;
  // Only positions are translated; width and height are passed as given.
  LCDUI_fillRect(&c, shift(x, g->translateX), shift(y, g->translateY), w, h);
  return true;
}

bool Graphics_drawRect(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h) {
  DrawContext c = contextOf(g);
  LCDUI_drawRect(&c, shift(x, g->translateX), shift(y, g->translateY), w, h);
  return true;
}

bool Graphics_drawRoundRect(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t arcW, int32_t arcH) {
  // Too small for corners, so a plain rectangle is drawn. The untranslated x and y are passed on
  // because Graphics_drawRect adds the translation itself; shifting here too would apply it twice.
  if (w < 2 || h < 2) return Graphics_drawRect(g, x, y, w, h);
  DrawContext c = contextOf(g);
  LCDUI_drawRoundRect(&c, shift(x, g->translateX), shift(y, g->translateY), w, h, arcW, arcH);
  return true;
}

bool Graphics_fillRoundRect(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t arcW, int32_t arcH) {
  // The limit is 3 here against 2 for the outline: a 2 by 10 box is filled as a plain rectangle,
  // while its outline still goes through the round path.
  if (w < 3 || h < 3) return Graphics_fillRect(g, x, y, w, h);
  DrawContext c = contextOf(g);
  c.dotted = 0;
  LCDUI_fillRoundRect(&c, shift(x, g->translateX), shift(y, g->translateY), w, h, arcW, arcH);
  return true;
}

bool Graphics_fillArc(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h,
                      int32_t start, int32_t arc) {
  // Rewrites the local start and arc in place, so it has to run before they are handed to the
  // primitive.
  LCDUI_normaliseArc(&start, &arc);
  DrawContext c = contextOf(g);
  c.dotted = 0;
  LCDUI_fillArc(&c, shift(x, g->translateX), shift(y, g->translateY), w, h, start, arc);
  return true;
}

bool Graphics_drawArc(GraphicsFields* g, int32_t x, int32_t y, int32_t w, int32_t h,
                      int32_t start, int32_t arc) {
  LCDUI_normaliseArc(&start, &arc);
  DrawContext c = contextOf(g);
  LCDUI_drawArc(&c, shift(x, g->translateX), shift(y, g->translateY), w, h, start, arc);
  return true;
}

bool Graphics_drawString(GraphicsFields* g, JavaArray<uint16_t> s, int32_t x, int32_t y,
                         int32_t anchor) {
  // The null test comes before the anchor test inside text, so a null string with a bad anchor
  // throws the null pointer exception.
  if (s.data == nullptr) return thrown(kNullPointer);
  return text(g, s.data, s.length, x, y, anchor);
}

bool Graphics_drawSubstring(GraphicsFields* g, JavaArray<uint16_t> s, int32_t offset,
                            int32_t length, int32_t x, int32_t y, int32_t anchor) {
  if (s.data == nullptr) return thrown(kNullPointer);
  // The range is checked before the offset is added to the pointer below. A bad range in a string
  // throws the string index exception, where Graphics_drawChars throws the array one.
  int code = LCDUI_checkRange(s.length, offset, length, kStringIndexOutOfBounds);
  if (code != kNoException) return thrown(code);
  return text(g, s.data + offset, length, x, y, anchor);
}

bool Graphics_drawChar(GraphicsFields* g, uint16_t ch, int32_t x, int32_t y, int32_t anchor) {
  // The parameter itself serves as a one-character array; its address only has to last for this
  // call, as the text code keeps no pointer to it.
  return text(g, &ch, 1, x, y, anchor);
}

bool Graphics_drawChars(GraphicsFields* g, JavaArray<uint16_t> chars, int32_t offset,
                        int32_t length, int32_t x, int32_t y, int32_t anchor) {
  if (chars.data == nullptr) return thrown(kNullPointer);
  int code = LCDUI_checkRange(chars.length, offset, length, kArrayIndexOutOfBounds);
  if (code != kNoException) return thrown(code);
  return text(g, chars.data + offset, length, x, y, anchor);
}

bool Graphics_drawImage(GraphicsFields* g, const ImageBuffer* image, const uint8_t* mask,
                        int32_t x, int32_t y, int32_t anchor) {
  if (image == nullptr) return thrown(kNullPointer);
  if (!LCDUI_checkAnchor(anchor, kBaseline)) return thrown(kIllegalArgument);
  DrawContext c = contextOf(g);
  // The whole image is a region that starts at 0, 0 with transform 0, so this shares the clipping
  // and mask handling of Graphics_drawRegion.
  LCDUI_drawRegion(&c, image, mask, 0, 0, image->width, image->height, 0,
                   shift(x, g->translateX), shift(y, g->translateY), anchor);
  return true;
}

bool Graphics_drawRegion(GraphicsFields* g, const ImageBuffer* image, const uint8_t* mask,
                         int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t transform,
                         int32_t x, int32_t y, int32_t anchor) {
  if (image == nullptr) return thrown(kNullPointer);
  // The first argument tells the check whether the image would be drawn onto itself. Whatever code
  // the check returns, the exception thrown is the illegal argument one.
  if (LCDUI_checkRegion(image == g->surface, sx, sy, w, h, transform, anchor, image->width,
                        image->height) != kNoException) {
    return thrown(kIllegalArgument);
  }
  DrawContext c = contextOf(g);
  LCDUI_drawRegion(&c, image, mask, sx, sy, w, h, transform, shift(x, g->translateX),
                   shift(y, g->translateY), anchor);
  return true;
}

bool Graphics_drawChanges(GraphicsFields* g, const ImageBuffer* image, const uint8_t* mask, bool whole) {
  if (image == nullptr) return thrown(kNullPointer);
  int32_t box[4] = {0, 0, image->width - 1, image->height - 1};
  // The drawn state is taken even when whole is set. Moving this call behind that test would leave
  // the state untaken on full draws.
  DirtyState drawn = LCDUI_takeDrawnBox(image, box);
  if (!whole && drawn == DirtyState::kClean) return true;
  // For an unknown state the box cannot be relied on, so it is set again to the full image, just
  // as for a whole draw.
  if (whole || drawn == DirtyState::kUnknown) {
    box[0] = box[1] = 0;
    box[2] = image->width - 1;
    box[3] = image->height - 1;
  }
  DrawContext c = contextOf(g);
  // The box is inclusive, so its sizes need + 1: {10, 20, 14, 29} is 5 by 10 pixels. It is drawn
  // at its own corner plus the translation, which puts each pixel where a full draw at 0, 0 would.
  LCDUI_drawRegion(&c, image, mask, box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1, 0,
                   shift(box[0], g->translateX), shift(box[1], g->translateY), kTop | kLeft);
  return true;
}

bool Graphics_copyArea(GraphicsFields* g, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       int32_t x, int32_t y, int32_t anchor) {
  // The target is tested before the anchor, so a screen Graphics gets the illegal state exception
  // even when the anchor is bad too.
  if (g->surface == nullptr || g->screen) {
    LCDUI_vmThrowByName("java.lang.IllegalStateException");
    return false;
  }
  if (!LCDUI_checkAnchor(anchor, kBaseline)) return thrown(kIllegalArgument);
  DrawContext c = contextOf(g);
  // Source and destination both lie on the same surface, so both corners are translated.
  int code = LCDUI_copyArea(&c, shift(sx, g->translateX), shift(sy, g->translateY), w, h,
                            shift(x, g->translateX), shift(y, g->translateY), anchor);
  return code == kNoException ? true : thrown(code);
}

bool Graphics_fillTriangle(GraphicsFields* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t x3, int32_t y3) {
  DrawContext c = contextOf(g);
  c.dotted = 0;
  LCDUI_fillTriangle(&c, shift(x1, g->translateX), shift(y1, g->translateY),
                     shift(x2, g->translateX), shift(y2, g->translateY),
                     shift(x3, g->translateX), shift(y3, g->translateY));
  return true;
}

bool Graphics_drawRGB(GraphicsFields* g, JavaArray<int32_t> argb, int32_t offset, int32_t scan,
                      int32_t x, int32_t y, int32_t w, int32_t h, bool processAlpha) {
  if (argb.data == nullptr) return thrown(kNullPointer);
  // An empty area succeeds before offset and scan are looked at, but only after the null test: a
  // null array throws even for zero width.
  if (w == 0 || h == 0) return true;
  DrawContext c = contextOf(g);
  int code = LCDUI_drawRGB(&c, argb.data, argb.length, offset, scan, shift(x, g->translateX),
                           shift(y, g->translateY), w, h, processAlpha);
  return code == kNoException ? true : thrown(code);
}

uint32_t Graphics_getDisplayColor(uint32_t rgb) { return LCDUI_getDisplayColor(rgb); }

bool NokiaGraphics_drawImage(GraphicsFields* g, const ImageBuffer* image, const uint8_t* mask,
                             int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t transform,
                             int32_t x, int32_t y, int32_t anchor) {
  if (image == nullptr) return thrown(kNullPointer);
  // Unlike Graphics_drawRegion, this passes false for drawing onto itself, so that case does not
  // raise an exception through this argument.
  if (LCDUI_checkRegion(false, sx, sy, w, h, transform, anchor, image->width, image->height) !=
      kNoException) {
    return thrown(kIllegalArgument);
  }
  // Drawing an image onto itself does nothing and reports success. The test stands after the
  // argument checks, so bad arguments still throw.
  if (image == g->surface) return true;
  DrawContext c = contextOf(g);
  LCDUI_drawRegion(&c, image, mask, sx, sy, w, h, transform, shift(x, g->translateX),
                   shift(y, g->translateY), anchor);
  return true;
}

bool NokiaGraphics_drawPixels(GraphicsFields* g, JavaArray<int16_t> pixels, bool transparency,
                              int32_t offset, int32_t scan, int32_t x, int32_t y, int32_t w,
                              int32_t h, int32_t manipulation, int32_t format) {
  DrawContext c = contextOf(g);
  // No test of the array is made here; pointer and length go down together, and the code that
  // comes back decides whether an exception is thrown.
  int code = NokiaGraphics_drawPixels(&c, pixels.data, pixels.length, transparency, offset, scan,
                                      shift(x, g->translateX), shift(y, g->translateY), w, h,
                                      manipulation, format);
  return code == kNoException ? true : thrown(code);
}

bool NokiaGraphics_drawTriangle(GraphicsFields* g, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2, int32_t x3, int32_t y3, uint32_t argb, bool fill) {
  DrawContext c = contextOf(g);
  int32_t tx = g->translateX, ty = g->translateY;
  // The filled form clears the dotted setting and the outline keeps it. Both take their colour
  // from argb instead of the colour of the Graphics.
  if (fill) {
    c.dotted = 0;
    NokiaGraphics_fillTriangle(&c, shift(x1, tx), shift(y1, ty), shift(x2, tx), shift(y2, ty),
                               shift(x3, tx), shift(y3, ty), argb);
  } else {
    NokiaGraphics_drawTriangle(&c, shift(x1, tx), shift(y1, ty), shift(x2, tx), shift(y2, ty),
                               shift(x3, tx), shift(y3, ty), argb);
  }
  return true;
}

bool NokiaGraphics_drawPolygon(GraphicsFields* g, JavaArray<int32_t> xs, int32_t xOffset,
                               JavaArray<int32_t> ys, int32_t yOffset, int32_t n, uint32_t argb,
                               bool fill) {
  DrawContext c = contextOf(g);
  int code;
  if (fill) {
    c.dotted = 0;
    // The points stay in the caller's arrays unshifted, so the translation is passed down as two
    // separate values instead of being added here.
    code = NokiaGraphics_fillPolygon(&c, xs.data, xs.length, xOffset, ys.data, ys.length, yOffset,
                                     n, g->translateX, g->translateY, argb);
  } else {
    code = NokiaGraphics_drawPolygon(&c, xs.data, xs.length, xOffset, ys.data, ys.length, yOffset,
                                     n, g->translateX, g->translateY, argb);
  }
  return code == kNoException ? true : thrown(code);
}

bool NokiaGraphics_getPixelsShort(GraphicsFields* g, int16_t* out, int32_t length,
                                  int32_t offset, int32_t scan, int32_t x, int32_t y, int32_t w,
                                  int32_t h, int32_t format) {
  // Stands in when the Graphics has no surface, so the primitive gets a valid pointer to a zeroed
  // buffer instead of null. It is constant, so all calls can share it.
  static const ImageBuffer kNone{};
  const ImageBuffer* b = g->surface != nullptr ? g->surface : &kNone;
  int code = NokiaGraphics_getPixelsShort(out, length, offset, scan, shift(x, g->translateX),
                                          shift(y, g->translateY), w, h, format, b);
  return code == kNoException ? true : thrown(code);
}

bool NokiaGraphics_getPixelsInt(GraphicsFields* g, int32_t* out, int32_t length, int32_t offset,
                                int32_t scan, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t format) {
  static const ImageBuffer kNone{};
  // The same substitute for a missing surface as in the short variant, so both formats behave
  // alike without one.
  const ImageBuffer* b = g->surface != nullptr ? g->surface : &kNone;
  int code = NokiaGraphics_getPixelsInt(out, length, offset, scan, shift(x, g->translateX),
                                        shift(y, g->translateY), w, h, format, b);
  return code == kNoException ? true : thrown(code);
}

const uint8_t* LCDUI_imageMaskOf(const ImageBuffer* image, const uint8_t* maskBytes) {
  // The mask bytes count only when the image is flagged as having a mask and is not flagged as
  // using a key colour. With both flags set the result is null.
  if (image == nullptr || (image->flags & kImageHasMask) == 0 || (image->flags & kImageKeyColour)) {
    return nullptr;
  }
  return maskBytes;
}

bool Font_charWidth(int32_t face, int32_t style, int32_t size, uint16_t ch, int32_t* width) {
  // The width reported is the sum of advances written through the pointer; the returned ink extent
  // is dropped. For advances 6 and 7 that is 13, even if the ink ends at 10.
  LCDUI_textWidth(face, style, size, &ch, 1, width);
  return true;
}

bool Font_charsWidth(int32_t face, int32_t style, int32_t size, JavaArray<uint16_t> chars,
                     int32_t offset, int32_t length, int32_t* width) {
  if (chars.data == nullptr) return thrown(kNullPointer);
  int code = LCDUI_checkRange(chars.length, offset, length, kArrayIndexOutOfBounds);
  if (code != kNoException) return thrown(code);
  *width = 0;
  // A zero length skips the call, so the font is not selected and the width stays 0.
  if (length >= 1) LCDUI_textWidth(face, style, size, chars.data + offset, length, width);
  return true;
}

bool Font_stringWidth(int32_t face, int32_t style, int32_t size, JavaArray<uint16_t> text,
                      int32_t* width) {
  if (text.data == nullptr) return thrown(kNullPointer);
  LCDUI_textWidth(face, style, size, text.data, text.length, width);
  return true;
}

bool Font_substringWidth(int32_t face, int32_t style, int32_t size, JavaArray<uint16_t> text,
                         int32_t offset, int32_t length, int32_t* width) {
  if (text.data == nullptr) return thrown(kNullPointer);
  int code = LCDUI_checkRange(text.length, offset, length, kStringIndexOutOfBounds);
  if (code != kNoException) return thrown(code);
  *width = 0;
  // The test is on the whole string, not on the part asked for. A zero length in a non-empty
  // string still selects the font, and the sum over no characters is 0.
  if (text.length > 0) LCDUI_textWidth(face, style, size, text.data + offset, length, width);
  return true;
}

void LCDUI_fontInit(int32_t face, int32_t style, int32_t size, int32_t* baseline,
                    int32_t* height) {
  int32_t ascent, descent, leading;
  // The height includes the leading, while the baseline is the ascent alone: ascent 13, descent 3
  // and leading 1 give a baseline of 13 and a height of 17.
  LCDUI_fontMetrics(face, style, size, &ascent, &descent, &leading);
  *baseline = ascent;
  *height = ascent + descent + leading;
}

bool Image_getRGB(const ImageBuffer* image, const uint8_t* mask, JavaArray<int32_t> argb,
                  int32_t offset, int32_t scan, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (argb.data == nullptr) return thrown(kNullPointer);
  // As in Graphics_drawRGB, an empty area succeeds after the null test and before offset and scan
  // are looked at.
  if (w == 0 || h == 0) return true;
  // The array wrapper holds a const pointer, but this native writes its result into the array,
  // hence the cast. The coordinates belong to the image, so no translation is added.
  int code = LCDUI_getRGB(const_cast<int32_t*>(argb.data), argb.length, offset, scan, x, y, w, h,
                          image, mask);
  return code == kNoException ? true : thrown(code);
}

bool LCDUI_createMutableImage(const ImageTarget& t, int32_t w, int32_t h) {
  if (w < 0 || h < 0) return thrown(kIllegalArgument);
  // The flag 1 marks the image as mutable; the other creators in this group pass 0.
  ImageDecoderSink* s = sinkFor(t, 1);
  if (s == nullptr) return false;
  bool ok = allocate(s, w, h);
  // The sink is released whether or not the allocation worked, so the result is kept in ok first.
  s->release(s);
  return ok;
}

bool LCDUI_createRGBImage(const ImageTarget& t, JavaArray<int32_t> argb, int32_t w, int32_t h,
                          bool processAlpha) {
  if (argb.data == nullptr) return thrown(kNullPointer);
  if (w < 0 || h < 0) return thrown(kIllegalArgument);
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass for any
  // array. Once this holds, the w * h used for the mask is no larger than the array.
  if (static_cast<int64_t>(w) * h > argb.length) return thrown(kArrayIndexOutOfBounds);
  // The size limit comes after the array test, so an oversized image with too short an array
  // throws the array index exception, not the out-of-memory one.
  if (w > kMaxImageWidth || h > kMaxImageHeight) return thrown(kOutOfMemory);
  ImageDecoderSink* s = sinkFor(t, 0);
  if (s == nullptr) return false;
  // The mask is requested only when alpha is to be processed, and only after the record was
  // obtained; the surface comes last.
  bool ok = LCDUI_sinkAllocRecord(s) > 0 && (!processAlpha || LCDUI_sinkAllocMask(s, w * h) > 0);
  if (ok) {
    int r = s->allocImageBuffer(s, w, h);
    if (r == 0) LCDUI_vmThrow(kOutOfMemory);
    ok = r > 0;
  }
  // Pixels are written only when the record, the surface and any requested mask are all there.
  if (ok) s->writeARGB(s, argb.data, w, h, processAlpha);
  s->release(s);
  return ok;
}

bool LCDUI_createImageCopy(const ImageTarget& t, const ImageBuffer* source, int32_t w,
                           int32_t h) {
  ImageDecoderSink* s = sinkFor(t, 0);
  if (s == nullptr) return false;
  bool ok = allocate(s, w, h);
  // The copy needs the surface that allocate has just made, so it is skipped when that failed; the
  // sink is released either way.
  if (ok) s->copyFrom(s, source);
  s->release(s);
  return ok;
}

bool LCDUI_createTransformedImage(const ImageTarget& t, const ImageBuffer* source,
                                  const uint8_t* sourceMask, int32_t x, int32_t y, int32_t w,
                                  int32_t h, int32_t transform, int32_t newW, int32_t newH) {
  ImageDecoderSink* s = sinkFor(t, 0);
  if (s == nullptr) return false;
  // The surface takes the size of the result, while the copy below takes the size of the source
  // region. A quarter turn of a 20 by 10 region, for instance, needs a surface of 10 by 20.
  bool ok = allocate(s, newW, newH);
  if (ok) s->copyRegion(s, source, sourceMask, x, y, w, h, transform);
  s->release(s);
  return ok;
}

bool LCDUI_decodeImage(const ImageTarget& t, JavaArray<uint8_t> data, int32_t offset,
                       int32_t length, bool* decoded, int32_t* width, int32_t* height) {
  *decoded = false;
  if (data.data == nullptr) return thrown(kNullPointer);
  // The range is checked before the sink is created, so a bad range throws with nothing to
  // release.
  int code = LCDUI_checkRange(data.length, offset, length, kArrayIndexOutOfBounds);
  if (code != kNoException) return thrown(code);
  ImageDecoderSink* s = sinkFor(t, 0);
  if (s == nullptr) return false;
  // There are three outcomes. A positive result sets decoded and the size; zero returns true with
  // decoded still false; a negative one returns false.
  int r = LCDUI_decodeImageData(data.data + offset, length, s);
  if (r > 0) {
    // Width and height are written only on this path, so a caller must look at decoded before
    // reading them. The size has to be read before the sink is released.
    s->getSize(s, width, height);
    *decoded = true;
  }
  s->release(s);
  return r >= 0;
}
