// The native form UI as the LCDUI bridge sees it, standing in for the form window until that
// window exists: it keeps the native side's counters and state (command ids from 113 after
// every show, the show counter, the shown id, the event target, full-screen mode), answers
// the size, key and colour queries from the display port, and records every call as a line
// of a trace that tests read back. The event queue and the event target are the form
// window's own, so events the native side posts reach the bridge already.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "classimage_layout.h"
#include "displayPort.h"
#include "nativeentries.h"
#include "nativeui_events.h"
#include "nativeUiStandIn.h"
#include "vmword.h"
#include "zelk_upcall.h"

using zelk::Addr;

namespace {

namespace field {
#define ZELK_FIELD_OFFSET(id, offset, kind) constexpr int32_t id = offset; constexpr char id##Kind = kind;
ZELK_NATIVE_FIELD_TABLE(ZELK_FIELD_OFFSET)
#undef ZELK_FIELD_OFFSET
}  // namespace field
static_assert(field::Canvas_fullScreenKind == 'Z', "Canvas.fullScreen is read as a byte");

// The longest trace kept; older lines are dropped when it grows past this.
constexpr size_t kTraceLimit = 64 * 1024;

struct StandIn {
  int32_t idCounter = 0;       // command ids: NativeUi_newId
  int32_t showCounter = 0;     // Displayable ids of Canvas, GameCanvas, Alert and Form
  int32_t controlCounter = 0x1000;  // handles of List and TextBox controls and of items
  int32_t shownId = 0;
  bool fullScreen = false;
  int32_t flushes = 0;
  std::string trace;
};
StandIn g;

// Appends one line to the trace.
void recordLine(const std::string& line) {
  if (g.trace.size() > kTraceLimit) g.trace.erase(0, g.trace.size() / 2);
  g.trace += line;
  g.trace += '\n';
}

// Appends one formatted line (up to four int arguments) to the trace.
void record(const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  char line[96];
  snprintf(line, sizeof line, format, a, b, c, d);
  recordLine(line);
}

// A Java String as the trace shows it: its characters (non-ASCII as '?'), or "null".
std::string str(Addr s) {
  if (s == 0) return "null";
  const uint16_t* c = zelk::javaStringChars(s);
  int32_t n = zelk::javaStringLength(s);
  std::string out;
  for (int32_t i = 0; i < n && i < 64; i++) out += c[i] >= 32 && c[i] < 127 ? static_cast<char>(c[i]) : '?';
  return out;
}

// One trace line: the formatted ints, a blank and the string argument.
void recordText(const char* format, Addr s, int32_t a = 0, int32_t b = 0) {
  char head[64];
  snprintf(head, sizeof head, format, a, b);
  recordLine(std::string(head) + " " + str(s));
}

// The usable Canvas height: the whole screen in full-screen mode, else less the two bars.
int32_t canvasHeight() {
  int32_t w, h, fw, fh, colours, depth, flags;
  OPL_ui_getDisplayInfo(&w, &h, &fw, &fh, &colours, &depth, &flags);
  return g.fullScreen ? fh : h;
}

int32_t canvasWidth() {
  int32_t w, h, fw, fh, colours, depth, flags;
  OPL_ui_getDisplayInfo(&w, &h, &fw, &fh, &colours, &depth, &flags);
  return w;
}

// A Canvas show: the id from the show counter, full-screen mode from the Canvas.
void showCanvasKind(Addr canvas, int kind) {
  g.shownId = g.showCounter++;
  g.fullScreen = canvas != 0 && zelk::loadByte(canvas + field::Canvas_fullScreen) != 0;
  record("show %d kind %d fullscreen %d", g.shownId, kind, g.fullScreen ? 1 : 0);
}

}  // namespace

std::string NativeUiStandIn_takeTrace() {
  std::string t;
  t.swap(g.trace);
  return t;
}

int32_t NativeUiStandIn_target() { return nuiEventTarget(); }

UpcallQueue* NativeUiStandIn_queue() { return nuiEventQueue(); }

int32_t NativeUiStandIn_flushes() { return g.flushes; }

