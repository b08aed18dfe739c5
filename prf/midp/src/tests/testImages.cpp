// Canvases, ASCII-art views and fixture encoders for the graphics tests.
#include "testImages.h"

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>

extern "C" {
#include <jpeglib.h>
}

#include "displayPort.h"

uint16_t rgb565(uint32_t rgb) { return OPL_ui_rgb888To565(rgb); }

Canvas::Canvas(int32_t w, int32_t h) {
  image = fakeVm_mutableImage(w, h);
  b = fakeVm_buffer(image);
  clip(0, 0, w, h);
}

Canvas::~Canvas() { fakeVm_freeImage(image); }

void Canvas::clip(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t box[4] = {x, y, x + w, y + h};
  LCDUI_initContext(&c, b, box, 0x0000, 255, 0, false);
}

std::string artOf(const ImageBuffer* b) {
  std::string s;
  for (int32_t y = 0; y < b->height; y++) {
    for (int32_t x = 0; x < b->width; x++) {
      uint16_t p = LCDUI_row(b, y)[x];
      s += p == 0xFFFF ? '.' : p == 0 ? '#' : 'o';
    }
    s += '\n';
  }
  return s;
}

std::string Canvas::art() const { return artOf(b); }

// ------------------------------------------------------------------------------------
// PNG

namespace {
void put32(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 24));
  v.push_back(static_cast<uint8_t>(x >> 16));
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

uint8_t paethOf(int a, int b, int c) {
  int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Packs one row of samples into bytes.
std::vector<uint8_t> packRow(const PngFixture& s, const SampleFn& sample, int32_t y,
                             const std::vector<int32_t>& xs) {
  int ch = pngChannels(s.colourType);
  std::vector<uint8_t> out((static_cast<size_t>(xs.size()) * ch * s.depth + 7) / 8);
  size_t bit = 0;
  for (int32_t x : xs) {
    for (int c = 0; c < ch; c++) {
      uint32_t v = sample(x, y, c);
      if (s.depth == 16) {
        out[bit / 8] = static_cast<uint8_t>(v >> 8);
        out[bit / 8 + 1] = static_cast<uint8_t>(v);
      } else if (s.depth == 8) {
        out[bit / 8] = static_cast<uint8_t>(v);
      } else {
        out[bit / 8] |= static_cast<uint8_t>(v << (8 - s.depth - bit % 8));
      }
      bit += s.depth;
    }
  }
  return out;
}
}  // namespace

int pngChannels(int colourType) {
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  return kChannels[colourType];
}

