// The shell's services: the soft-key menu bar (buttons from a template, soft keys, the back
// key and its overrides, drop-down menus, taps), the message filter of the UI thread's
// loops, full-screen mode (which hides the task bar of taskbar.cpp) and the work area, shell
// dialogs, the send-back of hot keys to the focus window, tap-and-hold, and showing windows
// without activating them.
#include <algorithm>
#include <atomic>
#include <map>

#include "gui_internal.h"
#include "wce/kernel.h"
#include "wce/menu.h"
#include "wce/screen.h"
#include "window_internal.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

struct BarButton {
  int id;
  std::u16string text;
  BYTE state = TBSTATE_ENABLED;
  HMENU menu = nullptr;  // the drop-down, owned by the bar's menu
};

struct Bar {
  HWND parent = nullptr;
  std::vector<BarButton> buttons;
  HMENU menu = nullptr;  // the template's menu (owns the drop-downs)
  std::map<int, UINT> overrides;  // key -> SHMBOF value bits
  std::vector<int> pressedKeys;   // keys whose press the bar took
};

std::recursive_mutex gShellLock;
std::map<UINT, std::vector<MenuBarButton>> gBarTemplates;
std::map<HWND, Bar> gBars;
std::vector<HWND> gShownBars;  // shown bars, the last shown at the end
bool gTaskBarHidden = false;

using ShellGuard = std::lock_guard<std::recursive_mutex>;

// The soft-key bar's height: that of the platform's menu bar.
int barHeight() { return GetSystemMetrics(SM_CYMENU); }

Bar* barOf(HWND hwnd) {
  auto it = gBars.find(hwnd);
  return it == gBars.end() ? nullptr : &it->second;
}

