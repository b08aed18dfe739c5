// Helpers of the GUI tests (see gui_test_util.h).
#include "gui_test_util.h"

#include <cstdlib>

#include "wce/commctrl.h"
#include "wce/screen.h"

namespace guitest {
namespace {

// Chooses the headless screen before any window exists.
struct HeadlessScreen {
  // Runs as gHeadless is constructed, during static initialisation; the final 1 in each call
  // replaces a value already set in the environment.
  HeadlessScreen() {
    setenv("ZELK_SCREEN", "headless", 1);
    setenv("ZELK_SCREEN_SIZE", "240x320", 1);
  }
} gHeadless;

std::vector<Seen> gSeen;

// White and black are tested first, so a letter listed for either is never used; among the listed
// colours the first match wins.
char charOf(COLORREF c, const std::vector<std::pair<COLORREF, char>>& more) {
  if (c == RGB(255, 255, 255)) return '.';
  if (c == RGB(0, 0, 0)) return '#';
  for (auto& [colour, ch] : more) {
    // A 16-bit surface drops the low bits of each channel, so the listed colour takes the same
    // round trip before comparing; callers can pass full 8-bit colours.
    if (wce::gui::fromRgb565(wce::gui::toRgb565(colour)) == c) return ch;
  }
  return '?';
}

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The high word of wParam is the notification: 0x03000002 is recorded with code 0x0300, from
      // control 2.
      gSeen.push_back(Seen{hwnd, message, wParam, lParam, HIWORD(wParam)});
      return 0;
    case WM_NOTIFY:
      // The code is copied out now because lParam is kept as a bare pointer, which may be stale
      // once the sender returns.
      gSeen.push_back(Seen{hwnd, message, wParam, lParam, reinterpret_cast<NMHDR*>(lParam)->code});
      return 0;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
      return TRUE;
    case WM_HOTKEY:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_DRAWITEM:
    case WM_ACTIVATE:
    case WM_INITMENUPOPUP:
    case WM_VSCROLL:
      // Recorded, then passed on by the break, so default handling still happens.
      gSeen.push_back(Seen{hwnd, message, wParam, lParam, 0});
      break;
    default:
      break;
  }
  return DefGuiProcW(hwnd, message, wParam, lParam);
}

}  // namespace

Canvas::Canvas(int w, int h) : width(w), height(h) {
  BITMAPINFO bi{};
  // The negative height makes the bitmap top-down: bits starts at the top row.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  void* p = nullptr;
  dc = CreateCompatibleDC(nullptr);
  bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  bits = static_cast<uint16_t*>(p);
  old = SelectObject(dc, bitmap);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

Canvas::~Canvas() {
  // The bitmap must leave the DC before it can be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

std::string picture(HDC dc, const RECT& r, const std::vector<std::pair<COLORREF, char>>& more) {
  std::string out;
  for (int y = r.top; y < r.bottom; ++y) {
    // Right and bottom are exclusive: a white 3 by 2 rectangle gives "...\n...\n".
    for (int x = r.left; x < r.right; ++x) out += charOf(GetPixel(dc, x, y), more);
    out += '\n';
  }
  return out;
}

std::string surfacePicture(HWND top, const RECT& r, const std::vector<std::pair<COLORREF, char>>& more) {
  wce::Surface s = wce::windowSurface(top);
  std::string out;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      // Pixels past the surface get a colour RGB565 can't produce, so they show as '?'. The stride
      // counts pixels, not bytes.
      COLORREF c = (x < s.width && y < s.height) ? wce::gui::fromRgb565(s.pixels[y * s.stride + x]) : RGB(1, 2, 3);
      out += charOf(c, more);
    }
    out += '\n';
  }
  return out;
}

std::vector<Seen>& seen() { return gSeen; }
void clearSeen() { gSeen.clear(); }

LPCWSTR parentClass() {
  // Registered again after every reset of the window state (a taken name is refused).
  WNDCLASSW wc{};
  wc.lpfnWndProc = parentProc;
  wc.lpszClassName = u"GuiTestParent";
  RegisterClassW(&wc);
  return u"GuiTestParent";
}

HWND makeParent(int width, int height) {
  return CreateWindowExW(0, parentClass(), u"parent", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

void pump() { wce::gui::pumpUntilIdle(); }

// Returns copies in order of arrival, which outlast clearSeen, unlike references into seen().
std::vector<Seen> seenOf(UINT message) {
  std::vector<Seen> out;
  for (const Seen& s : gSeen) {
    if (s.message == message) out.push_back(s);
  }
  return out;
}

}  // namespace guitest
