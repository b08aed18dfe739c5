// The painter's rectangle fills: FillRect, the brush of Rectangle and the shapes, PatBlt's
// raster operations, and the glyph masks of text. A fill paints whole spans of rows inside
// each clip rectangle: a 16-bit span with word stores (or memset when both bytes of the colour
// agree), a 1-bit span a byte at a time with masked ends; the further rows of a rectangle copy
// its first. Operations that read the destination (dst & keep ^ flip) walk the merged spans of
// the clip region, so that no pixel is painted twice where clip rectangles overlap. A mask
// paints the runs of set bits of each of its rows inside each clip rectangle.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

#include "gdi_internal.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

// Two RGB565 pixels in one word; rows are 2-byte aligned, so a pixel may start a word.
typedef uint32_t __attribute__((may_alias)) Pixel32;

// Stores n copies of the 16-bit value v from p on.
void fillPixels16(Pixel16* p, int n, uint16_t v) {
  if ((v & 0xFF) == (v >> 8)) {
    memset(p, v & 0xFF, static_cast<size_t>(n) * 2);
    return;
  }
  if (n > 0 && (reinterpret_cast<uintptr_t>(p) & 2) != 0) {
    *p++ = v;
    --n;
  }
  Pixel32* w = reinterpret_cast<Pixel32*>(p);
  const uint32_t pair = v | static_cast<uint32_t>(v) << 16;
  int words = n / 2, i = 0;
  for (; i + 4 <= words; i += 4) {
    w[i] = pair;
    w[i + 1] = pair;
    w[i + 2] = pair;
    w[i + 3] = pair;
  }
  for (; i < words; ++i) w[i] = pair;
  if (n & 1) p[n - 1] = v;
}

// Applies d = (d & keep) ^ flip to the bytes [from, to) of a 1-bit row, inside mask only.
void paintBits(uint8_t* row, int from, int to, uint8_t mask, uint8_t keep, uint8_t flip) {
  for (int i = from; i < to; ++i) {
    uint8_t d = row[i];
    row[i] = static_cast<uint8_t>((d & ~mask) | (((d & keep) ^ flip) & mask));
  }
}

// Applies d = (d & keep) ^ flip (pixel values in the low bits) to pixels [a, b) of a row of
// the given depth.
void paintSpan(uint8_t* row, int bpp, int a, int b, uint32_t keep, uint32_t flip) {
  if (a >= b) return;
  if (bpp == 16) {
    Pixel16* p = reinterpret_cast<Pixel16*>(row) + a;
    if (keep == 0) {
      fillPixels16(p, b - a, static_cast<uint16_t>(flip));
      return;
    }
    for (int i = 0; i < b - a; ++i) p[i] = static_cast<uint16_t>((p[i] & keep) ^ flip);
    return;
  }
  assert(bpp == 1 && "only 16-bit and 1-bit surfaces exist");
  const uint8_t k = (keep & 1) ? 0xFF : 0, f = (flip & 1) ? 0xFF : 0;
  const int first = a >> 3, last = (b - 1) >> 3;
  const uint8_t head = static_cast<uint8_t>(0xFF >> (a & 7));
  const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((b - 1) & 7)));
  if (first == last) {
    paintBits(row, first, first + 1, head & tail, k, f);
    return;
  }
  paintBits(row, first, first + 1, head, k, f);
  if (k == 0) {
    memset(row + first + 1, f, static_cast<size_t>(last - first - 1));
  } else {
    paintBits(row, first + 1, last, 0xFF, k, f);
  }
  paintBits(row, last, last + 1, tail, k, f);
}

// The byte range [*from, *to) of a row that holds pixels [a, b) at the depth.
void spanBytes(int bpp, int a, int b, size_t* from, size_t* to) {
  if (bpp == 16) {
    *from = static_cast<size_t>(a) * 2;
    *to = static_cast<size_t>(b) * 2;
    return;
  }
  *from = static_cast<size_t>(a >> 3);
  *to = static_cast<size_t>(((b - 1) >> 3) + 1);
}

// Paints the value v into the device rectangle r of a target: a 16-bit rectangle's first row,
// then each further row as a copy of it; a 1-bit rectangle row by row, as the bytes at the
// ends of its spans hold pixels outside it.
void fillRows(const Target& t, const RECT& r, uint32_t v) {
  uint8_t* first = t.row(r.top);
  paintSpan(first, t.bpp, r.left, r.right, 0, v);
  if (t.bpp != 16) {
    for (int y = r.top + 1; y < r.bottom; ++y) paintSpan(t.row(y), t.bpp, r.left, r.right, 0, v);
    return;
  }
  size_t from, to;
  spanBytes(t.bpp, r.left, r.right, &from, &to);
  for (int y = r.top + 1; y < r.bottom; ++y) memcpy(t.row(y) + from, first + from, to - from);
}

