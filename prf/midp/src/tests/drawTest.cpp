// Drawing primitives: pixel-exact goldens, degenerate and huge shapes, coordinates at the ends
// of the int range, and the fast paths against per-pixel references.
#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "defaultLCDUI.h"
#include "displayPort.h"
#include "lcduiFont.h"
#include "lcduiNatives.h"
#include "nokiaGraphics.h"
#include "testImages.h"

namespace {

// Goldens: '#' drawn, '.' untouched.
const char* const GOLDEN_LINE =
    "##.#......\n"
    "..###.....\n"
    "..#..###..\n"
    "..#.....##\n"
    ".#........\n"
    ".#........\n";
// Size 10 by 7 with corners 6 by 4. An outline reaches one pixel past its size, to column 10 and
// row 7.
const char* const GOLDEN_ROUND_OUTLINE =
    "..#######...\n"
    ".#.......#..\n"
    "#.........#.\n"
    "#.........#.\n"
    "#.........#.\n"
    "#.........#.\n"
    ".#.......#..\n"
    "..#######...\n"
    "............\n";
// The same size and corners filled: columns 0 to 9 and rows 0 to 6, one column and one row less
// than the outline.
const char* const GOLDEN_ROUND_FILL =
    "..######....\n"
    ".########...\n"
    "##########..\n"
    "##########..\n"
    "##########..\n"
    ".########...\n"
    "..######....\n"
    "............\n"
    "............\n";
// An outline of size 12 by 8 covers 13 columns and 9 rows, with its widest rows, 3 to 5, around
// the centre row 4.
const char* const GOLDEN_ELLIPSE =
    "....#####....\n"
    "..##.....##..\n"
    ".#.........#.\n"
    "#...........#\n"
    "#...........#\n"
    "#...........#\n"
    ".#.........#.\n"
    "..##.....##..\n"
    "....#####....\n"
    ".............\n";
// The same ellipse filled stays inside columns 0 to 11 and rows 0 to 7.
const char* const GOLDEN_ELLIPSE_FILL =
    "...######....\n"
    ".##########..\n"
    "############.\n"
    "############.\n"
    "############.\n"
    "############.\n"
    ".##########..\n"
    "...######....\n"
    ".............\n"
    ".............\n";
// The upper half of GOLDEN_ELLIPSE, from 0 to 180 degrees. The centre row 4 still belongs to it.
const char* const GOLDEN_ARC =
    "....#####....\n"
    "..##.....##..\n"
    ".#.........#.\n"
    "#...........#\n"
    "#...........#\n"
    ".............\n"
    ".............\n"
    ".............\n"
    ".............\n"
    ".............\n";
// The sector from 90 to 180 degrees, which is the upper left quarter of GOLDEN_ELLIPSE_FILL:
// columns 0 to 5, rows 0 to 3.
const char* const GOLDEN_PIE =
    "...###.......\n"
    ".#####.......\n"
    "######.......\n"
    "######.......\n"
    ".............\n"
    ".............\n"
    ".............\n"
    ".............\n"
    ".............\n"
    ".............\n";
// Corners 1,0, 8,3 and 2,7. A triangle includes its edges, so all three corners are drawn, the
// lowest in row 7 as well.
const char* const GOLDEN_TRIANGLE =
    ".#........\n"
    ".###......\n"
    ".######...\n"
    ".########.\n"
    "..######..\n"
    "..####....\n"
    "..###.....\n"
    "..#.......\n";
// Corners 1,0, 10,7 and 1,7. Unlike the triangle, a polygon leaves out its bottom edge, so row 7
// stays empty.
const char* const GOLDEN_POLYGON =
    ".#..........\n"
    ".##.........\n"
    ".###........\n"
    ".####.......\n"
    ".######.....\n"
    ".#######....\n"
    ".########...\n"
    "............\n";

// The tests draw on a Canvas, with its context in c and its buffer in b. A new one is white
// (0xFFFF) and draws in opaque black (0x0000) until a test changes that, and art() turns it into
// the '#' and '.' of the goldens. The drawing code keeps state between calls, such as the display
// depth and a held frame, so tests that change it have to put it back or drop it.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override { fakeVm_reset(); }
  void TearDown() override { fakeVm_reset(); }
};

// Per-channel reference of the 5-bit blend.
uint16_t referenceBlend(uint16_t d, uint16_t s, int w) {
  auto mix = [&](int shift, int bits) {
    int m = (1 << bits) - 1;
    int dv = d >> shift & m, sv = s >> shift & m;
    // Moves the channel w/32 of the way from d to s. The shift rounds down for negative
    // differences too: from 31 to 0 at weight 16, -496 >> 5 is -16, which leaves 15.
    return ((dv + (((sv - dv) * w) >> 5)) & m) << shift;
  };
  return static_cast<uint16_t>(mix(11, 5) | mix(5, 6) | mix(0, 5));
}

TEST_F(DrawTest, BlendMatchesPerChannelReference) {
  srand(7);
  for (int i = 0; i < 20000; i++) {
    uint16_t d = static_cast<uint16_t>(rand()), s = static_cast<uint16_t>(rand());
    // Weights run from 0 to 31, the range that alpha >> 3 gives. The fixed seed makes a failing
    // triple come back on the next run.
    int w = rand() % 32;
    ASSERT_EQ(LCDUI_blend(d, s, w), referenceBlend(d, s, w)) << d << " " << s << " " << w;
  }
}

TEST_F(DrawTest, AlphaLevels) {
  struct Case {
    int alpha;
    uint16_t expect;
  } cases[] = {{255, 0x0000}, {7, 0xFFFF}, {128, referenceBlend(0xFFFF, 0x0000, 16)}};
  // Alpha 255 must give the plain colour, as its weight 31 would stop short of it. Alpha 7 has
  // weight 0 and leaves the pixel as it was, and 128 has weight 16, half way.
  for (const Case& c : cases) {
    Canvas k(2, 1);
    k.c.alpha = c.alpha;
    LCDUI_fillRect(&k.c, 0, 0, 1, 1);
    EXPECT_EQ(k.at(0, 0), c.expect) << c.alpha;
    EXPECT_EQ(k.at(1, 0), 0xFFFF);
  }
  // Half way between black and white is 15, 31 and 15 in the three channels, which packs to
  // 0x7BEF. This pins the reference itself to a known value.
  EXPECT_EQ(referenceBlend(0x0000, 0xFFFF, 16), 0x7BEF);
}

