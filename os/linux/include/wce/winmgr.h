// Window manager additions of the GUI layer over the window core: the window tree with
// z-order, styles and window longs, control ids, enabling, point mapping, tab order, the
// vertical scroll bar, scrolling of child windows, system metrics, hot keys, notification
// reflection, the message beep, and the default procedure of GUI windows.
//
// The tree: a child window is known to the tree from its WM_CREATE when its procedure is one
// of this layer's (controls, dialogs, menu bars) or calls DefGuiProcW, else from the first
// call of this layer that names it (wce::gui::trackWindow places it at once). Siblings are
// kept in z-order, the first created on top, which is also the tab order. Child windows
// are always clipped out of their parent's painting and siblings below them.
#pragma once

#include "wce/gdi.h"

// --- messages ---
enum : UINT {
  WM_ENABLE = 0x000A,
  WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E,
  WM_SHOWWINDOW = 0x0018,
  WM_CANCELMODE = 0x001F,
  WM_NEXTDLGCTL = 0x0028,
  WM_DRAWITEM = 0x002B,
  WM_MEASUREITEM = 0x002C,
  WM_SETFONT = 0x0030,
  WM_GETFONT = 0x0031,
  WM_NOTIFY = 0x004E,
  WM_CONTEXTMENU = 0x007B,
  WM_GETDLGCODE = 0x0087,
  WM_INITDIALOG = 0x0110,
  WM_HSCROLL = 0x0114,
  WM_VSCROLL = 0x0115,
  WM_INITMENUPOPUP = 0x0117,
  WM_ENTERIDLE = 0x0121,
  WM_CTLCOLOREDIT = 0x0133,
  WM_CTLCOLORLISTBOX = 0x0134,
  WM_CTLCOLORBTN = 0x0135,
  WM_CTLCOLORDLG = 0x0136,
  WM_CTLCOLORSTATIC = 0x0138,
  // Reflected notifications: a parent sends OCM_BASE + message back to the control.
  OCM_BASE = 0x2000,
  OCM_COMMAND = OCM_BASE + 0x0111,
  OCM_NOTIFY = OCM_BASE + 0x004E,
  OCM_DRAWITEM = OCM_BASE + 0x002B,
  OCM_MEASUREITEM = OCM_BASE + 0x002C,
};
enum : int { VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_DELETE = 0x2E };

// --- styles ---
enum : DWORD {
  WS_TABSTOP = 0x00010000,
  WS_GROUP = 0x00020000,
  WS_HSCROLL = 0x00100000,
  WS_VSCROLL = 0x00200000,
  WS_BORDER = 0x00800000,
  WS_DISABLED = 0x08000000,
  WS_CLIPSIBLINGS = 0x04000000,
  WS_CLIPCHILDREN = 0x02000000,
  WS_EX_CLIENTEDGE = 0x00000200,
};
// Every window index of the platform: GWL_STYLE and GWL_WNDPROC change the window itself,
// GWL_USERDATA is the window core's value, indexes 0 and up are the window's extra values
// (DWL_MSGRESULT and DWL_USER of dialogs); 0 for a bad window or index.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);

// --- tree ---
enum : UINT { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5 };
// A relative of the window in z-order (GW_CHILD: the topmost child).
HWND GetWindow(HWND hwnd, UINT relation);
// The child with the control id, or null.
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
// Disables or enables a window (WM_ENABLE); TRUE when it was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// (EnumChildWindows is the window core's; the tree gives it the z-order.)
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
enum : UINT {
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010,
  SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080,
};
// Moves, sizes (negative sizes count as 0), restacks, shows or hides a window; the parent
// repaints what it uncovered. A top-level window shown with SWP_NOACTIVATE, or hidden, keeps
// the foreground window as it is.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags);
// Point mapping between client and screen coordinates.
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The next (or previous) visible, enabled WS_TABSTOP child of `dialog` after `control` in
// tab order, wrapping at the ends; `control` itself when it is the only one; null when none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// --- scroll bar ---
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2 };
enum : UINT {
  SB_LINEUP = 0,
  SB_LINEDOWN = 1,
  SB_PAGEUP = 2,
  SB_PAGEDOWN = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_BOTTOM = 7,
  SB_ENDSCROLL = 8,
};
enum : UINT { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17 };
struct SCROLLINFO {
  UINT cbSize, fMask;
  int nMin, nMax;
  UINT nPage;
  int nPos, nTrackPos;
};
// The window's vertical bar is shown while its range is not empty and its style has
// WS_VSCROLL; it takes SM_CXVSCROLL pixels at the right of the client area. Tapping it
// above or below the thumb sends WM_VSCROLL (SB_PAGEUP, SB_PAGEDOWN) to the window; dragging
// the thumb sends SB_THUMBTRACK with each new position in the high word (SIF_TRACKPOS reads
// it), then SB_THUMBPOSITION and SB_ENDSCROLL at the drop; the window sets the position
// itself. The pointer messages reach DefGuiProcW. Returns the new position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
enum : UINT { SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004 };
// Scrolls the client area: with SW_SCROLLCHILDREN every child moves by (dx, dy); with
// SW_INVALIDATE the window and its children are repainted.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect, UINT flags);

