// The Graphics, Font and Image natives bound into the class library, and the VM seam of the
// graphics layer. Each native reads the Java fields it needs through the offsets the image
// builder generates from the declarations, hands plain records to the layer of lcduiGraphics.h
// and, once the layer has returned and released what it allocated, throws the exception it
// recorded. Natives that allocate hold the heap's objects in place for the whole call, so the
// raw pointers the layer keeps into Java arrays (the decoded bytes, the new image's record and
// mask, the source image of a copy) stay valid across the collections an allocation may run.
#include <cstdint>

#include "classimage_layout.h"
#include "defaultLCDUI.h"
#include "displayPort.h"
#include "exceptions.h"
#include "layout.h"
#include "lcduiFont.h"
#include "lcduiGraphics.h"
#include "nokiaGraphics.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "objectmodel.h"
#include "vmstart.h"
#include "vmword.h"
#include "zelk_os_props.h"

using zelk::Addr;

namespace {

// The natives read these fields as the types written here.
static_assert(field::Graphics_translateXKind == 'I' && field::Graphics_clipX1Kind == 'I' &&
              field::Graphics_colorKind == 'I' && field::Graphics_pixelKind == 'I' &&
              field::Graphics_strokeStyleKind == 'I' && field::Graphics_fontKind == 'L' &&
              field::Graphics_surfaceKind == 'I' && field::Graphics_destinationKind == 'L' &&
              field::Graphics_screenBehaviorKind == 'Z', "Graphics fields the natives read");
static_assert(field::Graphics_clipY1 == field::Graphics_clipX1 + 4 &&
              field::Graphics_clipX2 == field::Graphics_clipX1 + 8 &&
              field::Graphics_clipY2 == field::Graphics_clipX1 + 12,
              "the clip is read as four consecutive ints");
// Image.buffer and Image.mask refer to Java byte arrays; the ImageBuffer record itself lies in the
// data of the buffer array, which is why bufferOf goes through arrayData.
static_assert(field::Image_widthKind == 'I' && field::Image_heightKind == 'I' &&
              field::Image_bufferKind == 'L' && field::Image_maskKind == 'L', "Image fields");
// Face, style and size are read when text is measured or drawn; baseline and height are only
// written, by Font_init.
static_assert(field::Font_faceKind == 'I' && field::Font_styleKind == 'I' &&
              field::Font_sizeKind == 'I' && field::Font_baselineKind == 'I' &&
              field::Font_heightKind == 'I', "Font fields");
static_assert(field::NokiaGraphicsImpl_graphicsKind == 'L', "DirectGraphics reads its Graphics");
static_assert(field::DisplayDevice_screenWidthKind == 'I' && field::DisplayDevice_depthKind == 'I' &&
              field::DisplayDevice_isColourKind == 'Z' && field::DisplayDevice_doubleBufferedKind == 'Z',
              "DisplayDevice fields");

// The exception the layer recorded during the current native: an ExceptionCode, or a class.
int g_pendingCode = kNoException;
// At most one of the two records is set at a time, because both recording functions test both
// before storing. Only the pointer is kept, so the name must stay valid until throwPending uses
// it.
const char* g_pendingClass = nullptr;

// These accessors add a generated offset to the object's address and make no null test of their
// own.
int32_t intField(Addr o, int32_t offset) { return static_cast<int32_t>(zelk::loadWord(o + offset)); }
void setIntField(Addr o, int32_t offset, int32_t v) { zelk::storeWord(o + offset, static_cast<uint32_t>(v)); }
// A reference field is one word holding the object's address, 0 for null.
Addr refField(Addr o, int32_t offset) { return zelk::loadWord(o + offset); }
void setRefField(Addr o, int32_t offset, Addr v) { zelk::storeWord(o + offset, v); }
// Java booleans take one byte in the object, so a word access here would mix in the fields beside
// them.
bool boolField(Addr o, int32_t offset) { return zelk::loadByte(o + offset) != 0; }
void setBoolField(Addr o, int32_t offset, bool v) { zelk::storeByte(o + offset, v ? 1 : 0); }

// The data of a Java array, or null for a null reference.
template <class T>
T* arrayData(Addr array) {
  // The elements start ARRAY_DATA bytes after the array's address. The result is a raw pointer
  // into the heap, good only as long as the array stays where it is.
  return array == 0 ? nullptr : zelk::ptr<T>(array + zelk::layout::ARRAY_DATA);
}

// The length of a Java array (0 for null).
int32_t arrayLength(Addr array) {
  return array == 0 ? 0 : zelk::ptr<zelk::ArrayHeader>(array)->length;
}

// An empty array still gets a non-null data pointer with length 0, while a null reference gets
// null data, so the layer can tell the two apart and throw only where it should.
template <class T>
JavaArray<T> javaArray(Addr array) {
  return JavaArray<T>{arrayData<const T>(array), arrayLength(array)};
}

// A String's characters as the layer takes them.
JavaArray<uint16_t> javaString(Addr s) {
  // As with javaArray, null data stands for a null String and length 0 alone for an empty one.
  if (s == 0) return JavaArray<uint16_t>{nullptr, 0};
  return JavaArray<uint16_t>{zelk::javaStringChars(s), zelk::javaStringLength(s)};
}

// An image without pixels (an icon name's) draws and reads as 0 by 0.
ImageBuffer g_noPixels{};

// The record of an Image's pixels; a non-null Image without a record has none.
ImageBuffer* bufferOf(Addr image) {
  // There are three outcomes: null for a null Image, the shared empty record for an Image without
  // a buffer, and otherwise the record inside the buffer array. The layer needs the first two kept
  // apart, since only a null Image is an error of the caller.
  if (image == 0) return nullptr;
  Addr b = refField(image, field::Image_buffer);
  return b == 0 ? &g_noPixels : arrayData<ImageBuffer>(b);
}

// The mask the blits use for an Image (absent for key-colour transparency).
const uint8_t* maskOf(Addr image) {
  if (image == 0) return nullptr;
  Addr b = refField(image, field::Image_buffer);
  // Without a record nothing says what kind of transparency the image has, so it is treated as
  // having no mask.
  if (b == 0) return nullptr;
  // An Image without a mask array passes null mask bytes here, since arrayData maps a null
  // reference to null.
  return LCDUI_imageMaskOf(arrayData<ImageBuffer>(b), arrayData<uint8_t>(refField(image, field::Image_mask)));
}

// Starts the font cache the first time text is measured or drawn.
void ensureFonts() {
  // The flag is set before the call, so the cache is started once per process and not tried again,
  // whatever the outcome of that one attempt.
  static bool started = false;
  if (!started) {
    started = true;
    LCDUI_fontCacheInit();
  }
}

// Throws what the layer recorded, if anything; the native returns normally otherwise.
void throwPending() {
  // The record is cleared before the throw because control may not come back from it. A record
  // left behind would make LCDUI_vmThrow ignore the next native's exception and would raise the
  // old one in its place.
  if (g_pendingClass != nullptr) {
    const char* c = g_pendingClass;
    g_pendingClass = nullptr;
    g_pendingCode = kNoException;
    Zelk_ThrowByName(c);
  }
  if (g_pendingCode != kNoException) {
    int code = g_pendingCode;
    g_pendingCode = kNoException;
    Zelk_ThrowByCode(code);
  }
}

// Reads a Graphics' state into the layer's record and stores the target's record in surface.
GraphicsFields fieldsOf(Addr g) {
  // This can throw directly instead of recording, because nothing has been allocated or held yet.
  if (g == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  // The record starts zeroed, so face, style and size stay 0 when the Graphics has no Font.
  GraphicsFields f{};
  f.translateX = intField(g, field::Graphics_translateX);
  f.translateY = intField(g, field::Graphics_translateY);
  f.clip[0] = intField(g, field::Graphics_clipX1);
  f.clip[1] = intField(g, field::Graphics_clipY1);
  f.clip[2] = intField(g, field::Graphics_clipX2);
  f.clip[3] = intField(g, field::Graphics_clipY2);
  // The color field packs alpha in its top byte and the colour in the lower 24 bits. It is made
  // unsigned before the shift: 0x80FF0000 gives alpha 128, where a signed shift would give -128.
  uint32_t color = static_cast<uint32_t>(intField(g, field::Graphics_color));
  f.alpha = static_cast<int32_t>(color >> 24);
  // Only the low 16 bits of the pixel field are the 565 colour; the rest is cut off.
  f.colour565 = static_cast<uint16_t>(intField(g, field::Graphics_pixel));
  f.strokeStyle = intField(g, field::Graphics_strokeStyle);
  Addr font = refField(g, field::Graphics_font);
  if (font != 0) {
    f.face = intField(font, field::Font_face);
    f.style = intField(font, field::Font_style);
    f.size = intField(font, field::Font_size);
  }
  Addr target = refField(g, field::Graphics_destination);
  ImageBuffer* b = target == 0 ? nullptr : bufferOf(target);
  // A target without pixels counts as no target, so the shared empty record never becomes a
  // drawing surface.
  if (b == &g_noPixels) b = nullptr;
  f.surface = b;
  // The record's address is written afresh at each call, as it points into a heap array that need
  // not be at the same place as during the last native.
  setIntField(g, field::Graphics_surface, static_cast<int32_t>(zelk::addrOf(b)));
  f.screen = boolField(g, field::Graphics_screenBehavior);
  // One Java field drives both flags: the Graphics whose area cannot be copied is also the one
  // whose drawing grows the dirty rectangle.
  f.noTarget = f.screen;
  // The text natives of Graphics do not start the cache themselves; they rely on this call, which
  // every drawing native passes through.
  ensureFonts();
  return f;
}

// The Graphics fields of a DirectGraphics (its graphics field; NullPointerException for none).
GraphicsFields directFieldsOf(Addr dg) {
  if (dg == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  // A DirectGraphics whose graphics field is null ends in the null test of fieldsOf, so both cases
  // throw the same exception.
  return fieldsOf(refField(dg, field::NokiaGraphicsImpl_graphics));
}

// Ends a drawing native: nothing to release, only the recorded exception to throw.
void done(bool) { throwPending(); }

// The creator's array allocator of the image natives: Image.buffer or Image.mask gets a new
// byte array (the heap is held, so its data stay put); size -1 clears Image.buffer.
uint8_t* allocJavaArray(JRef image, int32_t size, int isMask) {
  Addr img = zelk::addrOf(image);
  // Only the buffer can be cleared this way; -1 for a mask goes on to the negative size case below
  // and counts as a failed allocation.
  if (size == -1 && !isMask) {
    setRefField(img, field::Image_buffer, 0);
    return nullptr;
  }
  // A negative size never reaches the heap: it is handled like an allocation that failed.
  Addr a = size < 0 ? 0 : Zelk_NewByteArrayOrNull(size);
  if (a == 0) {
    // The exception is only recorded, so the layer gets null back, can release what it holds and
    // return normally; end() throws it afterwards.
    LCDUI_vmThrow(kOutOfMemory);
    return nullptr;
  }
  // The array is stored in the Image at once. The Image is registered, so the array is reachable
  // from it and survives a collection run by a later allocation in the same call.
  setRefField(img, isMask ? field::Image_mask : field::Image_buffer, a);
  return arrayData<uint8_t>(a);
}

// The creator's mask releaser: the image turned out fully opaque.
void releaseMask(ImageDecoderSink* s) { setRefField(zelk::addrOf(*s->imageRef), field::Image_mask, 0); }

// One image-creation call: the new Image registered with the native-call state and the heap
// held until end().
struct ImageCall {
  // Registered by its address, and target.imageRef points at it too, so an ImageCall must stay
  // where it is, uncopied, from begin() to end().
  Addr image;
  // The native-call state from before the registration, to which end() goes back.
  uint32_t* mark;
  ImageTarget target;
};

// Starts an image-creation call for image; its existing mask (set by the caller) goes along.
void begin(ImageCall* c, Addr image) {
  // The null test comes before the registration and the hold, so throwing here leaves nothing to
  // undo.
  if (image == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  c->image = image;
  // The mark must be taken before the push; taken after it, restoring would leave the entry for
  // c->image registered although the struct on the caller's stack is gone.
  c->mark = zelk::nativeCallStateMark();
  zelk::pushReferenceEntry(&c->image);
  // From here to end() raw pointers into the heap may be taken. The mask pointer below is one, so
  // the hold has to come first.
  Zelk_HoldObjects(1);
  Addr mask = refField(image, field::Image_mask);
  // The layer sees the very variable registered above, viewed as a JRef, and not a copy of it. The
  // mask goes along as null and 0 when the Image has none.
  c->target = ImageTarget{reinterpret_cast<JRef*>(&c->image), allocJavaArray, releaseMask,
                          arrayData<uint8_t>(mask), arrayLength(mask)};
}

// Ends an image-creation call: releases the heap and the registration, then throws.
void end(ImageCall* c) {
  // The hold and the registration are undone before the throw, because throwPending may not
  // return; thrown first, an exception would leave the heap held for good.
  Zelk_HoldObjects(0);
  zelk::restoreNativeCallState(c->mark);
  throwPending();
}

}  // namespace

// The VM seam of the graphics layer (lcduiVm.h).
extern "C" void LCDUI_vmThrow(int code) {
  // The first exception wins. When allocJavaArray has recorded kOutOfMemory and the layer then
  // reports kIllegalArgument because it got no memory, Java still sees the out of memory error.
  if (g_pendingCode == kNoException && g_pendingClass == nullptr) g_pendingCode = code;
}

extern "C" void LCDUI_vmThrowByName(const char* className) {
  // The same rule as for codes: the name is dropped when either kind of exception is already
  // waiting.
  if (g_pendingCode == kNoException && g_pendingClass == nullptr) g_pendingClass = className;
}

extern "C" void LCDUI_vmCollect(int mode) { Zelk_CollectGarbage(mode); }

extern "C" const char* LCDUI_vmProperty(const char* key) { return OPL_os_getProperty(key); }

extern "C" {

// The drawing natives share this pattern: fieldsOf takes a snapshot of the Graphics or throws for
// null, the layer draws from the snapshot, and done throws what was recorded. The layer's bool is
// ignored because the recorded exception already tells of a failure.
void Java_javax_microedition_lcdui_Graphics_drawLine(Addr g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_drawLine(&f, x1, y1, x2, y2));
}

void Java_javax_microedition_lcdui_Graphics_fillRect(Addr g, int32_t x, int32_t y, int32_t w, int32_t h) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_fillRect(&f, x, y, w, h));
}

void Java_javax_microedition_lcdui_Graphics_drawRect(Addr g, int32_t x, int32_t y, int32_t w, int32_t h) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_drawRect(&f, x, y, w, h));
}