void paintBar(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT box = clientArea(hwnd);
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  RECT line{box.left, box.top, box.right, box.top + 1};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  std::vector<BarButton> buttons;
  {
    ShellGuard g(gShellLock);
    if (Bar* b = barOf(hwnd)) buttons = b->buttons;
  }
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  int n = static_cast<int>(buttons.size());
  for (int i = 0; i < n; ++i) {
    const BarButton& b = buttons[static_cast<size_t>(i)];
    if (b.state & TBSTATE_HIDDEN) continue;
    RECT r{box.right * i / n, box.top + 1, box.right * (i + 1) / n, box.bottom};
    bool enabled = (b.state & TBSTATE_ENABLED) && !(b.state & TBSTATE_INDETERMINATE);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, b.text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  EndPaint(hwnd, &ps);
}

// Presses button i of a bar: a drop-down opens its menu above the bar, others send their id.
void pressButton(HWND hwnd, int index) {
  HWND parent;
  BarButton button;
  {
    ShellGuard g(gShellLock);
    Bar* b = barOf(hwnd);
    if (!b || index < 0 || index >= static_cast<int>(b->buttons.size())) return;
    button = b->buttons[static_cast<size_t>(index)];
    parent = b->parent;
  }
  if (!(button.state & TBSTATE_ENABLED) || (button.state & (TBSTATE_INDETERMINATE | TBSTATE_HIDDEN))) return;
  if (button.menu && IsMenu(button.menu)) {
    if (GetMenuItemCount(button.menu) <= 0) return;
    RECT bar{};
    GetWindowRect(hwnd, &bar);
    bool right = index > 0;
    int x = right ? bar.right : bar.left;
    bool any = false;
    UINT id = trackMenu(button.menu, TPM_BOTTOMALIGN | (right ? TPM_RIGHTALIGN : 0u), x, bar.top, parent, &any);
    if (any && IsWindow(parent)) SendMessageW(parent, WM_COMMAND, id, 0);
    return;
  }
  if (IsWindow(parent)) SendMessageW(parent, WM_COMMAND, static_cast<WPARAM>(button.id), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT barProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintBar(hwnd);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONUP: {
      int n;
      {
        ShellGuard g(gShellLock);
        Bar* b = barOf(hwnd);
        n = b ? static_cast<int>(b->buttons.size()) : 0;
      }
      RECT box = clientArea(hwnd);
      if (n > 0 && box.right > 0) pressButton(hwnd, GET_X_LPARAM(lParam) * n / box.right);
      return 0;
    }
    case SHCMBM_GETSUBMENU: {
      ShellGuard g(gShellLock);
      Bar* b = barOf(hwnd);
      if (!b) return 0;
      for (const BarButton& bb : b->buttons) {
        if (bb.id == static_cast<int>(lParam)) return reinterpret_cast<LRESULT>(bb.menu);
      }
      return 0;
    }
    case SHCMBM_GETMENU: {
      ShellGuard g(gShellLock);
      Bar* b = barOf(hwnd);
      return b ? reinterpret_cast<LRESULT>(b->menu) : 0;
    }
    case SHCMBM_OVERRIDEKEY: {
      ShellGuard g(gShellLock);
      Bar* b = barOf(hwnd);
      if (!b) return FALSE;
      UINT mask = LOWORD(static_cast<uintptr_t>(lParam)), value = HIWORD(static_cast<uintptr_t>(lParam));
      UINT& bits = b->overrides[static_cast<int>(wParam & 0xFF)];
      bits = (bits & ~mask) | (value & mask);
      return TRUE;
    }
    case TB_BUTTONCOUNT: {
      ShellGuard g(gShellLock);
      Bar* b = barOf(hwnd);
      return b ? static_cast<LRESULT>(b->buttons.size()) : 0;
    }
    case TB_ENABLEBUTTON:
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW: {
      bool repaint = false;
      LRESULT result = -1;
      {
        ShellGuard g(gShellLock);
        Bar* b = barOf(hwnd);
        if (!b) return -1;
        auto it = std::find_if(b->buttons.begin(), b->buttons.end(), [&](const BarButton& bb) { return bb.id == static_cast<int>(wParam); });
        if (it == b->buttons.end()) return message == TB_ENABLEBUTTON ? FALSE : -1;
        if (message == TB_ENABLEBUTTON) {
          it->state = static_cast<BYTE>(LOWORD(static_cast<uintptr_t>(lParam)) ? (it->state | TBSTATE_ENABLED) : (it->state & ~TBSTATE_ENABLED));
          repaint = true;
          result = TRUE;
        } else {
          auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
          if (!info) return -1;
          result = it - b->buttons.begin();
          if (message == TB_GETBUTTONINFOW) {
            if (info->dwMask & TBIF_STATE) info->fsState = it->state;
            if (info->dwMask & TBIF_COMMAND) info->idCommand = it->id;
            if (info->dwMask & TBIF_STYLE) info->fsStyle = static_cast<BYTE>(TBSTYLE_AUTOSIZE | (it->menu ? TBSTYLE_DROPDOWN : 0));
            if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
              int n = std::min(static_cast<int>(it->text.size()), info->cchText - 1);
              std::copy(it->text.begin(), it->text.begin() + n, info->pszText);
              info->pszText[n] = 0;
            }
          } else {
            if (info->dwMask & TBIF_STATE) it->state = info->fsState;
            if (info->dwMask & TBIF_TEXT) it->text = info->pszText ? std::u16string(info->pszText) : std::u16string();
            if (info->dwMask & TBIF_COMMAND) it->id = info->idCommand;
            repaint = true;
            result = TRUE;
          }
        }
      }
      if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_NCDESTROY: {
      HMENU menu = nullptr;
      {
        ShellGuard g(gShellLock);
        if (Bar* b = barOf(hwnd)) menu = b->menu;
        gBars.erase(hwnd);
        gShownBars.erase(std::remove(gShownBars.begin(), gShownBars.end(), hwnd), gShownBars.end());
      }
      if (menu) DestroyMenu(menu);
      return DefGuiProcW(hwnd, message, wParam, lParam);
    }
    default: return DefGuiProcW(hwnd, message, wParam, lParam);
  }
}

// The soft-key and back-key handling of the shown bar; true when the key was taken.
bool barKey(const MSG* msg) {
  if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return false;
  int key = static_cast<int>(msg->wParam & 0xFF);
  if (key != VK_TSOFT1 && key != VK_TSOFT2 && key != VK_TBACK) return false;
  HWND bar = activeMenuBar();
  if (!bar) return false;
  UINT bits = 0;
  HWND parent;
  bool up = msg->message == WM_KEYUP;
  {
    ShellGuard g(gShellLock);
    Bar* b = barOf(bar);
    if (!b) return false;
    auto it = b->overrides.find(key);
    if (it != b->overrides.end()) bits = it->second;
    parent = b->parent;
    auto pressed = std::find(b->pressedKeys.begin(), b->pressedKeys.end(), key);
    if (up) {
      // A release belongs to whoever took the press.
      if (pressed == b->pressedKeys.end()) return false;
      b->pressedKeys.erase(pressed);
    }
  }
  bool notify = (bits & SHMBOF_NOTIFY) != 0;
  bool act = !(bits & SHMBOF_NODEFAULT) && key != VK_TBACK;
  if (!notify && !act) return false;
  if (!up) {
    ShellGuard g(gShellLock);
    if (Bar* b = barOf(bar)) b->pressedKeys.push_back(key);
  }
  if (notify && IsWindow(parent)) {
    SendMessageW(parent, WM_HOTKEY, static_cast<WPARAM>(key), MAKELPARAM(up ? int(MOD_KEYUP) : 0, key));
  }
  if (act && !up) pressButton(bar, key == VK_TSOFT1 ? 0 : 1);
  return true;
}

// The bar a press landed on and where, until the release (the release's own position is
// not used: it goes to the window that took the press, wherever the pointer is then).
HWND gPressedBar = nullptr;
POINT gPressedAt{0, 0};

// A tap on a shown bar, whichever window it reached (the bar itself where the screen hit-tests,
// else the foreground window); true when taken.
bool barPointer(const MSG* msg) {
  if (msg->message == WM_MOUSEMOVE) return gPressedBar != nullptr;
  if (msg->message == WM_LBUTTONUP) {
    HWND bar = gPressedBar;
    if (!bar) return false;
    gPressedBar = nullptr;
    if (IsWindow(bar)) SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(gPressedAt.x, gPressedAt.y));
    return true;
  }
  if (msg->message != WM_LBUTTONDOWN) return false;
  POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  if (!ClientToScreen(msg->hwnd, &p)) return false;
  std::vector<HWND> shown;
  {
    ShellGuard g(gShellLock);
    shown = gShownBars;
  }
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    RECT r{};
    if (!GetWindowRect(*it, &r) || p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
    gPressedBar = *it;
    gPressedAt = POINT{p.x - r.left, p.y - r.top};
    return true;
  }
  return false;
}

