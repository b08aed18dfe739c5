// The X11 screen's kept frame after partial changes (run under Xvfb by with_xvfb.sh): after
// each change of a sequence (a present of a part, a move, a hide, a show, raises, a destroy)
// the device's X window, read back with XGetImage and narrowed to RGB565 by the server's
// visual masks, shows what composing every window anew gives, so no change leaves a part
// of the screen it altered unshown. While nothing changes and the server sends nothing, the
// screen's event thread sleeps, and the next change still shows at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../src/screen_backends.h"
#include "wce/screen.h"
#include "wce/window.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "x11_test_util.h"

namespace {

using namespace std::chrono_literals;

const int kX11 = setenv("ZELK_SCREEN", "x11", 1);
const int kSize = setenv("ZELK_SCREEN_SIZE", "240x320", 1);
constexpr int kWidth = 240, kHeight = 320;

// A window of the test, as the test expects the screen to show it.
struct Shown {
  HWND hwnd;
  RECT rect;
  bool visible;
};

// The screen composed by the test itself: the visible windows' surfaces back to front, black
// where none is (front first in `order`).
std::vector<uint16_t> expected(const std::vector<Shown>& order) {
  std::vector<uint16_t> out(kWidth * kHeight, 0);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!it->visible) continue;
    wce::Surface s = wce::windowSurface(it->hwnd);
    for (LONG y = std::max<LONG>(it->rect.top, 0); y < std::min<LONG>(it->rect.bottom, kHeight); ++y) {
      for (LONG x = std::max<LONG>(it->rect.left, 0); x < std::min<LONG>(it->rect.right, kWidth); ++x) {
        LONG wx = x - it->rect.left, wy = y - it->rect.top;
        out[y * kWidth + x] = (wx < s.width && wy < s.height) ? s.pixels[wy * s.stride + wx] : 0;
      }
    }
  }
  return out;
}

// The device window's pixels as RGB565 (empty when it cannot be read).
std::vector<uint16_t> shownOnServer(Display* d, ::Window w) {
  XImage* image = XGetImage(d, w, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (!image) return {};
  Visual* v = DefaultVisual(d, DefaultScreen(d));
  std::vector<uint16_t> out(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      out[y * kWidth + x] = static_cast<uint16_t>(x11_test::channelOf(p, v->red_mask, 5) << 11 |
                                                  x11_test::channelOf(p, v->green_mask, 6) << 5 | x11_test::channelOf(p, v->blue_mask, 5));
    }
  }
  XDestroyImage(image);
  return out;
}

// Fills a window's surface with a pattern of its own.
void paint(HWND hwnd, unsigned seed) {
  wce::Surface s = wce::windowSurface(hwnd);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) s.pixels[y * s.stride + x] = static_cast<uint16_t>((x * 31 + y * 997) * seed >> 3);
  }
}

