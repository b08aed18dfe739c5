// The LCDUI peer natives (see peer_natives.h): ids of shown Displayables, items and commands,
// the show sequence (leave, enter, show, shown id), item creation, and the peer methods that
// forward to the nativeFormDlg API.
#include "peer_natives.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "formdlg.h"
#include "formwnd.h"
#include "nativeui_events.h"
#include "nativeui_host.h"
#include "wce/screen.h"
#include "wce/winmgr.h"

namespace {

int32_t gNewId = 0;
int32_t gShowCounter = 0;
int32_t gShownId = 0;
int32_t gCurrentItem = 0;
bool gPendingCustom = false;

int32_t peerId(NuiRef object, NuiField field) {
  int32_t id = 0;
  return nuiPeerId(object, field, &id) ? id : 0;
}
int32_t displayableId(NuiRef d) { return peerId(d, NuiField::kDisplayablePeer); }
int32_t itemHandle(NuiRef item) { return peerId(item, NuiField::kItemPeer); }
bool hasPeer(NuiRef object, NuiField field) { return nuiRef(object, field) != nullptr; }

// Title, ticker and commands of a Displayable about to be shown.
void showCommon(NuiRef d) {
  FormDlg_setTitle(nuiRef(d, NuiField::kDisplayableTitle));
  NuiRef ticker = nuiRef(d, NuiField::kDisplayableTicker);
  FormDlg_setTicker(ticker ? nuiRef(ticker, NuiField::kTickerText) : nullptr);
  std::vector<NuiRef> commands = nuiCommandList(nuiRef(d, NuiField::kDisplayableCommands));
  for (size_t i = 0; i < commands.size(); ++i) FormDlg_addCommand(commands[i], i + 1 == commands.size() ? 1 : 0);
}

void showCanvasOf(NuiRef canvas, int32_t kind) {
  showCommon(canvas);
  gShownId = gShowCounter++;
  FormDlg_show(gShownId, kind);
  FormDlg_setFullScreen(gShownId, nuiInt(canvas, NuiField::kCanvasFullScreen) ? 1 : 0);
}

// Creates an item of a kind with its commands and default command.
void createItem(NuiRef item, int32_t kind) {
  gCurrentItem = FormDlg_createPeer(kind, item);
  if (kind == kNuiKindSpacer || !gCurrentItem) return;
  for (NuiRef c : nuiCommandList(nuiRef(item, NuiField::kItemCommands))) FormDlg_addItemCommand(gCurrentItem, c);
  FormDlg_setDefaultCommand(gCurrentItem, nuiRef(item, NuiField::kItemDefaultCommand));
}

// The size events of a custom item after its creation or invalidation.
void customSizeEvents(int32_t handle, bool hide) {
  int32_t w = FormDlg_customItemContentWidth(handle);
  int32_t h = FormDlg_customItemContentHeight(handle);
  NativeUi_postCustomSizeChanged(handle, w, h);
  if (hide) NativeUi_postCustomHide(handle);
  NativeUi_postCustomResize(handle, w, h);
  nuiSelectNudge();
}

// The box of the screen image that GameCanvas frames sent straight from their buffer left
// behind that buffer, for the pair of pixel arrays it was recorded for (compared only, never
// read): the screen image takes those pixels from the buffer before it next serves a flush.
struct ScreenBehind {
  const uint16_t* screen = nullptr;
  const uint16_t* buffer = nullptr;
  bool any = false;
  int32_t box[4] = {0, 0, 0, 0};  // inclusive {x1, y1, x2, y2}
};
ScreenBehind gBehind;

// Grows the inclusive box `into` (empty while *any is false) by `box`.
void uniteBox(int32_t into[4], bool* any, const int32_t box[4]) {
  if (!*any) {
    std::copy(box, box + 4, into);
    *any = true;
    return;
  }
  into[0] = std::min(into[0], box[0]);
  into[1] = std::min(into[1], box[1]);
  into[2] = std::max(into[2], box[2]);
  into[3] = std::max(into[3], box[3]);
}

// Cuts the inclusive box to a width x height image; false when nothing is left.
bool clipBox(int32_t box[4], int32_t width, int32_t height) {
  box[0] = std::max(box[0], 0);
  box[1] = std::max(box[1], 0);
  box[2] = std::min(box[2], width - 1);
  box[3] = std::min(box[3], height - 1);
  return box[0] <= box[2] && box[1] <= box[3];
}

void flushIf(NuiRef holderObject, NuiRef graphics, bool region, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!hasPeer(holderObject, NuiField::kDisplayablePeer) || !graphics) return;
  if (region) {
    FormDlg_blitGraphics(graphics, x, y, w, h);
  } else {
    NativeUi_blitGraphics(graphics);
  }
}

}  // namespace

