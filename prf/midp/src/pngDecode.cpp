// The PNG decoder: chunks with CRC checks, zlib inflation, the five row filters, Adam7,
// every standard colour type and bit depth, and tRNS transparency mapped onto distinct
// RGB565 display colours. Every chunk length is checked against the data left before it
// is used, and every palette index is bounded.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "defaultLCDUI.h"
#include "imageDecoders.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Inflated image data beyond this is refused as out of memory.
constexpr int64_t kMaxRawBytes = 256 << 20;

// The 32-bit code of a chunk type name.
constexpr uint32_t chunkType(const char (&s)[5]) {
  return static_cast<uint32_t>(s[0]) << 24 | static_cast<uint32_t>(s[1]) << 16 |
         static_cast<uint32_t>(s[2]) << 8 | static_cast<uint32_t>(s[3]);
}
constexpr uint32_t kIHDR = chunkType("IHDR");
constexpr uint32_t kPLTE = chunkType("PLTE");
constexpr uint32_t kIDAT = chunkType("IDAT");
constexpr uint32_t kIEND = chunkType("IEND");
constexpr uint32_t kTRNS = chunkType("tRNS");

// Adam7 passes: first column, first row, column step, row step.
constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Big-endian 32-bit value.
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// One chunk: its type and data.
struct Chunk {
  uint32_t type;
  uint32_t length;
  const uint8_t* data;
};

// The decoder's state for one image.
struct Png {
  const uint8_t* data;
  int64_t pos, length;
  ImageDecoderSink* sink;
  bool haveHeader = false;
  int32_t width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  int channels = 0;                 // samples per pixel
  uint32_t palette[256];            // 0x00RRGGBB, top byte 255 - alpha
  int paletteCount = 0;
  bool paletteSet = false;          // a PLTE was read or greys were synthesised
  bool plteSeen = false;
  bool trnsSeen = false;
  bool partialAlpha = false;        // palette alpha between 0 and 255: rows carry a mask
  int lastCovered = -1;             // last palette entry tRNS covers
  bool idatDone = false;
  uint8_t* raw = nullptr;           // inflated, filtered rows
  int64_t rawSize = 0;
};

// Throws a code; returns -1 for the caller to pass on.
int fail(int code) {
  LCDUI_vmThrow(code);
  return -1;
}

// Reads the next chunk: its length is checked against the data left before anything else,
// and its CRC for every type except IEND and PLTE. 1, or -1 after throwing.
int readChunk(Png* p, Chunk* c) {
  if (p->length - p->pos < 12) return fail(kIllegalArgument);
  const uint8_t* at = p->data + p->pos;
  uint32_t len = be32(at);
  if (len > static_cast<uint64_t>(p->length - p->pos - 12)) return fail(kIllegalArgument);
  c->length = len;
  c->type = be32(at + 4);
  c->data = at + 8;
  p->pos += static_cast<int64_t>(len) + 12;
  if (c->type == kIEND || c->type == kPLTE) return 1;
  uint32_t crc = static_cast<uint32_t>(crc32(0, at + 4, len + 4));
  if (crc != be32(at + 8 + len)) return fail(kIllegalArgument);
  return 1;
}

// Bits per pixel of the image.
int bitsPerPixel(const Png* p) { return p->depth * p->channels; }

// Bytes of one filtered row of n pixels, without the filter byte.
int64_t rowBytes(const Png* p, int64_t n) { return (bitsPerPixel(p) * n + 7) / 8; }

// Display colour of a palette entry.
uint16_t displayOf(uint32_t rgb) { return LCDUI_setColor(rgb & 0xFFFFFF, 0, false); }

// True when no opaque entry other than skip shows as the display colour of candidate
// (transparent entries all become the key colour, so only opaque ones can clash).
bool distinct(const Png* p, int skip, uint32_t candidate) {
  uint16_t d = displayOf(candidate);
  for (int i = 0; i < p->paletteCount; i++) {
    if (i != skip && (p->palette[i] >> 24) == 0 && displayOf(p->palette[i]) == d) return false;
  }
  return true;
}

// A component of an RGB colour (0 blue, 1 green, 2 red) moved by amount; false out of range.
bool moved(uint32_t colour, int component, int amount, uint32_t* out) {
  int shift = component * 8;
  int v = static_cast<int>(colour >> shift & 0xFF) + amount;
  if (v < 0 || v > 255) return false;
  *out = (colour & ~(0xFFu << shift)) | static_cast<uint32_t>(v) << shift;
  return true;
}

