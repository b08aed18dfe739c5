// The GIF decoder (GIF87a and GIF89a, first image only): the logical screen, colour tables,
// graphic control, comment, plain text and application extensions, and LZW decoding into
// rows, interlaced or in order. The image is placed at its offsets in the logical screen;
// pixels outside it take the transparent index when there is one, else the background.
#include <cstdlib>
#include <cstring>

#include "defaultLCDUI.h"
#include "imageDecoders.h"

namespace {

constexpr int kMaxCodes = 4096;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Throws a code; returns -1 for the caller to pass on.
int fail(int code) {
  LCDUI_vmThrow(code);
  return -1;
}

// The decoder's state.
struct Gif {
  const uint8_t* data;
  int64_t pos, length;
  ImageDecoderSink* sink;
  int32_t screenW, screenH;
  uint8_t background;
  uint32_t* globalTable;
  int globalCount;
  bool transparent;
  uint8_t transparentIndex;
};

// Skips data sub-blocks up to their zero terminator; -1 after throwing when one is longer
// than the data left.
int skipSubBlocks(Gif* g) {
  for (;;) {
    if (g->pos >= g->length) return fail(kIllegalArgument);
    int n = g->data[g->pos++];
    if (n == 0) return 1;
    if (n > g->length - g->pos) return fail(kIllegalArgument);
    g->pos += n;
  }
}

// Reads a colour table of n entries into a new native table; null when short or no memory.
uint32_t* readTable(Gif* g, int n) {
  if (static_cast<int64_t>(n) * 3 > g->length - g->pos) return nullptr;
  auto* t = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * n));
  if (t == nullptr) return nullptr;
  for (int i = 0; i < n; i++) {
    const uint8_t* e = g->data + g->pos + 3 * i;
    t[i] = static_cast<uint32_t>(e[0]) << 16 | e[1] << 8 | e[2];
  }
  g->pos += static_cast<int64_t>(n) * 3;
  return t;
}

// Reads an extension after its 0x21 introducer; 1, or -1 after throwing.
int readExtension(Gif* g) {
  if (g->pos >= g->length) return fail(kIllegalArgument);
  int label = g->data[g->pos++];
  switch (label) {
    case 0xF9: {
      if (g->length - g->pos < 6 || g->data[g->pos] != 4) return fail(kIllegalArgument);
      const uint8_t* b = g->data + g->pos + 1;
      if (b[4] != 0) return fail(kIllegalArgument);
      g->transparent = (b[0] & 1) != 0;
      g->transparentIndex = b[3];
      g->pos += 6;
      return 1;
    }
    case 0xFE:
    case 0x01:
      return skipSubBlocks(g);
    case 0xFF: {
      if (g->pos >= g->length) return fail(kIllegalArgument);
      int n = g->data[g->pos++];
      if (n > g->length - g->pos) return fail(kIllegalArgument);
      // "NETSCAPE2.0" carries the loop count and buffer size, which leave the first
      // frame unchanged; its sub-blocks are skipped with the others.
      g->pos += n;
      return skipSubBlocks(g);
    }
    default:
      return fail(kIllegalArgument);
  }
}

// Reads LZW codes least significant bit first across the data sub-blocks.
struct BitReader {
  Gif* g;
  uint32_t bits = 0;
  int count = 0;
  int blockLeft = 0;
  bool ended = false;   // the zero-length terminator was read

  // Next code of size bits; false when the sub-blocks end first.
  bool next(int size, int* code) {
    while (count < size) {
      if (blockLeft == 0) {
        if (ended || g->pos >= g->length) return false;
        blockLeft = g->data[g->pos++];
        if (blockLeft == 0) {
          ended = true;
          return false;
        }
      }
      if (g->pos >= g->length) return false;
      bits |= static_cast<uint32_t>(g->data[g->pos++]) << count;
      count += 8;
      blockLeft--;
    }
    *code = static_cast<int>(bits & ((1u << size) - 1));
    bits >>= size;
    count -= size;
    return true;
  }

  // Skips what is left of the sub-blocks.
  void skipRest() {
    int64_t left = g->length - g->pos;
    g->pos += blockLeft < left ? blockLeft : left;
    blockLeft = 0;
    while (!ended && g->pos < g->length) {
      int n = g->data[g->pos++];
      if (n == 0) break;
      g->pos += n < g->length - g->pos ? n : g->length - g->pos;
    }
  }
};

// Places decoded indices into rows of the logical screen and hands them to the sink.
struct RowWriter {
  Gif* g;
  uint8_t* row;          // screen width bytes
  uint8_t fill;
  int32_t left, top, width, height;
  bool interlaced;
  int32_t x = 0, y = 0, pass = 0, delivered = 0;

  bool done() const { return delivered >= height; }

  // Hands the current row over and moves to the next one of the pass order.
  void flush() {
    g->sink->writeRow(g->sink, top + y, row, nullptr, 0);
    memset(row, fill, static_cast<size_t>(g->screenW));
    x = 0;
    delivered++;
    if (!interlaced) {
      y++;
      return;
    }
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    y += kStep[pass];
    while (y >= height && pass < 3) {
      pass++;
      y = kStart[pass];
    }
  }

  void put(uint8_t index) {
    if (done()) return;
    row[left + x] = index;
    if (++x == width) flush();
  }
};