NuiPeerState nuiPeerState() { return NuiPeerState{gNewId, gShowCounter, gShownId, gCurrentItem, gPendingCustom}; }
void nuiResetPeerState() {
  gNewId = gShowCounter = gShownId = gCurrentItem = 0;
  gPendingCustom = false;
}

// --- showing ---

void NativeUi_leaveDisplayable(NuiRef) {
  // A GameCanvas frame still held back belongs to the screen that goes.
  nuiJava().dropHeldFrame();
  // Not complete before the title changes: the next screen's title must not read as a
  // screen that takes input.
  FormDlg_setScreenComplete(false);
  FormDlg_setFullScreen(0, 0);
  FormDlg_clear();
  gNewId = 112;
}
NuiRef NativeUi_enterDisplayable(NuiRef d) { return d; }
void NativeUi_screenComplete(NuiRef) {
  FormDlg_setScreenComplete(true);
  // The first screen an application shows: a run without a display hears why nothing shows.
  wce::noteHeadlessScreen();
}
int32_t NativeUi_screenUnattended() { return wce::screenUnattended() ? 1 : 0; }
void NativeUi_showGameCanvas(NuiRef c) { showCanvasOf(c, kNuiKindGameCanvas); }
void NativeUi_showCanvas(NuiRef c) { showCanvasOf(c, kNuiKindCanvas); }
void NativeUi_showAlert(NuiRef alert) {
  showCommon(alert);
  FormDlg_createAlert(alert);
  gShownId = gShowCounter++;
  FormDlg_show(gShownId, kNuiKindAlert);
}
void NativeUi_showList(NuiRef list) {
  showCommon(list);
  gShownId = FormDlg_createList(list);
  FormDlg_show(gShownId, kNuiKindList);
}
void NativeUi_showTextBox(NuiRef box) {
  showCommon(box);
  gShownId = FormDlg_createTextBox(box);
  FormDlg_show(gShownId, kNuiKindTextBox);
}
void NativeUi_showForm(NuiRef form) {
  showCommon(form);
  gShownId = gShowCounter++;
  FormDlg_show(gShownId, kNuiKindForm);
}
int32_t NativeUi_getShownId(NuiRef) { return gShownId; }
int32_t NativeUi_newId(NuiRef) { return ++gNewId; }
void NativeUi_setTitle(NuiRef, NuiRef title) { FormDlg_setTitle(title); }
void NativeUi_setTicker(NuiRef, NuiRef text, int32_t) { FormDlg_setTicker(text); }
void NativeUi_setCommands(NuiRef d) {
  if (!hasPeer(d, NuiField::kDisplayablePeer)) return;
  std::vector<NuiRef> commands = nuiCommandList(nuiRef(d, NuiField::kDisplayableCommands));
  if (commands.empty()) {
    FormDlg_removeAllCommands();
    return;
  }
  FormDlg_removeCommand(nullptr, 0);
  for (size_t i = 0; i < commands.size(); ++i) FormDlg_addCommand(commands[i], i + 1 == commands.size() ? 1 : 0);
}
void NativeUi_addCommand(NuiRef, NuiRef c) { FormDlg_addCommand(c, 1); }
void NativeUi_removeCommand(NuiRef, NuiRef c) { FormDlg_removeCommand(c, 1); }
void NativeUi_setFullScreenMode(NuiRef canvas, int32_t on) { FormDlg_setFullScreen(displayableId(canvas), on ? 1 : 0); }
NuiRef NativeUi_displayShown(NuiRef d) { return d; }
NuiRef NativeUi_displayHidden(NuiRef d) { return d; }

