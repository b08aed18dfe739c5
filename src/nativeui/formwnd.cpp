// The form window "Zelk_NativeUI": its creation on the UI thread, its message loop and
// filter, Canvas input turned into native UI events, full-screen mode, the Canvas blit, and
// the dispatch of the WM_FORM_* messages to the CommandManager, the ItemManager and the items.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "items.h"
#include "nativeui_events.h"
#include "nativeui_host.h"
#include "nuicheck.h"
#include "virtual_keys.h"
#include "wce/commctrl.h"
#include "wce/dialog.h"

HWND g_formWnd = nullptr;

namespace {

// Set while the UI's end (FormDlg_hide) closes the window: only that close destroys it.
std::atomic<bool> gHiding{false};
// Set once a form window was destroyed, until the next one is made.
std::atomic<bool> gWindowGone{false};
// Set while the shown screen is complete (FormDlg_setScreenComplete).
std::atomic<bool> gScreenComplete{false};

constexpr LPCWSTR kClassName = u"Zelk_NativeUI";
constexpr int32_t kTickerHeight = NativeTicker::kHeight;
constexpr DWORD kDragInterval = 40;
constexpr size_t kMaxHandOverBytes = 4096;
// The test probes' message (FormDlg_runOnUiThread), outside the WM_FORM_* range.
constexpr UINT kRunOnUiThread = WM_APP + 0x90;
bool gRunsLoop = false;

// Virtual key to MIDP key code for a Canvas; 0 when the key has none.
int32_t canvasKeyCode(WPARAM vk) { return midpKeyOfVirtualKey(static_cast<int>(vk)); }

bool isCanvas(const FormWnd& f) { return f.shownKind == kNuiKindCanvas || f.shownKind == kNuiKindGameCanvas; }

HWND mainWindow() { return nuiHost().mainWindow(); }

// The item whose control has the focus, or null.
NativeItem* focusedItem(FormWnd& f) {
  return f.itemManager ? f.itemManager->fromWindow(GetFocus()) : nullptr;
}

bool isEditItem(const NativeItem* item) {
  return item && (item->kind == kNuiKindTextBox || item->kind == kNuiKindTextField);
}

void requireCommandManager(FormWnd& f) { nuiCheck(f.commandManager != nullptr, __FILE__, __LINE__, "_commandManager"); }
void requireItemManager(FormWnd& f) { nuiCheck(f.itemManager != nullptr, __FILE__, __LINE__, "_itemManager"); }

// The work area with its bottom lowered by the menu bar.
RECT workArea(const FormWnd& f) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  work.bottom -= f.barHeight;
  return work;
}

bool tickerShown(FormWnd& f) {
  NativeTicker* t = f.itemManager ? f.itemManager->findAs<NativeTicker>(f.ticker, kNuiKindTicker) : nullptr;
  return t && t->shown;
}

// From now on the Canvas area may show other pixels than the last copy of an image: the
// next copy of what was drawn copies the whole image.
void forgetInStep(FormWnd& f) { f.inStepPixels = nullptr; }

// --- WM_FORM_* handlers ---

LRESULT onClear(FormWnd& f) {
  requireCommandManager(f);
  ++f.screenGeneration;
  f.keysFromEarlierScreens = 0;
  forgetInStep(f);
  if (f.popupDialog && IsWindow(f.popupDialog)) EndDialog(f.popupDialog, -1);
  f.commandManager->cancelContextMenu();
  f.commandManager->newScreen();
  f.commands.clear();
  f.commandManager->setFocusedItem(0, {});
  f.commandManager->setDisplayableCommands(f.commands);
  f.commandManager->displayableId = 0;
  f.commandManager->setFullScreenMenuMode(false);
  if (f.itemManager) f.itemManager->releaseAll();
  f.ticker = f.list = f.textBox = f.alertImage = f.alertText = f.alertGauge = 0;
  f.savedFocus = nullptr;
  SetWindowLongPtrW(f.hwnd, GWL_STYLE, GetWindowLongPtrW(f.hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VSCROLL));
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  SetScrollInfo(f.hwnd, SB_VERT, &si, TRUE);
  InvalidateRect(f.hwnd, nullptr, TRUE);
  return 1;
}

LRESULT onCreatePeer(FormWnd& f, int32_t kind, NuiRef object) {
  requireItemManager(f);
  ItemManager& items = *f.itemManager;
  if (kind == kNuiKindAlert) {
    // The Alert shows as an image item and a string item, both centred.
    NativeImageItem* image = nullptr;
    if (int32_t h = items.createAlertPart(kNuiKindImageItem)) {
      image = items.findAs<NativeImageItem>(h, kNuiKindImageItem);
      f.alertImage = h;
    }
    if (image) {
      image->appearance = kAppearancePlain;
      image->layout = 3;
      image->setImage(nuiSnapshot(nuiRef(object, NuiField::kAlertImage)));
    }
    if (int32_t h = items.createAlertPart(kNuiKindStringItem)) {
      f.alertText = h;
      if (auto* text = items.findAs<NativeStringItem>(h, kNuiKindStringItem)) {
        text->appearance = kAppearancePlain;
        text->layout = 3;
        text->setText(nuiTextOrEmpty(nuiRef(object, NuiField::kAlertText)));
      }
    }
    items.layoutFrom(0);
    return 1;
  }
  int32_t handle = items.create(kind, object);
  if (kind == kNuiKindList) f.list = handle;
  if (kind == kNuiKindTextBox) f.textBox = handle;
  return handle;
}

