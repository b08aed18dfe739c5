// The list view as the user interface uses it: a report view of one column without header,
// rows of the owner's data (only a count and per-row states are kept here) drawn by the
// parent through WM_DRAWITEM at a fixed height, single selection with full-row highlight,
// keys and taps moving the highlight, a vertical scroll bar, and LVN_/NM_ notifications.
#include <algorithm>

#include "controls_internal.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

// states has exactly count entries; LVM_SETITEMCOUNT changes both together, and row indexes are
// checked against count before states is read.
struct ListView {
  int count = 0;
  std::vector<UINT> states;  // LVIS_* per row
  int top = 0;               // first visible row
  int rowHeight = 0;         // 0 until the parent was asked
  // Negative means no width was set, and rows then take the client width.
  int columnWidth = -1;
  int selectionMark = -1;
  DWORD exStyle = 0;
  bool focused = false;
  int pressed = -1;  // the row a press landed on, until the release
  POINT pressedAt{0, 0};
};

StateTable<ListView>& lists() {
  static StateTable<ListView> t;
  return t;
}

// The row height: asked of the parent (WM_MEASUREITEM) the first time, else the font's.
int rowHeight(HWND hwnd, ListView& l) {
  // The height is kept once found, so a later font change does not alter it.
  if (l.rowHeight > 0) return l.rowHeight;
  // The height starts at 0, so a 0 after the send means that the parent gave none and the font
  // decides.
  MEASUREITEMSTRUCT mi{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0, 0, 0};
  HWND parent = GetParent(hwnd);
  if (parent) SendMessageW(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
  if (mi.itemHeight == 0) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, controlFont(hwnd));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    DeleteDC(dc);
    mi.itemHeight = static_cast<UINT>(tm.tmHeight + 2);
  }
  l.rowHeight = static_cast<int>(mi.itemHeight);
  return l.rowHeight;
}

// Counts whole rows only: 100 pixels at 30 per row give 3. The result is at least 1, so paging
// moves even in a very low control.
int perPage(HWND hwnd, ListView& l) {
  RECT box = clientArea(hwnd);
  return std::max(1, static_cast<int>(box.bottom - box.top) / rowHeight(hwnd, l));
}

