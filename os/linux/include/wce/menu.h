// Menus and the shell's user-interface services of the GUI layer: popup menus and menu
// templates, TrackPopupMenuEx, the soft-key menu bar created from a template (two buttons,
// one may drop a menu down; soft keys, the back key and taps on the bar), full-screen mode
// and the work area, sending a hot key back to the focus window, and the tap-and-hold
// gesture.
//
// HMENU handles are indexes into a table with generations, like the GDI's: a destroyed
// menu's handle stays invalid when its slot is reused.
#pragma once

#include <string>
#include <vector>

#include "wce/winmgr.h"

// --- menus ---
enum : UINT {
  MF_STRING = 0x0000,
  MF_ENABLED = 0x0000,
  MF_UNCHECKED = 0x0000,
  MF_BYCOMMAND = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_BYPOSITION = 0x0400,
  MF_SEPARATOR = 0x0800,
};
HMENU CreatePopupMenu();
HMENU CreateMenu();
// Destroys a menu and the sub-menus it holds; FALSE for a stale handle.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// Adds an item: text and command id, a separator, or (MF_POPUP) a sub-menu whose handle is
// `idOrMenu`; the menu then owns the sub-menu.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
// Inserts before the item at `position` (MF_BYPOSITION; at the end when beyond) or before
// the item with that command (MF_BYCOMMAND, searched in sub-menus too).
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
// Removes an item; DeleteMenu also destroys its sub-menu, RemoveMenu leaves it alive.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// The item's previous MF_GRAYED | MF_DISABLED state, or -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's previous MF_CHECKED state, or -1.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command of the item at a position (-1 for a sub-menu or no item).
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The MF_* flags of an item (for a sub-menu the item count in the high byte), or -1.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies the item's text; its length.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int max, UINT flags);

enum : UINT {
  TPM_LEFTALIGN = 0x0000,
  TPM_TOPALIGN = 0x0000,
  TPM_RIGHTALIGN = 0x0008,
  TPM_BOTTOMALIGN = 0x0020,
  TPM_NONOTIFY = 0x0080,
  TPM_RETURNCMD = 0x0100,
};
struct TPMPARAMS;
// Shows the menu at a screen point and runs a modal loop until an item is chosen (tap,
// Return or the action key), the menu is dismissed (Escape, the back key, a tap outside) or
// the owner window is destroyed. Up and down move between enabled items, right and Return
// open a sub-menu, left closes it. Unless TPM_NONOTIFY the owner first gets
// WM_INITMENUPOPUP. With TPM_RETURNCMD the chosen command is returned (0 for none);
// otherwise WM_COMMAND is posted to the owner and TRUE returned when an item was chosen.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);

// Menu templates (the executable's menu resources): popups of items.
struct MenuTemplateItem {
  std::u16string text;  // empty with MF_SEPARATOR
  UINT id;
  UINT flags;
  std::vector<MenuTemplateItem> items;  // a sub-menu when not empty
};
namespace wce {
namespace gui {
// Registers a menu template: a menu bar whose items are the popups.
void registerMenuTemplate(UINT id, const std::vector<MenuTemplateItem>& popups);
}  // namespace gui
}  // namespace wce
// A new menu bar built from a registered template (the instance is ignored); null if none.
HMENU LoadMenuW(HINSTANCE instance, UINT id);