TEST_F(DrawTest, DottedLineDrawsFourSkipsThree) {
  Canvas k(12, 1);
  k.c.dotted = 1;
  LCDUI_drawLine(&k.c, 0, 0, 9, 0);
  // Both ends belong to the line, so it has ten pixels: 0 to 3 drawn, 4 to 6 skipped, 7 to 9
  // drawn.
  EXPECT_EQ(k.art(), "####...###..\n");
}

// The same size gives an outline of 11 by 6 pixels but a fill of 10 by 5, because the outline's
// far sides lie at x + w and y + h.
TEST_F(DrawTest, RectOutlineAndFillSizes) {
  Canvas a(13, 8), b(13, 8);
  LCDUI_drawRect(&a.c, 0, 0, 10, 5);
  LCDUI_fillRect(&b.c, 0, 0, 10, 5);
  EXPECT_EQ(a.art(),
            "###########..\n"
            "#.........#..\n"
            "#.........#..\n"
            "#.........#..\n"
            "#.........#..\n"
            "###########..\n"
            ".............\n"
            ".............\n");
  EXPECT_EQ(b.art(),
            "##########...\n"
            "##########...\n"
            "##########...\n"
            "##########...\n"
            "##########...\n"
            ".............\n"
            ".............\n"
            ".............\n");
}

TEST_F(DrawTest, RectanglesAtTheEndsOfTheIntRange) {
  // Each outline is compared with a small one that covers the canvas the same way; sides at
  // INT32_MAX must neither wrap around (undefined in 32 bits) nor show up.
  struct Case {
    int32_t x, y, w, h;
    int32_t rx, ry, rw, rh;  // the same pixels on this canvas; rw < 0: nothing at all
    bool dotted;
  } cases[] = {
      {1, INT32_MAX, 3, 3, 0, 0, -1, -1, false},
      {1, INT32_MAX, 3, 3, 0, 0, -1, -1, true},
      {1, INT32_MAX - 1, 3, 1, 0, 0, -1, -1, false},
      {INT32_MAX, 1, 3, 3, 0, 0, -1, -1, false},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, -1, -1, false},
      {1, 1, 3, INT32_MAX, 1, 1, 3, 10, false},
      {1, -5, 3, INT32_MAX, 1, -5, 3, 20, false},
      {-3, 1, INT32_MAX, 2, -3, 1, 20, 2, false},
  };
  for (const Case& k : cases) {
    Canvas a(6, 5), b(6, 5);
    a.c.dotted = k.dotted;
    LCDUI_drawRect(&a.c, k.x, k.y, k.w, k.h);
    // With rw below 0 canvas b stays blank, so a must be blank too. For {1, 1, 3, INT32_MAX} the
    // bottom side would be at 2^31, past the int range, and a height of 10 shows the same three
    // sides on five rows.
    if (k.rw >= 0) LCDUI_drawRect(&b.c, k.rx, k.ry, k.rw, k.rh);
    EXPECT_EQ(a.art(), b.art()) << k.x << "," << k.y << " " << k.w << "x" << k.h;
  }
}

TEST_F(DrawTest, DottedRectangleRunsClockwise) {
  Canvas k(10, 6);
  k.c.dotted = 1;
  LCDUI_drawRect(&k.c, 0, 0, 8, 4);
  // The pattern of four drawn and three skipped runs on round the corners. Counting the 24 pixels
  // from the top left, 7 to 10 are drawn: two at the end of the top side and two down the right
  // one. Pixels 14 to 17 then give columns 6 to 3 of the bottom.
  EXPECT_EQ(k.art(),
            "####...##.\n"
            "#.......#.\n"
            "#.......#.\n"
            "#.........\n"
            "...####...\n"
            "..........\n");
}

TEST_F(DrawTest, ClipKeepsItsFarEdgeUntouched) {
  Canvas k(12, 12);
  k.clip(0, 0, 10, 10);
  LCDUI_fillRect(&k.c, -5, -5, 30, 30);
  LCDUI_drawLine(&k.c, 0, 10, 11, 10);
  LCDUI_drawLine(&k.c, 10, 0, 10, 11);
  // A clip of 10 by 10 at 0,0 lets through 0 to 9. The fill and both lines reach row or column 10,
  // which must stay white over its whole length.
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(k.at(10, i), 0xFFFF);
    EXPECT_EQ(k.at(i, 10), 0xFFFF);
  }
  // Shows that the fill did happen up to the last pixel inside the clip; without this a primitive
  // that draws nothing would pass.
  EXPECT_EQ(k.at(9, 9), 0x0000);
}

TEST_F(DrawTest, ClipBeyondTheBufferIsCut) {
  Canvas k(4, 4);
  // Reaches far past the 4 by 4 buffer on every side. The clip must be cut to the buffer, or the
  // fill and the line would write outside its pixels.
  k.clip(-100, -100, 1000, 1000);
  LCDUI_fillRect(&k.c, -50, -50, 500, 500);
  LCDUI_drawLine(&k.c, -1000, 2, 1000, 2);
  EXPECT_EQ(k.at(3, 3), 0x0000);
}

TEST_F(DrawTest, LineGolden) {
  Canvas k(10, 6);
  LCDUI_drawLine(&k.c, 0, 0, 9, 3);
  // Runs upwards and is steeper than it is wide, while the line before runs along x, so the golden
  // covers a walk along either axis.
  LCDUI_drawLine(&k.c, 1, 5, 3, 0);
  EXPECT_EQ(k.art(), GOLDEN_LINE);
}

// Naive Bresenham over the whole line, drawing only inside the clip.
void naiveLine(Canvas& k, int x1, int y1, int x2, int y2, bool dotted) {
  // j runs along the longer axis and n along the other, so one loop serves flat and steep lines.
  bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  int j0 = xMajor ? x1 : y1, n0 = xMajor ? y1 : x1, j1 = xMajor ? x2 : y2, n1 = xMajor ? y2 : x2;
  // The walk goes up the longer axis whichever way the ends are given, so swapping the ends
  // changes neither the pixels nor where the dots start.
  if (j0 > j1) {
    std::swap(j0, j1);
    std::swap(n0, n1);
  }
  // d tells when to step sideways. From 0,0 to 9,3 M is 9, m is 3 and d starts at -3, then 3, -9,
  // -3, 3 and so on: columns 0 and 1 are in row 0, 2 to 4 in row 1, 5 to 7 in row 2, 8 and 9 in
  // row 3, as in GOLDEN_LINE.
  int M = j1 - j0, m = std::abs(n1 - n0), s = n1 >= n0 ? 1 : -1, d = 2 * m - M, n = n0;
  int phase = 0;
  for (int j = j0; j <= j1; j++) {
    int x = xMajor ? j : n, y = xMajor ? n : j;
    bool on = !dotted || phase < 4;
    // The phase moves on for pixels outside the clip too, so clipping a dotted line does not shift
    // its dots.
    phase = (phase + 1) % 7;
    if (on && x >= k.c.clipX1 && x < k.c.clipX2 && y >= k.c.clipY1 && y < k.c.clipY2) {
      LCDUI_row(k.b, y)[x] = k.c.colour;
    }
    if (d > 0) {
      n += s;
      d += 2 * (m - M);
    } else {
      d += 2 * m;
    }
  }
}

