// The ItemManager: native item windows by handle (index and generation, so a stale handle
// from Java is refused), their creation per Java kind, labels, layout from top to bottom,
// the vertical scroll bar, the pools of reusable windows, and the NativeItem base.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "items.h"
#include "nativeui_events.h"
#include "nuicheck.h"
#include "wce/commctrl.h"

namespace {

// A handle is the generation shifted left 12 bits, or'ed with the slot index plus one. The first
// slot in generation 1 gives 0x1001 and in generation 2 gives 0x2001. With 19 generation bits the
// sum is 31 bits, and 0 is never a valid handle.
constexpr int32_t kIndexBits = 12;
constexpr int32_t kIndexMask = (1 << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = 0x7FFFF;  // handles stay positive 32-bit ints

// Found by window, because a window procedure gets only an HWND. baseProc is the procedure the
// window had before itemProc took its place.
struct Hook {
  NativeItem* item;
  WNDPROC baseProc;
};
std::unordered_map<HWND, Hook>& hooks() {
  static std::unordered_map<HWND, Hook> map;
  return map;
}
// How many itemProc calls are on the stack. collectGarbage deletes nothing while it is above 0,
// since one of those calls may still be using its item.
int gItemDepth = 0;

LRESULT itemProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window without an entry gets default handling. This covers messages sent while ~NativeItem
  // destroys its window, after the entry was erased.
  auto it = hooks().find(hwnd);
  if (it == hooks().end()) return DefGuiProcW(hwnd, message, wParam, lParam);
  // A copy, not a reference: a handler may destroy the window, and the nested WM_NCDESTROY then
  // erases the map entry.
  Hook hook = it->second;
  ++gItemDepth;
  LRESULT result = 0;
  bool done = hook.item && hook.item->onMessage(message, wParam, lParam, &result);
  if (!done) result = CallWindowProcW(hook.baseProc, hwnd, message, wParam, lParam);
  --gItemDepth;
  // The last message of a window: its entry must go, or a later window given the same HWND would
  // reach the old item.
  if (message == WM_NCDESTROY) {
    hooks().erase(hwnd);
    if (hook.item && hook.item->hwnd == hwnd) hook.item->hwnd = nullptr;
  }
  return result;
}

LRESULT plainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefGuiProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// --- surfaces ---

NuiSurface::~NuiSurface() {
  if (bitmap) DeleteObject(bitmap);
}

HBITMAP nuiRgb565Section(const uint8_t* src, int32_t stride, int32_t w, int32_t h) {
  void* bits = nullptr;
  HBITMAP bitmap = wce::gui::createRgb565Section(w, h, &bits);
  if (!bitmap || !bits) return nullptr;
  // DIB rows are padded to whole words.
  int32_t rowBytes = (w * 2 + 3) & ~3;
  // The two row lengths differ: at w = 3 a row has 6 bytes of pixels, but section rows start 8
  // bytes apart, and source rows start `stride` bytes apart. So rows are copied one by one.
  for (int32_t row = 0; row < h; ++row) {
    std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(row) * rowBytes,
                src + static_cast<size_t>(row) * stride, static_cast<size_t>(w) * 2);
  }
  return bitmap;
}

NuiSurfaceRef nuiSnapshot(NuiRef image) {
  if (!image) return nullptr;
  NuiPixels px{};
  // The copy reads width * 2 bytes from each row, so a shorter stride is refused, as are empty
  // sizes and sides above 8192.
  if (!nuiJava().imagePixels(image, &px) || !px.pixels || px.width <= 0 || px.height <= 0 ||
      px.width > 8192 || px.height > 8192 || px.stride < px.width * 2) {
    return nullptr;
  }
  HBITMAP bitmap = nuiRgb565Section(reinterpret_cast<const uint8_t*>(px.pixels), px.stride, px.width, px.height);
  if (!bitmap) return nullptr;
  auto s = std::make_shared<NuiSurface>();
  s->bitmap = bitmap;
  s->width = px.width;
  s->height = px.height;
  return s;
}

