// Ellipses, round rectangles, polygons and text drawn over a table of cases and compared with
// stored goldens: for every case a hash of the target's pixels and of the DC's dirty box, over
// 16-bit and 1-bit targets, plain and clipped, with the pens and brushes in use, plus a few
// cases kept as whole pictures. The goldens pin the pixels the drawing has always produced,
// so a faster walk must land on exactly the same ones. ZELK_WRITE_GDI_GOLDENS=1 rewrites the
// file from the code as it is (only when the pixels are meant to change).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "gui_test_util.h"

namespace {

const char* const kGoldens = ZELK_GDI_GOLDENS "/gdi_table.txt";

// FNV-1a, 64 bits, over bytes fed one call at a time.
struct Hash {
  uint64_t value = 1469598103934665603ull;
  // Mixes n bytes into the hash.
  void add(const void* data, size_t n) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) value = (value ^ b[i]) * 1099511628211ull;
  }
  // Mixes a number into the hash.
  void add(int64_t v) { add(&v, sizeof v); }
};

// A memory DC over a DIB section of 16 (top-down, white) or 1 bit (bottom-up, a checkerboard,
// so that both pixel values show what is drawn over them) per pixel.
struct Target {
  Target(int bpp, int w, int h) : width(w), height(h), depth(bpp) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, bpp == 16 ? -h : h, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
    bi.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    EXPECT_NE(bitmap, nullptr) << "a DIB section of " << w << "x" << h << " at " << bpp << " bits";
    bits = static_cast<uint8_t*>(p);
    stride = ((w * bpp + 31) / 32) * 4;
    old = SelectObject(dc, bitmap);
    for (int y = 0; y < h; ++y) memset(bits + static_cast<size_t>(y) * stride, bpp == 16 ? 0xFF : (y & 1 ? 0x55 : 0xAA), stride);
    // What the test drew is what counts in the dirty box, not the background.
    wce::gui::detail::lookup(dc, wce::gui::detail::Kind::kDC)->dirty = RECT{0, 0, 0, 0};
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Mixes the pixels and the dirty box into h.
  void hashInto(Hash* h) const {
    h->add(bits, static_cast<size_t>(stride) * height);
    const RECT& d = wce::gui::detail::lookup(dc, wce::gui::detail::Kind::kDC)->dirty;
    bool none = d.left >= d.right || d.top >= d.bottom;
    for (LONG v : {d.left, d.top, d.right, d.bottom}) h->add(none ? 0 : v);
  }
  // The pixels as rows of characters: 16-bit '.' white, '#' black, 'r' red, 'b' blue, 'y'
  // yellow, '?' others; 1-bit '#' for 0 and '.' for 1.
  std::string picture() const {
    std::string out;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = bits + static_cast<size_t>(depth == 16 ? y : height - 1 - y) * stride;
      for (int x = 0; x < width; ++x) {
        if (depth == 1) {
          out += (row[x >> 3] >> (7 - (x & 7))) & 1 ? '.' : '#';
          continue;
        }
        uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
        out += v == 0xFFFF ? '.' : v == 0 ? '#' : v == 0xF800 ? 'r' : v == 0x001F ? 'b' : v == 0xFFE0 ? 'y' : '?';
      }
      out += '\n';
    }
    return out;
  }
  int width, height, depth, stride = 0;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  uint8_t* bits = nullptr;
};

// How a case is clipped: not at all, or with the origin moved up and left (the shape runs
// off the top and left edges), the right part cut away and a cross-shaped hole excluded (a
// clip of several rectangles).
enum class Clip { kNone, kCut };

// Applies a clip to a target whose drawing spans [0, w) by [0, h) in logical coordinates.
void applyClip(Target& t, Clip clip, int w, int h) {
  if (clip == Clip::kNone) return;
  SetViewportOrgEx(t.dc, -3, -2, nullptr);
  IntersectClipRect(t.dc, -100, -100, w * 3 / 4 + 1, 1000);
  ExcludeClipRect(t.dc, w / 2 - 1, h / 3, w / 2 + 1, h);
  ExcludeClipRect(t.dc, 0, h / 2, w / 3, h / 2 + 2);
}

// A pen and a brush of a shape case.
struct Mode {
  const char* name;
  int penWidth;  // 0: the null pen
  COLORREF pen;
  bool brush;
};
const Mode kModes[] = {
    {"fill", 0, 0, true},
    {"pen1", 1, RGB(0, 0, 0), false},
    {"pen1fill", 1, RGB(0, 0, 0), true},
    {"pen2fill", 2, RGB(0, 0, 255), true},
    {"pen3", 3, RGB(0, 0, 0), false},
};

