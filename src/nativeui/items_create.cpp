// Creation of native items from Java objects (WM_FORM_CREATE_PEER), and the Form item
// behaviour shared by the items of a Form: focus, Return with the default command, up and
// down traversal.
#include <algorithm>

#include "items.h"
#include "nativeui_events.h"
#include "wce/commctrl.h"
#include "wce/dialog.h"

namespace {

constexpr DWORD kListStyle = 0x50215405, kChoiceStyle = 0x50815405;
constexpr DWORD kTextBoxStyle = 0x50011044, kTextFieldStyle = 0x50810080;
constexpr DWORD kStaticItemStyle = 0x50010000, kDateStyle = 0x50010010, kGaugeStyle = 0x50010001;

// Sets up an element list's column and extended style.
void prepareList(ChoiceListBase* list, int32_t width) {
  // The mask and the value are the same flag, so only full-row selection is changed and the other
  // extended style bits stay as they are.
  SendMessageW(list->hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  LVCOLUMNW col{};
  // Only the width is marked as valid, so the list view ignores the other fields of the column.
  col.mask = LVCF_WIDTH;
  col.cx = width;
  SendMessageW(list->hwnd, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
}

// Keeps a Java maximum size between 1 and kNuiMaxText. The lower bound matters because
// EM_LIMITTEXT takes 0 as a request for the control's own maximum, not as an empty text.
int32_t clampLimit(int32_t maxSize) { return std::clamp(maxSize, 1, kNuiMaxText); }

}  // namespace

// Builds one item and its window, but neither adds it to items_ nor lays it out; create and
// createAlertPart do that with the result. While the item is being built `owned` holds it, so an
// early return destroys it. Returns nullptr for an unhandled kind, a window that could not be made
// or a failed allocate.
NativeItem* ItemManager::make(int32_t kind, NuiRef object) {
  const NuiJavaPort& java = nuiJava();
  RECT c = client();
  std::unique_ptr<NativeItem> owned;
  NativeItem* item = nullptr;
  // Ownership is taken before createWindow is called, so a failed window does not leak the item.
  auto fresh = [&](NativeItem* made) {
    owned.reset(made);
    item = made;
  };
  // Tries to reuse an item. False means that the pool had none and the case must make a new one. A
  // reused item skips createWindow and may carry values from its last use, so the code after this
  // call has to set them again.
  auto pooled = [&](int which) {
    owned = takeFromPool(which);
    item = owned.get();
    return item != nullptr;
  };
  switch (kind) {
    case kNuiKindList: {
      auto* list = new NativeList();
      fresh(list);
      if (!list->createWindow(form, WC_LISTVIEW, kListStyle, 0, c.left, c.top, c.right - c.left, c.bottom - c.top)) return nullptr;
      // The column is narrower than the list by the width of a vertical scroll bar, so that the
      // bar does not cover the ends of the rows.
      prepareList(list, (c.right - c.left) - GetSystemMetrics(SM_CXVSCROLL));
      NuiRef model = nuiRef(object, NuiField::kChoiceModel);
      // A type out of range becomes the nearest valid one: 0 gives kChoiceExclusive and 9 gives
      // kChoicePopup.
      list->type = std::clamp(nuiInt(model, NuiField::kChoiceType), 1, 4);
      list->fillFrom(object);
      nuiPeerId(nuiRef(object, NuiField::kListSelectCommand), NuiField::kCommandPeer, &list->selectCommand);
      break;
    }
    case kNuiKindTextBox: {
      auto* box = new NativeTextBox();
      fresh(box);
      if (!box->createWindow(form, WC_EDIT, kTextBoxStyle, 0, c.left, c.top, c.right - c.left, c.bottom - c.top)) return nullptr;
      box->limit = clampLimit(nuiInt(nuiRef(object, NuiField::kTextBoxBuffer), NuiField::kTextBufferMaxSize));
      SendMessageW(box->hwnd, EM_LIMITTEXT, static_cast<WPARAM>(box->limit), 0);
      // Must come before setText: the constraints decide whether the text goes into the control or
      // into `plain` with a masked display.
      box->setConstraints(nuiInt(object, NuiField::kTextBoxConstraints));
      std::u16string text = nuiTextOrEmpty(java.staticRef(NuiStatic::kStagedText));
      // A staged text over the limit loses its end: with a limit of 5, a text of 8 units keeps its
      // first 5.
      if (static_cast<int32_t>(text.size()) > box->limit) text.resize(static_cast<size_t>(box->limit));
      box->setText(0, 0, text);
      break;
    }
    case kNuiKindStringItem: {
      if (!pooled(0)) {
        fresh(new NativeStringItem());
        // Form items are made at y 1000 and not at their final place; the caller runs
        // layoutFromItem once make has returned.
        if (!item->createWindow(form, WC_STATIC, kStaticItemStyle, 0, 0, 1000, 1, 1)) return nullptr;
      }
      auto* s = static_cast<NativeStringItem*>(item);
      s->appearance = std::clamp(nuiInt(object, NuiField::kStringItemAppearance), 0, 2);
      // A button has 6 pixels less for its text: an itemWidth of 200 leaves 194.
      s->available = itemWidth - (s->appearance == kAppearanceButton ? 6 : 0);
      s->setText(nuiTextOrEmpty(nuiRef(object, NuiField::kStringItemText)));
      break;
    }
    case kNuiKindTextField: {
      auto* field = new NativeTextField();
      fresh(field);
      if (!field->createWindow(form, WC_EDIT, kTextFieldStyle, 0, 0, 1000, itemWidth, 20)) return nullptr;
      // Unlike the TextBox, the field has no member for its limit, so after this case only the
      // control knows it.
      int32_t limit = clampLimit(nuiInt(nuiRef(object, NuiField::kTextFieldBuffer), NuiField::kTextBufferMaxSize));
      SendMessageW(field->hwnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
      field->setConstraints(nuiInt(object, NuiField::kTextFieldConstraints));
      std::u16string text = nuiTextOrEmpty(java.staticRef(NuiStatic::kStagedText));
      if (static_cast<int32_t>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
      field->setText(0, 0, text);
      break;
    }
    case kNuiKindChoiceGroup: {
      NuiRef model = nuiRef(object, NuiField::kChoiceModel);
      int32_t type = nuiInt(model, NuiField::kChoiceType);
      // A choice group cannot be implicit; that type and unknown values fall back to exclusive.
      if (type != kChoiceExclusive && type != kChoiceMultiple && type != kChoicePopup) type = kChoiceExclusive;
      bool popup = type == kChoicePopup;
      // Popup and open groups come from separate pools because `popup` is const and fixed when the
      // group is constructed.
      if (!pooled(popup ? 2 : 1)) {
        auto* group = new NativeChoiceGroup(popup);
        fresh(group);
        if (!group->createWindow(form, WC_LISTVIEW, kChoiceStyle, 0, 0, 1000, itemWidth, 20)) return nullptr;
        prepareList(group, itemWidth);
      }
      auto* group = static_cast<NativeChoiceGroup*>(item);
      group->type = type;
      group->fillFrom(object);
      break;
    }
    case kNuiKindDateField: {
      auto* date = new NativeDateField();
      fresh(date);
      if (!date->createWindow(form, DATETIMEPICK_CLASS, kDateStyle, 0, 0, 1000, itemWidth, 20)) return nullptr;
      date->mode = nuiInt(object, NuiField::kDateFieldInputMode);
      date->applyFormat();
      // Without a staged date setDate is not called and dateSet keeps its initial false.
      if (java.staticInt(NuiStatic::kStagedHasDate)) {
        date->setDate(nuiMillis(java.staticInt(NuiStatic::kStagedDateHigh), java.staticInt(NuiStatic::kStagedDateLow)));
      }
      break;
    }
    case kNuiKindImageItem: {
      if (!pooled(3)) {
        fresh(new NativeImageItem());
        if (!item->createWindow(form, WC_STATIC, kStaticItemStyle, 0, 0, 1000, 1, 1)) return nullptr;
      }
      auto* image = static_cast<NativeImageItem*>(item);
      image->appearance = std::clamp(nuiInt(object, NuiField::kImageItemAppearance), 0, 2);
      image->setImage(nuiSnapshot(nuiRef(object, NuiField::kImageItemImage)));
      break;
    }
    case kNuiKindGauge: {
      if (!pooled(4)) {
        fresh(new NativeGauge());
        if (!item->createWindow(form, PROGRESS_CLASS, kGaugeStyle, 0, 0, 1000, 1, 1)) return nullptr;
      }
      auto* gauge = static_cast<NativeGauge*>(item);
      gauge->interactive = nuiInt(object, NuiField::kGaugeInteractive) != 0;
      // A pooled gauge still has the numbers of its last use, so they return to the defaults
      // before the setters run.
      gauge->maximum = 100;
      gauge->value = 0;
      gauge->step = 0;
      gauge->setMaximum(nuiInt(object, NuiField::kGaugeMax));
      gauge->setValue(nuiInt(object, NuiField::kGaugeValue));
      gauge->resize();
      // Among gauges set up here, only an indefinite one in the continuous running state gets the
      // timer, which fires every 250 ms. The same value 2 in a gauge with a real maximum is just a
      // position.
      if (gauge->maximum == kGaugeIndefinite && gauge->value == kContinuousRunning) {
        SetTimer(gauge->hwnd, NativeGauge::kTimer, 250, nullptr);
      }
      break;
    }
    case kNuiKindCustomItem: {
      if (!pooled(5)) {
        fresh(new NativeCustomItem());
        if (!item->createWindow(form, nullptr, kStaticItemStyle, 0, 0, 1000, 1, 1)) return nullptr;
      }
      auto* custom = static_cast<NativeCustomItem*>(item);
      // Drops the picture and key state of an earlier use, so that a reused item does not show the
      // old content.
      custom->buffer.reset();
      custom->focusIn = false;
      custom->lastKey = 0;
      custom->sizeByStagedSizes();
      break;
    }
    case kNuiKindSpacer: {
      auto* spacer = new NativeSpacer();
      fresh(spacer);
      // A negative minimum size becomes 0, so a spacer may have no extent at all.
      int32_t w = std::clamp(nuiInt(object, NuiField::kSpacerMinWidth), 0, 8192);
      int32_t h = std::clamp(nuiInt(object, NuiField::kSpacerMinHeight), 0, 8192);
      if (!spacer->createWindow(form, nullptr, 0x50000000, 0, 0, 1000, w, h)) return nullptr;
      break;
    }
    default:
      return nullptr;
  }
  // Relies on the order of the kind constants. Lists and text boxes are outside the range and keep
  // the layout given by their constructors.
  if (kind >= kNuiKindStringItem && kind <= kNuiKindSpacer) {
    item->layout = nuiInt(object, NuiField::kItemLayout) & 0xFFFF;
  }
  // Ownership passes on here, so `item` may be used only when the handle is not 0.
  int32_t handle = allocate(std::move(owned));
  return handle ? item : nullptr;
}

int32_t ItemManager::createAlertPart(int32_t kind) {
  NativeItem* item = make(kind, nullptr);
  if (!item) return 0;
  int32_t handle = item->handle;
  items_.push_back(handle);
  layoutFromItem(handle);
  // The handle is looked up again because the item may be gone once the layout has run; 0 then
  // tells the caller that there is no item.
  return find(handle) ? handle : 0;
}

int32_t ItemManager::create(int32_t kind, NuiRef object) {
  if (!object) return 0;
  NativeItem* item = make(kind, object);
  if (!item) return 0;
  int32_t handle = item->handle;
  items_.push_back(handle);
  // This range ends earlier than the one in make, at kNuiKindCustomItem. The label is set before
  // the layout runs, so that the layout can count it.
  if (kind >= kNuiKindStringItem && kind <= kNuiKindCustomItem) {
    std::u16string text;
    if (nuiText(nuiRef(object, NuiField::kItemLabel), &text)) setLabel(handle, text);
  }
  layoutFromItem(handle);
  // A list or text box always asks for the focus. Of the Form items, only the first suitable one
  // does, while focusItem is still 0: after a string item, a text field and an interactive gauge,
  // the text field has it.
  bool takesFocus = kind == kNuiKindList || kind == kNuiKindTextBox;
  if (!focusItem && (kind == kNuiKindChoiceGroup || kind == kNuiKindTextField ||
                     (kind == kNuiKindGauge && static_cast<NativeGauge*>(item)->interactive))) {
    focusItem = handle;
    takesFocus = true;
  }
  // SetFocus runs the item's WM_SETFOCUS handling before it returns, so the item needs its handle
  // and commands manager entry points ready by now; the lookup below covers an item removed
  // meanwhile.
  if (takesFocus && item->hwnd) SetFocus(item->hwnd);
  return find(handle) ? handle : 0;
}

// --- Form item behaviour ---

void nuiFocusFrame(HWND hwnd, HDC dc, bool focused) {
  if (!focused) return;
  RECT r{};
  GetClientRect(hwnd, &r);
  // DrawFocusRect inverts pixels, so a second call at the same place erases the frame. Callers
  // have to repaint the content under it first.
  DrawFocusRect(dc, &r);
}

void nuiItemGotFocus(NativeItem* item) {
  // Set before the window is invalidated, so that the next paint draws the focus frame.
  item->focused = true;
  if (g_commandManager) {
    g_commandManager->setFocusedItem(item->handle, item->commands);
    NativeUi_postItemFocus(g_commandManager->displayableId, item->handle);
  }
  nuiSelectNudge();
  InvalidateRect(item->hwnd, nullptr, TRUE);
}

void nuiItemLostFocus(NativeItem* item, HWND to) {
  item->focused = false;
  // The item's commands are withdrawn only when the focus goes to the form window itself. Another
  // item that gains the focus installs its own in nuiItemGotFocus.
  if (g_commandManager && to == nuiForm().hwnd) g_commandManager->setFocusedItem(0, {});
  InvalidateRect(item->hwnd, nullptr, TRUE);
}

bool nuiFormItemMessage(NativeItem* item, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    // Asks the dialog handling to pass on all keys; otherwise it could use the arrows and Return
    // for its own navigation.
    case WM_GETDLGCODE:
      *result = DLGC_WANTALLKEYS;
      return true;
    case WM_SETFOCUS:
      nuiItemGotFocus(item);
      // False lets the window's normal focus handling run as well; true would mean that *result
      // holds the final answer.
      return false;
    case WM_KILLFOCUS:
      nuiItemLostFocus(item, reinterpret_cast<HWND>(wParam));
      return false;
    case WM_CHAR:
      if (wParam != VK_RETURN) return false;
      // The value is posted before the command is dispatched, so that Java receives the new value
      // ahead of the command that may read it.
      item->commitValue();
      if (item->defaultCommand && g_commandManager) g_commandManager->dispatch(item->defaultCommand);
      *result = 0;
      return true;
    case WM_KEYDOWN:
      if (wParam != VK_UP && wParam != VK_DOWN) return false;
      if (ItemManager* m = nuiForm().itemManager.get()) m->traverse(item, wParam == VK_DOWN);
      *result = 0;
      return true;
    default:
      return false;
  }
}