// --- items ---

NuiRef NativeUi_beginItem(NuiRef item) { return item; }
void NativeUi_createCustomItem(NuiRef item) {
  gPendingCustom = true;
  createItem(item, kNuiKindCustomItem);
}
void NativeUi_createChoiceGroup(NuiRef item) { createItem(item, kNuiKindChoiceGroup); }
void NativeUi_createDateField(NuiRef item) { createItem(item, kNuiKindDateField); }
void NativeUi_createGauge(NuiRef item) { createItem(item, kNuiKindGauge); }
void NativeUi_createImageItem(NuiRef item) { createItem(item, kNuiKindImageItem); }
void NativeUi_createSpacer(NuiRef item) { createItem(item, kNuiKindSpacer); }
void NativeUi_createStringItem(NuiRef item) { createItem(item, kNuiKindStringItem); }
void NativeUi_createTextField(NuiRef item) { createItem(item, kNuiKindTextField); }
int32_t NativeUi_finishItem(NuiRef) {
  if (gPendingCustom) {
    gPendingCustom = false;
    if (gCurrentItem) customSizeEvents(gCurrentItem, true);
  }
  return gCurrentItem;
}
void NativeUi_formItemsChanged(NuiRef form, NuiRef inserted, int32_t index, int32_t removed) {
  FormDlg_itemsChanged(displayableId(form), inserted ? itemHandle(inserted) : 0, index, removed);
}
void NativeUi_focusItem(NuiRef, NuiRef item) {
  if (item) FormDlg_focusItem(itemHandle(item));
}
int32_t NativeUi_formGetScroll(NuiRef) { return FormDlg_getScrollPosition(); }
void NativeUi_formSetScroll(NuiRef, int32_t position) { FormDlg_setScrollPosition(position); }
void NativeUi_itemFocusChanged(NuiRef, NuiRef old, NuiRef) {
  if (old) FormDlg_itemFocusChanged(itemHandle(old));
}
void NativeUi_itemAddCommand(NuiRef item, NuiRef c) { FormDlg_addItemCommand(itemHandle(item), c); }
void NativeUi_itemRemoveCommand(NuiRef item, NuiRef c) { FormDlg_removeItemCommand(itemHandle(item), c); }
void NativeUi_itemSetDefaultCommand(NuiRef item, NuiRef c) { FormDlg_setDefaultCommand(itemHandle(item), c); }
void NativeUi_itemSetLabel(NuiRef item, NuiRef label) { FormDlg_setLabel(itemHandle(item), label); }
int32_t NativeUi_itemGetMinimumWidth(NuiRef, int32_t) { return 100; }
int32_t NativeUi_itemGetMinimumHeight(NuiRef, int32_t) { return 100; }
int32_t NativeUi_itemGetPreferredWidth(NuiRef, int32_t) { return 100; }
int32_t NativeUi_itemGetPreferredHeight(NuiRef, int32_t) { return 100; }
int32_t NativeUi_getItemWidthLimit() { return 160; }
int32_t NativeUi_formSupportsLayout(NuiRef) { return 1; }
int32_t NativeUi_spacerClampWidth(NuiRef, int32_t w, int32_t) { return std::min(w, FormDlg_getScreenWidth()); }
int32_t NativeUi_spacerClampHeight(NuiRef, int32_t, int32_t h) { return std::min(h, FormDlg_getScreenHeight()); }
NuiRef NativeUi_formBeginChange(NuiRef o) { return o; }
NuiRef NativeUi_formSetItemStateListener(NuiRef o) { return o; }
NuiRef NativeUi_itemLayoutChanged(NuiRef o) { return o; }
NuiRef NativeUi_itemSizeChanged(NuiRef o) { return o; }
NuiRef NativeUi_imageItemSetAltText(NuiRef o) { return o; }
NuiRef NativeUi_stringItemSetFont(NuiRef o) { return o; }
void NativeUi_stringItemSetText(NuiRef item, NuiRef text) { FormDlg_stringItemSetText(itemHandle(item), text); }
void NativeUi_imageItemSetImage(NuiRef item, NuiRef image) { FormDlg_imageItemSetImage(itemHandle(item), image); }
void NativeUi_spacerSetMinimumSize(NuiRef item, int32_t w, int32_t h) { FormDlg_spacerSetMinimumSize(itemHandle(item), w, h); }
void NativeUi_gaugeSetMaxValue(NuiRef item, int32_t m, int32_t v) { FormDlg_gaugeSetMaxValue(itemHandle(item), m, v); }
void NativeUi_gaugeSetValue(NuiRef item, int32_t v) { FormDlg_gaugeSetValue(itemHandle(item), v); }
void NativeUi_dateFieldSetInputMode(NuiRef item, int32_t mode, int32_t high, int32_t low) {
  FormDlg_dateFieldSetInputMode(itemHandle(item), mode, high, low);
}
void NativeUi_dateFieldSetDate(NuiRef item, int32_t high, int32_t low) { FormDlg_dateFieldSetDate(itemHandle(item), high, low); }
int64_t NativeUi_dateFieldGetDate(NuiRef item) {
  int64_t ms = 0;
  if (!hasPeer(item, NuiField::kItemPeer) || !FormDlg_dateFieldGetDate(itemHandle(item), &ms)) return INT64_MIN;
  return ms;
}
void NativeUi_listSetElement(NuiRef, NuiRef text, NuiRef image, int32_t index, int32_t removed) {
  FormDlg_listSetElement(text, image, index, removed);
}
void NativeUi_listSetSelectCommand(NuiRef, NuiRef c) { FormDlg_listSetSelectCommand(c); }
void NativeUi_listSetSelectedFlags(NuiRef, NuiRef flags) {
  int32_t n = flags ? nuiJava().arrayLength(flags) : 0;
  for (int32_t i = 0; i < n; ++i) FormDlg_listSetSelected(i, nuiBoolAt(flags, i));
}
void NativeUi_listSetSelectedIndex(NuiRef, int32_t index, int32_t flag) { FormDlg_listSetSelected(index, flag ? 1 : 0); }
void NativeUi_choiceSetElement(NuiRef group, NuiRef text, NuiRef image, int32_t index, int32_t removed) {
  FormDlg_choiceSetElement(itemHandle(group), text, image, index, removed);
}
void NativeUi_choiceSetSelectedFlags(NuiRef group, NuiRef flags) {
  int32_t handle = itemHandle(group);
  int32_t n = flags ? nuiJava().arrayLength(flags) : 0;
  for (int32_t i = 0; i < n; ++i) FormDlg_choiceSetSelected(handle, i, nuiBoolAt(flags, i));
}
void NativeUi_choiceSetSelectedIndex(NuiRef group, int32_t index, int32_t flag) {
  FormDlg_choiceSetSelected(itemHandle(group), index, flag ? 1 : 0);
}
NuiRef NativeUi_listSetFitPolicy(NuiRef o) { return o; }
NuiRef NativeUi_listSetFont(NuiRef o) { return o; }
NuiRef NativeUi_choiceSetFitPolicy(NuiRef o) { return o; }
NuiRef NativeUi_choiceSetFont(NuiRef o) { return o; }
NuiRef NativeUi_listGetFont(NuiRef, int32_t) { return nullptr; }
NuiRef NativeUi_choiceGetFont(NuiRef, int32_t) { return nullptr; }
NuiRef NativeUi_stringItemGetFont(NuiRef) { return nullptr; }