// True while the pointer stays down near a point; false once released or moved away.
// A message that ends the hold stays queued.
bool stillHeld(const POINT& down, HWND client) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE)) {
    if (msg.message == WM_LBUTTONUP) return false;
    if (msg.message == WM_MOUSEMOVE) {
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(msg.hwnd, &p);
      POINT d = down;
      ClientToScreen(client, &d);
      if (std::abs(p.x - d.x) > 5 || std::abs(p.y - d.y) > 5) return false;
      PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
      continue;
    }
    if (msg.message == WM_LBUTTONDOWN) {
      PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
      continue;
    }
    break;
  }
  return true;
}

}  // namespace

}  // namespace detail

void showWithoutActivation(HWND hwnd, bool show) {
  auto w = wce::detail::findWindow(hwnd);
  if (!w || w->remote) return;
  if (w->parent) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  std::u16string title;
  RECT rect;
  {
    std::lock_guard<std::mutex> lock(wce::detail::windowLock());
    w->visible = show;
    w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    title = w->title;
    rect = w->rect;
  }
  screen().windowChanged(hwnd, title, rect, show);
  {
    detail::ShellGuard g(detail::gShellLock);
    auto& list = detail::gShownBars;
    bool isBar = detail::gBars.count(hwnd) != 0;
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    if (show && isBar) list.push_back(hwnd);
  }
  if (show) {
    screen().raised(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  } else {
    // What the window covered is painted again.
    for (auto& top : wce::detail::topLevelWindows()) {
      if (top->handle == hwnd) continue;
      InvalidateRect(top->handle, nullptr, TRUE);
      EnumChildWindows(top->handle, [](HWND c, LPARAM) { InvalidateRect(c, nullptr, TRUE); return TRUE; }, 0);
    }
  }
}

HWND activeMenuBar() {
  detail::ShellGuard g(detail::gShellLock);
  for (auto it = detail::gShownBars.rbegin(); it != detail::gShownBars.rend(); ++it) {
    if (IsWindow(*it) && IsWindowVisible(*it)) return *it;
  }
  return nullptr;
}

bool taskBarShown() {
  detail::ShellGuard g(detail::gShellLock);
  return !detail::gTaskBarHidden;
}

void registerMenuBarTemplate(UINT id, const std::vector<MenuBarButton>& buttons) {
  detail::ShellGuard g(detail::gShellLock);
  detail::gBarTemplates[id] = buttons;
}

}  // namespace gui
}  // namespace wce

using namespace wce::gui;
using namespace wce::gui::detail;

namespace {
std::atomic<BOOL (*)(const MSG*)> gModalKeyFilter{nullptr};
}  // namespace

void SetModalKeyFilter(BOOL (*filter)(const MSG* msg)) { gModalKeyFilter.store(filter); }

BOOL FilterModalKey(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)) return FALSE;
  BOOL (*filter)(const MSG*) = gModalKeyFilter.load();
  return filter && filter(msg) ? TRUE : FALSE;
}