void Java_javax_microedition_lcdui_Graphics_drawRoundRect(Addr g, int32_t x, int32_t y, int32_t w, int32_t h,
                                                          int32_t aw, int32_t ah) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_drawRoundRect(&f, x, y, w, h, aw, ah));
}

void Java_javax_microedition_lcdui_Graphics_fillRoundRect(Addr g, int32_t x, int32_t y, int32_t w, int32_t h,
                                                          int32_t aw, int32_t ah) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_fillRoundRect(&f, x, y, w, h, aw, ah));
}

void Java_javax_microedition_lcdui_Graphics_fillArc(Addr g, int32_t x, int32_t y, int32_t w, int32_t h,
                                                    int32_t start, int32_t arc) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_fillArc(&f, x, y, w, h, start, arc));
}

void Java_javax_microedition_lcdui_Graphics_drawArc(Addr g, int32_t x, int32_t y, int32_t w, int32_t h,
                                                    int32_t start, int32_t arc) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_drawArc(&f, x, y, w, h, start, arc));
}

void Java_javax_microedition_lcdui_Graphics_drawString(Addr g, Addr s, int32_t x, int32_t y, int32_t anchor) {
  GraphicsFields f = fieldsOf(g);
  // A null String is not tested here; it goes on as null data so that the layer raises the
  // exception at its place in the order of checks.
  done(Graphics_drawString(&f, javaString(s), x, y, anchor));
}

