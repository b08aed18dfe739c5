// Native UI events: the upcall queue (kind 501) that carries everything the form UI tells
// Java, the event target (the foreground Display's id), one poster per opcode, and the
// select nudge that follows most of them.
#pragma once

#include <cstdint>
#include <string>

#include "nativeui_opcodes.h"  // generated from ui_events.tbl
#include "zelk_upcall.h"

// The longest text an editor holds; its commit must fit the queue.
constexpr int32_t kNuiMaxText = 32577;
// Queue size: the 2048 words of ordinary traffic plus two commits of the longest text.
constexpr int32_t kNuiQueueWords = 2048 + 2 * (8 + (kNuiMaxText + 1) / 2);

// Opens the queue (created on the first open); counts one user. 1 when it exists after.
extern "C" int32_t NativeUi_openEventQueue();
// Drops one user; the last one destroys the queue.
extern "C" void NativeUi_closeEventQueue();
// Sets / clears (-1) the event target id.
extern "C" void NativeUi_setEventTarget(void* bridge, int32_t id);
extern "C" void NativeUi_clearEventTarget(void* bridge);
// The current target id (-1: events are dropped) and the queue (tests).
int32_t nuiEventTarget();
UpcallQueue* nuiEventQueue();

// Posters: 1 when the event was committed, 0 when dropped (no target, no queue, no room).
int32_t NativeUi_postCommand(int32_t displayableId, int32_t commandId);
int32_t NativeUi_postItemCommand(int32_t item, int32_t commandId);
int32_t NativeUi_postItemFocus(int32_t formId, int32_t item);
int32_t NativeUi_postTextBoxChanged(int32_t id, const std::u16string& text);
int32_t NativeUi_postListSelect(int32_t listId, int32_t index, int32_t selected);
int32_t NativeUi_postListFocus(int32_t listId, int32_t index);
int32_t NativeUi_postTextFieldChanged(int32_t item, const std::u16string& text);
int32_t NativeUi_postDateChanged(int32_t item, int32_t high, int32_t low);
int32_t NativeUi_postGaugeChanged(int32_t item, int32_t value);
int32_t NativeUi_postChoiceSelect(int32_t item, int32_t index, int32_t selected);
int32_t NativeUi_postPaint(int32_t canvasId);
int32_t NativeUi_postKey(int32_t canvasId, int32_t code, int32_t action);
int32_t NativeUi_postPointer(int32_t canvasId, int32_t x, int32_t y, int32_t action);
int32_t NativeUi_postSizeChanged(int32_t id, int32_t width, int32_t height);
int32_t NativeUi_postCustomResize(int32_t item, int32_t width, int32_t height);
int32_t NativeUi_postCustomKey(int32_t item, int32_t code, int32_t action);
int32_t NativeUi_postCustomPointer(int32_t item, int32_t x, int32_t y, int32_t action);
int32_t NativeUi_postCustomHide(int32_t item);
int32_t NativeUi_postCustomSizeChanged(int32_t item, int32_t width, int32_t height);
int32_t NativeUi_postCustomPaint(int32_t item, int32_t direction, int32_t screenWidth, int32_t screenHeight,
                                 int32_t x, int32_t y, int32_t width, int32_t height);
int32_t NativeUi_postCustomTraverseOut(int32_t item);

// The select nudge: WM_KEYDOWN of Return (lParam 0) sent to the main window.
void nuiSelectNudge();
