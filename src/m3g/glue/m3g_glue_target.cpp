// Glue of Graphics3D (the render target: a Graphics' surface described to the kit, described
// again before every drawing call, the screen marked dirty at bind and release), Image2D (LCDUI
// pixels converted into the engine's planes, PNG data decoded) and Loader.
#include "classimage_layout.h"
#include "defaultLCDUI.h"
#include "m3g_glue.h"

using namespace m3gglue;
using zelk::Addr;

namespace {

static_assert(field::Graphics3D_boundTargetKind == 'L' && field::Graphics3D_isGraphicsKind == 'Z' &&
                  field::Graphics3D_clipXKind == 'I' && field::Graphics_destinationKind == 'L' &&
                  field::Graphics_screenBehaviorKind == 'Z' && field::Image_bufferKind == 'L',
              "the fields the target glue reads");

int32_t intWord(int i) { return static_cast<int32_t>(word(i)); }

int32_t intField(Addr o, int32_t offset) { return static_cast<int32_t>(zelk::loadWord(o + offset)); }

/// The pixel record of the surface a Graphics draws into (its image's; the screen's Graphics
/// draws into the screen's off-screen image), or null when it has none.
const ImageBuffer* surfaceOf(Addr g) {
  if (g == 0) return nullptr;
  Addr image = zelk::loadWord(g + field::Graphics_destination);
  if (image == 0) return nullptr;
  Addr buffer = zelk::loadWord(image + field::Image_buffer);
  if (buffer == 0) return nullptr;
  const ImageBuffer* b = zelk::ptr<ImageBuffer>(buffer + zelk::layout::ARRAY_DATA);
  return b->pixels == nullptr || b->width == 0 || b->height == 0 ? nullptr : b;
}

/// Binds a Graphics' surface with the clip kept in the Graphics3D; 0 with the kit's error when
/// the Graphics has no surface.
int32_t bindSurface(M3GHandle h, Addr g3d, Addr g) {
  const ImageBuffer* b = surfaceOf(g);
  if (b == nullptr) return M3G_Graphics3D_bindSurface(h, 0, 0, 0, nullptr, 0, 0, 0, 0);
  LCDUI_beforeDrawing(b);  // as refreshTarget: the kit may write from here on
  return M3G_Graphics3D_bindSurface(h, b->width, b->height, static_cast<int16_t>(b->stride) / 2,
                                    b->pixels, intField(g3d, field::Graphics3D_clipX),
                                    intField(g3d, field::Graphics3D_clipY),
                                    intField(g3d, field::Graphics3D_clipWidth),
                                    intField(g3d, field::Graphics3D_clipHeight));
}

/// Before a drawing call: a Graphics target's whole surface description is handed to the kit
/// again (its pixels may have moved, and its size and stride changed with a rotation, since
/// binding), so the kit never writes by a stale size. 0 with the kit's error when the surface
/// has gone: the caller then must not draw (the kit would still hold the old address).
int32_t refreshTarget(Addr g3d, M3GHandle h) {
  if (zelk::loadByte(g3d + field::Graphics3D_isGraphics) == 0) return 1;
  Addr target = zelk::loadWord(g3d + field::Graphics3D_boundTarget);
  const ImageBuffer* b = surfaceOf(target);
  if (b == nullptr) return M3G_Graphics3D_updateSurfacePointer(h, 0, 0, 0, nullptr);
  // The kit writes the pixels directly from here on: a frame flushed from them and not
  // copied yet is kept aside first.
  LCDUI_beforeDrawing(b);
  return M3G_Graphics3D_updateSurfacePointer(h, b->width, b->height,
                                             static_cast<int16_t>(b->stride) / 2, b->pixels);
}

/// Marks the whole surface dirty when it is the screen's or an image watched for a flush (a
/// GameCanvas buffer): the kit writes its pixels directly while it is bound (another image's
/// Graphics marks nothing).
void markScreen(Addr g) {
  const ImageBuffer* b = surfaceOf(g);
  if (b == nullptr) return;
  if (zelk::loadByte(g + field::Graphics_screenBehavior) != 0 || LCDUI_isDrawingWatched(b)) LCDUI_addWholeDirty(b);
}

/// Luminance of an ARGB pixel, 0 to 255.
uint32_t luminance(uint32_t p) {
  return (((p & 0xFF) * 7471u) + (((p >> 8) & 0xFF) * 38470u) + (((p >> 16) & 0xFF) * 19595u)) >> 16;
}

uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

uint16_t grey565(uint32_t l) { return rgb565(l, l, l); }

}  // namespace

