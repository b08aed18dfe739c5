// The nativeFormDlg API: the VM thread's door to the form window "Zelk_NativeUI" on the UI
// thread. Each call sends one WM_FORM_* message and waits for the reply; records are blocks
// of words on the caller's stack, valid for the call. Item handles are index-and-generation
// numbers handed out by the item manager (0 = none); a stale or unknown handle is refused.
#pragma once

#include <cstdint>
#include <string>

#include "nativeui_java.h"
#include "wce/window.h"

// The form window's private messages, one line each: name and offset from WM_APP.
#define NUI_FORM_MESSAGES(X)                                                                   \
  X(WM_FORM_SHOW, 0x67) X(WM_FORM_LIST, 0x68) X(WM_FORM_ALERT, 0x69) X(WM_FORM_TEXTBOX, 0x6a)   \
  X(WM_FORM_ADD_COMMAND, 0x6b) X(WM_FORM_REMOVE_COMMAND, 0x6c) X(WM_FORM_CLEAR, 0x6d)           \
  X(WM_FORM_CREATE_PEER, 0x6e) X(WM_FORM_ITEMS_CHANGED, 0x6f) X(WM_FORM_FOCUS_ITEM, 0x70)       \
  X(WM_FORM_ADD_ITEM_COMMAND, 0x71) X(WM_FORM_REMOVE_ITEM_COMMAND, 0x72)                        \
  X(WM_FORM_SET_DEFAULT_COMMAND, 0x73) X(WM_FORM_SET_TICKER, 0x74) X(WM_FORM_STRINGITEM, 0x75)  \
  X(WM_FORM_IMAGEITEM, 0x76) X(WM_FORM_DATEFIELD, 0x77) X(WM_FORM_TEXTFIELD, 0x78)              \
  X(WM_FORM_GAUGE, 0x79) X(WM_FORM_CUSTOMITEM, 0x7a) X(WM_FORM_CHOICEGROUP, 0x7b)               \
  X(WM_FORM_ITEM_FOCUS_CHANGED, 0x7c) X(WM_FORM_FULLSCREEN, 0x7d) X(WM_FORM_BLIT, 0x7e)         \
  X(WM_FORM_SPACER, 0x7f) X(WM_FORM_SET_LABEL, 0x80)

#define NUI_FORM_MESSAGE_ENUM(name, offset) name = WM_APP + (offset),
enum : UINT { NUI_FORM_MESSAGES(NUI_FORM_MESSAGE_ENUM) };
#undef NUI_FORM_MESSAGE_ENUM
#define NUI_FORM_MESSAGE_COUNT(name, offset) +1
constexpr int kNuiFormMessageCount = 0 NUI_FORM_MESSAGES(NUI_FORM_MESSAGE_COUNT);
#undef NUI_FORM_MESSAGE_COUNT
static_assert(kNuiFormMessageCount == 26, "the form window has 26 private messages");
static_assert(WM_FORM_SET_LABEL - WM_FORM_SHOW == 25, "the private messages are contiguous");

// Displayable kinds (WM_FORM_SHOW) and item kinds (WM_FORM_CREATE_PEER).
enum : int32_t {
  kNuiKindList = 1, kNuiKindTextBox = 2, kNuiKindAlert = 3, kNuiKindForm = 4, kNuiKindCanvas = 5,
  kNuiKindGameCanvas = 6, kNuiKindStringItem = 7, kNuiKindTextField = 8, kNuiKindChoiceGroup = 9,
  kNuiKindDateField = 10, kNuiKindImageItem = 11, kNuiKindGauge = 12, kNuiKindCustomItem = 13,
  kNuiKindSpacer = 14,
  // internal kinds (never sent by Java)
  kNuiKindTicker = 100, kNuiKindLabel = 101, kNuiKindPopupList = 102,
};

// The form window handle, published by the UI thread once the window exists.
extern HWND g_formWnd;

// --- the UI thread ---
// Body of the UI thread after the main window exists: creates the form window over the work
// area, publishes it, signals startEvent and runs the message loop until the window is gone.
void FormDlg_runUiThread(HINSTANCE instance, HANDLE startEvent);
// Creates the form window on the calling thread without a loop (tests); its handle.
HWND FormDlg_createWindow(HINSTANCE instance);
// Ends the form window (from any thread); its destruction ends the UI thread's loop. A close
// from the user (WM_CLOSE from elsewhere) asks the main window for the orderly end instead
// and leaves the window in place.
void FormDlg_hide();
// True once the form window was destroyed (until another is made): the API's calls then
// answer 0 and do nothing.
bool FormDlg_windowGone();
// Marks whether the screen the form window shows is complete (its show sequence over: title,
// commands, items and ids in place); set by the VM thread once a show has ended, cleared when
// the window is cleared for the next one.
void FormDlg_setScreenComplete(bool complete);
// Whether a window takes input: the form window (also for null, the window the describer
// reports) only while its screen is complete; any other window always.
bool FormDlg_takesInput(HWND hwnd);

