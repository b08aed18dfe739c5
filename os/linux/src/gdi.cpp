// GDI objects and device contexts: the handle table with generations, bitmaps (RGB565 and
// 1-bit), brushes, pens, fonts, memory and window DCs with clipping, and the drawing
// primitives and PatBlt. Text output lives in gdi_text.cpp, the copies between DCs in
// gdi_blit.cpp, the painter's rectangle fills in gdi_fill.cpp.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>

#include "gdi_internal.h"
#include "wce/screen.h"

namespace wce {
namespace gui {
namespace detail {

std::recursive_mutex& gdiLock() {
  static std::recursive_mutex lock;
  return lock;
}

bool isEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

bool intersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (isEmpty(r)) return false;
  *out = r;
  return true;
}

RECT unite(const RECT& a, const RECT& b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void subtract(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  RECT in;
  if (!intersect(a, b, &in)) {
    out->push_back(a);
    return;
  }
  if (a.top < in.top) out->push_back(RECT{a.left, a.top, a.right, in.top});
  if (in.bottom < a.bottom) out->push_back(RECT{a.left, in.bottom, a.right, a.bottom});
  if (a.left < in.left) out->push_back(RECT{a.left, in.top, in.left, in.bottom});
  if (in.right < a.right) out->push_back(RECT{in.right, in.top, a.right, in.bottom});
}

void clipTo(std::vector<RECT>* region, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& a : *region) {
    RECT in;
    if (intersect(a, r, &in)) out.push_back(in);
  }
  region->swap(out);
}

void exclude(std::vector<RECT>* region, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& a : *region) subtract(a, r, &out);
  region->swap(out);
}

Table& table() {
  static Table t;
  return t;
}

Object* lookup(const void* handle, Kind kind) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  uint32_t index = static_cast<uint32_t>(v & 0xFFFF);
  uint32_t gen = static_cast<uint32_t>(v >> 16);
  Table& t = table();
  if (index == 0 || index > t.slots.size()) return nullptr;
  Object& o = *t.slots[index - 1];
  if (o.kind == Kind::kFree || o.generation != gen) return nullptr;
  if (kind != Kind::kFree && o.kind != kind) return nullptr;
  return &o;
}

void* allocate(Kind kind, Object** out) {
  Table& t = table();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    assert(t.slots.size() < 0xFFFF && "GDI handle table full");
    if (t.slots.size() >= 0xFFFF) return nullptr;
    t.slots.push_back(std::make_unique<Object>());
    index = static_cast<uint32_t>(t.slots.size() - 1);
  }
  Object& o = *t.slots[index];
  uint32_t gen = o.generation + 1;
  if (gen > 0x7FFF) gen = 1;
  o = Object();
  o.generation = gen;
  o.kind = kind;
  *out = &o;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(gen) << 16 | (index + 1));
}

void release(const void* handle) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  uint32_t index = static_cast<uint32_t>(v & 0xFFFF);
  Table& t = table();
  Object& o = *t.slots[index - 1];
  uint32_t gen = o.generation;
  o = Object();
  o.generation = gen;
  o.kind = Kind::kFree;
  t.freeList.push_back(index - 1);
}

namespace {

const COLORREF kSysColours[COLOR_COUNT] = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 128, 128),    // background
    RGB(0, 0, 0),        // 2
    RGB(0, 0, 0),        // 3
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(0, 0, 0),        // 9
    RGB(0, 0, 0),        // 10
    RGB(0, 0, 0),        // 11
    RGB(0, 0, 0),        // 12
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // 19
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(0, 0, 0),        // 22
    RGB(0, 0, 0),        // 23
    RGB(0, 0, 0),        // 24
    RGB(255, 255, 255),  // static
    RGB(0, 0, 0),        // static text
};

// Stock objects are created once, on first use, and never deleted.
struct Stock {
  void* objects[18] = {};
  void* sysBrushes[COLOR_COUNT] = {};
};

Stock& stock() {
  static Stock s;
  static bool made = false;
  if (made) return s;
  made = true;
  auto brush = [](COLORREF c, bool null) {
    Object* o;
    void* h = allocate(Kind::kBrush, &o);
    o->stock = true;
    o->brushNull = null;
    o->colour = c;
    return h;
  };
  auto pen = [](COLORREF c, int style) {
    Object* o;
    void* h = allocate(Kind::kPen, &o);
    o->stock = true;
    o->penStyle = style;
    o->penWidth = 1;
    o->colour = c;
    return h;
  };
  s.objects[WHITE_BRUSH] = brush(RGB(255, 255, 255), false);
  s.objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), false);
  s.objects[GRAY_BRUSH] = brush(RGB(128, 128, 128), false);
  s.objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), false);
  s.objects[BLACK_BRUSH] = brush(RGB(0, 0, 0), false);
  s.objects[NULL_BRUSH] = brush(0, true);
  s.objects[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
  s.objects[BLACK_PEN] = pen(RGB(0, 0, 0), PS_SOLID);
  s.objects[NULL_PEN] = pen(0, PS_NULL);
  LOGFONTW lf{};
  lf.lfHeight = kSystemFontHeight;
  lf.lfWeight = FW_NORMAL;
  Object* f;
  s.objects[SYSTEM_FONT] = allocate(Kind::kFont, &f);
  f->stock = true;
  f->font = lf;
  lf.lfHeight = kGuiFontHeight;
  s.objects[DEFAULT_GUI_FONT] = allocate(Kind::kFont, &f);
  f->stock = true;
  f->font = lf;
  for (int i = 0; i < COLOR_COUNT; ++i) s.sysBrushes[i] = brush(kSysColours[i], false);
  return s;
}