void Java_javax_microedition_lcdui_Graphics_drawSubstring(Addr g, Addr s, int32_t offset, int32_t length,
                                                          int32_t x, int32_t y, int32_t anchor) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_drawSubstring(&f, javaString(s), offset, length, x, y, anchor));
}

void Java_javax_microedition_lcdui_Graphics_drawChar(Addr g, int32_t ch, int32_t x, int32_t y, int32_t anchor) {
  GraphicsFields f = fieldsOf(g);
  // The Java char arrives widened to an int and is cut back to 16 bits.
  done(Graphics_drawChar(&f, static_cast<uint16_t>(ch), x, y, anchor));
}

void Java_javax_microedition_lcdui_Graphics_drawChars(Addr g, Addr chars, int32_t offset, int32_t length,
                                                      int32_t x, int32_t y, int32_t anchor) {
  GraphicsFields f = fieldsOf(g);
  // Offset and length go on unchecked together with the array's real length, against which the
  // layer can test them.
  done(Graphics_drawChars(&f, javaArray<uint16_t>(chars), offset, length, x, y, anchor));
}

void Java_javax_microedition_lcdui_Graphics_drawImage(Addr g, Addr image, int32_t x, int32_t y, int32_t anchor) {
  GraphicsFields f = fieldsOf(g);
  // A null image gives a null buffer and a null mask; an Image without pixels gives the empty
  // record, also with a null mask.
  done(Graphics_drawImage(&f, bufferOf(image), maskOf(image), x, y, anchor));
}

