// The main window on a real X server (run under Xvfb by with_xvfb.sh): the device's X window
// appears, shows the main window's surface, and keys and clicks sent to it by another X
// client (XTest and XSendEvent, as xdotool does) become the right event words.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "wce/screen.h"
#include "zelk_events.h"
#include "zelk_eventword.h"
#include "zelk_mainwnd.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "x11_test_util.h"

namespace {

using namespace std::chrono_literals;
namespace ew = eventword;

const int kX11 = setenv("ZELK_SCREEN", "x11", 1);

int32_t gRing[kEventRingSize];
int32_t gWrite = 0, gRead = 0;
uint8_t gSignalled = 0;
uint32_t gPending = 0;
NativeEventQueueView gView{gRing, &gWrite, &gRead, &gSignalled, &gPending};

using x11_test::findByTitle;

// Event words that arrive within `wait`, stopping once `count` came.
std::vector<int32_t> collect(size_t count, std::chrono::milliseconds wait = 5000ms) {
  std::vector<int32_t> out;
  auto until = std::chrono::steady_clock::now() + wait;
  while (out.size() < count && std::chrono::steady_clock::now() < until) {
    int32_t w = Zelk_nextEventWord(&gView);
    if (w == -1) std::this_thread::sleep_for(2ms);
    else out.push_back(w);
  }
  return out;
}

class MainWindowX11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OPL_os_registerEventQueue(&gView);
    OPL_ui_start();
    client_ = XOpenDisplay(nullptr);
  }
  static void TearDownTestSuite() {
    if (client_) XCloseDisplay(client_);
    OPL_ui_shutdown();
  }
  // The device's X window as another X client sees it, waiting for it to be mapped.
  ::Window mainWindow() {
    for (int i = 0; i < 500; ++i) {
      if (::Window w = x11_test::deviceWindow(client_)) return w;
      std::this_thread::sleep_for(10ms);
    }
    return 0;
  }
  static Display* client_;
};
Display* MainWindowX11Test::client_ = nullptr;

TEST_F(MainWindowX11Test, TheDeviceWindowAppearsAtTheScreenSize) {
  ASSERT_NE(client_, nullptr) << "DISPLAY must name a server";
  EXPECT_STREQ(wce::screen().name(), "x11");
  ::Window w = mainWindow();
  ASSERT_NE(w, 0u) << "no device window mapped";
  XWindowAttributes a;
  XGetWindowAttributes(client_, w, &a);
  EXPECT_EQ(a.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(a.height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(x11_test::countNamedWindows(client_, DefaultRootWindow(client_)), 1) << "one X window";
}

TEST_F(MainWindowX11Test, ThePresentedSurfaceIsOnTheScreen) {
  ::Window w = mainWindow();
  ASSERT_NE(w, 0u);
  HWND main = OPL_ui_globals().mainWindow;
  wce::Surface s = wce::windowSurface(main);
  ASSERT_NE(s.pixels, nullptr);
  for (int i = 0; i < s.width * s.height; ++i) s.pixels[i] = 0xF800;  // pure red
  wce::presentWindow(main, nullptr);
  unsigned long pixel = 0;
  for (int i = 0; i < 200; ++i) {
    XImage* image = XGetImage(client_, w, 5, 5, 1, 1, AllPlanes, ZPixmap);
    if (image) {
      pixel = XGetPixel(image, 0, 0);
      XDestroyImage(image);
    }
    if (pixel == 0xFF0000) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(pixel, 0xFF0000ul);
}

TEST_F(MainWindowX11Test, KeysSentToTheWindowBecomeEventWords) {
  ::Window w = mainWindow();
  ASSERT_NE(w, 0u);
  while (Zelk_nextEventWord(&gView) != -1) {
  }
  int base, error, major, minor;
  ASSERT_TRUE(XTestQueryExtension(client_, &base, &error, &major, &minor)) << "the server has XTest";
  XSetInputFocus(client_, w, RevertToParent, CurrentTime);
  XSync(client_, False);
  std::this_thread::sleep_for(100ms);
  while (Zelk_nextEventWord(&gView) != -1) {
  }
  struct Case {
    KeySym sym;
    std::vector<int32_t> expected;
  } cases[] = {
      {XK_Up, {ew::keyPressed(-1), ew::keyReleased(-1)}},
      {XK_7, {ew::keyPressed('7'), ew::keyReleased('7'), ew::character('7')}},
      {XK_a, {ew::character('a')}},
      {XK_F4, {ew::keyPressed(-11), ew::keyReleased(-11)}},
  };
  for (const Case& c : cases) {
    KeyCode code = XKeysymToKeycode(client_, c.sym);
    XTestFakeKeyEvent(client_, code, True, CurrentTime);
    XTestFakeKeyEvent(client_, code, False, CurrentTime);
    XSync(client_, False);
    std::vector<int32_t> got = collect(c.expected.size());
    std::sort(got.begin(), got.end());
    std::vector<int32_t> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << XKeysymToString(c.sym);
  }
  // The way xdotool types into a window it names: a key event sent to the window itself.
  XKeyEvent e{};
  e.type = KeyPress;
  e.display = client_;
  e.window = w;
  e.root = DefaultRootWindow(client_);
  e.keycode = XKeysymToKeycode(client_, XK_Down);
  e.same_screen = True;
  XSendEvent(client_, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
  XSync(client_, False);
  EXPECT_EQ(collect(1), std::vector<int32_t>{ew::keyPressed(-2)});
}

TEST_F(MainWindowX11Test, AClickBecomesPointerWords) {
  ::Window w = mainWindow();
  ASSERT_NE(w, 0u);
  while (Zelk_nextEventWord(&gView) != -1) {
  }
  XWindowAttributes a;
  XGetWindowAttributes(client_, w, &a);
  // A point of the main window that no other window covers (the form window lies below the
  // task bar's band).
  int rx, ry;
  ::Window child;
  XTranslateCoordinates(client_, w, DefaultRootWindow(client_), 30, 10, &rx, &ry, &child);
  XTestFakeMotionEvent(client_, DefaultScreen(client_), rx, ry, CurrentTime);
  XTestFakeButtonEvent(client_, 1, True, CurrentTime);
  XTestFakeButtonEvent(client_, 1, False, CurrentTime);
  XSync(client_, False);
  EXPECT_EQ(collect(2), (std::vector<int32_t>{ew::pointer(1, 30, 10), ew::pointer(2, 30, 10)}));
}

}  // namespace
