// The places drawn on an image as a few boxes (lcduiDrawnParts.h): each new box either lies in
// a part already, joins the parts whose common box wastes little, or stands apart while there
// is room, so that a copy of each costs about what was drawn.
#include "lcduiDrawnParts.h"

#include <algorithm>

namespace {

// The cost of copying an inclusive box: its pixels and its rows.
int64_t cost(const int32_t b[4]) {
  const int64_t rows = static_cast<int64_t>(b[3] - b[1] + 1);
  return static_cast<int64_t>(b[2] - b[0] + 1) * rows + kDrawnRowCost * rows;
}

// The common box of two inclusive boxes, into out.
void unite(const int32_t a[4], const int32_t b[4], int32_t out[4]) {
  out[0] = std::min(a[0], b[0]);
  out[1] = std::min(a[1], b[1]);
  out[2] = std::max(a[2], b[2]);
  out[3] = std::max(a[3], b[3]);
}

// What copying the common box of a and b costs beyond copying each (negative where they
// overlap or share rows).
int64_t waste(const int32_t a[4], const int32_t b[4]) {
  int32_t u[4];
  unite(a, b, u);
  return cost(u) - cost(a) - cost(b);
}

// True when inclusive boxes a and b overlap or share an edge.
bool touch(const int32_t a[4], const int32_t b[4]) {
  return a[0] <= b[2] + 1 && b[0] <= a[2] + 1 && a[1] <= b[3] + 1 && b[1] <= a[3] + 1;
}

// True when inclusive box b holds all of a.
bool holds(const int32_t b[4], const int32_t a[4]) {
  return b[0] <= a[0] && b[1] <= a[1] && b[2] >= a[2] && b[3] >= a[3];
}

}  // namespace

void LCDUI_resetDrawnParts(DrawnParts* p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  p->count = 1;
  p->box[0][0] = x1;
  p->box[0][1] = y1;
  p->box[0][2] = x2;
  p->box[0][3] = y2;
}

void LCDUI_addDrawnPart(DrawnParts* p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t r[4] = {x1, y1, x2, y2};
  for (int32_t i = 0; i < p->count; ++i) {
    if (holds(p->box[i], r)) return;
  }
  if (p->count == 1 && touch(p->box[0], r)) {
    // A picture drawn piece by piece next to itself (a tile map, a background then its
    // borders) grows its one box without weighing costs: one box is never more than the
    // single box over all that was drawn.
    unite(p->box[0], r, p->box[0]);
    return;
  }
  // Each pass joins one part into r or ends: at most kDrawnParts passes.
  for (;;) {
    int32_t best = -1;
    int64_t least = 0;
    for (int32_t i = 0; i < p->count; ++i) {
      int64_t w = waste(p->box[i], r);
      if (best < 0 || w < least) {
        best = i;
        least = w;
      }
    }
    if (best < 0 || (least > kDrawnPartSlack && p->count < kDrawnParts)) break;
    unite(p->box[best], r, r);
    --p->count;
    std::copy(p->box[p->count], p->box[p->count] + 4, p->box[best]);
  }
  std::copy(r, r + 4, p->box[p->count]);
  ++p->count;
}
