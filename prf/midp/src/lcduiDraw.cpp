// RGB565 drawing primitives: pixel stores with blending, solid and dotted spans, clipped
// lines, rectangles, ellipses, arcs and round rectangles over a midpoint walk, triangles,
// polygons, the display colour tables and the dirty rectangle. Every coordinate product
// that can leave 32 bits is computed in 64 bits, and long shapes are clipped before they
// are walked.
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "defaultLCDUI.h"
#include "displayPort.h"

namespace {

typedef uint32_t __attribute__((may_alias)) Word;

// Semi-axes beyond this are not drawn: such a shape spans millions of pixels.
constexpr int64_t kMaxRadius = 1 << 22;
// Semi-axes up to this keep every term of the midpoint walk inside 64 bits.
constexpr int64_t kExactRadius = 16383;

// The dirty boxes of the images drawn for the screen, each known by the address of its
// pixels: the record moves with its Image, the pixels stay put until they are freed. An
// image the table does not hold (never drawn for the screen, or pushed out) is copied whole.
struct DirtyEntry {
  const uint16_t* pixels;  // null: a free entry
  int32_t width, height, stride;
  bool dirty;
  int32_t box[4];     // x1, y1, x2, y2 inclusive while dirty
  DrawnParts parts;   // the places within box drawn, while dirty
};
constexpr int kDirtyEntries = 4;
DirtyEntry g_dirtyEntries[kDirtyEntries];
int g_dirtyNextFree = 0;  // the entry a new image takes when none is free (oldest first)

// The entry of a buffer of the same address and shape, or null.
DirtyEntry* findDirty(const ImageBuffer* b) {
  for (DirtyEntry& e : g_dirtyEntries) {
    if (e.pixels == b->pixels && e.width == b->width && e.height == b->height && e.stride == b->stride) return &e;
  }
  return nullptr;
}

// sin(k degrees) * 65536 rounded, k = 0..89.
const uint16_t kSineTable[90] = {
    0, 1144, 2287, 3430, 4572, 5712, 6850, 7987, 9121, 10252, 11380, 12505,
    13626, 14742, 15855, 16962, 18064, 19161, 20252, 21336, 22415, 23486, 24550, 25607,
    26656, 27697, 28729, 29753, 30767, 31772, 32768, 33754, 34729, 35693, 36647, 37590,
    38521, 39441, 40348, 41243, 42126, 42995, 43852, 44695, 45525, 46341, 47143, 47930,
    48703, 49461, 50203, 50931, 51643, 52339, 53020, 53684, 54332, 54963, 55578, 56175,
    56756, 57319, 57865, 58393, 58903, 59396, 59870, 60326, 60764, 61183, 61584, 61966,
    62328, 62672, 62997, 63303, 63589, 63856, 64104, 64332, 64540, 64729, 64898, 65048,
    65177, 65287, 65376, 65446, 65496, 65526};

// Grey levels of 2-bit and 4-bit displays.
const uint32_t kGrey2[4] = {0x000000, 0x6F7B6F, 0x94A394, 0xAEC0AE};
const uint32_t kGrey4[16] = {0x000000, 0x3A403A, 0x4D544D, 0x5B645B, 0x667166, 0x707B70,
                             0x788578, 0x808D80, 0x879587, 0x8D9C8D, 0x93A393, 0x99A999,
                             0x9FAF9F, 0xA4B5A4, 0xA9BAA9, 0xAEC0AE};

int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

// Stores the context's colour at p, blended by its alpha.
inline void store(const DrawContext* c, uint16_t* p) {
  if (c->alpha >= 255) {
    *p = c->colour;
  } else {
    *p = LCDUI_blend(*p, c->colour, static_cast<uint32_t>(c->alpha) >> 3);
  }
}

// One step of the dot counter: whether the next pixel of the stroke is drawn.
inline bool dotStep(DrawContext* c) {
  if (!c->dotted) return true;
  int32_t was = c->dotPhase;
  c->dotPhase = was < -2 ? 3 : was - 1;
  return was >= 0;
}

// Advances the dot counter over n pixels that the clip hides.
void dotSkip(DrawContext* c, int64_t n) {
  if (!c->dotted || n <= 0) return;
  int64_t index = (3 - c->dotPhase + n) % 7;
  c->dotPhase = static_cast<int32_t>(3 - index);
}

// Grows the dirty rectangle by a box cut to the clip, when the context draws to the screen.
void dirty(const DrawContext* c, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (!c->trackDirty) return;
  x1 = max64(x1, c->clipX1);
  y1 = max64(y1, c->clipY1);
  x2 = min64(x2, c->clipX2 - 1);
  y2 = min64(y2, c->clipY2 - 1);
  if (x1 > x2 || y1 > y2) return;
  LCDUI_addDirtyRect(c->buffer, static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                     static_cast<int32_t>(x2), static_cast<int32_t>(y2));
}

// Solid opaque run of n pixels: word stores, eight pixels per turn.
void solidRun(uint16_t* p, int64_t n, uint16_t colour) {
  if (n > 0 && (reinterpret_cast<uintptr_t>(p) & 2) != 0) {
    *p++ = colour;
    n--;
  }
  uint32_t two = colour * 0x10001u;
  Word* w = reinterpret_cast<Word*>(p);
  for (; n >= 16; n -= 16, w += 8) {
    w[0] = two; w[1] = two; w[2] = two; w[3] = two;
    w[4] = two; w[5] = two; w[6] = two; w[7] = two;
  }
  for (; n >= 2; n -= 2) *w++ = two;
  if (n) *reinterpret_cast<uint16_t*>(w) = colour;
}

// Span on row y from x1 to x2 inclusive (64-bit ends), clipped. The ends are ordered, but a
// dotted span keeps its direction when asked (rectangle outlines run clockwise).
void span64(DrawContext* c, int64_t x1, int64_t x2, int64_t y, bool keepDirection = false) {
  bool backward = keepDirection && x1 > x2;
  if (x1 > x2) {
    int64_t t = x1;
    x1 = x2;
    x2 = t;
  }
  if (y < c->clipY1 || y >= c->clipY2 || x2 < c->clipX1 || x1 >= c->clipX2) {
    dotSkip(c, x2 - x1 + 1);
    return;
  }
  int64_t a = max64(x1, c->clipX1), b = min64(x2, c->clipX2 - 1);
  uint16_t* row = LCDUI_row(c->buffer, static_cast<int32_t>(y));
  if (c->dotted && backward) {
    dotSkip(c, x2 - b);
    for (int64_t x = b; x >= a; x--) {
      if (dotStep(c)) store(c, row + x);
    }
    dotSkip(c, a - x1);
  } else if (c->dotted) {
    dotSkip(c, a - x1);
    for (int64_t x = a; x <= b; x++) {
      if (dotStep(c)) store(c, row + x);
    }
    dotSkip(c, x2 - b);
  } else if (c->alpha >= 255) {
    solidRun(row + a, b - a + 1, c->colour);
  } else {
    uint32_t weight = static_cast<uint32_t>(c->alpha) >> 3;
    for (int64_t x = a; x <= b; x++) row[x] = LCDUI_blend(row[x], c->colour, weight);
  }
}

// One pixel of a stroke: the dot counter advances whether or not the clip shows it.
void strokePixel(DrawContext* c, int64_t x, int64_t y) {
  if (!dotStep(c)) return;
  if (x < c->clipX1 || x >= c->clipX2 || y < c->clipY1 || y >= c->clipY2) return;
  store(c, LCDUI_row(c->buffer, static_cast<int32_t>(y)) + x);
}

// Vertical line on column x from y1 to y2 inclusive, walked downward, or in its own
// direction when asked.
void vline(DrawContext* c, int64_t x, int64_t y1, int64_t y2, bool keepDirection = false) {
  bool backward = keepDirection && y1 > y2;
  if (y1 > y2) {
    int64_t t = y1;
    y1 = y2;
    y2 = t;
  }
  if (x < c->clipX1 || x >= c->clipX2 || y2 < c->clipY1 || y1 >= c->clipY2) {
    dotSkip(c, y2 - y1 + 1);
    return;
  }
  int64_t a = max64(y1, c->clipY1), b = min64(y2, c->clipY2 - 1);
  ptrdiff_t step = c->buffer->stride / 2;
  dotSkip(c, backward ? y2 - b : a - y1);
  uint16_t* p = LCDUI_row(c->buffer, static_cast<int32_t>(backward ? b : a)) + x;
  if (backward) step = -step;
  for (int64_t n = b - a + 1; n > 0; n--, p += step) {
    if (dotStep(c)) store(c, p);
  }
  dotSkip(c, backward ? a - y1 : y2 - b);
}

// floor((a * b + c) / d) for d > 0 where a * b may pass 64 bits but the quotient and the
// remainder do not: estimated in floating point, made exact with the wrapped remainder.
int64_t floorMulDiv(int64_t a, int64_t b, int64_t c, int64_t d) {
  double estimate = std::floor((static_cast<double>(a) * static_cast<double>(b) +
                                static_cast<double>(c)) / static_cast<double>(d));
  int64_t q = static_cast<int64_t>(estimate);
  for (;;) {
    uint64_t product = static_cast<uint64_t>(a) * static_cast<uint64_t>(b);
    int64_t rem = static_cast<int64_t>(product + static_cast<uint64_t>(c) -
                                       static_cast<uint64_t>(d) * static_cast<uint64_t>(q));
    if (rem < 0) {
      q--;
    } else if (rem >= d) {
      q++;
    } else {
      return q;
    }
  }
}

// Minor offset after k major steps of a Bresenham walk with major length M and minor m.
int64_t bresenhamMinor(uint64_t m, uint64_t M, uint64_t k) {
  return floorMulDiv(static_cast<int64_t>(2 * m), static_cast<int64_t>(k),
                     static_cast<int64_t>(M) - 1, static_cast<int64_t>(2 * M));
}

// First k in [lo, hi] whose minor offset is >= target (hi + 1 when none).
int64_t firstMinorAtLeast(uint64_t m, uint64_t M, int64_t lo, int64_t hi, int64_t target) {
  while (lo <= hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (bresenhamMinor(m, M, static_cast<uint64_t>(mid)) >= target) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// A line that is neither horizontal nor vertical: Bresenham along the major axis from the
// end with the smaller major coordinate, started at the first step inside the clip.
void diagonal(DrawContext* c, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  bool xMajor = llabs(x2 - x1) >= llabs(y2 - y1);
  int64_t j0, n0, j1, n1, cj1, cj2, cn1, cn2;
  if (xMajor) {
    j0 = x1; n0 = y1; j1 = x2; n1 = y2;
    cj1 = c->clipX1; cj2 = c->clipX2; cn1 = c->clipY1; cn2 = c->clipY2;
  } else {
    j0 = y1; n0 = x1; j1 = y2; n1 = x2;
    cj1 = c->clipY1; cj2 = c->clipY2; cn1 = c->clipX1; cn2 = c->clipX2;
  }
  if (j0 > j1) {
    int64_t t = j0; j0 = j1; j1 = t;
    t = n0; n0 = n1; n1 = t;
  }
  uint64_t M = static_cast<uint64_t>(j1 - j0);
  int64_t sign = n1 >= n0 ? 1 : -1;
  uint64_t m = static_cast<uint64_t>((n1 - n0) * sign);
  // Steps whose major coordinate lies in the clip.
  int64_t ka = max64(0, cj1 - j0), kb = min64(static_cast<int64_t>(M), cj2 - 1 - j0);
  // Minor offsets that lie in the clip.
  int64_t lo = sign > 0 ? cn1 - n0 : n0 - (cn2 - 1);
  int64_t hi = sign > 0 ? cn2 - 1 - n0 : n0 - cn1;
  int64_t kStart = ka <= kb ? firstMinorAtLeast(m, M, ka, kb, lo) : kb + 1;
  int64_t kEnd = ka <= kb ? firstMinorAtLeast(m, M, ka, kb, hi + 1) - 1 : kb;
  if (kStart > kEnd) {
    dotSkip(c, static_cast<int64_t>(M) + 1);
    return;
  }
  dotSkip(c, kStart);
  int64_t y = bresenhamMinor(m, M, static_cast<uint64_t>(kStart));
  int64_t d = static_cast<int64_t>(2 * m * static_cast<uint64_t>(kStart + 1) -
                                   M * static_cast<uint64_t>(2 * y + 1));
  int64_t up = 2 * static_cast<int64_t>(m), across = 2 * (static_cast<int64_t>(m) - static_cast<int64_t>(M));
  for (int64_t k = kStart; k <= kEnd; k++) {
    int64_t major = j0 + k, minor = n0 + sign * y;
    if (xMajor) {
      strokePixel(c, major, minor);
    } else {
      strokePixel(c, minor, major);
    }
    if (d > 0) {
      y++;
      d += across;
    } else {
      d += up;
    }
  }
  dotSkip(c, static_cast<int64_t>(M) - kEnd);
}

// Any line with 64-bit ends.
void line64(DrawContext* c, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (x1 == x2 && y1 == y2) {
    strokePixel(c, x1, y1);
  } else if (x1 == x2) {
    vline(c, x1, y1, y2);
  } else if (y1 == y2) {
    span64(c, x1, x2, y1);
  } else {
    diagonal(c, x1, y1, x2, y2);
  }
}

// ---------------------------------------------------------------------------------------
// Ellipses.

// Midpoint walk of a quarter ellipse with semi-axes a and b from (0, b) to (a, 0); each
// point goes to f. T is int64_t where every term fits, double beyond.
template <class T, class F>
void walkQuarter(int64_t ai, int64_t bi, F&& f) {
  T a = static_cast<T>(ai), b = static_cast<T>(bi);
  T a2 = a * a, b2 = b * b;
  int64_t x = 0, y = bi;
  T d = 4 * b2 - 4 * a2 * b + a2;
  while (2 * b2 * static_cast<T>(x) < 2 * a2 * static_cast<T>(y)) {
    f(x, y);
    x++;
    if (d >= 0) {
      y--;
      d += 8 * b2 * static_cast<T>(x) - 8 * a2 * static_cast<T>(y) + 4 * b2;
    } else {
      d += 8 * b2 * static_cast<T>(x) + 4 * b2;
    }
  }
  T xs = static_cast<T>(2 * x + 1), ys = static_cast<T>(y - 1);
  d = b2 * xs * xs + 4 * a2 * ys * ys - 4 * a2 * b2;
  while (y > 0) {
    f(x, y);
    y--;
    if (d < 0) {
      x++;
      d += 8 * b2 * static_cast<T>(x) - 8 * a2 * static_cast<T>(y) + 4 * a2;
    } else {
      d += 4 * a2 - 8 * a2 * static_cast<T>(y);
    }
  }
  for (; x <= ai; x++) f(x, 0);
}

// Runs the quarter walk with the exact integer form when it fits.
template <class F>
void walkEllipse(int64_t a, int64_t b, F&& f) {
  if (a <= kExactRadius && b <= kExactRadius) {
    walkQuarter<int64_t>(a, b, f);
  } else {
    walkQuarter<double>(a, b, f);
  }
}

// An arc's angular range over an ellipse of extents w by h (in doubled pixel units).
struct Sector {
  bool whole;
  bool wide;             // sweep above 180 degrees
  int64_t sx, sy, ex, ey;  // start and end rays
};

// Builds the sector from start to end degrees (0 <= both < 360; equal means whole).
Sector makeSector(int32_t start, int32_t end, int64_t w, int64_t h) {
  Sector s;
  s.whole = start == end;
  s.wide = ((end - start + 360) % 360) > 180;
  s.sx = w * LCDUI_sin(start + 90);
  s.sy = h * LCDUI_sin(start);
  s.ex = w * LCDUI_sin(end + 90);
  s.ey = h * LCDUI_sin(end);
  return s;
}

// Whether the point (px, py) (doubled units from the centre, y up) lies in the sector.
bool inSector(const Sector& s, int64_t px, int64_t py) {
  if (s.whole) return true;
  int64_t fromStart = s.sx * py - s.sy * px;  // > 0: counter-clockwise of the start ray
  int64_t fromEnd = s.ex * py - s.ey * px;    // > 0: counter-clockwise of the end ray
  if (!s.wide) return fromStart >= 0 && fromEnd <= 0;
  return !(fromEnd > 0 && fromStart < 0);
}

// Geometry of one ellipse: top-left corner, semi-axes and the odd extra column and row.
struct Ellipse {
  int64_t cx, cy, a, b, oddX, oddY;
};

// Ellipse covering x..x+w by y..y+h.
Ellipse ellipseOf(int64_t x, int64_t y, int64_t w, int64_t h) {
  Ellipse e;
  e.a = w / 2;
  e.b = h / 2;
  e.oddX = w & 1;
  e.oddY = h & 1;
  e.cx = x + e.a;
  e.cy = y + e.b;
  return e;
}

// Plots a pixel of an outline, dropping it when it is outside the sector.
void arcPixel(DrawContext* c, const Ellipse& e, const Sector& s, int64_t x, int64_t y) {
  int64_t px = 2 * (x - e.cx) - e.oddX, py = -(2 * (y - e.cy) - e.oddY);
  if (!inSector(s, px, py)) return;
  if (x < c->clipX1 || x >= c->clipX2 || y < c->clipY1 || y >= c->clipY2) return;
  store(c, LCDUI_row(c->buffer, static_cast<int32_t>(y)) + x);
}

// Outline of an ellipse sector: each walk point mirrored into the four quadrants, with
// points that coincide drawn once.
void outlineEllipse(DrawContext* c, const Ellipse& e, const Sector& s) {
  walkEllipse(e.a, e.b, [&](int64_t px, int64_t py) {
    if (!dotStep(c)) return;
    int64_t right = e.cx + px + e.oddX, left = e.cx - px;
    int64_t bottom = e.cy + py + e.oddY, top = e.cy - py;
    bool oneColumn = left == right, oneRow = top == bottom;
    arcPixel(c, e, s, right, top);
    if (!oneColumn) arcPixel(c, e, s, left, top);
    if (!oneRow) {
      arcPixel(c, e, s, right, bottom);
      if (!oneColumn) arcPixel(c, e, s, left, bottom);
    }
  });
}

// Row y of a filled sector from x1 to x2: whole runs when no sector applies.
void sectorRow(DrawContext* c, const Ellipse& e, const Sector& s, int64_t x1, int64_t x2,
               int64_t y) {
  if (s.whole) {
    span64(c, x1, x2, y);
    return;
  }
  if (y < c->clipY1 || y >= c->clipY2) return;
  int64_t py = -(2 * (y - e.cy) - e.oddY);
  int64_t a = max64(x1, c->clipX1), b = min64(x2, c->clipX2 - 1);
  uint16_t* row = LCDUI_row(c->buffer, static_cast<int32_t>(y));
  for (int64_t x = a; x <= b; x++) {
    if (inSector(s, 2 * (x - e.cx) - e.oddX, py)) store(c, row + x);
  }
}

// Filled ellipse sector: the widest point of each walk row gives the spans above and below.
void fillEllipse(DrawContext* c, const Ellipse& e, const Sector& s) {
  int64_t rowY = -1, rowX = 0;
  auto emit = [&](int64_t px, int64_t py) {
    int64_t top = e.cy - py, bottom = e.cy + py + e.oddY;
    int64_t x1 = e.cx - px, x2 = e.cx + px + e.oddX;
    // Rows far outside the clip are skipped without touching pixels.
    sectorRow(c, e, s, x1, x2, top);
    if (bottom != top) sectorRow(c, e, s, x1, x2, bottom);
  };
  walkEllipse(e.a, e.b, [&](int64_t px, int64_t py) {
    if (py != rowY) {
      if (rowY >= 0) emit(rowX, rowY);
      rowY = py;
    }
    rowX = px;
  });
  if (rowY >= 0) emit(rowX, rowY);
}

// Normalised start and end of an arc; false when nothing is drawn.
bool arcRange(int32_t startIn, int32_t arcIn, int32_t* start, int32_t* end) {
  if (arcIn == 0) return false;
  int64_t s = startIn, arc = arcIn;
  if (arc > 360 || arc < -360) {
    *start = *end = 0;
    return true;
  }
  if (arc < 0) {
    s += arc;
    arc = -arc;
  }
  int64_t e = s + arc;
  *start = static_cast<int32_t>(((s % 360) + 360) % 360);
  *end = static_cast<int32_t>(((e % 360) + 360) % 360);
  return true;
}

// Corner semi-axis of a round rectangle: min(max(arc, 0), limit) / 2.
int64_t cornerAxis(int32_t arc, int64_t limit) {
  return min64(max64(arc, 0), limit) / 2;
}

// ---------------------------------------------------------------------------------------
// Polygons.

// One edge of the polygon fill: x in 48.16 fixed point stepped per row.
struct Edge {
  int64_t x;
  int64_t step;
  int32_t yTop, yBottom;  // rows yTop <= y < yBottom
};

// A polygon coordinate clamped to -65536..65535.
int32_t clampCoord(int64_t v) {
  return static_cast<int32_t>(v < -65536 ? -65536 : v > 65535 ? 65535 : v);
}

// Sorts the active x values of one row (insertion sort: lists are short).
void sortXs(int64_t* xs, int32_t n) {
  for (int32_t i = 1; i < n; i++) {
    int64_t v = xs[i];
    int32_t j = i - 1;
    for (; j >= 0 && xs[j] > v; j--) xs[j + 1] = xs[j];
    xs[j + 1] = v;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------

int32_t LCDUI_sin(int32_t degrees) {
  int32_t d = ((degrees % 360) + 360) % 360;
  int32_t q = d / 90, r = d % 90;
  auto quarter = [](int32_t k) { return k == 90 ? 65536 : static_cast<int32_t>(kSineTable[k]); };
  switch (q) {
    case 0: return quarter(r);
    case 1: return quarter(90 - r);
    case 2: return -quarter(r);
    default: return -quarter(90 - r);
  }
}

void LCDUI_initContext(DrawContext* c, ImageBuffer* b, const int32_t clip[4], uint16_t colour,
                       int32_t alpha, int32_t strokeStyle, bool trackDirty) {
  int32_t w = b && b->pixels ? b->width : 0, h = b && b->pixels ? b->height : 0;
  c->clipX1 = clip[0] < 0 ? 0 : clip[0];
  c->clipY1 = clip[1] < 0 ? 0 : clip[1];
  c->clipX2 = clip[2] > w ? w : clip[2];
  c->clipY2 = clip[3] > h ? h : clip[3];
  if (c->clipX2 < c->clipX1) c->clipX2 = c->clipX1;
  if (c->clipY2 < c->clipY1) c->clipY2 = c->clipY1;
  c->colour = colour;
  c->alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  c->dotted = strokeStyle != 0;
  c->dotPhase = 3;
  c->buffer = b;
  // A frame flushed from this image and not copied yet is kept aside before anything is drawn.
  LCDUI_beforeDrawing(b);
  // An image watched for a flush (a GameCanvas buffer) grows its box whoever draws on it.
  c->trackDirty = trackDirty || LCDUI_isDrawingWatched(b);
}

void LCDUI_plot(DrawContext* c, int32_t x, int32_t y) {
  strokePixel(c, x, y);
  dirty(c, x, y, x, y);
}

void LCDUI_span(DrawContext* c, int32_t x1, int32_t x2, int32_t y) {
  c->dotPhase = 3;
  span64(c, x1, x2, y);
  dirty(c, x1 < x2 ? x1 : x2, y, x1 < x2 ? x2 : x1, y);
}

void LCDUI_drawLine(DrawContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  c->dotPhase = 3;
  line64(c, x1, y1, x2, y2);
  dirty(c, min64(x1, x2), min64(y1, y2), max64(x1, x2), max64(y1, y2));
}

void LCDUI_drawRect(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w < 0 || h < 0) return;
  int64_t x2 = static_cast<int64_t>(x) + w, y2 = static_cast<int64_t>(y) + h;
  c->dotPhase = 3;
  if (w == 0 || h == 0) {
    line64(c, x, y, x2, y2);
  } else if ((w == 1 || h == 1) && !c->dotted) {
    LCDUI_fillRect(c, x, y, static_cast<int32_t>(min64(static_cast<int64_t>(w) + 1, INT32_MAX)),
                   static_cast<int32_t>(min64(static_cast<int64_t>(h) + 1, INT32_MAX)));
    return;
  } else {
    // Clockwise from the top-left corner; each corner belongs to one side only.
    int64_t x1 = x, y1 = y;
    span64(c, x1, x2, y1, true);
    vline(c, x2, y1 + 1, y2, true);
    span64(c, x2 - 1, x1, y2, true);
    vline(c, x1, y2 - 1, y1 + 1, true);
  }
  dirty(c, x, y, x2, y2);
}

void LCDUI_fillRect(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  int64_t x1 = max64(x, c->clipX1), x2 = min64(static_cast<int64_t>(x) + w, c->clipX2);
  int64_t y1 = max64(y, c->clipY1), y2 = min64(static_cast<int64_t>(y) + h, c->clipY2);
  if (x1 >= x2 || y1 >= y2) return;
  int32_t dotted = c->dotted;
  c->dotted = 0;
  for (int64_t row = y1; row < y2; row++) span64(c, x1, x2 - 1, row);
  c->dotted = dotted;
  dirty(c, x1, y1, x2 - 1, y2 - 1);
}

void LCDUI_drawArc(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                   int32_t arc) {
  c->dotPhase = 3;
  if (w < 2 || h < 2) {
    line64(c, x, y, static_cast<int64_t>(x) + w, static_cast<int64_t>(y) + h);
    dirty(c, min64(x, static_cast<int64_t>(x) + w), min64(y, static_cast<int64_t>(y) + h),
          max64(x, static_cast<int64_t>(x) + w), max64(y, static_cast<int64_t>(y) + h));
    return;
  }
  int32_t s, e;
  if (!arcRange(start, arc, &s, &e)) return;
  if (w / 2 > kMaxRadius || h / 2 > kMaxRadius) return;
  Ellipse el = ellipseOf(x, y, w, h);
  outlineEllipse(c, el, makeSector(s, e, w, h));
  dirty(c, x, y, static_cast<int64_t>(x) + w, static_cast<int64_t>(y) + h);
}

void LCDUI_fillArc(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                   int32_t arc) {
  if (w < 2 || h < 2) {
    if (w == 1 && h == 1) {
      strokePixel(c, x, y);
      dirty(c, x, y, x, y);
    }
    return;
  }
  int32_t s, e;
  if (!arcRange(start, arc, &s, &e)) return;
  if (w / 2 > kMaxRadius || h / 2 > kMaxRadius) return;
  int32_t dotted = c->dotted;
  c->dotted = 0;
  Ellipse el = ellipseOf(x, y, w - 1, h - 1);
  fillEllipse(c, el, makeSector(s, e, w - 1, h - 1));
  c->dotted = dotted;
  dirty(c, x, y, static_cast<int64_t>(x) + w - 1, static_cast<int64_t>(y) + h - 1);
}

void LCDUI_drawRoundRect(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h,
                         int32_t arcW, int32_t arcH) {
  if (w < 0 || h < 0) return;
  int64_t aw = cornerAxis(arcW, w), ah = cornerAxis(arcH, h);
  if (aw > kMaxRadius || ah > kMaxRadius) return;
  c->dotPhase = 3;
  int64_t x2 = static_cast<int64_t>(x) + w, y2 = static_cast<int64_t>(y) + h;
  int64_t left = x + aw, right = x2 - aw, top = y + ah, bottom = y2 - ah;
  Sector all{true, false, 0, 0, 0, 0};
  Ellipse e{0, 0, aw, ah, 0, 0};
  // Corners meet when the straight part of a side is empty: draw the shared row or column
  // once.
  bool sharedColumn = right == left, sharedRow = bottom == top;
  walkEllipse(aw, ah, [&](int64_t px, int64_t py) {
    if (!dotStep(c)) return;
    arcPixel(c, e, all, right + px, top - py);
    if (!(sharedColumn && px == 0)) arcPixel(c, e, all, left - px, top - py);
    if (!(sharedRow && py == 0)) {
      arcPixel(c, e, all, right + px, bottom + py);
      if (!(sharedColumn && px == 0)) arcPixel(c, e, all, left - px, bottom + py);
    }
  });
  if (right - left >= 2) {
    span64(c, left + 1, right - 1, y);
    span64(c, left + 1, right - 1, y2);
  }
  if (bottom - top >= 2) {
    vline(c, x, top + 1, bottom - 1);
    vline(c, x2, top + 1, bottom - 1);
  }
  dirty(c, x, y, x2, y2);
}

void LCDUI_fillRoundRect(DrawContext* c, int32_t x, int32_t y, int32_t w, int32_t h,
                         int32_t arcW, int32_t arcH) {
  if (w < 1 || h < 1) return;
  if (w == 1 && h == 1) {
    int32_t dotted = c->dotted;
    c->dotted = 0;
    strokePixel(c, x, y);
    c->dotted = dotted;
    dirty(c, x, y, x, y);
    return;
  }
  int64_t ww = static_cast<int64_t>(w) - 1, hh = static_cast<int64_t>(h) - 1;
  int64_t aw = cornerAxis(arcW, ww), ah = cornerAxis(arcH, hh);
  if (aw > kMaxRadius || ah > kMaxRadius) return;
  int32_t dotted = c->dotted;
  c->dotted = 0;
  int64_t left = x + aw, right = x + ww - aw, top = y + ah, bottom = y + hh - ah;
  int64_t rowY = -1, rowX = 0;
  auto emit = [&](int64_t px, int64_t py) {
    if (py == 0) return;  // row 0 of the corners lies in the band
    span64(c, left - px, right + px, top - py);
    span64(c, left - px, right + px, bottom + py);
  };
  walkEllipse(aw, ah, [&](int64_t px, int64_t py) {
    if (py != rowY) {
      if (rowY >= 0) emit(rowX, rowY);
      rowY = py;
    }
    rowX = px;
  });
  if (rowY >= 0) emit(rowX, rowY);
  int64_t bandTop = max64(top, c->clipY1), bandBottom = min64(bottom, c->clipY2 - 1);
  for (int64_t row = bandTop; row <= bandBottom; row++) span64(c, x, x + ww, row);
  c->dotted = dotted;
  dirty(c, x, y, x + ww, y + hh);
}

void LCDUI_fillTriangle(DrawContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t x3, int32_t y3) {
  bool twoEqual = (x1 == x2 && y1 == y2) || (x2 == x3 && y2 == y3) || (x1 == x3 && y1 == y3);
  if (twoEqual || (x1 == x2 && x2 == x3) || (y1 == y2 && y2 == y3)) {
    c->dotPhase = 3;
    line64(c, x1, y1, x2, y2);
    line64(c, x2, y2, x3, y3);
    dirty(c, min64(min64(x1, x2), x3), min64(min64(y1, y2), y3), max64(max64(x1, x2), x3),
          max64(max64(y1, y2), y3));
    return;
  }
  if (c->clipX1 >= c->clipX2 || c->clipY1 >= c->clipY2) return;
  // Order the points by y.
  int64_t px[3] = {x1, x2, x3}, py[3] = {y1, y2, y3};
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j < 2 - i; j++) {
      if (py[j] > py[j + 1]) {
        int64_t t = py[j]; py[j] = py[j + 1]; py[j + 1] = t;
        t = px[j]; px[j] = px[j + 1]; px[j + 1] = t;
      }
    }
  }
  // x on the edge from point i to point j at row y, rounded to the nearest column.
  auto edgeX = [&](int i, int j, int64_t y) -> int64_t {
    int64_t dy = py[j] - py[i];
    if (dy == 0) return px[i];
    return px[i] + floorMulDiv(2 * (px[j] - px[i]), y - py[i], dy, 2 * dy);
  };
  int32_t dotted = c->dotted;
  c->dotted = 0;
  int64_t yA = max64(py[0], c->clipY1), yB = min64(py[2], c->clipY2 - 1);
  for (int64_t y = yA; y <= yB; y++) {
    int64_t xl = edgeX(0, 2, y);
    int64_t xr = y < py[1] ? edgeX(0, 1, y) : edgeX(1, 2, y);
    span64(c, xl, xr, y);
  }
  c->dotted = dotted;
  dirty(c, min64(min64(px[0], px[1]), px[2]), py[0],
        max64(max64(px[0], px[1]), px[2]), py[2]);
}

bool LCDUI_fillPolygon(DrawContext* c, const int32_t* xs, const int32_t* ys, int32_t n,
                       int32_t tx, int32_t ty) {
  if (n < 1) return true;
  Edge* edges = static_cast<Edge*>(malloc(sizeof(Edge) * static_cast<size_t>(n)));
  int64_t* active = static_cast<int64_t*>(malloc(sizeof(int64_t) * static_cast<size_t>(n)));
  if (edges == nullptr || active == nullptr) {
    free(edges);
    free(active);
    return false;
  }
  int32_t count = 0, top = 65536, bottom = -65537;
  int32_t minX = 65536, maxX = -65537;
  for (int32_t i = 0; i < n; i++) {
    int32_t j = i + 1 == n ? 0 : i + 1;
    int32_t ax = clampCoord(static_cast<int64_t>(xs[i]) + tx);
    int32_t ay = clampCoord(static_cast<int64_t>(ys[i]) + ty);
    int32_t bx = clampCoord(static_cast<int64_t>(xs[j]) + tx);
    int32_t by = clampCoord(static_cast<int64_t>(ys[j]) + ty);
    if (ax < minX) minX = ax;
    if (ax > maxX) maxX = ax;
    if (ay == by) continue;
    if (ay > by) {
      int32_t t = ay; ay = by; by = t;
      t = ax; ax = bx; bx = t;
    }
    Edge& e = edges[count++];
    e.step = static_cast<int64_t>(bx - ax) * 65536 / (by - ay);
    // Sample each row at its centre.
    e.x = static_cast<int64_t>(ax) * 65536 + e.step / 2 + 0x8000;
    e.yTop = ay;
    e.yBottom = by;
    if (ay < top) top = ay;
    if (by > bottom) bottom = by;
  }
  int32_t dotted = c->dotted;
  c->dotted = 0;
  int64_t yA = max64(top, c->clipY1), yB = min64(bottom - 1, c->clipY2 - 1);
  for (int64_t y = yA; y <= yB; y++) {
    int32_t k = 0;
    for (int32_t i = 0; i < count; i++) {
      const Edge& e = edges[i];
      if (y < e.yTop || y >= e.yBottom) continue;
      active[k++] = e.x + e.step * (y - e.yTop);
    }
    sortXs(active, k);
    for (int32_t i = 0; i + 1 < k; i += 2) {
      int64_t a = active[i] >> 16, b = (active[i + 1] >> 16) - 1;
      if (a <= b) span64(c, a, b, y);
    }
  }
  c->dotted = dotted;
  if (count > 0) dirty(c, minX, top, maxX, bottom - 1);
  free(edges);
  free(active);
  return true;
}

uint16_t LCDUI_setColor(uint32_t rgb, int32_t grey, bool isGrey) {
  if (g_displayDepth >= 8) return OPL_ui_rgb888To565(rgb);
  int32_t level = isGrey ? grey
                         : static_cast<int32_t>(((rgb >> 16 & 0xFF) * 76 + (rgb >> 8 & 0xFF) * 150 +
                                                 (rgb & 0xFF) * 29) >> 8);
  level &= 0xFF;
  switch (g_displayDepth) {
    case 4: return OPL_ui_rgb888To565(kGrey4[level >> 4]);
    case 2: return OPL_ui_rgb888To565(kGrey2[level >> 6]);
    case 1: return OPL_ui_rgb888To565(level > 127 ? 0xAEC0AE : 0);
    default: return 0;
  }
}

uint32_t LCDUI_getDisplayColor(uint32_t rgb) {
  return OPL_ui_rgb565To888(OPL_ui_rgb888To565(rgb));
}

void LCDUI_addDirtyRect(const ImageBuffer* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (b == nullptr || b->pixels == nullptr) return;
  DirtyEntry* e = findDirty(b);
  if (e == nullptr) {
    // An image new to the table: what it held before is not known, so all of it counts.
    LCDUI_forgetDirty(b->pixels);
    e = &g_dirtyEntries[g_dirtyNextFree];
    for (DirtyEntry& f : g_dirtyEntries) {
      if (f.pixels == nullptr) {
        e = &f;
        break;
      }
    }
    if (e == &g_dirtyEntries[g_dirtyNextFree]) g_dirtyNextFree = (g_dirtyNextFree + 1) % kDirtyEntries;
    *e = DirtyEntry{b->pixels, b->width, b->height, b->stride, true, {0, 0, b->width - 1, b->height - 1}, {}};
    LCDUI_resetDrawnParts(&e->parts, 0, 0, b->width - 1, b->height - 1);
    return;
  }
  if (!e->dirty) {
    e->dirty = true;
    e->box[0] = x1; e->box[1] = y1; e->box[2] = x2; e->box[3] = y2;
    LCDUI_resetDrawnParts(&e->parts, x1, y1, x2, y2);
    return;
  }
  LCDUI_addDrawnPart(&e->parts, x1, y1, x2, y2);
  if (x1 < e->box[0]) e->box[0] = x1;
  if (y1 < e->box[1]) e->box[1] = y1;
  if (x2 > e->box[2]) e->box[2] = x2;
  if (y2 > e->box[3]) e->box[3] = y2;
}

void LCDUI_addWholeDirty(const ImageBuffer* b) {
  if (b == nullptr || b->pixels == nullptr || b->width <= 0 || b->height <= 0) return;
  LCDUI_addDirtyRect(b, 0, 0, b->width - 1, b->height - 1);
}

DirtyState LCDUI_takeDirtyRect(const ImageBuffer* b, int32_t box[4]) {
  DirtyEntry* e = b == nullptr || b->pixels == nullptr ? nullptr : findDirty(b);
  if (e == nullptr) return DirtyState::kUnknown;
  if (!e->dirty) return DirtyState::kClean;
  memcpy(box, e->box, sizeof(e->box));
  e->dirty = false;
  return DirtyState::kBox;
}

DirtyState LCDUI_takeDrawnBox(const ImageBuffer* b, int32_t box[4]) {
  DirtyState s = LCDUI_takeDirtyRect(b, box);
  if (s != DirtyState::kUnknown || b == nullptr || b->pixels == nullptr || b->width <= 0 || b->height <= 0) return s;
  // Watched from now on, clean: the caller takes all of it this time.
  LCDUI_addWholeDirty(b);
  LCDUI_takeDirtyRect(b, box);
  return DirtyState::kUnknown;
}

DirtyState LCDUI_takeDrawnParts(const ImageBuffer* b, int32_t box[4], DrawnParts* parts) {
  const DirtyEntry* e = b == nullptr || b->pixels == nullptr ? nullptr : findDirty(b);
  const DrawnParts drawn = e != nullptr && e->dirty ? e->parts : DrawnParts{};
  DirtyState s = LCDUI_takeDrawnBox(b, box);
  *parts = s == DirtyState::kBox ? drawn : DrawnParts{};
  if (s == DirtyState::kUnknown && b != nullptr && b->pixels != nullptr && b->width > 0 && b->height > 0) {
    LCDUI_resetDrawnParts(parts, 0, 0, b->width - 1, b->height - 1);  // all of the image
  }
  return s;
}

bool LCDUI_isDrawingWatched(const ImageBuffer* b) {
  return b != nullptr && b->pixels != nullptr && findDirty(b) != nullptr;
}

void LCDUI_giveBackDirtyRect(const ImageBuffer* b, const int32_t box[4]) {
  if (b == nullptr || b->pixels == nullptr || findDirty(b) == nullptr) return;
  LCDUI_addDirtyRect(b, box[0], box[1], box[2], box[3]);
}

void LCDUI_forgetDirty(const uint16_t* pixels) {
  if (pixels == nullptr) return;
  for (DirtyEntry& e : g_dirtyEntries) {
    if (e.pixels == pixels) e = DirtyEntry{};
  }
}

// The VM tests' probe reads the state with a box as 2.
static_assert(static_cast<int>(DirtyState::kBox) == 2, "DirtyState::kBox is 2 where the test probe reads it");