// Columns [c, c + 32) of a mask row of `bytes` bytes as a word, column c in the top bit (c a
// multiple of 8); columns past the row read as clear.
inline uint32_t maskWord(const uint8_t* row, int bytes, int c) {
  const int b = c >> 3, n = std::min(bytes - b, 4);
  uint32_t w = 0;
  for (int i = 0; i < n; ++i) w |= static_cast<uint32_t>(row[b + i]) << (24 - 8 * i);
  return w;
}

// Paints the device pixels [a, b) of a row of a target in the value v.
inline void paintRun(const Target& t, uint8_t* row, int a, int b, uint32_t v) {
  if (t.bpp != 16) {
    paintSpan(row, t.bpp, a, b, 0, v);
    return;
  }
  Pixel16* p = reinterpret_cast<Pixel16*>(row) + a;
  for (int n = b - a; n > 0; --n) *p++ = static_cast<uint16_t>(v);
}

}  // namespace

void Painter::mask(int64_t x, int64_t y, const uint8_t* bits, int pitch, int width, int height, uint32_t v, RECT* box) {
  const int64_t dx = x + dc->origin.x, dy = y + dc->origin.y;
  for (const RECT& r : clip) {
    if (dx >= r.right || dy >= r.bottom || dx + width <= r.left || dy + height <= r.top) continue;
    // The mask overlaps the rectangle, so its corner lies within a mask's size of the target.
    const int mx = static_cast<int>(dx), my = static_cast<int>(dy);
    const int top = std::max<int>(my, r.top), bottom = std::min<int>(my + height, r.bottom);
    const int from = std::max<int>(mx, r.left) - mx, to = std::min<int>(mx + width, r.right) - mx;
    int first = to, last = from, firstRow = bottom, lastRow = top;  // what was painted, in mask columns
    const uint8_t* src = bits + static_cast<ptrdiff_t>(top - my) * pitch;
    for (int row = top; row < bottom; ++row, src += pitch) {
      uint8_t* dst = target.row(row);
      bool painted = false;
      // 32 columns at a time: each run of set bits is found by counting leading zeros.
      for (int c = from & ~7; c < to; c += 32) {
        uint32_t w = maskWord(src, pitch, c);
        if (c < from) w &= 0xFFFFFFFFu >> (from - c);
        if (to - c < 32) w &= ~(0xFFFFFFFFu >> (to - c));
        while (w != 0) {
          const int start = __builtin_clz(w);
          const uint32_t after = ~(w << start);
          const int end = start + (after != 0 ? __builtin_clz(after) : 32);
          paintRun(target, dst, mx + c + start, mx + c + end, v);
          first = std::min(first, c + start);
          last = std::max(last, c + end);
          painted = true;
          w = end >= 32 ? 0 : w & (0xFFFFFFFFu >> end);
        }
      }
      if (painted) {
        firstRow = std::min(firstRow, row);
        lastRow = row + 1;
      }
    }
    if (first < last) *box = unite(*box, RECT{mx + first, firstRow, mx + last, lastRow});
  }
}

void Painter::fill(const RECT& logical, uint32_t v) {
  RECT l = clampRect(logical);
  RECT d{l.left + dc->origin.x, l.top + dc->origin.y, l.right + dc->origin.x, l.bottom + dc->origin.y};
  for (const RECT& r : clip) {
    RECT in;
    if (!intersect(d, r, &in)) continue;
    fillRows(target, in, v);
    drawn = unite(drawn, in);
  }
}

void Painter::paint(const RECT& logical, uint32_t keep, uint32_t flip) {
  if (keep == 0) {
    fill(logical, flip);
    return;
  }
  RECT l = clampRect(logical);
  RECT d{l.left + dc->origin.x, l.top + dc->origin.y, l.right + dc->origin.x, l.bottom + dc->origin.y};
  if (isEmpty(d)) return;
  std::vector<Span> spans;
  for (int y = d.top; y < d.bottom;) {
    int end = std::min(bandEnd(clip, y), static_cast<int>(d.bottom));
    rowSpans(clip, y, d.left, d.right, &spans);
    for (int row = y; row < end && !spans.empty(); ++row) {
      for (const Span& s : spans) paintSpan(target.row(row), target.bpp, s.first, s.second, keep, flip);
    }
    if (!spans.empty()) drawn = unite(drawn, RECT{spans.front().first, y, spans.back().second, end});
    y = end;
  }
}

}  // namespace detail
}  // namespace gui
}  // namespace wce
