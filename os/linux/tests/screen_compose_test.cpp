// The screen composer's damage, as a screen that keeps its own frame uses it: after any
// sequence of changes (windows made, moved, hidden, raised, destroyed; presents of parts of
// their surfaces; the task bar redrawn, resized, hidden), composing only the rectangles the
// composer reports into the frame kept so far gives the frame a full composition gives; and
// changes that alter no pixel (a new title, raising an uncovered window, a present or a task
// bar of the same pixels) report nothing. Rows shown in one pass (presentCopy) reach the
// window's surface and the screen as a copy and a present do, whatever their alignment; the
// searches for the first and the last pixel two rows differ in find them wherever they lie;
// rows converted through a table get each pixel's entry; composing as runs hands out every
// pixel once, as the front-most thing there shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../src/pixel_copy.h"
#include "../src/screen_compose.h"

namespace {

const int kSize = setenv("ZELK_SCREEN_SIZE", "240x320", 1);

// A frame kept between refreshes, brought up to date from the composer's damage only.
struct KeptFrame {
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;

  // Composes the whole screen (a new screen's first refresh).
  void composeAll(wce::ScreenComposer& c) {
    pixels = c.frame(&width, &height);
    c.takeDamage();
  }
  // Composes the reported rectangles into the kept pixels; the pixels rewritten.
  size_t update(wce::ScreenComposer& c) {
    size_t rewritten = 0;
    for (const RECT& r : c.takeDamage()) {
      std::vector<uint16_t> part;
      RECT got;
      c.compose(r, &part, &got);
      int w = got.right - got.left;
      for (LONG y = got.top; y < got.bottom; ++y) {
        for (LONG x = got.left; x < got.right; ++x) {
          pixels[static_cast<size_t>(y) * width + x] = part[static_cast<size_t>(y - got.top) * w + (x - got.left)];
        }
      }
      rewritten += part.size();
    }
    return rewritten;
  }
};

// A window of the test: its handle (any distinct value), its rectangle and its surface.
struct TestWindow {
  HWND hwnd;
  RECT rect;
  bool visible = false;
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;

  wce::Surface surface() { return wce::Surface{pixels.data(), width, height, width}; }
};

// The first differing pixel of two frames as "x,y", or "" when they are equal.
std::string firstDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return std::to_string(i % width) + "," + std::to_string(i / width);
  }
  return "";
}

