// The text rasteriser over FreeType: metric-compatible sans serif faces for the proportional
// and system fonts, a monospace face for the fixed font, and a wide-coverage face for
// characters the main face lacks (CJK). Glyphs are rendered monochrome with hinting, so
// every build of the same FreeType and font files produces the same pixels.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontRaster.h"

namespace {

// The font files: four styles of the sans face, four of the monospace face, the fallback.
enum FontFile {
  kSans, kSansBold, kSansItalic, kSansBoldItalic,
  kMono, kMonoBold, kMonoItalic, kMonoBoldItalic,
  kFallback, kFontFileCount
};

const char* const kFileNames[kFontFileCount] = {
    "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
    "LiberationSans-Italic.ttf",  "LiberationSans-BoldItalic.ttf",
    "DejaVuSansMono.ttf",         "DejaVuSansMono-Bold.ttf",
    "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf",
    "DroidSansFallbackFull.ttf",
};

// A font file read into memory once.
struct FileData {
  bool tried;
  unsigned char* bytes;
  long size;
};

FT_Library g_library = nullptr;
FileData g_files[kFontFileCount];
char g_fontDir[1024];

// Fills g_fontDir: the setting, the environment, or "fonts" beside the executable.
void chooseFontDir() {
  if (g_fontDir[0] != 0) return;
  const char* env = getenv("ZELK_FONT_DIR");
  if (env != nullptr && *env != 0) {
    snprintf(g_fontDir, sizeof(g_fontDir), "%s", env);
    return;
  }
  char exe[900];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) {
    snprintf(g_fontDir, sizeof(g_fontDir), "fonts");
    return;
  }
  exe[n] = 0;
  char* slash = strrchr(exe, '/');
  if (slash != nullptr) *slash = 0;
  snprintf(g_fontDir, sizeof(g_fontDir), "%s/fonts", exe);
}

// The bytes of one font file, read at first use; null when it cannot be read.
const FileData* fileData(FontFile which) {
  FileData& d = g_files[which];
  if (d.tried) return d.bytes ? &d : nullptr;
  d.tried = true;
  chooseFontDir();
  char path[1200];
  snprintf(path, sizeof(path), "%s/%s", g_fontDir, kFileNames[which]);
  FILE* f = fopen(path, "rb");
  if (f == nullptr) return nullptr;
  if (fseek(f, 0, SEEK_END) == 0) {
    long size = ftell(f);
    if (size > 0 && fseek(f, 0, SEEK_SET) == 0) {
      d.bytes = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
      if (d.bytes != nullptr && fread(d.bytes, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size)) {
        d.size = size;
      } else {
        free(d.bytes);
        d.bytes = nullptr;
      }
    }
  }
  fclose(f);
  return d.bytes ? &d : nullptr;
}