TEST_F(DrawTest, ClippedLinesMatchTheNaiveWalk) {
  srand(11);
  for (int i = 0; i < 3000; i++) {
    Canvas a(40, 40), b(40, 40);
    int cx = rand() % 20, cy = rand() % 20, cw = rand() % 20 + 1, ch = rand() % 20 + 1;
    // The clip lies inside the 40 by 40 canvas while the ends run from -130 to 169, so many lines
    // start or end outside. A line cut to the clip must keep the error term and the dot phase of
    // the whole walk.
    a.clip(cx, cy, cw, ch);
    b.clip(cx, cy, cw, ch);
    int x1 = rand() % 300 - 130, y1 = rand() % 300 - 130, x2 = rand() % 300 - 130,
        y2 = rand() % 300 - 130;
    // Horizontal and vertical lines are left out, so this comparison covers slanted ones alone.
    if (x1 == x2 || y1 == y2) continue;
    bool dotted = rand() % 2;
    a.c.dotted = dotted;
    LCDUI_drawLine(&a.c, x1, y1, x2, y2);
    naiveLine(b, x1, y1, x2, y2, dotted);
    ASSERT_EQ(a.art(), b.art()) << x1 << "," << y1 << " " << x2 << "," << y2 << " dotted "
                                << dotted;
  }
}

TEST_F(DrawTest, FarLinesAreClippedBeforeTheWalk) {
  Canvas k(50, 50);
  auto t0 = std::chrono::steady_clock::now();
  // This is y = x + 10 over four billion steps. Walking all of them would break the one second
  // limit, so the line has to be cut first, with differences that do not fit in 32 bits.
  LCDUI_drawLine(&k.c, -2000000000, -1999999990, 2000000000, 2000000010);
  LCDUI_drawLine(&k.c, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN);
  // Rises one row over the whole int range, so near the canvas it lies at about y = 25.5, and
  // either row 25 or 26 is correct.
  LCDUI_drawLine(&k.c, -2147483000, 25, 2147483000, 26);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 1.0);
  // Every drawn pixel lies within one pixel of its ideal line.
  int drawn = 0;
  for (int y = 0; y < 50; y++) {
    for (int x = 0; x < 50; x++) {
      if (k.at(x, y) != 0) continue;
      drawn++;
      double d1 = std::fabs((y - x) - 10.0) / std::sqrt(2.0);
      double d2 = std::fabs(static_cast<double>(x + y) - 0.0) / std::sqrt(2.0);
      double d3 = std::fabs(y - 25.5);
      EXPECT_LT(std::min(d1, std::min(d2, d3)), 1.01) << x << "," << y;
    }
  }
  // The first line has 40 pixels on the canvas and the last one 50, so more than 50 needs both.
  // Drawing nothing would otherwise pass the distance check.
  EXPECT_GT(drawn, 50);
}

TEST_F(DrawTest, SolidSpansMatchPerPixelFill) {
  srand(3);
  for (int i = 0; i < 500; i++) {
    Canvas a(37, 9);
    // The rectangle may start left of or above the 37 by 9 canvas, run past its far sides, miss it
    // or have a width or height of 0.
    int x = rand() % 50 - 6, w = rand() % 45, y = rand() % 12 - 2, h = rand() % 6;
    int alpha = rand() % 2 ? 255 : rand() % 256;
    uint16_t colour = static_cast<uint16_t>(rand());
    a.c.alpha = alpha;
    a.c.colour = colour;
    LCDUI_fillRect(&a.c, x, y, w, h);
    for (int py = 0; py < 9; py++) {
      for (int px = 0; px < 37; px++) {
        bool in = px >= x && px < x + w && py >= y && py < y + h;
        // Outside the rectangle the canvas stays white. Alpha 255 must give the exact colour, and
        // anything less is blended over white with weight alpha >> 3.
        uint16_t expect = !in ? 0xFFFF : alpha == 255 ? colour : referenceBlend(0xFFFF, colour, alpha >> 3);
        ASSERT_EQ(a.at(px, py), expect) << px << "," << py;
      }
    }
  }
}

TEST_F(DrawTest, RoundRectGoldens) {
  Canvas a(12, 9), b(12, 9);
  LCDUI_drawRoundRect(&a.c, 0, 0, 10, 7, 6, 4);
  LCDUI_fillRoundRect(&b.c, 0, 0, 10, 7, 6, 4);
  EXPECT_EQ(a.art(), GOLDEN_ROUND_OUTLINE);
  EXPECT_EQ(b.art(), GOLDEN_ROUND_FILL);
}

TEST_F(DrawTest, EllipseGoldens) {
  Canvas a(13, 10), b(13, 10);
  LCDUI_drawArc(&a.c, 0, 0, 12, 8, 0, 360);
  LCDUI_fillArc(&b.c, 0, 0, 12, 8, 0, 360);
  EXPECT_EQ(a.art(), GOLDEN_ELLIPSE);
  EXPECT_EQ(b.art(), GOLDEN_ELLIPSE_FILL);
}

// Angles start at the right end and grow anticlockwise on the screen: 0 to 180 is the upper half,
// and 90 degrees from 90 on is the upper left quarter.
TEST_F(DrawTest, ArcGoldens) {
  Canvas a(13, 10), b(13, 10);
  LCDUI_drawArc(&a.c, 0, 0, 12, 8, 0, 180);
  LCDUI_fillArc(&b.c, 0, 0, 12, 8, 90, 90);
  EXPECT_EQ(a.art(), GOLDEN_ARC);
  EXPECT_EQ(b.art(), GOLDEN_PIE);
}