int stockCount() {
  Stock& s = stock();
  int n = 0;
  for (void* o : s.objects) n += o ? 1 : 0;
  return n + COLOR_COUNT;
}

// Resolves the DC's target; false when it has none (a window without surface).
bool targetOf(Object* dc, Target* t) {
  if (dc->memory) {
    Object* bm = lookup(dc->bitmap, Kind::kBitmap);
    if (!bm) return false;
    t->base = bm->bits.data();
    t->width = bm->width;
    t->height = bm->height;
    t->bpp = bm->bpp;
    t->stride = bm->stride;
    t->topDown = bm->topDown;
    t->table[0] = bm->table[0];
    t->table[1] = bm->table[1];
    return true;
  }
  Surface s = windowSurface(dc->top);
  if (!s.pixels) return false;
  t->base = reinterpret_cast<uint8_t*>(s.pixels);
  t->width = s.width;
  t->height = s.height;
  t->bpp = 16;
  t->stride = s.stride * 2;
  t->topDown = true;
  return true;
}

// The clip region of a DC in device coordinates (the target's bounds for memory DCs).
std::vector<RECT> clipOf(Object* dc, const Target& t) {
  std::vector<RECT> region = dc->clip;
  clipTo(&region, RECT{0, 0, t.width, t.height});
  return region;
}

}  // namespace

// Everything a drawing call needs: target, clip, origin; records the dirty box.
Painter::Painter(HDC handle) {
  dc = lookup(handle, Kind::kDC);
  if (!dc || !targetOf(dc, &target)) {
    dc = nullptr;
    return;
  }
  clip = clipOf(dc, target);
  boxFromClip();
  ok = true;
}

void Painter::boxFromClip() {
  RECT device{0, 0, 0, 0};
  for (const RECT& r : clip) device = unite(device, r);
  box = isEmpty(device) ? RECT{0, 0, 0, 0}
                        : RECT{device.left - dc->origin.x, device.top - dc->origin.y, device.right - dc->origin.x,
                               device.bottom - dc->origin.y};
}

void Painter::clipToLogical(const RECT& logical) {
  clipTo(&clip, RECT{logical.left + dc->origin.x, logical.top + dc->origin.y, logical.right + dc->origin.x,
                     logical.bottom + dc->origin.y});
  boxFromClip();
}

Painter::~Painter() {
  if (ok && !isEmpty(drawn)) dc->dirty = unite(dc->dirty, drawn);
}

void Painter::pixel(int x, int y, uint32_t v) {
  x = clampCoord(static_cast<int64_t>(x) + dc->origin.x);
  y = clampCoord(static_cast<int64_t>(y) + dc->origin.y);
  for (const RECT& r : clip) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      target.set(x, y, v);
      drawn = unite(drawn, RECT{x, y, x + 1, y + 1});
      return;
    }
  }
}

void Painter::invert(int x, int y) {
  int dx = clampCoord(static_cast<int64_t>(x) + dc->origin.x), dy = clampCoord(static_cast<int64_t>(y) + dc->origin.y);
  for (const RECT& r : clip) {
    if (dx >= r.left && dx < r.right && dy >= r.top && dy < r.bottom) {
      target.set(dx, dy, ~target.get(dx, dy) & target.mask());
      drawn = unite(drawn, RECT{dx, dy, dx + 1, dy + 1});
      return;
    }
  }
}

uint32_t Painter::value(COLORREF c) const { return target.valueOf(c); }

}  // namespace detail

uint16_t toRgb565(COLORREF c) {
  return static_cast<uint16_t>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}

COLORREF fromRgb565(uint16_t p) {
  int r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
  return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

int liveGdiObjects() {
  std::lock_guard<std::recursive_mutex> lock(detail::gdiLock());
  int n = -detail::stockCount();
  for (auto& o : detail::table().slots) n += o->kind != detail::Kind::kFree ? 1 : 0;
  return n;
}

}  // namespace gui
}  // namespace wce

using namespace wce::gui::detail;
using wce::gui::detail::Kind;

// Brush colour of a brush handle; false for the null brush or a bad handle.
bool wce::gui::detail::brushColour(HBRUSH brush, COLORREF* c) {
  Object* b = lookup(brush, Kind::kBrush);
  if (!b || b->brushNull) return false;
  *c = b->colour;
  return true;
}

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;

// The pen of a DC: colour, width; false for a null pen.
bool penOf(Object* dc, COLORREF* c, int* width) {
  Object* p = lookup(dc->pen, Kind::kPen);
  if (!p || p->penStyle == PS_NULL) return false;
  *c = p->colour;
  *width = std::max(1, p->penWidth);
  return true;
}

// Plots a pen dot of the given width centred on (x, y).
void penDot(Painter& p, int x, int y, int width, uint32_t v) {
  if (width <= 1) {
    p.pixel(x, y, v);
    return;
  }
  int h = width / 2;
  p.fill(RECT{x - h, y - h, x - h + width, y - h + width}, v);
}

// Cuts a segment to a box (Liang and Barsky); false when nothing of it is inside.
bool clipSegment(const RECT& box, double* x0, double* y0, double* x1, double* y1) {
  double t0 = 0, t1 = 1, dx = *x1 - *x0, dy = *y1 - *y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x0 - box.left, box.right - 1 - *x0, *y0 - box.top, box.bottom - 1 - *y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  double ax = *x0 + t0 * dx, ay = *y0 + t0 * dy, bx = *x0 + t1 * dx, by = *y0 + t1 * dy;
  *x0 = ax;
  *y0 = ay;
  *x1 = bx;
  *y1 = by;
  return true;
}

