// The nativeFormDlg API on the VM thread: one synchronous WM_FORM_* message per call, the
// blit clock that keeps Canvas copies at least 40 ms apart, and the screen size fields.
#include <algorithm>

#include "formwnd.h"
#include "nativeui_host.h"
#include "nuicheck.h"
#include "wce/commctrl.h"

namespace {

// The 40 ms rule: Canvas copies to the window at least this far apart.
constexpr int64_t kBlitIntervalMs = 40;

// Needed beside gLastBlit because 0 is a possible time too: with a test clock that starts at 0,
// the first copy would otherwise count as too soon.
bool gBlitSent = false;
// Time of the last copy let through, in the milliseconds of blitNow. A copy held back leaves it
// alone, so repeated early calls don't push the deadline further away.
int64_t gLastBlit = 0;
// The clock and the UI timer of the 40 ms rule in place of the host's (tests), or null.
int64_t (*gBlitClock)() = nullptr;
void (*gBlitTimer)(int64_t now, int64_t deadline) = nullptr;
FormDlgObserver gObserver = nullptr;

// True when a call may go on to the form window. Once the window is gone (the UI ended while
// the Java side still runs, as at the close of the runtime) a call answers 0 quietly; before
// any window existed a call is a programming error.
bool formWindowThere() {
  if (g_formWnd != nullptr) return true;
  nuiCheck(FormDlg_windowGone(), __FILE__, __LINE__, "g_formWnd");
  return false;
}

// Messages of the API leave through here. SendMessageW returns only after the window procedure on
// the UI thread has answered, which is why callers may pass pointers to their own locals in
// lParam; a posted message would outlive them.
LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!formWindowThere()) return 0;
  // A blit is observed when it is asked for, sent or not (FormDlg_blit).
  if (gObserver && message != WM_FORM_BLIT) gObserver(message, static_cast<int32_t>(wParam), nullptr);
  return SendMessageW(g_formWnd, message, wParam, lParam);
}

LPARAM asParam(NuiRef ref) { return reinterpret_cast<LPARAM>(ref); }
LPARAM asParam(NuiRecord* rec) { return reinterpret_cast<LPARAM>(rec); }
// Goes through uint32_t so that a negative number is not sign-extended where WPARAM has 64 bits:
// -1 travels as 0xFFFFFFFF, and the cast back to int32_t in send gives the observer -1 again.
WPARAM asHandle(int32_t handle) { return static_cast<WPARAM>(static_cast<uint32_t>(handle)); }

// Takes the record by value, so whatever the window writes into it is lost and only the message's
// reply comes back. Calls that read an answer out of the record keep their own and use send
// directly.
int32_t sendRecord(UINT message, int32_t handle, NuiRecord rec) {
  return static_cast<int32_t>(send(message, asHandle(handle), asParam(&rec)));
}

}  // namespace

int32_t FormDlg_show(int32_t id, int32_t kind) {
  return static_cast<int32_t>(send(WM_FORM_SHOW, asHandle(id), kind));
}
int32_t FormDlg_clear() { return static_cast<int32_t>(send(WM_FORM_CLEAR, 0, 0)); }

