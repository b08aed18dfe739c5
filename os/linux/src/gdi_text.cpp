// Fonts and text of the GDI: faces loaded by FreeType and rendered monochrome with hinting
// (host and device builds produce the same pixels from the same files), bounded caches of
// faces and of their glyphs, text metrics and extents, ExtTextOut and DrawText with line
// breaking.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <list>
#include <map>
#include <unordered_map>

#include "gdi_internal.h"

namespace wce {
namespace gui {

namespace {

// The font files: the sans face in four styles, the monospace face in four, the fallback.
enum FontFile { kSans, kSansBold, kSansItalic, kSansBoldItalic, kMono, kMonoBold, kMonoItalic, kMonoBoldItalic, kFallback, kFileCount };
const char* const kFileNames[kFileCount] = {
    "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf",
    "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf",
    "DroidSansFallbackFull.ttf",
};
const char* const kSystemDirs[] = {"/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/dejavu",
                                   "/usr/share/fonts/truetype/droid"};

// True when the file exists and can be read.
bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The folder of the running executable, or "".
std::string exeDir() {
  char buf[1024];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  std::string path(buf);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

FT_Library library() {
  static FT_Library lib = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  return lib;
}

// Opens a face of a file at a pixel size; null when it cannot.
FT_Face openFace(FontFile file, int pixels) {
  std::string path = fontFileFor(kFileNames[file]);
  if (path.empty() || !library()) return nullptr;
  FT_Face face;
  if (FT_New_Face(library(), path.c_str(), 0, &face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

// Lower-case ASCII comparison of a face name with a string.
bool faceNameIs(const WCHAR* name, const char* want) {
  int i = 0;
  for (; want[i]; ++i) {
    WCHAR c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<WCHAR>(c + 32);
    char w = want[i];
    if (w >= 'A' && w <= 'Z') w = static_cast<char>(w + 32);
    if (c != static_cast<WCHAR>(w)) return false;
  }
  return name[i] == 0;
}

// Decodes the code point at text[*i] (a surrogate pair counts once) and moves *i past it.
uint32_t nextCodePoint(const char16_t* text, int count, int* i) {
  uint32_t c = text[(*i)++];
  if (c >= 0xD800 && c < 0xDC00 && *i < count && text[*i] >= 0xDC00 && text[*i] < 0xE000) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[(*i)++] - 0xDC00);
  }
  return c;
}

}  // namespace

std::string fontFileFor(const char* fileName) {
  std::vector<std::string> dirs;
  if (const char* env = getenv("ZELK_FONT_DIR")) {
    if (*env) dirs.push_back(env);
  }
  std::string exe = exeDir();
  if (!exe.empty()) dirs.push_back(exe + "/fonts");
  for (const char* d : kSystemDirs) dirs.push_back(d);
  for (const std::string& d : dirs) {
    std::string path = d + "/" + fileName;
    if (readable(path)) return path;
  }
  return "";
}

namespace detail {

struct FontFace {
  FT_Face face = nullptr;
  FT_Face fallback = nullptr;
  bool fallbackTried = false;
  int pixels = 0;
  FontMetrics metrics{};
  // Glyphs by code point; `order` runs from the most recently used to the least.
  struct Cached {
    Glyph glyph;
    std::list<uint32_t>::iterator place;
  };
  std::unordered_map<uint32_t, Cached> glyphs;
  std::list<uint32_t> order;
  size_t glyphBytes = 0;
  // No glyph of this face (or its fallback) starts further left of the pen than this many
  // pixels (never positive); INT_MAX until first needed.
  int leftBound = INT_MAX;
  // The advance and inked columns (from the pen: [left, right), empty when right <= left) of
  // the first code points once rendered: a walk steps over such a glyph outside the clip's
  // columns without the cache. They outlive the glyph's place in the cache.
  struct Extent {
    int advance = 0, left = 0, right = 0;
    bool known = false;
  };
  static constexpr uint32_t kExtentCount = 0x180;
  Extent extents[kExtentCount];

  FontFace() = default;
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace() {
    if (fallback) FT_Done_Face(fallback);
    if (face) FT_Done_Face(face);
  }
};

namespace {

using FaceKey = std::pair<int, int>;  // font file, pixel size
struct FaceCache {
  // Most recently used first.
  std::list<std::pair<FaceKey, std::shared_ptr<FontFace>>> order;
  std::map<FaceKey, std::list<std::pair<FaceKey, std::shared_ptr<FontFace>>>::iterator> byKey;
};

// Faces by file and pixel size, the least recently used dropped beyond kMaxFontFaces. Callers
// hold the shared pointer while they use a face, so dropping never pulls one from under them.
FaceCache& faces() {
  static FaceCache cache;
  return cache;
}

// The cached face of a key (now the most recently used), or null.
std::shared_ptr<FontFace> cachedFace(const FaceKey& key) {
  FaceCache& c = faces();
  auto it = c.byKey.find(key);
  if (it == c.byKey.end()) return nullptr;
  c.order.splice(c.order.begin(), c.order, it->second);
  return it->second->second;
}

// Adds a face as the most recently used and drops the least recently used beyond the bound.
void cacheFace(const FaceKey& key, const std::shared_ptr<FontFace>& face) {
  FaceCache& c = faces();
  c.order.emplace_front(key, face);
  c.byKey[key] = c.order.begin();
  while (c.order.size() > kMaxFontFaces) {
    c.byKey.erase(c.order.back().first);
    c.order.pop_back();
  }
}

// The bytes a cached glyph accounts for.
size_t glyphCost(const Glyph& g) { return sizeof(FontFace::Cached) + g.bits.size(); }

// Reads the metrics of a face at its size.
FontMetrics measureFace(FontFace* f) {
  FontMetrics m{};
  const FT_Size_Metrics& sm = f->face->size->metrics;
  m.ascent = static_cast<int>((sm.ascender + 63) >> 6);
  m.descent = static_cast<int>((-sm.descender + 63) >> 6);
  m.height = m.ascent + m.descent;
  m.internalLeading = std::max(0, m.height - f->pixels);
  m.externalLeading = std::max(0, static_cast<int>((sm.height + 63) >> 6) - m.height);
  m.maxCharWidth = static_cast<int>((sm.max_advance + 63) >> 6);
  m.aveCharWidth = glyphOf(f, 'x').advance;
  long pos = FT_MulFix(f->face->underline_position, sm.y_scale);
  m.underlinePos = std::max(1, static_cast<int>((-pos + 32) >> 6));
  return m;
}

// Renders one glyph of a face into the cache record.
bool render(FT_Face face, uint32_t codePoint, Glyph* g) {
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  g->advance = static_cast<int>((slot->advance.x + 32) >> 6);
  const FT_Bitmap& bm = slot->bitmap;
  g->left = slot->bitmap_left;
  g->top = slot->bitmap_top;
  g->width = static_cast<int>(bm.width);
  g->height = static_cast<int>(bm.rows);
  g->pitch = (g->width + 7) / 8;
  g->bits.assign(static_cast<size_t>(g->pitch) * g->height, 0);
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return true;
  for (int y = 0; y < g->height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    std::copy(row, row + g->pitch, g->bits.begin() + static_cast<ptrdiff_t>(y) * g->pitch);
  }
  return true;
}

}  // namespace

std::shared_ptr<FontFace> faceFor(const LOGFONTW& lf) {
  bool mono = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN ||
              faceNameIs(lf.lfFaceName, "courier new") || faceNameIs(lf.lfFaceName, "courier");
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  int file = (mono ? kMono : kSans) + (bold ? 1 : 0) + (lf.lfItalic ? 2 : 0);
  int pixels;
  if (lf.lfHeight < 0) {
    pixels = -lf.lfHeight;
  } else if (lf.lfHeight == 0) {
    pixels = -kSystemFontHeight;
  } else {
    // A cell height: the em size whose ascender plus descender fill it.
    FT_Face probe = openFace(static_cast<FontFile>(file), 16);
    if (!probe) return nullptr;
    int cell = static_cast<int>(probe->ascender - probe->descender);
    pixels = cell > 0 ? static_cast<int>((static_cast<int64_t>(lf.lfHeight) * probe->units_per_EM + cell / 2) / cell) : lf.lfHeight;
    FT_Done_Face(probe);
  }
  pixels = std::max(1, std::min(pixels, 500));
  FaceKey key(file, pixels);
  if (std::shared_ptr<FontFace> hit = cachedFace(key)) return hit;
  FT_Face face = openFace(static_cast<FontFile>(file), pixels);
  if (!face) return nullptr;
  // A cell height is an upper bound: shrink while the hinted cell is taller.
  for (int tries = 0; lf.lfHeight > 0 && tries < 4 && pixels > 1; ++tries) {
    const FT_Size_Metrics& sm = face->size->metrics;
    if (((sm.ascender + 63) >> 6) + ((-sm.descender + 63) >> 6) <= lf.lfHeight) break;
    FT_Done_Face(face);
    face = openFace(static_cast<FontFile>(file), --pixels);
    if (!face) return nullptr;
  }
  key = FaceKey(file, pixels);
  if (std::shared_ptr<FontFace> hit = cachedFace(key)) {
    FT_Done_Face(face);
    return hit;
  }
  auto f = std::make_shared<FontFace>();
  f->face = face;
  f->pixels = pixels;
  f->metrics = measureFace(f.get());
  cacheFace(key, f);
  return f;
}

FontCacheUse fontCacheUse() {
  FontCacheUse use{};
  for (const auto& entry : faces().order) {
    ++use.faces;
    use.mostGlyphs = std::max(use.mostGlyphs, entry.second->glyphs.size());
    use.mostGlyphBytes = std::max(use.mostGlyphBytes, entry.second->glyphBytes);
  }
  return use;
}

FontMetrics metricsOf(FontFace* face) { return face->metrics; }

const Glyph& glyphOf(FontFace* f, uint32_t codePoint) {
  auto it = f->glyphs.find(codePoint);
  if (it != f->glyphs.end()) {
    f->order.splice(f->order.begin(), f->order, it->second.place);
    return it->second.glyph;
  }
  Glyph g;
  if (!render(f->face, codePoint, &g)) {
    if (!f->fallbackTried) {
      f->fallbackTried = true;
      f->fallback = openFace(kFallback, f->pixels);
    }
    if (!f->fallback || !render(f->fallback, codePoint, &g)) {
      g = Glyph();
      if (codePoint >= 0x20 && FT_Load_Glyph(f->face, 0, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        render(f->face, 0xFFFD, &g);
      }
    }
  }
  // Line breaks and other controls take no room.
  if (codePoint < 0x20) g = Glyph();
  if (f->leftBound != INT_MAX) f->leftBound = std::min(f->leftBound, g.left);
  if (codePoint < FontFace::kExtentCount) {
    const bool inked = g.width > 0 && g.height > 0;
    f->extents[codePoint] = FontFace::Extent{g.advance, g.left, inked ? g.left + g.width : g.left, true};
  }
  // Room for the new glyph: the least recently used go first; the new one always stays.
  size_t cost = glyphCost(g);
  while (!f->order.empty() &&
         (f->glyphs.size() >= kMaxGlyphsPerFace || f->glyphBytes + cost > kMaxGlyphBytesPerFace)) {
    auto last = f->glyphs.find(f->order.back());
    f->glyphBytes -= glyphCost(last->second.glyph);
    f->glyphs.erase(last);
    f->order.pop_back();
  }
  f->order.push_front(codePoint);
  f->glyphBytes += cost;
  FontFace::Cached& added = f->glyphs[codePoint];
  added.glyph = std::move(g);
  added.place = f->order.begin();
  return added.glyph;
}

int textWidth(FontFace* face, const char16_t* text, int count) {
  int w = 0;
  for (int i = 0; i < count;) w += glyphOf(face, nextCodePoint(text, count, &i)).advance;
  return w;
}

}  // namespace detail
}  // namespace gui
}  // namespace wce

using namespace wce::gui::detail;

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;

// Decodes the code point at text[*i] (a surrogate pair counts once) and moves *i past it.
uint32_t nextCodePoint(const char16_t* text, int count, int* i) {
  uint32_t c = text[(*i)++];
  if (c >= 0xD800 && c < 0xDC00 && *i < count && text[*i] >= 0xDC00 && text[*i] < 0xE000) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[(*i)++] - 0xDC00);
  }
  return c;
}

uint32_t nextCodePointOf(const std::u16string& t, int* i) { return nextCodePoint(t.data(), static_cast<int>(t.size()), i); }

// The face of the DC's font (the system font's when the DC's is unusable); the caller keeps
// the pointer while it draws or measures.
std::shared_ptr<FontFace> dcFace(Object* dc, const LOGFONTW** lf) {
  Object* f = lookup(dc->selFont, Kind::kFont);
  if (!f) f = lookup(GetStockObject(SYSTEM_FONT), Kind::kFont);
  if (lf) *lf = &f->font;
  return faceFor(f->font);
}

// How far hinting moves a glyph's bitmap left of the face's box scaled to the size, at most.
// Every glyph of the nine font files, rendered at 1 to 160 pixels (the fallback at 1 to 64),
// stays within 8: the monospace faces at 1 to 7 pixels reach 3 to 8 past the box (a 'b' at 4,
// a vulgar fraction at 7 in the oblique one), the others 2 at most, and none past the box from
// 65 pixels up.
constexpr int kHintingReach = 8;

// Pixels left of the pen the leftmost outline of an FT face may reach at its size, with room
// for hinting to move an edge.
int faceLeftReach(FT_Face face) {
  if (!face || !face->size) return 0;
  int64_t xMin = FT_MulFix(face->bbox.xMin, face->size->metrics.x_scale);  // 26.6 pixels
  int64_t px = xMin >= 0 ? xMin / 64 : -((-xMin + 63) / 64);
  return static_cast<int>(std::min<int64_t>(0, std::max<int64_t>(px - kHintingReach, INT_MIN / 2)));
}

// A bound no glyph of the face reaches left of its pen: from the outlines' bounding boxes of
// the face and its fallback, lowered by every glyph cached since.
int leftBoundOf(FontFace* f) {
  if (f->leftBound != INT_MAX) return f->leftBound;
  if (!f->fallbackTried) {
    f->fallbackTried = true;
    f->fallback = wce::gui::openFace(wce::gui::kFallback, f->pixels);
  }
  int bound = std::min(faceLeftReach(f->face), faceLeftReach(f->fallback));
  for (const auto& entry : f->glyphs) bound = std::min(bound, entry.second.glyph.left);
  return f->leftBound = bound;
}

// Draws a run of characters with its cell's top-left at (x, y) in the text colour, each glyph
// row as runs of pixels; what the glyphs painted joins the dirty box once, at the end.
// `underlined` (indexes into the run) marks single characters to underline.
int drawRun(Painter& p, FontFace* face, const LOGFONTW& lf, int x, int y, const char16_t* text, int count,
            const int* dx, const std::vector<int>* underlined) {
  const FontMetrics& m = face->metrics;
  uint32_t ink = p.value(p.dc->textColour);
  int baseline = y + m.ascent;
  int pen = x;
  RECT inked{0, 0, 0, 0};  // what the glyphs painted, added to the dirty box once
  // Advances never go left, so once the pen is this far right nothing more can show: the
  // walk stops there (the width returned is then the pen's, which keeps any run drawn after
  // it past the clip too).
  const int64_t stopAt = dx ? INT64_MAX : static_cast<int64_t>(p.box.right) - leftBoundOf(face);
  int i = 0;
  // The leading glyphs of known extent whose ink ends left of the clip's columns are stepped
  // over by their advances alone, in a tight loop, when no character is underlined.
  if (!dx && !lf.lfUnderline && (!underlined || underlined->empty())) {
    while (i < count && pen < stopAt && text[i] < FontFace::kExtentCount) {
      const FontFace::Extent& e = face->extents[text[i]];
      if (!e.known || pen + e.right > p.box.left) break;  // both well inside int
      pen = clampCoord(static_cast<int64_t>(pen) + e.advance);
      ++i;
    }
  }
  while (i < count && pen < stopAt) {
    int at = i;
    uint32_t c = 0;
    {
      uint32_t u = text[i++];
      if (u >= 0xD800 && u < 0xDC00 && i < count && text[i] >= 0xDC00 && text[i] < 0xE000) u = 0x10000 + ((u - 0xD800) << 10) + (text[i++] - 0xDC00);
      c = u;
    }
    // Glyphs outside the clip's bounding box are passed over whole: those of known extent
    // whose ink lies left or right of the box's columns without a look into the cache.
    int glyphAdvance;
    const FontFace::Extent* e = c < FontFace::kExtentCount ? &face->extents[c] : nullptr;
    if (e && e->known &&
        (static_cast<int64_t>(pen) + e->right <= p.box.left || static_cast<int64_t>(pen) + e->left >= p.box.right)) {
      glyphAdvance = e->advance;
    } else {
      const Glyph& g = glyphOf(face, c);
      const int64_t gx = static_cast<int64_t>(pen) + g.left, gy = static_cast<int64_t>(baseline) - g.top;
      if (g.width > 0 && g.height > 0 && gx < p.box.right && gy < p.box.bottom && gx + g.width > p.box.left &&
          gy + g.height > p.box.top) {
        p.mask(gx, gy, g.bits.data(), g.pitch, g.width, g.height, ink, &inked);
      }
      glyphAdvance = g.advance;
    }
    int advance = dx ? dx[at] : glyphAdvance;
    bool under = lf.lfUnderline || (underlined && std::find(underlined->begin(), underlined->end(), at) != underlined->end());
    if (under) p.fill(RECT{pen, baseline + m.underlinePos, pen + advance, baseline + m.underlinePos + 1}, ink);
    pen = clampCoord(static_cast<int64_t>(pen) + advance);
  }
  if (!isEmpty(inked)) p.drawn = unite(p.drawn, inked);
  return pen - x;
}

// A line of DrawText: a range of the prepared text.
struct Line {
  int start, end;
};

// The prepared text of DrawText: prefix characters removed, underline marks kept.
struct Prepared {
  std::u16string text;
  std::vector<int> underlined;
};

Prepared prepare(const char16_t* text, int count, bool prefix) {
  Prepared out;
  for (int i = 0; i < count; ++i) {
    if (prefix && text[i] == u'&') {
      if (i + 1 < count && text[i + 1] == u'&') {
        out.text += u'&';
        ++i;
      } else if (i + 1 < count) {
        out.underlined.push_back(static_cast<int>(out.text.size()));
      }
      continue;
    }
    out.text += text[i];
  }
  return out;
}

bool isBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Width of text[from, to) placed at the start of a line, with tabs expanded when asked.
int measure(FontFace* face, const std::u16string& t, int from, int to, bool tabs) {
  int w = 0;
  int tabStop = std::max(1, 8 * face->metrics.aveCharWidth);
  for (int i = from; i < to;) {
    if (t[i] == u'\t' && tabs) {
      w += tabStop - w % tabStop;
      ++i;
      continue;
    }
    w += glyphOf(face, nextCodePointOf(t, &i)).advance;
  }
  return w;
}

}  // namespace

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d || !tm) return FALSE;
  std::shared_ptr<FontFace> held = dcFace(d, nullptr);
  FontFace* face = held.get();
  if (!face) return FALSE;
  const FontMetrics& m = face->metrics;
  *tm = TEXTMETRICW{m.height, m.ascent, m.descent, m.internalLeading, m.externalLeading, m.aveCharWidth, m.maxCharWidth};
  return TRUE;
}