bool hasScrollBar(const FormWnd& f) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  return (GetWindowLongPtrW(f.hwnd, GWL_STYLE) & WS_VSCROLL) && GetScrollInfo(f.hwnd, SB_VERT, &si) &&
         si.nMax > si.nMin;
}

LRESULT onAlert(FormWnd& f, WPARAM op, NuiRef object) {
  requireItemManager(f);
  ItemManager& items = *f.itemManager;
  switch (op) {
    case 2:
      if (auto* text = items.findAs<NativeStringItem>(f.alertText, kNuiKindStringItem)) {
        text->setText(nuiTextOrEmpty(object));
        items.layoutFromItem(f.alertText);
      }
      return hasScrollBar(f) ? 1 : 0;
    case 3:
      if (auto* image = items.findAs<NativeImageItem>(f.alertImage, kNuiKindImageItem)) {
        image->setImage(nuiSnapshot(object));
        items.layoutFromItem(f.alertImage);
      }
      return hasScrollBar(f) ? 1 : 0;
    case 4:
      // One indicator at a time: the previous gauge goes before the new one is made.
      if (f.alertGauge) items.release(f.alertGauge);
      f.alertGauge = object ? items.create(kNuiKindGauge, object) : 0;
      items.layoutFrom(0);
      return 0;
    case 5:
      items.releaseAll();
      f.alertImage = f.alertText = f.alertGauge = 0;
      f.ticker = 0;
      return 0;
    default:
      return 0;
  }
}

LRESULT onSetTicker(FormWnd& f, NuiRef text) {
  requireItemManager(f);
  ItemManager& items = *f.itemManager;
  NativeTicker* ticker = items.findAs<NativeTicker>(f.ticker, kNuiKindTicker);
  if (!text) {
    if (ticker) items.release(f.ticker);
    f.ticker = 0;
    items.layoutFrom(0);
    return 1;
  }
  if (!ticker) {
    auto made = std::make_unique<NativeTicker>();
    RECT c = items.client();
    if (!made->createWindow(f.hwnd, u"Static", 0x50800000, 0, 0, 0, c.right - c.left, kTickerHeight)) return 1;
    ticker = made.get();
    f.ticker = items.adopt(std::move(made));
    if (!f.ticker) return 1;
    items.insertShown(0, f.ticker);
    if (f.fullScreen) ticker->setShown(false);
  }
  ticker->setText(nuiTextOrEmpty(text));
  items.layoutFrom(0);
  return 1;
}

