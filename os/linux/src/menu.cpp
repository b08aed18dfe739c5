// Menus: the menu table with generations, items and sub-menus, menu templates, and the
// modal popup tracking of TrackPopupMenuEx with its popup windows.
#include <algorithm>
#include <map>

#include "gui_internal.h"
#include "wce/menu.h"
#include "wce/screen.h"
#include "window_internal.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

// Keeps menus in one table of slots addressed by handles, and shows them as popup windows driven
// by a nested message loop. The public calls take the menu lock, turn a handle into a slot with
// menuOf or findItem, and read or change its items. TrackPopupMenuEx runs trackMenu, which stacks
// one Level per open popup and reads the menu back through those same public calls. popupProc
// paints from that stack through gTracking, so a popup draws its items only while its level is in
// the current tracking. Registered templates are plain data until LoadMenuW builds real menus from
// them.
struct Item {
  std::u16string text;
  UINT id = 0;
  UINT flags = 0;
  HMENU sub = nullptr;
};

// A slot outlives the menus in it: generation stays behind after a destroy, so the next menu in
// the slot gets a different handle.
struct Menu {
  bool live = false;
  uint32_t generation = 0;
  std::vector<Item> items;
};

// Recursive because GetMenuState calls GetMenuItemCount while already holding it. trackMenu does
// not hold it across its message loop, so message handlers can still use the menu calls.
std::recursive_mutex gMenuLock;
std::vector<Menu> gMenus;
// Zero-based slot indexes ready for reuse; the last one freed is taken first.
std::vector<uint32_t> gFreeMenus;
std::map<UINT, std::vector<MenuTemplateItem>> gTemplates;

using MenuGuard = std::lock_guard<std::recursive_mutex>;

// The low 16 bits hold the slot index plus one and the bits above hold the generation, so a null
// handle never matches. For example 0x20001 is slot 0, generation 2; the earlier handle 0x10001
// for that slot now yields null. Call with gMenuLock held and drop the pointer before newMenu can
// run, because growing gMenus may move the slots.
Menu* menuOf(HMENU handle) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  uint32_t index = static_cast<uint32_t>(v & 0xFFFF), gen = static_cast<uint32_t>(v >> 16);
  if (index == 0 || index > gMenus.size()) return nullptr;
  Menu& m = gMenus[index - 1];
  return m.live && m.generation == gen ? &m : nullptr;
}

HMENU newMenu() {
  uint32_t index;
  if (!gFreeMenus.empty()) {
    index = gFreeMenus.back();
    gFreeMenus.pop_back();
  } else {
    // Index plus one must fit in 16 bits, so the table stops at 0xFFFF slots and creation then
    // fails with null.
    if (gMenus.size() >= 0xFFFF) return nullptr;
    gMenus.emplace_back();
    index = static_cast<uint32_t>(gMenus.size() - 1);
  }
  Menu& m = gMenus[index];
  // Worked out before the slot is reset below, which would wipe the old value. Generations run
  // from 1 to 0x7FFF and wrap to 1, which keeps the handle value within 31 bits.
  uint32_t gen = m.generation + 1 > 0x7FFF ? 1 : m.generation + 1;
  m = Menu();
  m.live = true;
  m.generation = gen;
  return reinterpret_cast<HMENU>(static_cast<uintptr_t>(gen) << 16 | (index + 1));
}

// Destroys a menu and, recursively, its sub-menus. The caller holds gMenuLock.
void destroy(HMENU handle) {
  Menu* m = menuOf(handle);
  if (!m) return;
  std::vector<Item> items;
  // The items are moved out and the slot marked dead before the recursion, so a sub-menu that
  // leads back here finds a stale handle and stops.
  items.swap(m->items);
  m->live = false;
  gFreeMenus.push_back(static_cast<uint32_t>((reinterpret_cast<uintptr_t>(handle) & 0xFFFF) - 1));
  for (Item& i : items) {
    if (i.sub) destroy(i.sub);
  }
}

