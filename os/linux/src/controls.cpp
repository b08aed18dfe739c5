// Registration of the common control classes and the helpers the controls share.
#include "controls_internal.h"

namespace wce {
namespace gui {
namespace detail {

// The parent gets the control id in the low word, the code in the high word and the control itself
// in lParam. SendMessageW returns after the parent has handled it, so the parent's reaction has
// already happened when the caller goes on.
void notifyCommand(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), static_cast<int>(code)), reinterpret_cast<LPARAM>(control));
}

// Callers with a larger structure pass its embedded header, and the parent casts lParam back to
// that structure by the code. The header may live on the caller's stack, since the send is over
// before this returns.
LRESULT notifyParent(HWND control, NMHDR* header, UINT code) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  return parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

HFONT controlFont(HWND control) {
  HFONT f = windowFont(control);
  // The type check makes a handle that is not a font fall back to the system font.
  return f && GetObjectType(f) == OBJ_FONT ? f : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void controlCreated(HWND hwnd, LPARAM createStruct) {
  trackWindow(hwnd);
  auto* cs = reinterpret_cast<const CREATESTRUCTW*>(createStruct);
  // For a child window hMenu carries the control id, which the notifications above read back.
  if (cs) setControlId(hwnd, static_cast<int>(reinterpret_cast<intptr_t>(cs->hMenu)));
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

}  // namespace detail
}  // namespace gui
}  // namespace wce

using namespace wce::gui::detail;

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // The requested class set is not read; the full table below is registered either way.
  if (!init) return FALSE;
  InitCommonControls();
  return TRUE;
}

void InitCommonControls() {
  // Registering again is harmless (the name is taken) and restores the classes after the
  // window state was reset.
  {
    struct Entry {
      LPCWSTR name;
      WNDPROC proc;
    } entries[] = {{WC_EDIT, editProc},
                   {WC_STATIC, staticProc},
                   {WC_LISTVIEW, listViewProc},
                   {PROGRESS_CLASS, progressProc},
                   {DATETIMEPICK_CLASS, dateTimeProc}};
    for (const Entry& e : entries) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = e.proc;
      wc.lpszClassName = e.name;
      RegisterClassW(&wc);
    }
  }
}