// --- text editing (a TextBox's id is its item handle) ---

void NativeUi_textBoxSetText(NuiRef o, int32_t offset, int32_t removed, NuiRef text) {
  FormDlg_textBoxSetText(displayableId(o), offset, removed, text);
}
void NativeUi_textFieldSetText(NuiRef o, int32_t offset, int32_t removed, NuiRef text) {
  FormDlg_textFieldSetText(itemHandle(o), offset, removed, text);
}
void NativeUi_textBoxSetConstraints(NuiRef o, int32_t c) { FormDlg_textBoxSetConstraints(displayableId(o), c); }
void NativeUi_textFieldSetConstraints(NuiRef o, int32_t c) { FormDlg_textFieldSetConstraints(itemHandle(o), c); }
void NativeUi_textBoxSetInputMode(NuiRef o, NuiRef) { FormDlg_textBoxSetInputMode(displayableId(o), 0); }
void NativeUi_textFieldSetInputMode(NuiRef o, NuiRef) { FormDlg_textFieldSetInputMode(itemHandle(o), 0); }
void NativeUi_textBoxSetMaxSize(NuiRef o, int32_t size) { FormDlg_textBoxSetMaxSize(displayableId(o), size); }
void NativeUi_textFieldSetMaxSize(NuiRef o, int32_t size) { FormDlg_textFieldSetMaxSize(itemHandle(o), size); }
int32_t NativeUi_textBoxClampMaxSize(NuiRef, int32_t size) { return std::min(size, kNuiMaxText); }
int32_t NativeUi_textFieldClampMaxSize(NuiRef, int32_t size) { return std::min(size, kNuiMaxText); }
int32_t NativeUi_textBoxGetCaretPosition(NuiRef o) {
  return hasPeer(o, NuiField::kDisplayablePeer) ? FormDlg_textBoxGetCaret(displayableId(o)) : 0;
}
int32_t NativeUi_textFieldGetCaretPosition(NuiRef o) {
  return hasPeer(o, NuiField::kItemPeer) ? FormDlg_textFieldGetCaret(itemHandle(o)) : 0;
}
namespace {
// The editor's text copied into chars; its length, or -1 when there was none to read.
int32_t copyEditText(bool found, const std::u16string& text, NuiRef chars) {
  if (!found) return -1;
  int32_t n = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  if (chars) nuiJava().writeChars(chars, reinterpret_cast<const uint16_t*>(text.data()), n);
  return n;
}
}  // namespace