// Finds an item by position or command (searching sub-menus for commands).
bool findItem(HMENU handle, UINT item, UINT flags, HMENU* owner, size_t* index) {
  // With MF_BYPOSITION only this menu is looked at. Otherwise this menu's own items are tried
  // first, then each sub-menu in depth, so owner may come back as a different menu than the one
  // passed in. The outputs are written only on success.
  Menu* m = menuOf(handle);
  if (!m) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *owner = handle;
    *index = item;
    return true;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    // Separators and items that open a sub-menu never match a command, so those can be reached
    // only by position.
    if (!m->items[i].sub && !(m->items[i].flags & MF_SEPARATOR) && m->items[i].id == item) {
      *owner = handle;
      *index = i;
      return true;
    }
  }
  std::vector<HMENU> subs;
  for (Item& i : m->items) {
    if (i.sub) subs.push_back(i.sub);
  }
  for (HMENU s : subs) {
    if (findItem(s, item, flags, owner, index)) return true;
  }
  return false;
}

Item makeItem(UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  Item it;
  // Only state and kind bits are stored; MF_BYPOSITION says how to find an item and must not stay
  // in it.
  it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  // The same argument carries either a sub-menu handle or a command id; a sub-menu item keeps id
  // 0.
  if (flags & MF_POPUP) it.sub = reinterpret_cast<HMENU>(idOrMenu);
  else it.id = static_cast<UINT>(idOrMenu);
  if (text && !(flags & MF_SEPARATOR)) it.text = text;
  return it;
}

// Builds depth first: a sub-menu is complete before it is appended, since AppendMenuW refuses a
// handle that is not live.
HMENU buildFromTemplate(const std::vector<MenuTemplateItem>& items, bool popup) {
  HMENU m = popup ? CreatePopupMenu() : CreateMenu();
  for (const MenuTemplateItem& t : items) {
    if (!t.items.empty() || (t.flags & MF_POPUP)) {
      AppendMenuW(m, MF_POPUP | (t.flags & ~MF_POPUP), reinterpret_cast<UINT_PTR>(buildFromTemplate(t.items, true)), t.text.c_str());
    } else {
      AppendMenuW(m, t.flags, t.id, t.text.c_str());
    }
  }
  return m;
}

// --- popup tracking ---

constexpr int kPad = 3, kCheckWidth = 12, kArrowWidth = 10, kSeparatorHeight = 5;

// One open popup. The index of a row equals the item's position in the menu, and hot is such a
// position or -1 when nothing is highlighted.
struct Level {
  HMENU menu;
  HWND window;
  int hot = -1;
  RECT rect{};  // on the screen
  std::vector<RECT> rows;  // client coordinates
};

// The first level is the menu being tracked and the last is the deepest open sub-menu, which takes
// the keys. Opening a level may move the others in memory, so do not use a Level reference after
// openLevel.
struct Tracking {
  std::vector<Level> levels;
};

Tracking* gTracking = nullptr;  // the UI thread's current tracking (one at a time)

// The MF_* flags of an item, or -1 when there is none. For a sub-menu GetMenuState packs the
// item count into the high byte and only the low byte holds flags: unmasked, a count of 8 to
// 15 would read as MF_SEPARATOR and 4 to 7 as MF_BYPOSITION.
UINT itemFlags(HMENU menu, int i) {
  UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
  if (state == static_cast<UINT>(-1)) return state;
  return (state & MF_POPUP) ? (state & 0xFF) : state;
}

// Item layout: rows and the popup's size for a menu.
SIZE layoutMenu(HMENU menu, std::vector<RECT>* rows) {
  // A memory device context is enough to measure text, as no popup window exists yet.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int rowH = tm.tmHeight + 2 * kPad;
  // Rows start at 1 to leave room for the one-pixel frame. With a text height of 13 a row is 19
  // high, so item, separator, item gives rows 1-20, 20-25 and 25-44 and a popup height of 45.
  int width = 60, y = 1;
  std::vector<std::pair<int, int>> heights;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    UINT state = itemFlags(menu, i);
    int h = (state & MF_SEPARATOR) ? kSeparatorHeight : rowH;
    WCHAR text[256];
    int n = GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, n, &size);
    width = std::max<int>(width, size.cx + kCheckWidth + kArrowWidth + 2 * kPad);
    // Only top and height are kept here, because the rows all share the final width, known after
    // the widest text is measured.
    heights.push_back({y, h});
    y += h;
  }
  DeleteDC(dc);
  rows->clear();
  for (auto& [top, h] : heights) rows->push_back(RECT{1, top, width - 1, top + h});
  return SIZE{width, y + 1};
}