void nuiDrawSurface(HDC dc, const NuiSurface& s, int32_t dx, int32_t dy, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Clip the source rectangle to the surface.
  if (x < 0) { dx -= x; w += x; x = 0; }
  // What is cut off at the start moves the destination by the same amount: y = -4, dy = 10, h = 20
  // becomes y = 0, dy = 14, h = 16.
  if (y < 0) { dy -= y; h += y; y = 0; }
  // A start beyond the surface makes w or h negative here, and the test below then draws nothing.
  w = std::min(w, s.width - x);
  h = std::min(h, s.height - y);
  if (w <= 0 || h <= 0 || !s.bitmap) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, s.bitmap);
  BitBlt(dc, dx, dy, w, h, mem, x, y, SRCCOPY);
  // The surface's bitmap must leave the DC before the DC goes: the surface outlives this call, and
  // GDI does not delete a bitmap that is still selected.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// --- NativeItem ---

NativeItem::~NativeItem() {
  if (hwnd && IsWindow(hwnd)) {
    // Erased before the window is destroyed, so that the closing messages cannot call onMessage on
    // an item whose derived part is already gone.
    hooks().erase(hwnd);
    DestroyWindow(hwnd);
  }
}

bool NativeItem::createWindow(HWND parent, LPCWSTR className, DWORD style, DWORD exStyle, int x, int y, int w, int h) {
  {
    // Registered on every call with the result ignored: the class only has to exist by the time
    // CreateWindowExW names it.
    WNDCLASSW wc{};
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = u"Zelk_NuiPlain";
    RegisterClassW(&wc);
  }
  if (!className) className = u"Zelk_NuiPlain";
  hwnd = CreateWindowExW(exStyle, className, u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  if (!hwnd) return false;
  baseProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWL_WNDPROC));
  // The entry comes before the procedure is swapped, so itemProc finds it from its first message.
  // Messages sent during CreateWindowExW went to the class's own procedure and never reach
  // onMessage.
  hooks()[hwnd] = Hook{this, baseProc};
  SetWindowLongPtrW(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(itemProc));
  return true;
}

LRESULT NativeItem::base(UINT message, WPARAM wParam, LPARAM lParam) {
  // Goes past itemProc, so an onMessage handler can run the control's own behaviour first and then
  // add to it without being called again for the same message.
  return CallWindowProcW(baseProc, hwnd, message, wParam, lParam);
}

RECT NativeItem::rectInParent() const { return nuiChildRect(hwnd); }

RECT nuiChildRect(HWND child) {
  // The GUI layer keeps a child's window rectangle in its parent's client coordinates.
  RECT r{};
  GetWindowRect(child, &r);
  return r;
}

// --- ItemManager: handles ---

ItemManager::ItemManager(HWND formWindow) : form(formWindow) { updateItemWidth(); }

// releaseAll may leave items in the graveyard when a message is in progress; here they are deleted
// regardless.
ItemManager::~ItemManager() { releaseAll(); graveyard_.clear(); }

RECT ItemManager::client() const {
  RECT r{};
  GetClientRect(form, &r);
  return r;
}

// Takes the first empty slot and keeps the generation its last occupant left behind. A refused
// item is destroyed on return, together with its window.
int32_t ItemManager::allocate(std::unique_ptr<NativeItem> item) {
  size_t index = 0;
  while (index < slots_.size() && slots_[index].item) ++index;
  // The highest index let through is 4094, so index + 1 still fits the 12 index bits.
  if (index >= static_cast<size_t>(kIndexMask)) return 0;  // no room: the item is refused
  if (index == slots_.size()) slots_.emplace_back();
  Slot& s = slots_[index];
  s.item = std::move(item);
  int32_t handle = static_cast<int32_t>((s.generation << kIndexBits) | static_cast<uint32_t>(index + 1));
  s.item->handle = handle;
  return handle;
}