// A colour near entry index's that no other entry shows alike; the entry's own when none.
uint32_t distinctColour(const Png* p, int index) {
  uint32_t start = p->palette[index] & 0xFFFFFF;
  for (int i = 8; i < 2048; i++) {
    if ((i & 3) == 3) continue;
    int amount = (i & 4) ? -(i >> 3) : (i >> 3);
    uint32_t candidate;
    if (moved(start, i & 3, amount, &candidate) && distinct(p, index, candidate)) return candidate;
  }
  for (int group = 8; group < 2048; group += 4) {
    int amount = (group & 4) ? -(group >> 3) : (group >> 3);
    uint32_t candidate = start;
    for (int component = 0; component < 3; component++) {
      uint32_t next;
      if (moved(candidate, component, amount, &next)) candidate = next;
    }
    if (distinct(p, index, candidate)) return candidate;
  }
  return start;
}

// Hands the palette to the sink.
void sendPalette(Png* p) { p->sink->setPalette(p->sink, p->palette, p->paletteCount); }

// IHDR: validates the header, allocates the buffer (and mask), synthesises greys.
int onHeader(Png* p, const Chunk& c) {
  if (c.length < 13 || p->haveHeader) return fail(kIllegalArgument);
  const uint8_t* d = c.data;
  uint32_t w = be32(d), h = be32(d + 4);
  int depth = d[8], type = d[9];
  bool depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
  bool typeOk = type == 0 || (type == 3 && depth <= 8) ||
                ((type == 2 || type == 4 || type == 6) && depth >= 8);
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || d[10] != 0 || d[11] != 0 ||
      d[12] > 1 || !depthOk || !typeOk) {
    return fail(kIllegalArgument);
  }
  // Sizes beyond the 16-bit fields of the buffer are refused before anything is allocated.
  if (w > static_cast<uint32_t>(kMaxImageWidth) || h > static_cast<uint32_t>(kMaxImageHeight)) {
    return fail(kOutOfMemory);
  }
  p->haveHeader = true;
  p->width = static_cast<int32_t>(w);
  p->height = static_cast<int32_t>(h);
  p->depth = depth;
  p->colourType = type;
  p->interlace = d[12];
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  p->channels = kChannels[type];
  ImageDecoderSink* s = p->sink;
  if (LCDUI_sinkAllocRecord(s) < 0) return -1;
  int r = s->allocImageBuffer(s, p->width, p->height);
  if (r <= 0) return r < 0 ? -1 : fail(kOutOfMemory);
  if ((type == 4 || type == 6) && LCDUI_sinkAllocMask(s, p->width * p->height) < 0) return -1;
  if (type == 0 || type == 4) {
    int n = depth >= 8 ? 256 : 1 << depth;
    uint32_t step = depth >= 8 ? 0x010101 : 0xFFFFFF / static_cast<uint32_t>(n - 1);
    for (int i = 0; i < n; i++) p->palette[i] = step * static_cast<uint32_t>(i);
    p->paletteCount = n;
    p->paletteSet = true;
    sendPalette(p);
  }
  return 1;
}

// PLTE: the palette, handed to the sink for palette images.
int onPalette(Png* p, const Chunk& c) {
  if (!p->haveHeader || c.length >= 769 || c.length % 3 != 0 || p->paletteSet || p->idatDone ||
      p->trnsSeen) {
    return fail(kIllegalArgument);
  }
  p->paletteCount = static_cast<int>(c.length / 3);
  for (int i = 0; i < p->paletteCount; i++) {
    const uint8_t* e = c.data + 3 * i;
    p->palette[i] = static_cast<uint32_t>(e[0]) << 16 | e[1] << 8 | e[2];
  }
  p->paletteSet = true;
  p->plteSeen = true;
  if (p->colourType == 3) sendPalette(p);
  return 1;
}