// A title that nuiText can't turn into text is shown as "Java". The string is a local, which is
// enough because WM_SETTEXT is sent and not posted.
void FormDlg_setTitle(NuiRef title) {
  std::u16string text;
  if (!nuiText(title, &text)) text = u"Java";
  send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int32_t FormDlg_setTicker(NuiRef text) { return static_cast<int32_t>(send(WM_FORM_SET_TICKER, 0, asParam(text))); }
// Any non-zero `last` is sent as 1, and the command itself goes in lParam without a record.
int32_t FormDlg_addCommand(NuiRef command, int32_t last) {
  return static_cast<int32_t>(send(WM_FORM_ADD_COMMAND, last ? 1 : 0, asParam(command)));
}
int32_t FormDlg_removeCommand(NuiRef command, int32_t apply) {
  return static_cast<int32_t>(send(WM_FORM_REMOVE_COMMAND, apply ? 1 : 0, asParam(command)));
}
// The same message as FormDlg_removeCommand with a null command and apply set, so a null command
// there means all of them.
int32_t FormDlg_removeAllCommands() { return static_cast<int32_t>(send(WM_FORM_REMOVE_COMMAND, 1, 0)); }

// The kind travels in the word that other messages use for a handle, so an observer sees it as the
// handle.
int32_t FormDlg_createPeer(int32_t kind, NuiRef object) {
  return static_cast<int32_t>(send(WM_FORM_CREATE_PEER, asHandle(kind), asParam(object)));
}
int32_t FormDlg_createList(NuiRef list) { return FormDlg_createPeer(kNuiKindList, list); }
int32_t FormDlg_createTextBox(NuiRef textBox) { return FormDlg_createPeer(kNuiKindTextBox, textBox); }
int32_t FormDlg_createAlert(NuiRef alert) { return FormDlg_createPeer(kNuiKindAlert, alert); }

// The handle word holds the form's id here; the item's handle moves into the record.
int32_t FormDlg_itemsChanged(int32_t formId, int32_t item, int32_t index, int32_t count) {
  NuiRecord r;
  r.a = item;
  r.b = index;
  r.c = count;
  return sendRecord(WM_FORM_ITEMS_CHANGED, formId, r);
}
int32_t FormDlg_focusItem(int32_t item) { return static_cast<int32_t>(send(WM_FORM_FOCUS_ITEM, asHandle(item), 0)); }
// Reads the scroll bar directly instead of sending a message of the API. A failed read and an
// empty range (nMax not above nMin) both answer 0, the same as a form at its top.
int32_t FormDlg_getScrollPosition() {
  if (!formWindowThere()) return 0;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  if (!GetScrollInfo(g_formWnd, SB_VERT, &si) || si.nMax <= si.nMin) return 0;
  return si.nPos;
}
// Does nothing without a window or a scroll range. For a range that starts at 10, position 250 is
// sent as thumb 240; a position before the start becomes 0.
void FormDlg_setScrollPosition(int32_t position) {
  if (!formWindowThere()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(g_formWnd, SB_VERT, &si) || si.nMax <= si.nMin) return;
  // The thumb's position counts from the range's start in 16 bits, as the scroll bar sends it.
  int32_t thumb = std::clamp<int32_t>(position - si.nMin, 0, 0x7fff);
  // The position shares wParam with the scroll code and has only its high 16 bits. The limit of
  // 0x7fff keeps it from turning negative if those bits are read as a signed number.
  send(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, thumb), 0);
}
int32_t FormDlg_itemFocusChanged(int32_t item) {
  return static_cast<int32_t>(send(WM_FORM_ITEM_FOCUS_CHANGED, asHandle(item), 0));
}
int32_t FormDlg_addItemCommand(int32_t item, NuiRef command) {
  return static_cast<int32_t>(send(WM_FORM_ADD_ITEM_COMMAND, asHandle(item), asParam(command)));
}
int32_t FormDlg_removeItemCommand(int32_t item, NuiRef command) {
  return static_cast<int32_t>(send(WM_FORM_REMOVE_ITEM_COMMAND, asHandle(item), asParam(command)));
}
int32_t FormDlg_setDefaultCommand(int32_t item, NuiRef command) {
  return static_cast<int32_t>(send(WM_FORM_SET_DEFAULT_COMMAND, asHandle(item), asParam(command)));
}
int32_t FormDlg_setLabel(int32_t item, NuiRef label) {
  return static_cast<int32_t>(send(WM_FORM_SET_LABEL, asHandle(item), asParam(label)));
}

// The List calls send handle 0 and tell their operations apart by op: 0 select command, 1 selected
// flag, 2 element.
int32_t FormDlg_listSetSelectCommand(NuiRef command) {
  NuiRecord r;
  r.op = 0;
  r.ref = command;
  return sendRecord(WM_FORM_LIST, 0, r);
}
int32_t FormDlg_listSetSelected(int32_t index, int32_t flag) {
  NuiRecord r;
  r.op = 1;
  r.a = index;
  r.b = flag;
  return sendRecord(WM_FORM_LIST, 0, r);
}
int32_t FormDlg_listSetElement(NuiRef text, NuiRef image, int32_t index, int32_t count) {
  NuiRecord r;
  r.op = 2;
  r.ref = text;
  r.ref2 = image;
  r.a = index;
  r.b = count;
  return sendRecord(WM_FORM_LIST, 0, r);
}