// The item gets a handle but no place in the layout; that takes insertShown and a layout call.
int32_t ItemManager::adopt(std::unique_ptr<NativeItem> item) { return allocate(std::move(item)); }

NativeItem* ItemManager::find(int32_t handle) const {
  if (handle <= 0) return nullptr;
  // 0x2003 means slots_[2] in generation 2. Once that item is released the slot moves on to
  // generation 3, and the old handle yields null even if the slot is filled again.
  size_t index = static_cast<size_t>(handle & kIndexMask);
  uint32_t generation = static_cast<uint32_t>(handle) >> kIndexBits;
  if (index == 0 || index > slots_.size()) return nullptr;
  const Slot& s = slots_[index - 1];
  if (!s.item || s.generation != generation) return nullptr;
  return s.item.get();
}

NativeItem* ItemManager::fromWindow(HWND hwnd) const {
  auto it = hooks().find(hwnd);
  if (it == hooks().end() || !it->second.item) return nullptr;
  // The lookup through find refuses an item that has left its slot but still has a hooked window,
  // as happens while release destroys it.
  return find(it->second.item->handle) == it->second.item ? it->second.item : nullptr;
}

void ItemManager::release(int32_t handle) {
  NativeItem* item = find(handle);
  if (!item) return;
  Slot& s = slots_[static_cast<size_t>(handle & kIndexMask) - 1];
  // The slot is emptied and its generation advanced before the window is destroyed, so messages
  // sent during the destruction already find the handle refused. The item's label is not touched:
  // itemsChanged and releaseAll see to labels.
  std::unique_ptr<NativeItem> owned = std::move(s.item);
  // Runs from 1 to 0x7FFFF and then back to 1, never 0.
  s.generation = (s.generation % kGenerationMask) + 1;
  items_.erase(std::remove(items_.begin(), items_.end(), handle), items_.end());
  if (focusItem == handle) focusItem = 0;
  if (g_commandManager && g_commandManager->focusedItem == handle) g_commandManager->setFocusedItem(0, {});
  HWND w = owned->hwnd;
  if (w && IsWindow(w)) DestroyWindow(w);
  // Not deleted outright: release may have been called from this very item's onMessage, which
  // still has to return.
  graveyard_.push_back(std::move(owned));
  collectGarbage();
}

void ItemManager::collectGarbage() {
  // Otherwise the items wait for a later call that comes when no item procedure is running and the
  // form is at most one message deep.
  if (gItemDepth == 0 && nuiForm().messageDepth <= 1) graveyard_.clear();
}

// --- pools ---

int ItemManager::poolOf(const NativeItem* item) const {
  switch (item->kind) {
    case kNuiKindStringItem: return 0;
    // Popup and other choice groups wait in separate pools, so taking from one pool never yields
    // the other sort.
    case kNuiKindChoiceGroup: return static_cast<const NativeChoiceGroup*>(item)->popup ? 2 : 1;
    case kNuiKindImageItem: return 3;
    case kNuiKindGauge: return 4;
    case kNuiKindCustomItem: return 5;
    default: return -1;
  }
}

void ItemManager::pool(int32_t handle) {
  NativeItem* item = find(handle);
  if (!item) return;
  int which = poolOf(item);
  // Kinds without a pool, such as labels, and windows beyond the 15 a pool holds are destroyed
  // instead.
  if (which < 0 || pools_[which].size() >= static_cast<size_t>(kPoolLimit)) {
    release(handle);
    return;
  }
  items_.erase(std::remove(items_.begin(), items_.end(), handle), items_.end());
  if (focusItem == handle) focusItem = 0;
  if (g_commandManager && g_commandManager->focusedItem == handle) g_commandManager->setFocusedItem(0, {});
  // The next user of the window must not inherit commands, label or focus state from this one.
  item->clearCommands();
  item->defaultCommand = 0;
  item->label.clear();
  item->focused = false;
  if (item->hwnd) ShowWindow(item->hwnd, SW_HIDE);
  // The pooled window moves to a fresh handle at once: the one Java held is refused from now on.
  Slot& s = slots_[static_cast<size_t>(handle & kIndexMask) - 1];
  // The item leaves its slot only to be allocated again: 0x1001 may become 0x2001 in the same
  // slot. A pooled item thus stays live in slots_, where find and releaseAll reach it.
  std::unique_ptr<NativeItem> owned = std::move(s.item);
  s.generation = (s.generation % kGenerationMask) + 1;
  int32_t fresh = allocate(std::move(owned));
  if (fresh) pools_[which].push_back(fresh);
}

