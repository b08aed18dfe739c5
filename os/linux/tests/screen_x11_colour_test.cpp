// The X11 screen's colours on servers of different depths (run under Xvfb by with_xvfb.sh,
// whose ZELK_XVFB_DEPTH picks the depth): a window's RGB565 surface, read back from the
// device's X window and narrowed to RGB565 by the server's own visual masks, equals the
// surface itself, which is what the headless screen shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "wce/screen.h"
#include "wce/window.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "x11_test_util.h"

namespace {

using namespace std::chrono_literals;

const int kX11 = setenv("ZELK_SCREEN", "x11", 1);

// The RGB565 value of a 0xRRGGBB colour.
uint16_t rgb565(uint32_t rgb) {
  return static_cast<uint16_t>((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F));
}

// The colours painted: the soft-key bar's grey, magenta, white, black, and every value of each
// channel alone (red and blue 0 .. 31, green 0 .. 63), one a pixel in a row.
std::vector<uint16_t> colours() {
  std::vector<uint16_t> c = {rgb565(0xC6C3C6), rgb565(0xFF00FF), 0xFFFF, 0x0000, rgb565(0x391829)};
  for (unsigned v = 0; v < 32; ++v) c.push_back(static_cast<uint16_t>(v << 11));
  for (unsigned v = 0; v < 64; ++v) c.push_back(static_cast<uint16_t>(v << 5));
  for (unsigned v = 0; v < 32; ++v) c.push_back(static_cast<uint16_t>(v));
  return c;
}

TEST(ScreenX11ColourTest, TheServerShowsTheSurfaceColoursAtItsDepth) {
  Display* client = XOpenDisplay(nullptr);
  ASSERT_NE(client, nullptr) << "DISPLAY must name a server";
  ASSERT_STREQ(wce::screen().name(), "x11");
  const char* depthSetting = std::getenv("ZELK_XVFB_DEPTH");
  int depth = DefaultDepth(client, DefaultScreen(client));
  if (depthSetting) EXPECT_EQ(depth, std::atoi(depthSetting)) << "the server runs at the depth asked for";
  Visual* visual = DefaultVisual(client, DefaultScreen(client));

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ColourCheck";
  ASSERT_NE(RegisterClassW(&wc), 0);
  const std::vector<uint16_t> want = colours();
  const int width = static_cast<int>(want.size()), height = 4;
  HWND w = CreateWindowW(u"ColourCheck", u"Colour check", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  wce::Surface s = wce::windowSurface(w);
  ASSERT_NE(s.pixels, nullptr);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) s.pixels[y * s.stride + x] = want[static_cast<size_t>(x)];
  }
  wce::presentWindow(w, nullptr);

  ::Window xw = 0;
  std::vector<uint16_t> got;
  for (int i = 0; i < 500 && got != want; ++i) {
    std::this_thread::sleep_for(10ms);
    if (!xw) xw = x11_test::deviceWindow(client);
    if (!xw) continue;
    XImage* image = XGetImage(client, xw, 0, 1, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
    if (!image) continue;
    got.clear();
    for (int x = 0; x < width; ++x) {
      unsigned long v = XGetPixel(image, x, 0);
      got.push_back(static_cast<uint16_t>(x11_test::channelOf(v, visual->red_mask, 5) << 11 |
                                          x11_test::channelOf(v, visual->green_mask, 6) << 5 |
                                          x11_test::channelOf(v, visual->blue_mask, 5)));
    }
    XDestroyImage(image);
  }
  ASSERT_NE(xw, 0u) << "the window was never shown";
  ASSERT_EQ(got.size(), want.size());
  int wrong = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    if (got[i] != want[i] && ++wrong <= 8) {
      ADD_FAILURE() << "pixel " << i << " shows 0x" << std::hex << got[i] << ", the surface holds 0x" << want[i];
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels that differ at depth " << depth;
  DestroyWindow(w);
  XCloseDisplay(client);
}

}  // namespace