BOOL PreTranslateGuiMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (FilterModalKey(msg)) return TRUE;
  if (TranslateHotKey(msg)) return TRUE;
  if (barKey(msg)) return TRUE;
  return barPointer(msg) ? TRUE : FALSE;
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (!info || !IsWindow(info->hwndParent)) return FALSE;
  std::vector<MenuBarButton> buttons;
  if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
    ShellGuard g(gShellLock);
    auto it = gBarTemplates.find(info->nToolBarId);
    if (it == gBarTemplates.end()) return FALSE;
    buttons = it->second;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = barProc;
  wc.lpszClassName = u"menu_worker";
  RegisterClassW(&wc);
  int w = wce::screenWidth(), h = wce::screenHeight();
  int height = barHeight();
  HWND bar = CreateWindowExW(0, u"menu_worker", u"", WS_POPUP, 0, h - height, w, height, nullptr, nullptr, nullptr, nullptr);
  if (!bar) return FALSE;
  Bar b;
  b.parent = info->hwndParent;
  for (const MenuBarButton& mb : buttons) {
    BarButton bb;
    bb.id = mb.idCommand;
    bb.text = mb.text;
    if (mb.menuId) {
      HMENU loaded = LoadMenuW(nullptr, mb.menuId);
      if (loaded) {
        if (!b.menu) b.menu = loaded;
        else {
          // Further templates hang off the bar's first menu so that it owns them.
          AppendMenuW(b.menu, MF_POPUP, reinterpret_cast<UINT_PTR>(loaded), u"");
        }
        bb.menu = GetSubMenu(loaded, mb.subMenu);
      }
    }
    b.buttons.push_back(bb);
  }
  {
    ShellGuard g(gShellLock);
    gBars[bar] = b;
  }
  info->hwndMB = bar;
  if (!(info->dwFlags & SHCMBF_HIDDEN)) showWithoutActivation(bar, true);
  return TRUE;
}

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  {
    ShellGuard g(gShellLock);
    if (state & SHFS_HIDETASKBAR) gTaskBarHidden = true;
    if (state & SHFS_SHOWTASKBAR) gTaskBarHidden = false;
  }
  refreshTaskBar();
  return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* out, UINT) {
  if (action != SPI_GETWORKAREA || !out) return FALSE;
  int top = taskBarShown() ? systemMetric(SM_CYCAPTION) : 0;
  *static_cast<RECT*>(out) = RECT{0, top, wce::screenWidth(), wce::screenHeight()};
  return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
  if (!info || !IsWindow(info->hDlg)) return FALSE;
  if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
  if (info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    if (!(info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR)) work.bottom -= barHeight();
    MoveWindow(info->hDlg, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
  }
  return TRUE;
}

void SHSendBackToFocusWindow(UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_HOTKEY) return;
  HWND focus = GetFocus();
  if (!focus) return;
  int key = HIWORD(static_cast<uintptr_t>(lParam));
  bool up = (LOWORD(static_cast<uintptr_t>(lParam)) & MOD_KEYUP) != 0;
  // Sent, not posted: a key message in the queue would be taken for the hot key again by the
  // message loop, handed back again, and so on without end.
  if (up) {
    SendMessageW(focus, WM_KEYUP, static_cast<WPARAM>(key), static_cast<LPARAM>(0xC0000001u));
    return;
  }
  SendMessageW(focus, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
  if (key == VK_TBACK) SendMessageW(focus, WM_CHAR, VK_BACK, 1);
}

DWORD SHRecognizeGesture(SHRGINFO* info) {
  if (!info || !IsWindow(info->hwndClient)) return 0;
  DWORD hold = (info->dwFlags & SHRG_LONGDELAY) ? 1000 : 500;
  DWORD start = GetTickCount();
  for (;;) {
    // A client destroyed meanwhile (by a message served below) ends the wait.
    if (!IsWindow(info->hwndClient) || !stillHeld(info->ptDown, info->hwndClient)) return 0;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= hold) break;
    // Serve messages sent from other threads while waiting, without taking posted ones.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
    Sleep(std::min<DWORD>(10, hold - elapsed));
  }
  if (info->dwFlags & SHRG_NOTIFYPARENT) {
    NMHDR h{info->hwndClient, static_cast<UINT_PTR>(GetDlgCtrlID(info->hwndClient)), GN_CONTEXTMENU};
    if (HWND parent = GetParent(info->hwndClient)) SendMessageW(parent, WM_NOTIFY, h.idFrom, reinterpret_cast<LPARAM>(&h));
  }
  return GN_CONTEXTMENU;
}