TEST(ScreenComposeDamage, AFrameKeptFromTheDamageEqualsAFullCompositionAfterEveryChange) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    wce::ScreenComposer c;
    c.keepDamage(true);
    KeptFrame kept;
    kept.composeAll(c);
    std::vector<TestWindow> windows;
    std::vector<uint16_t> band;
    for (int step = 0; step < 300; ++step) {
      int what = pick(0, 9);
      std::string did;
      if (what == 0 || windows.empty()) {
        TestWindow w;
        w.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000 + windows.size() + 100 * step));
        int x = pick(-40, 230), y = pick(-40, 310);
        w.rect = RECT{x, y, x + pick(1, 200), y + pick(1, 260)};
        w.visible = pick(0, 3) != 0;
        // Surfaces a little smaller or larger than their rectangle show black or are cut.
        w.width = std::max<int>(1, w.rect.right - w.rect.left + pick(-8, 8));
        w.height = std::max<int>(1, w.rect.bottom - w.rect.top + pick(-8, 8));
        w.pixels.assign(static_cast<size_t>(w.width) * w.height, static_cast<uint16_t>(pick(0, 0xFFFF)));
        c.windowChanged(w.hwnd, u"new", w.rect, w.visible);
        c.present(w.hwnd, w.surface(), RECT{0, 0, w.width, w.height});
        windows.push_back(std::move(w));
        did = "create";
      } else {
        TestWindow& w = windows[static_cast<size_t>(pick(0, static_cast<int>(windows.size()) - 1))];
        switch (what) {
          case 1: {  // a present of a part, some of its pixels changed
            RECT d{pick(0, w.width - 1), pick(0, w.height - 1), 0, 0};
            d.right = pick(d.left + 1, w.width);
            d.bottom = pick(d.top + 1, w.height);
            for (int k = pick(0, 20); k > 0; --k) {
              int x = pick(0, w.width - 1), y = pick(0, w.height - 1);
              w.pixels[static_cast<size_t>(y) * w.width + x] = static_cast<uint16_t>(pick(0, 0xFFFF));
            }
            if (pick(0, 3) == 0) {
              for (LONG y = d.top; y < d.bottom; ++y) w.pixels[static_cast<size_t>(y) * w.width + d.left] ^= 0x0841;
            }
            c.present(w.hwnd, w.surface(), d);
            did = "present";
            break;
          }
          case 2: {  // moved or resized
            int x = pick(-40, 230), y = pick(-40, 310);
            w.rect = RECT{x, y, x + pick(1, 200), y + pick(1, 260)};
            c.windowChanged(w.hwnd, u"moved", w.rect, w.visible);
            did = "move";
            break;
          }
          case 3:
            w.visible = !w.visible;
            c.windowChanged(w.hwnd, u"shown", w.rect, w.visible);
            did = "show/hide";
            break;
          case 4:
            c.raised(w.hwnd);
            did = "raise";
            break;
          case 5:
            c.windowChanged(w.hwnd, u"retitled " + std::u16string(1, static_cast<char16_t>('a' + step % 26)), w.rect,
                            w.visible);
            did = "retitle";
            break;
          case 6: {
            HWND gone = w.hwnd;
            c.windowDestroyed(gone);
            windows.erase(windows.begin() + (&w - windows.data()));
            did = "destroy";
            break;
          }
          case 7: {  // a new surface size: the window shows all of it anew
            w.width = pick(1, 240);
            w.height = pick(1, 320);
            w.pixels.assign(static_cast<size_t>(w.width) * w.height, static_cast<uint16_t>(pick(0, 0xFFFF)));
            c.present(w.hwnd, w.surface(), RECT{0, 0, w.width, w.height});
            did = "new size";
            break;
          }
          default: {  // the task bar redrawn, resized or hidden
            int kind = pick(0, 3);
            if (kind == 0) {
              c.taskBarChanged(nullptr);
              band.clear();
            } else {
              int bw = kind == 1 ? 240 : pick(1, 240), bh = kind == 1 ? 26 : pick(1, 52);
              if (band.size() != static_cast<size_t>(bw) * bh) band.assign(static_cast<size_t>(bw) * bh, 0x001F);
              band[static_cast<size_t>(pick(0, static_cast<int>(band.size()) - 1))] = static_cast<uint16_t>(pick(0, 0xFFFF));
              wce::Surface s{band.data(), bw, bh, bw};
              c.taskBarChanged(&s);
            }
            did = "task bar";
            break;
          }
        }
      }
      kept.update(c);
      int width = 0, height = 0;
      std::vector<uint16_t> full = c.frame(&width, &height);
      ASSERT_EQ(width, kept.width);
      ASSERT_EQ(firstDifference(kept.pixels, full, width), "") << "seed " << seed << ", step " << step << " (" << did
                                                              << "): the kept frame differs from a full composition";
    }
  }
}

