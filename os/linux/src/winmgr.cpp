// The window tree of the GUI layer beside the window core: children in z-order, control
// ids, extended styles, enabling, fonts and scroll bars per window; window longs, mapping,
// tab order, scrolling, hot keys, reflection, the default GUI procedure and the visible
// area that window DCs draw into.
#include <algorithm>
#include <map>

#include "gdi_internal.h"
#include "wce/screen.h"
#include "wce/commctrl.h"
#include "wce/menu.h"
#include "window_internal.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

struct Node {
  HWND parent = nullptr;
  std::vector<HWND> children;  // z-order, top first
  int id = 0;
  DWORD exStyle = 0;
  bool disabled = false;
  HFONT font = nullptr;
  SCROLLINFO vscroll{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  // A drag of the bar's thumb: where the pointer holds the thumb (pixels below its top) and
  // the position it stands for now (SIF_TRACKPOS).
  bool dragging = false;
  int grab = 0;
  int trackPos = 0;
  std::map<int, LONG_PTR> extra;  // the window's extra values (indexes 0 and up)
};

// Where the bar's thumb stands: its top and height in pixels of the bar, and the highest
// position less the minimum (positions run from nMin to nMin + maxPos).
struct Thumb {
  int top, height, maxPos;
};
// The thumb of a bar `height` pixels high showing the scroll info.
Thumb thumbOf(const SCROLLINFO& si, int height) {
  int range = si.nMax - si.nMin + 1;
  if (range <= 0) return Thumb{0, 0, 1};
  int page = std::max<int>(1, static_cast<int>(si.nPage));
  int thumbH = std::min(height, std::max(8, static_cast<int>(static_cast<int64_t>(height) * std::min(page, range) / range)));
  int maxPos = std::max(1, range - page);
  int top = static_cast<int>(static_cast<int64_t>(height - thumbH) * std::min(maxPos, std::max(0, si.nPos - si.nMin)) / maxPos);
  return Thumb{top, thumbH, maxPos};
}

// The position a thumb whose top stands at `top` shows.
int thumbPosition(const SCROLLINFO& si, int height, int top) {
  Thumb t = thumbOf(si, height);
  int travel = height - t.height;
  if (travel <= 0) return si.nMin;
  top = std::max(0, std::min(travel, top));
  // Rounded to the nearest position, so that the thumb lands where it is dropped.
  return si.nMin + static_cast<int>((static_cast<int64_t>(top) * t.maxPos + travel / 2) / travel);
}


std::recursive_mutex gTreeLock;
std::map<HWND, Node> gNodes;
int gBeeps = 0;

using TreeGuard = std::lock_guard<std::recursive_mutex>;

// The core's record of a window (null for bad or remote handles).
std::shared_ptr<wce::detail::Window> coreWindow(HWND hwnd) {
  auto w = wce::detail::findWindow(hwnd);
  return w && !w->remote ? w : nullptr;
}

// The core's rectangle, style, parent and visibility of a window.
using CoreInfo = wce::detail::WindowFacts;
// Reads them under one hold of the core's lock; false for a bad or remote window.
bool coreInfo(HWND hwnd, CoreInfo* info) { return wce::detail::readWindowFacts(hwnd, info); }

// The node of a live window, tracking it first; null for a bad window.
Node* node(HWND hwnd) {
  CoreInfo info;
  if (!coreInfo(hwnd, &info)) return nullptr;
  TreeGuard g(gTreeLock);
  auto it = gNodes.find(hwnd);
  if (it != gNodes.end()) return &it->second;
  Node& n = gNodes[hwnd];
  n.parent = info.parent;
  if (info.parent) {
    Node* p = node(info.parent);
    if (p && std::find(p->children.begin(), p->children.end(), hwnd) == p->children.end()) p->children.push_back(hwnd);
  }
  return &gNodes[hwnd];
}

// The live children of a window in z-order; dead ones are dropped from the tree.
std::vector<HWND> children(HWND hwnd) {
  // Children the layer has not met yet (created by other procedures) join at the bottom.
  std::vector<HWND> known = wce::childWindows(hwnd);
  TreeGuard g(gTreeLock);
  for (HWND c : known) node(c);
  Node* n = node(hwnd);
  if (!n) return {};
  std::vector<HWND> live;
  for (HWND c : n->children) {
    if (wce::detail::readWindowFacts(c, nullptr)) live.push_back(c);
    else gNodes.erase(c);
  }
  n = node(hwnd);
  n->children = live;
  return live;
}

// The client box of a window (its own coordinates), less the shown vertical bar.
RECT clientBox(HWND hwnd, const CoreInfo& info) {
  RECT r{0, 0, info.rect.right - info.rect.left, info.rect.bottom - info.rect.top};
  TreeGuard g(gTreeLock);
  auto it = gNodes.find(hwnd);
  if ((info.style & WS_VSCROLL) && it != gNodes.end() && it->second.vscroll.nMax > it->second.vscroll.nMin) {
    r.right = std::max<LONG>(r.left, r.right - systemMetric(SM_CXVSCROLL));
  }
  return r;
}

// True when the scroll bar of the window is shown.
bool scrollBarShown(HWND hwnd, const CoreInfo& info) {
  RECT all{0, 0, info.rect.right - info.rect.left, info.rect.bottom - info.rect.top};
  return clientBox(hwnd, info).right != all.right;
}

}  // namespace