extern "C" {

// ---- Graphics3D (receiver slot 1) ----
int32_t M3GNative_Graphics3D_getInstanceImpl() {
  M3GHandle out = 0;
  checked(M3G_Graphics3D_getInstance(&out));
  return static_cast<int32_t>(out);
}
void M3GNative_Graphics3D_bindImage() {
  checked(M3G_Graphics3D_bindImage(self(kSlotGraphics3D), argHandle(1, kSlotObject3D)));
}
void M3GNative_Graphics3D_setTargetOptions() {
  checked(M3G_Graphics3D_setTargetOptions(self(kSlotGraphics3D), wordBool(1), intWord(2)));
}
void M3GNative_Graphics3D_bindGraphicsTarget() {
  checked(bindSurface(self(kSlotGraphics3D), word(0), word(1)));
  markScreen(word(1));
}
void M3GNative_Graphics3D_releaseGraphicsTarget() {
  refreshTarget(word(0), self(kSlotGraphics3D));
  markScreen(word(1));
}
void M3GNative_Graphics3D_setViewportImpl() {
  M3GHandle h = self(kSlotGraphics3D);
  if (checked(refreshTarget(word(0), h)) == 0) return;
  checked(M3G_Graphics3D_setViewport(h, intWord(1), intWord(2), intWord(3), intWord(4)));
}
void M3GNative_Graphics3D_setDepthRange() {
  checked(M3G_Graphics3D_setDepthRange(self(kSlotGraphics3D), wordFloat(1), wordFloat(2)));
}
void M3GNative_Graphics3D_clearImpl() {
  M3GHandle h = self(kSlotGraphics3D);
  if (checked(refreshTarget(word(0), h)) == 0) return;
  checked(M3G_Graphics3D_clear(h, argHandle(1, kSlotObject3D)));
}
void M3GNative_Graphics3D_renderPrimitive() {
  M3GHandle h = self(kSlotGraphics3D);
  if (checked(refreshTarget(word(0), h)) == 0) return;
  checked(M3G_Graphics3D_renderPrimitive(h, argHandle(1, kSlotObject3D), argHandle(2, kSlotObject3D),
                                         argHandle(3, kSlotObject3D), argHandle(4, kSlotTransform),
                                         intWord(5)));
}
void M3GNative_Graphics3D_renderNode() {
  M3GHandle h = self(kSlotGraphics3D);
  if (checked(refreshTarget(word(0), h)) == 0) return;
  checked(M3G_Graphics3D_renderNode(h, argHandle(1, kSlotObject3D), argHandle(2, kSlotTransform)));
}
void M3GNative_Graphics3D_renderWorld() {
  M3GHandle h = self(kSlotGraphics3D);
  if (checked(refreshTarget(word(0), h)) == 0) return;
  checked(M3G_Graphics3D_renderWorld(h, argHandle(1, kSlotObject3D)));
}
int32_t M3GNative_Graphics3D_getCameraImpl() {
  M3GHandle out = 0;
  checked(M3G_Graphics3D_getCamera(self(kSlotGraphics3D), argHandle(1, kSlotTransform), &out));
  return static_cast<int32_t>(out);
}
void M3GNative_Graphics3D_setCameraImpl() {
  checked(M3G_Graphics3D_setCamera(self(kSlotGraphics3D), argHandle(1, kSlotObject3D),
                                   argHandle(2, kSlotTransform)));
}
void M3GNative_Graphics3D_setLightImpl() {
  checked(M3G_Graphics3D_setLight(self(kSlotGraphics3D), intWord(1), argHandle(2, kSlotObject3D),
                                  argHandle(3, kSlotTransform)));
}
int32_t M3GNative_Graphics3D_getLightImpl() {
  M3GHandle out = 0;
  checked(M3G_Graphics3D_getLight(self(kSlotGraphics3D), intWord(1), argHandle(2, kSlotTransform),
                                  &out));
  return static_cast<int32_t>(out);
}
int32_t M3GNative_Graphics3D_addLightImpl() {
  int32_t out = 0;
  checked(M3G_Graphics3D_addLight(self(kSlotGraphics3D), argHandle(1, kSlotObject3D),
                                  argHandle(2, kSlotTransform), &out));
  return out;
}
void M3GNative_Graphics3D_resetLights() { checked(M3G_Graphics3D_resetLights(self(kSlotGraphics3D))); }
int32_t M3GNative_Graphics3D_getDepthRangeNear() {
  return getFloat(M3G_Graphics3D_getDepthRangeNear, kSlotGraphics3D);
}
int32_t M3GNative_Graphics3D_getDepthRangeFar() {
  return getFloat(M3G_Graphics3D_getDepthRangeFar, kSlotGraphics3D);
}
int32_t M3GNative_Graphics3D_isDepthBufferEnabled() {
  return getBool(M3G_Graphics3D_isDepthBufferEnabled, kSlotGraphics3D);
}
int32_t M3GNative_Graphics3D_getHints() { return getInt(M3G_Graphics3D_getHints, kSlotGraphics3D); }
int32_t M3GNative_Graphics3D_getLightCount() {
  return getInt(M3G_Graphics3D_getLightCount, kSlotGraphics3D);
}
int32_t M3GNative_Graphics3D_getProperty() {
  int32_t out = 0;
  checked(M3G_Graphics3D_getProperty(intWord(0), &out));
  return out;
}

// ---- Image2D ----
int32_t M3GNative_Image2D_create() {
  RefFrame frame;
  ArrayArg pixels;
  if (!pixels.in(frame, 3, 1, -1)) return 0;
  M3GHandle out = 0;
  checked(M3G_Image2D_create(intWord(0), intWord(1), intWord(2), pixels.count(),
                             pixels.data<uint8_t>(), &out));
  return static_cast<int32_t>(out);
}
int32_t M3GNative_Image2D_createPalettized() {
  RefFrame frame;
  ArrayArg pixels, palette;
  if (!pixels.in(frame, 3, 1, -1) || !palette.in(frame, 4, 1, -1)) return 0;
  M3GHandle out = 0;
  checked(M3G_Image2D_createPalettized(intWord(0), intWord(1), intWord(2), pixels.count(),
                                       pixels.data<uint8_t>(), palette.count(),
                                       palette.data<uint8_t>(), &out));
  return static_cast<int32_t>(out);
}
int32_t M3GNative_Image2D_createMutable() {
  M3GHandle out = 0;
  checked(M3G_Image2D_createMutable(intWord(0), intWord(1), intWord(2), &out));
  return static_cast<int32_t>(out);
}
int32_t M3GNative_Image2D_createForImage() {
  M3GHandle out = 0;
  checked(M3G_Image2D_createForImage(intWord(0), intWord(1), intWord(2), intWord(3), &out));
  return static_cast<int32_t>(out);
}
int32_t M3GNative_Image2D_getFormat() { return getInt(M3G_Image2D_getFormat); }
int32_t M3GNative_Image2D_getWidth() { return getInt(M3G_Image2D_getWidth); }
int32_t M3GNative_Image2D_getHeight() { return getInt(M3G_Image2D_getHeight); }
int32_t M3GNative_Image2D_isMutable() {
  int32_t out = 0;
  M3G_Image2D_isMutable(self(), &out);
  return out & 0xFF;
}
void M3GNative_Image2D_set() {
  RefFrame frame;
  ArrayArg pixels;
  if (!pixels.in(frame, 5, 1, -1)) return;
  checked(M3G_Image2D_set(self(), intWord(1), intWord(2), intWord(3), intWord(4), pixels.count(),
                          pixels.data<uint8_t>()));
}

/// Writes ARGB pixels into the region (x, y, width, height) of the image's planes. The region
/// must lie inside the image and the array must hold width x height pixels: anything else is
/// an IllegalArgumentException, never a write outside the planes.
void M3GNative_Image2D_setImage2DPixels() {
  RefFrame frame;
  ArrayArg argb;
  if (!argb.in(frame, 1, 4, -1)) return;
  M3GHandle h = self();
  int32_t x = intWord(2), y = intWord(3), width = intWord(4), height = intWord(5);
  bool fromMutable = wordBool(6) != 0;
  int32_t imageWidth = 0, imageHeight = 0, format = 0;
  uint16_t* colour = nullptr;
  uint8_t* alpha = nullptr;
  M3G_Image2D_getWidth(h, &imageWidth);
  M3G_Image2D_getHeight(h, &imageHeight);
  M3G_Image2D_getFormat(h, &format);
  M3G_Image2D_getColorPlane(h, &colour);
  M3G_Image2D_getAlphaPlane(h, &alpha);
  if (x < 0 || y < 0 || width < 0 || height < 0 ||
      static_cast<int64_t>(x) + width > imageWidth || static_cast<int64_t>(y) + height > imageHeight ||
      static_cast<int64_t>(width) * height > argb.count()) {
    M3GNative_throwApiError(M3G_ERR_ARGUMENT);
    return;
  }
  const uint32_t* p = argb.data<uint32_t>();
  for (int32_t r = 0; r < height; r++) {
    for (int32_t c = 0; c < width; c++) {
      uint32_t v = *p++;
      size_t at = static_cast<size_t>(y + r) * static_cast<size_t>(imageWidth) + static_cast<size_t>(x + c);
      uint32_t a = v >> 24;
      switch (format) {
        case 96:  // ALPHA
          if (alpha != nullptr) alpha[at] = static_cast<uint8_t>(fromMutable ? luminance(v) : a);
          break;
        case 97:  // LUMINANCE
          if (colour != nullptr) colour[at] = grey565(luminance(v));
          break;
        case 98:  // LUMINANCE_ALPHA
          if (colour != nullptr) colour[at] = grey565(luminance(v));
          if (alpha != nullptr) alpha[at] = static_cast<uint8_t>(a);
          break;
        case 99:  // RGB
          if (colour != nullptr) colour[at] = rgb565((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
          break;
        case 100:  // RGBA
          if (colour != nullptr) colour[at] = rgb565((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
          if (alpha != nullptr) alpha[at] = static_cast<uint8_t>(a);
          break;
        default:
          break;
      }
    }
  }
}

/// A new image from the PNG bytes data[offset, offset + length); a range outside the array
/// is refused before anything is decoded.
int32_t M3GNative_Image2D_createFromPng() {
  RefFrame frame;
  ArrayArg data;
  if (!data.in(frame, 0, 1, -1)) return 0;
  int32_t offset = intWord(1), length = intWord(2);
  if (data.data<uint8_t>() == nullptr) {
    M3GNative_throwApiError(M3G_ERR_NULL);
    return 0;
  }
  if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > data.count()) {
    M3GNative_throwApiError(M3G_ERR_ARGUMENT);
    return 0;
  }
  M3GHandle out = 0;
  if (M3GNative_decodePng(length, data.data<uint8_t>() + offset, &out) == 0) {
    int32_t error = 0;
    M3G_Engine_getLastError(&error);
    M3GNative_throwApiError(error == 0 ? M3G_ERR_IO : error);
    return 0;
  }
  return static_cast<int32_t>(out);
}

// ---- Loader (receiver slot 2) ----
int32_t M3GNative_Loader_create() { return create(M3G_Loader_create); }
int32_t M3GNative_Loader_onDataStart() {
  int32_t out = 0;
  checked(M3G_Loader_onDataStart(self(kSlotLoader), wordBool(1), &out));
  return out;
}
int32_t M3GNative_Loader_onData() {
  RefFrame frame;
  ArrayArg data;
  if (!data.in(frame, 1, 1, -1)) return 0;
  int32_t out = 0;
  checked(M3G_Loader_onData(self(kSlotLoader), data.count(), data.data<uint8_t>(), intWord(2),
                            intWord(3), &out));
  return out;
}
int32_t M3GNative_Loader_onDataEnd() {
  int32_t out = 0;
  checked(M3G_Loader_onDataEnd(self(kSlotLoader), &out));
  return out;
}
void M3GNative_Loader_onError() { checked(M3G_Loader_onError(self(kSlotLoader), intWord(1))); }
int32_t M3GNative_Loader_getRootCount() { return getInt(M3G_Loader_getRootCount, kSlotLoader); }
int32_t M3GNative_Loader_getRoot() {
  M3GHandle out = 0;
  M3G_Loader_getRoot(self(kSlotLoader), intWord(1), &out);
  return static_cast<int32_t>(out);
}
int32_t M3GNative_Loader_getXREFName() {
  RefFrame frame;
  ArrayArg name;
  if (!name.in(frame, 1, 1, -1)) return -1;
  int32_t out = -1;
  if (M3G_Loader_getXREFName(self(kSlotLoader), name.count(), name.data<uint8_t>(), &out) != 0) {
    name.out();
  }
  return out;
}
void M3GNative_Loader_resolveXREF() {
  M3G_Loader_resolveXREF(self(kSlotLoader), argHandle(1, kSlotObject3D));
}
int32_t M3GNative_Loader_getbContainsExtensions() {
  int32_t out = 0;
  M3G_Loader_getbContainsExtensions(self(kSlotLoader), &out);
  return out & 0xFF;
}
int32_t M3GNative_Loader_getLoaderImageFormat() { return 100; }

}  // extern "C"