TEST(ScreenComposeSpans, EveryPixelComesOnceFromWhatIsSeenThere) {
  // Overlapping windows, surfaces shorter or longer than their rectangles, windows partly off
  // the screen, hidden ones, a task bar narrower than the screen: each rectangle composed as
  // runs covers each of its pixels exactly once, with the pixel the front-most thing shows.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    wce::ScreenComposer c;
    std::vector<TestWindow> windows(static_cast<size_t>(pick(0, 6)));
    for (size_t i = 0; i < windows.size(); ++i) {
      TestWindow& w = windows[i];
      w.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x100 + i));
      int x = pick(-40, 230), y = pick(-40, 310);
      w.rect = RECT{x, y, x + pick(1, 200), y + pick(1, 260)};
      w.visible = pick(0, 4) != 0;
      w.width = std::max<int>(1, w.rect.right - w.rect.left + pick(-8, 8));
      w.height = std::max<int>(1, w.rect.bottom - w.rect.top + pick(-8, 8));
      w.pixels.resize(static_cast<size_t>(w.width) * w.height);
      for (uint16_t& p : w.pixels) p = static_cast<uint16_t>(pick(1, 0xFFFF));
      c.windowChanged(w.hwnd, u"w", w.rect, w.visible);
      c.present(w.hwnd, w.surface(), RECT{0, 0, w.width, w.height});
    }
    int bw = pick(1, 240), bh = pick(1, 52);
    std::vector<uint16_t> band(static_cast<size_t>(bw) * bh);
    for (uint16_t& p : band) p = static_cast<uint16_t>(pick(1, 0xFFFF));
    wce::Surface bandSurface{band.data(), bw, bh, bw};
    if (pick(0, 3) != 0) c.taskBarChanged(&bandSurface);
    for (int k = 0; k < 6; ++k) {
      RECT r{pick(-20, 230), pick(-20, 310), 0, 0};
      r.right = r.left + pick(1, 280);
      r.bottom = r.top + pick(1, 360);
      std::vector<int> times(240 * 320, 0);
      std::vector<uint16_t> seen(240 * 320, 0);
      RECT got;
      c.composeSpans(
          r,
          [&](LONG y, LONG x, const uint16_t* from, LONG n) {
            for (LONG i = 0; i < n; ++i) {
              ++times[static_cast<size_t>(y) * 240 + x + i];
              seen[static_cast<size_t>(y) * 240 + x + i] = from ? from[i] : 0;
            }
          },
          &got);
      for (LONG y = got.top; y < got.bottom; ++y) {
        for (LONG x = got.left; x < got.right; ++x) {
          ASSERT_EQ(seen[static_cast<size_t>(y) * 240 + x], c.pixel(static_cast<int>(x), static_cast<int>(y)))
              << "seed " << seed << ": the run's pixel at " << x << "," << y << " is not what the screen shows";
        }
      }
      for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 240; ++x) {
          bool inside = x >= got.left && x < got.right && y >= got.top && y < got.bottom;
          ASSERT_EQ(times[static_cast<size_t>(y) * 240 + x], inside ? 1 : 0)
              << "seed " << seed << ": pixel " << x << "," << y << " handed out that many times";
        }
      }
    }
  }
}

TEST(ScreenComposeDamage, ChangesThatAlterNoPixelReportNothing) {
  wce::ScreenComposer c;
  c.keepDamage(true);
  TestWindow back{reinterpret_cast<HWND>(1), RECT{0, 0, 240, 320}, true, {}, 240, 320};
  back.pixels.assign(240 * 320, 0x1234);
  TestWindow bar{reinterpret_cast<HWND>(2), RECT{0, 294, 240, 320}, true, {}, 240, 26};
  bar.pixels.assign(240 * 26, 0x4321);
  c.windowChanged(back.hwnd, u"back", back.rect, true);
  c.present(back.hwnd, back.surface(), RECT{0, 0, 240, 320});
  c.windowChanged(bar.hwnd, u"bar", bar.rect, true);
  c.present(bar.hwnd, bar.surface(), RECT{0, 0, 240, 26});
  std::vector<uint16_t> band(240 * 26, 0x7777);
  wce::Surface bandSurface{band.data(), 240, 26, 240};
  c.taskBarChanged(&bandSurface);
  EXPECT_FALSE(c.takeDamage().empty()) << "a first sight damages";

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a new title", [&] { c.windowChanged(back.hwnd, u"another title", back.rect, true); }},
      {"the front window raised", [&] { c.raised(bar.hwnd); }},
      {"the same pixels presented", [&] { c.present(back.hwnd, back.surface(), RECT{0, 0, 240, 320}); }},
      {"the same task bar", [&] { c.taskBarChanged(&bandSurface); }},
      {"a hidden window hidden again", [&] { c.windowChanged(reinterpret_cast<HWND>(9), u"x", RECT{0, 0, 5, 5}, false); }},
  };
  for (const Case& k : cases) {
    k.change();
    EXPECT_TRUE(c.takeDamage().empty()) << k.what;
  }

  // A raise damages only what covered the raised window; a present only the pixels it changed,
  // a box for each run of rows that changed.
  c.raised(back.hwnd);
  std::vector<RECT> d = c.takeDamage();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].top, 294);
  EXPECT_EQ(d[0].bottom, 320) << "the bar's band only";
  back.pixels[100 * 240 + 7] = 0;
  back.pixels[102 * 240 + 9] = 0;
  c.present(back.hwnd, back.surface(), RECT{0, 0, 240, 320});
  d = c.takeDamage();
  ASSERT_EQ(d.size(), 2u) << "rows apart: a box each";
  std::sort(d.begin(), d.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
  const RECT want[] = {{7, 100, 8, 101}, {9, 102, 10, 103}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(d[i].left == want[i].left && d[i].top == want[i].top && d[i].right == want[i].right &&
                d[i].bottom == want[i].bottom)
        << "box " << i << ": " << d[i].left << "," << d[i].top << "," << d[i].right << "," << d[i].bottom;
  }
}

