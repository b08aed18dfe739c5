// Dialogs written in code: the "Dialog" window class calling the dialog procedure, dialog
// units, keyboard navigation, and the modal loop that ends cleanly when the owner or the
// dialog goes away.
#include <algorithm>
#include <map>

#include "gui_internal.h"
#include "wce/dialog.h"
#include "wce/menu.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

struct Dialog {
  DLGPROC proc = nullptr;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
};

std::recursive_mutex gDialogLock;
std::map<HWND, Dialog> gDialogs;
std::map<UINT, DialogTemplate> gTemplates;
// The procedure and parameter of the dialog being created (WM_CREATE comes before the
// handle is known to the caller).
thread_local DLGPROC tCreatingProc = nullptr;

using DialogGuard = std::lock_guard<std::recursive_mutex>;

Dialog* dialogOf(HWND hwnd) {
  auto it = gDialogs.find(hwnd);
  return it == gDialogs.end() ? nullptr : &it->second;
}

LRESULT dialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = nullptr;
  {
    DialogGuard g(gDialogLock);
    if (message == WM_CREATE && tCreatingProc) {
      gDialogs[hwnd].proc = tCreatingProc;
      tCreatingProc = nullptr;
    }
    if (Dialog* d = dialogOf(hwnd)) proc = d->proc;
  }
  if (message == WM_CREATE) trackWindow(hwnd);
  if (proc && message != WM_CREATE) {
    INT_PTR handled = proc(hwnd, message, wParam, lParam);
    if (handled) {
      if (message == WM_INITDIALOG || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT ||
          message == WM_CTLCOLORDLG || message == WM_CTLCOLORBTN || message == WM_CTLCOLORLISTBOX) {
        return handled;
      }
      return GetWindowLongPtrW(hwnd, DWL_MSGRESULT);
    }
  }
  if (message == WM_NCDESTROY) {
    DialogGuard g(gDialogLock);
    if (Dialog* d = dialogOf(hwnd)) {
      if (d->modal) {
        d->ended = true;  // destroyed underneath its loop: the loop ends
        d->proc = nullptr;
      } else {
        gDialogs.erase(hwnd);
      }
    }
  }
  return DefDlgProcW(hwnd, message, wParam, lParam);
}

void registerClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = dialogWindowProc;
  wc.lpszClassName = u"Dialog";
  RegisterClassW(&wc);
}

// Creates the dialog window and sends WM_INITDIALOG; focuses the first tab stop when the
// procedure answers TRUE.
HWND createDialog(const DLGTEMPLATE* t, const std::u16string& caption, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  registerClass();
  RECT r = dialogUnitsToPixels(*t);
  tCreatingProc = proc;
  DWORD style = (t->style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
  HWND hwnd = CreateWindowExW(t->dwExtendedStyle, u"Dialog", caption.c_str(), style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, owner, nullptr, nullptr, nullptr);
  tCreatingProc = nullptr;
  if (!hwnd) return nullptr;
  {
    DialogGuard g(gDialogLock);
    gDialogs[hwnd].modal = modal;
  }
  LRESULT focusDefault = SendMessageW(hwnd, WM_INITDIALOG, 0, param);
  if (!IsWindow(hwnd)) return nullptr;
  if (focusDefault) {
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    if (first) SetFocus(first);
  }
  return hwnd;
}

}  // namespace

}  // namespace detail

void registerDialogTemplate(UINT id, const DialogTemplate& dialog) {
  detail::DialogGuard g(detail::gDialogLock);
  detail::gTemplates[id] = dialog;
}

RECT dialogUnitsToPixels(const DLGTEMPLATE& t) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  int bx = std::max<int>(1, tm.tmAveCharWidth), by = std::max<int>(1, tm.tmHeight);
  return RECT{t.x * bx / 4, t.y * by / 8, (t.x + t.cx) * bx / 4, (t.y + t.cy) * by / 8};
}

}  // namespace gui
}  // namespace wce