// --- hot keys ---
// (RegisterHotKey is the window core's: keys from the screen reach the hot key's window as
// posted WM_HOTKEY without any filter in the loops.)
// The loop filter for key messages that did not come from the screen (posted by a program):
// a key message of a registered key becomes WM_HOTKEY to its window (sent); TRUE when the
// message was taken. PreTranslateGuiMessage calls it.
BOOL TranslateHotKey(const MSG* msg);
// The GUI layer's filter for every message loop of the UI thread, called before
// IsDialogMessageW, TranslateMessage and DispatchMessageW: hot keys (TranslateHotKey), the
// soft keys and the back key for the shown menu bar, and taps on the menu bar (which is not
// the foreground window, so the pointer reaches it only through this filter). TRUE when
// the message was taken.
BOOL PreTranslateGuiMessage(const MSG* msg);
// Installs the filter for keys that must reach their handler whatever the UI thread shows (the
// exit key): every message loop of the GUI layer, the modal ones of popup menus and dialogs
// included, offers each key message to it first; TRUE when it took the message. Null removes it.
void SetModalKeyFilter(BOOL (*filter)(const MSG* msg));
// Offers a key message to the installed modal key filter; TRUE when it took it.
BOOL FilterModalKey(const MSG* msg);

// --- other ---
enum : UINT { MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30 };
// Plays the system sound (counted; tests read wce::gui::beepCount()).
BOOL MessageBeep(UINT type);
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
// Sends a control's notification (WM_NOTIFY, WM_COMMAND with the control's window in lParam,
// WM_DRAWITEM, WM_MEASUREITEM) back to the control as OCM_BASE + message. TRUE when it was
// one; *result gets the control's answer.
BOOL ReflectNotification(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The default procedure of GUI windows: tracks the window in the tree, erases the
// background with COLOR_WINDOW, keeps WM_SETFONT's font, answers WM_GETTEXT, WM_SETTEXT and
// WM_GETTEXTLENGTH from the title, gives controls the window colours (WM_CTLCOLOR*),
// handles taps on the vertical scroll bar, paints (validates) on WM_PAINT and otherwise
// calls DefWindowProcW.
LRESULT DefGuiProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace wce {
namespace gui {
// Adds a window (and its ancestors) to the tree if it is not there yet.
void trackWindow(HWND hwnd);
// Records a control id (windows created by this layer's classes get theirs at WM_CREATE).
void setControlId(HWND hwnd, int id);
// A system metric of the screen and the controls (SM_CXSCREEN and SM_CYSCREEN included).
int systemMetric(int index);
// The window's client area less its vertical scroll bar when shown.
RECT clientArea(HWND hwnd);
// Number of MessageBeep calls so far.
int beepCount();
// The font a window was given with WM_SETFONT (null: none).
HFONT windowFont(HWND hwnd);
void setWindowFont(HWND hwnd, HFONT font);
// Dispatches every message the calling thread has waiting (sent, posted, paint and due
// timers) until none is left or `limit` messages were handled; returns the count.
int pumpUntilIdle(int limit = 10000);
}  // namespace gui
}  // namespace wce