TEST_F(DrawTest, ArcAngles) {
  Canvas zero(13, 10), whole(13, 10), full(13, 10);
  LCDUI_drawArc(&zero.c, 0, 0, 12, 8, 45, 0);
  // An arc of 0 degrees draws nothing, not even a point at 45 degrees.
  EXPECT_EQ(zero.art(), Canvas(13, 10).art());
  // 400 degrees is more than a full turn, so the start of 10 no longer matters and the result is
  // the closed ellipse.
  LCDUI_drawArc(&whole.c, 0, 0, 12, 8, 10, 400);
  LCDUI_drawArc(&full.c, 0, 0, 12, 8, 0, 360);
  EXPECT_EQ(whole.art(), full.art());
  // start 30, arc -60 covers 330 through 30 degrees: the right end only.
  int32_t start = 30, arc = -60;
  // The negative arc is turned round: it starts at 30 - 60 = -30, which is 330, and runs 60
  // degrees forward.
  LCDUI_normaliseArc(&start, &arc);
  EXPECT_EQ(start, 330);
  EXPECT_EQ(arc, 60);
  Canvas wedge(13, 10);
  LCDUI_fillArc(&wedge.c, 0, 0, 12, 8, start, arc);
  for (int y = 0; y < 10; y++) {
    for (int x = 0; x < 13; x++) {
      if (wedge.at(x, y) == 0) {
        // The centre is at column 5.5, so a sector around 0 degrees has no pixel left of column 5.
        EXPECT_GE(x, 5) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(wedge.at(10, 3), 0x0000);
}

// Parametric angle of a pixel centre of a filled ellipse over x..x+w-1, y..y+h-1.
double angleOf(int px, int py, int x, int y, int w, int h) {
  double cx = x + (w - 1) / 2.0, cy = y + (h - 1) / 2.0;
  // y grows downwards on the screen, hence the minus. Dividing by h and w measures the angle as if
  // the ellipse were a circle, so 45 degrees points at the corner of the box whatever its shape.
  double a = std::atan2(-(py - cy) / h, (px - cx) / w) * 180 / M_PI;
  return a < 0 ? a + 360 : a;
}

// How far angle a lies inside the sector from start over arc degrees (negative: outside).
double insideBy(double a, int start, int arc) {
  // The angle counted from start. Adding 720 keeps the dividend positive: for a = 10 and start =
  // 350 it is 380, which gives 20.
  double from = std::fmod(a - start + 720, 360);
  // Inside, the result is the distance to the nearer edge. With start 350 and arc 30, angle 10 is
  // 20 past the start and 10 short of the end, so 10.
  if (from <= arc) return std::min(from, arc - from);
  // Outside, it is the distance past the end or before the start, whichever is less, made
  // negative.
  return -std::min(from - arc, 360 - from);
}

TEST_F(DrawTest, FilledSectorsFollowTheirAngles) {
  srand(5);
  for (int i = 0; i < 300; i++) {
    // Sizes from 8 to 47 placed at 1,1 stay inside the 50 by 50 canvas, so no sector is cut by its
    // edge.
    int w = rand() % 40 + 8, h = rand() % 40 + 8, start = rand() % 360, arc = rand() % 350 + 5;
    Canvas k(50, 50);
    LCDUI_fillArc(&k.c, 1, 1, w, h, start, arc);
    for (int py = 0; py < 50; py++) {
      for (int px = 0; px < 50; px++) {
        // Scales the distance from the centre so that r is about 1 on the rim and 0 in the middle,
        // whatever the width and height.
        double nx = (px - (1 + (w - 1) / 2.0)) / ((w - 1) / 2.0);
        double ny = (py - (1 + (h - 1) / 2.0)) / ((h - 1) / 2.0);
        double r = nx * nx + ny * ny;
        if (r < 0.02) continue;  // the centre belongs to every sector
        double by = insideBy(angleOf(px, py, 1, 1, w, h), start, arc);
        bool drawn = k.at(px, py) == 0;
        if (drawn) {
          // A drawn pixel may lie up to 8 degrees outside the sector, since near the centre one
          // pixel spans a wide angle.
          ASSERT_GT(by, -8.0) << w << "x" << h << " " << start << "+" << arc << " at " << px << "," << py;
        } else if (r < 0.6) {
          // A pixel left white is checked only well inside the rim, where the angle alone decides.
          // It may not be 8 degrees or more within the sector.
          ASSERT_LT(by, 8.0) << w << "x" << h << " " << start << "+" << arc << " at " << px << "," << py;
        }
      }
    }
  }
}

TEST_F(DrawTest, DegenerateArcsAndRoundRects) {
  Canvas a(6, 6);
  LCDUI_fillArc(&a.c, 2, 2, 1, 1, 0, 360);
  EXPECT_EQ(a.art(), "......\n......\n..#...\n......\n......\n......\n");
  Canvas b(6, 6);
  // A width of 1 leaves an outline two columns wide and five rows high. It must come out as one
  // broken line, not empty and not doubled.
  LCDUI_drawArc(&b.c, 0, 0, 1, 4, 0, 360);
  EXPECT_EQ(b.art(), "#.....\n#.....\n#.....\n.#....\n.#....\n......\n");
  Canvas c(6, 6);
  // Corners of 5 are larger than the whole 1 by 1 shape and have to be cut down to it, leaving its
  // single pixel.
  LCDUI_fillRoundRect(&c.c, 1, 1, 1, 1, 5, 5);
  EXPECT_EQ(c.art(), "......\n.#....\n......\n......\n......\n......\n");
}

TEST_F(DrawTest, HugeShapesStayBounded) {
  Canvas k(20, 20);
  // The limit is loose. It is there to catch work that grows with the size of the shape instead of
  // with the 20 by 20 canvas; no pixels are compared.
  auto t0 = std::chrono::steady_clock::now();
  LCDUI_drawArc(&k.c, -100000, -100000, 200010, 200010, 0, 360);
  LCDUI_fillArc(&k.c, -3000000, -10, 6000000, 20, 10, 100);
  LCDUI_drawRoundRect(&k.c, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  LCDUI_fillRoundRect(&k.c, -5, -5, INT32_MAX, INT32_MAX, 40, 40);
  LCDUI_fillTriangle(&k.c, INT32_MIN, INT32_MIN, INT32_MAX, 3, 0, INT32_MAX);
  LCDUI_drawRect(&k.c, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  LCDUI_drawRect(&k.c, 5, 5, 1, INT32_MAX);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 20.0);
}

TEST_F(DrawTest, TriangleGoldens) {
  Canvas a(10, 8), b(10, 8);
  LCDUI_fillTriangle(&a.c, 1, 0, 8, 3, 2, 7);
  LCDUI_fillTriangle(&b.c, 1, 1, 8, 1, 4, 1);  // all y equal: two lines
  EXPECT_EQ(a.art(), GOLDEN_TRIANGLE);
  EXPECT_EQ(b.art(), "..........\n.########.\n..........\n..........\n..........\n..........\n"
                     "..........\n..........\n");
}

TEST_F(DrawTest, PolygonFill) {
  Canvas a(12, 8), b(12, 8);
  const int32_t xs[4] = {0, 10, 10, 0}, ys[4] = {0, 0, 5, 5};
  // The last two arguments move the polygon, so corners at 0 and 10 by 0 and 5 shifted by 1,1 must
  // cover just what a fill of 10 by 5 at 1,1 does, without the right and bottom edges.
  ASSERT_TRUE(LCDUI_fillPolygon(&a.c, xs, ys, 4, 1, 1));
  LCDUI_fillRect(&b.c, 1, 1, 10, 5);
  EXPECT_EQ(a.art(), b.art());
  Canvas c(12, 8);
  const int32_t tx[3] = {1, 10, 1}, ty[3] = {0, 7, 7};
  ASSERT_TRUE(LCDUI_fillPolygon(&c.c, tx, ty, 3, 0, 0));
  EXPECT_EQ(c.art(), GOLDEN_POLYGON);
  // Coordinates far beyond the clamp range stay in 64 bits.
  Canvas d(8, 8);
  const int32_t fx[3] = {INT32_MIN, INT32_MAX, 0}, fy[3] = {-70000, -70000, 70000};
  // The shift of INT32_MAX is added to an x that is itself INT32_MAX, twice what 32 bits hold. The
  // call only has to succeed.
  ASSERT_TRUE(LCDUI_fillPolygon(&d.c, fx, fy, 3, INT32_MAX, 0));
}

TEST_F(DrawTest, DisplayColours) {
  // The depth is shared by all drawing, so it is put back below. The checks between are EXPECT,
  // which do not leave the test early and skip that.
  int32_t saved = g_displayDepth;
  g_displayDepth = 1;
  EXPECT_EQ(LCDUI_setColor(0x00FF00, 0, false), rgb565(0xAEC0AE));
  EXPECT_EQ(LCDUI_setColor(0x7F7F7F, 0, false), 0);
  g_displayDepth = 2;
  EXPECT_EQ(LCDUI_setColor(0xFFFFFF, 0, false), rgb565(0xAEC0AE));
  // With true as the last argument the grey level in the second one decides, and the RGB value of
  // 0 is not used.
  EXPECT_EQ(LCDUI_setColor(0, 0x40, true), rgb565(0x6F7B6F));
  g_displayDepth = 4;
  EXPECT_EQ(LCDUI_setColor(0, 0x35, true), rgb565(0x5B645B));
  g_displayDepth = 3;
  // A depth of 3 is not among the supported ones, and even white then gives 0.
  EXPECT_EQ(LCDUI_setColor(0xFFFFFF, 0, false), 0);
  g_displayDepth = 16;
  // 0x80 is 16 in five bits and 32 in six, which packs to 0x8410.
  EXPECT_EQ(LCDUI_setColor(0x808080, 0, false), 0x8410);
  g_displayDepth = saved;
  // Shows what is left of white after RGB565: five bits bring back 0xF8 and six bits 0xFC.
  EXPECT_EQ(LCDUI_getDisplayColor(0xFFFFFF), 0xF8FCF8u);
}

TEST_F(DrawTest, DirtyBoxesAreKeptPerImageDrawnForTheScreen) {
  int32_t box[4];
  Canvas k(20, 20), other(20, 20);
  LCDUI_fillRect(&k.c, 2, 3, 4, 5);
  EXPECT_EQ(LCDUI_takeDirtyRect(k.b, box), DirtyState::kUnknown) << "drawing for an image tracks nothing";
  k.c.trackDirty = true;
  LCDUI_fillRect(&k.c, 2, 3, 4, 5);
  ASSERT_EQ(LCDUI_takeDirtyRect(k.b, box), DirtyState::kBox);
  // Boxes are left, top, right and bottom, with the far edges included, so the whole 20 by 20
  // image ends at 19.
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{0, 0, 19, 19}))
      << "what the image held before its first tracked drawing is not known";
  // Taking the box also empties it, so a second take with no drawing between finds the image
  // clean.
  EXPECT_EQ(LCDUI_takeDirtyRect(k.b, box), DirtyState::kClean);
  other.c.trackDirty = true;
  LCDUI_fillRect(&other.c, 0, 0, 1, 1);
  LCDUI_fillRect(&k.c, 2, 3, 4, 5);
  LCDUI_drawLine(&k.c, 10, 1, 12, 1);
  ASSERT_EQ(LCDUI_takeDirtyRect(k.b, box), DirtyState::kBox);
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{2, 1, 12, 7}))
      << "another image's drawing does not reach this box";
  k.clip(5, 5, 4, 4);
  k.c.trackDirty = true;
  LCDUI_fillRect(&k.c, 0, 0, 20, 20);
  ASSERT_EQ(LCDUI_takeDirtyRect(k.b, box), DirtyState::kBox);
  // The fill asked for the whole image, but the clip of 4 by 4 at 5,5 lets through 5 to 8, and
  // only that counts as drawn.
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{5, 5, 8, 8})) << "cut to the clip";
}