LRESULT popupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only painting is special; the mouse and keys are handled in trackMenu before they are
  // dispatched.
  if (message != WM_PAINT || !gTracking) return DefGuiProcW(hwnd, message, wParam, lParam);
  auto it = std::find_if(gTracking->levels.begin(), gTracking->levels.end(), [&](const Level& l) { return l.window == hwnd; });
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // A window without a level is still taken through BeginPaint and EndPaint, which validates it so
  // that WM_PAINT does not keep coming.
  if (!dc || it == gTracking->levels.end()) {
    EndPaint(hwnd, &ps);
    return 0;
  }
  const Level& l = *it;
  RECT box = clientArea(hwnd);
  FillRect(dc, &box, GetSysColorBrush(COLOR_MENU));
  // With a null brush Rectangle draws just the frame and leaves the fill below it intact.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < l.rows.size(); ++i) {
    RECT r = l.rows[i];
    UINT state = itemFlags(l.menu, static_cast<int>(i));
    if (state & MF_SEPARATOR) {
      RECT line{r.left + 2, (r.top + r.bottom) / 2, r.right - 2, (r.top + r.bottom) / 2 + 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
      continue;
    }
    bool hot = static_cast<int>(i) == l.hot;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    bool grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    // Gray wins over the highlight colour, so a disabled item looks disabled even when hot.
    SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    WCHAR text[256];
    int n = GetMenuStringW(l.menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    RECT t{r.left + kCheckWidth + kPad, r.top, r.right - kArrowWidth, r.bottom};
    DrawTextW(dc, text, n, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (state & MF_CHECKED) {
      RECT mark{r.left + 3, (r.top + r.bottom) / 2 - 2, r.left + 7, (r.top + r.bottom) / 2 + 2};
      FillRect(dc, &mark, GetSysColorBrush(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    }
    if (GetSubMenu(l.menu, static_cast<int>(i))) {
      POINT arrow[3] = {{r.right - 8, r.top + 4}, {r.right - 4, (r.top + r.bottom) / 2}, {r.right - 8, r.bottom - 4}};
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Polygon(dc, arrow, 3);
      // Puts the null brush back after the filled arrow.
      SelectObject(dc, GetStockObject(NULL_BRUSH));
    }
  }
  EndPaint(hwnd, &ps);
  return 0;
}

// True for an item the user can land on.
bool selectable(HMENU menu, int i) {
  UINT state = itemFlags(menu, i);
  return state != static_cast<UINT>(-1) && !(state & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// Opens a level for a menu at a screen point.
void openLevel(Tracking& t, HMENU menu, int x, int y, UINT flags, HWND owner) {
  if (!(flags & TPM_NONOTIFY) && owner) {
    // Sent, not posted, and before the layout, so changes the owner makes to the items now are
    // measured and shown. The low word is the depth, 0 for the first popup.
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(static_cast<int>(t.levels.size()), FALSE));
  }
  Level l;
  l.menu = menu;
  SIZE size = layoutMenu(menu, &l.rows);
  // Alignment shifts the point first, then the popup is pushed back onto the screen. On a screen
  // 240 wide, a popup 100 wide asked for at x 200 lands at 140; one larger than the screen starts
  // at 0.
  if (flags & TPM_RIGHTALIGN) x -= size.cx;
  if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  x = std::max(0, std::min<int>(x, screenWidth() - size.cx));
  y = std::max(0, std::min<int>(y, screenHeight() - size.cy));
  WNDCLASSW wc{};
  wc.lpfnWndProc = popupProc;
  wc.lpszClassName = u"MenuPopup";
  RegisterClassW(&wc);
  l.window = CreateWindowExW(0, u"MenuPopup", u"menu", WS_POPUP, x, y, size.cx, size.cy, nullptr, nullptr, nullptr, nullptr);
  l.rect = RECT{x, y, x + size.cx, y + size.cy};
  // Preselects the first usable item, so Enter works at once; hot stays -1 when there is none.
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (selectable(menu, i)) {
      l.hot = i;
      break;
    }
  }
  // The level must be on the stack before the window is shown, or popupProc would find nothing to
  // paint.
  t.levels.push_back(l);
  showWithoutActivation(l.window, true);
}

// Closes just the deepest popup and repaints the one below it, which takes over the keys.
void closeLevel(Tracking& t) {
  if (t.levels.empty()) return;
  DestroyWindow(t.levels.back().window);
  t.levels.pop_back();
  if (!t.levels.empty()) InvalidateRect(t.levels.back().window, nullptr, TRUE);
}

// Moves the hot item to the next selectable one in a direction.
void moveHot(Level& l, int dir) {
  int n = GetMenuItemCount(l.menu);
  for (int k = 1; k <= n; ++k) {
    // Wraps at both ends; adding n * 2 keeps the sum from going negative before the remainder.
    // With 4 items, down from 3 gives (3 + 1 + 8) % 4 = 0, and up with nothing hot gives (0 - 1 +
    // 8) % 4 = 3. An empty menu never enters the loop, so there is no division by zero.
    int i = ((l.hot < 0 ? (dir > 0 ? -1 : 0) : l.hot) + dir * k + n * 2) % n;
    if (selectable(l.menu, i)) {
      l.hot = i;
      InvalidateRect(l.window, nullptr, TRUE);
      return;
    }
  }
}

// Acts on the hot item of the deepest level: opens a sub-menu or returns the command.
bool activate(Tracking& t, UINT flags, HWND owner, UINT* chosen) {
  // Returns true only when a command was chosen. Opening a sub-menu or hitting an unusable item
  // returns false, which keeps the tracking loop going.
  Level& l = t.levels.back();
  if (l.hot < 0 || !selectable(l.menu, l.hot)) return false;
  HMENU sub = GetSubMenu(l.menu, l.hot);
  if (sub) {
    // Copied because openLevel adds to the stack and may move this level.
    RECT row = l.rows[static_cast<size_t>(l.hot)];
    // The sub-menu overlaps its parent by two pixels and starts level with its row. The alignment
    // flags apply to the first popup only, so they are removed here.
    openLevel(t, sub, l.rect.right - 2, l.rect.top + row.top, flags & ~(TPM_RIGHTALIGN | TPM_BOTTOMALIGN), owner);
    return false;
  }
  *chosen = GetMenuItemID(l.menu, l.hot);
  return true;
}

// The level and row under a screen point.
bool hit(Tracking& t, POINT p, int* level, int* row) {
  // Deepest first, because a sub-menu lies over its parent where they overlap. A point inside a
  // popup but on no row, such as its frame, returns true with row -1.
  for (int i = static_cast<int>(t.levels.size()) - 1; i >= 0; --i) {
    const Level& l = t.levels[static_cast<size_t>(i)];
    if (p.x < l.rect.left || p.x >= l.rect.right || p.y < l.rect.top || p.y >= l.rect.bottom) continue;
    *level = i;
    *row = -1;
    for (size_t r = 0; r < l.rows.size(); ++r) {
      const RECT& rr = l.rows[r];
      if (p.y - l.rect.top >= rr.top && p.y - l.rect.top < rr.bottom) *row = static_cast<int>(r);
    }
    return true;
  }
  return false;
}

// Repaints the windows the popups covered.
void repaintAll() {
  for (auto& w : wce::detail::topLevelWindows()) {
    EnumChildWindows(w->handle, [](HWND c, LPARAM) { InvalidateRect(c, nullptr, TRUE); return TRUE; }, 0);
    InvalidateRect(w->handle, nullptr, TRUE);
  }
}

}  // namespace

UINT trackMenu(HMENU menu, UINT flags, int x, int y, HWND owner, bool* chosenAny) {
  Tracking t;
  // Saved so that a tracking started from a message handler inside this loop gives control back to
  // the outer one when it ends.
  Tracking* outer = gTracking;
  gTracking = &t;
  openLevel(t, menu, x, y, flags, owner);
  // A tick wakes the loop to notice an owner destroyed inside a message sent from another
  // thread (handled within GetMessage, which would otherwise keep waiting).
  constexpr UINT_PTR kWakeTimer = 0x7A12;
  // This window lives until the loop ends, since Left, Escape and presses close only levels above
  // the first.
  HWND ticking = t.levels.front().window;
  SetTimer(ticking, kWakeTimer, 100, nullptr);
  UINT chosen = 0;
  bool done = false, pressedInside = false;
  while (!done) {
    // Catches an owner destroyed by the message just handled; the same test after GetMessageW
    // catches one destroyed during the wait.
    if (owner && !IsWindow(owner)) break;  // the owner went away underneath the menu
    MSG msg;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      // The quit message was consumed here, so it is posted again for the application's own loop
      // to end as well.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (owner && !IsWindow(owner)) break;
    // Keys the application must always hear (the exit key) pass the open menu.
    if (FilterModalKey(&msg)) continue;
    switch (msg.message) {
      case WM_KEYDOWN: {
        Level& l = t.levels.back();
        switch (msg.wParam) {
          case VK_UP: moveHot(l, -1); break;
          case VK_DOWN: moveHot(l, 1); break;
          case VK_RIGHT:
            // The sub-menu test keeps Right from choosing a plain command; activate can then only
            // open a level or do nothing, so its result is not needed.
            if (l.hot >= 0 && GetSubMenu(l.menu, l.hot)) activate(t, flags, owner, &chosen);
            break;
          case VK_RETURN:
          case VK_ACTION:
            done = activate(t, flags, owner, &chosen);
            break;
          case VK_LEFT:
            if (t.levels.size() > 1) closeLevel(t);
            break;
          case VK_ESCAPE:
            if (t.levels.size() > 1) closeLevel(t);
            else done = true;
            break;
          default: break;
        }
        continue;
      }
      // Dropped so that the windows under the menu do not react to keys typed into it.
      case WM_KEYUP:
      case WM_CHAR:
      case WM_HOTKEY:
        continue;
      case WM_TIMER:
        // The tick has done its work by waking the loop. Other timers fall through and are
        // dispatched, so the application's timers keep running.
        if (msg.hwnd == ticking && msg.wParam == kWakeTimer) continue;
        break;
      case WM_MOUSEMOVE:
        continue;
      case WM_LBUTTONUP:
        // The release chooses what the press pointed at (a release goes to the window
        // that took the press, wherever the pointer is then, so its position is not used).
        if (pressedInside) {
          // Cleared first, so one press leads to at most one choice.
          pressedInside = false;
          done = activate(t, flags, owner, &chosen);
        }
        continue;
      case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        // The position is relative to whichever window got the press, while levels are compared on
        // the screen.
        ClientToScreen(msg.hwnd, &p);
        int level = -1, row = -1;
        pressedInside = hit(t, p, &level, &row) && row >= 0;
        if (!hit(t, p, &level, &row)) {
          // A press outside all popups ends the menu and is not passed on to the window under it.
          done = true;
          continue;
        }
        // Sub-menus deeper than the pressed level close first, so back() is the pressed popup and
        // row belongs to it. A press on a frame closes nothing.
        if (pressedInside) {
          while (static_cast<int>(t.levels.size()) > level + 1) closeLevel(t);
          Level& l = t.levels.back();
          if (selectable(l.menu, row)) {
            l.hot = row;
            InvalidateRect(l.window, nullptr, TRUE);
          } else {
            // A separator or disabled row leaves the highlight alone, and the release that follows
            // chooses nothing.
            pressedInside = false;
          }
        }
        continue;
      }
      default:
        break;
    }
    if (PreTranslateGuiMessage(&msg)) continue;
    DispatchMessageW(&msg);
  }
  while (!t.levels.empty()) closeLevel(t);
  // Done after the popups are closed and before returning, because gTracking points to a local of
  // this function.
  gTracking = outer;
  repaintAll();
  *chosenAny = chosen != 0;
  // Zero means nothing was chosen, so an item whose id is 0 is reported the same way as a
  // cancelled menu.
  return chosen;
}

}  // namespace detail