extern "C" {

void NativeUi_leaveDisplayable(Addr) {
  g.fullScreen = false;
  g.idCounter = 112;
  record("leave");
}

void NativeUi_enterDisplayable(Addr) {}

void NativeUi_showCanvas(Addr c) { showCanvasKind(c, 5); }

void NativeUi_showGameCanvas(Addr c) { showCanvasKind(c, 6); }

int32_t NativeUi_getShownId(Addr) { return g.shownId; }

int32_t NativeUi_newId(Addr) {
  ++g.idCounter;
  record("id %d", g.idCounter);
  return g.idCounter;
}

void NativeUi_setTitle(Addr, Addr title) { record(title == 0 ? "title null" : "title"); }

void NativeUi_setTicker(Addr, Addr text, int32_t changed) {
  record(text == 0 ? "ticker null %d" : "ticker %d", changed != 0);
}

void NativeUi_setCommands(Addr) { record("commands"); }

void NativeUi_addCommand(Addr, Addr) { record("add command"); }

void NativeUi_removeCommand(Addr, Addr) { record("remove command"); }

void NativeUi_setFullScreenMode(Addr, int32_t on) {
  g.fullScreen = on != 0;
  record("fullscreen %d", g.fullScreen ? 1 : 0);
}

void NativeUi_displayShown(int32_t) {}

void NativeUi_displayHidden(int32_t) {}

int32_t NativeUi_canvasGetWidth(Addr) { return canvasWidth(); }

int32_t NativeUi_canvasGetHeight(Addr) { return canvasHeight(); }

int32_t NativeUi_canvasGetGameAction(Addr, int32_t key) { return OPL_ui_keyCodeToGameAction(key); }

int32_t NativeUi_canvasGetKeyCode(Addr, int32_t action) { return OPL_ui_gameActionToKeyCode(action); }

Addr NativeUi_getKeyName(Addr, int32_t key) {
  const char* name = OPL_ui_getKeyName(key);
  return name == nullptr ? 0 : Zelk_NewStringUTF(name);
}

int32_t NativeUi_getColor(Addr, int32_t spec) {
  // Window, window text, highlight, highlight text, inactive and active border.
  static const int32_t kColours[] = {0xFFFFFF, 0x000000, 0x316AC5, 0xFFFFFF, 0x808080, 0x000000};
  return spec >= 0 && spec < 6 ? kColours[spec] : 0;
}

int32_t NativeUi_getBorderStyle(Addr, int32_t highlighted) { return highlighted ? 0 : 1; }

int32_t NativeUi_getBestImageWidth(Addr, int32_t) { return -1; }

int32_t NativeUi_getBestImageHeight(Addr, int32_t) { return -1; }

void NativeUi_flushScreen(Addr, Addr) {
  ++g.flushes;
  record("flush");
}

void NativeUi_flushRegion(Addr, Addr, int32_t x, int32_t y, int32_t w, int32_t h) {
  ++g.flushes;
  record("flush region %d %d %d %d", x, y, w, h);
}

void NativeUi_flushDisplay(Addr) {
  ++g.flushes;
  record("flush display");
}

void NativeUi_gameCanvasFlush(Addr, Addr) {
  ++g.flushes;
  record("game flush");
}

void NativeUi_gameCanvasFlushRegion(Addr, Addr, int32_t x, int32_t y, int32_t w, int32_t h) {
  ++g.flushes;
  record("game flush region %d %d %d %d", x, y, w, h);
}

}  // extern "C"

// The screens and their items: each call is recorded; the queries answer as the form window
// would (item sizes 100, text sizes clamped to 32577, Alerts modal by default).
namespace {

constexpr int32_t kMaxTextSize = 32577;

// A List or TextBox show: its id is the handle of its new control.
void showControlKind(int kind) {
  g.shownId = ++g.controlCounter;
  record("show %d kind %d", g.shownId, kind);
}

}  // namespace