TEST(ScreenComposeDamage, WithoutDamageKeptNothingIsReported) {
  wce::ScreenComposer c;
  std::vector<uint16_t> px(16, 5);
  c.windowChanged(reinterpret_cast<HWND>(1), u"w", RECT{0, 0, 4, 4}, true);
  c.present(reinterpret_cast<HWND>(1), wce::Surface{px.data(), 4, 4, 4}, RECT{0, 0, 4, 4});
  EXPECT_TRUE(c.takeDamage().empty());
  EXPECT_EQ(c.pixel(3, 3), 5);
}

TEST(PixelCopy, BothPlacesGetEveryPixelAndNothingBeyond) {
  // Every start alignment of the three places (a pixel or a word) and counts around the
  // sixteen- and sixty-four-pixel steps.
  for (int count : {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 79, 80, 81, 127, 128, 129, 143, 240, 241}) {
    for (int shift = 0; shift < 8; ++shift) {
      int fs = shift & 1, as = (shift >> 1) & 1, bs = (shift >> 2) & 1;
      std::vector<uint16_t> from(count + 4), a(count + 4, 0xAAAA), b(count + 4, 0xBBBB);
      for (int i = 0; i < count + 4; ++i) from[i] = static_cast<uint16_t>(i * 7919 + 1);
      wce_copyPixelsTwice(from.data() + 1 + fs, a.data() + 1 + as, b.data() + 1 + bs, static_cast<size_t>(count));
      for (int i = 0; i < count + 4; ++i) {
        bool inA = i >= 1 + as && i < 1 + as + count, inB = i >= 1 + bs && i < 1 + bs + count;
        ASSERT_EQ(a[i], inA ? from[i - as + fs] : 0xAAAA) << "count " << count << " shift " << shift << " at " << i;
        ASSERT_EQ(b[i], inB ? from[i - bs + fs] : 0xBBBB) << "count " << count << " shift " << shift << " at " << i;
      }
    }
  }
}

TEST(PixelCopy, EveryPixelIsConvertedThroughTheTableAndNothingBeyond) {
  // Both pixel alignments of the source and counts around the eight-pixel step; a table whose
  // entries all differ, so a pixel looked up from the wrong half of a word shows.
  std::vector<uint32_t> table(0x10000);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint32_t>(i * 2654435761u) | 1u;
  for (int count : {0, 1, 2, 7, 8, 9, 15, 16, 17, 240, 241}) {
    for (int shift = 0; shift < 2; ++shift) {
      std::vector<uint16_t> from(count + 4);
      for (int i = 0; i < count + 4; ++i) from[i] = static_cast<uint16_t>(i * 7919 + 40503);
      std::vector<uint32_t> to(count + 2, 0);
      wce_convertPixels32(from.data() + shift, to.data() + 1, table.data(), static_cast<size_t>(count));
      for (int i = 0; i < count + 2; ++i) {
        bool inside = i >= 1 && i <= count;
        ASSERT_EQ(to[i], inside ? table[from[i - 1 + shift]] : 0u) << "count " << count << " shift " << shift << " at " << i;
      }
    }
  }
}