LRESULT onFullScreen(FormWnd& f, int32_t id, bool on) {
  if (on == f.fullScreen) return 1;
  f.fullScreen = on;
  NativeTicker* ticker = f.itemManager ? f.itemManager->findAs<NativeTicker>(f.ticker, kNuiKindTicker) : nullptr;
  int32_t height = f.screenHeight;
  if (on) {
    MoveWindow(f.hwnd, 0, 0, f.screenWidth, f.screenHeight, TRUE);
    SetForegroundWindow(f.hwnd);
    SHFullScreen(f.hwnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    if (f.commandManager) f.commandManager->setFullScreenMenuMode(true);
    if (ticker) ticker->setShown(false);
  } else {
    SHFullScreen(f.hwnd, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
    RECT r = workArea(f);
    MoveWindow(f.hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    height = r.bottom - r.top;
    if (f.commandManager) f.commandManager->setFullScreenMenuMode(false);
    if (ticker) ticker->setShown(true);
  }
  if (f.itemManager) f.itemManager->layoutFrom(0);
  if (id != 0) {
    NativeUi_postSizeChanged(id, f.screenWidth, height);
    NativeUi_postPaint(id);
  }
  return 1;
}

// The area a Canvas copy may cover: the client area below the ticker, in the image's
// coordinates, with the ticker's height that shifts it down in the window.
struct CanvasArea {
  int32_t width = 0, height = 0, shift = 0;
};

// The Canvas area now, read once for a copy.
CanvasArea canvasArea(FormWnd& f) {
  CanvasArea a;
  a.shift = tickerShown(f) ? kTickerHeight : 0;
  RECT c{};
  GetClientRect(f.hwnd, &c);
  a.width = std::max<int32_t>(c.right, 0);
  a.height = std::max<int32_t>(c.bottom - a.shift, 0);
  return a;
}

// Makes sure the Canvas section has the area's size, making it again when the size changed;
// false when there is none.
bool fitCanvasSection(FormWnd& f, const CanvasArea& a) {
  if (f.canvasSection && f.canvasWidth == a.width && f.canvasHeight == a.height) return true;
  void* bits = nullptr;
  HBITMAP section = a.width > 0 && a.height > 0 ? wce::gui::createRgb565Section(a.width, a.height, &bits) : nullptr;
  if (!section || !bits) {
    if (section) DeleteObject(section);
    return false;
  }
  SelectObject(f.memoryDc, section);
  if (f.canvasSection) DeleteObject(f.canvasSection);
  f.canvasSection = section;
  f.canvasBits = static_cast<uint8_t*>(bits);
  f.canvasWidth = a.width;
  f.canvasHeight = a.height;
  return true;
}

// Copies the pixels of rectangle r (image coordinates; rows `stride` bytes apart from src,
// which holds r's top left pixel) to the window, below the ticker when one is shown: straight
// to the window's surface and the screen where the window shows the whole rectangle, else
// written into the Canvas section once and the section's rectangle blitted to the window.
void drawPixels(FormWnd& f, const CanvasArea& a, const uint8_t* src, int32_t stride, const RECT& r) {
  // Only what lies inside the area (it may have shrunk since the pixels were taken).
  int32_t w = std::min<int32_t>(r.right, a.width) - r.left, h = std::min<int32_t>(r.bottom, a.height) - r.top;
  if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0) return;
  // Where nothing covers the rectangle the rows go to the window and the screen in one pass.
  if (wce::gui::showPixels(f.hwnd, r.left, r.top + a.shift, w, h, src, stride)) return;
  if (!fitCanvasSection(f, a)) return;
  // DIB rows are padded to whole words.
  const size_t rowBytes = (static_cast<size_t>(f.canvasWidth) * 2 + 3) & ~static_cast<size_t>(3);
  uint8_t* to = f.canvasBits + static_cast<size_t>(r.top) * rowBytes + static_cast<size_t>(r.left) * 2;
  if (static_cast<size_t>(w) * 2 == rowBytes && static_cast<size_t>(stride) == rowBytes) {
    std::memcpy(to, src, rowBytes * static_cast<size_t>(h));  // whole rows on both sides: one copy
  } else {
    for (int32_t row = 0; row < h; ++row) {
      std::memcpy(to + static_cast<size_t>(row) * rowBytes, src + static_cast<size_t>(row) * stride, static_cast<size_t>(w) * 2);
    }
  }
  HDC dc = GetDC(f.hwnd);
  BitBlt(dc, r.left, r.top + a.shift, w, h, f.memoryDc, r.left, r.top, SRCCOPY);
  ReleaseDC(f.hwnd, dc);
}

// The rectangle (x, y, w, h) of an image of px's size clipped to it and to the area, as
// {x0, y0, x1, y1} exclusive; false when nothing is left.
bool clipToArea(const NuiPixels& px, const CanvasArea& area, int32_t x, int32_t y, int32_t w, int32_t h, RECT* out) {
  int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  int64_t x1 = std::min<int64_t>({static_cast<int64_t>(x) + std::max(w, 0), px.width, area.width});
  int64_t y1 = std::min<int64_t>({static_cast<int64_t>(y) + std::max(h, 0), px.height, area.height});
  if (x1 <= x0 || y1 <= y0) return false;
  *out = RECT{static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1), static_cast<LONG>(y1)};
  return true;
}

// Copies the clipped rectangle r of the image's pixels to the window.
void copyImageRect(FormWnd& f, const CanvasArea& area, const NuiPixels& px, const RECT& r) {
  const auto* base = reinterpret_cast<const uint8_t*>(px.pixels);
  drawPixels(f, area, base + static_cast<size_t>(r.top) * px.stride + static_cast<size_t>(r.left) * 2, px.stride, r);
}

// WM_FORM_BLIT: copies a rectangle of a Canvas image to the window (a copy the 40 ms rule
// holds back never comes here: the flush the UI timer brings copies it).
LRESULT onBlit(FormWnd& f, const NuiRecord* r) {
  if (!r || (!r->ref && !r->pixels)) return 0;
  NuiPixels px{};
  if (r->pixels) px = *r->pixels;
  if ((!r->pixels && !nuiJava().imagePixels(r->ref, &px)) || !px.pixels || px.width <= 0 || px.height <= 0 || px.stride < px.width * 2) {
    if (r->drawnOnly) forgetInStep(f);
    return 0;
  }
  // Clip the rectangle to the image, then to the window below the ticker.
  const CanvasArea area = canvasArea(f);
  int32_t rx = r->a, ry = r->b, rw = r->c, rh = r->d;
  bool inStep = false;
  if (r->drawnOnly) {
    // What was drawn alone is enough where the area shows the image's last copy in full.
    inStep = f.inStepPixels == px.pixels && f.inStepWidth == area.width && f.inStepHeight == area.height &&
             f.inStepShift == area.shift;
    if (!inStep) {
      rx = ry = 0;
      rw = px.width;
      rh = px.height;
    }
    f.inStepPixels = px.pixels;
    f.inStepWidth = area.width;
    f.inStepHeight = area.height;
    f.inStepShift = area.shift;
  }
  if (inStep && r->parts && r->parts->count > 0) {
    // Only the places drawn: the pixels between them are shown already.
    for (int32_t i = 0; i < r->parts->count && i < kNuiDrawnParts; ++i) {
      const int32_t* b = r->parts->box[i];
      RECT part;
      if (clipToArea(px, area, b[0], b[1], b[2] - b[0] + 1, b[3] - b[1] + 1, &part)) copyImageRect(f, area, px, part);
    }
    return 0;
  }
  RECT rect;
  if (!clipToArea(px, area, rx, ry, rw, rh, &rect)) return 0;
  copyImageRect(f, area, px, rect);
  NuiPixels twin{};
  if (!r->drawnOnly && r->ref2 && rect.left == 0 && rect.top == 0 && rect.right == std::min<int32_t>(px.width, area.width) &&
      rect.bottom == std::min<int32_t>(px.height, area.height) && nuiJava().imagePixels(r->ref2, &twin) && twin.pixels) {
    // The area now shows all of an image that stands for `ref2`: what is drawn on ref2 from
    // now on is all the window lacks.
    f.inStepPixels = twin.pixels;
    f.inStepWidth = area.width;
    f.inStepHeight = area.height;
    f.inStepShift = area.shift;
  }
  return 0;
}

// WM_FORM_BLIT read back: what the window shows of a rectangle of the Canvas area, read through the
// Canvas section into the image (image coordinates), clipped to both; 1 when copied.
LRESULT onReadBack(FormWnd& f, const NuiRecord* r) {
  NuiPixels px{};
  if (!r || !r->ref || !nuiJava().imagePixels(r->ref, &px) || !px.pixels || px.stride < px.width * 2) return 0;
  const CanvasArea area = canvasArea(f);
  RECT c;
  if (!clipToArea(px, area, r->a, r->b, r->c, r->d, &c) || !fitCanvasSection(f, area)) return 0;
  const int64_t x0 = c.left, y0 = c.top, y1 = c.bottom;
  const int32_t w = c.right - c.left, h = c.bottom - c.top;
  HDC dc = GetDC(f.hwnd);
  BitBlt(f.memoryDc, static_cast<int>(x0), static_cast<int>(y0), w, h, dc, static_cast<int>(x0),
         static_cast<int>(y0) + area.shift, SRCCOPY);
  ReleaseDC(f.hwnd, dc);
  const size_t rowBytes = (static_cast<size_t>(f.canvasWidth) * 2 + 3) & ~static_cast<size_t>(3);
  // The image's pixels are the runtime's own memory, written here as a drawing would.
  auto* to = reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(px.pixels));
  for (int64_t y = y0; y < y1; ++y) {
    std::memcpy(to + static_cast<size_t>(y) * px.stride + static_cast<size_t>(x0) * 2,
                f.canvasBits + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x0) * 2, static_cast<size_t>(w) * 2);
  }
  return 1;
}