bool windowArea(HWND hwnd, WindowArea* area) {
  CoreInfo info;
  if (!coreInfo(hwnd, &info)) return false;
  // The chain from the window up to its top-level ancestor.
  std::vector<std::pair<HWND, CoreInfo>> chain;
  chain.push_back({hwnd, info});
  while (chain.back().second.parent) {
    CoreInfo up;
    if (!coreInfo(chain.back().second.parent, &up)) return false;
    chain.push_back({chain.back().second.parent, up});
  }
  area->top = chain.back().first;
  // Origins of each window's client area on the top-level surface.
  std::vector<POINT> origins(chain.size());
  origins.back() = POINT{0, 0};
  for (int i = static_cast<int>(chain.size()) - 2; i >= 0; --i) {
    origins[i] = POINT{origins[i + 1].x + chain[i].second.rect.left, origins[i + 1].y + chain[i].second.rect.top};
  }
  area->origin = origins[0];
  for (auto& [h, ci] : chain) {
    if (!ci.visible) {
      area->visible.clear();
      return true;
    }
  }
  RECT own = clientBox(hwnd, info);
  area->visible.assign(1, RECT{own.left + origins[0].x, own.top + origins[0].y, own.right + origins[0].x, own.bottom + origins[0].y});
  for (size_t i = 1; i < chain.size(); ++i) {
    RECT box = clientBox(chain[i].first, chain[i].second);
    clipTo(&area->visible, RECT{box.left + origins[i].x, box.top + origins[i].y, box.right + origins[i].x, box.bottom + origins[i].y});
  }
  // Siblings above each window of the chain, and the window's own children.
  auto excludeChild = [&](HWND c, POINT parentOrigin) {
    CoreInfo ci;
    if (!coreInfo(c, &ci) || !ci.visible) return;
    exclude(&area->visible, RECT{ci.rect.left + parentOrigin.x, ci.rect.top + parentOrigin.y, ci.rect.right + parentOrigin.x,
                                 ci.rect.bottom + parentOrigin.y});
  };
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    for (HWND s : children(chain[i + 1].first)) {
      if (s == chain[i].first) break;
      excludeChild(s, origins[i + 1]);
    }
  }
  for (HWND c : children(hwnd)) excludeChild(c, origins[0]);
  return true;
}