// tRNS of a palette image: alphas per entry, a mask when any is partial, else key colours
// that no opaque entry shows alike.
int paletteTransparency(Png* p, const Chunk& c) {
  int n = static_cast<int>(c.length > 256 ? 256 : c.length);
  if (n > 0) p->lastCovered = n - 1;
  for (int i = 0; i < n; i++) {
    uint8_t a = c.data[i];
    p->palette[i] = (p->palette[i] & 0xFFFFFF) | static_cast<uint32_t>(255 - a) << 24;
    if (a != 0 && a != 255) p->partialAlpha = true;
  }
  if (p->partialAlpha) {
    return LCDUI_sinkAllocMask(p->sink, p->width * p->height) < 0 ? -1 : 1;
  }
  for (int i = 0; i < n; i++) {
    if ((p->palette[i] >> 24) == 0) continue;
    uint32_t old = p->palette[i] & 0xFFFFFF;
    if (distinct(p, i, old)) continue;
    uint32_t fresh = distinctColour(p, i);
    // Other transparent entries of the same colour stay one key colour.
    for (int j = 0; j < p->paletteCount; j++) {
      if ((p->palette[j] >> 24) != 0 && (p->palette[j] & 0xFFFFFF) == old) {
        p->palette[j] = (p->palette[j] & 0xFF000000u) | fresh;
      }
    }
    sendPalette(p);
  }
  for (int i = 0; i < n; i++) {
    if ((p->palette[i] >> 24) == 0) continue;
    p->sink->setTransparentColour(p->sink, p->palette[i] & 0xFFFFFF, i);
  }
  return 1;
}

// tRNS of a greyscale image: one grey level becomes the key colour, kept apart from its
// neighbours.
int greyTransparency(Png* p, const Chunk& c) {
  if (c.length < 2) return fail(kIllegalArgument);
  uint32_t grey = static_cast<uint32_t>(c.data[0]) << 8 | c.data[1];
  int index = static_cast<int>(p->depth == 16 ? grey >> 8 : grey);
  if (index >= (p->depth >= 8 ? 256 : 1 << p->depth)) return 1;
  uint16_t d = displayOf(p->palette[index]);
  bool clash = (index > 0 && displayOf(p->palette[index - 1]) == d) ||
               (index + 1 < p->paletteCount && displayOf(p->palette[index + 1]) == d);
  if (clash) {
    for (int bit = 0; bit < 8; bit++) {
      uint32_t flipped = p->palette[index] ^ (1u << bit);
      if (displayOf(flipped) != d) {
        p->palette[index] = flipped;
        break;
      }
    }
    sendPalette(p);
  }
  p->sink->setTransparentColour(p->sink, p->palette[index] & 0xFFFFFF, index);
  return 1;
}

// tRNS: transparency by colour type.
int onTransparency(Png* p, const Chunk& c) {
  if (!p->haveHeader || p->colourType == 4 || p->colourType == 6 || p->idatDone) {
    return fail(kIllegalArgument);
  }
  p->trnsSeen = true;
  if (p->colourType == 3) return paletteTransparency(p, c);
  if (p->colourType == 0) return greyTransparency(p, c);
  if (c.length < 6) return fail(kIllegalArgument);
  int at = p->depth == 16 ? 0 : 1;
  uint32_t rgb = static_cast<uint32_t>(c.data[at]) << 16 | c.data[2 + at] << 8 | c.data[4 + at];
  p->sink->setTransparentColour(p->sink, rgb, -1);
  return 1;
}

// Inflates the first run of IDAT chunks, starting with c, into p->raw.
int inflateData(Png* p, Chunk c) {
  z_stream z;
  memset(&z, 0, sizeof(z));
  if (inflateInit(&z) != Z_OK) return fail(kOutOfMemory);
  z.next_out = p->raw;
  z.avail_out = static_cast<uInt>(p->rawSize);
  int result = 1;
  for (;;) {
    z.next_in = const_cast<Bytef*>(c.data);
    z.avail_in = c.length;
    int r = Z_OK;
    while (z.avail_in > 0 && r == Z_OK && z.avail_out > 0) r = inflate(&z, Z_NO_FLUSH);
    if (r == Z_STREAM_END || (r == Z_OK && z.avail_out == 0)) break;  // extra data ignored
    if (r != Z_OK && r != Z_BUF_ERROR) {
      result = fail(r == Z_MEM_ERROR ? kOutOfMemory : kIllegalArgument);
      break;
    }
    if (readChunk(p, &c) < 0) {
      result = -1;
      break;
    }
    if (c.type != kIDAT) {
      result = fail(kIllegalArgument);
      break;
    }
  }
  inflateEnd(&z);
  return result;
}

