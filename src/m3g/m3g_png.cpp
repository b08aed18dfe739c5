// PNG data decoded through libpng into a new immutable Image2D: greys, RGB and palettes, with
// the tRNS chunk turned into an alpha plane, low bit depths spread over 0..255.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "m3g_objects.h"

namespace m3g {
namespace {

/// The bytes libpng reads from: [cur, end).
struct Input {
  const uint8_t* cur;
  const uint8_t* end;
};

void readCallback(png_structp png, png_bytep to, png_size_t count) {
  auto* in = static_cast<Input*>(png_get_io_ptr(png));
  if (!in || !in->cur || count > static_cast<size_t>(in->end - in->cur)) {
    png_error(png, "Read Error");
  }
  M3GPort_memcpy(to, in->cur, count);
  in->cur += count;
}

/// Buffers a decode makes, freed on every way out (also after a libpng error).
struct Buffers {
  uint8_t* pixels = nullptr;
  uint8_t** rows = nullptr;
  uint8_t* palette = nullptr;
  void freeAll() {
    M3GPort_free(pixels);
    M3GPort_free(rows);
    M3GPort_free(palette);
    pixels = nullptr;
    rows = nullptr;
    palette = nullptr;
  }
};

const uint8_t kScale[9] = {0, 255, 85, 36, 17, 8, 4, 2, 1};

/// The decode itself; returns 1 with the handle or 0. Kept free of C++ objects with
/// destructors, since a libpng error leaves it through longjmp.
int32_t decode(int32_t length, const uint8_t* data, M3GHandle* out, Buffers* buf) {
  *out = 0;
  if (!data || length < 8 || png_sig_cmp(const_cast<png_bytep>(data), 0, 8) != 0) return 0;
  if (!pngChunkLengthsFit(length, data)) return 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 0;
  }
  Input in{data, data + length};
  if (setjmp(png_jmpbuf(png))) {
    buf->freeAll();
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
  }
  png_set_read_fn(png, &in, readCallback);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  // Sizes are checked before any buffer size is computed from them.
  if (width == 0 || height == 0 || width >= 32768 || height >= 32768 ||
      static_cast<uint64_t>(width) * height > static_cast<uint64_t>(kMaxElements)) {
    png_error(png, "Image too large");
  }
  png_bytep trnsAlpha = nullptr;
  int trnsCount = 0;
  png_color_16p trnsColor = nullptr;
  bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (trns) png_get_tRNS(png, info, &trnsAlpha, &trnsCount, &trnsColor);
  bool usableTrns = trns && depth != 16;
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  int32_t format;
  uint32_t bpp;
  bool palette = false;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      format = usableTrns ? IMG_LUMINANCE_ALPHA : IMG_LUMINANCE;
      bpp = usableTrns ? 2 : 1;
      break;
    case PNG_COLOR_TYPE_RGB:
      format = usableTrns ? IMG_RGBA : IMG_RGB;
      bpp = usableTrns ? 4 : 3;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      format = usableTrns ? IMG_RGBA : IMG_RGB;
      bpp = 1;
      palette = true;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      format = IMG_LUMINANCE_ALPHA;
      bpp = 2;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      format = IMG_RGBA;
      bpp = 4;
      break;
    default:
      png_error(png, "Unknown colour type");
  }
  png_read_update_info(png, info);
  // What libpng will write per row must be what the buffer holds, before the transparency
  // expansion (which widens greys and RGB in place).
  uint32_t readBpp = (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_RGB)
                         ? (colorType == PNG_COLOR_TYPE_GRAY ? 1 : 3)
                         : bpp;
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * readBpp) {
    png_error(png, "Unexpected row size");
  }
  size_t rowbytes = static_cast<size_t>(width) * bpp;
  int paletteEntries = 0;
  size_t paletteBytes = 0;
  if (palette) {
    png_colorp plte = nullptr;
    if (!png_get_PLTE(png, info, &plte, &paletteEntries) || paletteEntries < 1) {
      png_error(png, "Missing palette");
    }
    size_t entry = usableTrns ? 4 : 3;
    paletteBytes = static_cast<size_t>(paletteEntries) * entry;
    buf->palette = static_cast<uint8_t*>(M3GPort_malloc(paletteBytes));
    if (!buf->palette) png_error(png, "Out of memory");
    for (int i = 0; i < paletteEntries; i++) {
      uint8_t* e = buf->palette + static_cast<size_t>(i) * entry;
      e[0] = plte[i].red;
      e[1] = plte[i].green;
      e[2] = plte[i].blue;
      if (usableTrns) e[3] = i < trnsCount ? trnsAlpha[i] : 255;
    }
  }
  buf->pixels = static_cast<uint8_t*>(M3GPort_malloc(rowbytes * height));
  buf->rows = static_cast<uint8_t**>(M3GPort_malloc(sizeof(uint8_t*) * height));
  if (!buf->pixels || !buf->rows) png_error(png, "Out of memory");
  for (png_uint_32 y = 0; y < height; y++) buf->rows[y] = buf->pixels + y * rowbytes;
  png_read_image(png, buf->rows);
  png_read_end(png, nullptr);
  int32_t ok;
  int32_t total = static_cast<int32_t>(rowbytes * height);
  if (palette) {
    // Every index must name an entry of the palette.
    for (int32_t i = 0; i < total; i++) {
      if (buf->pixels[i] >= paletteEntries) png_error(png, "Palette index out of range");
    }
    ok = M3G_Image2D_createPalettized(format, static_cast<int32_t>(width),
                                      static_cast<int32_t>(height), total, buf->pixels,
                                      static_cast<int32_t>(paletteBytes), buf->palette, out);
  } else {
    if (depth < 8 && (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)) {
      for (png_uint_32 y = 0; y < height; y++) {
        uint8_t* row = buf->rows[y];
        for (size_t i = 0; i < static_cast<size_t>(width) * readBpp; i++) {
          row[i] = static_cast<uint8_t>(row[i] * kScale[depth]);
        }
      }
    }
    if (usableTrns && colorType == PNG_COLOR_TYPE_GRAY) {
      uint8_t clear = static_cast<uint8_t>((trnsColor->gray * kScale[depth < 8 ? depth : 8]) & 0xFF);
      for (png_uint_32 y = 0; y < height; y++) {
        uint8_t* row = buf->rows[y];
        for (size_t x = width; x-- > 0;) {
          uint8_t g = row[x];
          row[2 * x] = g;
          row[2 * x + 1] = g == clear ? 0 : 255;
        }
      }
    } else if (usableTrns && colorType == PNG_COLOR_TYPE_RGB) {
      uint8_t cr = static_cast<uint8_t>(trnsColor->red), cg = static_cast<uint8_t>(trnsColor->green),
              cb = static_cast<uint8_t>(trnsColor->blue);
      for (png_uint_32 y = 0; y < height; y++) {
        uint8_t* row = buf->rows[y];
        for (size_t x = width; x-- > 0;) {
          uint8_t r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
          row[4 * x] = r;
          row[4 * x + 1] = g;
          row[4 * x + 2] = b;
          row[4 * x + 3] = (r == cr && g == cg && b == cb) ? 0 : 255;
        }
      }
    }
    ok = M3G_Image2D_create(format, static_cast<int32_t>(width), static_cast<int32_t>(height), total,
                            buf->pixels, out);
  }
  buf->freeAll();
  png_destroy_read_struct(&png, &info, nullptr);
  return ok == 1 ? 1 : 0;
}

}  // namespace