std::u16string textOf(NuiRef s) { return nuiTextOrEmpty(s); }

LRESULT onFormMessage(FormWnd& f, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* rec = reinterpret_cast<NuiRecord*>(lParam);
  auto ref = reinterpret_cast<NuiRef>(lParam);
  int32_t handle = static_cast<int32_t>(wParam);
  ItemManager* items = f.itemManager.get();
  switch (message) {
    case WM_FORM_SHOW:
      forgetInStep(f);
      requireCommandManager(f);
      f.shownKind = static_cast<int32_t>(lParam);
      f.commandManager->displayableId = handle;
      return 1;
    case WM_FORM_LIST: {
      auto* list = items ? items->findAs<NativeList>(f.list, kNuiKindList) : nullptr;
      if (!list || !rec) return 1;
      if (rec->op == 0) {
        list->selectCommand = 0;
        nuiPeerId(rec->ref, NuiField::kCommandPeer, &list->selectCommand);
      } else if (rec->op == 1) {
        list->setSelected(rec->a, rec->b != 0);
      } else if (rec->op == 2) {
        std::u16string text;
        bool has = nuiText(rec->ref, &text);
        list->changeElements(has ? &text : nullptr, nuiSnapshot(rec->ref2), rec->a, rec->b);
      }
      return 1;
    }
    case WM_FORM_ALERT:
      return onAlert(f, wParam, ref);
    case WM_FORM_TEXTBOX: {
      auto* box = items ? items->findAs<NativeTextBox>(handle, kNuiKindTextBox) : nullptr;
      if (!box || !rec) return 1;
      switch (rec->op) {
        case 0: box->setText(rec->a, rec->b, textOf(rec->ref)); break;
        case 1: box->setConstraints(rec->a); break;
        case 3:
          box->limit = std::clamp(rec->a, 1, kNuiMaxText);
          SendMessageW(box->hwnd, EM_LIMITTEXT, static_cast<WPARAM>(box->limit), 0);
          break;
        case 4: rec->a = box->caret(); break;
        case 5:
          if (rec->text) *rec->text = box->text();
          rec->a = 1;
          break;
        default: break;
      }
      return 1;
    }
    case WM_FORM_ADD_COMMAND:
      requireCommandManager(f);
      f.commands.push_back(nuiCommandEntry(ref));
      if (wParam == 1) {
        f.commandManager->captureSelectCommand();
        f.commandManager->setDisplayableCommands(f.commands);
      }
      return 1;
    case WM_FORM_REMOVE_COMMAND: {
      requireCommandManager(f);
      if (ref) {
        CommandEntry gone = nuiCommandEntry(ref);
        auto it = std::find_if(f.commands.begin(), f.commands.end(), [&](const CommandEntry& c) { return c.id == gone.id; });
        if (it != f.commands.end()) f.commands.erase(it);
      } else {
        f.commands.clear();
      }
      if (wParam == 1) f.commandManager->setDisplayableCommands(f.commands);
      return 1;
    }
    case WM_FORM_CLEAR:
      return onClear(f);
    case WM_FORM_CREATE_PEER:
      return onCreatePeer(f, handle, ref);
    case WM_FORM_ITEMS_CHANGED:
      if (items && rec) items->itemsChanged(rec->a, rec->b, rec->c);
      return 0;
    case WM_FORM_FOCUS_ITEM:
      if (NativeItem* item = items ? items->find(handle) : nullptr) {
        if (item->hwnd) SetFocus(item->hwnd);
        items->scrollIntoView(item);
      }
      return 0;
    case WM_FORM_ADD_ITEM_COMMAND:
    case WM_FORM_REMOVE_ITEM_COMMAND:
    case WM_FORM_SET_DEFAULT_COMMAND: {
      requireCommandManager(f);
      NativeItem* item = items ? items->find(handle) : nullptr;
      if (!item) return message == WM_FORM_SET_DEFAULT_COMMAND ? 0 : 1;
      CommandEntry entry = nuiCommandEntry(ref);
      if (message == WM_FORM_SET_DEFAULT_COMMAND) {
        item->defaultCommand = ref ? entry.id : 0;
        return 0;
      }
      if (message == WM_FORM_ADD_ITEM_COMMAND) {
        if (ref) item->commands.push_back(entry);
      } else {
        auto it = std::find_if(item->commands.begin(), item->commands.end(),
                               [&](const CommandEntry& c) { return c.id == entry.id; });
        if (it != item->commands.end()) item->commands.erase(it);
        if (item->defaultCommand == entry.id) item->defaultCommand = 0;
      }
      if (f.commandManager->focusedItem == handle) f.commandManager->setFocusedItem(handle, item->commands);
      return 1;
    }
    case WM_FORM_SET_TICKER:
      return onSetTicker(f, ref);
    case WM_FORM_STRINGITEM:
      requireItemManager(f);
      if (auto* s = items->findAs<NativeStringItem>(handle, kNuiKindStringItem)) {
        s->setText(textOf(ref));
        items->layoutFromItem(handle);
      }
      return 1;
    case WM_FORM_IMAGEITEM:
      if (auto* image = items ? items->findAs<NativeImageItem>(handle, kNuiKindImageItem) : nullptr) {
        image->setImage(nuiSnapshot(ref));
        items->layoutFromItem(handle);
      }
      return 1;
    case WM_FORM_DATEFIELD:
      if (auto* date = items ? items->findAs<NativeDateField>(handle, kNuiKindDateField) : nullptr) {
        if (rec && rec->op == 2) {
          // The query: the picker's current value, which the user may have changed since
          // the last commit.
          int64_t ms = date->dateSet ? date->millis() : 0;
          rec->a = date->dateSet ? 1 : 0;
          rec->b = static_cast<int32_t>(static_cast<uint64_t>(ms) >> 32);
          rec->c = static_cast<int32_t>(ms);
          return 1;
        }
        if (rec && rec->op == 0) date->setMode(rec->a);
        if (rec) date->setDate(nuiMillis(rec->b, rec->c));
      }
      return 1;
    case WM_FORM_TEXTFIELD: {
      auto* field = items ? items->findAs<NativeTextField>(handle, kNuiKindTextField) : nullptr;
      if (!field || !rec) return 1;
      switch (rec->op) {
        case 0: field->setText(rec->a, rec->b, textOf(rec->ref)); break;
        case 1: field->setConstraints(rec->a); break;
        case 3: SendMessageW(field->hwnd, EM_LIMITTEXT, static_cast<WPARAM>(std::clamp(rec->a, 1, kNuiMaxText)), 0); break;
        case 4: rec->a = field->caret(); break;
        case 5:
          if (rec->text) *rec->text = field->text();
          rec->a = 1;
          break;
        default: break;
      }
      return 1;
    }
    case WM_FORM_GAUGE:
      if (auto* gauge = items ? items->findAs<NativeGauge>(handle, kNuiKindGauge) : nullptr) {
        // Only a new size moves the items below; a new value repaints the gauge alone (a
        // relayout would repaint the whole form and every item after the gauge).
        RECT before = gauge->rectInParent();
        if (rec && rec->op == 0) gauge->setMaximum(rec->a);
        if (rec) gauge->setValue(rec->b);
        RECT after = gauge->rectInParent();
        if (after.right - after.left != before.right - before.left || after.bottom - after.top != before.bottom - before.top) {
          items->layoutFromItem(handle);
        }
      }
      return 1;
    case WM_FORM_CUSTOMITEM: {
      auto* custom = items ? items->findAs<NativeCustomItem>(handle, kNuiKindCustomItem) : nullptr;
      if (!custom || !rec) return rec && rec->op >= 4 ? 0 : 1;
      RECT c{};
      GetClientRect(custom->hwnd, &c);
      switch (rec->op) {
        case 0:
        case 1: {
          NuiRef image = nuiRef(rec->ref, NuiField::kGraphicsTarget);
          if (NuiSurfaceRef copy = nuiSnapshot(image)) {
            custom->buffer = copy;
            custom->copy = rec->op == 0 ? RECT{0, 0, copy->width, copy->height}
                                        : RECT{rec->a, rec->b, rec->a + std::max(rec->c, 0), rec->b + std::max(rec->d, 0)};
            InvalidateRect(custom->hwnd, nullptr, FALSE);
          }
          return 1;
        }
        case 2:
          custom->traverseResult(rec->a, rec->b);
          return 1;
        case 3:
          NativeUi_postCustomPaint(handle, 0, f.screenWidth, f.screenHeight, 0, 0, c.right, c.bottom);
          nuiSelectNudge();
          // The bridge staged the sizes the item gives now: a change of content resizes it.
          custom->sizeByStagedSizes();
          items->layoutFromItem(handle);
          return 1;
        case 4: return c.right - c.left;
        case 5: return c.bottom - c.top;
        default: return 1;
      }
    }
    case WM_FORM_CHOICEGROUP: {
      auto* group = items ? items->findAs<NativeChoiceGroup>(handle, kNuiKindChoiceGroup) : nullptr;
      if (!group || !rec) return 1;
      if (rec->op == 1) {
        group->setSelected(rec->a, rec->b != 0);
      } else if (rec->op == 2) {
        std::u16string text;
        bool has = nuiText(rec->ref, &text);
        group->changeElements(has ? &text : nullptr, nuiSnapshot(rec->ref2), rec->a, rec->b);
        group->setItemCount();
        items->layoutFromItem(handle);
      }
      return 1;
    }
    case WM_FORM_ITEM_FOCUS_CHANGED:
      if (NativeItem* item = items ? items->find(handle) : nullptr) item->commitValue();
      return 0;
    case WM_FORM_FULLSCREEN:
      return onFullScreen(f, handle, lParam != 0);
    case WM_FORM_BLIT:
      return rec && rec->op == kNuiBlitReadBack ? onReadBack(f, rec) : onBlit(f, rec);
    case WM_FORM_SPACER:
      if (NativeItem* spacer = items ? items->findAs<NativeSpacer>(handle, kNuiKindSpacer) : nullptr) {
        if (rec) {
          SetWindowPos(spacer->hwnd, nullptr, 0, 0, std::clamp(rec->a, 0, 8192), std::clamp(rec->b, 0, 8192),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        items->layoutFromItem(handle);
      }
      return 0;
    case WM_FORM_SET_LABEL:
      requireItemManager(f);
      items->setLabel(handle, textOf(ref));
      return 0;
    default:
      return 0;
  }
}

// --- input ---

void postPointer(FormWnd& f, LPARAM lParam, int32_t action) {
  NativeUi_postPointer(f.commandManager ? f.commandManager->displayableId : 0, GET_X_LPARAM(lParam),
                       GET_Y_LPARAM(lParam), action);
  nuiSelectNudge();
}

int32_t shownId(FormWnd& f) { return f.commandManager ? f.commandManager->displayableId : 0; }

LRESULT onKeyDown(FormWnd& f, WPARAM vk, LPARAM lParam) {
  if (!isCanvas(f)) {
    if (vk == VK_DOWN && f.itemManager) {
      if (HWND first = GetNextDlgTabItem(f.hwnd, nullptr, FALSE)) {
        f.itemManager->focusByTraversal(first, 6);
        f.itemManager->scrollIntoView(f.itemManager->fromWindow(first));
      }
      return 0;
    }
    return DefGuiProcW(f.hwnd, WM_KEYDOWN, vk, lParam);
  }
  if (vk == VK_ACTION) return 0;
  int32_t code = canvasKeyCode(vk);
  if (!code) {
    f.pendingKey = static_cast<int32_t>(vk);
    return 0;
  }
  NativeUi_postKey(shownId(f), code, (lParam & (1 << 30)) ? 1 : 0);
  nuiSelectNudge();
  return 0;
}

LRESULT onKeyUp(FormWnd& f, WPARAM vk, LPARAM lParam) {
  if (!isCanvas(f) || vk == VK_ACTION) return 0;
  int32_t code = canvasKeyCode(vk);
  if (!code) {
    auto first = std::find_if(f.pendingChars.begin(), f.pendingChars.end(),
                              [vk](const std::pair<uint16_t, uint16_t>& p) { return p.first == vk; });
    if (first == f.pendingChars.end()) return 0;
    code = first->second;
    f.pendingChars.erase(std::remove_if(f.pendingChars.begin(), f.pendingChars.end(),
                                        [vk](const std::pair<uint16_t, uint16_t>& p) { return p.first == vk; }),
                         f.pendingChars.end());
  }
  if ((code == -6 || code == -7) && LOWORD(static_cast<uintptr_t>(lParam)) != 0) return 0;
  NativeUi_postKey(shownId(f), code, 2);
  nuiSelectNudge();
  return 0;
}

LRESULT onChar(FormWnd& f, WPARAM ch, LPARAM lParam) {
  if (!isCanvas(f) || ch == VK_BACK || ch == VK_RETURN || ch == VK_ACTION) return 0;
  if (HIWORD(static_cast<uintptr_t>(lParam)) == 0) {
    if (f.pendingKey) {
      if (f.pendingChars.size() >= kPendingCharsMax) f.pendingChars.erase(f.pendingChars.begin());
      f.pendingChars.emplace_back(static_cast<uint16_t>(f.pendingKey), static_cast<uint16_t>(ch));
    }
    f.pendingKey = 0;
  }
  NativeUi_postKey(shownId(f), static_cast<int32_t>(ch), (lParam & (1 << 30)) ? 1 : 0);
  nuiSelectNudge();
  return 0;
}

LRESULT onHotKey(FormWnd& f, LPARAM lParam) {
  int vk = HIWORD(static_cast<uintptr_t>(lParam));
  bool up = (LOWORD(static_cast<uintptr_t>(lParam)) & MOD_KEYUP) != 0;
  if (vk == VK_ESCAPE) {
    if (isEditItem(focusedItem(f))) SHSendBackToFocusWindow(WM_HOTKEY, static_cast<WPARAM>(vk), lParam);
    return 0;
  }
  if (vk != VK_F1 && vk != VK_F2) return 0;
  // While the popup choice dialog is open the soft keys are its own, and its bar is empty:
  // the screen's commands must not run behind it.
  if (f.popupDialog) return 0;
  if (up) {
    if (f.fullScreen && f.commandManager && !f.commandManager->layout().merged.empty()) {
      if (HWND bar = f.commandManager->bar(f.commandManager->layout().menuVisible ? 128 : 129)) {
        wce::gui::showWithoutActivation(bar, true);
      }
    }
    // The window's own key handling runs here, not through a posted key message: the bar
    // would take that message for another soft-key press and hand it back as a hot key.
    onKeyUp(f, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000000u));
  } else {
    onKeyDown(f, static_cast<WPARAM>(vk), 0);
    PostMessageW(f.hwnd, WM_COMMAND, vk == VK_F1 ? 102 : 103, 0);
  }
  return 0;
}

LRESULT onActivate(FormWnd& f, WPARAM wParam, LPARAM lParam) {
  WORD state = LOWORD(wParam);
  if (state != WA_INACTIVE) {
    if (f.savedFocus && IsWindow(f.savedFocus)) {
      SetFocus(f.savedFocus);
      f.savedFocus = nullptr;
      return 0;
    }
    if (f.fullScreen) SHFullScreen(f.hwnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  } else if (NativeItem* item = focusedItem(f)) {
    if (isEditItem(item)) {
      f.savedFocus = item->hwnd;
      return 0;
    }
    f.savedFocus = nullptr;
    item->commitValue();
  }
  HWND other = reinterpret_cast<HWND>(lParam);
  if (other && other == f.popupDialog) return 0;  // the popup's own activation changes stay here
  if (HWND main = mainWindow()) SendMessageW(main, WM_ACTIVATE, wParam, lParam);
  return 0;
}

LRESULT onCommand(FormWnd& f, WPARAM wParam, LPARAM lParam) {
  HWND from = reinterpret_cast<HWND>(lParam);
  bool fromControl = from && IsChild(f.hwnd, from);
  if (HIWORD(wParam) != 0 || fromControl) {
    LRESULT result = 0;
    if (ReflectNotification(f.hwnd, WM_COMMAND, wParam, lParam, &result)) return result;
    return DefGuiProcW(f.hwnd, WM_COMMAND, wParam, lParam);
  }
  requireCommandManager(f);
  if (f.fullScreen) {
    f.commandManager->setFullScreenMenuMode(true);
    SHFullScreen(f.hwnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  }
  uint32_t screen = f.screenGeneration;
  if (NativeItem* item = focusedItem(f)) item->commitValue();
  if (screen != f.screenGeneration) return 0;
  UINT id = LOWORD(wParam);
  if (id == 102 || id == 103 || id == kKeepRunningId) {
    f.commandManager->dispatch(static_cast<int32_t>(id));
  } else if (int32_t command = f.commandManager->commandOfMenuId(id)) {
    f.commandManager->dispatch(command);
  }
  return 0;
}

LRESULT onCopyData(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != 0x8002 || !data->lpData || data->cbData == 0 || data->cbData > kMaxHandOverBytes) return 0;
  std::string url(static_cast<const char*>(data->lpData), data->cbData);
  url = url.substr(0, url.find('\0'));
  if (url.compare(0, 6, "wsp://") == 0) url = "http://" + url.substr(6);
  nuiHost().postInstallRequest(url.c_str());
  return 0;
}

// WM_CLOSE. The user's close (the window's close button, the input script's close) is the
// main window's to decide: it asks the VM for the orderly end, and the window stays, so that
// the MIDlets' destroyApp and the end screen still have it. Only the UI's own end
// (FormDlg_hide), or a close with no main window to ask, destroys it.
LRESULT onClose(HWND hwnd) {
  HWND main = mainWindow();
  if (!gHiding && main && IsWindow(main)) {
    SendMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  }
  DestroyWindow(hwnd);
  return 0;
}

LRESULT dispatchFormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  FormWnd& f = nuiForm();
  switch (message) {
    case WM_CREATE:
      f.hwnd = hwnd;
      f.memoryDc = CreateCompatibleDC(nullptr);
      f.commandManager = std::make_unique<CommandManager>(hwnd);
      g_commandManager = f.commandManager.get();
      f.itemManager = std::make_unique<ItemManager>(hwnd);
      f.pendingChars.clear();
      f.pendingKey = 0;
      forgetInStep(f);
      return 0;
    case WM_DESTROY: {
      f.pendingChars.clear();
      if (f.itemManager) f.itemManager->releaseAll();
      f.itemManager.reset();
      g_commandManager = nullptr;
      f.commandManager.reset();
      if (f.memoryDc) DeleteDC(f.memoryDc);
      f.memoryDc = nullptr;
      if (f.canvasSection) DeleteObject(f.canvasSection);
      f.canvasSection = nullptr;
      f.canvasBits = nullptr;
      f.canvasWidth = f.canvasHeight = 0;
      if (g_formWnd == hwnd) {
        g_formWnd = nullptr;
        gWindowGone = true;
      }
      if (HWND main = mainWindow()) SendMessageW(main, WM_DESTROY, 0, 0);
      if (gRunsLoop) PostQuitMessage(0);
      return 0;
    }
    case WM_CLOSE:
      return onClose(hwnd);
    case WM_COMMAND:
      return onCommand(f, wParam, lParam);
    case WM_HOTKEY:
      return onHotKey(f, lParam);
    case WM_ACTIVATE:
      return onActivate(f, wParam, lParam);
    case WM_VSCROLL:
      if (f.itemManager) f.itemManager->onVScroll(wParam);
      return 0;
    case WM_SIZE:
      forgetInStep(f);
      if (f.itemManager) f.itemManager->fitToWindow();
      return DefGuiProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
      // The window's own painting may cover the Canvas pixels.
      forgetInStep(f);
      if (isCanvas(f)) NativeUi_postPaint(shownId(f));
      return DefGuiProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
      if (!isCanvas(f)) return DefGuiProcW(hwnd, message, wParam, lParam);
      if (message == WM_MOUSEMOVE) {
        DWORD now = wce::windowClockMs();
        if (f.dragPosted && now - f.lastDrag <= kDragInterval) return 0;
        f.dragPosted = true;
        f.lastDrag = now;
      }
      postPointer(f, lParam, message == WM_LBUTTONDOWN ? 0 : message == WM_LBUTTONUP ? 2 : 1);
      return 0;
    }
    case WM_KEYDOWN:
      return onKeyDown(f, wParam, lParam);
    case WM_KEYUP:
      return onKeyUp(f, wParam, lParam);
    case WM_CHAR:
      return onChar(f, wParam, lParam);
    case WM_COPYDATA:
      return onCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_HELP:
      if (HWND main = mainWindow()) SendMessageW(main, WM_HELP, wParam, lParam);
      return 1;
#if ZELK_TEST_FACILITIES
    case kRunOnUiThread:
      reinterpret_cast<void (*)(void*)>(wParam)(reinterpret_cast<void*>(lParam));
      return 1;
#endif
    default:
      break;
  }
  if (message >= WM_FORM_SHOW && message <= WM_FORM_SET_LABEL) return onFormMessage(f, message, wParam, lParam);
  LRESULT result = 0;
  if (ReflectNotification(hwnd, message, wParam, lParam, &result)) return result;
  return DefGuiProcW(hwnd, message, wParam, lParam);
}