// In the Alert calls wParam holds the operation (2 to 5), not a handle, and the alert passed in is
// not used.
int32_t FormDlg_alertSetString(NuiRef, NuiRef text) { return static_cast<int32_t>(send(WM_FORM_ALERT, 2, asParam(text))); }
int32_t FormDlg_alertSetImage(NuiRef, NuiRef image) { return static_cast<int32_t>(send(WM_FORM_ALERT, 3, asParam(image))); }
int32_t FormDlg_alertSetIndicator(NuiRef, NuiRef gauge) {
  return static_cast<int32_t>(send(WM_FORM_ALERT, 4, asParam(gauge)));
}
int32_t FormDlg_alertDismissed(NuiRef) { return static_cast<int32_t>(send(WM_FORM_ALERT, 5, 0)); }

namespace {
// Shared by TextBox and TextField, which differ only in the message: op 0 sets text, 1
// constraints, 2 input mode, 3 maximum size, 4 asks for the caret.
int32_t editOp(UINT message, int32_t item, int32_t op, int32_t a, int32_t b = 0, NuiRef text = nullptr) {
  NuiRecord r;
  r.op = op;
  r.a = a;
  r.b = b;
  r.ref = text;
  if (op == 4) {
    // The caret comes back in this word and not as the reply. Preset to -1, it stays so when the
    // window is gone and send returns without delivering anything.
    r.a = -1;
    send(message, asHandle(item), asParam(&r));
    return r.a;
  }
  return sendRecord(message, item, r);
}
}  // namespace

int32_t FormDlg_textBoxSetText(int32_t item, int32_t position, int32_t count, NuiRef text) {
  return editOp(WM_FORM_TEXTBOX, item, 0, position, count, text);
}
int32_t FormDlg_textBoxSetConstraints(int32_t item, int32_t c) { return editOp(WM_FORM_TEXTBOX, item, 1, c); }
int32_t FormDlg_textBoxSetInputMode(int32_t item, int32_t mode) { return editOp(WM_FORM_TEXTBOX, item, 2, mode); }
int32_t FormDlg_textBoxSetMaxSize(int32_t item, int32_t size) { return editOp(WM_FORM_TEXTBOX, item, 3, size); }
int32_t FormDlg_textBoxGetCaret(int32_t item) { return editOp(WM_FORM_TEXTBOX, item, 4, -1); }
int32_t FormDlg_textFieldSetText(int32_t item, int32_t position, int32_t count, NuiRef text) {
  return editOp(WM_FORM_TEXTFIELD, item, 0, position, count, text);
}
int32_t FormDlg_textFieldSetConstraints(int32_t item, int32_t c) { return editOp(WM_FORM_TEXTFIELD, item, 1, c); }
int32_t FormDlg_textFieldSetInputMode(int32_t item, int32_t mode) { return editOp(WM_FORM_TEXTFIELD, item, 2, mode); }
int32_t FormDlg_textFieldSetMaxSize(int32_t item, int32_t size) { return editOp(WM_FORM_TEXTFIELD, item, 3, size); }
int32_t FormDlg_textFieldGetCaret(int32_t item) { return editOp(WM_FORM_TEXTFIELD, item, 4, -1); }

namespace {
// Op 5 of an editor's message: its current text into out; false for an unknown handle.
bool readEditText(UINT message, int32_t item, std::u16string* out) {
  NuiRecord r;
  r.op = 5;
  // Only a 1 written here by the window counts as success, so the preset makes a call that was
  // never delivered return false.
  r.a = -1;
  // The UI thread fills the caller's string through this pointer while the VM thread waits in
  // send.
  r.text = out;
  send(message, asHandle(item), asParam(&r));
  return r.a == 1;
}
}  // namespace

bool FormDlg_textBoxGetText(int32_t item, std::u16string* out) { return readEditText(WM_FORM_TEXTBOX, item, out); }
bool FormDlg_textFieldGetText(int32_t item, std::u16string* out) { return readEditText(WM_FORM_TEXTFIELD, item, out); }