// Bresenham from (x0, y0) to (x1, y1), the end point excluded; only the part near the clip
// box is walked.
void line(Painter& p, int x0, int y0, int x1, int y1, int width, uint32_t v) {
  x0 = clampCoord(x0);
  y0 = clampCoord(y0);
  x1 = clampCoord(x1);
  y1 = clampCoord(y1);
  RECT near{p.box.left - width - 1, p.box.top - width - 1, p.box.right + width + 1, p.box.bottom + width + 1};
  double fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
  if (isEmpty(p.box) || !clipSegment(near, &fx0, &fy0, &fx1, &fy1)) return;
  bool endCut = static_cast<int>(std::lround(fx1)) != x1 || static_cast<int>(std::lround(fy1)) != y1;
  x0 = static_cast<int>(std::lround(fx0));
  y0 = static_cast<int>(std::lround(fy0));
  x1 = static_cast<int>(std::lround(fx1));
  y1 = static_cast<int>(std::lround(fy1));
  if (endCut) penDot(p, x1, y1, width, v);
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    penDot(p, x0, y0, width, v);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// The pixels [a, b] of a shape on one row; none when a > b.
struct RowSpan {
  int a = 1, b = 0;
};

// A 128-bit unsigned number in two halves (32-bit targets have no such integer type).
struct Wide {
  uint64_t hi, lo;
};

// a * b exactly, from 32-bit halves.
Wide wideProduct(uint64_t a, uint64_t b) {
  uint64_t a0 = static_cast<uint32_t>(a), a1 = a >> 32, b0 = static_cast<uint32_t>(b), b1 = b >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64_t mid = (p00 >> 32) + static_cast<uint32_t>(p01) + static_cast<uint32_t>(p10);
  return Wide{p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | static_cast<uint32_t>(p00)};
}

// x <= y.
bool notAbove(const Wide& x, const Wide& y) { return x.hi < y.hi || (x.hi == y.hi && x.lo <= y.lo); }

// The largest k in [0, hi] for which ok(k) holds, where ok holds up to some k and fails
// beyond; -1 when ok(0) fails. The search starts at `guess`, the answer of the row before:
// neighbouring rows differ by a few steps, and a binary search bounds the rest.
template <typename Ok>
int64_t largestTrue(int64_t guess, int64_t hi, Ok ok) {
  int64_t k = std::min(std::max<int64_t>(guess, 0), hi);
  int64_t good = -1, bad = hi + 1;  // ok(good) holds and ok(bad) fails, where known
  if (ok(k)) {
    good = k;
    for (int i = 0; i < 4 && good < hi; ++i, ++good) {
      if (!ok(good + 1)) return good;
    }
  } else {
    bad = k;
    for (int i = 0; i < 4 && bad > 0; ++i, --bad) {
      if (ok(bad - 1)) return bad - 1;
    }
  }
  while (bad - good > 1) {
    int64_t mid = good + (bad - good) / 2;
    if (ok(mid)) good = mid;
    else bad = mid;
  }
  return good;
}

// The rows of the ellipse inscribed in [left, right) x [top, bottom), both sizes positive.
// A row whose centre lies Y half pixels from the ellipse's centre (of W by H pixels) holds
// the widest centred run of q pixels, q of W's parity, with (q H)^2 <= W^2 (H^2 - Y^2): the
// run's outer pixel edges touch the ellipse at most. Exact integers at every size; each row
// starts its search from the width of the row before.
class EllipseRows {
 public:
  EllipseRows(int left, int top, int right, int bottom) : left_(left), top_(top), w_(right - left), h_(bottom - top) {
    assert(w_ > 0 && h_ > 0 && "an ellipse row walk needs a positive size");
  }
  // The span of row y.
  RowSpan at(int y) {
    RowSpan s;
    int64_t dy = 2 * (static_cast<int64_t>(y) - top_) - h_ + 1;
    if (dy < -h_ || dy > h_) return s;
    const Wide room = wideProduct(static_cast<uint64_t>(w_) * w_, static_cast<uint64_t>(h_ * h_ - dy * dy));
    const int64_t odd = w_ & 1;
    half_ = largestTrue(half_, (w_ - odd) / 2, [&](int64_t k) {
      uint64_t qh = static_cast<uint64_t>(odd + 2 * k) * static_cast<uint64_t>(h_);
      return notAbove(wideProduct(qh, qh), room);
    });
    int64_t q = odd + 2 * half_;
    if (half_ < 0 || q < 1) return s;
    s.a = static_cast<int>(left_ + (w_ - q) / 2);
    s.b = static_cast<int>(s.a + q - 1);
    return s;
  }

 private:
  int64_t left_, top_, w_, h_;
  int64_t half_ = 0;  // the last row's width q as (q - W's parity) / 2
};

// The rows of a rectangle [left, right) x [top, bottom) with corners of cw by ch pixels. A
// corner row whose centre lies D half pixels inside the corner's far edge (0 < D < ch) is
// inset by n, the largest with z = cw + 1 - 2 n >= 0 and (z ch)^2 >= cw^2 (ch^2 - D^2): the
// inset of the quarter ellipse at that row, rounded to the nearest pixel.
class RoundRows {
 public:
  RoundRows(int left, int top, int right, int bottom, int cw, int ch)
      : left_(left), top_(top), right_(right), bottom_(bottom), cw_(cw), ch_(ch) {}
  // The span of row y.
  RowSpan at(int y) {
    RowSpan s{static_cast<int>(left_), static_cast<int>(right_ - 1)};
    int64_t d = 0;
    if (2 * (static_cast<int64_t>(y) - top_) < ch_) d = ch_ - 1 - 2 * (static_cast<int64_t>(y) - top_);
    else if (2 * (bottom_ - static_cast<int64_t>(y)) <= ch_) d = ch_ + 1 - 2 * (bottom_ - static_cast<int64_t>(y));
    if (d <= 0) return s;
    const Wide need = wideProduct(static_cast<uint64_t>(cw_) * cw_, static_cast<uint64_t>(ch_ * ch_ - d * d));
    inset_ = largestTrue(inset_, (cw_ + 1) / 2, [&](int64_t n) {
      int64_t z = cw_ + 1 - 2 * n;
      uint64_t zc = static_cast<uint64_t>(z) * static_cast<uint64_t>(ch_);
      return z >= 0 && notAbove(need, wideProduct(zc, zc));
    });
    s.a = static_cast<int>(left_ + inset_);
    s.b = static_cast<int>(right_ - 1 - inset_);
    return s;
  }

 private:
  int64_t left_, top_, right_, bottom_, cw_, ch_;
  int64_t inset_ = 0;  // the last corner row's inset
};

// n / d and n % d for 0 < d < 2^47, when the quotient fits 64 bits: a long division by
// 16-bit digits, so that no partial remainder overflows.
void divideWide(const Wide& n, uint64_t d, uint64_t* quotient, uint64_t* remainder) {
  uint64_t q = 0, r = 0;
  for (int i = 7; i >= 0; --i) {
    uint64_t digit = ((i >= 4 ? n.hi : n.lo) >> (16 * (i & 3))) & 0xFFFF;
    uint64_t partial = r << 16 | digit;
    q = q << 16 | partial / d;
    r = partial % d;
  }
  *quotient = q;
  *remainder = r;
}

// A polygon edge walked down the rows it crosses (top <= y < bottom). On row y it gives the
// first pixel whose centre lies right of where it meets the row's centre line:
// x0 + ceil((m dx - dy) / (2 dy)) with m = 2 (y - y0) + 1, kept as the whole part and the
// remainder of m |dx| / (2 dy), which each further row steps by |dx| / dy.
class EdgeWalk {
 public:
  EdgeWalk(const POINT& upper, const POINT& lower)
      : top(upper.y), bottom(lower.y), x0_(upper.x), dx_(static_cast<int64_t>(lower.x) - upper.x),
        dy_(static_cast<int64_t>(lower.y) - upper.y) {
    assert(dy_ > 0 && "an edge walk goes downward");
  }
  // The crossing of row y (top <= y < bottom); rows asked in turn are stepped to.
  int64_t crossing(int64_t y) {
    uint64_t run = static_cast<uint64_t>(dx_ < 0 ? -dx_ : dx_), twice = 2 * static_cast<uint64_t>(dy_);
    if (y == row_ + 1) {
      whole_ += run / static_cast<uint64_t>(dy_);
      rest_ += 2 * (run % static_cast<uint64_t>(dy_));
      if (rest_ >= twice) {
        rest_ -= twice;
        ++whole_;
      }
    } else {
      Wide product = wideProduct(static_cast<uint64_t>(2 * (y - top) + 1), run);
      divideWide(product, twice, &whole_, &rest_);
    }
    row_ = y;
    int64_t whole = static_cast<int64_t>(whole_), rest = static_cast<int64_t>(rest_);
    if (dx_ >= 0) return x0_ + whole + (rest > dy_ ? 1 : 0);
    return x0_ - whole - (rest < dy_ ? 0 : 1);
  }
  const int64_t top, bottom;

 private:
  int64_t x0_, dx_, dy_;
  int64_t row_ = INT64_MIN;  // the row whole_ and rest_ stand for
  uint64_t whole_ = 0, rest_ = 0;
};

// Fills and outlines a shape given by its span on each row of [top, bottom). A pixel of a
// span is outline when any pixel within the pen's width of it, left, right, above or below,
// lies outside the shape; so each row is its outline ends around an inner run, the part of
// the span every row within the pen's width above and below covers too. Rows are painted as
// spans; only the rows near the clip box are walked.
template <typename Rows>
void shape(Painter& p, Object* dc, int top, int bottom, Rows& rows) {
  COLORREF fillColour;
  bool fill = brushColour(dc->brush, &fillColour);
  COLORREF penColour;
  int width = 1;
  bool outline = penOf(dc, &penColour, &width);
  uint32_t fv = fill ? p.value(fillColour) : 0, pv = outline ? p.value(penColour) : 0;
  const int first = std::max<int>(top, p.box.top), last = std::min<int>(bottom, p.box.bottom);
  if (first >= last || (!fill && !outline)) return;
  const int reach = outline ? width : 0;
  const int from = std::max(top, first - reach), to = std::min(bottom, last + reach);
  std::vector<RowSpan> spans(static_cast<size_t>(to - from));
  for (int y = from; y < to; ++y) spans[static_cast<size_t>(y - from)] = rows.at(y);
  for (int y = first; y < last; ++y) {
    const RowSpan& s = spans[static_cast<size_t>(y - from)];
    if (s.a > s.b) continue;
    if (!outline) {
      p.fill(RECT{s.a, y, s.b + 1, y + 1}, fv);
      continue;
    }
    int64_t lo = static_cast<int64_t>(s.a) + width, hi = static_cast<int64_t>(s.b) - width;
    for (int k = 1; k <= width && lo <= hi; ++k) {
      for (int row : {y - k, y + k}) {
        if (row < top || row >= bottom) {
          lo = hi + 1;
          break;
        }
        const RowSpan& n = spans[static_cast<size_t>(row - from)];
        lo = std::max<int64_t>(lo, n.a);
        hi = std::min<int64_t>(hi, n.b);
      }
    }
    if (lo > hi) {
      p.fill(RECT{s.a, y, s.b + 1, y + 1}, pv);
      continue;
    }
    p.fill(RECT{s.a, y, static_cast<int>(lo), y + 1}, pv);
    if (fill) p.fill(RECT{static_cast<int>(lo), y, static_cast<int>(hi) + 1, y + 1}, fv);
    p.fill(RECT{static_cast<int>(hi) + 1, y, s.b + 1, y + 1}, pv);
  }
}

}  // namespace