LRESULT formProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  FormWnd& f = nuiForm();
  ++f.messageDepth;
  LRESULT r = dispatchFormMessage(hwnd, message, wParam, lParam);
  --f.messageDepth;
  if (f.messageDepth == 0 && f.itemManager) f.itemManager->collectGarbage();
  return r;
}

// True for a key message that belongs to a screen other than the shown one: the repeat or
// the release of a key pressed while another screen was shown (a soft key held through the
// launch it started, a key whose press switched the screen), or the character of such a
// repeat. The press of each key is recorded with the screen that took it.
bool belongsToOtherScreen(FormWnd& f, const MSG& msg) {
  bool repeat = (msg.lParam & (1 << 30)) != 0;
  if (msg.message == WM_CHAR) return repeat && f.droppingRepeat;
  if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) return false;
  uint32_t& pressedIn = f.keyScreens[msg.wParam & 0xFF];
  if (msg.message == WM_KEYUP) {
    bool other = pressedIn != 0 && pressedIn != f.screenGeneration;
    pressedIn = 0;
    return other;
  }
  if (!repeat || pressedIn == 0) pressedIn = f.screenGeneration;
  f.droppingRepeat = pressedIn != f.screenGeneration;
  return f.droppingRepeat;
}

// F3 and F4 pressed in any other window go to the main window; the Help key, wherever it is
// pressed, asks the main window for the help page. These are the device's keys, not a
// screen's; the other keys' repeats and releases go only to the screen that took the press.
bool preTranslate(const MSG& msg) {
  HWND main = mainWindow();
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_HELP && main) {
    SendMessageW(main, WM_HELP, 0, 0);
    return true;
  }
  bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP;
  if (key && (msg.wParam == VK_F3 || msg.wParam == VK_F4 || msg.wParam == VK_HELP)) {
    if (!main || msg.hwnd == main) return false;
    SendMessageW(main, msg.message, msg.wParam, msg.lParam);
    return true;
  }
  FormWnd& f = nuiForm();
  if (!belongsToOtherScreen(f, msg)) return false;
  ++f.keysFromEarlierScreens;
  return true;
}

}  // namespace

