// A stand-in for the VM behind lcduiVm.h: Image objects holding their buffer record and
// mask arrays in the native heap, recorded exceptions, counted collections and a property
// table. Used by the graphics tests, fuzzers and benchmarks.
#pragma once

#include <cstdint>

#include "defaultLCDUI.h"

// The Image fields the graphics layer touches.
struct FakeImage {
  uint8_t* buffer;      // Image.buffer data (the ImageBuffer record), or null
  uint8_t* mask;        // Image.mask data, or null
  int32_t maskSize;
  int32_t width, height;  // Image.width and Image.height, -1 while unset
};

FakeImage* fakeVm_newImage();
// Releases the image's surface and arrays (as finalisation would).
void fakeVm_freeImage(FakeImage* image);
// The ImageBuffer of an image, or null.
ImageBuffer* fakeVm_buffer(FakeImage* image);
// The mask of an image as the blits see it (flag 2 without flag 8), or null.
uint8_t* fakeVm_maskOf(FakeImage* image);
// A sink for an image (the reference variable lives in the image record's shadow).
ImageDecoderSink* fakeVm_newSink(FakeImage** imageRef, int mutableFlag);
// Decodes bytes into a new image as the image native does; result as the decoders, the
// image's size set on success.
int fakeVm_decode(const uint8_t* data, int32_t length, FakeImage** out);
// A mutable image of w by h (white).
FakeImage* fakeVm_mutableImage(int32_t w, int32_t h);

// What fakeVm_lastThrow reports for an IllegalStateException thrown by name.
constexpr int kFakeIllegalState = 1000;
// The code of the last exception thrown (kNoException when none) and how many were thrown.
int fakeVm_lastThrow();
int fakeVm_throwCount();
void fakeVm_clearThrow();
// Collections asked for since the last reset, and a hook that runs at each.
int fakeVm_collections();
void fakeVm_setCollectHook(void (*hook)(int mode));
// Sets (value non-null) or removes a property; resets the image memory budget.
void fakeVm_setProperty(const char* key, const char* value);
// Forgets properties, exceptions and collections, and resets the image memory count.
void fakeVm_reset();