void Java_javax_microedition_lcdui_Graphics_drawChanges(Addr g, Addr image, int32_t whole) {
  GraphicsFields f = fieldsOf(g);
  // Java booleans arrive as ints here and in the natives below, and any nonzero value counts as
  // true.
  done(Graphics_drawChanges(&f, bufferOf(image), maskOf(image), whole != 0));
}

void Java_javax_microedition_lcdui_Graphics_drawRegion(Addr g, Addr image, int32_t sx, int32_t sy, int32_t w,
                                                       int32_t h, int32_t transform, int32_t x, int32_t y,
                                                       int32_t anchor) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_drawRegion(&f, bufferOf(image), maskOf(image), sx, sy, w, h, transform, x, y, anchor));
}

void Java_javax_microedition_lcdui_Graphics_copyArea(Addr g, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                                     int32_t x, int32_t y, int32_t anchor) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_copyArea(&f, sx, sy, w, h, x, y, anchor));
}

void Java_javax_microedition_lcdui_Graphics_fillTriangle(Addr g, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                                         int32_t x3, int32_t y3) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_fillTriangle(&f, x1, y1, x2, y2, x3, y3));
}

void Java_javax_microedition_lcdui_Graphics_drawRGB(Addr g, Addr argb, int32_t offset, int32_t scan, int32_t x,
                                                    int32_t y, int32_t w, int32_t h, int32_t processAlpha) {
  GraphicsFields f = fieldsOf(g);
  done(Graphics_drawRGB(&f, javaArray<int32_t>(argb), offset, scan, x, y, w, h, processAlpha != 0));
}