void paintScrollBar(HWND hwnd, HDC) {
  CoreInfo info;
  if (!coreInfo(hwnd, &info) || !(info.style & WS_VSCROLL) || !scrollBarShown(hwnd, info)) return;
  SCROLLINFO si;
  {
    TreeGuard g(gTreeLock);
    si = gNodes[hwnd].vscroll;
  }
  WindowArea area;
  if (!windowArea(hwnd, &area)) return;
  // The bar lies outside the client clip: draw through a DC of the window's full box.
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  int w = info.rect.right - info.rect.left, h = info.rect.bottom - info.rect.top;
  int cx = systemMetric(SM_CXVSCROLL);
  {
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    Object* d = lookup(dc, Kind::kDC);
    d->clip.assign(1, RECT{area.origin.x + w - cx, area.origin.y, area.origin.x + w, area.origin.y + h});
    std::vector<RECT> parentClip;
    // Keep the bar inside the ancestors' visible box.
    RECT box{0, 0, 0, 0};
    for (const RECT& r : area.visible) box = unite(box, r);
    if (!isEmpty(box)) clipTo(&d->clip, RECT{box.left, box.top, box.right + cx, box.bottom});
  }
  RECT track{w - cx, 0, w, h};
  FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
  Thumb t = thumbOf(si, h);
  if (t.height > 0) {
    RECT thumb{w - cx + 1, t.top, w - 1, std::min(h, t.top + t.height)};
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  ReleaseDC(hwnd, dc);
}

}  // namespace detail

using namespace detail;

void trackWindow(HWND hwnd) { node(hwnd); }

void setControlId(HWND hwnd, int id) {
  TreeGuard g(gTreeLock);
  if (Node* n = node(hwnd)) n->id = id;
}

namespace {

// The window longs the tree keeps for the core's GetWindowLongW: control id, extended style
// and the extra values.
bool treeGetLong(HWND hwnd, int index, LONG_PTR* value) {
  if (index != GWL_ID && index != GWL_EXSTYLE && index < 0) return false;
  TreeGuard g(gTreeLock);
  Node* n = node(hwnd);
  if (!n) return false;
  if (index == GWL_ID) *value = n->id;
  else if (index == GWL_EXSTYLE) *value = static_cast<LONG_PTR>(n->exStyle);
  else {
    auto it = n->extra.find(index);
    *value = it == n->extra.end() ? 0 : it->second;
  }
  return true;
}

// Sets one of them for the core's SetWindowLongW.
bool treeSetLong(HWND hwnd, int index, LONG_PTR value, LONG_PTR* old) {
  if (!treeGetLong(hwnd, index, old)) return false;
  TreeGuard g(gTreeLock);
  Node* n = node(hwnd);
  if (!n) return false;
  if (index == GWL_ID) n->id = static_cast<int>(value);
  else if (index == GWL_EXSTYLE) n->exStyle = static_cast<DWORD>(value);
  else n->extra[index] = value;
  return true;
}

// The width the shown vertical bar takes from the core's client rectangle.
int treeScrollBarWidth(HWND hwnd) {
  CoreInfo info;
  if (!coreInfo(hwnd, &info)) return 0;
  RECT box = clientBox(hwnd, info);
  return static_cast<int>((info.rect.right - info.rect.left) - (box.right - box.left));
}

// The tree's z-order of a window's children for the core's EnumChildWindows.
void treeOrderChildren(HWND parent, std::vector<HWND>* kids) { *kids = children(parent); }

const wce::detail::WindowExtension kTreeExtension{treeGetLong, treeSetLong, treeScrollBarWidth, treeOrderChildren,
                                                  refreshTaskBar};
// The tree answers the core from the start of the process.
const bool kTreeExtensionSet = (wce::detail::setWindowExtension(&kTreeExtension), true);

}  // namespace

int systemMetric(int index) { return GetSystemMetrics(index); }

RECT clientArea(HWND hwnd) {
  CoreInfo info;
  if (!coreInfo(hwnd, &info)) return RECT{0, 0, 0, 0};
  return clientBox(hwnd, info);
}

int beepCount() {
  TreeGuard g(gTreeLock);
  return gBeeps;
}

HFONT windowFont(HWND hwnd) {
  TreeGuard g(gTreeLock);
  Node* n = node(hwnd);
  return n ? n->font : nullptr;
}