std::unique_ptr<NativeItem> ItemManager::takeFromPool(int which) {
  while (!pools_[which].empty()) {
    // The most recently pooled window is reused first. The caller becomes the owner, and the item
    // has no valid handle until it is allocated again.
    int32_t handle = pools_[which].back();
    pools_[which].pop_back();
    if (!find(handle)) continue;
    Slot& s = slots_[static_cast<size_t>(handle & kIndexMask) - 1];
    std::unique_ptr<NativeItem> owned = std::move(s.item);
    s.generation = (s.generation % kGenerationMask) + 1;
    if (owned->hwnd) ShowWindow(owned->hwnd, SW_SHOW);
    return owned;
  }
  return nullptr;
}

void ItemManager::updateItemWidth() {
  RECT c = client();
  // The 6 is placeWindow's 3-pixel margin on both sides. A client 240 wide with a scroll bar of 13
  // gives items 221 wide.
  itemWidth = (c.right - c.left) - GetSystemMetrics(SM_CXVSCROLL) - 6;
}

namespace {

// Gives a window a new width, its height kept.
void setWidth(HWND hwnd, int32_t width) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  SetWindowPos(hwnd, nullptr, 0, 0, std::max<int32_t>(width, 1), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Widens a list view's one column to the list's width less a scroll bar's room, as it was
// made.
void fitColumn(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, 0, std::max<LONG>(r.right - r.left - GetSystemMetrics(SM_CXVSCROLL), 1));
}

}  // namespace

void ItemManager::fitToWindow() {
  updateItemWidth();
  // Pooled windows are resized along with the shown ones, since they would otherwise come back at
  // the old width.
  std::vector<int32_t> all = items_;
  for (auto& [item, label] : labels_) all.push_back(label);
  for (auto& p : pools_) all.insert(all.end(), p.begin(), p.end());
  for (int32_t h : all) {
    NativeItem* item = find(h);
    if (!item || !item->hwnd) continue;
    switch (item->kind) {
      case kNuiKindChoiceGroup:
        setWidth(item->hwnd, itemWidth);
        SendMessageW(item->hwnd, LVM_SETCOLUMNWIDTH, 0, itemWidth);
        break;
      case kNuiKindTextField:
      case kNuiKindDateField:
        setWidth(item->hwnd, itemWidth);
        break;
      case kNuiKindStringItem:
      case kNuiKindLabel: {
        auto* s = static_cast<NativeStringItem*>(item);
        s->available = itemWidth - (s->appearance == kAppearanceButton ? 6 : 0);
        // Setting the same text again fits it to the new available width. A copy is passed so that
        // the argument does not refer to the item's own field.
        s->setText(std::u16string(s->text));
        break;
      }
      case kNuiKindGauge:
        static_cast<NativeGauge*>(item)->resize();
        break;
      case kNuiKindList:
      case kNuiKindTextBox: {
        // The screens made over the whole form take its whole new size.
        RECT c = client();
        SetWindowPos(item->hwnd, nullptr, 0, 0, c.right - c.left, c.bottom - c.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (item->kind == kNuiKindList) fitColumn(item->hwnd);
        break;
      }
      default:
        break;
    }
  }
  // Laid out again from the top, the view is at the top: the focused item is brought into it.
  layoutFrom(0);
  if (NativeItem* focused = fromWindow(GetFocus())) scrollIntoView(focused);
  InvalidateRect(form, nullptr, TRUE);
  // The lambda's result also steers the enumeration: a nonzero value goes on to the next child.
  EnumChildWindows(form, [](HWND c, LPARAM) { return InvalidateRect(c, nullptr, TRUE); }, 0);
}

void ItemManager::releaseAll() {
  // release leaves labels_ alone, so the loop may walk the map while the labels go.
  for (auto& [item, label] : labels_) release(label);
  labels_.clear();
  // A copy, because release removes each handle from items_.
  std::vector<int32_t> shownNow = items_;
  for (int32_t h : shownNow) release(h);
  items_.clear();
  for (auto& p : pools_) {
    std::vector<int32_t> all = p;
    p.clear();
    for (int32_t h : all) release(h);
  }
  // Whatever else was adopted (the popup's list) goes too.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].item) release(slots_[i].item->handle);
  }
  focusItem = 0;
}