int32_t Java_javax_microedition_lcdui_Graphics_getDisplayColor(Addr, int32_t rgb) {
  // The top byte is cleared so that an alpha left in the value cannot reach the conversion:
  // 0xFF102030 is passed as 0x102030. The receiver is not used.
  return static_cast<int32_t>(Graphics_getDisplayColor(static_cast<uint32_t>(rgb) & 0xFFFFFF));
}

int32_t Java_javax_microedition_lcdui_Graphics_displayColor(int32_t argb, int32_t gray, int32_t isGray) {
  return LCDUI_setColor(static_cast<uint32_t>(argb) & 0xFFFFFF, gray, isGray != 0);
}

int32_t Java_javax_microedition_lcdui_Font_charWidth(Addr font, int32_t ch) {
  // The Font natives do not pass through fieldsOf, so each has to start the cache itself before it
  // measures.
  ensureFonts();
  // The width starts at 0 so that the value returned is defined even when the layer refuses the
  // call and leaves it alone.
  int32_t w = 0;
  Font_charWidth(intField(font, field::Font_face), intField(font, field::Font_style),
                 intField(font, field::Font_size), static_cast<uint16_t>(ch), &w);
  throwPending();
  return w;
}

int32_t Java_javax_microedition_lcdui_Font_charsWidth(Addr font, Addr chars, int32_t offset, int32_t length) {
  ensureFonts();
  int32_t w = 0;
  // The range is handed on as given, with the array's length beside it; a null array arrives as
  // null data.
  Font_charsWidth(intField(font, field::Font_face), intField(font, field::Font_style),
                  intField(font, field::Font_size), javaArray<uint16_t>(chars), offset, length, &w);
  throwPending();
  return w;
}

int32_t Java_javax_microedition_lcdui_Font_stringWidth(Addr font, Addr s) {
  ensureFonts();
  int32_t w = 0;
  Font_stringWidth(intField(font, field::Font_face), intField(font, field::Font_style),
                   intField(font, field::Font_size), javaString(s), &w);
  throwPending();
  return w;
}

