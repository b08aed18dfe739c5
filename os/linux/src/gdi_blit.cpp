// Copies between DCs (StretchBlt, BitBlt), the path every Canvas copy to the screen takes.
// The destination is walked row by row over the spans its clip region leaves; the source
// column and row of each destination column and row come from maps stepped without a
// division per pixel; unscaled same-format copies move whole spans with memmove. The source is
// read as it was before the call, also where it overlaps the destination: a move left along
// the rows of one surface in place, any other overlapping copy from rows set aside first.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "gdi_internal.h"
#include "wce/screen.h"

using namespace wce::gui::detail;
using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

// The destination indexes [lo, hi) of one axis whose source coordinate lies inside the
// source, with that coordinate for each: first + (i - lo) when the axis is neither scaled nor
// mirrored (linear), else src[i - lo].
struct AxisMap {
  int lo = 0, hi = 0;
  bool linear = false;
  int first = 0;
  std::vector<int> src;

  // The source coordinate of destination index i (lo <= i < hi).
  int source(int i) const { return linear ? first + (i - lo) : src[static_cast<size_t>(i - lo)]; }
};

// Maps destination indexes [i0, i1) of an axis n long onto a source run sn long that starts at
// base (device coordinates), nearest pixel: index i reads base + floor(k * sn / n), k being i
// or, mirrored, n - 1 - i. Keeps the indexes whose source lies in [0, limit); as the mapping
// is monotone they form one run. A scaled or mirrored axis gets its table, stepped without a
// division per index; a linear one needs none unless `table` asks for it.
AxisMap mapAxis(int i0, int i1, int n, int sn, bool flip, int64_t base, int limit, bool table) {
  assert(n > 0 && sn > 0 && i0 >= 0 && i1 <= n && "axis map needs positive sizes inside the axis");
  AxisMap m;
  m.lo = m.hi = i0;
  if (i0 >= i1) return m;
  if (!flip && sn == n) {
    int64_t lo = std::max<int64_t>(i0, -base), hi = std::min<int64_t>(i1, limit - base);
    if (lo >= hi) return m;
    m.lo = static_cast<int>(lo);
    m.hi = static_cast<int>(hi);
    m.linear = !table;
    m.first = static_cast<int>(base + lo);
    if (table) {
      m.src.resize(static_cast<size_t>(hi - lo));
      for (size_t k = 0; k < m.src.size(); ++k) m.src[k] = m.first + static_cast<int>(k);
    }
    return m;
  }
  // floor(k * sn / n) stepped exactly: quotient and remainder move by sn / n and sn % n.
  int64_t k = flip ? n - 1 - i0 : i0;
  int64_t q = k * sn / n, r = k * sn % n;
  const int64_t qs = sn / n, rs = sn % n;
  m.src.reserve(static_cast<size_t>(i1 - i0));
  bool started = false;
  for (int i = i0; i < i1; ++i) {
    int64_t s = base + q;
    if (s >= 0 && s < limit) {
      if (!started) m.lo = i;
      started = true;
      m.src.push_back(static_cast<int>(s));
      m.hi = i + 1;
    } else if (started) {
      break;
    }
    if (flip) {
      q -= qs;
      r -= rs;
      if (r < 0) r += n, --q;
    } else {
      q += qs;
      r += rs;
      if (r >= n) r -= n, ++q;
    }
  }
  return m;
}

// Both axes over the whole destination range, for operations that read no source.
AxisMap wholeAxis(int i0, int i1) {
  AxisMap m;
  m.lo = i0;
  m.hi = i1;
  return m;
}

// How a source pixel value becomes a destination value. From a 1-bit source, 0 bits take the
// destination's text colour and 1 bits its background colour; into a 1-bit destination, the
// source's background colour becomes 1 and every other colour 0.
struct Convert {
  enum Mode { kSame, kMonoToColour, kColourToMono } mode = kSame;
  uint32_t zero = 0, one = 0;  // mono to colour: the values of 0 and 1 bits
  uint32_t background = 0;     // colour to mono: the RGB565 value showing the background colour
  bool backgroundShown = false;  // ...when some RGB565 value shows exactly that colour