// Whole rows of an image drawn onto one of the same width go in one copy: each case must
// leave what the per-pixel rule gives (the rows in their places, cut by the clip, and a move
// inside one buffer reading every row before it is overwritten, either way).
TEST_F(DrawTest, WholeRowsDrawnOntoAnImageOfTheirWidthLandAsPixelByPixel) {
  struct Case {
    const char* name;
    bool sameBuffer;
    // The source starts at row ry and has rh rows, and it lands at row y. The width is the full 10
    // in every case.
    int32_t ry, rh, y, clipY, clipH;
  };
  const Case cases[] = {
      {"whole image", false, 0, 12, 0, 0, 12},
      {"lower, cut by the image's end", false, 0, 12, 3, 0, 12},
      {"cut by the clip", false, 2, 8, 1, 4, 3},
      {"rows moved down inside one buffer", true, 0, 9, 3, 0, 12},
      {"rows moved up inside one buffer", true, 3, 9, 0, 0, 12},
  };
  for (const Case& k : cases) {
    Canvas src(10, 12), dst(10, 12);
    for (int32_t y = 0; y < 12; ++y) {
      for (int32_t x = 0; x < 10; ++x) {
        // Each pixel gets a value of its own, from 1 to 1110, so a row that lands in the wrong
        // place can be told by its numbers.
        LCDUI_row(src.b, y)[x] = static_cast<uint16_t>(y * 100 + x + 1);
        LCDUI_row(dst.b, y)[x] = 0xFFFF;
      }
    }
    Canvas& onto = k.sameBuffer ? src : dst;
    std::vector<uint16_t> want(120);
    for (int32_t y = 0; y < 12; ++y) {
      // Starts from what the target holds before the call, so rows outside the move or the clip
      // must keep it.
      for (int32_t x = 0; x < 10; ++x) want[y * 10 + x] = LCDUI_row(onto.b, y)[x];
    }
    for (int32_t y = k.y; y < k.y + k.rh && y < 12; ++y) {
      if (y < k.clipY || y >= k.clipY + k.clipH) continue;
      // Works the source value out from the fill formula and does not read the buffer, so it
      // stands for the row before any overwriting. Moving rows 0 to 8 down by 3, row 3 must get 1
      // to 10, the old row 0, although row 0's copy lands on a row still to be read.
      for (int32_t x = 0; x < 10; ++x) want[y * 10 + x] = static_cast<uint16_t>((k.ry + y - k.y) * 100 + x + 1);
    }
    onto.clip(0, k.clipY, 10, k.clipH);
    LCDUI_drawRegion(&onto.c, src.b, nullptr, 0, k.ry, 10, k.rh, 0, 0, k.y, kTop | kLeft);
    std::vector<uint16_t> got(120);
    for (int32_t y = 0; y < 12; ++y) {
      for (int32_t x = 0; x < 10; ++x) got[y * 10 + x] = LCDUI_row(onto.b, y)[x];
    }
    EXPECT_EQ(got, want) << k.name;
  }
}