void setWindowFont(HWND hwnd, HFONT font) {
  TreeGuard g(gTreeLock);
  if (Node* n = node(hwnd)) n->font = font;
}

int pumpUntilIdle(int limit) {
  int n = 0;
  MSG msg;
  while (n < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ++n;
    if (PreTranslateGuiMessage(&msg)) continue;
    DispatchMessageW(&msg);
  }
  return n;
}

}  // namespace gui
}  // namespace wce

using namespace wce::gui;
using namespace wce::gui::detail;

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return GetWindowLongW(hwnd, index); }

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongW(hwnd, index, value); }

HWND GetWindow(HWND hwnd, UINT relation) {
  CoreInfo info;
  if (!coreInfo(hwnd, &info)) return nullptr;
  if (relation == GW_CHILD) {
    auto c = children(hwnd);
    return c.empty() ? nullptr : c.front();
  }
  if (relation == GW_OWNER) return nullptr;
  if (!info.parent) return nullptr;
  auto s = children(info.parent);
  auto it = std::find(s.begin(), s.end(), hwnd);
  if (it == s.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return s.front();
    case GW_HWNDLAST: return s.back();
    case GW_HWNDNEXT: return it + 1 == s.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == s.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetDlgItem(HWND parent, int id) {
  for (HWND c : children(parent)) {
    if (GetDlgCtrlID(c) == id) return c;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, GWL_ID)); }

BOOL IsChild(HWND parent, HWND hwnd) {
  for (HWND p = GetParent(hwnd); p; p = GetParent(p)) {
    if (p == parent) return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was;
  {
    TreeGuard g(gTreeLock);
    Node* n = node(hwnd);
    if (!n) return FALSE;
    was = n->disabled;
    n->disabled = !enable;
  }
  if (was == !enable) return was ? TRUE : FALSE;
  if (!enable && (GetFocus() == hwnd || IsChild(hwnd, GetFocus()))) SetFocus(nullptr);
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return was ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  TreeGuard g(gTreeLock);
  Node* n = node(hwnd);
  return n && !n->disabled ? TRUE : FALSE;
}

// Invalidates a window and all its descendants.
static void invalidateTree(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  for (HWND c : children(hwnd)) invalidateTree(c);
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags) {
  CoreInfo info;
  if (!coreInfo(hwnd, &info)) return FALSE;
  if (!(flags & SWP_NOZORDER) && !info.parent && after == HWND_TOP) {
    // A top-level window goes to the front of the screen without taking the foreground.
    wce::screen().raised(hwnd);
  } else if (!(flags & SWP_NOZORDER) && info.parent) {
    TreeGuard g(gTreeLock);
    node(hwnd);
    Node* p = node(info.parent);
    auto& list = p->children;
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    if (after == HWND_TOP) {
      list.insert(list.begin(), hwnd);
    } else if (after == HWND_BOTTOM) {
      list.push_back(hwnd);
    } else {
      auto it = std::find(list.begin(), list.end(), after);
      list.insert(it == list.end() ? list.end() : it + 1, hwnd);
    }
  }
  int nx = (flags & SWP_NOMOVE) ? info.rect.left : x, ny = (flags & SWP_NOMOVE) ? info.rect.top : y;
  // Negative sizes count as empty.
  int nw = std::max<int>(0, (flags & SWP_NOSIZE) ? info.rect.right - info.rect.left : width);
  int nh = std::max<int>(0, (flags & SWP_NOSIZE) ? info.rect.bottom - info.rect.top : height);
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) MoveWindow(hwnd, nx, ny, nw, nh, FALSE);
  // A top-level window shown with SWP_NOACTIVATE leaves the foreground window as it is.
  if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
    bool show = (flags & SWP_SHOWWINDOW) != 0;
    if (!info.parent && (!show || (flags & SWP_NOACTIVATE))) showWithoutActivation(hwnd, show);
    else ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
  }
  if (!(flags & SWP_NOREDRAW)) {
    if (info.parent) InvalidateRect(info.parent, nullptr, TRUE);
    invalidateTree(hwnd);
  }
  return TRUE;
}