BOOL GetTextMetricsExtra(HDC dc, TEXTMETRICEXTRA* extra) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d || !extra) return FALSE;
  const LOGFONTW* lf;
  std::shared_ptr<FontFace> held = dcFace(d, &lf);
  FontFace* face = held.get();
  if (!face) return FALSE;
  bool mono = FT_IS_FIXED_WIDTH(face->face);
  extra->tmWeight = lf->lfWeight ? lf->lfWeight : FW_NORMAL;
  extra->tmItalic = lf->lfItalic ? 1 : 0;
  extra->tmUnderlined = lf->lfUnderline ? 1 : 0;
  // The low bit set means a variable-pitch font, as the platform reports it.
  extra->tmPitchAndFamily = static_cast<BYTE>(mono ? FF_MODERN : (FF_SWISS | 1));
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d || (!text && count > 0) || count < 0 || !size) return FALSE;
  std::shared_ptr<FontFace> held = dcFace(d, nullptr);
  FontFace* face = held.get();
  if (!face) return FALSE;
  int w = 0, n = 0;
  for (int i = 0; i < count;) {
    int at = i;
    w += glyphOf(face, nextCodePoint(text, count, &i)).advance;
    for (int k = at; k < i; ++k) {
      if (dx) dx[k] = w;
    }
    if (fit && w <= maxExtent) n = i;
  }
  if (fit) *fit = n;
  *size = SIZE{w, face->metrics.height};
  return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx) {
  x = clampCoord(x), y = clampCoord(y);
  RECT clamped = rect ? clampRect(*rect) : RECT{0, 0, 0, 0};
  if (rect) rect = &clamped;
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok || (!text && count > 0)) return FALSE;
  const LOGFONTW* lf;
  std::shared_ptr<FontFace> held = dcFace(p.dc, &lf);
  FontFace* face = held.get();
  if (!face) return FALSE;
  int n = static_cast<int>(std::min<UINT>(count, 1 << 20));
  if (rect && (options & ETO_CLIPPED)) {
    p.clipToLogical(*rect);
  }
  uint32_t back = p.value(p.dc->bkColour);
  if (rect && (options & ETO_OPAQUE)) {
    p.fill(*rect, back);
  } else if (p.dc->bkMode == OPAQUE) {
    int64_t w = 0;
    for (int i = 0; i < n; ++i) w += dx ? dx[i] : 0;
    if (!dx) w = textWidth(face, text, n);
    p.fill(RECT{x, y, clampCoord(x + w), y + face->metrics.height}, back);
  }
  drawRun(p, face, *lf, x, y, text, n, dx, nullptr);
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// Splits prepared text into lines (line breaks, then word wrapping at `width`).
static std::vector<Line> breakLines(FontFace* face, const std::u16string& t, int width, UINT format) {
  std::vector<Line> lines;
  bool tabs = (format & DT_EXPANDTABS) != 0;
  int n = static_cast<int>(t.size());
  if (format & DT_SINGLELINE) {
    lines.push_back(Line{0, n});
    return lines;
  }
  int start = 0;
  while (start <= n) {
    int end = start;
    while (end < n && !isBreak(t[end])) ++end;
    // Wrap the paragraph [start, end).
    int s = start;
    if (!(format & DT_WORDBREAK)) {
      lines.push_back(Line{s, end});
    } else {
      do {
        int fitEnd = s, lastBlank = -1;
        int w = 0;
        int tabStop = std::max(1, 8 * face->metrics.aveCharWidth);
        for (int i = s; i < end;) {
          int next = i;
          int adv = (t[i] == u'\t' && tabs) ? tabStop - w % tabStop : glyphOf(face, nextCodePointOf(t, &next)).advance;
          if (t[i] == u'\t' && tabs) next = i + 1;
          if (isBlank(t[i])) lastBlank = i;
          if (w + adv > width && !isBlank(t[i])) break;
          w += adv;
          i = next;
          fitEnd = i;
        }
        int lineEnd;
        if (fitEnd >= end) {
          lineEnd = end;
        } else if (lastBlank >= s) {
          lineEnd = lastBlank;
        } else if (format & DT_EDITCONTROL) {
          lineEnd = std::max(fitEnd, s + 1);
        } else {
          lineEnd = fitEnd;
          while (lineEnd < end && !isBlank(t[lineEnd])) ++lineEnd;
        }
        int trimmed = lineEnd;
        while (trimmed > s && isBlank(t[trimmed - 1]) && trimmed == lineEnd && lineEnd < end) --trimmed;
        lines.push_back(Line{s, trimmed});
        s = lineEnd;
        while (s < end && isBlank(t[s])) ++s;
      } while (s < end);
    }
    if (end >= n) break;
    // "\r\n" is one break.
    start = end + ((t[end] == u'\r' && end + 1 < n && t[end + 1] == u'\n') ? 2 : 1);
    if (start == n) {
      lines.push_back(Line{n, n});
      break;
    }
  }
  return lines;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok || !rect || (!text && count != 0)) return 0;
  *rect = clampRect(*rect);
  const LOGFONTW* lf;
  std::shared_ptr<FontFace> held = dcFace(p.dc, &lf);
  FontFace* face = held.get();
  if (!face) return 0;
  if (count < 0) {
    count = 0;
    while (text[count]) ++count;
  }
  Prepared prep = prepare(text, count, !(format & DT_NOPREFIX));
  std::u16string& t = prep.text;
  if (format & DT_SINGLELINE) {
    for (char16_t& c : t) {
      if (isBreak(c)) c = u' ';
    }
  }
  bool tabs = (format & DT_EXPANDTABS) != 0;
  int width = rect->right - rect->left;
  std::vector<Line> lines = breakLines(face, t, width, format);
  const FontMetrics& m = face->metrics;
  int lineHeight = m.height;
  int height = static_cast<int>(lines.size()) * lineHeight;
  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, measure(face, t, l.start, l.end, tabs));
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  if (!(format & DT_NOCLIP)) {
    p.clipToLogical(*rect);
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  uint32_t back = p.value(p.dc->bkColour);
  for (const Line& l : lines) {
    std::u16string run = t.substr(l.start, l.end - l.start);
    std::vector<int> marks;
    for (int u : prep.underlined) {
      if (u >= l.start && u < l.end) marks.push_back(u - l.start);
    }
    int w = measure(face, t, l.start, l.end, tabs);
    if ((format & DT_END_ELLIPSIS) && w > width) {
      std::u16string dots = u"...";
      int dotsW = textWidth(face, dots.data(), 3);
      while (!run.empty() && textWidth(face, run.data(), static_cast<int>(run.size())) + dotsW > width) run.pop_back();
      run += dots;
      w = textWidth(face, run.data(), static_cast<int>(run.size()));
    }
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    if (p.dc->bkMode == OPAQUE) p.fill(RECT{x, y, x + w, y + lineHeight}, back);
    // Tabs are drawn as gaps up to the next stop.
    int pen = x;
    size_t segStart = 0;
    int tabStop = std::max(1, 8 * m.aveCharWidth);
    for (size_t i = 0; i <= run.size(); ++i) {
      if (i < run.size() && !(run[i] == u'\t')) continue;
      std::vector<int> segMarks;
      for (int mk : marks) {
        if (mk >= static_cast<int>(segStart) && mk < static_cast<int>(i)) segMarks.push_back(mk - static_cast<int>(segStart));
      }
      pen += drawRun(p, face, *lf, pen, y, run.data() + segStart, static_cast<int>(i - segStart), nullptr, &segMarks);
      if (i < run.size()) pen = tabs ? x + ((pen - x) / tabStop + 1) * tabStop : pen;
      segStart = i + 1;
    }
    y += lineHeight;
  }
  return height;
}
