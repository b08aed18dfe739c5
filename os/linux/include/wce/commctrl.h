// Common controls of the GUI layer, drawn into their window with the GDI: edit, static,
// list view (report view with owner data and owner-drawn fixed rows), progress bar and date
// and time picker. Controls tell their parent about changes with WM_COMMAND (edit, static)
// or WM_NOTIFY (list view, date and time picker), sent synchronously in the order listed at
// each control. Every control honours WM_SETFONT and WM_GETFONT and is a tab stop when its
// style says so.
#pragma once

#include "wce/winmgr.h"

// Registers the classes of every control (once per process; later calls only report TRUE).
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
enum : DWORD { ICC_LISTVIEW_CLASSES = 0x1, ICC_PROGRESS_CLASS = 0x20, ICC_DATE_CLASSES = 0x100 };
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
void InitCommonControls();

constexpr LPCWSTR WC_EDIT = u"Edit";
constexpr LPCWSTR WC_STATIC = u"Static";
constexpr LPCWSTR WC_LISTVIEW = u"SysListView32";
constexpr LPCWSTR PROGRESS_CLASS = u"msctls_progress32";
constexpr LPCWSTR DATETIMEPICK_CLASS = u"SysDateTimePick32";

inline WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(lo, hi))); }

// --- edit ---
// The control keeps a line break as one character: caret and selection positions
// (EM_GETSEL, EM_SETSEL, EM_LINEFROMCHAR) and the text limit count "\r\n", "\n" or "\r"
// given to it as one. WM_GETTEXT hands line breaks out as "\r\n" and WM_GETTEXTLENGTH counts
// that form, so a buffer of WM_GETTEXTLENGTH + 1 units holds the text.
enum : DWORD {
  ES_LEFT = 0x0000,
  ES_CENTER = 0x0001,
  ES_RIGHT = 0x0002,
  ES_MULTILINE = 0x0004,
  ES_UPPERCASE = 0x0008,
  ES_LOWERCASE = 0x0010,
  ES_PASSWORD = 0x0020,
  ES_AUTOVSCROLL = 0x0040,
  ES_AUTOHSCROLL = 0x0080,
  ES_NOHIDESEL = 0x0100,
  ES_READONLY = 0x0800,
  ES_WANTRETURN = 0x1000,
  ES_NUMBER = 0x2000,
};
enum : UINT {
  EM_GETSEL = 0x00B0,          // wParam, lParam: DWORD* start and end (or null); returns MAKELPARAM
  EM_SETSEL = 0x00B1,          // start, end (-1 end: the end of the text; start -1: no selection)
  EM_SCROLLCARET = 0x00B7,
  EM_GETMODIFY = 0x00B8,
  EM_SETMODIFY = 0x00B9,
  EM_GETLINECOUNT = 0x00BA,
  EM_LINEFROMCHAR = 0x00C9,
  EM_REPLACESEL = 0x00C2,      // lParam: the new text replacing the selection
  EM_LIMITTEXT = 0x00C5,       // wParam: the most characters (0: 0x7FFFFFFE)
  EM_SETLIMITTEXT = EM_LIMITTEXT,
  EM_SETPASSWORDCHAR = 0x00CC, // wParam: the character shown for each one (0: none)
  EM_GETFIRSTVISIBLELINE = 0x00CE,
  EM_SETREADONLY = 0x00CF,
  EM_GETPASSWORDCHAR = 0x00D2,
  EM_GETLIMITTEXT = 0x00D5,
};
// Notifications in the high word of WM_COMMAND's wParam. A change by typing or EM_REPLACESEL
// sends EN_UPDATE then EN_CHANGE; WM_SETTEXT sends neither; EN_MAXTEXT when typing met the
// limit (nothing changes, a beep sounds).
enum : UINT { EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501 };

// --- static ---
enum : DWORD { SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_LEFTNOWORDWRAP = 0xC, SS_NOTIFY = 0x100, SS_NOPREFIX = 0x80 };
enum : UINT { STN_CLICKED = 0 };