using namespace wce::gui;
using namespace wce::gui::detail;

constexpr UINT_PTR kWakeTimer = 0x7A11;

// The modal loop of a dialog; its result.
static INT_PTR runModal(HWND dialog, HWND owner) {
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  // A tick wakes the loop to notice an owner destroyed inside a message sent from another
  // thread (handled within GetMessage, which would otherwise keep waiting).
  SetTimer(dialog, kWakeTimer, 100, nullptr);
  INT_PTR result = -1;
  for (;;) {
    {
      DialogGuard g(gDialogLock);
      Dialog* d = dialogOf(dialog);
      if (!d || d->ended) {
        if (d && IsWindow(dialog)) result = d->result;
        break;
      }
    }
    if (owner && !IsWindow(owner)) break;  // the owner was destroyed underneath the dialog
    MSG msg;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_TIMER && msg.hwnd == dialog && msg.wParam == kWakeTimer) continue;
    if (PreTranslateGuiMessage(&msg)) continue;
    if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  bool alive = IsWindow(dialog) != FALSE;
  {
    DialogGuard g(gDialogLock);
    Dialog* d = dialogOf(dialog);
    if (d && d->ended && alive) result = d->result;
    if (d) d->modal = false;
  }
  if (owner && IsWindow(owner) && ownerWasEnabled) EnableWindow(owner, TRUE);
  if (alive) DestroyWindow(dialog);
  {
    DialogGuard g(gDialogLock);
    gDialogs.erase(dialog);
  }
  if (owner && IsWindow(owner) && !GetParent(owner)) SetForegroundWindow(owner);
  return result;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE, const DLGTEMPLATE* t, HWND owner, DLGPROC proc, LPARAM param) {
  if (!t || !proc || (owner && !IsWindow(owner))) return -1;
  HWND dialog = createDialog(t, u"", owner, proc, param, true);
  if (!dialog) return -1;
  return runModal(dialog, owner);
}

INT_PTR DialogBoxParamW(HINSTANCE, UINT id, HWND owner, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  {
    DialogGuard g(gDialogLock);
    auto it = gTemplates.find(id);
    if (it == gTemplates.end()) return -1;
    t = it->second;
  }
  if (!proc || (owner && !IsWindow(owner))) return -1;
  HWND dialog = createDialog(&t.header, t.caption, owner, proc, param, true);
  if (!dialog) return -1;
  return runModal(dialog, owner);
}

HWND CreateDialogIndirectParamW(HINSTANCE, const DLGTEMPLATE* t, HWND owner, DLGPROC proc, LPARAM param) {
  if (!t || !proc) return nullptr;
  HWND dialog = createDialog(t, u"", owner, proc, param, false);
  if (dialog && (t->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogGuard g(gDialogLock);
  Dialog* d = dialogOf(dialog);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  if (!d->modal) {
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

LRESULT NextDlgCtl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam ? TRUE : FALSE);
  if (next) SetFocus(next);
  return 0;
}

BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR) return FALSE;
  int key = static_cast<int>(msg->wParam);
  LRESULT code = msg->hwnd != dialog ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  if (code & DLGC_WANTALLKEYS) return FALSE;
  if (msg->message == WM_CHAR) {
    // The characters of the keys handled below do not reach the controls.
    return (key == '\t' && !(code & DLGC_WANTTAB)) || key == '\r' || key == 0x1B ? TRUE : FALSE;
  }
  switch (key) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return FALSE;
      NextDlgCtl(dialog, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
      return TRUE;
    case VK_RETURN:
      SendMessageW(dialog, WM_COMMAND, IDOK, 0);
      return TRUE;
    case VK_ESCAPE:
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    default: return FALSE;
  }
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return 0;
    case WM_NEXTDLGCTL: return NextDlgCtl(dialog, wParam, lParam);
    default: return DefGuiProcW(dialog, message, wParam, lParam);
  }
}