int32_t Java_javax_microedition_lcdui_Font_substringWidth(Addr font, Addr s, int32_t offset, int32_t length) {
  ensureFonts();
  int32_t w = 0;
  Font_substringWidth(intField(font, field::Font_face), intField(font, field::Font_style),
                      intField(font, field::Font_size), javaString(s), offset, length, &w);
  throwPending();
  return w;
}

void Java_javax_microedition_lcdui_Font_init(Addr font, int32_t face, int32_t style, int32_t size) {
  if (font == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  ensureFonts();
  int32_t baseline = 0, height = 0;
  // Face, style and size come from the arguments and not from the Font's fields. Only the two
  // metrics are stored here, so the Java side has to set the other three, which the width natives
  // read later.
  LCDUI_fontInit(face, style, size, &baseline, &height);
  setIntField(font, field::Font_baseline, baseline);
  setIntField(font, field::Font_height, height);
}

void Java_javax_microedition_lcdui_Image_getRGB(Addr image, Addr argb, int32_t offset, int32_t scan, int32_t x,
                                                int32_t y, int32_t w, int32_t h) {
  // There is no Graphics in this call, hence no translation or clip: x and y are passed on as
  // given. A null Image reaches the layer as a null buffer.
  Image_getRGB(bufferOf(image), maskOf(image), javaArray<int32_t>(argb), offset, scan, x, y, w, h);
  throwPending();
}

void Java_javax_microedition_lcdui_Image_releaseBuffer(Addr image) {
  // Releasing a null Image is quietly ignored, unlike in the natives that create one.
  if (image == 0) return;
  Addr b = refField(image, field::Image_buffer);
  // An array too short to hold a whole ImageBuffer is left alone, as reading it as a record would
  // run past its end.
  if (b != 0 && arrayLength(b) >= static_cast<int32_t>(sizeof(ImageBuffer))) {
    // The Image.buffer field itself is not cleared; the array with the record stays attached to
    // the Image.
    LCDUI_releaseImageBuffer(arrayData<ImageBuffer>(b));
  }
}

void Java_javax_microedition_lcdui_Image_createMutableImage(Addr image, int32_t w, int32_t h) {
  ImageCall c;
  begin(&c, image);
  // The layer reports failure by recording and returning, so end() is reached in either case and
  // the result needs no test.
  LCDUI_createMutableImage(c.target, w, h);
  end(&c);
}

void Java_javax_microedition_lcdui_Image_createImageCopy(Addr image, Addr source, int32_t w, int32_t h) {
  // The source is tested before begin(), while nothing is held or registered that a throw would
  // leave behind.
  if (source == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  ImageCall c;
  begin(&c, image);
  // The source is not registered as image is. Its record pointer is taken after begin(), when the
  // heap is held, and so stays good while the new image's arrays are allocated.
  LCDUI_createImageCopy(c.target, bufferOf(source), w, h);
  end(&c);
}

void Java_javax_microedition_lcdui_Image_createTransformedImage(Addr image, Addr source, int32_t x, int32_t y,
                                                                int32_t w, int32_t h, int32_t transform) {
  if (source == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  ImageCall c;
  begin(&c, image);
  // Here w and h are the size of the source region. The size of the result is read from the new
  // Image's own fields, so the caller must have set width and height before this call.
  LCDUI_createTransformedImage(c.target, bufferOf(source), maskOf(source), x, y, w, h, transform,
                               intField(image, field::Image_width), intField(image, field::Image_height));
  end(&c);
}

void Java_javax_microedition_lcdui_Image_createRGBImage(Addr image, Addr argb, int32_t w, int32_t h,
                                                        int32_t processAlpha) {
  ImageCall c;
  begin(&c, image);
  // The pointer into argb is taken after begin() for the same reason: allocating the new image may
  // run a collection while the pixels are still being read.
  LCDUI_createRGBImage(c.target, javaArray<int32_t>(argb), w, h, processAlpha != 0);
  end(&c);
}

void Java_javax_microedition_lcdui_Image_decodeImage(Addr image, Addr data, int32_t offset, int32_t length) {
  ImageCall c;
  begin(&c, image);
  bool decoded = false;
  int32_t w = 0, h = 0;
  LCDUI_decodeImage(c.target, javaArray<uint8_t>(data), offset, length, &decoded, &w, &h);
  // The size is stored only when there are pixels. If not, an exception already recorded is kept,
  // and only a silent end is given one of its own below.
  if (decoded) {
    setIntField(c.image, field::Image_width, w);
    setIntField(c.image, field::Image_height, h);
  } else if (g_pendingCode == kNoException && g_pendingClass == nullptr) {
    // A decoder that ended without pixels and without a reason: the data are unusable.
    LCDUI_vmThrow(kIllegalArgument);
  }
  end(&c);
}

// Nothing is stored in the Image, so without a buffer from elsewhere it goes through bufferOf as
// the empty record and draws as 0 by 0.
void Java_javax_microedition_lcdui_Image_createIconImage(Addr, Addr) {}

void Java_com_zelk_midp_lcdui_DisplayDevice_getDisplayParams(Addr p) {
  if (p == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  // The seven values have no defaults; they are all expected from the port call below.
  int32_t width, height, fullWidth, fullHeight, colours, depth, flags;
  OPL_ui_getDisplayInfo(&width, &height, &fullWidth, &fullHeight, &colours, &depth, &flags);
  setIntField(p, field::DisplayDevice_screenWidth, width);
  setIntField(p, field::DisplayDevice_screenHeight, height);
  setIntField(p, field::DisplayDevice_fullWidth, fullWidth);
  setIntField(p, field::DisplayDevice_fullHeight, fullHeight);
  // The number of alpha levels is fixed and not asked of the port; it matches the 8 bits of alpha
  // kept in Graphics.color.
  setIntField(p, field::DisplayDevice_alphaLevels, 256);
  setIntField(p, field::DisplayDevice_colours, colours);
  setIntField(p, field::DisplayDevice_depth, depth);
  // Each flag is one bit. With flags 19 (16 + 2 + 1), isColour, hasPointer and doubleBuffered
  // become true, while capabilityBit2 and hasRepeat become false.
  setBoolField(p, field::DisplayDevice_isColour, (flags & 1) != 0);
  setBoolField(p, field::DisplayDevice_hasPointer, (flags & 2) != 0);
  setBoolField(p, field::DisplayDevice_capabilityBit2, (flags & 4) != 0);
  setBoolField(p, field::DisplayDevice_hasRepeat, (flags & 8) != 0);
  setBoolField(p, field::DisplayDevice_doubleBuffered, (flags & 16) != 0);
}

// The orientation query of ScreenRotation (OPL_ui_getOrientation, bound directly) writes the
// rotation index into the object's first field.
static_assert(field::ScreenRotation_orientationKind == 'I' &&
                  field::ScreenRotation_orientation == zelk::layout::OBJ_FIELDS,
              "ScreenRotation.orientation is the first field");

int32_t Java_com_zelk_midp_lcdui_DisplayDevice_requestRotation(Addr, int32_t index) {
  OPL_ui_requestRotation(index);
  // The index comes back just as it was requested; it does not tell whether the port has turned
  // the screen.
  return index;
}

// The DirectGraphics natives of com.zelk.nokia.NokiaGraphicsImpl (receiver first).

void Java_com_zelk_nokia_NokiaGraphicsImpl_applyAlpha(Addr, Addr g, int32_t alpha) {
  // The receiver is ignored; g is the Graphics itself, so it is tested here without
  // directFieldsOf.
  if (g == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  uint32_t color = static_cast<uint32_t>(intField(g, field::Graphics_color));
  // Replaces the top byte and keeps the colour: 0xFF102030 with alpha 0x80 becomes 0x80102030.
  // Only the low 8 bits of alpha count, so 256 acts as 0. The next fieldsOf reads the new alpha
  // from here; the pixel field needs no change, as a 565 colour holds no alpha.
  setIntField(g, field::Graphics_color,
              static_cast<int32_t>((color & 0xFFFFFFu) | (static_cast<uint32_t>(alpha) & 0xFFu) << 24));
}

void Java_com_zelk_nokia_NokiaGraphicsImpl_drawRegion(Addr dg, Addr image, int32_t sx, int32_t sy, int32_t w,
                                                      int32_t h, int32_t transform, int32_t x, int32_t y,
                                                      int32_t anchor) {
  // Translation, clip and target come from the wrapped Graphics, so its state at the time of the
  // call applies to DirectGraphics drawing too.
  GraphicsFields f = directFieldsOf(dg);
  done(NokiaGraphics_drawImage(&f, bufferOf(image), maskOf(image), sx, sy, w, h, transform, x, y, anchor));
}

void Java_com_zelk_nokia_NokiaGraphicsImpl_drawTriangle(Addr dg, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                                        int32_t x3, int32_t y3, int32_t argb) {
  GraphicsFields f = directFieldsOf(dg);
  // The colour travels with the call as argb, apart from the colour stored in the Graphics; the
  // last argument picks the outline (false) or the filled shape (true).
  done(NokiaGraphics_drawTriangle(&f, x1, y1, x2, y2, x3, y3, static_cast<uint32_t>(argb), false));
}

void Java_com_zelk_nokia_NokiaGraphicsImpl_fillTriangle(Addr dg, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                                        int32_t x3, int32_t y3, int32_t argb) {
  GraphicsFields f = directFieldsOf(dg);
  done(NokiaGraphics_drawTriangle(&f, x1, y1, x2, y2, x3, y3, static_cast<uint32_t>(argb), true));
}

void Java_com_zelk_nokia_NokiaGraphicsImpl_drawPolygon(Addr dg, Addr xs, int32_t xOffset, Addr ys, int32_t yOffset,
                                                       int32_t n, int32_t argb) {
  GraphicsFields f = directFieldsOf(dg);
  // Each coordinate array has its own offset but both share n, so point i is made of xs[xOffset +
  // i] and ys[yOffset + i].
  done(NokiaGraphics_drawPolygon(&f, javaArray<int32_t>(xs), xOffset, javaArray<int32_t>(ys), yOffset, n,
                                 static_cast<uint32_t>(argb), false));
}

void Java_com_zelk_nokia_NokiaGraphicsImpl_fillPolygon(Addr dg, Addr xs, int32_t xOffset, Addr ys, int32_t yOffset,
                                                       int32_t n, int32_t argb) {
  GraphicsFields f = directFieldsOf(dg);
  done(NokiaGraphics_drawPolygon(&f, javaArray<int32_t>(xs), xOffset, javaArray<int32_t>(ys), yOffset, n,
                                 static_cast<uint32_t>(argb), true));
}

void Java_com_zelk_nokia_NokiaGraphicsImpl_drawPixels___3SZIIIIIIII(Addr dg, Addr pixels, int32_t transparency,
                                                                    int32_t offset, int32_t scan, int32_t x,
                                                                    int32_t y, int32_t w, int32_t h,
                                                                    int32_t manipulation, int32_t format) {
  GraphicsFields f = directFieldsOf(dg);
  done(NokiaGraphics_drawPixels(&f, javaArray<int16_t>(pixels), transparency != 0, offset, scan, x, y, w, h,
                                manipulation, format));
}

void Java_com_zelk_nokia_NokiaGraphicsImpl_getPixels___3SIIIIIII(Addr dg, Addr pixels, int32_t offset,
                                                                 int32_t scan, int32_t x, int32_t y, int32_t w,
                                                                 int32_t h, int32_t format) {
  GraphicsFields f = directFieldsOf(dg);
  // The pixels are written into the Java array, so its pointer and length go separately: JavaArray
  // only carries const data.
  done(NokiaGraphics_getPixelsShort(&f, arrayData<int16_t>(pixels), arrayLength(pixels), offset, scan, x, y, w,
                                    h, format));
}

void Java_com_zelk_nokia_NokiaGraphicsImpl_getPixels___3IIIIIIII(Addr dg, Addr pixels, int32_t offset,
                                                                 int32_t scan, int32_t x, int32_t y, int32_t w,
                                                                 int32_t h, int32_t format) {
  GraphicsFields f = directFieldsOf(dg);
  // Differs from the short[] variant only in the element type; a null array again arrives as a
  // null pointer with length 0.
  done(NokiaGraphics_getPixelsInt(&f, arrayData<int32_t>(pixels), arrayLength(pixels), offset, scan, x, y, w, h,
                                  format));
}

int32_t Java_com_zelk_nokia_NokiaGraphicsImpl_getNativePixelFormat(Addr) {
  return NokiaGraphics_getNativePixelFormat();
}

}  // extern "C"