  // The destination value of a source value.
  uint32_t operator()(uint32_t raw) const {
    switch (mode) {
      case kSame: return raw;
      case kMonoToColour: return raw ? one : zero;
      case kColourToMono: return backgroundShown && raw == background ? 1 : 0;
    }
    return raw;
  }
};

// The conversion from the source painter's surface to the destination's.
Convert convertFor(const Painter& s, const Painter& d) {
  Convert c;
  if (s.target.bpp == d.target.bpp) return c;
  if (s.target.bpp == 1) {
    c.mode = Convert::kMonoToColour;
    c.zero = d.value(d.dc->textColour);
    c.one = d.value(d.dc->bkColour);
    return c;
  }
  assert(s.target.bpp == 16 && d.target.bpp == 1 && "only 16-bit and 1-bit surfaces exist");
  // RGB565 values widen to distinct colours, so at most the narrowed background shows it.
  c.mode = Convert::kColourToMono;
  c.background = wce::gui::toRgb565(s.dc->bkColour);
  c.backgroundShown = wce::gui::fromRgb565(static_cast<uint16_t>(c.background)) == s.dc->bkColour;
  return c;
}

// The source rows a copy reads, taken aside first when source and destination share pixels,
// so that what a copy writes never feeds what it reads.
class SourceRows {
 public:
  // Takes the source rows [first, last] aside when `shared` (the destination's pixels are
  // the source's).
  SourceRows(const Target& source, bool shared, int first, int last) : source_(source) {
    if (!shared) return;
    first_ = first;
    aside_ = true;
    size_t stride = static_cast<size_t>(source.stride);
    rows_.resize(static_cast<size_t>(last - first + 1) * stride);
    for (int y = first; y <= last; ++y) memcpy(rows_.data() + static_cast<size_t>(y - first) * stride, source.row(y), stride);
  }
  // True when row y + 1 follows row y in memory.
  bool ascending() const { return aside_ || source_.topDown; }
  // The pixels of source row y.
  const uint8_t* row(int y) const {
    return aside_ ? rows_.data() + static_cast<size_t>(y - first_) * static_cast<size_t>(source_.stride) : source_.row(y);
  }

 private:
  const Target& source_;
  std::vector<uint8_t> rows_;
  int first_ = 0;
  bool aside_ = false;
};

// What one call paints, fixed before the rows are walked.
struct BlitJob {
  DWORD rop;
  bool needsSource;
  Convert convert;
  uint32_t pat, mask;
  int sourceBpp, destBpp;
  const AxisMap* cols;
  int from;        // the device column of destination index cols->lo
  bool plainCopy;  // spans are plain RGB565 copies (memcpy for a linear column map)
};

// Paints destination span [a, b) of a row, reading source row `srow` (null when the
// operation reads no source).
void paintSpan(const BlitJob& job, uint8_t* drow, const uint8_t* srow, int a, int b) {
  const int n = b - a;
  if (job.plainCopy) {
    if (job.cols->linear) {
      int px = job.cols->first + (a - job.from);
      memmove(drow + static_cast<size_t>(a) * 2, srow + static_cast<size_t>(px) * 2, static_cast<size_t>(n) * 2);
      return;
    }
    const int* sx = job.cols->src.data() + (a - job.from);
    const Pixel16* in = reinterpret_cast<const Pixel16*>(srow);
    Pixel16* out = reinterpret_cast<Pixel16*>(drow) + a;
    for (int k = 0; k < n; ++k) out[k] = in[sx[k]];
    return;
  }
  const int* sx = job.needsSource ? job.cols->src.data() + (a - job.from) : nullptr;
  for (int k = 0; k < n; ++k) {
    uint32_t sv = sx ? job.convert(Target::read(srow, job.sourceBpp, sx[k])) : 0;
    uint32_t dv = Target::read(drow, job.destBpp, a + k);
    Target::write(drow, job.destBpp, a + k, applyRop(job.rop, dv, sv, job.pat, job.mask));
  }
}

}  // namespace