extern "C" {

void NativeUi_showAlert(Addr) {
  g.shownId = g.showCounter++;
  record("show %d kind 3", g.shownId);
}

void NativeUi_showList(Addr) { showControlKind(1); }

void NativeUi_showTextBox(Addr) { showControlKind(2); }

void NativeUi_showForm(Addr) {
  g.shownId = g.showCounter++;
  record("show %d kind 4", g.shownId);
}

void NativeUi_beginItem(Addr) {}

void NativeUi_createChoiceGroup(Addr) { record("create choice"); }
void NativeUi_createDateField(Addr) { record("create date"); }
void NativeUi_createGauge(Addr) { record("create gauge"); }
void NativeUi_createImageItem(Addr) { record("create image"); }
void NativeUi_createSpacer(Addr) { record("create spacer"); }
void NativeUi_createStringItem(Addr) { record("create string"); }
void NativeUi_createTextField(Addr) { record("create text"); }

int32_t NativeUi_finishItem(Addr) { return ++g.controlCounter; }

void NativeUi_formBeginChange(Addr, Addr inserted, int32_t index, int32_t removed) {
  record("items changing %d %d %d", inserted != 0, index, removed);
}

void NativeUi_formItemsChanged(Addr, Addr inserted, int32_t index, int32_t removed) {
  record("items changed %d %d %d", inserted != 0, index, removed);
}

void NativeUi_formSetItemStateListener(Addr, Addr l) { record("item state listener %d", l != 0); }
void NativeUi_focusItem(Addr, Addr item) { record("focus item %d", item != 0); }
void NativeUi_itemFocusChanged(Addr, Addr old, Addr now) { record("focus changed %d %d", old != 0, now != 0); }
void NativeUi_itemAddCommand(Addr, Addr) { record("item add command"); }
void NativeUi_itemRemoveCommand(Addr, Addr) { record("item remove command"); }
void NativeUi_itemSetDefaultCommand(Addr, Addr c) { record("item default command %d", c != 0); }
void NativeUi_itemSetLabel(Addr, Addr label) { recordText("item label", label); }
void NativeUi_itemLayoutChanged(Addr, int32_t layout) { record("item layout 0x%x", layout); }
void NativeUi_itemSizeChanged(Addr, int32_t w, int32_t h) { record("item size %d %d", w, h); }

int32_t NativeUi_itemGetMinimumWidth(Addr, int32_t) { return 100; }
int32_t NativeUi_itemGetMinimumHeight(Addr, int32_t) { return 100; }
int32_t NativeUi_itemGetPreferredWidth(Addr, int32_t) { return 100; }
int32_t NativeUi_itemGetPreferredHeight(Addr, int32_t) { return 100; }
int32_t NativeUi_formSupportsLayout(Addr) { return 1; }

int32_t NativeUi_spacerClampWidth(Addr, int32_t w, int32_t) { return w > canvasWidth() ? canvasWidth() : w; }

int32_t NativeUi_spacerClampHeight(Addr, int32_t, int32_t h) {
  int32_t formHeight = canvasHeight();
  return h > formHeight ? formHeight : h;
}

void NativeUi_spacerSetMinimumSize(Addr, int32_t w, int32_t h) { record("spacer size %d %d", w, h); }
void NativeUi_stringItemSetText(Addr, Addr text) { recordText("string text", text); }
void NativeUi_stringItemSetFont(Addr, Addr font) { record("string font %d", font != 0); }
int32_t NativeUi_stringItemGetFont(Addr) { return 0; }
void NativeUi_imageItemSetAltText(Addr, Addr text) { recordText("image alt", text); }
void NativeUi_imageItemSetImage(Addr, Addr image) { record("image set %d", image != 0); }
void NativeUi_gaugeSetMaxValue(Addr, int32_t max, int32_t value) { record("gauge max %d %d", max, value); }
void NativeUi_gaugeSetValue(Addr, int32_t value) { record("gauge value %d", value); }

void NativeUi_dateFieldSetInputMode(Addr, int32_t mode, int32_t high, int32_t low) {
  record("date mode %d %d %d", mode, high, low);
}

void NativeUi_dateFieldSetDate(Addr, int32_t high, int32_t low) { record("date %d %d", high, low); }

void NativeUi_listSetElement(Addr, Addr text, Addr, int32_t index, int32_t removed) {
  recordText("list element %d %d", text, index, removed);
}

void NativeUi_listSetFitPolicy(Addr, int32_t policy) { record("list fit %d", policy); }
void NativeUi_listSetFont(Addr, int32_t index, Addr font) { record("list font %d %d", index, font != 0); }
int32_t NativeUi_listGetFont(Addr, int32_t) { return 0; }
void NativeUi_listSetSelectCommand(Addr, Addr c) { record("list select command %d", c != 0); }
void NativeUi_listSetSelectedFlags(Addr, Addr) { record("list flags"); }
void NativeUi_listSetSelectedIndex(Addr, int32_t index, int32_t on) { record("list select %d %d", index, on); }

void NativeUi_choiceSetElement(Addr, Addr text, Addr, int32_t index, int32_t removed) {
  recordText("choice element %d %d", text, index, removed);
}

void NativeUi_choiceSetFitPolicy(Addr, int32_t policy) { record("choice fit %d", policy); }
void NativeUi_choiceSetFont(Addr, int32_t index, Addr font) { record("choice font %d %d", index, font != 0); }
int32_t NativeUi_choiceGetFont(Addr, int32_t) { return 0; }
void NativeUi_choiceSetSelectedFlags(Addr, Addr) { record("choice flags"); }
void NativeUi_choiceSetSelectedIndex(Addr, int32_t index, int32_t on) { record("choice select %d %d", index, on); }

void NativeUi_textBoxSetText(Addr, int32_t offset, int32_t removed, Addr inserted) {
  recordText("textbox text %d %d", inserted, offset, removed);
}

void NativeUi_textFieldSetText(Addr, int32_t offset, int32_t removed, Addr inserted) {
  recordText("textfield text %d %d", inserted, offset, removed);
}

void NativeUi_textBoxSetConstraints(Addr, int32_t c) { record("textbox constraints 0x%x", c); }
void NativeUi_textFieldSetConstraints(Addr, int32_t c) { record("textfield constraints 0x%x", c); }
void NativeUi_textBoxSetInputMode(Addr, Addr mode) { recordText("textbox mode", mode); }
void NativeUi_textFieldSetInputMode(Addr, Addr mode) { recordText("textfield mode", mode); }
void NativeUi_textBoxSetMaxSize(Addr, int32_t size) { record("textbox max %d", size); }
void NativeUi_textFieldSetMaxSize(Addr, int32_t size) { record("textfield max %d", size); }
int32_t NativeUi_textBoxClampMaxSize(Addr, int32_t size) { return size > kMaxTextSize ? kMaxTextSize : size; }
int32_t NativeUi_textFieldClampMaxSize(Addr, int32_t size) { return size > kMaxTextSize ? kMaxTextSize : size; }
int32_t NativeUi_textBoxGetCaretPosition(Addr) { return 0; }
int32_t NativeUi_textFieldGetCaretPosition(Addr) { return 0; }
int32_t NativeUi_textBoxSync(Addr, Addr, int32_t) { return 1; }
int32_t NativeUi_textFieldSync(Addr, Addr, int32_t) { return 1; }

int32_t NativeUi_alertGetDefaultTimeout(Addr) { return -2; }

int32_t NativeUi_alertSetString(Addr, Addr text) {
  recordText("alert string", text);
  return 0;
}

int32_t NativeUi_alertSetImage(Addr, Addr image) {
  record("alert image %d", image != 0);
  return 0;
}

void NativeUi_alertSetIndicator(Addr, Addr old, Addr now) { record("alert indicator %d %d", old != 0, now != 0); }

int32_t NativeUi_alertIndicatorPeer(Addr, Addr old, Addr now) {
  record("alert indicator peer %d %d", old != 0, now != 0);
  return 0;
}

void NativeUi_alertSetType(Addr, int32_t type) { record("alert type %d", type); }
void NativeUi_alertDismissed(Addr, int32_t byTimeout) { record("alert dismissed %d", byTimeout); }

int32_t NativeUi_playAlertSound(int32_t type) {
  record("sound %d", type);
  return 1;
}

int32_t NativeUi_formGetWidth(Addr) { return canvasWidth(); }
int32_t NativeUi_formGetHeight(Addr) { return canvasHeight(); }
int32_t NativeUi_listGetWidth(Addr) { return canvasWidth(); }
int32_t NativeUi_listGetHeight(Addr) { return canvasHeight(); }
int32_t NativeUi_textBoxGetWidth(Addr) { return canvasWidth(); }
int32_t NativeUi_textBoxGetHeight(Addr) { return canvasHeight(); }
int32_t NativeUi_alertGetWidth(Addr) { return canvasWidth(); }
int32_t NativeUi_alertGetHeight(Addr) { return canvasHeight(); }

}  // extern "C"
