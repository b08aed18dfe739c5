// Test support for the graphics layer: canvases with a drawing context, ASCII-art views of
// buffers, and small encoders that make PNG, GIF, WBMP and JPEG fixtures at test time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "defaultLCDUI.h"
#include "fakeVm.h"

// A white mutable image with a drawing context (black, opaque, solid, clip = image).
struct Canvas {
  FakeImage* image;
  ImageBuffer* b;
  DrawContext c;
  Canvas(int32_t w, int32_t h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // Sets the clip (x, y, w, h) and the colour.
  void clip(int32_t x, int32_t y, int32_t w, int32_t h);
  uint16_t at(int32_t x, int32_t y) const { return LCDUI_row(b, y)[x]; }
  // The pixels as text: '.' white, '#' black, 'o' anything else.
  std::string art() const;
};

// Text view of a buffer: '.' white, '#' black, 'o' anything else; one line per row.
std::string artOf(const ImageBuffer* b);

// A sample of a PNG fixture: (x, y, channel) -> value below 2^depth.
using SampleFn = std::function<uint32_t(int32_t x, int32_t y, int channel)>;

struct PngFixture {
  int32_t width = 1, height = 1;
  int depth = 8, colourType = 0;
  bool interlace = false;
  std::vector<uint32_t> palette;        // 0xRRGGBB entries (PLTE) when not empty
  std::vector<uint8_t> trns;            // tRNS data when not empty
  int idatChunks = 1;                   // the compressed data split into this many IDATs
  std::vector<std::vector<uint8_t>> extraBeforeIdat;  // whole chunks (type + data)
};

// Builds a PNG: rows filtered with every filter type in turn.
std::vector<uint8_t> makePng(const PngFixture& fixture, const SampleFn& sample);
// One chunk: length, type, data, CRC.
std::vector<uint8_t> pngChunk(const char* type, const std::vector<uint8_t>& data);
// Channels per pixel of a PNG colour type.
int pngChannels(int colourType);

// A GIF of one image; indices row by row; transparent < 0: no graphic control.
struct GifFixture {
  int32_t screenW = 1, screenH = 1;
  int32_t left = 0, top = 0, width = 1, height = 1;
  std::vector<uint32_t> palette;        // global table (power of two entries, >= 2)
  bool interlace = false;
  int transparent = -1;
  bool netscape = false;                // an animation loop block before the image
  bool secondFrame = false;             // a second image after the first
  std::vector<uint32_t> localTable;     // a local colour table for the image when not empty
};
std::vector<uint8_t> makeGif(const GifFixture& fixture, const std::vector<uint8_t>& indices);
// LZW data (code size byte and sub-blocks) of indices.
std::vector<uint8_t> gifLzw(int minSize, const std::vector<uint8_t>& indices);

// A type-0 WBMP; bits row by row, 1 = white.
std::vector<uint8_t> makeWbmp(int32_t w, int32_t h, const std::vector<uint8_t>& bits);

// A JPEG of RGB pixels (3 bytes each) through libjpeg.
std::vector<uint8_t> makeJpeg(int32_t w, int32_t h, const std::vector<uint8_t>& rgb,
                              bool progressive, int quality);
// Decodes a JPEG with libjpeg directly into RGB; empty on failure.
std::vector<uint8_t> referenceJpeg(const std::vector<uint8_t>& data, int32_t* w, int32_t* h);

// RGB565 of 0xRRGGBB.
uint16_t rgb565(uint32_t rgb);
