// The VM stand-in of the graphics tests.
#include "fakeVm.h"

#include <cstdlib>
#include <cstring>

#include "defaultLCDUI.h"
#include "imageDecoders.h"

namespace {
// Plays the VM for the graphics code from plain process-wide state, so results carry over between
// tests until fakeVm_reset clears them. The LCDUI_vm functions record what the graphics code asks
// for, and the fakeVm functions let a test read or prepare that record. Images are native heap
// blocks: a sink made by fakeVm_newSink calls back into allocArray and releaseMask to fill or
// empty them, and fakeVm_freeImage ends their life.
int g_lastThrow = kNoException;
int g_throwCount = 0;
int g_collections = 0;
void (*g_collectHook)(int) = nullptr;
char g_propKey[128];
char g_propValue[128];
bool g_propSet = false;

// Arrays beyond this fail like an exhausted Java heap.
constexpr int32_t kMaxArray = 64 << 20;

FakeImage* imageOf(JRef ref) { return reinterpret_cast<FakeImage*>(ref); }

// Size -1 without isMask asks to drop the record, so its null result comes with no exception.
// Other null results follow a recorded kOutOfMemory, including a mask size of -1.
uint8_t* allocArray(JRef ref, int32_t size, int isMask) {
  FakeImage* image = imageOf(ref);
  if (size == -1 && !isMask) {
    free(image->buffer);
    image->buffer = nullptr;
    return nullptr;
  }
  if (size < 0 || size > kMaxArray) {
    LCDUI_vmThrow(kOutOfMemory);
    return nullptr;
  }
  // The extra byte keeps a zero-length array non-null, so null can't be mistaken for an empty
  // result. The old array is freed only after this succeeds, so a failed request leaves the image
  // as it was.
  auto* data = static_cast<uint8_t*>(calloc(static_cast<size_t>(size) + 1, 1));
  if (data == nullptr) {
    LCDUI_vmThrow(kOutOfMemory);
    return nullptr;
  }
  if (isMask) {
    free(image->mask);
    image->mask = data;
    image->maskSize = size;
  } else {
    // The surface is released through the old record, so this has to come before the record is
    // freed.
    if (image->buffer) LCDUI_releaseImageBuffer(reinterpret_cast<ImageBuffer*>(image->buffer));
    free(image->buffer);
    image->buffer = data;
  }
  return data;
}

void releaseMask(ImageDecoderSink* s) {
  FakeImage* image = imageOf(*s->imageRef);
  free(image->mask);
  image->mask = nullptr;
  image->maskSize = 0;
}
}  // namespace

extern "C" void LCDUI_vmThrow(int code) {
  g_lastThrow = code;
  g_throwCount++;
}

extern "C" void LCDUI_vmThrowByName(const char* className) {
  g_lastThrow = strcmp(className, "java.lang.IllegalStateException") == 0 ? kFakeIllegalState : -2;
  g_throwCount++;
}

// The count goes up before the hook runs, so a hook that reads fakeVm_collections already sees
// this one.
extern "C" void LCDUI_vmCollect(int mode) {
  g_collections++;
  if (g_collectHook) g_collectHook(mode);
}

// Only one property exists at a time, and the result points into static storage that the next
// fakeVm_setProperty overwrites.
extern "C" const char* LCDUI_vmProperty(const char* key) {
  return g_propSet && strcmp(key, g_propKey) == 0 ? g_propValue : nullptr;
}

FakeImage* fakeVm_newImage() {
  auto* image = static_cast<FakeImage*>(calloc(1, sizeof(FakeImage)));
  image->width = image->height = -1;
  return image;
}

void fakeVm_freeImage(FakeImage* image) {
  if (image == nullptr) return;
  if (image->buffer) LCDUI_releaseImageBuffer(reinterpret_cast<ImageBuffer*>(image->buffer));
  free(image->buffer);
  free(image->mask);
  free(image);
}

ImageBuffer* fakeVm_buffer(FakeImage* image) {
  return reinterpret_cast<ImageBuffer*>(image->buffer);
}

uint8_t* fakeVm_maskOf(FakeImage* image) {
  ImageBuffer* b = fakeVm_buffer(image);
  if (b == nullptr || (b->flags & kImageHasMask) == 0 || (b->flags & kImageKeyColour) != 0) {
    return nullptr;
  }
  return image->mask;
}

ImageDecoderSink* fakeVm_newSink(FakeImage** imageRef, int mutableFlag) {
  ImageDecoderSink* s = LCDUI_newDecoderSink(mutableFlag, allocArray, releaseMask,
                                             reinterpret_cast<JRef*>(imageRef));
  // A mask the image already has is handed to the new sink with its length, so both describe the
  // same array.
  if (s && (*imageRef)->mask) {
    s->maskBytes = (*imageRef)->mask;
    s->maskLength = (*imageRef)->maskSize;
  }
  return s;
}

// The image is stored in out even when decoding fails, so the caller frees it in either case. Its
// size then stays -1.
int fakeVm_decode(const uint8_t* data, int32_t length, FakeImage** out) {
  *out = fakeVm_newImage();
  ImageDecoderSink* s = fakeVm_newSink(out, 0);
  if (s == nullptr) return -1;
  int r = LCDUI_decodeImageData(data, length, s);
  if (r > 0) s->getSize(s, &(*out)->width, &(*out)->height);
  s->release(s);
  return r;
}

FakeImage* fakeVm_mutableImage(int32_t w, int32_t h) {
  FakeImage* image = fakeVm_newImage();
  ImageDecoderSink* s = fakeVm_newSink(&image, 1);
  // The record must exist before the pixels are allocated. If either step fails the image is still
  // returned, with width and height at -1.
  if (LCDUI_sinkAllocRecord(s) > 0 && s->allocImageBuffer(s, w, h) > 0) {
    image->width = w;
    image->height = h;
  }
  s->release(s);
  return image;
}

int fakeVm_lastThrow() { return g_lastThrow; }
int fakeVm_throwCount() { return g_throwCount; }
void fakeVm_clearThrow() {
  g_lastThrow = kNoException;
  g_throwCount = 0;
}
int fakeVm_collections() { return g_collections; }
void fakeVm_setCollectHook(void (*hook)(int)) { g_collectHook = hook; }

void fakeVm_setProperty(const char* key, const char* value) {
  g_propSet = value != nullptr;
  if (value) {
    // Copying at most 127 characters leaves the final zero of the static array in place, so long
    // text is cut but stays terminated.
    strncpy(g_propKey, key, sizeof(g_propKey) - 1);
    strncpy(g_propValue, value, sizeof(g_propValue) - 1);
  }
  LCDUI_resetImageMemory();
}

// Images are not tracked here, so they must be freed by whoever holds them.
void fakeVm_reset() {
  g_propSet = false;
  fakeVm_clearThrow();
  g_collections = 0;
  g_collectHook = nullptr;
  LCDUI_resetImageMemory();
}