// --- list view ---
enum : DWORD {
  LVS_REPORT = 0x0001,
  LVS_SINGLESEL = 0x0004,
  LVS_SHOWSELALWAYS = 0x0008,
  LVS_OWNERDRAWFIXED = 0x0400,
  LVS_OWNERDATA = 0x1000,
  LVS_NOCOLUMNHEADER = 0x4000,
  LVS_EX_FULLROWSELECT = 0x00000020,
};
enum : UINT {
  LVM_FIRST = 0x1000,
  LVM_SETBKCOLOR = LVM_FIRST + 1,
  LVM_GETITEMCOUNT = LVM_FIRST + 4,
  LVM_GETNEXTITEM = LVM_FIRST + 12,    // start (-1: from the top), LVNI_* flags
  LVM_GETITEMRECT = LVM_FIRST + 14,    // index, RECT* (left: LVIR_BOUNDS)
  LVM_HITTEST = LVM_FIRST + 18,        // LVHITTESTINFO*
  LVM_ENSUREVISIBLE = LVM_FIRST + 19,
  LVM_SCROLL = LVM_FIRST + 20,         // dx, dy in pixels
  LVM_REDRAWITEMS = LVM_FIRST + 21,    // first, last
  LVM_GETCOLUMNWIDTH = LVM_FIRST + 29,
  LVM_SETCOLUMNWIDTH = LVM_FIRST + 30,
  LVM_GETTOPINDEX = LVM_FIRST + 39,
  LVM_GETCOUNTPERPAGE = LVM_FIRST + 40,
  LVM_UPDATE = LVM_FIRST + 42,
  LVM_SETITEMSTATE = LVM_FIRST + 43,   // index (-1: all), LVITEMW* (state, stateMask)
  LVM_GETITEMSTATE = LVM_FIRST + 44,   // index, mask
  LVM_SETITEMCOUNT = LVM_FIRST + 47,
  LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54,
  LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55,
  LVM_GETSELECTIONMARK = LVM_FIRST + 66,
  LVM_SETSELECTIONMARK = LVM_FIRST + 67,
  LVM_INSERTCOLUMNW = LVM_FIRST + 97,
};
enum : UINT { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2 };
enum : UINT { LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2 };
enum : UINT { LVIF_TEXT = 0x1, LVIF_STATE = 0x8 };
enum : UINT { LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4 };
enum : UINT { LVHT_NOWHERE = 0x1, LVHT_ONITEM = 0xE };
struct LVITEMW {
  UINT mask;
  int iItem, iSubItem;
  UINT state, stateMask;
  LPWSTR pszText;
  int cchTextMax, iImage;
  LPARAM lParam;
  int iIndent;
};
struct LVCOLUMNW {
  UINT mask;
  int fmt, cx;
  LPWSTR pszText;
  int cchTextMax, iSubItem;
};
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem, iSubItem;
};
// Notification codes (WM_NOTIFY).
enum : UINT {
  NM_CLICK = static_cast<UINT>(-2),
  NM_DBLCLK = static_cast<UINT>(-3),
  NM_RETURN = static_cast<UINT>(-4),
  NM_SETFOCUS = static_cast<UINT>(-7),
  NM_KILLFOCUS = static_cast<UINT>(-8),
  LVN_ITEMCHANGED = static_cast<UINT>(-101),
  LVN_KEYDOWN = static_cast<UINT>(-155),
  DTN_DATETIMECHANGE = static_cast<UINT>(-759),
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem, iSubItem;
  UINT uNewState, uOldState, uChanged;
  POINT ptAction;
  LPARAM lParam;
};
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem, iSubItem;
  UINT uNewState, uOldState, uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
// Owner drawing (sent to the parent for each row of an owner-drawn list view; the row height
// comes from WM_MEASUREITEM, asked when the control first needs it).
enum : UINT { ODT_LISTVIEW = 102 };
enum : UINT { ODA_DRAWENTIRE = 0x1 };
enum : UINT { ODS_SELECTED = 0x1, ODS_DISABLED = 0x4, ODS_FOCUS = 0x10 };
struct DRAWITEMSTRUCT {
  UINT CtlType, CtlID, itemID, itemAction, itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  DWORD_PTR itemData;
};
struct MEASUREITEMSTRUCT {
  UINT CtlType, CtlID, itemID, itemWidth, itemHeight;
  DWORD_PTR itemData;
};
// List view notifications, in order: a key press sends LVN_KEYDOWN first, then for a moved
// highlight LVN_ITEMCHANGED for the row losing it (new state 0) and for the row gaining it
// (LVIS_FOCUSED | LVIS_SELECTED); Return sends NM_RETURN. A tap sends the same item changes
// on the press and NM_CLICK (NMITEMACTIVATE) on the release. NM_SETFOCUS and NM_KILLFOCUS
// follow the focus.

// --- progress bar ---
enum : DWORD { PBS_SMOOTH = 0x01, PBS_VERTICAL = 0x04 };
enum : UINT {
  PBM_SETRANGE = WM_USER + 1,    // lParam MAKELPARAM(min, max) 16-bit; returns the old range so
  PBM_SETPOS = WM_USER + 2,      // returns the old position
  PBM_DELTAPOS = WM_USER + 3,
  PBM_SETSTEP = WM_USER + 4,
  PBM_STEPIT = WM_USER + 5,
  PBM_SETRANGE32 = WM_USER + 6,  // min, max
  PBM_GETRANGE = WM_USER + 7,    // wParam TRUE: the minimum, else the maximum
  PBM_GETPOS = WM_USER + 8,
};

// --- date and time picker ---
enum : DWORD { DTS_SHORTDATEFORMAT = 0x0, DTS_UPDOWN = 0x1, DTS_SHOWNONE = 0x2, DTS_LONGDATEFORMAT = 0x4, DTS_TIMEFORMAT = 0x9, DTS_APPCANPARSE = 0x10 };
enum : UINT { DTM_FIRST = 0x1000, DTM_GETSYSTEMTIME = DTM_FIRST + 1, DTM_SETSYSTEMTIME = DTM_FIRST + 2, DTM_SETFORMATW = DTM_FIRST + 50 };
enum : DWORD { GDT_VALID = 0, GDT_NONE = 1 };
constexpr LRESULT GDT_ERROR = -1;
// DTN_DATETIMECHANGE carries the new time after the user changed a field (arrow keys move
// between the fields and change the selected one; a tap selects the field under it).
struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;
  SYSTEMTIME st;
};
// Custom formats: d dd M MM MMM yy yyyy H HH h hh m mm s ss t tt, text in single quotes
// ('' is one quote); any other character stands for itself.
namespace wce {
namespace gui {
// The text a picture format gives for a time (what the picker shows).
std::u16string formatDateTime(const std::u16string& format, const SYSTEMTIME& time);
// True for a valid calendar time; fills wDayOfWeek.
bool normaliseSystemTime(SYSTEMTIME* time);
}  // namespace gui
}  // namespace wce
