// The shell's task bar on the headless screen: the band across the top shows the foreground
// window's caption, follows caption and foreground changes, gives way to full-screen windows
// and to windows over it, and stays out of the foreground, the window lists and the work area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui_test_util.h"
#include "wce/menu.h"
#include "wce/screen.h"

using guitest::pump;

namespace {

// All six green bits set and no red or blue: 63 << 5 is 0x07E0, the value rgb565 gives for the
// RGB(0, 255, 0) that greenProc fills with.
constexpr uint16_t kGreen = 0x07E0;  // what the test windows paint themselves with

// RGB565 of a colour.
uint16_t rgb565(COLORREF c) {
  // Red and blue keep their top five bits and green its top six, so different COLORREFs can give
  // one value. The pixels compared with it must have been narrowed in the same way.
  return static_cast<uint16_t>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}

// A top-level window that paints itself all green.
LRESULT greenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Erasing is answered as done, so the green comes from WM_PAINT alone. A window therefore shows
  // green once its paint message has been dispatched, which is why the tests pump before they
  // count green pixels.
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
      FillRect(dc, &ps.rcPaint, green);
      DeleteObject(green);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefGuiProcW(hwnd, message, wParam, lParam);
  }
}

// Gives each test a fresh set of windows, a visible band and the band's size and two colours. The
// tests then compare the screen's pixels with these values or with an earlier reading of the same
// band.
class TaskBar : public ::testing::Test {
 protected:
  void SetUp() override {
    wce::resetWindowsForTest();
    // The band may be hidden when a test begins, so it is switched on before anything is measured.
    SHFullScreen(nullptr, SHFS_SHOWTASKBAR);
    WNDCLASSW wc{};
    wc.lpfnWndProc = greenProc;
    wc.lpszClassName = u"TaskBarTestGreen";
    RegisterClassW(&wc);
    width = wce::screenWidth();
    band = GetSystemMetrics(SM_CYCAPTION);
    // The expected colours come from the system colours, so the tests hold for whatever colours
    // the system is set to.
    back = rgb565(GetSysColor(COLOR_HIGHLIGHT));
    ink = rgb565(GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  void TearDown() override {
    SHFullScreen(nullptr, SHFS_SHOWTASKBAR);
    // The turn is undone here too, since a failed ASSERT in the turning test leaves before its own
    // turn back, and the next SetUp would read the turned width.
    wce::injectOrientation(0);
    wce::resetWindowsForTest();
  }
  // A shown top-level window in the work area (below the band), painted.
  HWND workAreaWindow(const char16_t* caption) {
    // The rectangle is asked for on each call, so the window starts below the band and leaves the
    // band's pixels uncovered.
    RECT work{};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    HWND w = CreateWindowW(u"TaskBarTestGreen", caption, WS_VISIBLE, work.left, work.top, work.right - work.left,
                           work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
    pump();
    return w;
  }
  // The band's pixels as the screen shows them, rows top first.
  std::vector<uint16_t> bandPixels() {
    // The result is row by row, width * band values, so the pixel at x, y is at y * width + x.
    // Tests that look for positions rely on this.
    std::vector<uint16_t> out;
    for (int y = 0; y < band; ++y) {
      for (int x = 0; x < width; ++x) out.push_back(wce::headless::pixel(x, y));
    }
    return out;
  }
  // How many band pixels have the colour.
  int count(const std::vector<uint16_t>& pixels, uint16_t colour) {
    int n = 0;
    for (uint16_t p : pixels) n += p == colour;
    return n;
  }
  // The width is the one read in SetUp. It does not follow a turn of the screen made during the
  // test.
  int width = 0, band = 0;
  uint16_t back = 0, ink = 0;
};

TEST_F(TaskBar, TheBandShowsTheForegroundCaptionInCaptionColours) {
  struct Case {
    const char16_t* caption;
    bool text;
  } cases[] = {{u"Alpha", true}, {u"Wj", true}, {u"Java", true}, {u"", false}};
  // Holds the bands of the captions already tried, so that each new one can be compared with them
  // all.
  std::vector<std::vector<uint16_t>> seen;
  for (const Case& c : cases) {
    HWND w = workAreaWindow(c.caption);
    ASSERT_EQ(GetForegroundWindow(), w);
    std::vector<uint16_t> px = bandPixels();
    // The sum equals the pixel count only if no third or blended colour occurs. If both colours
    // were the same value, each pixel would count twice and the check would fail.
    EXPECT_EQ(count(px, back) + count(px, ink), static_cast<int>(px.size()))
        << "only the caption colours in the band";
    if (c.text) EXPECT_GT(count(px, ink), 10) << "caption text is drawn";
    else EXPECT_EQ(count(px, ink), 0) << "an empty caption draws no text";
    // Left-aligned with a small margin, and kept off the right margin.
    for (int y = 0; y < band; ++y) {
      for (int x = 0; x < 2; ++x) EXPECT_EQ(px[y * width + x], back) << "left margin at " << x << "," << y;
      for (int x = width - 2; x < width; ++x) EXPECT_EQ(px[y * width + x], back) << "right margin at " << x << "," << y;
    }
    for (const auto& other : seen) EXPECT_NE(px, other) << "every caption draws its own band";
    seen.push_back(px);
    // Destroyed before the next round, so the next caption is tested with its window alone on the
    // screen.
    DestroyWindow(w);
    pump();
  }
}

TEST_F(TaskBar, TheCaptionIsLeftAlignedAndCentredInHeight) {
  workAreaWindow(u"Hello");
  std::vector<uint16_t> px = bandPixels();
  // The bounds start beyond the opposite edges, so the first ink pixel sets all four. Without any
  // ink bottom stays at -1, which the ASSERT below catches before the other bounds are used.
  int top = band, bottom = -1, left = width, right = -1;
  for (int y = 0; y < band; ++y) {
    for (int x = 0; x < width; ++x) {
      if (px[y * width + x] != ink) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(bottom, 0) << "text drawn";
  EXPECT_GE(left, 2);
  EXPECT_LE(left, 10) << "starts a few pixels from the left";
  EXPECT_LT(right, width / 2) << "a short caption stays at the left";
  // The rows counted are those free of ink, not the font's line box. In a band of 26 rows, ink in
  // rows 6 to 18 leaves 6 above and 7 below, a difference of 1; up to 6 is accepted.
  int above = top, below = band - 1 - bottom;
  EXPECT_LE(std::abs(above - below), 6) << "text between rows " << top << " and " << bottom;
}

TEST_F(TaskBar, ALongCaptionIsCutAtTheBandsWidth) {
  std::u16string longCaption;
  // Forty times eight characters gives 320, meant to be far wider than the band.
  for (int i = 0; i < 40; ++i) longCaption += u"Caption ";
  workAreaWindow(longCaption.c_str());
  std::vector<uint16_t> px = bandPixels();
  int right = -1;
  for (int y = 0; y < band; ++y) {
    for (int x = 0; x < width; ++x) {
      if (px[y * width + x] == ink) right = std::max(right, x);
    }
  }
  // Together the two checks put the last ink column between width - 29 and width - 3: the text
  // fills the row, yet the two margin columns stay clear.
  EXPECT_GT(right, width - 30) << "the text runs up to the right margin";
  EXPECT_LT(right, width - 2) << "and stops before it";
}

TEST_F(TaskBar, ACaptionChangeOrANewForegroundWindowRedrawsTheBand) {
  HWND a = workAreaWindow(u"First");
  std::vector<uint16_t> first = bandPixels();
  ASSERT_GT(count(first, ink), 0);
  SetWindowTextW(a, u"Second");
  // Read without a pump in between: the new caption must be on the screen when SetWindowTextW
  // returns.
  std::vector<uint16_t> second = bandPixels();
  EXPECT_NE(second, first) << "SetWindowTextW on the foreground window";
  SetWindowTextW(a, u"First");
  EXPECT_EQ(bandPixels(), first) << "the same caption draws the same band";

  // The second window has the caption the first one had earlier, so the band must equal the
  // earlier reading pixel for pixel, whichever window supplies the text.
  HWND b = workAreaWindow(u"Second");
  EXPECT_EQ(GetForegroundWindow(), b);
  EXPECT_EQ(bandPixels(), second) << "the new foreground window's caption";
  SetWindowTextW(a, u"Background");
  EXPECT_EQ(bandPixels(), second) << "a window behind does not show its caption";
  // The caption set while the window was behind appears now, so the band must differ from both
  // earlier readings.
  SetForegroundWindow(a);
  std::vector<uint16_t> background = bandPixels();
  EXPECT_NE(background, second);
  EXPECT_NE(background, first);
  // Destroying the foreground window does not promote the one behind it: the band stays empty
  // until b is brought forward explicitly.
  DestroyWindow(a);
  pump();
  EXPECT_EQ(count(bandPixels(), ink), 0) << "no foreground window, no caption";
  SetForegroundWindow(b);
  EXPECT_EQ(bandPixels(), second);
}

TEST_F(TaskBar, WhileAnotherApplicationHasTheScreenNoCaptionIsShown) {
  workAreaWindow(u"Mine");
  std::vector<uint16_t> mine = bandPixels();
  ASSERT_GT(count(mine, ink), 0);
  // Takes the activation away as if another application had come to the front. The window lives
  // on, and the same band must return without a new caption being set.
  wce::injectActivation(false);
  pump();
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(count(bandPixels(), ink), 0) << "the caption of a window that lost the screen";
  wce::injectActivation(true);
  pump();
  EXPECT_EQ(bandPixels(), mine) << "given back, its caption shows again";
}

TEST_F(TaskBar, FullScreenHidesTheBandAndShowingItDrawsItAgain) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.top, band) << "the work area starts below the band";
  HWND w = workAreaWindow(u"Game");
  std::vector<uint16_t> shown = bandPixels();
  ASSERT_GT(count(shown, ink), 0);

  // Hiding the band does not move the window, which still starts below it. The freed rows
  // therefore read 0 until MoveWindow stretches the window over them.
  SHFullScreen(w, SHFS_HIDETASKBAR);
  EXPECT_EQ(count(bandPixels(), 0), width * band) << "hidden: nothing drawn there until the window takes the band";
  MoveWindow(w, 0, 0, width, wce::screenHeight(), TRUE);
  pump();
  EXPECT_EQ(count(bandPixels(), kGreen), width * band) << "the full-screen window's own pixels";
  SetWindowTextW(w, u"Other");
  EXPECT_EQ(count(bandPixels(), kGreen), width * band) << "a caption change while hidden draws nothing";

  SHFullScreen(w, SHFS_SHOWTASKBAR);
  // The window goes back below the band, as it would otherwise go on covering it.
  MoveWindow(w, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
  pump();
  // The caption was changed while the band was hidden, so it is restored before the band is
  // compared with the first reading.
  SetWindowTextW(w, u"Game");
  EXPECT_EQ(bandPixels(), shown) << "shown again with the caption";
  RECT after{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &after, 0);
  EXPECT_EQ(after.top, work.top);
  EXPECT_EQ(after.bottom, work.bottom);
}

TEST_F(TaskBar, AWindowOverTheBandCoversItAndUncoversItWhenGone) {
  HWND w = workAreaWindow(u"Form");
  std::vector<uint16_t> shown = bandPixels();
  // A popup over the top of the screen, shown without taking the foreground.
  HWND popup = CreateWindowW(u"TaskBarTestGreen", u"popup", WS_POPUP, 0, 0, width, band + 10, nullptr, nullptr, nullptr,
                             nullptr);
  // The popup was created without WS_VISIBLE, and activating it would change the foreground
  // caption. Shown this way it covers the band while w stays in the foreground, so the band can
  // return unchanged.
  wce::gui::showWithoutActivation(popup, true);
  pump();
  EXPECT_EQ(GetForegroundWindow(), w);
  EXPECT_EQ(count(bandPixels(), kGreen), width * band) << "the window over the band covers it";
  wce::gui::showWithoutActivation(popup, false);
  // No pump comes before this reading, so the call that hides the popup must itself bring the band
  // back. The same holds for DestroyWindow below.
  EXPECT_EQ(bandPixels(), shown) << "hidden: the band shows again";
  wce::gui::showWithoutActivation(popup, true);
  pump();
  DestroyWindow(popup);
  EXPECT_EQ(bandPixels(), shown) << "destroyed: the band shows again";
}

TEST_F(TaskBar, TheBandIsNoWindowAndMovesNothing) {
  HWND w = workAreaWindow(u"Only");
  RECT before{};
  GetWindowRect(w, &before);
  std::vector<uint16_t> px = bandPixels();
  ASSERT_GT(count(px, ink), 0);
  EXPECT_EQ(wce::headless::shownTitles(), std::vector<std::u16string>{u"Only"}) << "the band is in no window list";
  EXPECT_EQ(GetForegroundWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  // One live window, the test's own: a band built as a window would make it two.
  EXPECT_EQ(wce::liveWindowCount(), 1);
  RECT after{};
  GetWindowRect(w, &after);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.bottom, before.bottom);
}

TEST_F(TaskBar, TheBandFollowsTheScreenWidthWhenTurned) {
  // A window narrower than the screen: the turn resizes no window, the band follows anyway.
  HWND w = CreateWindowW(u"TaskBarTestGreen", u"Turn", WS_VISIBLE, 0, band, 100, 100, nullptr, nullptr, nullptr, nullptr);
  pump();
  ASSERT_EQ(GetForegroundWindow(), w);
  ASSERT_TRUE(wce::injectOrientation(90));
  pump();
  int turned = wce::screenWidth();
  // The turned screen must be wider for the next check to mean anything: the pixel at turned - 1
  // then lies beyond the old band's right edge, so a band left at its old width would fail.
  ASSERT_GT(turned, width);
  EXPECT_EQ(wce::headless::pixel(turned - 1, 0), back) << "the band reaches the new right edge";
  ASSERT_TRUE(wce::injectOrientation(0));
  pump();
  EXPECT_EQ(wce::headless::pixel(width - 1, 0), back);
}

}  // namespace