// Decodes the LZW data of one image; 1 success, 0 malformed data.
int decodeLzw(Gif* g, RowWriter* w) {
  if (g->pos >= g->length) return 0;
  int minSize = g->data[g->pos++];
  if (minSize < 1 || minSize > 11) return 0;
  auto* prefix = static_cast<uint16_t*>(malloc(sizeof(uint16_t) * kMaxCodes));
  auto* suffix = static_cast<uint8_t*>(malloc(kMaxCodes));
  auto* stack = static_cast<uint8_t*>(malloc(kMaxCodes + 1));
  if (prefix == nullptr || suffix == nullptr || stack == nullptr) {
    free(prefix);
    free(suffix);
    free(stack);
    return 0;
  }
  int clear = 1 << minSize, end = clear + 1;
  for (int i = 0; i < clear; i++) {
    prefix[i] = 0;
    suffix[i] = static_cast<uint8_t>(i);
  }
  int size = minSize + 1, next = clear + 2, prev = -1;
  uint8_t first = 0;
  BitReader in{g};
  int result = 1;
  while (!w->done()) {
    int code;
    if (!in.next(size, &code)) {
      result = 0;
      break;
    }
    if (code == clear) {
      size = minSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) break;
    if (code > next || (code == next && (prev < 0 || next >= kMaxCodes))) {
      result = 0;
      break;
    }
    // Unwind the string of the code (or of prev plus its first byte).
    int sp = 0, c = code;
    if (code == next) {
      stack[sp++] = first;
      c = prev;
    }
    while (c >= clear) {
      stack[sp++] = suffix[c];
      c = prefix[c];
    }
    stack[sp++] = static_cast<uint8_t>(c);
    first = static_cast<uint8_t>(c);
    while (sp > 0) w->put(stack[--sp]);
    if (prev >= 0 && next < kMaxCodes) {
      prefix[next] = static_cast<uint16_t>(prev);
      suffix[next] = first;
      next++;
      if (next == (1 << size) && size < 12) size++;
    }
    prev = code;
  }
  in.skipRest();
  // An image whose data ends with an end code before its last pixel keeps the fill.
  if (result == 1 && !w->done() && w->x > 0) w->flush();
  free(prefix);
  free(suffix);
  free(stack);
  return result;
}

// Decodes the image after its 0x2C introducer; 1, 0, or -1 after throwing.
int readImage(Gif* g) {
  if (g->length - g->pos <= 8) return 0;
  const uint8_t* d = g->data + g->pos;
  int32_t left = le16(d), top = le16(d + 2), width = le16(d + 4), height = le16(d + 6);
  int packed = d[8];
  g->pos += 9;
  if (left + width > g->screenW || top + height > g->screenH) return 0;
  uint32_t* local = nullptr;
  int count = g->globalCount;
  if (packed & 0x80) {
    count = 2 << (packed & 7);
    local = readTable(g, count);
    if (local == nullptr) return 0;
  }
  const uint32_t* table = local ? local : g->globalTable;
  if (table == nullptr) count = 0;
  ImageDecoderSink* s = g->sink;
  s->setPalette(s, table, count);
  uint8_t fill = g->background;
  if (g->transparent) {
    uint32_t colour = g->transparentIndex < count ? table[g->transparentIndex] : 0;
    s->setTransparentColour(s, colour, g->transparentIndex);
    fill = g->transparentIndex;
  }
  auto* row = static_cast<uint8_t*>(malloc(static_cast<size_t>(g->screenW) + 1));
  if (row == nullptr) {
    free(local);
    return 0;
  }
  memset(row, fill, static_cast<size_t>(g->screenW) + 1);
  // Rows of the screen the image does not cover.
  for (int32_t y = 0; y < g->screenH; y++) {
    if (y < top || y >= top + height) s->writeRow(s, y, row, nullptr, 0);
  }
  int result = 1;
  if (width > 0 && height > 0) {
    RowWriter w{g, row, fill, left, top, width, height, (packed & 0x40) != 0};
    result = decodeLzw(g, &w);
  }
  free(row);
  free(local);
  return result;
}

// Reads blocks until the first image or the trailer.
int readBlocks(Gif* g) {
  for (;;) {
    if (g->pos >= g->length) return fail(kIllegalArgument);
    int introducer = g->data[g->pos++];
    if (introducer == 0x21) {
      if (readExtension(g) < 0) return -1;
    } else if (introducer == 0x2C) {
      return readImage(g);
    } else if (introducer == 0x3B) {
      return 1;
    } else {
      return fail(kIllegalArgument);
    }
  }
}

}  // namespace

int GIF_decode(const uint8_t* data, int32_t length, ImageDecoderSink* sink) {
  if (length < 6 || memcmp(data, "GIF8", 4) != 0 || (data[4] != '7' && data[4] != '9') ||
      data[5] != 'a' || length < 13) {
    return fail(kIllegalArgument);
  }
  Gif g{};
  g.data = data;
  g.length = length;
  g.sink = sink;
  g.screenW = le16(data + 6);
  g.screenH = le16(data + 8);
  int packed = data[10];
  g.background = data[11];
  g.pos = 13;
  if (LCDUI_sinkAllocRecord(sink) < 0) return -1;
  int r = sink->allocImageBuffer(sink, g.screenW, g.screenH);
  if (r <= 0) return r < 0 ? -1 : fail(kOutOfMemory);
  if (packed & 0x80) {
    g.globalCount = 2 << (packed & 7);
    g.globalTable = readTable(&g, g.globalCount);
    if (g.globalTable == nullptr) return 0;
  }
  int result = readBlocks(&g);
  if (result > 0) sink->finish(sink);
  free(g.globalTable);
  return result;
}