int32_t NativeUi_textBoxGetChars(NuiRef o, NuiRef chars) {
  if (!hasPeer(o, NuiField::kDisplayablePeer)) return -1;
  std::u16string text;
  return copyEditText(FormDlg_textBoxGetText(displayableId(o), &text), text, chars);
}
int32_t NativeUi_textFieldGetChars(NuiRef o, NuiRef chars) {
  if (!hasPeer(o, NuiField::kItemPeer)) return -1;
  std::u16string text;
  return copyEditText(FormDlg_textFieldGetText(itemHandle(o), &text), text, chars);
}
int32_t NativeUi_textBoxSync(NuiRef, NuiRef, int32_t) { return 1; }
int32_t NativeUi_textFieldSync(NuiRef, NuiRef, int32_t) { return 1; }

// --- alerts ---

int32_t NativeUi_alertGetDefaultTimeout(NuiRef) { return -2; }
int32_t NativeUi_alertSetString(NuiRef a, NuiRef text) { return FormDlg_alertSetString(a, text) ? 1 : 0; }
int32_t NativeUi_alertSetImage(NuiRef a, NuiRef image) { return FormDlg_alertSetImage(a, image) ? 1 : 0; }
int32_t NativeUi_alertIndicatorPeer(NuiRef, NuiRef, NuiRef) { return 0; }
void NativeUi_alertSetIndicator(NuiRef a, NuiRef, NuiRef now) { FormDlg_alertSetIndicator(a, now); }
void NativeUi_alertSetType(NuiRef, int32_t) {}
void NativeUi_alertDismissed(NuiRef a, int32_t) { FormDlg_alertDismissed(a); }
int32_t NativeUi_playAlertSound(int32_t type) {
  static const UINT kBeeps[6] = {0xFFFFFFFFu, 0x40, 0x30, 0x10, 0, 0x20};
  MessageBeep(type >= 1 && type <= 5 ? kBeeps[type] : kBeeps[0]);
  return 1;
}