TEST(ScreenX11DamageTest, AfterEachPartialChangeTheWindowShowsAFullComposition) {
  Display* client = XOpenDisplay(nullptr);
  ASSERT_NE(client, nullptr) << "DISPLAY must name a server";
  ASSERT_STREQ(wce::screen().name(), "x11");
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"DamageCheck";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND back = CreateWindowW(u"DamageCheck", u"Back", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  HWND front = CreateWindowW(u"DamageCheck", u"Front", WS_VISIBLE, 30, 40, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(back && front);
  paint(back, 3);
  paint(front, 7);
  wce::presentWindow(back, nullptr);
  wce::presentWindow(front, nullptr);
  std::vector<Shown> order = {{front, RECT{30, 40, 130, 120}, true}, {back, RECT{0, 0, kWidth, kHeight}, true}};

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  auto toFront = [&](HWND h) {
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i].hwnd == h) std::rotate(order.begin(), order.begin() + i, order.begin() + i + 1);
    }
  };
  const Step steps[] = {
      {"shown", [] {}},
      {"a part of the back window presented, partly under the front one",
       [&] {
         wce::Surface s = wce::windowSurface(back);
         for (int y = 50; y < 60; ++y) {
           for (int x = 20; x < 200; ++x) s.pixels[y * s.stride + x] ^= 0x5A5A;
         }
         RECT part{20, 50, 200, 60};
         wce::presentWindow(back, &part);
       }},
      {"the front window moved",
       [&] {
         MoveWindow(front, 100, 200, 100, 80, FALSE);
         order[0].rect = RECT{100, 200, 200, 280};
       }},
      {"the front window hidden",
       [&] {
         ShowWindow(front, SW_HIDE);
         order[0].visible = false;
       }},
      {"the front window shown again",
       [&] {
         ShowWindow(front, SW_SHOW);
         order[0].visible = true;
       }},
      {"the back window raised over it",
       [&] {
         SetForegroundWindow(back);
         toFront(back);
       }},
      {"the front window raised again",
       [&] {
         SetForegroundWindow(front);
         toFront(front);
       }},
      {"a row of the front window presented",
       [&] {
         paint(front, 11);
         RECT row{0, 33, 100, 34};
         wce::presentWindow(front, &row);
         // Only that row was presented: the rest of the surface is not shown yet.
         wce::Surface s = wce::windowSurface(front);
         std::vector<uint16_t> keep(s.pixels + 33 * s.stride, s.pixels + 34 * s.stride);
         paint(front, 7);
         std::copy(keep.begin(), keep.end(), s.pixels + 33 * s.stride);
       }},
      {"the front window destroyed",
       [&] {
         DestroyWindow(front);
         order.erase(order.begin() + (order[0].hwnd == front ? 0 : 1));
       }},
  };
  ::Window xw = 0;
  for (const Step& step : steps) {
    step.change();
    std::vector<uint16_t> want = expected(order), got;
    for (int i = 0; i < 500 && got != want; ++i) {
      if (i > 0) std::this_thread::sleep_for(10ms);
      if (!xw) xw = x11_test::deviceWindow(client);
      if (xw) got = shownOnServer(client, xw);
    }
    ASSERT_NE(xw, 0u) << "the window was never shown";
    ASSERT_EQ(got.size(), want.size()) << step.what;
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      if (got[i] != want[i] && wrong++ == 0) first = i;
    }
    EXPECT_EQ(wrong, 0u) << step.what << ": first at " << first % kWidth << "," << first / kWidth;
  }
  DestroyWindow(back);
  XCloseDisplay(client);
}

// Waits until the device window shows what the test composes for `order` (at most five
// seconds); true when it does.
bool showsComposition(Display* client, const std::vector<Shown>& order) {
  std::vector<uint16_t> want = expected(order), got;
  for (int i = 0; i < 500 && got != want; ++i) {
    if (i > 0) std::this_thread::sleep_for(10ms);
    ::Window xw = x11_test::deviceWindow(client);
    if (xw) got = shownOnServer(client, xw);
  }
  return got == want;
}

TEST(ScreenX11DamageTest, AnIdleScreenSleepsAndShowsTheNextChangeAtOnce) {
  Display* client = XOpenDisplay(nullptr);
  ASSERT_NE(client, nullptr) << "DISPLAY must name a server";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"IdleCheck";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND w = CreateWindowW(u"IdleCheck", u"Idle", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  paint(w, 5);
  wce::presentWindow(w, nullptr);
  const std::vector<Shown> order = {{w, RECT{0, 0, kWidth, kHeight}, true}};
  ASSERT_TRUE(showsComposition(client, order)) << "the window was never shown";
  // Half a second with no change: a thread that polled every 50 ms would wake ten times with
  // nothing to do. Events the server still sends (a refresh's completion) are work, not idling.
  unsigned long before = wce::x11IdlePasses();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(wce::x11IdlePasses() - before, 0u) << "the event thread woke with nothing to do";
  // Pixels presented as they are shown (a game redrawing something in place) change nothing
  // on the screen: no wake-up for them.
  for (int i = 0; i < 5; ++i) wce::presentWindow(w, nullptr);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(wce::x11IdlePasses() - before, 0u) << "the event thread woke for pixels that did not change";
  paint(w, 9);
  wce::presentWindow(w, nullptr);
  EXPECT_TRUE(showsComposition(client, order)) << "a change after the idle time was not shown";
  DestroyWindow(w);
  XCloseDisplay(client);
}

}  // namespace