// --- items shown ---

void ItemManager::insertShown(size_t index, int32_t handle) {
  // An index past the end appends. Nothing is moved on screen until a layout call follows.
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(index), handle);
}

int32_t ItemManager::labelOf(int32_t handle) const {
  auto it = labels_.find(handle);
  return it == labels_.end() ? 0 : it->second;
}

void ItemManager::itemsChanged(int32_t item, int32_t index, int32_t count) {
  bool given = item != 0 && find(item) != nullptr;
  // The given item may already stand at the end of the list. It is taken off first, so that index
  // and count refer to the others only: with A, B, C, N and N given at index 1, count 1, B goes
  // and the result is A, N, C.
  if (given && !items_.empty() && items_.back() == item) items_.pop_back();
  int32_t size = static_cast<int32_t>(items_.size());
  index = std::clamp(index, 0, size);
  // Clamped after index, so the range stays inside the list: index 5 in a list of 3 becomes 3, and
  // count becomes 0.
  count = std::clamp(count, 0, size - index);
  std::vector<int32_t> gone(items_.begin() + index, items_.begin() + index + count);
  items_.erase(items_.begin() + index, items_.begin() + index + count);
  for (int32_t h : gone) {
    // Labels are keyed by the item's handle, so this must come before pool retires that handle.
    auto it = labels_.find(h);
    if (it != labels_.end()) {
      release(it->second);
      labels_.erase(it);
    }
    // The given item may itself be in the replaced range. It keeps its window and handle and is
    // inserted again below, but its label is gone until setLabel makes a new one.
    if (h == item) continue;
    pool(h);
  }
  if (given) insertShown(static_cast<size_t>(index), item);
  layoutFrom(static_cast<size_t>(index));
}

void ItemManager::setLabel(int32_t handle, const std::u16string& text) {
  NativeItem* item = find(handle);
  if (!item || std::find(items_.begin(), items_.end(), handle) == items_.end()) return;
  // Equal text is skipped only if a label window exists; after a removed label or a failed
  // creation the same text makes one.
  if (text == item->label && labels_.count(handle)) return;
  item->label = text;
  auto it = labels_.find(handle);
  NativeStringItem* label = it == labels_.end() ? nullptr : findAs<NativeStringItem>(it->second, kNuiKindLabel);
  if (!label) {
    auto made = std::make_unique<NativeStringItem>(kNuiKindLabel);
    made->appearance = kAppearanceLabel;
    made->available = itemWidth;
    // The window starts as 1 x 1 at y 1000; layoutFromItem moves it to its place above the item.
    if (!made->createWindow(form, u"Static", 0x50000000, 0, 0, 1000, 1, 1)) return;
    // Taken before the move, which leaves `made` empty.
    NativeStringItem* raw = made.get();
    int32_t h = allocate(std::move(made));
    if (!h) return;
    labels_[handle] = h;
    label = raw;
  }
  label->setText(text);
  layoutFromItem(handle);
}

// --- layout ---

