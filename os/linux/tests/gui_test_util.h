// Helpers of the GUI tests: a headless screen for every test program, 16-bit memory DCs,
// pictures of pixels as text, and window classes that record their messages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "wce/gdi.h"
#include "wce/winmgr.h"

namespace guitest {

// A memory DC holding a white top-down 16-bit DIB section of the size.
struct Canvas {
  Canvas(int width, int height);
  ~Canvas();
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  uint16_t* bits;
  int width, height;
};

// The pixels of a rectangle of a DC as rows of characters: '.' white, '#' black, and the
// given letters for other colours ('?' for any colour not listed).
std::string picture(HDC dc, const RECT& r, const std::vector<std::pair<COLORREF, char>>& more = {});
// Rows of an RGB565 surface in the same form.
std::string surfacePicture(HWND top, const RECT& r, const std::vector<std::pair<COLORREF, char>>& more = {});

// One message a recording window saw.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT code;  // WM_NOTIFY code or WM_COMMAND notification
};
// The messages recorded so far (cleared by clearSeen).
std::vector<Seen>& seen();
void clearSeen();
// Registers (once) the class "GuiTestParent": records WM_COMMAND, WM_NOTIFY, WM_HOTKEY,
// WM_SETFOCUS, WM_KILLFOCUS, WM_DRAWITEM and WM_ACTIVATE, else DefGuiProcW.
LPCWSTR parentClass();
// A visible top-level parent window of the size at (0, 0).
HWND makeParent(int width, int height);
// Dispatches everything waiting on this thread.
void pump();
// The messages of one kind recorded so far.
std::vector<Seen> seenOf(UINT message);

}  // namespace guitest