// The window returns the 64-bit value as two words, b the high half and c the low. Both pass
// through uint32_t, or a negative low half would overwrite the high one: b = 1 and c = -1 give
// 0x1FFFFFFFF, which is 8589934591.
bool FormDlg_dateFieldGetDate(int32_t item, int64_t* millis) {
  NuiRecord r;
  r.op = 2;
  r.a = -1;
  send(WM_FORM_DATEFIELD, asHandle(item), asParam(&r));
  // `millis` is left untouched on failure.
  if (r.a != 1) return false;
  *millis = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(r.b)) << 32) | static_cast<uint32_t>(r.c));
  return true;
}

int32_t FormDlg_stringItemSetText(int32_t item, NuiRef text) {
  return static_cast<int32_t>(send(WM_FORM_STRINGITEM, asHandle(item), asParam(text)));
}
int32_t FormDlg_imageItemSetImage(int32_t item, NuiRef image) {
  return static_cast<int32_t>(send(WM_FORM_IMAGEITEM, asHandle(item), asParam(image)));
}
// Carries the date along with the mode, in the same words b and c that FormDlg_dateFieldSetDate
// and FormDlg_dateFieldGetDate use.
int32_t FormDlg_dateFieldSetInputMode(int32_t item, int32_t mode, int32_t high, int32_t low) {
  NuiRecord r;
  r.op = 0;
  r.a = mode;
  r.b = high;
  r.c = low;
  return sendRecord(WM_FORM_DATEFIELD, item, r);
}
int32_t FormDlg_dateFieldSetDate(int32_t item, int32_t high, int32_t low) {
  NuiRecord r;
  r.op = 1;
  r.b = high;
  r.c = low;
  return sendRecord(WM_FORM_DATEFIELD, item, r);
}
int32_t FormDlg_gaugeSetMaxValue(int32_t item, int32_t maximum, int32_t value) {
  NuiRecord r;
  r.op = 0;
  r.a = maximum;
  r.b = value;
  return sendRecord(WM_FORM_GAUGE, item, r);
}
int32_t FormDlg_gaugeSetValue(int32_t item, int32_t value) {
  NuiRecord r;
  r.op = 1;
  // No maximum is given: -1 fills the word where FormDlg_gaugeSetMaxValue puts one, and the value
  // stays in b for both operations.
  r.a = -1;
  r.b = value;
  return sendRecord(WM_FORM_GAUGE, item, r);
}
// The spacer's message has a single use here, so no op is chosen.
int32_t FormDlg_spacerSetMinimumSize(int32_t item, int32_t width, int32_t height) {
  NuiRecord r;
  r.a = width;
  r.b = height;
  return sendRecord(WM_FORM_SPACER, item, r);
}
// Uses the op numbers and words of the matching List calls; the difference is the message and a
// real item handle.
int32_t FormDlg_choiceSetSelected(int32_t item, int32_t index, int32_t flag) {
  NuiRecord r;
  r.op = 1;
  r.a = index;
  r.b = flag;
  return sendRecord(WM_FORM_CHOICEGROUP, item, r);
}
int32_t FormDlg_choiceSetElement(int32_t item, NuiRef text, NuiRef image, int32_t index, int32_t count) {
  NuiRecord r;
  r.op = 2;
  r.ref = text;
  r.ref2 = image;
  r.a = index;
  r.b = count;
  return sendRecord(WM_FORM_CHOICEGROUP, item, r);
}

