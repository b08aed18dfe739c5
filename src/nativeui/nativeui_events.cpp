// Native UI events (see nativeui_events.h). The queue pointer is guarded by one lock that a
// post holds from its first word to its commit, so closing the last user never frees a
// queue under a poster on the UI thread.
#include "nativeui_events.h"

#include <atomic>
#include <mutex>

#include "nativeui_host.h"

namespace {

// Forwards native UI events to an upcall queue shared by its users. The first open creates the
// queue, later opens add users, and the last close destroys it. Each event poster goes through
// postInts or postText, which read the target id once, drop the event if it is -1, then take the
// lock, check for a queue and hand the event to Zelk_postUpcall. An event therefore needs both an
// open queue and a target, set in either order. The target is an atomic outside the lock, so
// changing it doesn't wait for a post in progress.
std::mutex gQueueLock;
UpcallQueue* gQueue = nullptr;
// Changed only under gQueueLock, and meaningful only while gQueue is non-null.
int32_t gUsers = 0;
std::atomic<int32_t> gTarget{-1};

// Posts opcode and int items (format "i..."), under the queue lock.
int32_t postInts(int32_t opcode, const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0,
                 int32_t d = 0, int32_t e = 0, int32_t f = 0, int32_t g = 0, int32_t h = 0) {
  // One load serves both the test and the post, so a target cleared in between can't turn this
  // event's id into -1.
  int32_t target = gTarget.load();
  if (target == -1) return 0;
  std::lock_guard<std::mutex> lock(gQueueLock);
  if (!gQueue) return 0;
  // All eight items are passed whatever the event needs, so the format must hold one i for the
  // opcode and one for each item in use: "iii" covers opcode, a and b.
  return Zelk_postUpcall(gQueue, -1, kUpcallKindNativeUi, target, format, opcode, a, b, c, d, e, f, g, h);
}

// Posts opcode, an id and a text ("iis").
int32_t postText(int32_t opcode, int32_t id, const std::u16string& text) {
  int32_t target = gTarget.load();
  if (target == -1) return 0;
  std::lock_guard<std::mutex> lock(gQueueLock);
  if (!gQueue) return 0;
  // The text goes as a pointer and a length in 16-bit units, not bytes, so "ab" passes 2.
  return Zelk_postUpcall(gQueue, -1, kUpcallKindNativeUi, target, "iis", opcode, id,
                         reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()));
}

}  // namespace

int32_t NativeUi_openEventQueue() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  if (!gQueue) {
    gQueue = Zelk_createUpcallQueue(kNuiQueueWords, 0);
    // A failed creation leaves gQueue null and counts no user, so a later open tries again and a
    // failed one needs no close.
    if (!gQueue) return 0;
    gUsers = 0;
  }
  ++gUsers;
  return 1;
}

void NativeUi_closeEventQueue() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  // The null test comes first, so a close without a queue never takes the count below zero. After
  // two opens, the first close leaves 1 and returns; the second reaches 0 and destroys the queue.
  if (!gQueue || --gUsers > 0) return;
  Zelk_destroyUpcallQueue(gQueue);
  gQueue = nullptr;
  gUsers = 0;
}

void NativeUi_setEventTarget(void*, int32_t id) { gTarget.store(id); }
void NativeUi_clearEventTarget(void*) { gTarget.store(-1); }
int32_t nuiEventTarget() { return gTarget.load(); }
UpcallQueue* nuiEventQueue() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  // The lock covers only the read of the pointer, so the caller must keep its own open user for as
  // long as it uses the result.
  return gQueue;
}