// Opens a face of one file at a pixel height; null on failure.
FT_Face openFace(FontFile which, int32_t pixelHeight) {
  if (g_library == nullptr && FT_Init_FreeType(&g_library) != 0) {
    g_library = nullptr;
    return nullptr;
  }
  const FileData* d = fileData(which);
  if (d == nullptr) return nullptr;
  FT_Face face;
  if (FT_New_Memory_Face(g_library, d->bytes, d->size, 0, &face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

// Rounds a 26.6 value up to whole pixels.
int32_t ceilPixels(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

}  // namespace

struct FontRasterFont {
  FT_Face face;
  FT_Face fallback;     // opened at first need
  bool fallbackTried;
  int32_t pixelHeight;
  bool underline;
  int32_t ascent, descent, leading;
};

namespace {

// Loads and renders ch in the face that has it; returns that face's glyph slot or null.
FT_GlyphSlot renderGlyph(FontRasterFont* f, uint32_t ch) {
  FT_Face face = f->face;
  if (FT_Get_Char_Index(face, ch) == 0 && ch >= 0x80) {
    if (!f->fallbackTried) {
      f->fallbackTried = true;
      f->fallback = openFace(kFallback, f->pixelHeight);
    }
    if (f->fallback != nullptr && FT_Get_Char_Index(f->fallback, ch) != 0) face = f->fallback;
  }
  if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return nullptr;
  if (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO &&
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
    return nullptr;
  }
  return face->glyph;
}

// Sets pixel (x, y) of a 1-bit bitmap when it lies inside.
void setBit(uint8_t* bits, int32_t stride, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  bits[y * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

}  // namespace

void fontRaster_setFontDir(const char* dir) {
  snprintf(g_fontDir, sizeof(g_fontDir), "%s", dir ? dir : "");
  // Files already loaded stay; those that could not be read are looked for again.
  for (FileData& d : g_files) {
    if (d.bytes == nullptr) d.tried = false;
  }
}

FontRasterFont* fontRaster_create(int32_t pixelHeight, bool bold, bool italic, bool underline,
                                  bool monospace) {
  if (pixelHeight < 1) pixelHeight = 1;
  int style = (bold ? 1 : 0) | (italic ? 2 : 0);
  FontFile which = static_cast<FontFile>((monospace ? kMono : kSans) + style);
  FT_Face face = openFace(which, pixelHeight);
  if (face == nullptr) return nullptr;
  auto* f = static_cast<FontRasterFont*>(calloc(1, sizeof(FontRasterFont)));
  if (f == nullptr) {
    FT_Done_Face(face);
    return nullptr;
  }
  f->face = face;
  f->pixelHeight = pixelHeight;
  f->underline = underline;
  const FT_Size_Metrics& m = face->size->metrics;
  f->ascent = ceilPixels(m.ascender);
  f->descent = ceilPixels(-m.descender);
  int32_t gap = ceilPixels(m.height) - f->ascent - f->descent;
  f->leading = gap > 0 ? gap : 0;
  return f;
}

void fontRaster_release(FontRasterFont* f) {
  if (f == nullptr) return;
  FT_Done_Face(f->face);
  if (f->fallback != nullptr) FT_Done_Face(f->fallback);
  free(f);
}

void fontRaster_metrics(const FontRasterFont* f, int32_t* ascent, int32_t* descent,
                        int32_t* leading) {
  *ascent = f->ascent;
  *descent = f->descent;
  *leading = f->leading;
}

int32_t fontRaster_advance(FontRasterFont* f, uint32_t ch) {
  FT_GlyphSlot g = renderGlyph(f, ch);
  if (g == nullptr) return 0;
  return static_cast<int32_t>((g->advance.x + 32) >> 6);
}

int32_t fontRaster_draw(FontRasterFont* f, uint32_t ch, uint8_t* bits, int32_t stride,
                        int32_t width, int32_t height) {
  int32_t rows = f->ascent + f->descent;
  FT_GlyphSlot g = renderGlyph(f, ch);
  if (g == nullptr) return rows;
  const FT_Bitmap& bm = g->bitmap;
  int32_t left = g->bitmap_left, top = f->ascent - g->bitmap_top;
  for (uint32_t r = 0; r < bm.rows; r++) {
    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
    for (uint32_t col = 0; col < bm.width; col++) {
      if (src[col >> 3] & (0x80 >> (col & 7))) {
        setBit(bits, stride, width, height, left + static_cast<int32_t>(col),
               top + static_cast<int32_t>(r));
      }
    }
  }
  if (f->underline) {
    int32_t advance = static_cast<int32_t>((g->advance.x + 32) >> 6);
    int32_t y = f->ascent + 1 < rows ? f->ascent + 1 : rows - 1;
    for (int32_t x = 0; x < advance; x++) setBit(bits, stride, width, height, x, y);
  }
  return rows;
}

void fontRaster_shutdown() {
  for (FileData& d : g_files) {
    free(d.bytes);
    d = FileData{false, nullptr, 0};
  }
  if (g_library != nullptr) {
    FT_Done_FreeType(g_library);
    g_library = nullptr;
  }
}