int32_t FormDlg_customItemSetBuffer(int32_t item, NuiRef graphics) {
  NuiRecord r;
  r.op = 0;
  r.ref = graphics;
  return sendRecord(WM_FORM_CUSTOMITEM, item, r);
}
// Goes out at once: the 40 ms rule applies to Canvas copies made through blit, not to a custom
// item's painting.
int32_t FormDlg_customItemPaintRegion(int32_t item, NuiRef graphics, int32_t x, int32_t y, int32_t w, int32_t h) {
  NuiRecord r;
  r.op = 1;
  r.ref = graphics;
  r.a = x;
  r.b = y;
  r.c = w;
  r.d = h;
  return sendRecord(WM_FORM_CUSTOMITEM, item, r);
}
int32_t FormDlg_customItemTraverseResult(int32_t item, int32_t result, int32_t direction) {
  NuiRecord r;
  r.op = 2;
  r.a = result;
  r.b = direction;
  return sendRecord(WM_FORM_CUSTOMITEM, item, r);
}
int32_t FormDlg_customItemInvalidate(int32_t item, NuiRef customItem) {
  NuiRecord r;
  r.op = 3;
  r.ref = customItem;
  return sendRecord(WM_FORM_CUSTOMITEM, item, r);
}
// The size is the message's reply, so 0 also stands for a window that is gone.
int32_t FormDlg_customItemContentWidth(int32_t item) {
  NuiRecord r;
  r.op = 4;
  return sendRecord(WM_FORM_CUSTOMITEM, item, r);
}
int32_t FormDlg_customItemContentHeight(int32_t item) {
  NuiRecord r;
  r.op = 5;
  return sendRecord(WM_FORM_CUSTOMITEM, item, r);
}

int32_t FormDlg_setFullScreen(int32_t id, int32_t on) {
  return static_cast<int32_t>(send(WM_FORM_FULLSCREEN, asHandle(id), on ? 1 : 0));
}

namespace {

// The clock of the 40 ms rule.
int64_t blitNow() { return gBlitClock ? gBlitClock() : nuiHost().currentTimeMillis(); }

// True when a copy at `now` comes less than 40 ms after the last one sent.
bool blitTooSoon(int64_t now) { return gBlitSent && now - gLastBlit < kBlitIntervalMs; }

// The record of a WM_FORM_BLIT of rectangle (x, y, w, h) of the Image.
NuiRecord rectRecord(NuiRef image, int32_t x, int32_t y, int32_t w, int32_t h) {
  NuiRecord r;
  r.ref = image;
  r.a = x;
  r.b = y;
  r.c = w;
  r.d = h;
  return r;
}

// A blit of a rectangle of the Image, of what was drawn there only or not; `standsFor` is the
// image whose later copies of what was drawn count on this one (see FormDlg_blitFor).
int32_t blit(NuiRef image, int32_t x, int32_t y, int32_t w, int32_t h, bool drawnOnly, NuiRef standsFor = nullptr,
             const NuiPixels* pixels = nullptr, const NuiParts* parts = nullptr) {
  // Tested before anything else, so that without a window no observer is called, no timer is set
  // and the blit clock does not start.
  if (!formWindowThere()) return 0;
  NuiRecord r = rectRecord(image, x, y, w, h);
  r.drawnOnly = drawnOnly;
  r.ref2 = standsFor;
  r.pixels = pixels;
  r.parts = parts;
  if (gObserver) gObserver(WM_FORM_BLIT, 0, &r);
  // Read once, so the test, the timer and the new gLastBlit all work from the same moment.
  int64_t now = blitNow();
  if (blitTooSoon(now)) {
    // Nothing is copied: the UI timer's event makes the Java side flush again when the 40 ms
    // are over, and that flush copies what the image holds then (the caller keeps what it
    // would have copied in the image's drawn box).
    (gBlitTimer ? gBlitTimer : nuiHost().scheduleTimer)(now, gLastBlit + kBlitIntervalMs);
    // Tells the caller that its pixels are not on the window yet.
    return 0;
  }
  gBlitSent = true;
  // Stamped before the send, so the interval runs from start to start. After a copy at 1000, one
  // at 1030 is held back with deadline 1040, and one at 1040 goes out, however long the first
  // took.
  gLastBlit = now;
  send(WM_FORM_BLIT, 0, asParam(&r));
  // Means the message was sent; the window's own reply is not looked at.
  return 1;
}

}  // namespace

int32_t FormDlg_blit(NuiRef image, int32_t x, int32_t y, int32_t w, int32_t h) { return blit(image, x, y, w, h, false); }

int32_t FormDlg_blitDrawn(NuiRef image, int32_t x, int32_t y, int32_t w, int32_t h) {
  return blit(image, x, y, w, h, true);
}

int32_t FormDlg_blitDrawnParts(NuiRef image, const int32_t box[4], const NuiParts* parts) {
  // Both corners belong to the box, hence the + 1: {10, 20, 19, 29} becomes x 10, y 20, width 10,
  // height 10.
  return blit(image, box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1, true, nullptr, nullptr, parts);
}