COLORREF GetSysColor(int index) {
  using wce::gui::detail::Object;
  if (index < 0 || index >= COLOR_COUNT) return 0;
  Guard g(gdiLock());
  Object* b = lookup(GetSysColorBrush(index), Kind::kBrush);
  return b ? b->colour : 0;
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= COLOR_COUNT) return nullptr;
  Guard g(gdiLock());
  return wce::gui::detail::stockSysBrush(index);
}

HGDIOBJ GetStockObject(int index) {
  Guard g(gdiLock());
  return wce::gui::detail::stockObject(index);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  Guard g(gdiLock());
  Object* o;
  void* h = allocate(Kind::kBrush, &o);
  if (h) o->colour = colour & 0xFFFFFF;
  return h;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  Guard g(gdiLock());
  Object* o;
  void* h = allocate(Kind::kPen, &o);
  if (!h) return nullptr;
  o->penStyle = style == PS_NULL ? PS_NULL : style == PS_DASH ? PS_DASH : PS_SOLID;
  o->penWidth = std::max(1, std::min(width, 64));
  o->colour = colour & 0xFFFFFF;
  return h;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  Guard g(gdiLock());
  Object* o;
  void* h = allocate(Kind::kFont, &o);
  if (!h) return nullptr;
  o->font = *font;
  o->font.lfHeight = std::max<LONG>(-500, std::min<LONG>(500, font->lfHeight));
  return h;
}

