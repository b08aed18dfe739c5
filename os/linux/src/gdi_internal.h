// The GDI object table and what the drawing functions share: objects, drawing targets and
// the painter that applies a DC's origin and clipping.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "gui_internal.h"

namespace wce {
namespace gui {
namespace detail {

// Heights of the stock fonts (negative: character height in pixels).
constexpr LONG kSystemFontHeight = -13;
constexpr LONG kGuiFontHeight = -12;

enum class Kind : uint8_t { kFree, kBitmap, kBrush, kPen, kFont, kDC };

// One table slot; the fields of every kind live side by side.
struct Object {
  Kind kind = Kind::kFree;
  uint32_t generation = 0;
  bool stock = false;
  int selectedCount = 0;  // DCs holding the object selected
  COLORREF colour = 0;    // brush and pen
  bool brushNull = false;
  int penStyle = PS_SOLID, penWidth = 1;
  LOGFONTW font{};
  // bitmap
  int width = 0, height = 0, bpp = 16, stride = 0;
  bool topDown = true;
  std::vector<uint8_t> bits;
  COLORREF table[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
  // DC
  bool memory = true;
  void* bitmap = nullptr;
  void* ownBitmap = nullptr;  // the 1 by 1 bitmap a memory DC starts with
  void* brush = nullptr;
  void* pen = nullptr;
  void* selFont = nullptr;
  COLORREF textColour = 0, bkColour = 0;
  int bkMode = 2;
  HWND hwnd = nullptr, top = nullptr;
  POINT origin{0, 0}, baseOrigin{0, 0}, position{0, 0};
  std::vector<RECT> clip;      // device coordinates
  std::vector<RECT> baseClip;  // what SelectClipRgn(dc, null) returns to
  RECT dirty{0, 0, 0, 0};  // device coordinates drawn since creation
};

struct Table {
  std::vector<std::unique_ptr<Object>> slots;
  std::vector<uint32_t> freeList;
};
Table& table();
// The live object of a handle, of the kind (kFree: any kind); null for stale handles.
Object* lookup(const void* handle, Kind kind);
// A new object and its handle (index and generation); null when the table is full.
void* allocate(Kind kind, Object** out);
void release(const void* handle);
void* stockObject(int index);
// The colour of a brush handle; false for the null brush or a bad handle.
bool brushColour(HBRUSH brush, COLORREF* c);
void* stockSysBrush(int index);

// An RGB565 pixel in a row of bytes. Rows of 16-bit surfaces are 2-byte aligned (their
// buffers come from the allocator and strides are whole words), so a pixel is read in one load.
typedef uint16_t __attribute__((may_alias)) Pixel16;

// The DC's drawing target, valid while the GDI lock is held and nothing is resized.
struct Target {
  uint8_t* base = nullptr;
  int width = 0, height = 0, bpp = 16, stride = 0;
  bool topDown = true;
  COLORREF table[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};

  uint8_t* row(int y) const { return base + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
  // The pixel value at column x of a row of the given depth.
  static uint32_t read(const uint8_t* r, int bpp, int x) {
    if (bpp == 16) return reinterpret_cast<const Pixel16*>(r)[x];
    return (r[x >> 3] >> (7 - (x & 7))) & 1;
  }
  // Stores a pixel value (its low bits) at column x of a row of the given depth.
  static void write(uint8_t* r, int bpp, int x, uint32_t v) {
    if (bpp == 16) {
      reinterpret_cast<Pixel16*>(r)[x] = static_cast<uint16_t>(v);
      return;
    }
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    if (v & 1) r[x >> 3] |= bit;
    else r[x >> 3] &= static_cast<uint8_t>(~bit);
  }
  uint32_t get(int x, int y) const { return read(row(y), bpp, x); }
  void set(int x, int y, uint32_t v) const { write(row(y), bpp, x, v); }
  uint32_t valueOf(COLORREF c) const {
    if (bpp == 16) return toRgb565(c);
    auto dist = [](COLORREF a, COLORREF b) {
      int dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b), db = GetBValue(a) - GetBValue(b);
      return dr * dr + dg * dg + db * db;
    };
    return dist(c, table[1]) < dist(c, table[0]) ? 1 : 0;
  }
  COLORREF colourOf(uint32_t v) const { return bpp == 16 ? fromRgb565(static_cast<uint16_t>(v)) : table[v & 1]; }
  uint32_t mask() const { return bpp == 16 ? 0xFFFF : 1; }
};

// Coordinates are limited to this magnitude on entry, so sums with origins never overflow.
constexpr int kCoordLimit = 1 << 24;
inline int clampCoord(int64_t v) { return static_cast<int>(v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v); }
inline RECT clampRect(const RECT& r) { return RECT{clampCoord(r.left), clampCoord(r.top), clampCoord(r.right), clampCoord(r.bottom)}; }

// A raster operation on device values (mask: every bit of a pixel).
inline uint32_t applyRop(DWORD rop, uint32_t dst, uint32_t src, uint32_t pat, uint32_t mask) {
  switch (rop) {
    case SRCCOPY: return src;
    case SRCPAINT: return dst | src;
    case SRCAND: return dst & src;
    case SRCINVERT: return dst ^ src;
    case PATCOPY: return pat;
    case DSTINVERT: return ~dst & mask;
    case BLACKNESS: return 0;
    case WHITENESS: return mask;
    default: return src;
  }
}

// A span [first, second) of a row.
using Span = std::pair<int, int>;
// The spans [left, right) of device row y that lie inside the clip region and inside
// [from, to), left to right; rectangles that overlap are merged so no pixel is painted twice.
void rowSpans(const std::vector<RECT>& clip, int y, int from, int to, std::vector<Span>* out);
// The first device row below y where a clip rectangle starts or ends, so the spans of rows
// y up to it are the same; INT_MAX when none does.
int bandEnd(const std::vector<RECT>& clip, int y);

// Applies a DC's origin and clipping to drawing; the box drawn goes into the DC's dirty box.
struct Painter {
  explicit Painter(HDC dc);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  // A pixel, a rectangle (logical coordinates) of a device value; inverting a pixel.
  void pixel(int x, int y, uint32_t v);
  void fill(const RECT& logical, uint32_t v);
  void invert(int x, int y);
  // The set bits of a 1-bit mask (rows of `pitch` bytes, the first pixel in the top bit) with
  // its top-left at logical (x, y) become v, clipped, a run of set bits at a time; *box grows
  // by the device pixels written (the caller adds it to `drawn` once).
  void mask(int64_t x, int64_t y, const uint8_t* bits, int pitch, int width, int height, uint32_t v, RECT* box);
  // Every pixel d of a rectangle (logical coordinates) becomes (d & keep) ^ flip: a raster
  // operation that reads no source, each pixel painted once.
  void paint(const RECT& logical, uint32_t keep, uint32_t flip);
  uint32_t value(COLORREF c) const;
  // Narrows the clipping to a rectangle (logical coordinates), the box with it.
  void clipToLogical(const RECT& logical);
  // The bounding box of the clipping in logical coordinates (empty when nothing is drawable).
  RECT box{0, 0, 0, 0};
  Object* dc = nullptr;
  Target target;
  std::vector<RECT> clip;
  RECT drawn{0, 0, 0, 0};
  bool ok = false;

 private:
  // The box of the clip as it stands.
  void boxFromClip();
};

}  // namespace detail
}  // namespace gui
}  // namespace wce