// An image whose box was taken for a flush (a GameCanvas buffer) is watched from then on:
// drawing through any context grows its box, and a box taken but not copied (a copy held
// back) goes back into it.
TEST_F(DrawTest, AnImageTakenForAFlushIsWatchedWhoeverDrawsOnIt) {
  int32_t box[4];
  Canvas k(20, 20);
  EXPECT_FALSE(LCDUI_isDrawingWatched(k.b));
  ASSERT_EQ(LCDUI_takeDrawnBox(k.b, box), DirtyState::kUnknown) << "not watched before: all of it";
  EXPECT_TRUE(LCDUI_isDrawingWatched(k.b));
  EXPECT_EQ(LCDUI_takeDirtyRect(k.b, box), DirtyState::kClean) << "taken whole: clean";
  // The width and height are the largest int, so the clip covers any image once it is cut to the
  // buffer.
  const int32_t whole[4] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  DrawContext plain;
  // The last argument is false, so this context does not ask for tracking. The box must grow all
  // the same, because the image itself is watched.
  LCDUI_initContext(&plain, k.b, whole, 0, 255, 0, false);
  LCDUI_fillRect(&plain, 2, 3, 4, 5);
  ASSERT_EQ(LCDUI_takeDrawnBox(k.b, box), DirtyState::kBox);
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{2, 3, 5, 7}));
  // A box given back counts as if it had just been drawn, so the plot at 15,1 widens 2,3 to 5,7
  // into 2,1 to 15,7.
  LCDUI_giveBackDirtyRect(k.b, box);
  LCDUI_initContext(&plain, k.b, whole, 0, 255, 0, false);
  LCDUI_plot(&plain, 15, 1);
  ASSERT_EQ(LCDUI_takeDrawnBox(k.b, box), DirtyState::kBox);
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{2, 1, 15, 7})) << "given back, then grown";
  Canvas other(20, 20);
  LCDUI_initContext(&plain, other.b, whole, 0, 255, 0, false);
  LCDUI_fillRect(&plain, 0, 0, 3, 3);
  EXPECT_EQ(LCDUI_takeDirtyRect(other.b, box), DirtyState::kUnknown) << "an image never taken stays unwatched";
  LCDUI_giveBackDirtyRect(other.b, box);
  EXPECT_FALSE(LCDUI_isDrawingWatched(other.b)) << "a box given back does not start the watch";
}

// The places drawn stay a few boxes apart: far apart (in rows above all: each row is a copy of
// its own) they stay apart, close or overlapping they are one box, a box inside a part adds nothing, and past the most kept the new place
// joins the part it wastes least with.
TEST_F(DrawTest, PlacesDrawnFarApartStayApartAndClosePlacesJoin) {
  using Box = std::vector<int32_t>;
  struct Case {
    const char* name;
    std::vector<Box> added;
    std::vector<Box> want;  // in any order
  };
  // Rows weigh more than area. The two far cells stay apart though one box over both would waste
  // 850 - 50 = 800 pixels, while the boxes on the same ten rows join and waste 1100 - 200 = 900.
  // The last case shows that four parts is the most kept: the fifth place wastes 1200 pixels with
  // the part at 200,200 and 2000 with the one at 200,0.
  const Case cases[] = {
      {"one box", {{5, 5, 9, 9}}, {{5, 5, 9, 9}}},
      {"two cells far apart (a worm's head and the food)", {{73, 58, 77, 62}, {73, 223, 77, 227}},
       {{73, 58, 77, 62}, {73, 223, 77, 227}}},
      {"a box inside a part adds nothing", {{73, 223, 77, 227}, {74, 224, 76, 226}}, {{73, 223, 77, 227}}},
      {"neighbours side by side are one box", {{0, 0, 15, 15}, {16, 0, 31, 15}}, {{0, 0, 31, 15}}},
      {"neighbours one above the other are one box", {{0, 0, 15, 15}, {0, 16, 15, 31}}, {{0, 0, 15, 31}}},
      {"boxes on the same rows 90 pixels apart are one box (no row more)", {{0, 0, 9, 9}, {100, 0, 109, 9}},
       {{0, 0, 109, 9}}},
      {"a box touching the only part grows it, even as an L", {{0, 0, 99, 0}, {99, 1, 99, 99}}, {{0, 0, 99, 99}}},
      {"close cells waste little together", {{68, 58, 72, 62}, {63, 38, 67, 42}}, {{63, 38, 72, 62}}},
      {"a box joining two parts merges them", {{0, 0, 9, 9}, {100, 0, 109, 9}, {5, 0, 104, 9}}, {{0, 0, 109, 9}}},
      {"a fifth place joins the part it wastes least with",
       {{0, 0, 19, 19}, {200, 0, 219, 19}, {0, 200, 19, 219}, {200, 200, 219, 219}, {200, 120, 219, 139}},
       {{0, 0, 19, 19}, {200, 0, 219, 19}, {0, 200, 19, 219}, {200, 120, 219, 219}}},
  };
  for (const Case& k : cases) {
    DrawnParts p;
    // Parts have to be started with a first box, which the reset sets; the loop adds the others
    // from index 1 in the order listed.
    LCDUI_resetDrawnParts(&p, k.added[0][0], k.added[0][1], k.added[0][2], k.added[0][3]);
    for (size_t i = 1; i < k.added.size(); ++i) {
      LCDUI_addDrawnPart(&p, k.added[i][0], k.added[i][1], k.added[i][2], k.added[i][3]);
    }
    std::vector<Box> got;
    for (int32_t i = 0; i < p.count; ++i) got.push_back(Box(p.box[i], p.box[i] + 4));
    std::vector<Box> want = k.want;
    // The order of the parts is left open, so both lists are sorted before they are compared.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << k.name;
  }
}