// Makes a bitmap object of 1 or 16 bits; null on bad sizes.
static HBITMAP makeBitmap(int width, int height, int bpp, bool topDown, Object** out) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || (bpp != 1 && bpp != 16)) return nullptr;
  Object* o;
  void* h = allocate(Kind::kBitmap, &o);
  if (!h) return nullptr;
  o->width = width;
  o->height = height;
  o->bpp = bpp;
  o->topDown = topDown;
  o->stride = ((width * bpp + 31) / 32) * 4;
  o->bits.assign(static_cast<size_t>(o->stride) * height, 0);
  *out = o;
  return h;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  if (!info) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biPlanes != 1 || (h.biBitCount != 1 && h.biBitCount != 16)) return nullptr;
  if (h.biCompression == BI_BITFIELDS) {
    DWORD masks[3];
    memcpy(masks, info->bmiColors, sizeof(masks));
    if (h.biBitCount != 16 || masks[0] != 0xF800 || masks[1] != 0x07E0 || masks[2] != 0x001F) return nullptr;
  } else if (h.biCompression != BI_RGB) {
    return nullptr;
  }
  if (h.biHeight == INT32_MIN) return nullptr;
  Guard g(gdiLock());
  Object* o;
  HBITMAP bm = makeBitmap(h.biWidth, std::abs(h.biHeight), h.biBitCount, h.biHeight < 0, &o);
  if (!bm) return nullptr;
  if (h.biBitCount == 1) {
    for (int i = 0; i < 2; ++i) o->table[i] = RGB(info->bmiColors[i].rgbRed, info->bmiColors[i].rgbGreen, info->bmiColors[i].rgbBlue);
  }
  if (bits) *bits = o->bits.data();
  return bm;
}

HBITMAP wce::gui::createRgb565Section(int width, int height, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 16;
  bi.bmiHeader.biCompression = BI_BITFIELDS;
  auto* masks = reinterpret_cast<DWORD*>(bi.bmiColors);
  masks[0] = 0xF800;
  masks[1] = 0x07E0;
  masks[2] = 0x001F;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  Guard g(gdiLock());
  int bpp = 16;
  if (Object* d = lookup(dc, Kind::kDC)) {
    if (Object* b = d->memory ? lookup(d->bitmap, Kind::kBitmap) : nullptr) bpp = b->bpp;
  }
  Object* o;
  return makeBitmap(width, height, bpp, true, &o);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1) return nullptr;
  Guard g(gdiLock());
  Object* o;
  HBITMAP bm = makeBitmap(width, height, static_cast<int>(bitsPerPixel), true, &o);
  if (!bm || !bits) return bm;
  // Rows given word-padded (2 bytes); the DIB rows are 4-byte padded.
  int srcStride = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
  const uint8_t* src = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < height; ++y) memcpy(o->bits.data() + static_cast<size_t>(y) * o->stride, src + static_cast<size_t>(y) * srcStride, srcStride);
  return bm;
}