void ItemManager::placeWindow(HWND w, int32_t layout, int32_t* y, HWND* after) {
  RECT wr{};
  GetWindowRect(w, &wr);
  int32_t width = wr.right - wr.left, height = wr.bottom - wr.top;
  int32_t x = 0, top = *y;
  // With margins, a window 101 wide in an item width of 221 lands at x = 3 by default, 123 for
  // alignment 2 and 63 for alignment 3.
  if (layout != kLayoutNoMargins) {
    x += 3;
    top += 5;
    int32_t align = layout & 0xF;
    if (align == 2) x += itemWidth - width;
    if (align == 3) x += (itemWidth - width) / 2;
  }
  // Each window goes directly behind the one before it in z-order, which is the order
  // GetNextDlgTabItem follows, so traversal matches the display order.
  SetWindowPos(w, *after, x, top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  *after = w;
  *y = top + height;
}

void ItemManager::layoutFrom(size_t k) {
  RECT c = client();
  int32_t y = c.top;
  HWND after = HWND_BOTTOM;
  if (k > items_.size()) k = items_.size();
  // Starting below the previous item as it stands now keeps the current scroll position. A layout
  // from 0 starts at the client top instead, which scrolls the view back to the start.
  if (k > 0) {
    if (NativeItem* prev = find(items_[k - 1])) {
      if (prev->hwnd) {
        y = prev->rectInParent().bottom;
        after = prev->hwnd;
      }
    }
  }
  for (size_t i = k; i < items_.size(); ++i) {
    NativeItem* item = find(items_[i]);
    if (!item || !item->hwnd) continue;
    // Takes the full width and whatever height is left, without margins or a label. Items after it
    // start at the bottom edge of the client area.
    if (item->layout == kLayoutFill) {
      SetWindowPos(item->hwnd, after, c.left, y, c.right - c.left, std::max<int32_t>(0, c.bottom - y),
                   SWP_SHOWWINDOW | SWP_NOACTIVATE);
      after = item->hwnd;
      y = c.bottom;
      continue;
    }
    // The label uses the item's alignment. From y = 0 a label 14 high spans 5 to 19, and the
    // item's top follows at 25: one extra pixel plus its own margin of 5.
    if (NativeItem* label = find(labelOf(items_[i]))) {
      if (label->hwnd) {
        placeWindow(label->hwnd, item->layout, &y, &after);
        y += 1;
      }
    }
    placeWindow(item->hwnd, item->layout, &y, &after);
  }
  updateScrollRange();
}

void ItemManager::layoutFromItem(int32_t handle) {
  auto it = std::find(items_.begin(), items_.end(), handle);
  if (it != items_.end()) layoutFrom(static_cast<size_t>(it - items_.begin()));
}

void ItemManager::updateScrollRange() {
  if (items_.empty()) return;
  NativeItem* first = find(items_.front());
  NativeItem* last = find(items_.back());
  if (!first || !last || !first->hwnd || !last->hwnd) return;
  // These are client coordinates, which shift as the form scrolls. The range is therefore relative
  // to the present view, whose position is the 0 left in si: contents scrolled up by 100 give a
  // range that starts 100 below zero.
  int32_t top = first->rectInParent().top;
  if (NativeItem* label = find(labelOf(items_.front()))) {
    if (label->hwnd) top = std::min<int32_t>(top, label->rectInParent().top);
  }
  int32_t bottom = last->rectInParent().bottom;
  RECT c = client();
  int32_t height = c.bottom - c.top;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // Contents from 5 to 405 in a height of 294 give the range 0 to 410 with a page of 294. If
  // everything fits, the range stays all zero and there is nothing to scroll.
  if (bottom - top > height) {
    SetWindowLongPtrW(form, GWL_STYLE, GetWindowLongPtrW(form, GWL_STYLE) | WS_VSCROLL);
    si.nMin = top - 5;
    si.nMax = bottom + 5;
    si.nPage = static_cast<UINT>(height);
  }
  SetScrollInfo(form, SB_VERT, &si, TRUE);
}

void ItemManager::scrollBy(int32_t d) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(form, SB_VERT, &si)) return;
  int32_t page = static_cast<int32_t>(si.nPage);
  // The last position still shows a full page: range 0 to 410 with page 294 ends at 117. From
  // position 100 a request for 50 thus moves only 17.
  int32_t highest = std::max(si.nMin, si.nMax - std::max(page, 1) + 1);
  int32_t target = std::clamp(si.nPos + d, si.nMin, highest);
  d = target - si.nPos;
  if (d == 0) return;
  // The contents move against the scroll direction, and the child windows move with them, so
  // rectInParent gives their new places afterwards.
  ScrollWindowEx(form, 0, -d, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  SetScrollPos(form, SB_VERT, target, TRUE);
}