namespace wce {
namespace gui {
namespace detail {

void rowSpans(const std::vector<RECT>& clip, int y, int from, int to, std::vector<Span>* out) {
  out->clear();
  for (const RECT& r : clip) {
    if (y < r.top || y >= r.bottom) continue;
    int a = std::max<int>(r.left, from), b = std::min<int>(r.right, to);
    if (a < b) out->emplace_back(a, b);
  }
  if (out->size() < 2) return;
  std::sort(out->begin(), out->end());
  size_t w = 0;
  for (size_t k = 1; k < out->size(); ++k) {
    if ((*out)[k].first <= (*out)[w].second) {
      (*out)[w].second = std::max((*out)[w].second, (*out)[k].second);
    } else {
      (*out)[++w] = (*out)[k];
    }
  }
  out->resize(w + 1);
}

int bandEnd(const std::vector<RECT>& clip, int y) {
  int end = INT_MAX;
  for (const RECT& r : clip) {
    if (r.top > y) end = std::min<int>(end, r.top);
    else if (r.bottom > y) end = std::min<int>(end, r.bottom);
  }
  return end;
}

}  // namespace detail
}  // namespace gui
}  // namespace wce

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  x = clampCoord(x), y = clampCoord(y), width = clampCoord(width), height = clampCoord(height);
  sx = clampCoord(sx), sy = clampCoord(sy), sw = clampCoord(sw), sh = clampCoord(sh);
  Guard g(gdiLock());
  Painter d(dest);
  if (!d.ok) return FALSE;
  bool needsSource = rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
  Painter s(needsSource ? src : dest);
  if (!s.ok) return FALSE;
  if (width == 0 || height == 0 || (needsSource && (sw == 0 || sh == 0))) return TRUE;
  COLORREF fc = 0;
  brushColour(d.dc->brush, &fc);
  bool flipX = (width < 0) != (sw < 0), flipY = (height < 0) != (sh < 0);
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
  if (sw < 0) sx += sw, sw = -sw;
  if (sh < 0) sy += sh, sh = -sh;
  // Only the rows and columns inside the clip box, and reading inside the source, are walked.
  int j0 = std::max<int>(0, d.box.top - y), j1 = std::min<int>(height, d.box.bottom - y);
  int i0 = std::max<int>(0, d.box.left - x), i1 = std::min<int>(width, d.box.right - x);
  if (j0 >= j1 || i0 >= i1) return TRUE;
  const POINT dorg = d.dc->origin, sorg = s.dc->origin;
  Convert convert = needsSource ? convertFor(s, d) : Convert{};
  bool plainCopy = needsSource && rop == SRCCOPY && convert.mode == Convert::kSame && d.target.bpp == 16;
  AxisMap cols = needsSource ? mapAxis(i0, i1, width, sw, flipX, static_cast<int64_t>(sx) + sorg.x, s.target.width, !plainCopy)
                             : wholeAxis(i0, i1);
  AxisMap rows = needsSource ? mapAxis(j0, j1, height, sh, flipY, static_cast<int64_t>(sy) + sorg.y, s.target.height, false)
                             : wholeAxis(j0, j1);
  if (cols.lo >= cols.hi || rows.lo >= rows.hi) return TRUE;
  int firstRow = 0, lastRow = 0;
  if (needsSource) {
    firstRow = std::min(rows.source(rows.lo), rows.source(rows.hi - 1));
    lastRow = std::max(rows.source(rows.lo), rows.source(rows.hi - 1));
  }
  const int from = x + cols.lo + dorg.x, to = x + cols.hi + dorg.x;
  // A plain copy inside one surface that reads each row from the row it writes, at or right
  // of where it writes (a move left, or none), reads nothing it already wrote when each row's
  // spans go left to right with memmove: such a move needs no copy of the source aside.
  const bool shared = needsSource && s.target.base == d.target.base;
  const bool inPlace = shared && plainCopy && cols.linear && rows.linear && rows.first - rows.lo == y + dorg.y &&
                       cols.first >= from;
  SourceRows source(s.target, shared && !inPlace, firstRow, lastRow);
  BlitJob job{rop, needsSource, convert, d.value(fc), d.target.mask(), s.target.bpp, d.target.bpp, &cols, from, plainCopy};
  RECT painted{0, 0, 0, 0};
  std::vector<Span> spans;
  int spansUntil = INT_MIN;  // the spans hold for device rows below this one
  const uint8_t* lastSource = nullptr;
  const uint8_t* lastDest = nullptr;
  for (int j = rows.lo; j < rows.hi; ++j) {
    int dy = y + j + dorg.y;
    if (dy >= spansUntil) {
      rowSpans(d.clip, dy, from, to, &spans);
      spansUntil = bandEnd(d.clip, dy);
      lastDest = nullptr;
    }
    if (spans.empty()) continue;
    uint8_t* drow = d.target.row(dy);
    const uint8_t* srow = needsSource ? source.row(rows.source(j)) : nullptr;
    if (plainCopy && cols.linear && rows.linear && spans.size() == 1 && d.target.topDown && source.ascending() &&
        spans[0].first == 0 && cols.first + (0 - from) == 0 && static_cast<int64_t>(spans[0].second) * 2 == d.target.stride &&
        s.target.stride == d.target.stride) {
      // Whole rows on both sides, one after another in memory: the band's rows in one copy.
      int count = std::min(rows.hi - j, spansUntil - dy);
      memmove(drow, srow, static_cast<size_t>(count) * static_cast<size_t>(d.target.stride));
      painted = unite(painted, RECT{0, dy, spans[0].second, dy + count});
      j += count - 1;
      lastDest = nullptr;
      continue;
    }
    if (plainCopy && srow == lastSource && lastDest != nullptr) {
      // A source row shown again (scaled up): the row just painted is the same.
      for (const Span& span : spans) {
        memcpy(drow + static_cast<size_t>(span.first) * 2, lastDest + static_cast<size_t>(span.first) * 2,
               static_cast<size_t>(span.second - span.first) * 2);
      }
    } else {
      for (const Span& span : spans) paintSpan(job, drow, srow, span.first, span.second);
    }
    lastSource = srow;
    lastDest = drow;
    painted = unite(painted, RECT{spans.front().first, dy, spans.back().second, dy + 1});
  }
  d.drawn = unite(d.drawn, painted);
  return TRUE;
}

bool wce::gui::showPixels(HWND hwnd, int x, int y, int width, int height, const uint8_t* from, int stride) {
  if (width <= 0 || height <= 0 || !from || (stride & 1) != 0 || (reinterpret_cast<uintptr_t>(from) & 1) != 0) {
    return false;
  }
  WindowArea area;
  if (!hwnd || !windowArea(hwnd, &area)) return false;
  RECT at{x + area.origin.x, y + area.origin.y, x + area.origin.x + width, y + area.origin.y + height};
  bool inside = std::any_of(area.visible.begin(), area.visible.end(), [&](const RECT& v) {
    return at.left >= v.left && at.top >= v.top && at.right <= v.right && at.bottom <= v.bottom;
  });
  if (!inside) return false;
  // As a window DC's drawing does, under the GDI lock.
  Guard g(gdiLock());
  return wce::presentPixels(area.top, at, reinterpret_cast<const uint16_t*>(from), stride / 2);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, src, sx, sy, width, height, rop);
}
