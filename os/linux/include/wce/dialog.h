// Modal and modeless dialogs written in code: a dialog is a top-level window of the class
// "Dialog" whose dialog procedure gets WM_INITDIALOG and every message before the default
// handling; IsDialogMessageW gives it keyboard navigation (Tab and Shift+Tab through the
// tab stops with wrap, Return as IDOK, Escape as IDCANCEL unless the focused control wants
// those keys). A modal dialog disables its owner and runs its own loop, in which messages
// sent from other threads are served; the loop ends with EndDialog, when the dialog is
// destroyed, when the owner is destroyed underneath it (the result is then -1), or on
// WM_QUIT (posted again for the outer loop; the result is -1).
#pragma once

#include <string>

#include "wce/winmgr.h"

typedef intptr_t INT_PTR;
typedef INT_PTR (*DLGPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

enum : WPARAM { IDABORT = 3, IDRETRY = 4, IDIGNORE = 5 };
enum : LRESULT { DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004, DLGC_WANTCHARS = 0x0080 };
enum : int { DWL_MSGRESULT = 0, DWL_USER = 8 };

// A dialog template in code: position and size in dialog units (a quarter of the average
// character width and an eighth of the height of the system font), style and caption.
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x, y, cx, cy;
};
namespace wce {
namespace gui {
struct DialogTemplate {
  DLGTEMPLATE header;
  std::u16string caption;
};
// Registers a dialog template under a resource id for DialogBoxParamW.
void registerDialogTemplate(UINT id, const DialogTemplate& dialog);
// The caption, size and style a dialog template gives in pixels.
RECT dialogUnitsToPixels(const DLGTEMPLATE& t);
}  // namespace gui
}  // namespace wce

// Runs a modal dialog from a template; EndDialog's result (-1 on failure or when the
// owner went away).
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND owner, DLGPROC proc, LPARAM param);
// DialogBoxIndirectParamW for a registered template id.
INT_PTR DialogBoxParamW(HINSTANCE instance, UINT id, HWND owner, DLGPROC proc, LPARAM param);
// Creates a modeless dialog (shown when its style has WS_VISIBLE).
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog with a result (the loop returns it once the current message is done).
BOOL EndDialog(HWND dialog, INT_PTR result);
// Keyboard navigation of a dialog for a message of its thread; TRUE when it was taken.
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
// The dialog's default procedure (what happens when the dialog procedure returns FALSE).
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Moves the focus to a control (wParam the window when lParam is TRUE) or to the next or
// previous tab stop (wParam 0 or 1).
LRESULT NextDlgCtl(HWND dialog, WPARAM wParam, LPARAM lParam);