// What a flush takes of a watched image: the box over all that was drawn and, within it, the
// places apart; a box given back comes back as its place.
TEST_F(DrawTest, AFlushTakesThePlacesDrawnWithinTheBox) {
  int32_t box[4];
  DrawnParts parts;
  Canvas k(120, 240);
  ASSERT_EQ(LCDUI_takeDrawnParts(k.b, box, &parts), DirtyState::kUnknown);
  ASSERT_EQ(parts.count, 1) << "not watched before: all of it, as one place";
  EXPECT_EQ(std::vector<int32_t>(parts.box[0], parts.box[0] + 4), (std::vector<int32_t>{0, 0, 119, 239}));
  EXPECT_EQ(LCDUI_takeDrawnParts(k.b, box, &parts), DirtyState::kClean);
  EXPECT_EQ(parts.count, 0) << "nothing drawn: no place";
  const int32_t whole[4] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  DrawContext plain;
  LCDUI_initContext(&plain, k.b, whole, 0, 255, 0, false);
  LCDUI_fillRect(&plain, 73, 58, 5, 5);
  LCDUI_fillRect(&plain, 63, 38, 5, 5);
  LCDUI_fillRect(&plain, 73, 223, 5, 5);
  ASSERT_EQ(LCDUI_takeDrawnParts(k.b, box, &parts), DirtyState::kBox);
  // The outer box spans all three fills, though most of it was not touched.
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{63, 38, 77, 227}));
  ASSERT_EQ(parts.count, 2);
  std::vector<std::vector<int32_t>> got = {std::vector<int32_t>(parts.box[0], parts.box[0] + 4),
                                           std::vector<int32_t>(parts.box[1], parts.box[1] + 4)};
  std::sort(got.begin(), got.end());
  // The first two fills are 15 rows apart and become one place, 63,38 to 77,62. The third starts
  // 160 rows further down and stays on its own.
  EXPECT_EQ(got, (std::vector<std::vector<int32_t>>{{63, 38, 77, 62}, {73, 223, 77, 227}}));
  // Held back: each place given back, then one more drawn.
  for (int32_t i = 0; i < parts.count; ++i) LCDUI_giveBackDirtyRect(k.b, parts.box[i]);
  LCDUI_initContext(&plain, k.b, whole, 0, 255, 0, false);
  LCDUI_plot(&plain, 10, 130);
  ASSERT_EQ(LCDUI_takeDrawnParts(k.b, box, &parts), DirtyState::kBox);
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{10, 38, 77, 227}));
  EXPECT_EQ(parts.count, 3) << "the places given back and the new one stay apart";
}

// A frame held for the window stays in its buffer until something draws there, which first
// keeps the frame's box aside as it was: the later copy shows the frame as flushed.
TEST_F(DrawTest, AHeldFrameIsKeptAsideBeforeTheFirstDrawingOnItsBuffer) {
  Canvas k(20, 12), other(20, 12);
  // Gives each place a value that can be worked out again later, when the buffer itself has been
  // painted over.
  auto flushed = [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x0101 * (x + 1) + 0x1F * y); };
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 20; ++x) LCDUI_row(k.b, y)[x] = flushed(x, y);
  }
  const int32_t whole[4] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  const int32_t box[4] = {3, 2, 9, 6};
  LCDUI_holdFrame(k.b, box);
  HeldFrame f{};
  ASSERT_TRUE(LCDUI_heldFrame(&f));
  // Holding a frame copies nothing: it points into the buffer, so that memory must live until the
  // frame is kept aside, forgotten or dropped.
  EXPECT_EQ(f.pixels, k.b->pixels) << "in the buffer while nothing draws there";
  DrawContext plain;
  LCDUI_initContext(&plain, other.b, whole, 0x1111, 255, 0, false);
  LCDUI_fillRect(&plain, 0, 0, 20, 12);
  ASSERT_TRUE(LCDUI_heldFrame(&f));
  EXPECT_EQ(f.pixels, k.b->pixels) << "drawing on another image keeps nothing aside";
  LCDUI_initContext(&plain, k.b, whole, 0x2222, 255, 0, false);
  LCDUI_fillRect(&plain, 0, 0, 20, 12);
  ASSERT_EQ(LCDUI_row(k.b, 4)[5], 0x2222) << "the drawing itself happens";
  ASSERT_TRUE(LCDUI_heldFrame(&f));
  ASSERT_NE(f.pixels, k.b->pixels) << "kept aside before the drawing";
  EXPECT_EQ(std::vector<int32_t>(f.box, f.box + 4), std::vector<int32_t>(box, box + 4));
  for (int32_t y = box[1]; y <= box[3]; ++y) {
    for (int32_t x = box[0]; x <= box[2]; ++x) {
      // stride counts bytes and pixels are two bytes wide, hence the division. The index uses
      // image coordinates, not ones relative to the box, although only the box is known to be
      // kept.
      ASSERT_EQ(f.pixels[static_cast<size_t>(y) * f.stride / 2 + x], flushed(x, y)) << x << "," << y;
    }
  }
  // Tells the library that the memory at this address is going away. The held frame no longer
  // points there, so it has to survive.
  LCDUI_forgetHeldFrame(k.b->pixels);
  EXPECT_TRUE(LCDUI_heldFrame(&f)) << "a frame kept aside outlives its buffer's memory";
  const int32_t later[4] = {-5, 8, 30, 40};
  // The box reaches past three sides of the 20 by 12 buffer, so 30 and 40 must come back as 19 and
  // 11, and -5 as 0.
  LCDUI_holdFrame(k.b, later);
  ASSERT_TRUE(LCDUI_heldFrame(&f));
  EXPECT_EQ(f.pixels, k.b->pixels) << "a later frame replaces it, in the buffer";
  EXPECT_EQ(std::vector<int32_t>(f.box, f.box + 4), (std::vector<int32_t>{0, 8, 19, 11})) << "cut to the buffer";
  LCDUI_forgetHeldFrame(k.b->pixels);
  EXPECT_FALSE(LCDUI_heldFrame(&f)) << "a frame still in freed memory is gone";
  LCDUI_holdFrame(k.b, box);
  // Drops the frame outright, without naming the buffer it came from.
  LCDUI_dropHeldFrame();
  EXPECT_FALSE(LCDUI_heldFrame(&f));
}