BOOL DeleteObject(HGDIOBJ object) {
  Guard g(gdiLock());
  Object* o = lookup(object, Kind::kFree);
  if (!o || o->stock || o->kind == Kind::kDC || o->selectedCount > 0) return FALSE;
  release(object);
  return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
  Guard g(gdiLock());
  Object* o = lookup(object, Kind::kFree);
  if (!o || !out) return 0;
  if (o->kind == Kind::kBitmap && size >= static_cast<int>(sizeof(BITMAP))) {
    BITMAP b{0, o->width, o->height, o->stride, 1, static_cast<WORD>(o->bpp), o->bits.data()};
    memcpy(out, &b, sizeof(b));
    return sizeof(b);
  }
  if (o->kind == Kind::kFont && size >= static_cast<int>(sizeof(LOGFONTW))) {
    memcpy(out, &o->font, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  return 0;
}

DWORD GetObjectType(HGDIOBJ object) {
  Guard g(gdiLock());
  Object* o = lookup(object, Kind::kFree);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::kBitmap: return OBJ_BITMAP;
    case Kind::kBrush: return OBJ_BRUSH;
    case Kind::kPen: return OBJ_PEN;
    case Kind::kFont: return OBJ_FONT;
    case Kind::kDC: return o->memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
  }
}

// Initial selections of a new DC.
static void initDc(Object* dc) {
  dc->brush = GetStockObject(WHITE_BRUSH);
  dc->pen = GetStockObject(BLACK_PEN);
  dc->selFont = GetStockObject(SYSTEM_FONT);
  dc->textColour = RGB(0, 0, 0);
  dc->bkColour = RGB(255, 255, 255);
  dc->bkMode = OPAQUE;
}

HDC CreateCompatibleDC(HDC) {
  Guard g(gdiLock());
  Object* o;
  void* h = allocate(Kind::kDC, &o);
  if (!h) return nullptr;
  o->memory = true;
  Object* bm;
  o->bitmap = makeBitmap(1, 1, 1, true, &bm);
  o->ownBitmap = o->bitmap;
  if (bm) bm->selectedCount = 1;
  initDc(o);
  o->clip.push_back(RECT{0, 0, 8192, 8192});
  o->baseClip = o->clip;
  return static_cast<HDC>(h);
}

BOOL DeleteDC(HDC dc) {
  Guard g(gdiLock());
  Object* o = lookup(dc, Kind::kDC);
  if (!o) return FALSE;
  // What the DC held selected is free to be deleted again.
  for (void* held : {o->bitmap, o->brush, o->pen, o->selFont}) {
    if (Object* h = lookup(held, Kind::kFree)) h->selectedCount = std::max(0, h->selectedCount - 1);
  }
  void* own = o->ownBitmap;
  HWND top = o->top;
  RECT dirty = o->dirty;
  bool memory = o->memory;
  release(dc);
  if (own) release(own);
  if (!memory && !isEmpty(dirty)) wce::presentWindow(top, &dirty);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  WindowArea area;
  if (!hwnd || !windowArea(hwnd, &area)) return nullptr;
  Guard g(gdiLock());
  Object* o;
  void* h = allocate(Kind::kDC, &o);
  if (!h) return nullptr;
  o->memory = false;
  o->hwnd = hwnd;
  o->top = area.top;
  o->origin = area.origin;
  o->baseOrigin = area.origin;
  o->clip = area.visible;
  o->baseClip = area.visible;
  initDc(o);
  return static_cast<HDC>(h);
}

int ReleaseDC(HWND, HDC dc) {
  Guard g(gdiLock());
  Object* o = lookup(dc, Kind::kDC);
  if (!o || o->memory) return 0;
  DeleteDC(dc);
  return 1;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  Object* o = lookup(object, Kind::kFree);
  if (!d || !o) return nullptr;
  void** slot = nullptr;
  switch (o->kind) {
    case Kind::kBrush: slot = &d->brush; break;
    case Kind::kPen: slot = &d->pen; break;
    case Kind::kFont: slot = &d->selFont; break;
    case Kind::kBitmap:
      if (!d->memory || (o->selectedCount > 0 && d->bitmap != object)) return nullptr;
      slot = &d->bitmap;
      break;
    default: return nullptr;
  }
  void* old = *slot;
  if (old == object) return old;
  if (Object* prev = lookup(old, Kind::kFree)) prev->selectedCount = std::max(0, prev->selectedCount - 1);
  o->selectedCount++;
  *slot = object;
  if (o->kind == Kind::kBitmap) {
    d->clip.assign(1, RECT{0, 0, o->width, o->height});
    d->baseClip = d->clip;
    d->origin = POINT{0, 0};
  }
  return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d) return nullptr;
  switch (kind) {
    case OBJ_PEN: return d->pen;
    case OBJ_BRUSH: return d->brush;
    case OBJ_FONT: return d->selFont;
    case OBJ_BITMAP: return d->bitmap;
    default: return nullptr;
  }
}

// Reads or swaps one DC attribute; `fallback` for a bad DC.
template <typename T>
static T swapAttr(HDC dc, T Object::*field, T value, bool set, T fallback) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d) return fallback;
  T old = d->*field;
  if (set) d->*field = value;
  return old;
}

COLORREF SetTextColor(HDC dc, COLORREF c) { return swapAttr(dc, &Object::textColour, c & 0xFFFFFF, true, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return swapAttr(dc, &Object::textColour, COLORREF(0), false, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return swapAttr(dc, &Object::bkColour, c & 0xFFFFFF, true, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return swapAttr(dc, &Object::bkColour, COLORREF(0), false, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return swapAttr(dc, &Object::bkMode, mode, true, 0);
}
int GetBkMode(HDC dc) { return swapAttr(dc, &Object::bkMode, 0, false, 0); }

// The region kind of a clip list.
static int regionKind(const std::vector<RECT>& r) { return r.empty() ? 1 : r.size() == 1 ? 2 : 3; }

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  left = clampCoord(left), top = clampCoord(top), right = clampCoord(right), bottom = clampCoord(bottom);
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d) return 0;
  clipTo(&d->clip, RECT{left + d->origin.x, top + d->origin.y, right + d->origin.x, bottom + d->origin.y});
  return regionKind(d->clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  left = clampCoord(left), top = clampCoord(top), right = clampCoord(right), bottom = clampCoord(bottom);
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d) return 0;
  exclude(&d->clip, RECT{left + d->origin.x, top + d->origin.y, right + d->origin.x, bottom + d->origin.y});
  return regionKind(d->clip);
}

int SelectClipRgn(HDC dc, HRGN region) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d || region) return 0;
  d->clip = d->baseClip;
  return regionKind(d->clip);
}