/// Whether every chunk's length fits in the bytes that follow it. libpng allocates and clears
/// what a chunk claims before it reads the data, so a text chunk claiming gigabytes in a file
/// of a few hundred bytes would cost seconds and memory; such a file could never decode anyway.
/// A chunk whose header is there but whose CRC is cut off counts too: libpng reads the header
/// and allocates before it finds the end.
bool pngChunkLengthsFit(int32_t length, const uint8_t* data) {
  uint64_t at = 8;
  const uint64_t end = length > 0 ? static_cast<uint64_t>(length) : 0;
  while (at + 8 <= end) {
    uint64_t size = (static_cast<uint64_t>(data[at]) << 24) | (static_cast<uint64_t>(data[at + 1]) << 16) |
                    (static_cast<uint64_t>(data[at + 2]) << 8) | data[at + 3];
    if (size > 0x7FFFFFFFu || at + 12 > end || size > end - at - 12) return false;
    bool last = data[at + 4] == 'I' && data[at + 5] == 'E' && data[at + 6] == 'N' && data[at + 7] == 'D';
    at += 12 + size;
    if (last) break;
  }
  return true;
}

}  // namespace m3g

extern "C" int32_t M3GNative_decodePng(int32_t length, const uint8_t* data, M3GHandle* out) {
  if (!out) return 0;
  m3g::Buffers buf;
  return m3g::decode(length, data, out, &buf);
}
