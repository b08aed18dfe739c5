// The GUI layer on a real X server (run under Xvfb by with_xvfb.sh): a window with a list
// view, an edit, a date picker and the soft-key menu bar appears in the device's one X
// window, titled with its caption, and keys and clicks sent by another X client (XTest) reach
// the controls and the bar; a click on the bar presses its button without taking the
// foreground; the task bar across the top shows the window's caption; the X window losing
// the focus deactivates the foreground window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "wce/commctrl.h"
#include "wce/menu.h"
#include "wce/screen.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "x11_test_util.h"

namespace {

using namespace std::chrono_literals;

const int kX11 = setenv("ZELK_SCREEN", "x11", 1);

constexpr int kList = 1, kEdit = 2, kPicker = 3;
std::atomic<int> gItemChanges{0}, gDateChanges{0}, gDeactivations{0}, gActivations{0};
std::atomic<int> gCommands[3] = {};  // 102, 103 and the drop-down's 7
std::atomic<HWND> gParent{nullptr}, gListView{nullptr}, gEditBox{nullptr}, gBar{nullptr};

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
      return TRUE;
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      bool selected = (di->itemState & ODS_SELECTED) != 0;
      FillRect(di->hDC, &di->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      SetBkMode(di->hDC, TRANSPARENT);
      SetTextColor(di->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      std::u16string text = u"Row ";
      text += static_cast<char16_t>(u'0' + di->itemID);
      DrawTextW(di->hDC, text.c_str(), -1, &di->rcItem, DT_SINGLELINE | DT_VCENTER);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      if (h->code == LVN_ITEMCHANGED) ++gItemChanges;
      if (h->code == DTN_DATETIMECHANGE) ++gDateChanges;
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == 0) {
        if (LOWORD(wParam) == 102) ++gCommands[0];
        if (LOWORD(wParam) == 103) ++gCommands[1];
        if (LOWORD(wParam) == 7) ++gCommands[2];
      }
      return 0;
    case WM_ACTIVATE:
      if (hwnd == gParent.load()) ++(LOWORD(wParam) == WA_INACTIVE ? gDeactivations : gActivations);
      return DefGuiProcW(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefGuiProcW(hwnd, message, wParam, lParam);
  }
}

// The UI thread: the window, its controls and the menu bar, and the message loop.
void uiThread() {
  InitCommonControls();
  WNDCLASSW wc{};
  wc.lpfnWndProc = parentProc;
  wc.lpszClassName = u"GuiX11Test";
  RegisterClassW(&wc);
  int w = wce::screenWidth();
  HWND parent = CreateWindowExW(0, u"GuiX11Test", u"Zelk GUI", WS_VISIBLE, 0, 26, w, wce::screenHeight() - 52, nullptr,
                                nullptr, nullptr, nullptr);
  auto child = [&](LPCWSTR cls, DWORD style, int y, int h, int id, LPCWSTR text) {
    return CreateWindowExW(LVS_EX_FULLROWSELECT, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  };
  HWND list = child(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | LVS_OWNERDATA | LVS_NOCOLUMNHEADER, 0, 100,
                    kList, u"");
  SendMessageW(list, LVM_SETITEMCOUNT, 5, 0);
  HWND edit = child(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 110, 24, kEdit, u"");
  HWND picker = child(DATETIMEPICK_CLASS, 0, 140, 24, kPicker, u"");
  SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"d'-'M'-'yyyy"));
  wce::gui::registerMenuTemplate(128, {MenuTemplateItem{u"Menu", 0, MF_POPUP, {MenuTemplateItem{u"placeholder", 40000, 0, {}}}}});
  wce::gui::registerMenuBarTemplate(128, {MenuBarButton{102, u"Select", 0, 0}, MenuBarButton{103, u"Menu", 128, 0}});
  SHMENUBARINFO mb{sizeof(mb), parent, 0, 128, nullptr, 0, 0, nullptr, 0};
  SHCreateMenuBar(&mb);
  HMENU popup = reinterpret_cast<HMENU>(SendMessageW(mb.hwndMB, SHCMBM_GETSUBMENU, 0, 103));
  DeleteMenu(popup, 0, MF_BYPOSITION);
  AppendMenuW(popup, MF_STRING, 6, u"Six");
  AppendMenuW(popup, MF_STRING, 7, u"Seven");
  SetFocus(list);
  gListView = list;
  gEditBox = edit;
  gBar = mb.hwndMB;
  gParent = parent;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    if (PreTranslateGuiMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

using x11_test::findByTitle;

// The parent window's top on the screen: below the task bar.
constexpr int kTop = 26;

// Waits until a condition holds (at most five seconds).
template <typename F>
bool eventually(F f) {
  for (int i = 0; i < 500; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

class GuiX11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    client_ = XOpenDisplay(nullptr);
    ui_ = std::thread(uiThread);
    eventually([] { return gParent.load() != nullptr; });
  }
  static void TearDownTestSuite() {
    if (gParent.load()) PostMessageW(gParent, WM_CLOSE, 0, 0);
    ui_.join();
    if (client_) XCloseDisplay(client_);
  }
  // The device's X window, once it shows the parent window's caption as its title.
  ::Window window() {
    ::Window w = 0;
    eventually([&] {
      w = findByTitle(client_, DefaultRootWindow(client_), "Zelk GUI");
      return w && w == x11_test::deviceWindow(client_);
    });
    return w;
  }
  void click(::Window w, int x, int y) {
    int rx, ry;
    ::Window child;
    XTranslateCoordinates(client_, w, DefaultRootWindow(client_), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(client_, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(client_, 1, True, CurrentTime);
    XTestFakeButtonEvent(client_, 1, False, CurrentTime);
    XSync(client_, False);
  }
  void press(KeySym sym) {
    KeyCode code = XKeysymToKeycode(client_, sym);
    XTestFakeKeyEvent(client_, code, True, CurrentTime);
    XTestFakeKeyEvent(client_, code, False, CurrentTime);
    XSync(client_, False);
  }
  // The pixel of the window at (x, y) as 0xRRGGBB.
  unsigned long pixel(::Window w, int x, int y) {
    unsigned long p = 0;
    if (XImage* image = XGetImage(client_, w, x, y, 1, 1, AllPlanes, ZPixmap)) {
      p = XGetPixel(image, 0, 0);
      XDestroyImage(image);
    }
    return p;
  }
  static Display* client_;
  static std::thread ui_;
};
Display* GuiX11Test::client_ = nullptr;
std::thread GuiX11Test::ui_;

TEST_F(GuiX11Test, WindowWithControlsAndMenuBarTakesKeysAndClicks) {
  ASSERT_NE(client_, nullptr) << "DISPLAY must name a server";
  EXPECT_STREQ(wce::screen().name(), "x11");
  ::Window w = window();
  ASSERT_NE(w, 0u) << "no mapped window titled \"Zelk GUI\"";
  EXPECT_TRUE(IsWindowVisible(gBar));
  int base, error, major, minor;
  ASSERT_TRUE(XTestQueryExtension(client_, &base, &error, &major, &minor)) << "the server has XTest";
  XSetInputFocus(client_, w, RevertToParent, CurrentTime);
  XSync(client_, False);
  std::this_thread::sleep_for(100ms);
  // A click on the third row selects it, and the row is drawn highlighted.
  click(w, 50, kTop + 50);
  EXPECT_TRUE(eventually([] { return SendMessageW(gListView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 2; }));
  EXPECT_GE(gItemChanges.load(), 1);
  EXPECT_TRUE(eventually([&] {
    unsigned long p = pixel(w, 200, kTop + 50);
    return (p & 0xFF) > 100 && (p >> 16) < 30;  // the highlight colour, dark blue
  }));
  // A click on the edit focuses it; typed letters land in it.
  click(w, 50, kTop + 120);
  EXPECT_TRUE(eventually([] { return GetFocus() == gEditBox.load(); }));
  press(XK_h);
  press(XK_i);
  EXPECT_TRUE(eventually([] {
    WCHAR buf[8] = {};
    SendMessageW(gEditBox, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buf));
    return std::u16string(buf) == u"hi";
  }));
  // A click on the picker's day and the up key change the date.
  click(w, 5, kTop + 150);
  // Keys go where the focus is when they arrive: wait for the click to move it.
  EXPECT_TRUE(eventually([] { return GetFocus() != gEditBox.load(); }));
  press(XK_Up);
  EXPECT_TRUE(eventually([] { return gDateChanges.load() == 1; }));
  // The left soft key presses the bar's left button; the right one drops its menu down.
  press(XK_F1);
  EXPECT_TRUE(eventually([] { return gCommands[0].load() == 1; }));
  press(XK_F2);
  std::this_thread::sleep_for(200ms);
  press(XK_Down);
  press(XK_Return);
  EXPECT_TRUE(eventually([] { return gCommands[2].load() == 1; }));
}

// The band across the top of the screen as the X server shows it (the root window's pixels).
std::vector<unsigned long> bandOnScreen(Display* d, int width, int height) {
  std::vector<unsigned long> out;
  XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return out;
}

// True for the band's dark blue background (the highlight colour) at any server depth.
bool isBandBackground(unsigned long p, Display* d) {
  XColor c;
  c.pixel = p;
  XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
  return (c.red >> 8) < 30 && (c.green >> 8) < 30 && (c.blue >> 8) > 100;
}

TEST_F(GuiX11Test, TheTaskBarShowsTheForegroundCaptionAcrossTheTop) {
  ASSERT_NE(client_, nullptr);
  ASSERT_NE(window(), 0u);
  int width = wce::screenWidth(), band = GetSystemMetrics(SM_CYCAPTION);
  std::vector<unsigned long> first;
  ASSERT_TRUE(eventually([&] {
    first = bandOnScreen(client_, width, band);
    return !first.empty() && isBandBackground(first[band / 2 * width + width - 2], client_);
  })) << "the band's right end shows the task bar's background";
  int text = 0;
  for (unsigned long p : first) text += !isBandBackground(p, client_);
  EXPECT_GT(text, 20) << "the caption \"Zelk GUI\" is drawn on it";
  SetWindowTextW(gParent, u"Renamed window");
  EXPECT_TRUE(eventually([&] { return bandOnScreen(client_, width, band) != first; })) << "a new caption redraws it";
  EXPECT_NE(findByTitle(client_, DefaultRootWindow(client_), "Renamed window"), 0u);
  SetWindowTextW(gParent, u"Zelk GUI");
  EXPECT_TRUE(eventually([&] { return bandOnScreen(client_, width, band) == first; })) << "and the old caption draws it as before";
  // A window over the band covers it; once hidden, the band is drawn again.
  HWND cover = CreateWindowW(u"GuiX11Test", u"Cover", WS_POPUP, 0, 0, width, band + 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(cover, nullptr);
  wce::gui::showWithoutActivation(cover, true);
  EXPECT_TRUE(eventually([&] {
    std::vector<unsigned long> now = bandOnScreen(client_, width, band);
    return !now.empty() && !isBandBackground(now[band / 2 * width + width - 2], client_);
  })) << "the covering window is above the band";
  wce::gui::showWithoutActivation(cover, false);
  EXPECT_TRUE(eventually([&] { return bandOnScreen(client_, width, band) == first; })) << "uncovered, the band shows again";
  DestroyWindow(cover);
}

// The parent window, its soft-key bar and a window shown over them are one X window, the
// device's screen, titled with the foreground window's caption; the bar's pixels are in it.
TEST_F(GuiX11Test, TheDeviceIsOneXWindowWithTheBarInIt) {
  ASSERT_NE(client_, nullptr);
  ::Window w = window();
  ASSERT_NE(w, 0u);
  HWND cover = CreateWindowW(u"GuiX11Test", u"Cover", WS_POPUP, 20, 60, 100, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(cover, nullptr);
  wce::gui::showWithoutActivation(cover, true);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(x11_test::countNamedWindows(client_, DefaultRootWindow(client_)), 1)
      << "one X window for the parent, its bar and the window over them";
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(client_, w, &a));
  EXPECT_EQ(a.width, wce::screenWidth());
  EXPECT_EQ(a.height, wce::screenHeight());
  EXPECT_NE(findByTitle(client_, DefaultRootWindow(client_), "Zelk GUI"), 0u) << "titled with the foreground caption";
  wce::gui::showWithoutActivation(cover, false);
  DestroyWindow(cover);
  // The bar's face colour along the bottom of the X window.
  XColor face;
  face.pixel = pixel(w, 2, wce::screenHeight() - 3);
  XQueryColor(client_, DefaultColormap(client_, DefaultScreen(client_)), &face);
  COLORREF want = GetSysColor(COLOR_BTNFACE);
  // Within the rounding of RGB565.
  EXPECT_NEAR(face.red >> 8, GetRValue(want), 8);
  EXPECT_NEAR(face.green >> 8, GetGValue(want), 8);
}

// A click on the soft-key bar presses its button as the soft key does, and the foreground
// stays with the parent: the bar is part of the screen, not another application.
TEST_F(GuiX11Test, AClickOnTheBarPressesItsButtonWithoutTakingTheForeground) {
  ASSERT_NE(client_, nullptr);
  ::Window w = window();
  ASSERT_NE(w, 0u);
  int before = gCommands[0].load(), deactivated = gDeactivations.load();
  int y = wce::screenHeight() - GetSystemMetrics(SM_CYMENU) / 2;
  click(w, wce::screenWidth() / 4, y);
  EXPECT_TRUE(eventually([&] { return gCommands[0].load() == before + 1; })) << "the left button's command";
  EXPECT_EQ(GetForegroundWindow(), gParent.load());
  EXPECT_EQ(gDeactivations.load(), deactivated) << "the parent was never deactivated";
}

// The focus leaving the device's X window for another X client's window is the device going
// to the background; the focus coming back brings it to the front again.
TEST_F(GuiX11Test, TheXWindowLosingTheFocusDeactivatesTheForegroundWindow) {
  ASSERT_NE(client_, nullptr);
  ::Window w = window();
  ASSERT_NE(w, 0u);
  XSetInputFocus(client_, w, RevertToParent, CurrentTime);
  XSync(client_, False);
  ASSERT_TRUE(eventually([] { return GetForegroundWindow() == gParent.load(); }));
  int deactivated = gDeactivations.load(), activated = gActivations.load();
  ::Window other = XCreateSimpleWindow(client_, DefaultRootWindow(client_), 300, 300, 50, 50, 0, 0, 0);
  XMapWindow(client_, other);
  XSync(client_, False);
  EXPECT_TRUE(eventually([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(client_, other, &a) && a.map_state == IsViewable;
  }));
  XSetInputFocus(client_, other, RevertToParent, CurrentTime);
  XSync(client_, False);
  EXPECT_TRUE(eventually([&] { return gDeactivations.load() == deactivated + 1; })) << "deactivated once";
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  XSetInputFocus(client_, w, RevertToParent, CurrentTime);
  XSync(client_, False);
  EXPECT_TRUE(eventually([&] { return gActivations.load() == activated + 1; })) << "activated again";
  EXPECT_EQ(GetForegroundWindow(), gParent.load());
  XDestroyWindow(client_, other);
  XSync(client_, False);
}

}  // namespace