// --- Canvas, CustomItem, flushing, display queries ---

int32_t NativeUi_canvasGetWidth(NuiRef) { return FormDlg_getScreenWidth(); }
int32_t NativeUi_canvasGetHeight(NuiRef c) { return FormDlg_getDisplayableHeight(nuiInt(c, NuiField::kCanvasFullScreen) ? 1 : 0); }
int32_t NativeUi_formGetWidth(NuiRef) { return FormDlg_getScreenWidth(); }
int32_t NativeUi_formGetHeight(NuiRef) { return FormDlg_getDisplayableHeight(0); }
int32_t NativeUi_listGetWidth(NuiRef) { return FormDlg_getScreenWidth(); }
int32_t NativeUi_listGetHeight(NuiRef) { return FormDlg_getScreenHeight(); }
int32_t NativeUi_textBoxGetWidth(NuiRef) { return FormDlg_getScreenWidth(); }
int32_t NativeUi_textBoxGetHeight(NuiRef) { return FormDlg_getScreenHeight(); }
int32_t NativeUi_alertGetWidth(NuiRef) { return FormDlg_getScreenWidth(); }
int32_t NativeUi_alertGetHeight(NuiRef) { return FormDlg_getScreenHeight(); }
int32_t NativeUi_canvasGetGameAction(NuiRef, int32_t key) { return nuiHost().keyCodeToGameAction(key); }
int32_t NativeUi_canvasGetKeyCode(NuiRef, int32_t action) { return nuiHost().gameActionToKeyCode(action); }
int32_t NativeUi_customItemGetGameAction(NuiRef, int32_t key) { return nuiHost().keyCodeToGameAction(key); }
NuiRef NativeUi_getKeyName(NuiRef, int32_t key) {
  const char* name = nuiHost().keyName(key);
  if (!name) return nullptr;
  std::u16string text;
  for (const char* p = name; *p && text.size() < 64; ++p) text.push_back(static_cast<unsigned char>(*p));
  return nuiJava().newString(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()));
}
int32_t NativeUi_customItemGetContentWidth(NuiRef item) { return FormDlg_customItemContentWidth(itemHandle(item)); }
int32_t NativeUi_customItemGetContentHeight(NuiRef item) { return FormDlg_customItemContentHeight(itemHandle(item)); }
void NativeUi_customItemInvalidate(NuiRef item) {
  int32_t handle = itemHandle(item);
  FormDlg_customItemInvalidate(handle, item);
  customSizeEvents(handle, false);
}
void NativeUi_customItemSetBuffer(NuiRef item, NuiRef g) {
  if (hasPeer(item, NuiField::kItemPeer)) FormDlg_customItemSetBuffer(itemHandle(item), g);
}
void NativeUi_customItemPaintRegion(NuiRef item, NuiRef g, int32_t x, int32_t y, int32_t w, int32_t h) {
  FormDlg_customItemPaintRegion(itemHandle(item), g, x, y, w, h);
}
void NativeUi_customItemTraverseResult(NuiRef item, int32_t result, int32_t direction, int32_t, int32_t, int32_t,
                                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  FormDlg_customItemTraverseResult(itemHandle(item), result ? 1 : 0, direction);
}
void NativeUi_customItemTraverseAnswer(NuiRef item, int32_t result, int32_t direction) {
  FormDlg_customItemTraverseResult(itemHandle(item), result ? 1 : 0, direction);
}
void NativeUi_blitGraphics(NuiRef g) {
  NuiRef image = nuiRef(g, NuiField::kGraphicsTarget);
  if (!image) return;
  int32_t box[4];
  NuiParts parts{};
  int32_t drawn = nuiJava().takeDrawnParts(image, box, &parts);
  if (drawn == 0) {
    FormDlg_blitDrawn(image, 0, 0, 0, 0);
    return;
  }
  if (drawn > 0) {
    // A copy held back leaves the places drawn to the flush the UI timer brings.
    if (!FormDlg_blitDrawnParts(image, box, &parts)) {
      if (parts.count <= 0) nuiJava().giveBackDrawnBox(image, box);
      for (int32_t i = 0; i < parts.count && i < kNuiDrawnParts; ++i) nuiJava().giveBackDrawnBox(image, parts.box[i]);
    }
    return;
  }
  NuiPixels px{};
  int32_t w = 0, h = 0;
  if (nuiJava().imagePixels(image, &px)) {
    w = px.width;
    h = px.height;
  }
  FormDlg_blitGraphics(g, 0, 0, w, h);
}
void NativeUi_flushScreen(NuiRef d, NuiRef g) { flushIf(d, g, false, 0, 0, 0, 0); }
void NativeUi_flushRegion(NuiRef d, NuiRef g, int32_t x, int32_t y, int32_t w, int32_t h) { flushIf(d, g, true, x, y, w, h); }
void NativeUi_gameCanvasFlush(NuiRef c, NuiRef g) { flushIf(c, g, false, 0, 0, 0, 0); }
void NativeUi_gameCanvasFlushRegion(NuiRef c, NuiRef g, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!hasPeer(c, NuiField::kDisplayablePeer) || !g) return;
  NuiRef image = nuiRef(g, NuiField::kGraphicsTarget);
  if (!image || w <= 0 || h <= 0) return;
  // The screen image also holds what earlier copies held back (its drawn box, the region
  // included): the copy brings both.
  int32_t box[4];
  int32_t drawn = nuiJava().takeDrawnBox(image, box);
  int32_t copy[4] = {x, y, x + w - 1, y + h - 1};
  bool any = true;
  if (drawn > 0) uniteBox(copy, &any, box);
  if (!FormDlg_blitGraphics(g, copy[0], copy[1], copy[2] - copy[0] + 1, copy[3] - copy[1] + 1) && drawn > 0) {
    nuiJava().giveBackDrawnBox(image, box);  // held back: the UI timer's flush takes it
  }
}
int32_t NativeUi_gameCanvasSendBuffer(NuiRef c, NuiRef g, NuiRef buffer, int32_t whole) {
  if (!hasPeer(c, NuiField::kDisplayablePeer) || !g || !buffer || !FormDlg_windowThere()) return 0;
  NuiRef screen = nuiRef(g, NuiField::kGraphicsTarget);
  NuiPixels bp{}, sp{};
  if (!screen || !nuiJava().imagePixels(buffer, &bp) || !nuiJava().imagePixels(screen, &sp) || bp.width <= 0 ||
      bp.height <= 0 || sp.width <= 0 || sp.height <= 0) {
    return 0;
  }
  // Copies stop at the screen image's size, that of the shown Canvas (the buffer may be larger).
  const int32_t width = std::min(bp.width, sp.width), height = std::min(bp.height, sp.height);
  const int32_t all[4] = {0, 0, width - 1, height - 1};
  int32_t box[4] = {0, 0, 0, 0}, part[4];
  bool any = false;
  int32_t drawn = nuiJava().takeDrawnBox(buffer, part);
  if (whole || drawn < 0) {
    uniteBox(box, &any, all);
  } else if (drawn > 0 && clipBox(part, width, height)) {
    uniteBox(box, &any, part);
  }
  // What the window has not shown yet, held back in the screen image or as a frame waiting,
  // is older than the buffer there: the buffer's pixels go instead.
  int32_t pending = nuiJava().takeDrawnBox(screen, part);
  if (pending < 0) {
    uniteBox(box, &any, all);
  } else if (pending > 0 && clipBox(part, width, height)) {
    uniteBox(box, &any, part);
  }
  NuiPixels waiting{};
  if (nuiJava().heldFrame(&waiting, part)) {
    if (clipBox(part, width, height)) uniteBox(box, &any, part);
    nuiJava().dropHeldFrame();
  }
  if (gBehind.screen != sp.pixels || gBehind.buffer != bp.pixels) {
    gBehind = ScreenBehind{};
    gBehind.screen = sp.pixels;
    gBehind.buffer = bp.pixels;
  }
  if (any) uniteBox(gBehind.box, &gBehind.any, box);
  // A copy held back by the 40 ms rule leaves the frame waiting in the buffer for the UI
  // timer's copy (kept aside only if the game draws there first).
  if (any) nuiJava().holdFrame(buffer, box);
  // The screen image stands for the buffer at the window: a later copy of what is drawn on it
  // (a paint, a region flush) is all the window lacks, since the box it fell behind is tracked.
  int32_t sent = any ? FormDlg_blitFor(buffer, screen, box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1)
                     : FormDlg_blitFor(buffer, screen, 0, 0, 0, 0);  // still a copy for the 40 ms rule
  if (sent) nuiJava().dropHeldFrame();
  return 1;
}
void NativeUi_gameCanvasSettle(NuiRef g) {
  NuiPixels held{}, sp{};
  int32_t box[4];
  if (!nuiJava().heldFrame(&held, box)) return;
  nuiJava().dropHeldFrame();
  NuiRef screen = g ? nuiRef(g, NuiField::kGraphicsTarget) : nullptr;
  if (!screen || !nuiJava().imagePixels(screen, &sp) || !held.pixels) return;
  if (!clipBox(box, std::min(held.width, sp.width), std::min(held.height, sp.height))) return;
  // The screen image's pixels are the runtime's own memory, written here as a drawing would.
  auto* to = reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(sp.pixels));
  const auto* from = reinterpret_cast<const uint8_t*>(held.pixels);
  const size_t length = static_cast<size_t>(box[2] - box[0] + 1) * 2;
  for (int32_t y = box[1]; y <= box[3]; ++y) {
    std::memcpy(to + static_cast<size_t>(y) * sp.stride + static_cast<size_t>(box[0]) * 2,
                from + static_cast<size_t>(y) * held.stride + static_cast<size_t>(box[0]) * 2, length);
  }
  nuiJava().giveBackDrawnBox(screen, box);
}
void NativeUi_gameCanvasCatchUp(NuiRef g, NuiRef, int32_t whole) {
  NuiRef screen = g ? nuiRef(g, NuiField::kGraphicsTarget) : nullptr;
  NuiPixels sp{};
  bool same = screen && nuiJava().imagePixels(screen, &sp) && gBehind.screen == sp.pixels;
  // The window shows, there, the frames the screen image missed: read back, the image holds
  // the shown picture everywhere again (the buffer may have been drawn on since).
  if (same && gBehind.any && !whole) {
    FormDlg_readBack(screen, gBehind.box[0], gBehind.box[1], gBehind.box[2] - gBehind.box[0] + 1,
                     gBehind.box[3] - gBehind.box[1] + 1);
  }
  gBehind.any = false;
}
void NativeUi_flushDisplay(NuiRef g) {
  if (!g) return;
  NuiPixels held{};
  int32_t box[4];
  if (nuiJava().heldFrame(&held, box)) {
    // A GameCanvas frame held back goes first, from wherever it waits.
    NuiRef screen = nuiRef(g, NuiField::kGraphicsTarget);
    if (!FormDlg_blitPixels(&held, screen, box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1)) return;
    nuiJava().dropHeldFrame();
    // Anything drawn on the screen image since is newer: it follows with the next copy.
    int32_t pending[4];
    if (!screen || nuiJava().takeDrawnBox(screen, pending) <= 0) return;
    nuiJava().giveBackDrawnBox(screen, pending);
  }
  NativeUi_blitGraphics(g);
}
int32_t NativeUi_getColor(NuiRef, int32_t spec) {
  static const int kColours[6] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
                                  COLOR_WINDOWFRAME, COLOR_BTNSHADOW};
  if (spec < 0 || spec > 5) return 0;
  COLORREF c = GetSysColor(kColours[spec]);
  return static_cast<int32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
}
int32_t NativeUi_getBorderStyle(NuiRef, int32_t highlighted) { return highlighted ? 0 : 1; }
int32_t NativeUi_getBestImageWidth(NuiRef, int32_t) { return -1; }
int32_t NativeUi_getBestImageHeight(NuiRef, int32_t) { return -1; }