// A second registration under the same id replaces the first. Menus already loaded do not change,
// since they hold their own items.
void registerMenuTemplate(UINT id, const std::vector<MenuTemplateItem>& popups) {
  detail::MenuGuard g(detail::gMenuLock);
  detail::gTemplates[id] = popups;
}

}  // namespace gui
}  // namespace wce

using namespace wce::gui::detail;

HMENU CreatePopupMenu() {
  MenuGuard g(gMenuLock);
  return newMenu();
}

// Bars and popups are the same kind of menu here; only their use differs.
HMENU CreateMenu() { return CreatePopupMenu(); }

// Takes the sub-menus with it, so their handles go stale too; RemoveMenu first detaches one that
// must survive.
BOOL DestroyMenu(HMENU menu) {
  MenuGuard g(gMenuLock);
  if (!menuOf(menu)) return FALSE;
  destroy(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  MenuGuard g(gMenuLock);
  return menuOf(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  MenuGuard g(gMenuLock);
  Menu* m = menuOf(menu);
  // A sub-menu must be live and must not be the menu itself, which would make it contain itself.
  if (!m || ((flags & MF_POPUP) && (!menuOf(reinterpret_cast<HMENU>(idOrMenu)) || reinterpret_cast<HMENU>(idOrMenu) == menu))) return FALSE;
  m->items.push_back(makeItem(flags, idOrMenu, text));
  return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  MenuGuard g(gMenuLock);
  Menu* m = menuOf(menu);
  if (!m || ((flags & MF_POPUP) && !menuOf(reinterpret_cast<HMENU>(idOrMenu)))) return FALSE;
  HMENU target = menu;
  size_t index = m->items.size();
  if (flags & MF_BYPOSITION) {
    // A position past the end appends.
    index = std::min<size_t>(position, m->items.size());
  } else if (!findItem(menu, position, MF_BYCOMMAND, &target, &index)) {
    return FALSE;
  }
  Menu* t = menuOf(target);
  t->items.insert(t->items.begin() + static_cast<ptrdiff_t>(index), makeItem(flags, idOrMenu, text));
  return TRUE;
}

// Removes an item, destroying its sub-menu when asked.
static BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroySub) {
  MenuGuard g(gMenuLock);
  HMENU owner;
  size_t index;
  if (!findItem(menu, position, flags, &owner, &index)) return FALSE;
  Menu* m = menuOf(owner);
  // Read before the erase, which destroys the item. With destroySub false the sub-menu stays live
  // and the caller must destroy it or attach it elsewhere.
  HMENU sub = m->items[index].sub;
  m->items.erase(m->items.begin() + static_cast<ptrdiff_t>(index));
  if (sub && destroySub) destroy(sub);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuGuard g(gMenuLock);
  HMENU owner;
  size_t index;
  if (!findItem(menu, item, flags, &owner, &index)) return -1;
  Item& it = menuOf(owner)->items[index];
  int old = static_cast<int>(it.flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so flags with neither of them enables the item. The old bits
  // are returned, or -1 when nothing matches.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuGuard g(gMenuLock);
  HMENU owner;
  size_t index;
  if (!findItem(menu, item, flags, &owner, &index)) return static_cast<DWORD>(-1);
  Item& it = menuOf(owner)->items[index];
  DWORD old = it.flags & MF_CHECKED;
  // Without MF_CHECKED in flags the mark is cleared.
  it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

int GetMenuItemCount(HMENU menu) {
  MenuGuard g(gMenuLock);
  Menu* m = menuOf(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuGuard g(gMenuLock);
  Menu* m = menuOf(menu);
  // An item that opens a sub-menu has no command and gives -1, like a bad position.
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size() || m->items[static_cast<size_t>(position)].sub) {
    return static_cast<UINT>(-1);
  }
  return m->items[static_cast<size_t>(position)].id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuGuard g(gMenuLock);
  Menu* m = menuOf(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuGuard g(gMenuLock);
  HMENU owner;
  size_t index;
  if (!findItem(menu, item, flags, &owner, &index)) return static_cast<UINT>(-1);
  const Item& it = menuOf(owner)->items[index];
  UINT state = it.flags;
  // A sub-menu of 3 items adds 0x300 to the flags. Callers that test flags must mask the count
  // off, as itemFlags does.
  if (it.sub) state |= MF_POPUP | (static_cast<UINT>(GetMenuItemCount(it.sub)) << 8);
  return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int max, UINT flags) {
  MenuGuard g(gMenuLock);
  HMENU owner;
  size_t index;
  if (!findItem(menu, item, flags, &owner, &index)) return 0;
  const std::u16string& s = menuOf(owner)->items[index].text;
  // Without a buffer the full length is returned, so a caller can size one.
  if (!text || max <= 0) return static_cast<int>(s.size());
  // Leaves room for the terminator: "Open file" with max 5 gives "Open" and returns 4.
  int n = std::min(static_cast<int>(s.size()), max - 1);
  std::copy(s.begin(), s.begin() + n, text);
  text[n] = 0;
  return n;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS*) {
  if (!IsMenu(menu) || GetMenuItemCount(menu) <= 0) return FALSE;
  bool any = false;
  UINT chosen = trackMenu(menu, flags, x, y, owner, &any);
  // The command is returned and no WM_COMMAND is posted. Otherwise it is posted, so the owner
  // handles it after the menu has closed.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (any && owner) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return any ? TRUE : FALSE;
}

HMENU LoadMenuW(HINSTANCE, UINT id) {
  std::vector<MenuTemplateItem> popups;
  {
    MenuGuard g(gMenuLock);
    auto it = gTemplates.find(id);
    if (it == gTemplates.end()) return nullptr;
    // Copied so that the menu can be built after the lock is released, whatever happens to the
    // registered template meanwhile.
    popups = it->second;
  }
  return buildFromTemplate(popups, false);
}