// Paeth predictor.
uint8_t paeth(int a, int b, int c) {
  int pa = abs(b - c), pb = abs(a - c), pc = abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes the filter of one row in place; prev is the previous row of the pass or null.
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prev, int64_t n, int bpp) {
  switch (type) {
    case 0: return true;
    case 1:
      for (int64_t i = bpp; i < n; i++) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
      return true;
    case 2:
      if (prev) for (int64_t i = 0; i < n; i++) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
      return true;
    case 3:
      for (int64_t i = 0; i < n; i++) {
        int left = i >= bpp ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
        row[i] = static_cast<uint8_t>(row[i] + ((left + up) >> 1));
      }
      return true;
    case 4:
      for (int64_t i = 0; i < n; i++) {
        int left = i >= bpp ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
        int upLeft = (prev && i >= bpp) ? prev[i - bpp] : 0;
        row[i] = static_cast<uint8_t>(row[i] + paeth(left, up, upLeft));
      }
      return true;
    default: return false;
  }
}

// Sample k of a row of depth-bit samples (16-bit samples give their high byte).
uint8_t sampleAt(const uint8_t* row, int depth, int64_t k) {
  switch (depth) {
    case 16: return row[2 * k];
    case 8: return row[k];
    default: {
      int64_t bit = k * depth;
      int shift = 8 - depth - static_cast<int>(bit & 7);
      return static_cast<uint8_t>(row[bit >> 3] >> shift & ((1 << depth) - 1));
    }
  }
}

// Unfilters every row of every pass in place; -1 after throwing on a bad filter type.
int unfilterAll(Png* p) {
  int bpp = bitsPerPixel(p) / 8;
  if (bpp < 1) bpp = 1;
  uint8_t* at = p->raw;
  int passes = p->interlace ? 7 : 1;
  for (int pass = 0; pass < passes; pass++) {
    const int* a = p->interlace ? kAdam7[pass] : nullptr;
    int64_t pw = a ? (p->width - a[0] + a[2] - 1) / a[2] : p->width;
    int64_t ph = a ? (p->height - a[1] + a[3] - 1) / a[3] : p->height;
    if (pw <= 0 || ph <= 0) continue;
    int64_t n = rowBytes(p, pw);
    const uint8_t* prev = nullptr;
    for (int64_t r = 0; r < ph; r++, at += n + 1) {
      if (!unfilter(at[0], at + 1, prev, n, bpp)) return fail(kIllegalArgument);
      prev = at + 1;
    }
  }
  return 1;
}

// Samples of the whole image, channels bytes per pixel, gathered from the seven passes.
uint8_t* deinterlace(const Png* p) {
  size_t pixels = static_cast<size_t>(p->width) * p->height;
  auto* out = static_cast<uint8_t*>(malloc(pixels * p->channels));
  if (out == nullptr) return nullptr;
  const uint8_t* at = p->raw;
  for (const auto& a : kAdam7) {
    int64_t pw = (p->width - a[0] + a[2] - 1) / a[2];
    int64_t ph = (p->height - a[1] + a[3] - 1) / a[3];
    if (pw <= 0 || ph <= 0) continue;
    int64_t n = rowBytes(p, pw);
    for (int64_t r = 0; r < ph; r++, at += n + 1) {
      int64_t y = a[1] + r * a[3];
      for (int64_t i = 0; i < pw; i++) {
        int64_t x = a[0] + i * a[2];
        uint8_t* px = out + (static_cast<size_t>(y) * p->width + x) * p->channels;
        for (int k = 0; k < p->channels; k++) px[k] = sampleAt(at + 1, p->depth, i * p->channels + k);
      }
    }
  }
  return out;
}