// Draws a shape with a mode into a fresh target and mixes the result into h; the picture of
// the 16-bit unclipped drawing goes to *shown when asked.
void drawShape(int bpp, Clip clip, const Mode& m, int w, int h, const std::function<void(HDC)>& draw, Hash* hash,
               std::string* shown) {
  Target t(bpp, w, h);
  applyClip(t, clip, w, h);
  HPEN pen = m.penWidth ? CreatePen(PS_SOLID, m.penWidth, m.pen) : nullptr;
  // On the 1-bit target the brush is white and the pen black, so the two stay apart.
  HBRUSH brush = m.brush ? CreateSolidBrush(bpp == 16 ? RGB(255, 0, 0) : RGB(255, 255, 255)) : nullptr;
  HGDIOBJ oldPen = SelectObject(t.dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(t.dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  draw(t.dc);
  t.hashInto(hash);
  if (shown) *shown = t.picture();
  SelectObject(t.dc, oldPen);
  SelectObject(t.dc, oldBrush);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

// The results of the table: a hash per case, a picture for a few.
struct Results {
  std::map<std::string, std::string> hashes;
  std::map<std::string, std::string> pictures;
};

// A 64-bit hash as 16 hex digits.
std::string hex(uint64_t v) {
  char buf[17];
  snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Every variant of a shape case (targets, clips, modes) hashed into one entry; the pictures
// of the listed modes are kept too.
void shapeCase(Results* out, const std::string& name, int w, int h, const std::function<void(HDC)>& draw,
               const std::vector<std::string>& pictured = {}) {
  Hash hash;
  for (int bpp : {16, 1}) {
    for (Clip clip : {Clip::kNone, Clip::kCut}) {
      for (const Mode& m : kModes) {
        bool keep = bpp == 16 && clip == Clip::kNone &&
                    std::find(pictured.begin(), pictured.end(), m.name) != pictured.end();
        std::string shown;
        drawShape(bpp, clip, m, w, h, draw, &hash, keep ? &shown : nullptr);
        if (keep) out->pictures[name + " " + m.name] = shown;
      }
    }
  }
  out->hashes[name] = hex(hash.value);
}

// The sizes of the ellipse and round-rectangle tables: degenerate, odd and even, and a few
// large; negative sizes have the right or bottom edge before the left or top.
const int kEllipseSizes[] = {-3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 21, 32, 41};
const int kRoundSizes[] = {-3, 0, 1, 2, 3, 5, 8, 13, 30};

// Every ellipse of the table, placed 4 pixels in from the target's corner.
void ellipses(Results* out) {
  for (int w : kEllipseSizes) {
    for (int h : kEllipseSizes) {
      std::vector<std::string> pictured;
      if ((w == 13 && h == 9) || (w == 8 && h == 8) || (w == 21 && h == 6)) pictured = {"pen1fill", "pen2fill", "pen3"};
      shapeCase(out, "ellipse " + std::to_string(w) + "x" + std::to_string(h), std::max(w, 0) + 8, std::max(h, 0) + 8,
                [&](HDC dc) { Ellipse(dc, 4, 4, 4 + w, 4 + h); }, pictured);
    }
  }
  // The sizes of native gauges and their neighbours, and one far larger than its target.
  const int large[][2] = {{200, 14}, {221, 20}, {234, 37}, {120, 119}, {61, 150}};
  for (const auto& s : large) {
    shapeCase(out, "ellipse " + std::to_string(s[0]) + "x" + std::to_string(s[1]), s[0] + 8, s[1] + 8,
              [&](HDC dc) { Ellipse(dc, 4, 4, 4 + s[0], 4 + s[1]); });
  }
  shapeCase(out, "ellipse huge", 60, 40, [](HDC dc) { Ellipse(dc, -3000, -20, 3050, 2500); });
  shapeCase(out, "ellipse far", 60, 40, [](HDC dc) { Ellipse(dc, -50000000, -50000000, 50000030, 50000020); });
}

// Every round rectangle of the table, with corners from none to larger than the rectangle.
void roundRects(Results* out) {
  const int corners[][2] = {{0, 0}, {3, 3}, {6, 4}, {5, 9}, {-4, 6}, {200, 200}};
  for (int w : kRoundSizes) {
    for (int h : kRoundSizes) {
      for (const auto& c : corners) {
        std::vector<std::string> pictured;
        if (w == 30 && h == 13 && c[0] == 6) pictured = {"fill", "pen1fill", "pen2fill"};
        shapeCase(out,
                  "roundrect " + std::to_string(w) + "x" + std::to_string(h) + " corner " + std::to_string(c[0]) + "x" +
                      std::to_string(c[1]),
                  std::max(w, 0) + 8, std::max(h, 0) + 8, [&](HDC dc) { RoundRect(dc, 4, 4, 4 + w, 4 + h, c[0], c[1]); },
                  pictured);
      }
    }
  }
  shapeCase(out, "roundrect wide corners", 120, 40, [](HDC dc) { RoundRect(dc, 4, 4, 116, 36, 37, 21); },
            {"pen1fill"});
  shapeCase(out, "roundrect huge", 60, 40, [](HDC dc) { RoundRect(dc, -3000, -20, 3050, 2500, 900, 700); });
}

// Polygons: convex, concave, self-crossing, with horizontal and vertical edges, collinear,
// off the target, and with points far beyond any target.
void polygons(Results* out) {
  struct Shape {
    const char* name;
    std::vector<POINT> points;
  };
  const std::vector<Shape> shapes = {
      {"triangle", {{4, 4}, {30, 9}, {12, 27}}},
      {"gauge arrow left", {{7, 14}, {10, 11}, {10, 17}}},
      {"gauge arrow right", {{30, 14}, {27, 11}, {27, 17}}},
      {"popup arrow", {{20, 9}, {20, 15}, {23, 12}}},
      {"diamond", {{17, 2}, {32, 17}, {17, 32}, {2, 17}}},
      {"square", {{5, 5}, {25, 5}, {25, 25}, {5, 25}}},
      {"concave", {{3, 3}, {30, 3}, {16, 14}, {30, 30}, {3, 30}}},
      {"star", {{17, 1}, {27, 32}, {1, 12}, {33, 12}, {7, 32}}},
      {"steep", {{10, 1}, {12, 33}, {11, 2}}},
      {"flat", {{1, 10}, {33, 12}, {2, 11}}},
      {"collinear", {{2, 2}, {10, 10}, {20, 20}}},
      {"two points", {{3, 3}, {25, 20}}},
      {"off target", {{-20, -10}, {30, 5}, {50, 40}, {5, 25}}},
      {"far points", {{-40000000, 3}, {40000000, 17}, {16, 30}}},
      {"zigzag", {{2, 2}, {8, 30}, {14, 2}, {20, 30}, {26, 2}, {32, 30}, {32, 33}, {2, 33}}},
  };
  for (const Shape& s : shapes) {
    std::vector<std::string> pictured;
    if (std::string(s.name) == "star" || std::string(s.name) == "concave") pictured = {"fill", "pen2fill"};
    shapeCase(out, std::string("polygon ") + s.name, 35, 35,
              [&](HDC dc) { Polygon(dc, s.points.data(), static_cast<int>(s.points.size())); }, pictured);
  }
}

// A logical font: height, weight, italic, underline, pitch and family.
HFONT makeFont(LONG height, LONG weight, bool italic, bool underline, BYTE pitch) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfPitchAndFamily = pitch;
  return CreateFontIndirectW(&lf);
}

// Text cases: each font with each way of drawing, over 16-bit and 1-bit targets, plain and
// clipped.
void texts(Results* out) {
  struct Font {
    const char* name;
    LONG height, weight;
    bool italic, underline;
    BYTE pitch;
  };
  const Font fonts[] = {
      {"sans9", -9, FW_NORMAL, false, false, 0x12},     {"sans12", -12, FW_NORMAL, false, false, 0x12},
      {"system", 0, 0, false, false, 0},                {"bold16", -16, FW_BOLD, false, false, 0x12},
      {"italic14", -14, FW_NORMAL, true, false, 0x12},  {"mono13", -13, FW_NORMAL, false, false, FIXED_PITCH},
      {"sans24", -24, FW_NORMAL, false, false, 0x12},   {"bolditalic11", -11, FW_BOLD, true, false, 0x12},
      {"cell18", 18, FW_NORMAL, false, false, 0x12},    {"underlined13", -13, FW_NORMAL, false, true, 0x12},
  };
  struct Way {
    const char* name;
    std::function<void(HDC)> draw;
  };
  const std::vector<Way> ways = {
      {"single centred", [](HDC dc) {
         RECT r{0, 0, 90, 40};
         DrawTextW(dc, u"Wg|j\u00c5 q", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
       }},
      {"word break", [](HDC dc) {
         RECT r{2, 1, 70, 58};
         DrawTextW(dc, u"A long line that wraps across words here", -1, &r, DT_WORDBREAK);
       }},
      {"prefix and tabs", [](HDC dc) {
         RECT r{1, 3, 88, 40};
         DrawTextW(dc, u"&File &&Edit\ttab\there", -1, &r, DT_EXPANDTABS);
       }},
      {"clipped rect", [](HDC dc) {
         RECT r{10, 6, 40, 14};
         DrawTextW(dc, u"Clipped text", -1, &r, DT_SINGLELINE);
       }},
      {"no clip", [](HDC dc) {
         RECT r{60, 6, 70, 14};
         DrawTextW(dc, u"Spill", -1, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
       }},
      {"ellipsis", [](HDC dc) {
         RECT r{0, 20, 50, 40};
         DrawTextW(dc, u"Ellipsis cuts this", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
       }},
      {"right bottom", [](HDC dc) {
         RECT r{0, 0, 88, 58};
         DrawTextW(dc, u"R\u00e9sum\u00e9 \u65e5\u672c", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
       }},
      {"opaque lines", [](HDC dc) {
         SetBkMode(dc, OPAQUE);
         RECT r{5, 5, 85, 55};
         DrawTextW(dc, u"one\r\ntwo\nthree", -1, &r, 0);
       }},
      {"text out off edge", [](HDC dc) { TextOutW(dc, -6, -4, u"Edge\U0001F600x", 7); }},
      {"ext opaque clipped", [](HDC dc) {
         RECT r{8, 10, 50, 22};
         ExtTextOutW(dc, 4, 8, ETO_OPAQUE | ETO_CLIPPED, &r, u"Opaque box", 10, nullptr);
       }},
      {"ext spaced", [](HDC dc) {
         const int dx[] = {12, 3, 9, 0, 14, 7};
         ExtTextOutW(dc, 2, 30, 0, nullptr, u"Spaced", 6, dx);
       }},
  };
  for (const Font& f : fonts) {
    for (const Way& w : ways) {
      Hash hash;
      std::string name = std::string("text ") + f.name + " " + w.name;
      for (int bpp : {16, 1}) {
        for (Clip clip : {Clip::kNone, Clip::kCut}) {
          Target t(bpp, 90, 60);
          applyClip(t, clip, 90, 60);
          HFONT font = f.height == 0 ? nullptr : makeFont(f.height, f.weight, f.italic, f.underline, f.pitch);
          HGDIOBJ old = SelectObject(t.dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
          SetTextColor(t.dc, bpp == 16 ? RGB(0, 0, 255) : RGB(0, 0, 0));
          SetBkColor(t.dc, bpp == 16 ? RGB(255, 255, 0) : RGB(255, 255, 255));
          SetBkMode(t.dc, TRANSPARENT);
          w.draw(t.dc);
          t.hashInto(&hash);
          if (bpp == 16 && clip == Clip::kNone && std::string(f.name) == "system" &&
              (std::string(w.name) == "single centred" || std::string(w.name) == "opaque lines")) {
            out->pictures[name] = t.picture();
          }
          SelectObject(t.dc, old);
          if (font) DeleteObject(font);
        }
      }
      out->hashes[name] = hex(hash.value);
    }
  }
}

// Runs the whole table.
Results runTable() {
  Results r;
  ellipses(&r);
  roundRects(&r);
  polygons(&r);
  texts(&r);
  return r;
}

// The goldens file: "hash <name>: <hex>" lines, and "picture <name>" blocks of rows closed
// by "end".
std::string format(const Results& r) {
  std::ostringstream out;
  out << "# Goldens of gdi_table_test: written by ZELK_WRITE_GDI_GOLDENS=1, never by hand.\n";
  for (const auto& [name, value] : r.hashes) out << "hash " << name << ": " << value << "\n";
  for (const auto& [name, rows] : r.pictures) out << "picture " << name << "\n" << rows << "end\n";
  return out.str();
}

// Parses the goldens file; false when it cannot be read.
bool parse(const std::string& path, Results* r) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("hash ", 0) == 0) {
      size_t colon = line.rfind(": ");
      r->hashes[line.substr(5, colon - 5)] = line.substr(colon + 2);
    } else if (line.rfind("picture ", 0) == 0) {
      std::string name = line.substr(8), rows;
      while (std::getline(in, line) && line != "end") rows += line + "\n";
      r->pictures[name] = rows;
    }
  }
  return true;
}

TEST(GdiTable, ShapesAndTextDrawTheGoldenPixels) {
  Results now = runTable();
  const char* write = getenv("ZELK_WRITE_GDI_GOLDENS");
  if (write && std::string(write) == "1") {
    std::ofstream(kGoldens) << format(now);
    GTEST_SKIP() << "goldens written to " << kGoldens;
  }
  Results golden;
  ASSERT_TRUE(parse(kGoldens, &golden)) << "cannot read " << kGoldens;
  ASSERT_EQ(golden.hashes.size(), now.hashes.size()) << "the table and its goldens differ in their cases";
  int differ = 0;
  for (const auto& [name, value] : now.hashes) {
    auto it = golden.hashes.find(name);
    ASSERT_NE(it, golden.hashes.end()) << "no golden for " << name;
    if (it->second != value && ++differ <= 20) ADD_FAILURE() << name << " draws other pixels than its golden";
  }
  EXPECT_EQ(differ, 0) << "cases that differ from their goldens";
  ASSERT_EQ(golden.pictures.size(), now.pictures.size()) << "the pictured cases differ from the goldens'";
  for (const auto& [name, rows] : now.pictures) EXPECT_EQ(rows, golden.pictures[name]) << name;
}

}  // namespace