bool FormDlg_runOnUiThread(void (*fn)(void* context), void* context) {
#if ZELK_TEST_FACILITIES
  HWND w = g_formWnd;
  if (!w || !fn) return false;
  return SendMessageW(w, kRunOnUiThread, reinterpret_cast<WPARAM>(fn), reinterpret_cast<LPARAM>(context)) == 1;
#else
  (void)fn;
  (void)context;
  return false;
#endif
}

FormWnd& nuiForm() {
  static FormWnd form;
  return form;
}

HWND FormDlg_createWindow(HINSTANCE instance) {
  {
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    WNDCLASSW wc{};
    wc.lpfnWndProc = formProc;
    wc.hInstance = instance;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
  }
  // The call and exit keys reach the main window from every loop of the UI thread, also
  // while a soft-key menu or a dialog holds the keys.
  SetModalKeyFilter([](const MSG* msg) -> BOOL { return msg && preTranslate(*msg) ? TRUE : FALSE; });
  FormWnd& f = nuiForm();
  f.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  f.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  f.barHeight = f.secondBarHeight = GetSystemMetrics(SM_CYMENU);
  f.fullScreen = false;
  f.shownKind = 0;
  gHiding = false;
  RECT r = workArea(f);
  HWND hwnd = CreateWindowExW(0, kClassName, u"Zelk NativeUI", WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, r.left,
                              r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
  if (hwnd) {
    if (f.itemManager) f.itemManager->updateItemWidth();
    gWindowGone = false;
    g_formWnd = hwnd;
    ShowWindow(hwnd, SW_SHOW);
  }
  return hwnd;
}

void FormDlg_runUiThread(HINSTANCE instance, HANDLE startEvent) {
  gRunsLoop = true;
  HWND hwnd = FormDlg_createWindow(instance);
  if (startEvent) SetEvent(startEvent);
  if (!hwnd) return;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    if (preTranslate(msg)) continue;
    if (PreTranslateGuiMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  gRunsLoop = false;
}

void FormDlg_hide() {
  HWND hwnd = g_formWnd;
  if (!hwnd || !IsWindow(hwnd)) return;
  gHiding = true;
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
}

bool FormDlg_windowGone() { return gWindowGone; }

void FormDlg_setScreenComplete(bool complete) { gScreenComplete = complete; }

bool FormDlg_takesInput(HWND hwnd) { return (hwnd && hwnd != g_formWnd) || gScreenComplete; }