// --- the API (VM thread) ---
int32_t FormDlg_show(int32_t id, int32_t kind);
int32_t FormDlg_clear();
void FormDlg_setTitle(NuiRef title);
int32_t FormDlg_setTicker(NuiRef text);
int32_t FormDlg_addCommand(NuiRef command, int32_t last);
int32_t FormDlg_removeCommand(NuiRef command, int32_t apply);
int32_t FormDlg_removeAllCommands();
int32_t FormDlg_createPeer(int32_t kind, NuiRef object);
int32_t FormDlg_createList(NuiRef list);
int32_t FormDlg_createTextBox(NuiRef textBox);
int32_t FormDlg_createAlert(NuiRef alert);
int32_t FormDlg_itemsChanged(int32_t formId, int32_t item, int32_t index, int32_t count);
int32_t FormDlg_focusItem(int32_t item);
// The form's vertical scroll position (0 without a scroll bar), read so that a Form shown again
// can be put back where the user left it; setting it scrolls as the scroll bar's thumb does
// (WM_VSCROLL), limited to the range.
int32_t FormDlg_getScrollPosition();
void FormDlg_setScrollPosition(int32_t position);
int32_t FormDlg_itemFocusChanged(int32_t item);
int32_t FormDlg_addItemCommand(int32_t item, NuiRef command);
int32_t FormDlg_removeItemCommand(int32_t item, NuiRef command);
int32_t FormDlg_setDefaultCommand(int32_t item, NuiRef command);
int32_t FormDlg_setLabel(int32_t item, NuiRef label);
int32_t FormDlg_listSetSelectCommand(NuiRef command);
int32_t FormDlg_listSetSelected(int32_t index, int32_t flag);
int32_t FormDlg_listSetElement(NuiRef text, NuiRef image, int32_t index, int32_t count);
int32_t FormDlg_alertSetString(NuiRef alert, NuiRef text);
int32_t FormDlg_alertSetImage(NuiRef alert, NuiRef image);
int32_t FormDlg_alertSetIndicator(NuiRef alert, NuiRef gauge);
int32_t FormDlg_alertDismissed(NuiRef alert);
int32_t FormDlg_textBoxSetText(int32_t item, int32_t position, int32_t count, NuiRef text);
int32_t FormDlg_textBoxSetConstraints(int32_t item, int32_t constraints);
int32_t FormDlg_textBoxSetInputMode(int32_t item, int32_t mode);
int32_t FormDlg_textBoxSetMaxSize(int32_t item, int32_t size);
int32_t FormDlg_textBoxGetCaret(int32_t item);
int32_t FormDlg_textFieldSetText(int32_t item, int32_t position, int32_t count, NuiRef text);
int32_t FormDlg_textFieldSetConstraints(int32_t item, int32_t constraints);
int32_t FormDlg_textFieldSetInputMode(int32_t item, int32_t mode);
int32_t FormDlg_textFieldSetMaxSize(int32_t item, int32_t size);
int32_t FormDlg_textFieldGetCaret(int32_t item);
// The editor's current text, typed or not yet handed over (op 5); false for an unknown handle.
bool FormDlg_textBoxGetText(int32_t item, std::u16string* out);
bool FormDlg_textFieldGetText(int32_t item, std::u16string* out);
// The date picker's current value (op 2 of WM_FORM_DATEFIELD); false without one or for an
// unknown handle.
bool FormDlg_dateFieldGetDate(int32_t item, int64_t* millis);
int32_t FormDlg_stringItemSetText(int32_t item, NuiRef text);
int32_t FormDlg_imageItemSetImage(int32_t item, NuiRef image);
int32_t FormDlg_dateFieldSetInputMode(int32_t item, int32_t mode, int32_t high, int32_t low);
int32_t FormDlg_dateFieldSetDate(int32_t item, int32_t high, int32_t low);
int32_t FormDlg_gaugeSetMaxValue(int32_t item, int32_t maximum, int32_t value);
int32_t FormDlg_gaugeSetValue(int32_t item, int32_t value);
int32_t FormDlg_spacerSetMinimumSize(int32_t item, int32_t width, int32_t height);
int32_t FormDlg_choiceSetSelected(int32_t item, int32_t index, int32_t flag);
int32_t FormDlg_choiceSetElement(int32_t item, NuiRef text, NuiRef image, int32_t index, int32_t count);
int32_t FormDlg_customItemSetBuffer(int32_t item, NuiRef graphics);
int32_t FormDlg_customItemPaintRegion(int32_t item, NuiRef graphics, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t FormDlg_customItemTraverseResult(int32_t item, int32_t result, int32_t direction);
int32_t FormDlg_customItemInvalidate(int32_t item, NuiRef customItem);
int32_t FormDlg_customItemContentWidth(int32_t item);
int32_t FormDlg_customItemContentHeight(int32_t item);
int32_t FormDlg_setFullScreen(int32_t id, int32_t on);
// Copies a rectangle of the Image to the window, at most once per 40 ms; 1 when sent. A copy
// less than 40 ms after the last sends nothing and sets the UI timer for when one may go: its
// event makes the Java side flush again.
int32_t FormDlg_blit(NuiRef image, int32_t x, int32_t y, int32_t w, int32_t h);
// The same for the rectangle drawn on the Image since its last copy (empty for nothing): the
// window copies all of the Image instead when it does not show that last copy in full.
int32_t FormDlg_blitDrawn(NuiRef image, int32_t x, int32_t y, int32_t w, int32_t h);
// FormDlg_blitDrawn of the inclusive box drawn, where only the parts drawn within it need
// copying when the window shows the Image's last copy (one copy for the 40 ms rule).
int32_t FormDlg_blitDrawnParts(NuiRef image, const int32_t box[4], const NuiParts* parts);
// FormDlg_blit of a rectangle of `image` that stands for `standsFor`: the two hold the same
// picture but where the caller keeps track of their differences, so once the window shows
// all of `image` a later copy of only what was drawn on `standsFor` is enough.
int32_t FormDlg_blitFor(NuiRef image, NuiRef standsFor, int32_t x, int32_t y, int32_t w, int32_t h);
// FormDlg_blitFor of pixels that are no Image's (a frame kept for the window), read during
// the call only.
int32_t FormDlg_blitPixels(const NuiPixels* pixels, NuiRef standsFor, int32_t x, int32_t y, int32_t w, int32_t h);
// Copies what the window shows of a rectangle of the Canvas area into the Image (the Image's
// coordinates): an Image the window's picture ran ahead of holds that picture there again.
// 1 when copied.
int32_t FormDlg_readBack(NuiRef image, int32_t x, int32_t y, int32_t w, int32_t h);
// 1 while the form window exists.
int32_t FormDlg_windowThere();
int32_t FormDlg_blitGraphics(NuiRef graphics, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t FormDlg_getScreenWidth();
int32_t FormDlg_getScreenHeight();
int32_t FormDlg_getDisplayableWidth();
int32_t FormDlg_getDisplayableHeight(int32_t fullScreen);
void FormDlg_setScreenSize(int32_t width, int32_t height);
// Sees every call of the API on its way to the form window (tests): the message, its handle
// word and, for a blit, its record (x, y, w, h in a to d), before the 40 ms rule decides
// whether it is sent. Null stops it. VM thread only.
struct NuiRecord;
using FormDlgObserver = void (*)(UINT message, int32_t handle, const NuiRecord* record);
void FormDlg_setObserver(FormDlgObserver observer);
// The name of a message of the API ("WM_FORM_SHOW", "WM_SETTEXT"), "?" for others.
const char* FormDlg_messageName(UINT message);
// Forgets the blit clock (tests).
void FormDlg_resetBlitClock();
// Puts a clock and a UI timer in place of the host's for the 40 ms rule (null: the host's
// again), used on the VM thread as the rule is; for tests that decide which copies are held
// back and when the timer's event comes.
void FormDlg_setBlitTimer(int64_t (*clock)(), void (*schedule)(int64_t now, int64_t deadline));
// Runs fn on the UI thread during one message to the form window and waits for it (test
// probes that read the window's state; with the test facilities only, else it does nothing).
// False when there is no form window.
bool FormDlg_runOnUiThread(void (*fn)(void* context), void* context);
// What the form window shows, one fact a line; "no form window" when it does not run.
std::string FormDlg_describe();
