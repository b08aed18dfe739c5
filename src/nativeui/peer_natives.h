// The LCDUI peer natives: direct natives of the native UI bridge, run on the VM thread. They
// read the Java objects they are given through the Java seam and drive the form window through
// the nativeFormDlg API. Objects come first, then the Java arguments in order; booleans are
// ints (0 or 1).
#pragma once

#include <cstdint>

#include "nativeui_java.h"

extern "C" {
// --- showing a Displayable ---
void NativeUi_leaveDisplayable(NuiRef old);
NuiRef NativeUi_enterDisplayable(NuiRef displayable);
// The show sequence of a Displayable is over: its screen takes input from now on.
void NativeUi_screenComplete(NuiRef displayable);
// 1 when nobody can give the run input (the headless screen without an input script).
int32_t NativeUi_screenUnattended();
void NativeUi_showGameCanvas(NuiRef canvas);
void NativeUi_showCanvas(NuiRef canvas);
void NativeUi_showAlert(NuiRef alert);
void NativeUi_showList(NuiRef list);
void NativeUi_showTextBox(NuiRef textBox);
void NativeUi_showForm(NuiRef form);
int32_t NativeUi_getShownId(NuiRef displayable);
int32_t NativeUi_newId(NuiRef object);
void NativeUi_setTitle(NuiRef displayable, NuiRef title);
void NativeUi_setTicker(NuiRef displayable, NuiRef text, int32_t changed);
void NativeUi_setCommands(NuiRef displayable);
void NativeUi_addCommand(NuiRef displayable, NuiRef command);
void NativeUi_removeCommand(NuiRef displayable, NuiRef command);
void NativeUi_setFullScreenMode(NuiRef canvas, int32_t on);
NuiRef NativeUi_displayShown(NuiRef display);
NuiRef NativeUi_displayHidden(NuiRef display);

// --- items of a Form ---
NuiRef NativeUi_beginItem(NuiRef item);
void NativeUi_createCustomItem(NuiRef item);
void NativeUi_createChoiceGroup(NuiRef item);
void NativeUi_createDateField(NuiRef item);
void NativeUi_createGauge(NuiRef item);
void NativeUi_createImageItem(NuiRef item);
void NativeUi_createSpacer(NuiRef item);
void NativeUi_createStringItem(NuiRef item);
void NativeUi_createTextField(NuiRef item);
int32_t NativeUi_finishItem(NuiRef item);
void NativeUi_formItemsChanged(NuiRef form, NuiRef inserted, int32_t index, int32_t removed);
void NativeUi_focusItem(NuiRef form, NuiRef item);
int32_t NativeUi_formGetScroll(NuiRef form);
void NativeUi_formSetScroll(NuiRef form, int32_t position);
void NativeUi_itemFocusChanged(NuiRef form, NuiRef old, NuiRef now);
void NativeUi_itemAddCommand(NuiRef item, NuiRef command);
void NativeUi_itemRemoveCommand(NuiRef item, NuiRef command);
void NativeUi_itemSetDefaultCommand(NuiRef item, NuiRef command);
void NativeUi_itemSetLabel(NuiRef item, NuiRef label);
int32_t NativeUi_itemGetMinimumWidth(NuiRef item, int32_t kind);
int32_t NativeUi_itemGetMinimumHeight(NuiRef item, int32_t kind);
int32_t NativeUi_itemGetPreferredWidth(NuiRef item, int32_t kind);
int32_t NativeUi_itemGetPreferredHeight(NuiRef item, int32_t kind);
int32_t NativeUi_getItemWidthLimit();
// The horizontal alignment the first item of a Form inherits when it has none: 1, left.
int32_t NativeUi_formSupportsLayout(NuiRef form);
int32_t NativeUi_spacerClampWidth(NuiRef spacer, int32_t width, int32_t height);
int32_t NativeUi_spacerClampHeight(NuiRef spacer, int32_t width, int32_t height);
NuiRef NativeUi_formBeginChange(NuiRef form);
NuiRef NativeUi_formSetItemStateListener(NuiRef form);
NuiRef NativeUi_itemLayoutChanged(NuiRef item);
NuiRef NativeUi_itemSizeChanged(NuiRef item);
NuiRef NativeUi_imageItemSetAltText(NuiRef item);
NuiRef NativeUi_stringItemSetFont(NuiRef item);
void NativeUi_stringItemSetText(NuiRef item, NuiRef text);
void NativeUi_imageItemSetImage(NuiRef item, NuiRef image);
void NativeUi_spacerSetMinimumSize(NuiRef item, int32_t width, int32_t height);
void NativeUi_gaugeSetMaxValue(NuiRef item, int32_t maximum, int32_t value);
void NativeUi_gaugeSetValue(NuiRef item, int32_t value);
void NativeUi_dateFieldSetInputMode(NuiRef item, int32_t mode, int32_t high, int32_t low);
void NativeUi_dateFieldSetDate(NuiRef item, int32_t high, int32_t low);
// The date picker's current wall-clock value; INT64_MIN without a picker or without a value.
int64_t NativeUi_dateFieldGetDate(NuiRef item);
void NativeUi_listSetElement(NuiRef list, NuiRef text, NuiRef image, int32_t index, int32_t removed);
void NativeUi_listSetSelectCommand(NuiRef list, NuiRef command);
void NativeUi_listSetSelectedFlags(NuiRef list, NuiRef flags);
void NativeUi_listSetSelectedIndex(NuiRef list, int32_t index, int32_t flag);
void NativeUi_choiceSetElement(NuiRef group, NuiRef text, NuiRef image, int32_t index, int32_t removed);
void NativeUi_choiceSetSelectedFlags(NuiRef group, NuiRef flags);
void NativeUi_choiceSetSelectedIndex(NuiRef group, int32_t index, int32_t flag);
NuiRef NativeUi_listSetFitPolicy(NuiRef list);
NuiRef NativeUi_listSetFont(NuiRef list);
NuiRef NativeUi_choiceSetFitPolicy(NuiRef group);
NuiRef NativeUi_choiceSetFont(NuiRef group);
NuiRef NativeUi_listGetFont(NuiRef list, int32_t index);
NuiRef NativeUi_choiceGetFont(NuiRef group, int32_t index);
NuiRef NativeUi_stringItemGetFont(NuiRef item);

// --- text editing ---
void NativeUi_textBoxSetText(NuiRef owner, int32_t offset, int32_t removed, NuiRef inserted);
void NativeUi_textFieldSetText(NuiRef owner, int32_t offset, int32_t removed, NuiRef inserted);
void NativeUi_textBoxSetConstraints(NuiRef owner, int32_t constraints);
void NativeUi_textFieldSetConstraints(NuiRef owner, int32_t constraints);
void NativeUi_textBoxSetInputMode(NuiRef owner, NuiRef mode);
void NativeUi_textFieldSetInputMode(NuiRef owner, NuiRef mode);
void NativeUi_textBoxSetMaxSize(NuiRef owner, int32_t size);
void NativeUi_textFieldSetMaxSize(NuiRef owner, int32_t size);
int32_t NativeUi_textBoxClampMaxSize(NuiRef owner, int32_t size);
int32_t NativeUi_textFieldClampMaxSize(NuiRef owner, int32_t size);
int32_t NativeUi_textBoxGetCaretPosition(NuiRef owner);
int32_t NativeUi_textFieldGetCaretPosition(NuiRef owner);
int32_t NativeUi_textBoxSync(NuiRef owner, NuiRef chars, int32_t length);
int32_t NativeUi_textFieldSync(NuiRef owner, NuiRef chars, int32_t length);
// The editor's current text copied into the char[] chars (as much as fits); the text's full
// length, or -1 while the owner has no editor.
int32_t NativeUi_textBoxGetChars(NuiRef owner, NuiRef chars);
int32_t NativeUi_textFieldGetChars(NuiRef owner, NuiRef chars);

// --- alerts ---
int32_t NativeUi_alertGetDefaultTimeout(NuiRef alert);
int32_t NativeUi_alertSetString(NuiRef alert, NuiRef text);
int32_t NativeUi_alertSetImage(NuiRef alert, NuiRef image);
int32_t NativeUi_alertIndicatorPeer(NuiRef alert, NuiRef old, NuiRef now);
void NativeUi_alertSetIndicator(NuiRef alert, NuiRef old, NuiRef now);
void NativeUi_alertSetType(NuiRef alert, int32_t type);
void NativeUi_alertDismissed(NuiRef alert, int32_t byTimeout);
int32_t NativeUi_playAlertSound(int32_t type);

// --- Canvas, CustomItem, flushing, display queries ---
int32_t NativeUi_canvasGetWidth(NuiRef canvas);
int32_t NativeUi_canvasGetHeight(NuiRef canvas);
int32_t NativeUi_formGetWidth(NuiRef form);
int32_t NativeUi_formGetHeight(NuiRef form);
int32_t NativeUi_listGetWidth(NuiRef list);
int32_t NativeUi_listGetHeight(NuiRef list);
int32_t NativeUi_textBoxGetWidth(NuiRef textBox);
int32_t NativeUi_textBoxGetHeight(NuiRef textBox);
int32_t NativeUi_alertGetWidth(NuiRef alert);
int32_t NativeUi_alertGetHeight(NuiRef alert);
int32_t NativeUi_canvasGetGameAction(NuiRef canvas, int32_t keyCode);
int32_t NativeUi_canvasGetKeyCode(NuiRef canvas, int32_t gameAction);
int32_t NativeUi_customItemGetGameAction(NuiRef item, int32_t keyCode);
NuiRef NativeUi_getKeyName(NuiRef canvas, int32_t keyCode);
int32_t NativeUi_customItemGetContentWidth(NuiRef item);
int32_t NativeUi_customItemGetContentHeight(NuiRef item);
void NativeUi_customItemInvalidate(NuiRef item);
void NativeUi_customItemSetBuffer(NuiRef item, NuiRef graphics);
void NativeUi_customItemPaintRegion(NuiRef item, NuiRef graphics, int32_t x, int32_t y, int32_t w, int32_t h);
void NativeUi_customItemTraverseResult(NuiRef item, int32_t result, int32_t direction, int32_t viewportWidth,
                                       int32_t viewportHeight, int32_t x, int32_t y, int32_t w, int32_t h,
                                       int32_t rx, int32_t ry, int32_t rw, int32_t rh);
// The traversal answer alone (result and direction), for callers that keep the rectangles.
void NativeUi_customItemTraverseAnswer(NuiRef item, int32_t result, int32_t direction);
void NativeUi_blitGraphics(NuiRef graphics);
void NativeUi_flushScreen(NuiRef displayable, NuiRef graphics);
void NativeUi_flushRegion(NuiRef displayable, NuiRef graphics, int32_t x, int32_t y, int32_t w, int32_t h);
void NativeUi_gameCanvasFlush(NuiRef canvas, NuiRef graphics);
void NativeUi_gameCanvasFlushRegion(NuiRef canvas, NuiRef graphics, int32_t x, int32_t y, int32_t w, int32_t h);
// A GameCanvas flush straight from the buffer: the box drawn on it since its last flush (all
// of it when whole is set or its drawing was not watched), with whatever the window has not
// shown yet, copied to the window at once or, held back by the 40 ms rule, left waiting in
// the buffer for the UI timer's copy (kept aside if the game draws there first). The screen
// image is left behind the buffer there until NativeUi_gameCanvasCatchUp. 1 when done, 0
// when there is no form window or the canvas is not shown (nothing is taken: flush the usual
// way).
int32_t NativeUi_gameCanvasSendBuffer(NuiRef canvas, NuiRef graphics, NuiRef buffer, int32_t whole);
// Before the screen image serves the window again: where frames sent or held straight from
// the buffer left it behind, it reads back what the window shows (nothing when whole is set:
// the caller draws all of it), and forgets that box. The buffer argument is the flushed one.
void NativeUi_gameCanvasCatchUp(NuiRef graphics, NuiRef buffer, int32_t whole);
// Before the screen image is drawn on for the window (a paint, a region flush): a GameCanvas
// frame still waiting for the window goes into it, as its drawn box, so that what follows
// reaches the window after it.
void NativeUi_gameCanvasSettle(NuiRef graphics);
void NativeUi_flushDisplay(NuiRef graphics);
int32_t NativeUi_getColor(NuiRef display, int32_t specifier);
int32_t NativeUi_getBorderStyle(NuiRef display, int32_t highlighted);
int32_t NativeUi_getBestImageWidth(NuiRef display, int32_t type);
int32_t NativeUi_getBestImageHeight(NuiRef display, int32_t type);
}

// The id counters (tests).
struct NuiPeerState {
  int32_t newId, showCounter, shownId, currentItem;
  bool pendingCustom;
};
NuiPeerState nuiPeerState();
void nuiResetPeerState();