void ItemManager::onVScroll(WPARAM wParam) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(form, SB_VERT, &si)) return;
  // Steps are shares of the distance that can be scrolled, at least 5 pixels: a distance of 116
  // gives a line of 5 and a page of 11. A page here is not a screenful.
  int32_t r = si.nMax - static_cast<int32_t>(si.nPage) - si.nMin;
  int32_t line = std::max(5, r / 20), page = std::max(5, r / 10);
  int32_t d = 0;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: d = -line; break;
    case SB_LINEDOWN: d = line; break;
    case SB_PAGEUP: d = -page; break;
    case SB_PAGEDOWN: d = page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: d = si.nMin + static_cast<int16_t>(HIWORD(wParam)) - si.nPos; break;
    default: return;
  }
  scrollBy(d);
}

void ItemManager::scrollIntoView(NativeItem* item) {
  if (!item || !item->hwnd) return;
  RECT v = client(), r = item->rectInParent();
  if (r.top < v.top) {
    scrollBy(r.top - v.top);
  } else if (r.bottom > v.bottom) {
    // Never scrolls past the item's top: in a view of 0 to 294, an item from 200 to 600 moves by
    // 200, not 306, and so shows its beginning.
    scrollBy(std::min<int32_t>(r.bottom - v.bottom, r.top - v.top));
  }
}

void ItemManager::focusByTraversal(HWND next, int32_t direction) {
  // SetFocus delivers the focus messages before it returns, so their handlers can read the
  // direction; it must be back at 0 for focus changes that are not traversals.
  traversing = direction;
  SetFocus(next);
  traversing = 0;
}

bool ItemManager::traverse(NativeItem* item, bool down) {
  RECT v = client();
  int32_t h3 = (v.bottom - v.top) / 3;
  RECT i = item->rectInParent();
  HWND next = GetNextDlgTabItem(form, item->hwnd, down ? FALSE : TRUE);
  RECT n = next ? nuiChildRect(next) : RECT{};
  if (!down) {
    // An item reaching beyond the view is scrolled by a third of the height per key press, and the
    // focus leaves it only once its edge is visible.
    if (i.top < v.top) {
      scrollBy(-h3);
      return true;
    }
    // GetNextDlgTabItem wraps from the first item to the last. Requiring the next one to lie
    // higher keeps the focus in place at the top.
    if (next && next != item->hwnd && n.top < i.top) {
      focusByTraversal(next, 1);
      // Limited so that the new item's bottom stays in view: in a view of 0 to 294, an item from
      // -300 to 280 scrolls by 14 rather than the full third of 98.
      if (n.top < v.top) scrollBy(-std::min<int32_t>(v.bottom - n.bottom, h3));
    }
    // The key counts as used even when nothing could move.
    return true;
  }
  if (i.bottom > v.bottom) {
    scrollBy(h3);
    return true;
  }
  if (next && next != item->hwnd && n.bottom > i.bottom) {
    focusByTraversal(next, 6);
    // The mirror case: an item from 40 to 400 scrolls by 40, which puts its top at the top of the
    // view, and one from 250 to 350 by the third, 98.
    if (n.bottom > v.bottom) scrollBy(std::min<int32_t>(n.top - v.top, h3));
  }
  return true;
}