// Hands the rows to the sink; 1, or 0 when the row buffers cannot be allocated.
int deliver(Png* p) {
  ImageDecoderSink* s = p->sink;
  int64_t n = rowBytes(p, p->width);
  bool direct = !p->interlace && p->depth == 8 && p->colourType != 4 &&
                p->colourType != 6 && !p->partialAlpha;
  if (direct) {
    for (int32_t y = 0; y < p->height; y++) {
      s->writeRow(s, y, p->raw + y * (n + 1) + 1, nullptr, p->colourType == 2);
    }
    return 1;
  }
  uint8_t* samples = p->interlace ? deinterlace(p) : nullptr;
  auto* line = static_cast<uint8_t*>(malloc(static_cast<size_t>(p->width) * 3));
  auto* mask = static_cast<uint8_t*>(malloc(static_cast<size_t>(p->width)));
  if ((p->interlace && samples == nullptr) || line == nullptr || mask == nullptr) {
    free(samples);
    free(line);
    free(mask);
    return 0;
  }
  bool rgb = p->colourType == 2 || p->colourType == 6;
  bool alpha = p->colourType == 4 || p->colourType == 6;
  int colours = rgb ? 3 : 1;
  for (int32_t y = 0; y < p->height; y++) {
    const uint8_t* row = p->raw + y * (n + 1) + 1;
    const uint8_t* px = samples ? samples + static_cast<size_t>(y) * p->width * p->channels : nullptr;
    for (int32_t x = 0; x < p->width; x++) {
      for (int k = 0; k < colours; k++) {
        line[x * colours + k] = px ? px[x * p->channels + k]
                                   : sampleAt(row, p->depth, static_cast<int64_t>(x) * p->channels + k);
      }
      if (alpha) {
        mask[x] = px ? px[x * p->channels + colours]
                     : sampleAt(row, p->depth, static_cast<int64_t>(x) * p->channels + colours);
      } else if (p->partialAlpha) {
        uint8_t index = line[x];
        mask[x] = index > p->lastCovered ? 255 : static_cast<uint8_t>(255 - (p->palette[index] >> 24));
      }
    }
    s->writeRow(s, y, line, (alpha || p->partialAlpha) ? mask : nullptr, rgb);
  }
  free(samples);
  free(line);
  free(mask);
  return 1;
}

// The first IDAT run: inflated, unfiltered and delivered.
int onImageData(Png* p, const Chunk& c) {
  if (!p->haveHeader || (p->colourType == 3 && !p->plteSeen)) return fail(kIllegalArgument);
  int64_t total = 0;
  int passes = p->interlace ? 7 : 1;
  for (int pass = 0; pass < passes; pass++) {
    const int* a = p->interlace ? kAdam7[pass] : nullptr;
    int64_t pw = a ? (p->width - a[0] + a[2] - 1) / a[2] : p->width;
    int64_t ph = a ? (p->height - a[1] + a[3] - 1) / a[3] : p->height;
    if (pw > 0 && ph > 0) total += (rowBytes(p, pw) + 1) * ph;
  }
  if (total > kMaxRawBytes) return fail(kOutOfMemory);
  p->raw = static_cast<uint8_t*>(calloc(static_cast<size_t>(total), 1));
  if (p->raw == nullptr) return fail(kOutOfMemory);
  p->rawSize = total;
  p->idatDone = true;
  if (inflateData(p, c) < 0 || unfilterAll(p) < 0) return -1;
  return deliver(p);
}

// Reads chunks up to IEND.
int decodeChunks(Png* p) {
  for (;;) {
    Chunk c;
    if (readChunk(p, &c) < 0) return -1;
    int r = 1;
    if (c.type == kIHDR) {
      r = onHeader(p, c);
    } else if (c.type == kPLTE) {
      r = onPalette(p, c);
    } else if (c.type == kTRNS) {
      r = onTransparency(p, c);
    } else if (c.type == kIDAT) {
      if (!p->idatDone) r = onImageData(p, c);
    } else if (c.type == kIEND) {
      if (!p->idatDone) return fail(kIllegalArgument);
      p->sink->finish(p->sink);
      return 1;
    }
    if (r <= 0) return r;
  }
}

}  // namespace

int PNG_decode(const uint8_t* data, int32_t length, ImageDecoderSink* sink) {
  if (length < 9 || memcmp(data, kSignature, 8) != 0) return fail(kIllegalArgument);
  Png* p = static_cast<Png*>(calloc(1, sizeof(Png)));
  if (p == nullptr) return fail(kOutOfMemory);
  new (p) Png();
  p->data = data;
  p->pos = 8;
  p->length = length;
  p->sink = sink;
  int r = decodeChunks(p);
  free(p->raw);
  free(p);
  return r;
}