// Every kind of drawing, each copied to a screen by its dirty box alone: the screen must
// then equal the image, pixel for pixel (a primitive that misses its mark leaves it stale).
TEST_F(DrawTest, CopyingTheDirtyBoxAloneKeepsTheScreenEqualToTheImage) {
  // The text drawing below needs the font cache, so it is set up first and freed once all drawings
  // are done.
  LCDUI_fontCacheInit();
  constexpr int32_t kW = 48, kH = 40;
  Canvas k(kW, kH), sprite(6, 5);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) LCDUI_row(sprite.b, y)[x] = static_cast<uint16_t>(0x1234 + 77 * x + 311 * y);
  }
  std::vector<int32_t> argb(7 * 6);
  // The top byte stays at 0x80 for all 42 values, since red ends at 123 and does not carry into
  // it. The pixels are therefore half transparent and depend on what is below them.
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = static_cast<int32_t>(0x80000000u | (0x030507u * i));
  std::vector<int16_t> shorts(5 * 4);
  // The top four bits, the alpha of a 4444 pixel, stay set, so these pixels are opaque.
  for (size_t i = 0; i < shorts.size(); ++i) shorts[i] = static_cast<int16_t>(0xF000 | (0x111 * i));
  const int32_t px[5] = {30, 44, 40, 26, 33}, py[5] = {20, 24, 36, 33, 28};
  const std::vector<uint16_t> text{'W', 'g', '1'};
  struct Op {
    const char* name;
    std::function<void(DrawContext*)> draw;
  };
  const std::vector<Op> ops = {
      {"line", [](DrawContext* c) { LCDUI_drawLine(c, 3, 30, 40, 2); }},
      {"fillRect", [](DrawContext* c) { LCDUI_fillRect(c, 20, 10, 9, 7); }},
      {"drawRect", [](DrawContext* c) { LCDUI_drawRect(c, 1, 1, 30, 20); }},
      {"fillRoundRect", [](DrawContext* c) { LCDUI_fillRoundRect(c, 5, 22, 16, 12, 6, 6); }},
      {"drawRoundRect", [](DrawContext* c) { LCDUI_drawRoundRect(c, 25, 3, 18, 14, 8, 5); }},
      {"fillArc", [](DrawContext* c) { LCDUI_fillArc(c, 30, 20, 15, 15, 30, 200); }},
      {"drawArc", [](DrawContext* c) { LCDUI_drawArc(c, 2, 2, 20, 30, 100, 250); }},
      {"fillTriangle", [](DrawContext* c) { LCDUI_fillTriangle(c, 40, 1, 47, 30, 33, 12); }},
      {"fillPolygon", [&](DrawContext* c) { LCDUI_fillPolygon(c, px, py, 5, -3, 1); }},
      {"span", [](DrawContext* c) { LCDUI_span(c, 44, 12, 38); }},
      {"plot", [](DrawContext* c) { LCDUI_plot(c, 47, 0); }},
      {"text", [&](DrawContext* c) { LCDUI_drawText(c, kFaceSystem, 0, kSizeSmall, 8, 12, kTop | kLeft, text.data(), 3); }},
      {"drawRegion", [&](DrawContext* c) { LCDUI_drawRegion(c, sprite.b, nullptr, 1, 0, 5, 4, 5, 14, 30, kTop | kLeft); }},
      {"drawRGB", [&](DrawContext* c) { LCDUI_drawRGB(c, argb.data(), 42, 0, 7, 36, 2, 7, 6, true); }},
      {"copyArea", [](DrawContext* c) { LCDUI_copyArea(c, 20, 10, 10, 8, 2, 31, kTop | kLeft); }},
      {"drawPixels", [&](DrawContext* c) { NokiaGraphics_drawPixels(c, shorts.data(), 20, true, 0, 5, 38, 33, 5, 4, 0, kTypeUshort4444); }},
      {"nokiaTriangle", [](DrawContext* c) { NokiaGraphics_drawTriangle(c, 10, 38, 1, 25, 18, 33, 0xFF00FF00u); }},
      {"nokiaPolygon", [&](DrawContext* c) { NokiaGraphics_fillPolygon(c, px, 5, 0, py, 5, 0, 5, -25, -18, 0x8000FFFFu); }},
  };
  k.c.trackDirty = true;
  std::vector<uint16_t> screen(static_cast<size_t>(kW) * kH);
  int32_t box[4];
  // The first drawing for the screen copies the whole image; from then on the boxes alone.
  LCDUI_plot(&k.c, 0, 0);
  // The first tracked drawing gives the whole image as its box, which fills screen once. Without
  // that start every later comparison would fail.
  ASSERT_EQ(LCDUI_takeDirtyRect(k.b, box), DirtyState::kBox);
  auto copy = [&](const int32_t* r) {
    for (int32_t y = r[1]; y <= r[3]; ++y) {
      for (int32_t x = r[0]; x <= r[2]; ++x) screen[static_cast<size_t>(y) * kW + x] = LCDUI_row(k.b, y)[x];
    }
  };
  copy(box);
  uint16_t colour = 0x0821;
  for (const Op& op : ops) {
    // A new colour for each drawing, 0x92F2 for the first, so that painting over older pixels
    // changes them and a missing mark shows.
    colour = static_cast<uint16_t>(colour * 13 + 0x2945);
    k.c.colour = colour;
    op.draw(&k.c);
    // When no box comes back nothing is copied. If the drawing did change pixels, the count below
    // finds them.
    if (LCDUI_takeDirtyRect(k.b, box) == DirtyState::kBox) copy(box);
    int differ = 0;
    for (int32_t y = 0; y < kH; ++y) {
      // Compares the whole image after every single drawing, so the name printed is the first
      // drawing that left something behind.
      for (int32_t x = 0; x < kW; ++x) differ += screen[static_cast<size_t>(y) * kW + x] != LCDUI_row(k.b, y)[x];
    }
    EXPECT_EQ(differ, 0) << op.name << " drew pixels outside its dirty box";
  }
  LCDUI_fontCacheFree();
}

// The table works in whole degrees with 65536 standing for 1. The sine of 1 degree is 1143.8 in
// that scale and is rounded to 1144. Angles above 90 and below 0 are folded back, so 210 degrees
// gives minus one half, -32768.
TEST_F(DrawTest, SineTable) {
  EXPECT_EQ(LCDUI_sin(0), 0);
  EXPECT_EQ(LCDUI_sin(1), 1144);
  EXPECT_EQ(LCDUI_sin(89), 65526);
  EXPECT_EQ(LCDUI_sin(90), 65536);
  EXPECT_EQ(LCDUI_sin(180 + 30), -32768);
  EXPECT_EQ(LCDUI_sin(-90), -65536);
}

}  // namespace