int GetClipBox(HDC dc, RECT* rect) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d || !rect) return 0;
  RECT box{0, 0, 0, 0};
  for (const RECT& r : d->clip) box = unite(box, r);
  if (d->memory) {
    if (Object* bm = lookup(d->bitmap, Kind::kBitmap)) intersect(box, RECT{0, 0, bm->width, bm->height}, &box);
  }
  *rect = RECT{box.left - d->origin.x, box.top - d->origin.y, box.right - d->origin.x, box.bottom - d->origin.y};
  return regionKind(d->clip);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  x = clampCoord(x), y = clampCoord(y);
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d) return FALSE;
  if (old) *old = POINT{d->origin.x - d->baseOrigin.x, d->origin.y - d->baseOrigin.y};
  d->origin = POINT{d->baseOrigin.x + x, d->baseOrigin.y + y};
  return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d || !origin) return FALSE;
  *origin = POINT{d->origin.x - d->baseOrigin.x, d->origin.y - d->baseOrigin.y};
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Guard g(gdiLock());
  COLORREF c;
  if (!rect || !brushColour(brush, &c)) return 0;
  Painter p(dc);
  if (!p.ok) return 0;
  p.fill(clampRect(*rect), p.value(c));
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  left = clampCoord(left), top = clampCoord(top), right = clampCoord(right), bottom = clampCoord(bottom);
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return FALSE;
  COLORREF pc;
  int width;
  bool outline = penOf(p.dc, &pc, &width);
  if (!outline) {
    --right;
    --bottom;
  }
  COLORREF fc;
  if (brushColour(p.dc->brush, &fc)) p.fill(RECT{left, top, right, bottom}, p.value(fc));
  if (outline) {
    uint32_t v = p.value(pc);
    p.fill(RECT{left, top, right, std::min(bottom, top + width)}, v);
    p.fill(RECT{left, std::max(top, bottom - width), right, bottom}, v);
    p.fill(RECT{left, top, std::min(right, left + width), bottom}, v);
    p.fill(RECT{std::max(left, right - width), top, right, bottom}, v);
  }
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  left = clampCoord(left), top = clampCoord(top), right = clampCoord(right), bottom = clampCoord(bottom);
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok || right <= left || bottom <= top) return p.ok ? TRUE : FALSE;
  EllipseRows rows(left, top, right, bottom);
  shape(p, p.dc, top, bottom, rows);
  return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  left = clampCoord(left), top = clampCoord(top), right = clampCoord(right), bottom = clampCoord(bottom);
  width = clampCoord(width), height = clampCoord(height);
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok || right <= left || bottom <= top) return p.ok ? TRUE : FALSE;
  RoundRows rows(left, top, right, bottom, std::max(0, std::min(width, right - left)), std::max(0, std::min(height, bottom - top)));
  shape(p, p.dc, top, bottom, rows);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return FALSE;
  COLORREF fc;
  if (brushColour(p.dc->brush, &fc)) {
    uint32_t v = p.value(fc);
    std::vector<EdgeWalk> edges;
    int64_t minY = INT64_MAX, maxY = INT64_MIN;
    for (int i = 0; i < count; ++i) {
      const POINT& a = points[i];
      const POINT& b = points[(i + 1) % count];
      if (a.y == b.y) continue;
      edges.emplace_back(a.y < b.y ? a : b, a.y < b.y ? b : a);
      minY = std::min<int64_t>(minY, edges.back().top);
      maxY = std::max<int64_t>(maxY, edges.back().bottom);
    }
    minY = std::max<int64_t>(minY, p.box.top);
    maxY = std::min<int64_t>(maxY, p.box.bottom);
    std::vector<int64_t> xs;
    for (int64_t y = minY; y < maxY; ++y) {
      xs.clear();
      for (EdgeWalk& e : edges) {
        if (e.top <= y && y < e.bottom) xs.push_back(e.crossing(y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        p.fill(RECT{clampCoord(xs[k]), static_cast<LONG>(y), clampCoord(xs[k + 1]), static_cast<LONG>(y + 1)}, v);
      }
    }
  }
  COLORREF pc;
  int width;
  if (penOf(p.dc, &pc, &width)) {
    uint32_t v = p.value(pc);
    for (int i = 0; i < count; ++i) {
      const POINT& a = points[i];
      const POINT& b = points[(i + 1) % count];
      line(p, a.x, a.y, b.x, b.y, width, v);
    }
  }
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return FALSE;
  COLORREF pc;
  int width;
  if (!penOf(p.dc, &pc, &width)) return TRUE;
  for (int i = 0; i + 1 < count; ++i) line(p, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width, p.value(pc));
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  x = clampCoord(x), y = clampCoord(y);
  Guard g(gdiLock());
  Object* d = lookup(dc, Kind::kDC);
  if (!d) return FALSE;
  if (old) *old = d->position;
  d->position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return FALSE;
  COLORREF pc;
  int width;
  if (penOf(p.dc, &pc, &width)) line(p, p.dc->position.x, p.dc->position.y, x, y, width, p.value(pc));
  p.dc->position = POINT{x, y};
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return CLR_INVALID;
  uint32_t v = p.value(colour);
  p.pixel(x, y, v);
  return p.target.colourOf(v);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return CLR_INVALID;
  x = clampCoord(static_cast<int64_t>(x) + p.dc->origin.x);
  y = clampCoord(static_cast<int64_t>(y) + p.dc->origin.y);
  if (x < 0 || y < 0 || x >= p.target.width || y >= p.target.height) return CLR_INVALID;
  return p.target.colourOf(p.target.get(x, y));
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return FALSE;
  RECT r = clampRect(*rect);
  // Every other pixel from the corner, walking only the part inside the clip box.
  auto from = [](int start, int lo) { return lo <= start ? start : start + ((lo - start + 1) / 2) * 2; };
  for (int x = from(r.left, p.box.left); x < std::min(r.right, p.box.right); x += 2) {
    p.invert(x, r.top);
    if (r.bottom - 1 > r.top) p.invert(x, r.bottom - 1);
  }
  for (int y = from(r.top + 2, p.box.top); y < std::min(r.bottom - 1, p.box.bottom); y += 2) {
    p.invert(r.left, y);
    if (r.right - 1 > r.left) p.invert(r.right - 1, y);
  }
  return TRUE;
}

// Draws a one-pixel frame with a top-left and a bottom-right colour.
static void frame(Painter& p, const RECT& r, COLORREF tl, COLORREF br) {
  p.fill(RECT{r.left, r.top, r.right, r.top + 1}, p.value(tl));
  p.fill(RECT{r.left, r.top, r.left + 1, r.bottom}, p.value(tl));
  p.fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, p.value(br));
  p.fill(RECT{r.right - 1, r.top, r.right, r.bottom}, p.value(br));
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT) {
  if (!rect) return FALSE;
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return FALSE;
  bool sunken = (edge & BDR_SUNKENOUTER) != 0;
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  frame(p, *rect, sunken ? dark : light, sunken ? light : dark);
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT kind, UINT state) {
  if (!rect || kind != DFC_BUTTON) return FALSE;
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return FALSE;
  const RECT r = clampRect(*rect);
  COLORREF ink = (state & DFCS_INACTIVE) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  if (state & DFCS_BUTTONPUSH) {
    p.fill(r, p.value(GetSysColor(COLOR_BTNFACE)));
    bool pushed = (state & DFCS_PUSHED) != 0;
    frame(p, r, pushed ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNHIGHLIGHT),
          pushed ? GetSysColor(COLOR_BTNHIGHLIGHT) : RGB(0, 0, 0));
    return TRUE;
  }
  // Check box and radio button: a square (or circle) of the smaller side, centred.
  int side = std::max(0, std::min<int>(256, std::min<int64_t>(static_cast<int64_t>(r.right) - r.left, static_cast<int64_t>(r.bottom) - r.top)));
  int left = r.left + (r.right - r.left - side) / 2, top = r.top + (r.bottom - r.top - side) / 2;
  RECT box{left, top, left + side, top + side};
  if (state & DFCS_BUTTONRADIO) {
    double c = (side - 1) / 2.0, rad = side / 2.0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        double d = std::hypot(x - c, y - c);
        if (d <= rad - 0.3 && d > rad - 1.5) p.pixel(left + x, top + y, p.value(ink));
        else if (d <= rad - 1.5) p.pixel(left + x, top + y, p.value(GetSysColor(COLOR_WINDOW)));
        if ((state & DFCS_CHECKED) && d <= rad / 2.5) p.pixel(left + x, top + y, p.value(ink));
      }
    }
    return TRUE;
  }
  p.fill(box, p.value(GetSysColor(COLOR_WINDOW)));
  frame(p, box, ink, ink);
  if (state & DFCS_CHECKED) {
    // A tick: down from the left third, then up to the top right.
    int s = side;
    for (int k = 0; k < s / 3 && s >= 6; ++k) {
      int x = left + 2 + k, y = top + s / 2 - 1 + k;
      p.fill(RECT{x, y, x + 1, y + 2}, p.value(ink));
    }
    for (int k = 0; s >= 6 && left + 2 + s / 3 + k < left + s - 2; ++k) {
      int x = left + 2 + s / 3 + k, y = top + s / 2 - 1 + s / 3 - 1 - k;
      p.fill(RECT{x, y, x + 1, y + 2}, p.value(ink));
    }
  }
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  x = clampCoord(x), y = clampCoord(y), width = clampCoord(width), height = clampCoord(height);
  Guard g(gdiLock());
  Painter p(dc);
  if (!p.ok) return FALSE;
  COLORREF fc = 0;
  bool hasBrush = brushColour(p.dc->brush, &fc);
  if (rop == PATCOPY && !hasBrush) return TRUE;
  uint32_t pat = p.value(fc), mask = p.target.mask();
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  // The operations read no source and act on each bit alone, so each is d & keep ^ flip:
  // flip is what it makes of 0, keep the bits where it makes of 1 something else than of 0.
  uint32_t zero = applyRop(rop, 0, 0, pat, mask), one = applyRop(rop, mask, 0, pat, mask);
  p.paint(RECT{x, y, clampCoord(static_cast<int64_t>(x) + width), clampCoord(static_cast<int64_t>(y) + height)},
          (zero ^ one) & mask, zero);
  return TRUE;
}

namespace wce {
namespace gui {
namespace detail {

void* stockObject(int index) {
  if (index < 0 || index >= 18) return nullptr;
  return stock().objects[index];
}

void* stockSysBrush(int index) { return stock().sysBrushes[index]; }

}  // namespace detail
}  // namespace gui
}  // namespace wce