std::vector<uint8_t> pngChunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> c;
  put32(c, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  c.insert(c.end(), body.begin(), body.end());
  put32(c, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return c;
}

std::vector<uint8_t> makePng(const PngFixture& s, const SampleFn& sample) {
  static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  int bpp = std::max(1, pngChannels(s.colourType) * s.depth / 8);
  std::vector<uint8_t> raw;
  int filter = 0;
  int passes = s.interlace ? 7 : 1;
  for (int p = 0; p < passes; p++) {
    int x0 = s.interlace ? kPasses[p][0] : 0, y0 = s.interlace ? kPasses[p][1] : 0;
    int dx = s.interlace ? kPasses[p][2] : 1, dy = s.interlace ? kPasses[p][3] : 1;
    std::vector<int32_t> xs;
    for (int32_t x = x0; x < s.width; x += dx) xs.push_back(x);
    if (xs.empty()) continue;
    std::vector<uint8_t> prev;
    for (int32_t y = y0; y < s.height; y += dy) {
      std::vector<uint8_t> row = packRow(s, sample, y, xs), out(row.size());
      int f = filter++ % 5;
      for (size_t i = 0; i < row.size(); i++) {
        int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
        int b = prev.empty() ? 0 : prev[i];
        int c = (i >= static_cast<size_t>(bpp) && !prev.empty()) ? prev[i - bpp] : 0;
        int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paethOf(a, b, c);
        out[i] = static_cast<uint8_t>(row[i] - pred);
      }
      raw.push_back(static_cast<uint8_t>(f));
      raw.insert(raw.end(), out.begin(), out.end());
      prev = row;
    }
  }
  uLongf packedLen = compressBound(raw.size());
  std::vector<uint8_t> packed(packedLen);
  compress2(packed.data(), &packedLen, raw.data(), raw.size(), 9);
  packed.resize(packedLen);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  put32(ihdr, static_cast<uint32_t>(s.width));
  put32(ihdr, static_cast<uint32_t>(s.height));
  ihdr.push_back(static_cast<uint8_t>(s.depth));
  ihdr.push_back(static_cast<uint8_t>(s.colourType));
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(s.interlace ? 1 : 0);
  auto add = [&](const std::vector<uint8_t>& c) { png.insert(png.end(), c.begin(), c.end()); };
  add(pngChunk("IHDR", ihdr));
  if (!s.palette.empty()) {
    std::vector<uint8_t> plte;
    for (uint32_t e : s.palette) {
      plte.push_back(static_cast<uint8_t>(e >> 16));
      plte.push_back(static_cast<uint8_t>(e >> 8));
      plte.push_back(static_cast<uint8_t>(e));
    }
    add(pngChunk("PLTE", plte));
  }
  if (!s.trns.empty()) add(pngChunk("tRNS", s.trns));
  for (const auto& c : s.extraBeforeIdat) add(c);
  size_t n = static_cast<size_t>(std::max(1, s.idatChunks));
  size_t part = (packed.size() + n - 1) / n;
  for (size_t i = 0; i < n; i++) {
    size_t from = std::min(packed.size(), i * part), to = std::min(packed.size(), from + part);
    add(pngChunk("IDAT", std::vector<uint8_t>(packed.begin() + from, packed.begin() + to)));
  }
  add(pngChunk("IEND", {}));
  return png;
}

// ------------------------------------------------------------------------------------
// GIF

std::vector<uint8_t> gifLzw(int minSize, const std::vector<uint8_t>& indices) {
  std::vector<uint8_t> bytes;
  uint32_t acc = 0;
  int bits = 0;
  int clear = 1 << minSize, size = minSize + 1, next = clear + 2;
  auto emit = [&](int code) {
    acc |= static_cast<uint32_t>(code) << bits;
    bits += size;
    while (bits >= 8) {
      bytes.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  std::map<std::pair<int, int>, int> dict;
  emit(clear);
  int prefix = -1;
  for (uint8_t v : indices) {
    if (prefix < 0) {
      prefix = v;
      continue;
    }
    auto it = dict.find({prefix, v});
    if (it != dict.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    dict[{prefix, v}] = next++;
    // The decoder adds its entry one code later: it widens once it has used all codes.
    if (next - 1 == (1 << size) && size < 12) size++;
    if (next >= 4094) {
      emit(clear);
      dict.clear();
      size = minSize + 1;
      next = clear + 2;
    }
    prefix = v;
  }
  if (prefix >= 0) emit(prefix);
  emit(clear + 1);
  if (bits > 0) bytes.push_back(static_cast<uint8_t>(acc));
  std::vector<uint8_t> out = {static_cast<uint8_t>(minSize)};
  for (size_t i = 0; i < bytes.size(); i += 255) {
    size_t n = std::min<size_t>(255, bytes.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + n);
  }
  out.push_back(0);
  return out;
}

std::vector<uint8_t> makeGif(const GifFixture& s, const std::vector<uint8_t>& indices) {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  auto le = [&](int v) {
    g.push_back(static_cast<uint8_t>(v));
    g.push_back(static_cast<uint8_t>(v >> 8));
  };
  le(s.screenW);
  le(s.screenH);
  int bitsPer = 1;
  while ((1u << bitsPer) < s.palette.size()) bitsPer++;
  g.push_back(static_cast<uint8_t>(0x80 | (bitsPer - 1)));
  g.push_back(0);
  g.push_back(0);
  for (size_t i = 0; i < (1u << bitsPer); i++) {
    uint32_t e = i < s.palette.size() ? s.palette[i] : 0;
    g.push_back(static_cast<uint8_t>(e >> 16));
    g.push_back(static_cast<uint8_t>(e >> 8));
    g.push_back(static_cast<uint8_t>(e));
  }
  if (s.netscape) {
    const uint8_t app[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                           3, 1, 0, 0, 0};
    g.insert(g.end(), app, app + sizeof(app));
  }
  const uint8_t comment[] = {0x21, 0xFE, 3, 'h', 'i', '!', 0};
  g.insert(g.end(), comment, comment + sizeof(comment));
  if (s.transparent >= 0) {
    const uint8_t gce[] = {0x21, 0xF9, 4, 1, 10, 0, static_cast<uint8_t>(s.transparent), 0};
    g.insert(g.end(), gce, gce + sizeof(gce));
  }
  std::vector<uint8_t> order = indices;
  if (s.interlace) {
    order.clear();
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; p++) {
      for (int y = kStart[p]; y < s.height; y += kStep[p]) {
        order.insert(order.end(), indices.begin() + y * s.width, indices.begin() + (y + 1) * s.width);
      }
    }
  }
  auto image = [&](const std::vector<uint8_t>& pixels) {
    g.push_back(0x2C);
    le(s.left);
    le(s.top);
    le(s.width);
    le(s.height);
    int localBits = 1;
    while ((1u << localBits) < s.localTable.size()) localBits++;
    g.push_back(static_cast<uint8_t>((s.interlace ? 0x40 : 0) |
                                     (s.localTable.empty() ? 0 : 0x80 | (localBits - 1))));
    if (!s.localTable.empty()) {
      for (size_t i = 0; i < (1u << localBits); i++) {
        uint32_t e = i < s.localTable.size() ? s.localTable[i] : 0;
        g.push_back(static_cast<uint8_t>(e >> 16));
        g.push_back(static_cast<uint8_t>(e >> 8));
        g.push_back(static_cast<uint8_t>(e));
      }
    }
    int codeBits = s.localTable.empty() ? bitsPer : localBits;
    std::vector<uint8_t> lzw = gifLzw(std::max(2, codeBits), pixels);
    g.insert(g.end(), lzw.begin(), lzw.end());
  };
  image(order);
  if (s.secondFrame) {
    std::vector<uint8_t> other(order.size(), 0);
    image(other);
  }
  g.push_back(0x3B);
  return g;
}

// ------------------------------------------------------------------------------------
// WBMP

std::vector<uint8_t> makeWbmp(int32_t w, int32_t h, const std::vector<uint8_t>& bits) {
  std::vector<uint8_t> out = {0, 0};
  auto multi = [&](uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
      groups[n++] = v & 0x7F;
      v >>= 7;
    } while (v);
    while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
  };
  multi(static_cast<uint32_t>(w));
  multi(static_cast<uint32_t>(h));
  int32_t rowBytes = (w + 7) / 8;
  for (int32_t y = 0; y < h; y++) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int32_t x = 0; x < w; x++) {
      if (bits[static_cast<size_t>(y) * w + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// ------------------------------------------------------------------------------------
// JPEG

namespace {
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
void jpegFail(j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}
}  // namespace

std::vector<uint8_t> makeJpeg(int32_t w, int32_t h, const std::vector<uint8_t>& rgb,
                              bool progressive, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<size_t>(c.next_scanline) * w * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

std::vector<uint8_t> referenceJpeg(const std::vector<uint8_t>& data, int32_t* w, int32_t* h) {
  jpeg_decompress_struct d;
  JpegError err;
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegFail;
  err.pub.output_message = jpegQuiet;
  std::vector<uint8_t>* out = new std::vector<uint8_t>();
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    delete out;
    return {};
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  *w = static_cast<int32_t>(d.output_width);
  *h = static_cast<int32_t>(d.output_height);
  out->resize(static_cast<size_t>(*w) * *h * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out->data() + static_cast<size_t>(d.output_scanline) * *w * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::vector<uint8_t> result = std::move(*out);
  delete out;
  return result;
}