// Offset of a window's client origin on the screen.
static bool screenOrigin(HWND hwnd, POINT* origin) {
  POINT o{0, 0};
  for (HWND h = hwnd; h;) {
    CoreInfo info;
    if (!coreInfo(h, &info)) return false;
    o.x += info.rect.left;
    o.y += info.rect.top;
    h = info.parent;
  }
  *origin = o;
  return true;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  POINT o;
  if (!point || !screenOrigin(hwnd, &o)) return FALSE;
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  POINT o;
  if (!point || !screenOrigin(hwnd, &o)) return FALSE;
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if ((from && !screenOrigin(from, &a)) || (to && !screenOrigin(to, &b))) return 0;
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELPARAM(dx, dy);
}

// Collects the tab stops among a window's descendants in tab order.
static void tabStops(HWND parent, std::vector<HWND>* out) {
  for (HWND c : children(parent)) {
    CoreInfo ci;
    if (!coreInfo(c, &ci) || !ci.visible || !IsWindowEnabled(c)) continue;
    if (ci.style & WS_TABSTOP) out->push_back(c);
  }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  tabStops(dialog, &stops);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  size_t i = static_cast<size_t>(it - stops.begin());
  size_t n = stops.size();
  return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (bar != SB_VERT || !info) return 0;
  int pos;
  bool shownBefore, shownAfter;
  {
    TreeGuard g(gTreeLock);
    Node* n = node(hwnd);
    if (!n) return 0;
    SCROLLINFO& s = n->vscroll;
    shownBefore = s.nMax > s.nMin;
    if (info->fMask & SIF_RANGE) {
      s.nMin = info->nMin;
      s.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s.nPage = info->nPage;
    if (info->fMask & SIF_POS) s.nPos = info->nPos;
    // The position stays where a page still fits in the range.
    int range = s.nMax - s.nMin + 1;
    int page = static_cast<int>(std::min<UINT>(s.nPage, static_cast<UINT>(std::max(range, 0))));
    int top = s.nMax - std::max(page - 1, 0);
    s.nPos = std::max(s.nMin, std::min(s.nPos, top));
    pos = s.nPos;
    shownAfter = s.nMax > s.nMin;
  }
  if (shownBefore != shownAfter) invalidateTree(hwnd);
  else if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (bar != SB_VERT || !info) return FALSE;
  TreeGuard g(gTreeLock);
  Node* n = node(hwnd);
  if (!n) return FALSE;
  const SCROLLINFO& s = n->vscroll;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.nMin;
    info->nMax = s.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.nPage;
  if (info->fMask & SIF_POS) info->nPos = s.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = n->dragging ? n->trackPos : s.nPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  int old = GetScrollPos(hwnd, bar);
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof(si), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  return SetScrollInfo(hwnd, bar, &si, redraw) >= 0 ? TRUE : FALSE;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT*, const RECT*, HRGN, RECT* updateRect, UINT flags) {
  if (!coreWindow(hwnd)) return 0;
  if (flags & SW_SCROLLCHILDREN) {
    for (HWND c : children(hwnd)) {
      CoreInfo ci;
      if (!coreInfo(c, &ci)) continue;
      MoveWindow(c, ci.rect.left + dx, ci.rect.top + dy, ci.rect.right - ci.rect.left, ci.rect.bottom - ci.rect.top, FALSE);
    }
  }
  if (flags & SW_INVALIDATE) invalidateTree(hwnd);
  if (updateRect) *updateRect = clientArea(hwnd);
  return 2;
}



BOOL TranslateHotKey(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)) return FALSE;
  HWND holder;
  int id;
  UINT modifiers;
  if (!wce::findHotKey(static_cast<int>(msg->wParam & 0xFF), &holder, &id, &modifiers)) return FALSE;
  UINT mods = modifiers | (msg->message == WM_KEYUP ? UINT(MOD_KEYUP) : 0u);
  SendMessageW(holder, WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(mods, static_cast<int>(msg->wParam & 0xFF)));
  return TRUE;
}