int32_t FormDlg_blitFor(NuiRef image, NuiRef standsFor, int32_t x, int32_t y, int32_t w, int32_t h) {
  return blit(image, x, y, w, h, false, standsFor);
}

int32_t FormDlg_blitPixels(const NuiPixels* pixels, NuiRef standsFor, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The image is null and the pixels take its place in the record.
  return blit(nullptr, x, y, w, h, false, standsFor, pixels);
}

// Shares WM_FORM_BLIT with the copies but is told apart by op. It bypasses blit, so it is neither
// held back by the 40 ms rule nor counted as a copy, and it returns the window's reply.
int32_t FormDlg_readBack(NuiRef image, int32_t x, int32_t y, int32_t w, int32_t h) {
  NuiRecord r = rectRecord(image, x, y, w, h);
  r.op = kNuiBlitReadBack;
  return sendRecord(WM_FORM_BLIT, 0, r);
}

// Can be asked at any time: unlike formWindowThere it makes no check that a window once existed.
int32_t FormDlg_windowThere() { return g_formWnd != nullptr ? 1 : 0; }

int32_t FormDlg_blitGraphics(NuiRef graphics, int32_t x, int32_t y, int32_t w, int32_t h) {
  NuiRef image = nuiRef(graphics, NuiField::kGraphicsTarget);
  // A Graphics without a target image has nothing to copy, which gives the same 0 as a copy held
  // back.
  if (!image) return 0;
  return FormDlg_blit(image, x, y, w, h);
}

void FormDlg_setObserver(FormDlgObserver observer) { gObserver = observer; }

const char* FormDlg_messageName(UINT message) {
  struct Name {
    UINT message;
    const char* name;
  };
#define NUI_FORM_MESSAGE_NAME(name, offset) {name, #name},
  // Built from the list that defines the messages, so a new one gets its name without a change
  // here. WM_SETTEXT is added by hand; the WM_VSCROLL of FormDlg_setScrollPosition is not in the
  // table and gives "?".
  static const Name kNames[] = {NUI_FORM_MESSAGES(NUI_FORM_MESSAGE_NAME){WM_SETTEXT, "WM_SETTEXT"}};
#undef NUI_FORM_MESSAGE_NAME
  for (const Name& n : kNames) {
    if (n.message == message) return n.name;
  }
  return "?";
}

// The next copy then goes out whatever the time. A clock or timer put in by FormDlg_setBlitTimer
// stays.
void FormDlg_resetBlitClock() {
  gBlitSent = false;
  gLastBlit = 0;
}

// The two are replaced independently. gLastBlit keeps a time of the previous clock, so
// FormDlg_resetBlitClock belongs with a change of clock: with a last copy at 5000, a new clock
// starting at 0 would hold copies back until 5040.
void FormDlg_setBlitTimer(int64_t (*clock)(), void (*schedule)(int64_t now, int64_t deadline)) {
  gBlitClock = clock;
  gBlitTimer = schedule;
}

int32_t FormDlg_getScreenWidth() { return nuiForm().screenWidth; }
int32_t FormDlg_getDisplayableWidth() { return nuiForm().screenWidth; }
int32_t FormDlg_getScreenHeight() { return nuiForm().screenHeight; }
// Outside full screen both bars are taken off: a height of 320 with bars of 26 and 20 leaves 274.
int32_t FormDlg_getDisplayableHeight(int32_t fullScreen) {
  const FormWnd& f = nuiForm();
  return fullScreen ? f.screenHeight : f.screenHeight - f.barHeight - f.secondBarHeight;
}

// Sizes outside 1 to 8192 are pulled to the nearer end, so a width of 0 is stored as 1.
void FormDlg_setScreenSize(int32_t width, int32_t height) {
  FormWnd& f = nuiForm();
  f.screenWidth = std::clamp(width, 1, 8192);
  f.screenHeight = std::clamp(height, 1, 8192);
  // Comes after both fields hold the new size; without an item manager only the size is stored.
  if (f.itemManager) f.itemManager->updateItemWidth();
}