int32_t NativeUi_postCommand(int32_t d, int32_t c) { return postInts(UI_EVENT_COMMAND, "iii", d, c); }
int32_t NativeUi_postItemCommand(int32_t i, int32_t c) { return postInts(UI_EVENT_ITEM_COMMAND, "iii", i, c); }
int32_t NativeUi_postItemFocus(int32_t f, int32_t i) { return postInts(UI_EVENT_ITEM_FOCUS, "iii", f, i); }
int32_t NativeUi_postTextBoxChanged(int32_t id, const std::u16string& t) { return postText(UI_EVENT_TEXTBOX_CHANGED, id, t); }
int32_t NativeUi_postListSelect(int32_t l, int32_t i, int32_t s) { return postInts(UI_EVENT_LIST_SELECT, "iiii", l, i, s); }
int32_t NativeUi_postListFocus(int32_t l, int32_t i) { return postInts(UI_EVENT_LIST_ACTION, "iii", l, i); }
int32_t NativeUi_postTextFieldChanged(int32_t i, const std::u16string& t) { return postText(UI_EVENT_TEXTFIELD_CHANGED, i, t); }
int32_t NativeUi_postDateChanged(int32_t i, int32_t h, int32_t l) { return postInts(UI_EVENT_DATE_CHANGED, "iiii", i, h, l); }
int32_t NativeUi_postGaugeChanged(int32_t i, int32_t v) { return postInts(UI_EVENT_GAUGE_CHANGED, "iii", i, v); }
int32_t NativeUi_postChoiceSelect(int32_t i, int32_t x, int32_t s) { return postInts(UI_EVENT_CHOICE_SELECT, "iiii", i, x, s); }
int32_t NativeUi_postPaint(int32_t c) { return postInts(UI_EVENT_PAINT, "ii", c); }
int32_t NativeUi_postKey(int32_t c, int32_t k, int32_t a) { return postInts(UI_EVENT_KEY, "iiii", c, k, a); }
int32_t NativeUi_postPointer(int32_t c, int32_t x, int32_t y, int32_t a) { return postInts(UI_EVENT_POINTER, "iiiii", c, x, y, a); }
int32_t NativeUi_postSizeChanged(int32_t d, int32_t w, int32_t h) { return postInts(UI_EVENT_SIZE_CHANGED, "iiii", d, w, h); }
int32_t NativeUi_postCustomResize(int32_t i, int32_t w, int32_t h) { return postInts(UI_EVENT_CUSTOM_RESIZE, "iiii", i, w, h); }
int32_t NativeUi_postCustomKey(int32_t i, int32_t k, int32_t a) { return postInts(UI_EVENT_CUSTOM_KEY, "iiii", i, k, a); }
int32_t NativeUi_postCustomPointer(int32_t i, int32_t x, int32_t y, int32_t a) {
  return postInts(UI_EVENT_CUSTOM_POINTER, "iiiii", i, x, y, a);
}
int32_t NativeUi_postCustomHide(int32_t i) { return postInts(UI_EVENT_CUSTOM_HIDE, "ii", i); }
int32_t NativeUi_postCustomSizeChanged(int32_t i, int32_t w, int32_t h) {
  return postInts(UI_EVENT_CUSTOM_SIZE_CHANGED, "iiii", i, w, h);
}
// The widest event: nine i's for the opcode and eight items, which fills every slot of postInts. A
// ninth item would need a wider postInts.
int32_t NativeUi_postCustomPaint(int32_t i, int32_t dir, int32_t sw, int32_t sh, int32_t x, int32_t y, int32_t w, int32_t h) {
  return postInts(UI_EVENT_CUSTOM_PAINT, "iiiiiiiii", i, dir, sw, sh, x, y, w, h);
}
int32_t NativeUi_postCustomTraverseOut(int32_t i) { return postInts(UI_EVENT_CUSTOM_TRAVERSE_OUT, "ii", i); }

void nuiSelectNudge() {
  HWND main = nuiHost().mainWindow();
  // SendMessageW returns only after the window procedure has handled the key, so a caller must not
  // hold anything that handler needs.
  if (main) SendMessageW(main, WM_KEYDOWN, VK_RETURN, 0);
}