// --- the soft-key menu bar ---
struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId, cBmpImages;
  HWND hwndMB;  // out: the bar
  COLORREF clrBk;
};
enum : DWORD { SHCMBF_EMPTYBAR = 0x1, SHCMBF_HIDDEN = 0x2, SHCMBF_HIDESIPBUTTON = 0x4, SHCMBF_COLORBK = 0x8, SHCMBF_HMENU = 0x10 };
// Menu bar templates (the executable's shell menu-bar resources): the buttons in order, the
// first on the left soft key, the second on the right one. A button with a menu template
// drops down the template's popup `subMenu`.
struct MenuBarButton {
  int idCommand;
  std::u16string text;
  UINT menuId;  // 0: a plain button
  int subMenu;
};
namespace wce {
namespace gui {
void registerMenuBarTemplate(UINT id, const std::vector<MenuBarButton>& buttons);
}  // namespace gui
}  // namespace wce
// Creates the bar of template nToolBarId (SHCMBF_EMPTYBAR: no buttons) along the bottom of
// the screen, owned by hwndParent, and shows it unless SHCMBF_HIDDEN. A bar never takes the
// activation: show and hide it with SetWindowPos (SWP_SHOWWINDOW | SWP_NOACTIVATE,
// SWP_HIDEWINDOW) or wce::gui::showWithoutActivation, not ShowWindow. Pressing a button
// (its soft key or a tap) sends WM_COMMAND with its id to the parent; a drop-down button
// opens its menu above the bar and sends the chosen command instead.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
enum : UINT {
  SHCMBM_GETSUBMENU = WM_USER + 401,  // lParam: button id; the drop-down menu
  SHCMBM_GETMENU = WM_USER + 402,
  SHCMBM_OVERRIDEKEY = WM_USER + 403, // wParam: key; lParam MAKELPARAM(mask, value) of SHMBOF_*
};
// SHMBOF_NODEFAULT: the bar does not act on the key; SHMBOF_NOTIFY: the parent gets
// WM_HOTKEY (wParam the key, lParam MAKELPARAM(MOD_KEYUP on release, key)) for it.
enum : UINT { SHMBOF_NODEFAULT = 0x1, SHMBOF_NOTIFY = 0x2 };
enum : int { VK_TSOFT1 = 0x70, VK_TSOFT2 = 0x71, VK_TBACK = 0x1B };
// Button info of the bar (by command id).
enum : UINT { TB_ENABLEBUTTON = WM_USER + 1, TB_GETBUTTONINFOW = WM_USER + 63, TB_SETBUTTONINFOW = WM_USER + 64, TB_BUTTONCOUNT = WM_USER + 24 };
enum : DWORD { TBIF_TEXT = 0x2, TBIF_STATE = 0x4, TBIF_STYLE = 0x8, TBIF_LPARAM = 0x10, TBIF_COMMAND = 0x20, TBIF_SIZE = 0x40 };
enum : BYTE { TBSTATE_CHECKED = 0x1, TBSTATE_ENABLED = 0x4, TBSTATE_HIDDEN = 0x8, TBSTATE_INDETERMINATE = 0x10 };
enum : BYTE { TBSTYLE_BUTTON = 0x0, TBSTYLE_DROPDOWN = 0x8, TBSTYLE_AUTOSIZE = 0x10 };
struct TBBUTTONINFOW {
  UINT cbSize;
  DWORD dwMask;
  int idCommand, iImage;
  BYTE fsState, fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPWSTR pszText;
  int cchText;
};

// --- the shell ---
enum : DWORD {
  SHFS_SHOWTASKBAR = 0x01,
  SHFS_HIDETASKBAR = 0x02,
  SHFS_SHOWSIPBUTTON = 0x04,
  SHFS_HIDESIPBUTTON = 0x08,
  SHFS_SHOWSTARTICON = 0x10,
  SHFS_HIDESTARTICON = 0x20,
};
// Shows or hides the task bar (26 pixels along the top), the start icon and the input panel
// button; the work area follows the task bar.
BOOL SHFullScreen(HWND hwnd, DWORD state);
enum : UINT { SPI_GETWORKAREA = 0x0030 };
BOOL SystemParametersInfoW(UINT action, UINT param, void* out, UINT winIni);
struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
enum : DWORD { SHIDIM_FLAGS = 0x1 };
enum : DWORD { SHIDIF_DONEBUTTON = 0x1, SHIDIF_SIZEDLG = 0x2, SHIDIF_SIZEDLGFULLSCREEN = 0x4, SHIDIF_SIPDOWN = 0x8, SHIDIF_FULLSCREENNOMENUBAR = 0x10 };
// Makes a dialog a shell dialog: the sizing flags move it over the work area (less the
// menu bar's height unless SHIDIF_FULLSCREENNOMENUBAR; the whole screen when the task bar
// is hidden).
BOOL SHInitDialog(SHINITDLGINFO* info);
// Sends a hot key (WM_HOTKEY as the menu bar gave it) to the focus window as the key it
// stands for: WM_KEYDOWN, and for the back key a backspace character, or WM_KEYUP.
void SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);
struct SHRGINFO {
  DWORD cbSize;
  HWND hwndClient;
  POINT ptDown;
  DWORD dwFlags;
};
enum : DWORD { SHRG_RETURNCMD = 0x1, SHRG_NOTIFYPARENT = 0x2, SHRG_LONGDELAY = 0x8 };
enum : DWORD { GN_CONTEXTMENU = 1000 };
// After a pointer press at ptDown: waits while the pointer stays down and near the point.
// Held for the hold time (500 ms, 1000 ms with SHRG_LONGDELAY) it returns GN_CONTEXTMENU
// (and with SHRG_NOTIFYPARENT sends WM_NOTIFY GN_CONTEXTMENU to the client's parent); a
// release or a move away first returns 0 and leaves that message queued. Sent messages are
// served meanwhile.
DWORD SHRecognizeGesture(SHRGINFO* info);

namespace wce {
namespace gui {
// Shows (true) or hides a top-level window without changing the foreground window.
void showWithoutActivation(HWND hwnd, bool show);
// The shown menu bar that acts on the soft keys (the last one shown), or null.
HWND activeMenuBar();
// True while the task bar is shown.
bool taskBarShown();
}  // namespace gui
}  // namespace wce