TEST(ScreenComposePixelSearch, TheFirstAndLastDifferencesAreFoundAtEveryPlaceAndAlignment) {
  // Rows of up to 41 pixels, each row starting on a word or half-way, with no difference or
  // one at every place (and a second one after it that must not be reported as the first,
  // and is the last where the row holds it).
  for (int count = 0; count <= 41; ++count) {
    for (int shift = 0; shift < 4; ++shift) {
      int as = shift & 1, bs = (shift >> 1) & 1;
      for (int at = -1; at < count; ++at) {
        std::vector<uint16_t> a(count + 2), b(count + 2);
        for (int i = 0; i < count; ++i) a[i + as] = b[i + bs] = static_cast<uint16_t>(i * 40503 + 17);
        if (at >= 0) b[at + bs] ^= static_cast<uint16_t>(1u << (at % 16));
        if (at >= 0 && at + 3 < count) b[at + 3 + bs] ^= 0x8001;
        size_t found = wce_firstDifferentPixel(a.data() + as, b.data() + bs, static_cast<size_t>(count));
        ASSERT_EQ(found, at < 0 ? static_cast<size_t>(count) : static_cast<size_t>(at))
            << "count " << count << " shift " << shift << " difference at " << at;
        size_t end = wce_lastDifferentPixel(a.data() + as, b.data() + bs, static_cast<size_t>(count));
        size_t last = at < 0 ? 0 : static_cast<size_t>(at + 3 < count ? at + 4 : at + 1);
        ASSERT_EQ(end, last) << "count " << count << " shift " << shift << " difference at " << at;
      }
    }
  }
}

TEST(ScreenComposePresentCopy, RowsShownInOnePassEqualACopyAndAPresent) {
  // Whole rows and parts of rows, rows of the source wider than the rectangle, a window that
  // is not known (only its surface changes) and one whose surface changed size.
  struct Case {
    const char* what;
    RECT dirty;
    int stride;
    bool known;
    int surfaceWidth;
  };
  const Case cases[] = {{"whole rows", RECT{0, 0, 40, 30}, 40, true, 40},
                        {"a band of whole rows", RECT{0, 7, 40, 19}, 40, true, 40},
                        {"a part of rows", RECT{3, 2, 37, 28}, 34, true, 40},
                        {"from a wider picture", RECT{5, 5, 20, 9}, 61, true, 40},
                        {"an odd start", RECT{1, 0, 16, 1}, 15, true, 40},
                        {"a window the screen does not know", RECT{0, 0, 40, 30}, 40, false, 40},
                        {"a surface of a new size", RECT{0, 0, 44, 30}, 44, true, 44}};
  for (const Case& k : cases) {
    HWND hwnd = reinterpret_cast<HWND>(7);
    std::vector<uint16_t> source(static_cast<size_t>(k.stride) * 30);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint16_t>(i * 2654435761u >> 13);
    const uint16_t* from = source.data();
    wce::ScreenComposer one, two;
    std::vector<uint16_t> surfaceOne(40 * 30, 0x0F0F), surfaceTwo(40 * 30, 0x0F0F);
    for (wce::ScreenComposer* c : {&one, &two}) {
      if (!k.known) continue;
      c->windowChanged(hwnd, u"w", RECT{10, 20, 50, 50}, true);
      std::vector<uint16_t>& px = c == &one ? surfaceOne : surfaceTwo;
      c->present(hwnd, wce::Surface{px.data(), 40, 30, 40}, RECT{0, 0, 40, 30});
    }
    surfaceOne.resize(static_cast<size_t>(k.surfaceWidth) * 30, 0x0F0F);
    surfaceTwo.resize(static_cast<size_t>(k.surfaceWidth) * 30, 0x0F0F);
    wce::Surface s1{surfaceOne.data(), k.surfaceWidth, 30, k.surfaceWidth};
    wce::Surface s2{surfaceTwo.data(), k.surfaceWidth, 30, k.surfaceWidth};
    one.presentCopy(hwnd, from, k.stride, s1, k.dirty);
    const size_t n = static_cast<size_t>(k.dirty.right - k.dirty.left);
    for (LONG y = k.dirty.top; y < k.dirty.bottom; ++y) {
      const uint16_t* row = from + static_cast<size_t>(y - k.dirty.top) * k.stride;
      std::copy(row, row + n, surfaceTwo.data() + static_cast<size_t>(y) * k.surfaceWidth + k.dirty.left);
    }
    two.present(hwnd, s2, k.dirty);
    EXPECT_EQ(surfaceOne, surfaceTwo) << k.what << ": the window's surface";
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<uint16_t> f1 = one.frame(&w1, &h1), f2 = two.frame(&w2, &h2);
    EXPECT_EQ(firstDifference(f1, f2, w1), "") << k.what << ": the screen";
  }
}

}  // namespace