BOOL MessageBeep(UINT) {
  TreeGuard g(gTreeLock);
  ++gBeeps;
  return TRUE;
}

BOOL ReflectNotification(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND control = nullptr;
  switch (message) {
    case WM_NOTIFY:
      if (lParam) control = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
      break;
    case WM_COMMAND:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      control = reinterpret_cast<HWND>(lParam);
      break;
    case WM_DRAWITEM:
      // The drawing record names the control; the measuring record only its id.
      if (lParam) control = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_MEASUREITEM:
      if (lParam) control = GetDlgItem(parent, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
      break;
    default: return FALSE;
  }
  if (!control || !IsWindow(control)) return FALSE;
  LRESULT r = SendMessageW(control, OCM_BASE + message, wParam, lParam);
  if (result) *result = r;
  return TRUE;
}

LRESULT DefGuiProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      trackWindow(hwnd);
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs && (static_cast<DWORD>(cs->style) & WS_CHILD)) setControlId(hwnd, static_cast<int>(reinterpret_cast<intptr_t>(cs->hMenu)));
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT r = clientArea(hwnd);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_WINDOW));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFONT:
      setWindowFont(hwnd, reinterpret_cast<HFONT>(wParam));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(windowFont(hwnd));
    case WM_SETTEXT:
      SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: return GetWindowTextW(hwnd, reinterpret_cast<WCHAR*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: {
      auto w = coreWindow(hwnd);
      if (!w) return 0;
      std::lock_guard<std::mutex> lock(wce::detail::windowLock());
      return static_cast<LRESULT>(w->title.size());
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_LBUTTONDOWN: {
      CoreInfo info;
      if (coreInfo(hwnd, &info) && (info.style & WS_VSCROLL) && scrollBarShown(hwnd, info)) {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        RECT box = clientArea(hwnd);
        if (x >= box.right) {
          SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
          GetScrollInfo(hwnd, SB_VERT, &si);
          Thumb t = thumbOf(si, info.rect.bottom - info.rect.top);
          if (y >= t.top && y < t.top + t.height) {
            // A press on the thumb starts a drag; the pointer stays with this window until
            // it is lifted.
            TreeGuard g(gTreeLock);
            if (Node* n = node(hwnd)) {
              n->dragging = true;
              n->grab = y - t.top;
              n->trackPos = si.nPos;
            }
            return 0;
          }
          SendMessageW(hwnd, WM_VSCROLL, y < t.top ? SB_PAGEUP : SB_PAGEDOWN, 0);
          return 0;
        }
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      CoreInfo info;
      SCROLLINFO si;
      int grab = 0, last = 0;
      {
        TreeGuard g(gTreeLock);
        Node* n = coreInfo(hwnd, &info) ? node(hwnd) : nullptr;
        if (!n || !n->dragging) return DefWindowProcW(hwnd, message, wParam, lParam);
        si = n->vscroll;
        grab = n->grab;
        last = n->trackPos;
      }
      int pos = thumbPosition(si, info.rect.bottom - info.rect.top, GET_Y_LPARAM(lParam) - grab);
      {
        TreeGuard g(gTreeLock);
        if (Node* n = node(hwnd)) {
          n->trackPos = pos;
          if (message == WM_LBUTTONUP) n->dragging = false;
        }
      }
      // Tracking reports each new position; the drop reports where the thumb was left.
      if (message == WM_MOUSEMOVE) {
        if (pos != last) SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
      } else {
        SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
        SendMessageW(hwnd, WM_VSCROLL, SB_ENDSCROLL, 0);
      }
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  ValidateRect(hwnd, nullptr);
  HDC dc = GetDC(hwnd);
  if (!dc) return nullptr;
  paint->hdc = dc;
  paint->rcPaint = clientArea(hwnd);
  paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  if (paint->fErase) {
    FillRect(dc, &paint->rcPaint, GetSysColorBrush(COLOR_WINDOW));
    paint->fErase = FALSE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  paintScrollBar(hwnd, nullptr);
  return TRUE;
}
