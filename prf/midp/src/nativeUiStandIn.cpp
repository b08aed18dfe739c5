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
  int32_t shownId = 0;
  bool fullScreen = false;
  int32_t flushes = 0;
  std::string trace;
};
StandIn g;

// Appends one line to the trace.
void record(const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  char line[96];
  snprintf(line, sizeof line, format, a, b, c, d);
  if (g.trace.size() > kTraceLimit) g.trace.erase(0, g.trace.size() / 2);
  g.trace += line;
  g.trace += '\n';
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