// Keeps the scroll bar in step with the count and the top row.
void updateScrollBar(HWND hwnd, ListView& l) {
  if (!(styleOf(hwnd) & WS_VSCROLL)) return;
  int page = perPage(hwnd, l);
  // When all rows fit, the range is 0 to 0, which counts as empty and hides the bar. Otherwise 20
  // rows give the range 0 to 19.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, l.count > page ? l.count - 1 : 0,
                static_cast<UINT>(page), l.top, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void setTop(HWND hwnd, ListView& l, int top) {
  int page = perPage(hwnd, l);
  // The last page stays full: 20 rows at 5 per page stop at top 15. With 3 rows the difference is
  // -2, and the outer max makes it 0.
  top = std::max(0, std::min(top, l.count - page));
  // Callers may ask for the same top again, for example when scrolling at an end, without causing
  // a repaint.
  if (top == l.top) return;
  l.top = top;
  updateScrollBar(hwnd, l);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the least amount: row 12 with top 3 and 5 rows per page makes the top 8, so the row
// becomes the lowest full one.
void ensureVisible(HWND hwnd, ListView& l, int row) {
  int page = perPage(hwnd, l);
  if (row < l.top) setTop(hwnd, l, row);
  else if (row >= l.top + page) setTop(hwnd, l, row - page + 1);
}

// In client coordinates relative to the top row: row 5 with top 3 and height 20 spans 40 to 60. A
// row above the top gets a negative y. Full-row selection can widen the row to the client area but
// does not narrow a wider column.
RECT rowRect(HWND hwnd, ListView& l, int row) {
  RECT box = clientArea(hwnd);
  int h = rowHeight(hwnd, l);
  int width = l.columnWidth >= 0 ? l.columnWidth : box.right - box.left;
  if (l.exStyle & LVS_EX_FULLROWSELECT) width = std::max<int>(width, box.right - box.left);
  int y = (row - l.top) * h;
  return RECT{0, y, width, y + h};
}

// Changes one row's state and tells the parent (LVN_ITEMCHANGED) when it changed.
void changeState(HWND hwnd, ListView& l, int row, UINT state, UINT mask) {
  if (row < 0 || row >= l.count) return;
  UINT old = l.states[row];
  // Bits outside the mask survive: a focused row given LVIS_SELECTED under the same mask ends up
  // with both.
  UINT now = (old & ~mask) | (state & mask);
  // Without a real change there is neither repaint nor notification, so repeated requests stay
  // silent.
  if (now == old) return;
  // Stored before the parent is told, so a state query from its handler sees the new value.
  l.states[row] = now;
  RECT r = rowRect(hwnd, l, row);
  InvalidateRect(hwnd, &r, TRUE);
  NMLISTVIEW nm{};
  nm.iItem = row;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  notifyParent(hwnd, &nm.hdr, LVN_ITEMCHANGED);
}

// Moves the highlight (focused and selected) to a row; the old row loses both first.
void highlight(HWND hwnd, ListView& l, int row) {
  if (row < 0 || row >= l.count) return;
  // Looks at every row, since the program can select several through LVM_SETITEMSTATE. The parent
  // thus hears of the lost states before the gained one.
  for (int i = 0; i < l.count; ++i) {
    if (i != row && (l.states[i] & (LVIS_SELECTED | LVIS_FOCUSED))) changeState(hwnd, l, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  changeState(hwnd, l, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  l.selectionMark = row;
  ensureVisible(hwnd, l, row);
}

// The first row with the focus state, or -1. The keys move relative to it, not to the selection
// mark.
int focusedRow(const ListView& l) {
  for (int i = 0; i < l.count; ++i) {
    if (l.states[i] & LVIS_FOCUSED) return i;
  }
  return -1;
}

int hitTest(HWND hwnd, ListView& l, int x, int y) {
  RECT box = clientArea(hwnd);
  if (x < box.left || x >= box.right || y < 0 || y >= box.bottom) return -1;
  // With top 4 and height 20, y 65 falls on row 4 + 3 = 7. Space below the last row counts as no
  // row.
  int row = l.top + y / rowHeight(hwnd, l);
  return row < l.count ? row : -1;
}

void paint(HWND hwnd, ListView& l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT box = clientArea(hwnd);
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  // One more than the full rows, so that a partly visible row at the bottom is drawn too.
  int page = perPage(hwnd, l) + 1;
  HWND parent = GetParent(hwnd);
  for (int row = l.top; row < l.count && row < l.top + page; ++row) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_LISTVIEW;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    di.itemID = static_cast<UINT>(row);
    di.itemAction = ODA_DRAWENTIRE;
    // The focus state is passed on only while the control has the keyboard focus; selection is
    // shown regardless.
    di.itemState = ((l.states[row] & LVIS_SELECTED) ? UINT(ODS_SELECTED) : 0u) | ((l.states[row] & LVIS_FOCUSED) && l.focused ? UINT(ODS_FOCUS) : 0u);
    di.hwndItem = hwnd;
    di.hDC = dc;
    di.rcItem = rowRect(hwnd, l, row);
    // The parent draws during the send, while dc is still valid. Without a parent the rows stay
    // blank.
    if (parent) SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

// Keys, taps and scroll messages are turned into calls of highlight and setTop, which clamp or
// check the row, so the cases below may pass values outside the range. Notifications are sent
// synchronously and the parent can destroy the list in its handler, so take care when using l
// after one.
LRESULT listViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListView* l = lists().get(hwnd);
  if (message == WM_CREATE) {
    controlCreated(hwnd, lParam);
    // The extended style given at creation is the list view's own (full-row selection).
    lists().create(hwnd)->exStyle = reinterpret_cast<const CREATESTRUCTW*>(lParam)->dwExStyle;
    return 0;
  }
  if (!l) return DefGuiProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      lists().drop(hwnd);
      return DefGuiProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
      paint(hwnd, *l);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return 0x0001;
    case WM_SETFOCUS: {
      l->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      NMHDR h{};
      notifyParent(hwnd, &h, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      l->focused = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      NMHDR h{};
      notifyParent(hwnd, &h, NM_KILLFOCUS);
      return 0;
    }
    case WM_KEYDOWN: {
      NMLVKEYDOWN kd{};
      kd.wVKey = static_cast<WORD>(wParam);
      notifyParent(hwnd, &kd.hdr, LVN_KEYDOWN);
      // The parent's handler may have destroyed the window, and l with it.
      if (!IsWindow(hwnd) || !lists().get(hwnd)) return 0;
      // Read after the notification, because the parent may have moved the focus in its handler.
      int row = focusedRow(*l);
      int page = perPage(hwnd, *l);
      switch (wParam) {
        // Without a focused row, Up and Down start at the first row. In an empty list highlight
        // rejects the row.
        case VK_UP: highlight(hwnd, *l, row < 0 ? 0 : std::max(0, row - 1)); break;
        case VK_DOWN: highlight(hwnd, *l, row < 0 ? 0 : std::min(l->count - 1, row + 1)); break;
        case VK_HOME: highlight(hwnd, *l, 0); break;
        case VK_END: highlight(hwnd, *l, l->count - 1); break;
        case VK_PRIOR: highlight(hwnd, *l, std::max(0, row - page)); break;
        case VK_NEXT: highlight(hwnd, *l, std::min(l->count - 1, row + page)); break;
        case VK_RETURN: {
          NMHDR h{};
          notifyParent(hwnd, &h, NM_RETURN);
          break;
        }
        default: break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      RECT box = clientArea(hwnd);
      if (x >= box.right) return DefGuiProcW(hwnd, message, wParam, lParam);  // the scroll bar
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus makes the list notify its parent, which may destroy it, so the state is looked up
      // again before l is used.
      if (!lists().get(hwnd)) return 0;
      l->pressed = hitTest(hwnd, *l, x, y);
      l->pressedAt = POINT{x, y};
      if (l->pressed >= 0) highlight(hwnd, *l, l->pressed);
      return 0;
    }
    case WM_LBUTTONUP: {
      // The click is on the row the press chose (a release is reported relative to the
      // foreground window while the pointer is captured, so its position is not used).
      if (l->pressed < 0) return 0;
      int row = l->pressed;
      // Cleared before the parent is told, so a second release does not report another click, and
      // l is not needed after the notification.
      l->pressed = -1;
      NMITEMACTIVATE ia{};
      ia.iItem = row;
      ia.ptAction = l->pressedAt;
      notifyParent(hwnd, &ia.hdr, NM_CLICK);
      return 0;
    }
    case WM_VSCROLL: {
      int page = perPage(hwnd, *l);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: setTop(hwnd, *l, l->top - 1); break;
        case SB_LINEDOWN: setTop(hwnd, *l, l->top + 1); break;
        case SB_PAGEUP: setTop(hwnd, *l, l->top - page); break;
        case SB_PAGEDOWN: setTop(hwnd, *l, l->top + page); break;
        case SB_THUMBTRACK:
        // The thumb position is a row number, because the bar's range is counted in rows.
        case SB_THUMBPOSITION: setTop(hwnd, *l, HIWORD(wParam)); break;
        default: break;
      }
      return 0;
    }
    case LVM_SETITEMCOUNT: {
      int n = std::max(0, static_cast<int>(static_cast<intptr_t>(wParam)));
      l->count = n;
      // Remaining rows keep their states and new ones start with none. Rows that are cut off send
      // no LVN_ITEMCHANGED.
      l->states.resize(static_cast<size_t>(n), 0);
      if (l->selectionMark >= n) l->selectionMark = -1;
      // Set directly instead of through setTop, which returns early when the top is unchanged,
      // while the bar needs the new count in any case.
      l->top = std::max(0, std::min(l->top, n - perPage(hwnd, *l)));
      updateScrollBar(hwnd, *l);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMCOUNT: return l->count;
    case LVM_GETNEXTITEM: {
      int start = static_cast<int>(static_cast<intptr_t>(wParam));
      UINT want = static_cast<UINT>(lParam) & (LVNI_FOCUSED | LVNI_SELECTED);
      // The search begins after the given row, so -1 includes row 0. With neither flag asked for,
      // want is 0 and the next row matches.
      for (int i = start + 1; i < l->count; ++i) {
        if ((l->states[i] & want) == want) return i;
      }
      return -1;
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item) return FALSE;
      int row = static_cast<int>(static_cast<intptr_t>(wParam));
      if (row == -1) {
        for (int i = 0; i < l->count; ++i) changeState(hwnd, *l, i, item->state, item->stateMask);
        return TRUE;
      }
      if (row < 0 || row >= l->count) return FALSE;
      // Single selection: selecting a row deselects the others; one row has the focus.
      if ((item->stateMask & item->state & LVIS_SELECTED) && (styleOf(hwnd) & LVS_SINGLESEL)) {
        for (int i = 0; i < l->count; ++i) {
          if (i != row) changeState(hwnd, *l, i, 0, LVIS_SELECTED);
        }
      }
      if (item->stateMask & item->state & LVIS_FOCUSED) {
        for (int i = 0; i < l->count; ++i) {
          if (i != row) changeState(hwnd, *l, i, 0, LVIS_FOCUSED);
        }
      }
      changeState(hwnd, *l, row, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      int row = static_cast<int>(static_cast<intptr_t>(wParam));
      if (row < 0 || row >= l->count) return 0;
      return l->states[row] & static_cast<UINT>(lParam);
    }
    case LVM_GETITEMRECT: {
      int row = static_cast<int>(static_cast<intptr_t>(wParam));
      if (row < 0 || row >= l->count || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = rowRect(hwnd, *l, row);
      return TRUE;
    }
    case LVM_HITTEST: {
      auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!hit) return -1;
      hit->iItem = hitTest(hwnd, *l, hit->pt.x, hit->pt.y);
      hit->iSubItem = 0;
      hit->flags = hit->iItem >= 0 ? LVHT_ONITEM : LVHT_NOWHERE;
      return hit->iItem;
    }
    case LVM_ENSUREVISIBLE: {
      int row = static_cast<int>(static_cast<intptr_t>(wParam));
      if (row < 0 || row >= l->count) return FALSE;
      ensureVisible(hwnd, *l, row);
      return TRUE;
    }
    case LVM_SCROLL:
      // The distance comes in pixels and is cut to whole rows: 50 at height 20 moves two rows, and
      // less than one row moves nothing.
      setTop(hwnd, *l, l->top + static_cast<int>(lParam) / rowHeight(hwnd, *l));
      return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETTOPINDEX: return l->top;
    case LVM_GETCOUNTPERPAGE: return perPage(hwnd, *l);
    case LVM_INSERTCOLUMNW: {
      auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
      // Only the width is kept, as the view has a single column.
      if (col && (col->mask & LVCF_WIDTH)) l->columnWidth = col->cx;
      return 0;
    }
    case LVM_SETCOLUMNWIDTH:
      // The cast keeps the sign, so a negative width arrives as such and selects the client width
      // again.
      l->columnWidth = static_cast<int>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH: return l->columnWidth >= 0 ? l->columnWidth : clientArea(hwnd).right;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = l->exStyle;
      // A mask of 0 means that all bits are replaced; otherwise bits outside the mask keep their
      // value.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      l->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(l->exStyle);
    case LVM_GETSELECTIONMARK: return l->selectionMark;
    case LVM_SETSELECTIONMARK: {
      int old = l->selectionMark;
      l->selectionMark = static_cast<int>(lParam);
      return old;
    }
    case LVM_SETBKCOLOR: return TRUE;
    case WM_SIZE:
      // The rows per page depend on the height, so the bar's page and range are computed again.
      updateScrollBar(hwnd, *l);
      return 0;
    default: return DefGuiProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace detail
}  // namespace gui
}  // namespace wce
