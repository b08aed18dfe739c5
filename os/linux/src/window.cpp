// The window core: classes, windows, per-thread message queues, sent and posted messages,
// timers, painting requests, focus and activation. A window belongs to the thread that
// created it; its procedure only ever runs on that thread. A message sent from another
// thread waits in the owner's queue and is handled whenever the owner looks at its queue
// (GetMessage, PeekMessage, or while it waits for a message it sent itself).
#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "wce/screen.h"
#include "window_internal.h"
#include "wce/text.h"

namespace wce {
namespace detail {
namespace {

// A registered class under its own copy of the name. RegisterClassW clears the string pointers
// inside wc, so name is the field to read.
struct ClassInfo {
  WNDCLASSW wc;
  std::u16string name;
};

// Guards the window and class tables, the handle counter and the foreground, focus and capture
// handles. It is not recursive and findWindow takes it, so code that holds it looks into gWindows
// directly, and window procedures run after it is released.
std::mutex gLock;
std::map<uintptr_t, std::shared_ptr<Window>> gWindows;
std::map<std::u16string, ClassInfo> gClasses;
// Raised by 4 before each use, so the first handle is 0x1004. Bit 0 of a handle therefore stays
// clear, which lets keyOf mask that bit: 0x1005 finds the same window as 0x1004. Local and remote
// windows share the counter.
uintptr_t gNextHandle = 0x1000;
HWND gForeground = nullptr;
// Follows gForeground but survives deliverActivation(false), so the same window can get the screen
// back later.
HWND gLastForeground = nullptr;
HWND gFocus = nullptr;
// The window that took the last pointer press. It receives the moves and the release even when the
// pointer has left it.
HWND gCapture = nullptr;
// Process-wide key state, set by setKeyDown and read by GetAsyncKeyState without a lock.
// GetKeyState reads a separate state in each thread's queue.
std::atomic<uint8_t> gKeyDown[256];
// Ids start at 1 because windowThreadId uses 0 for "not assigned yet".
std::atomic<DWORD> gNextThreadId{1};

// Ends a thread's queue: pending senders get 0 and its windows disappear silently.
void retireQueue(const std::shared_ptr<Queue>& q);

// Frees what a message that will never be handled carries (storage-card records).
void dropMessages(const std::deque<MSG>& messages) {
  for (const MSG& m : messages) {
    if (m.message == WM_FILECHANGEINFO) SHChangeNotifyFree(reinterpret_cast<FILECHANGENOTIFY*>(m.lParam));
  }
}

// Owns the calling thread's queue and retires it when the thread ends.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  DWORD threadId = 0;
  ~QueueHolder() {
    if (queue) retireQueue(queue);
  }
};
// Stays empty until currentQueue is first called on the thread, so a thread that never touches
// windows has nothing to retire.
thread_local QueueHolder tQueue;

// Key of a handle in the window table.
uintptr_t keyOf(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd) & ~static_cast<uintptr_t>(1); }

// True when msg matches the GetMessage filters.
bool matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  // A null hwnd filter lets through the messages of all windows of the thread. A set one is
  // compared exactly, without the masking of keyOf.
  if (hwnd && m.hwnd != hwnd) return false;
  // The range 0 to 0 means no range at all. Otherwise both ends are included.
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Optional hooks of another part, null until setWindowExtension is called. Callers load the
// pointer once into a local and test each hook for null before calling it.
std::atomic<const WindowExtension*> gExtension{nullptr};

struct HotKey {
  HWND hwnd;
  int id;
  UINT modifiers, key;
};
// RegisterHotKey calls findWindow while it holds this lock, so the order is gHotKeyLock first,
// then gLock. Taking them the other way round could deadlock.
std::mutex gHotKeyLock;
std::vector<HotKey> gHotKeys;

// The virtual clock: on while a test drives time itself; its reading moves only by
// advanceClock. Guarded by gClockLock.
std::mutex gClockLock;
// Both clock values change together under gClockLock. The lock may be taken while a queue's mutex
// is held, as nextMessage and SetTimer do, so no queue lock may be taken inside it.
bool gVirtualClock = false;
Clock::time_point gVirtualNow;

// The window clock's reading: the virtual clock when it is on, else the steady clock.
Clock::time_point clockNow() {
  std::lock_guard<std::mutex> lock(gClockLock);
  return gVirtualClock ? gVirtualNow : Clock::now();
}

// True while the virtual clock is on.
bool clockIsVirtual() {
  std::lock_guard<std::mutex> lock(gClockLock);
  return gVirtualClock;
}

// Milliseconds since an arbitrary start, for MSG::time.
DWORD messageTime() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the value wraps after about 49.7 days. Compare two readings
  // by unsigned difference rather than by size.
  return static_cast<DWORD>(duration_cast<milliseconds>(clockNow().time_since_epoch()).count());
}

// Calls the window procedure with no lock held.
LRESULT callProcedure(const std::shared_ptr<Window>& w, UINT message, WPARAM wParam, LPARAM lParam) {
  // The caller's shared_ptr keeps the Window object alive even when the procedure destroys its own
  // window. Without a procedure the result is 0.
  return w->proc ? w->proc(w->handle, message, wParam, lParam) : 0;
}

// Handles one message sent from another thread; false when there was none.
bool handleOneSent(const std::shared_ptr<Queue>& q) {
  // Takes one entry off the queue under the lock and runs it without the lock, because the
  // procedure may send, post or read messages itself.
  std::shared_ptr<Sent> s;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    if (q->sent.empty()) return false;
    s = q->sent.front();
    q->sent.pop_front();
  }
  LRESULT result = 0;
  // The window may have been destroyed since the message was sent. The sender then gets 0.
  if (auto w = findWindow(s->hwnd)) result = callProcedure(w, s->message, s->wParam, s->lParam);
  {
    // result and done belong to the sender's mutex, not to ours: SendMessageW tests done under
    // that mutex while it waits on its own queue's wake. Setting them under another lock could
    // lose the wake-up and leave the sender asleep.
    std::lock_guard<std::mutex> lock(s->sender->mutex);
    s->result = result;
    s->done = true;
  }
  s->sender->wake.notify_all();
  return true;
}

// Runs from QueueHolder's destructor at the end of the thread. It empties the queue, frees the
// senders that wait on it and removes the thread's windows. No window procedure is called, so
// these windows get no WM_DESTROY.
void retireQueue(const std::shared_ptr<Queue>& q) {
  std::deque<std::shared_ptr<Sent>> pending;
  std::deque<MSG> dropped;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    // Cleared under the same mutex that SendMessageW and postTo hold when they test it. A message
    // is therefore either queued before this point and swapped out below, or refused.
    q->alive = false;
    pending.swap(q->sent);
    dropped.swap(q->posted);
    q->timers.clear();
  }
  dropMessages(dropped);
  for (auto& s : pending) {
    {
      std::lock_guard<std::mutex> lock(s->sender->mutex);
      // result keeps the 0 that SendMessageW put there, so the waiting sender returns 0.
      s->done = true;
    }
    s->sender->wake.notify_all();
  }
  // Top-level handles are collected first, so that the screen is told after gLock is released.
  // Children leave the table without a notice, as the screen hears of top-level windows alone.
  std::vector<HWND> gone;
  {
    std::lock_guard<std::mutex> lock(gLock);
    for (auto it = gWindows.begin(); it != gWindows.end();) {
      if (it->second->queue == q) {
        if (!it->second->parent) gone.push_back(it->second->handle);
        it = gWindows.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (HWND h : gone) screen().windowDestroyed(h);
}

// Takes the next message for GetMessage/PeekMessage: sent messages are handled first, then
// posted ones, WM_QUIT, WM_PAINT and WM_TIMER in that order. Returns false when `wait` is
// false and nothing is there.
bool nextMessage(MSG* out, HWND hwnd, UINT lo, UINT hi, bool wait, bool remove) {
  std::shared_ptr<Queue> q = currentQueue();
  std::unique_lock<std::mutex> lock(q->mutex);
  for (;;) {
    // Sent messages ignore the filters: a caller that asks for one message still serves other
    // threads. The lock is dropped for the call, and the scan starts over because the procedure
    // may have changed the queue.
    if (!q->sent.empty()) {
      lock.unlock();
      handleOneSent(q);
      lock.lock();
      continue;
    }
    // The oldest posted message that passes the filters wins. Those that do not match stay in
    // place and keep their order.
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
      if (!matches(*it, hwnd, lo, hi)) continue;
      *out = *it;
      if (remove) {
        // The thread's key state changes when the key message is taken, not when it is posted.
        // GetKeyState thus agrees with the messages handled so far, and a peek without removal
        // leaves it alone.
        if (it->message == WM_KEYDOWN || it->message == WM_KEYUP) q->keyDown[it->wParam & 0xFF] = it->message == WM_KEYDOWN;
        q->posted.erase(it);
      }
      return true;
    }
    // WM_QUIT is a flag rather than a queue entry. It comes after the matching posted messages and
    // ignores both filters, so a filtered loop also ends.
    if (q->quit) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, messageTime(), {0, 0}};
      if (remove) q->quit = false;
      return true;
    }
    // Paint requests are turned into messages here, oldest invalidation first, and they wait until
    // no matching posted message is left.
    for (auto it = q->invalid.begin(); it != q->invalid.end(); ++it) {
      MSG paint{*it, WM_PAINT, 0, 0, messageTime(), {0, 0}};
      if (!matches(paint, hwnd, lo, hi)) continue;
      *out = paint;
      // Delivered once per invalidation, so a procedure that paints nothing is not asked again.
      if (remove) q->invalid.erase(it);
      return true;
    }
    Clock::time_point now = clockNow();
    Clock::time_point earliest = Clock::time_point::max();
    // Ticks are made on demand, so a timer never has more than one waiting. Among several due
    // timers the first in the list wins.
    for (Timer& t : q->timers) {
      MSG tick{t.hwnd, WM_TIMER, t.id, 0, messageTime(), {0, 0}};
      if (!matches(tick, hwnd, lo, hi)) continue;
      if (t.due <= now) {
        *out = tick;
        // The next due time counts from now, not from the missed one. A 100 ms timer due at 1000
        // but read at 1350 ticks once and is next due at 1450.
        if (remove) t.due = now + std::chrono::milliseconds(t.period);
        return true;
      }
      // Timers that fail the filters do not count towards the sleep, since their ticks could not
      // be returned by this call.
      earliest = std::min(earliest, t.due);
    }
    // Reached when no source had a match. From here on the thread sleeps with the mutex released.
    // After any wake-up, a spurious one included, the loop looks at all sources again.
    if (!wait) return false;
    // Under the virtual clock a due time comes only by advanceClock, which wakes every queue.
    if (earliest == Clock::time_point::max() || clockIsVirtual()) q->wake.wait(lock);
    else q->wake.wait_until(lock, earliest);
  }
}

// Posts a message into a queue; false when the thread is gone.
bool postTo(const std::shared_ptr<Queue>& q, const MSG& m) {
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    // Tested under the lock, so nothing is added after retireQueue has emptied the queue. On false
    // the message was not stored, and whatever it carries stays with the caller.
    if (!q->alive) return false;
    q->posted.push_back(m);
  }
  q->wake.notify_all();
  return true;
}

// Tells the backend what a top-level window looks like now.
void announce(const std::shared_ptr<Window>& w) {
  // Children and remote windows are skipped. The facts are copied under gLock and handed over
  // after its release, so the screen and the hook may call back into functions that take it.
  if (w->parent || w->remote) return;
  std::u16string title;
  RECT rect;
  bool visible;
  {
    std::lock_guard<std::mutex> lock(gLock);
    title = w->title;
    rect = w->rect;
    visible = w->visible;
  }
  screen().windowChanged(w->handle, title, rect, visible);
  notifyShownChanged();
}

// The deepest visible child of `w` containing the client point; the point becomes relative.
std::shared_ptr<Window> childAt(std::shared_ptr<Window> w, int* x, int* y) {
  // Goes down one level per round, making the point relative to each child it enters. Where
  // siblings overlap, the one with the lowest handle wins. When no child matches, w itself comes
  // back and the point is unchanged.
  std::lock_guard<std::mutex> lock(gLock);
  for (bool found = true; found;) {
    found = false;
    for (auto& [key, c] : gWindows) {
      if (c->parent != w->handle || !c->visible) continue;
      // Left and top edges belong to the child, right and bottom do not. With a rectangle from
      // (10,20) to (60,70), the point (15,25) is inside and becomes (5,5), while x = 60 is
      // outside.
      if (*x >= c->rect.left && *x < c->rect.right && *y >= c->rect.top && *y < c->rect.bottom) {
        *x -= c->rect.left;
        *y -= c->rect.top;
        w = c;
        found = true;
        break;
      }
    }
  }
  return w;
}

}  // namespace

std::mutex& windowLock() { return gLock; }

void setWindowExtension(const WindowExtension* extension) { gExtension.store(extension); }

void notifyShownChanged() {
  const WindowExtension* ext = gExtension.load();
  if (ext && ext->shownChanged) ext->shownChanged();
}

// The returned pointer stays valid after the window leaves the table, but the window may be
// destroyed at any time by its own thread. Do not call this with gLock held.
std::shared_ptr<Window> findWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gWindows.find(keyOf(hwnd));
  return it == gWindows.end() ? nullptr : it->second;
}

// A null facts pointer just asks whether the handle is a local window. Remote windows are reported
// as missing.
bool readWindowFacts(HWND hwnd, WindowFacts* facts) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gWindows.find(keyOf(hwnd));
  if (it == gWindows.end() || it->second->remote) return false;
  if (facts) {
    const Window& w = *it->second;
    *facts = WindowFacts{w.parent, w.rect, w.style, w.visible};
  }
  return true;
}

std::vector<std::shared_ptr<Window>> topLevelWindows() {
  std::lock_guard<std::mutex> lock(gLock);
  std::vector<std::shared_ptr<Window>> out;
  for (auto& [key, w] : gWindows) {
    if (!w->parent && !w->remote) out.push_back(w);
  }
  return out;
}

// Gives a window of another process a handle in the local table. The same pid and remoteId return
// the handle made before. Such an entry is given no queue and no procedure, which is why callers
// test remote before they touch w->queue.
HWND addRemoteWindow(int pid, uint64_t remoteId, const std::u16string& className) {
  std::lock_guard<std::mutex> lock(gLock);
  for (auto& [key, w] : gWindows) {
    if (w->remote && w->remotePid == pid && w->remoteId == remoteId) return w->handle;
  }
  auto w = std::make_shared<Window>();
  w->handle = reinterpret_cast<HWND>(gNextHandle += 4);
  w->remote = true;
  w->remotePid = pid;
  w->remoteId = remoteId;
  w->className = className;
  gWindows[keyOf(w->handle)] = w;
  return w->handle;
}

// Creates the queue on the thread's first use. The holder is thread-local, so no lock is needed
// here, and other threads reach the queue through the windows that share it.
std::shared_ptr<Queue> currentQueue() {
  if (!tQueue.queue) {
    tQueue.queue = std::make_shared<Queue>();
    tQueue.queue->threadId = windowThreadId();
  }
  return tQueue.queue;
}

// Keeps the top-left corner and moves the right and bottom edges. MoveWindow uses it for its
// second half, so the screen is told even when the size stayed the same.
void resizeWindow(HWND hwnd, int width, int height, bool notify) {
  auto w = findWindow(hwnd);
  if (!w) return;
  bool changed;
  {
    std::lock_guard<std::mutex> lock(gLock);
    changed = w->rect.right - w->rect.left != width || w->rect.bottom - w->rect.top != height;
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    if (!w->parent && changed) {
      // Only top-level windows own pixels. A new size clears the buffer to zero, while an
      // unchanged size keeps what has been drawn.
      w->pixels.assign(static_cast<size_t>(width) * height, 0);
      w->surfaceWidth = width;
      w->surfaceHeight = height;
    }
  }
  announce(w);
  // Sent after gLock is released, and to the owner's thread, so this call may block until that
  // thread handles it.
  if (changed && notify) SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

// Compares exactly, case included. A null title accepts any title, and the lowest handle, the
// oldest window, wins.
HWND findLocalWindow(const std::u16string& className, const std::u16string* title) {
  std::lock_guard<std::mutex> lock(gLock);
  for (auto& [key, w] : gWindows) {
    if (w->parent || w->remote || w->className != className) continue;
    if (title && w->title != *title) continue;
    return w->handle;
  }
  return nullptr;
}

std::u16string toU16(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

std::string toUtf8(const std::u16string& text) { return wce::toUtf8(text.data(), text.size()); }

std::u16string fromUtf8(const std::string& text) { return wce::fromUtf8(text); }

}  // namespace detail

DWORD windowThreadId() {
  static thread_local DWORD id = 0;
  if (!id) id = detail::gNextThreadId++;
  return id;
}

// Looks at posted and sent messages and the quit flag. Pending paint requests and due timers do
// not count.
bool hasQueuedMessages() {
  auto q = detail::currentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  return !q->posted.empty() || !q->sent.empty() || q->quit;
}

// Polls every millisecond until the posted messages of the other threads' local top-level windows
// are gone. It measures with the real clock even while the virtual one is on, because the virtual
// one would not move during the wait.
bool waitForInputIdle(int ms) {
  auto until = detail::Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    bool idle = true;
    for (auto& w : detail::topLevelWindows()) {
      if (w->queue == detail::tQueue.queue) continue;  // our own queue never drains while we wait
      std::lock_guard<std::mutex> lock(w->queue->mutex);
      // A retired queue counts as idle. Sent messages, timers and paint requests are not looked
      // at.
      idle = idle && (!w->queue->alive || w->queue->posted.empty());
    }
    if (idle) return true;
    if (detail::Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Lists direct children; enumLevel calls it again for each deeper level. An unknown or remote
// parent gives an empty list.
std::vector<HWND> childWindows(HWND parent) {
  std::vector<HWND> out;
  auto p = detail::findWindow(parent);
  if (!p || p->remote) return out;
  std::lock_guard<std::mutex> lock(detail::gLock);
  // Handles grow with creation, so the table's order is the creation order.
  for (auto& [key, w] : detail::gWindows) {
    if (w->parent == p->handle) out.push_back(w->handle);
  }
  return out;
}

// Copies the entry and releases gHotKeyLock before the window is looked up. The outputs are
// written on success alone, so callers must not read them after false.
bool findHotKey(int virtualKey, HWND* hwnd, int* id, UINT* modifiers) {
  detail::HotKey hit{};
  {
    std::lock_guard<std::mutex> lock(detail::gHotKeyLock);
    auto it = std::find_if(detail::gHotKeys.begin(), detail::gHotKeys.end(),
                           [&](const detail::HotKey& k) { return k.key == static_cast<UINT>(virtualKey & 0xFF); });
    if (it == detail::gHotKeys.end()) return false;
    hit = *it;
  }
  if (!detail::findWindow(hit.hwnd)) return false;
  *hwnd = hit.hwnd;
  *id = hit.id;
  *modifiers = hit.modifiers;
  return true;
}

// Sleeping threads chose a timed or an untimed wait by the old mode, so they are woken to choose
// again.
void useVirtualClock(bool on) {
  {
    std::lock_guard<std::mutex> lock(detail::gClockLock);
    // Starts from the real time, so timers that are already set keep sensible due times. Switching
    // on twice does not reset the reading.
    if (on && !detail::gVirtualClock) detail::gVirtualNow = detail::Clock::now();
    detail::gVirtualClock = on;
  }
  wakeAllQueues();
}

DWORD windowClockMs() { return detail::messageTime(); }

// Fails when the virtual clock is off. A timer set for 100 ms stays quiet after advancing 60, is
// due after another 60, and when taken at 120 is next due at 220.
bool advanceClock(DWORD ms) {
  {
    std::lock_guard<std::mutex> lock(detail::gClockLock);
    if (!detail::gVirtualClock) return false;
    detail::gVirtualNow += std::chrono::milliseconds(ms);
  }
  wakeAllQueues();
  return true;
}

// Finds the queues through their windows, so a thread without a window is not woken. The list is
// built under gLock and used after its release, which avoids holding gLock together with a queue's
// mutex.
void wakeAllQueues() {
  std::vector<std::shared_ptr<detail::Queue>> queues;
  {
    std::lock_guard<std::mutex> lock(detail::gLock);
    for (auto& [key, w] : detail::gWindows) {
      if (w->queue && std::find(queues.begin(), queues.end(), w->queue) == queues.end()) queues.push_back(w->queue);
    }
  }
  for (auto& q : queues) {
    // Taking the queue's lock orders this wake after a waiter's look at the clock.
    std::lock_guard<std::mutex> lock(q->mutex);
    q->wake.notify_all();
  }
}

// Handles the calling thread's messages without waiting and returns how many were dispatched. The
// limit stops a procedure that keeps posting to itself from holding the caller forever.
int pumpUntilIdle(int limit) {
  int n = 0;
  MSG msg;
  while (n < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Taking WM_QUIT cleared the flag. It is set again so that an outer message loop also sees
      // the end, and it is not counted in n.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ++n;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return n;
}

// Counts children as well as top-level windows, but not remote entries.
int liveWindowCount() {
  std::lock_guard<std::mutex> lock(detail::gLock);
  int n = 0;
  for (auto& [key, w] : detail::gWindows) n += w->remote ? 0 : 1;
  return n;
}

// Drops all windows, classes and hot keys without calling a window procedure. Of the queues, just
// the calling thread's is emptied, so windows of other threads should be gone before.
void resetWindowsForTest() {
  std::vector<HWND> tops;
  {
    std::lock_guard<std::mutex> lock(detail::gLock);
    for (auto& [key, w] : detail::gWindows) {
      if (!w->parent && !w->remote) tops.push_back(w->handle);
    }
    detail::gWindows.clear();
    detail::gClasses.clear();
    detail::gForeground = detail::gLastForeground = detail::gFocus = detail::gCapture = nullptr;
  }
  for (auto& k : detail::gKeyDown) k = 0;
  useVirtualClock(false);
  {
    std::lock_guard<std::mutex> lock(detail::gHotKeyLock);
    detail::gHotKeys.clear();
  }
  // The screen is told after the tables are empty and gLock is released, so a lookup made from
  // there finds no old window.
  for (HWND h : tops) screen().windowDestroyed(h);
  detail::notifyShownChanged();
  if (detail::tQueue.queue) {
    auto q = detail::tQueue.queue;
    std::deque<MSG> dropped;
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      dropped.swap(q->posted);
      q->timers.clear();
      q->invalid.clear();
      q->quit = false;
    }
    detail::dropMessages(dropped);
  }
}

// --- input delivery used by the screen part ---

// The window that receives keys: the focus window, else the foreground window.
HWND keyTarget() {
  std::lock_guard<std::mutex> lock(detail::gLock);
  return detail::gFocus ? detail::gFocus : detail::gForeground;
}

void setKeyDown(int virtualKey, bool down) { detail::gKeyDown[virtualKey & 0xFF] = down ? 1 : 0; }

// A screen point in the client coordinates of a window (the rectangles of the window and
// its parents summed, as the core keeps no frames).
POINT screenToClient(const std::shared_ptr<detail::Window>& w, POINT p) {
  // Subtracts each rectangle up to the top-level window. For a child at (10,20) in a window at
  // (100,50), the screen point (115,75) becomes (5,5). gLock is held for the whole walk, hence the
  // direct table lookup.
  std::lock_guard<std::mutex> lock(detail::gLock);
  for (auto h = w; h;) {
    p.x -= h->rect.left;
    p.y -= h->rect.top;
    if (!h->parent) break;
    auto it = detail::gWindows.find(detail::keyOf(h->parent));
    h = it == detail::gWindows.end() ? nullptr : it->second;
  }
  return p;
}

// The top-level window a pointer action at a screen point goes to: the one the screen shows
// there, else the foreground window.
std::shared_ptr<detail::Window> pointerWindow(int x, int y) {
  // The screen may name a window that has been destroyed meanwhile. The lookup then fails and the
  // foreground window is used, and the result may be null.
  if (HWND seen = screen().windowAt(x, y)) {
    if (auto w = detail::findWindow(seen)) return w;
  }
  return detail::findWindow(GetForegroundWindow());
}

// Delivers a pointer action at a screen point: to the window that took the press until its
// release, else to the deepest child under the point of the window seen there.
void deliverPointer(Pointer what, int x, int y) {
  HWND captured;
  {
    std::lock_guard<std::mutex> lock(detail::gLock);
    captured = detail::gCapture;
  }
  // A captured window that no longer exists gives null here, and the action is aimed by position
  // again.
  std::shared_ptr<detail::Window> w = captured ? detail::findWindow(captured) : nullptr;
  POINT p{x, y};
  if (w) {
    // The captured window gets the point in its own coordinates with no hit test, so the values
    // may be negative or beyond its size.
    p = screenToClient(w, p);
  } else {
    w = pointerWindow(x, y);
    if (!w) return;
    p = screenToClient(w, p);
    int cx = p.x, cy = p.y;
    w = detail::childAt(w, &cx, &cy);
    p = POINT{cx, cy};
  }
  UINT message = what == Pointer::kDown ? WM_LBUTTONDOWN : what == Pointer::kMove ? WM_MOUSEMOVE : WM_LBUTTONUP;
  // The button counts as held during a press and a move, and as up in the release message.
  WPARAM keys = what == Pointer::kUp ? 0u : static_cast<WPARAM>(MK_LBUTTON);
  {
    std::lock_guard<std::mutex> lock(detail::gLock);
    // A press captures the window it hit, so a drag that leaves the window still ends there. A
    // release drops the capture before its message is posted.
    if (what == Pointer::kDown) detail::gCapture = w->handle;
    if (what == Pointer::kUp) detail::gCapture = nullptr;
  }
  // Posted rather than sent: the caller does not wait, and the owner's thread handles pointer
  // actions in order.
  PostMessageW(w->handle, message, keys, MAKELPARAM(p.x, p.y));
}

// The window a close from outside goes to: the root owner of the foreground window (else of
// the last one), so a dialog or menu open over the application cannot take the close for it.
// Before any window has had the foreground, the first top-level window made (the
// application's main window), so a close that comes early still ends the run.
HWND closeTarget() {
  std::lock_guard<std::mutex> lock(detail::gLock);
  HWND target = detail::gForeground ? detail::gForeground : detail::gLastForeground;
  if (!target) {
    // Handles grow with creation, so the table's order is the creation order.
    for (auto& [key, w] : detail::gWindows) {
      if (!w->parent && !w->remote) {
        target = w->handle;
        break;
      }
    }
  }
  // Climbs the owner links. If a dialog is owned by the main window, the main window is returned.
  // With no window at all, target is null, the lookup fails and null is returned.
  for (;;) {
    auto it = detail::gWindows.find(detail::keyOf(target));
    if (it == detail::gWindows.end() || !it->second->owner) return target;
    if (!detail::gWindows.count(detail::keyOf(it->second->owner))) return target;  // the owner is gone
    target = it->second->owner;
  }
}

// The window that had the foreground last (also while another application has the screen).
HWND lastForegroundWindow() {
  std::lock_guard<std::mutex> lock(detail::gLock);
  return detail::gForeground ? detail::gForeground : detail::gLastForeground;
}

// The platform takes the screen away from the foreground window or gives it back.
void deliverActivation(bool active) {
  // Taking the screen away clears the foreground but remembers the window. Repeating it finds old
  // null, sends no message and keeps the remembered window.
  HWND old;
  HWND next;
  {
    std::lock_guard<std::mutex> lock(detail::gLock);
    old = detail::gForeground;
    next = detail::gLastForeground;
    if (!active && old) {
      detail::gLastForeground = old;
      detail::gForeground = nullptr;
    }
  }
  if (!active) {
    detail::notifyShownChanged();
    if (old) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, 0);
    return;
  }
  // Restores the remembered window if it still exists and no other took the foreground meanwhile.
  // SetForegroundWindow then sends WM_ACTIVATE.
  if (!old && next && IsWindow(next)) SetForegroundWindow(next);
}

}  // namespace wce

using wce::detail::Window;
using wce::detail::findWindow;

// Fails with 0 for a missing or empty name and for a name that is already registered. The existing
// class is left as it was.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpszClassName[0]) return 0;
  std::u16string name = wce::detail::toU16(wc->lpszClassName);
  std::lock_guard<std::mutex> lock(wce::detail::gLock);
  if (wce::detail::gClasses.count(name)) return 0;
  wce::detail::ClassInfo info{*wc, name};
  // These pointers belong to the caller and may not outlive this call, so the stored copy must not
  // keep them.
  info.wc.lpszClassName = nullptr;
  info.wc.lpszMenuName = nullptr;
  wce::detail::gClasses[name] = info;
  return static_cast<ATOM>(0xC000 + wce::detail::gClasses.size());
}

// A class stays registered while a local window of it exists, children included.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::u16string name = wce::detail::toU16(className);
  std::lock_guard<std::mutex> lock(wce::detail::gLock);
  for (auto& [key, w] : wce::detail::gWindows) {
    if (!w->remote && w->className == name) return FALSE;
  }
  return wce::detail::gClasses.erase(name) ? TRUE : FALSE;
}

// Builds the window, enters it in the table, runs WM_CREATE on the calling thread and then shows
// or announces it. An unknown class or parent gives null before anything is stored.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  using namespace wce::detail;
  auto w = std::make_shared<Window>();
  {
    std::lock_guard<std::mutex> lock(gLock);
    auto cls = gClasses.find(toU16(className));
    if (cls == gClasses.end()) return nullptr;
    if (parent && !gWindows.count(keyOf(parent))) return nullptr;
    // A top-level window created with a parent is owned by that parent's top-level window.
    for (HWND p = (style & WS_CHILD) ? nullptr : parent; p; p = gWindows.at(keyOf(p))->parent) w->owner = p;
    w->handle = reinterpret_cast<HWND>(gNextHandle += 4);
    w->className = cls->first;
    w->proc = cls->second.wc.lpfnWndProc;
  }
  // The window is not in the table yet, so no other thread can see it and its fields are filled
  // without the lock.
  w->title = toU16(title);
  w->style = style;
  // With WS_CHILD the window lies inside parent and moves with it. Without it, parent stays null
  // and the link is kept in owner, which closeTarget follows.
  w->parent = (style & WS_CHILD) ? parent : nullptr;
  // CW_USEDEFAULT in x also replaces y, and in width also replaces height, so the second value of
  // each pair is ignored then.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = wce::screenWidth();
    height = wce::screenHeight();
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  w->rect = RECT{x, y, x + width, y + height};
  // The calling thread becomes the owner: its queue takes the window's messages, and DestroyWindow
  // works on this thread alone.
  w->queue = currentQueue();
  if (!w->parent) {
    w->pixels.assign(static_cast<size_t>(width) * height, 0);
    w->surfaceWidth = width;
    w->surfaceHeight = height;
  }
  {
    std::lock_guard<std::mutex> lock(gLock);
    // Entered before WM_CREATE, so the procedure can already use its own handle for timers,
    // children or text.
    gWindows[keyOf(w->handle)] = w;
  }
  if (!w->parent) ensureWindowListener();
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), title, className, exStyle};
  // A result of -1 refuses the creation. DestroyWindow then still runs WM_DESTROY and
  // WM_NCDESTROY, so a procedure must cope with those after a failed WM_CREATE.
  if (callProcedure(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w->handle);
    return nullptr;
  }
  // ShowWindow announces the window itself, so the other branch announces just the hidden ones.
  if (style & WS_VISIBLE) ShowWindow(w->handle, SW_SHOW);
  else announce(w);
  return w->handle;
}

HWND CreateWindowW(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExW(0, className, title, style, x, y, width, height, parent, menu, instance, param);
}

// Takes down the children first, then the window. The table entry goes near the end, so the handle
// still works inside WM_DESTROY and WM_NCDESTROY.
BOOL DestroyWindow(HWND hwnd) {
  using namespace wce::detail;
  auto w = findWindow(hwnd);
  // Fails for a window of another thread, because its procedure may not run here.
  if (!w || w->remote || w->queue != currentQueue()) return FALSE;
  // The handles are copied because each recursive call takes gLock and erases from the table.
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lock(gLock);
    for (auto& [key, c] : gWindows) {
      if (c->parent == w->handle) children.push_back(c->handle);
    }
  }
  for (HWND c : children) DestroyWindow(c);
  bool wasForeground;
  {
    std::lock_guard<std::mutex> lock(gLock);
    // Foreground, focus and capture are released before the procedure runs, so code inside
    // WM_DESTROY no longer sees this window there. The old state is kept for the notice at the
    // end.
    wasForeground = gForeground == w->handle;
    if (gForeground == w->handle) gForeground = nullptr;
    if (gLastForeground == w->handle) gLastForeground = nullptr;
    if (gFocus == w->handle) gFocus = nullptr;
    if (gCapture == w->handle) gCapture = nullptr;
  }
  callProcedure(w, WM_DESTROY, 0, 0);
  callProcedure(w, WM_NCDESTROY, 0, 0);
  {
    // Cleaned after the two messages, since their handlers may have set timers or asked for a
    // repaint.
    std::lock_guard<std::mutex> lock(w->queue->mutex);
    auto& timers = w->queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == w->handle; }),
                 timers.end());
    auto& invalid = w->queue->invalid;
    invalid.erase(std::remove(invalid.begin(), invalid.end(), w->handle), invalid.end());
  }
  {
    // A handle may come back for another window: its hot keys end with it.
    std::lock_guard<std::mutex> lock(gHotKeyLock);
    gHotKeys.erase(std::remove_if(gHotKeys.begin(), gHotKeys.end(), [&](const HotKey& k) { return k.hwnd == w->handle; }),
                   gHotKeys.end());
  }
  SHChangeNotifyDeregister(hwnd);
  {
    std::lock_guard<std::mutex> lock(gLock);
    gWindows.erase(keyOf(w->handle));
  }
  if (!w->parent) wce::screen().windowDestroyed(w->handle);
  if (wasForeground) notifyShownChanged();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) ? TRUE : FALSE; }

// Closing means destroying, and an unhandled WM_PAINT drops the pending request. The 0 for all
// else also lets WM_CREATE succeed, as just -1 stops a creation.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Every command except SW_HIDE makes the window visible. The return value is the visibility before
// the call, not success.
BOOL ShowWindow(HWND hwnd, int command) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  bool was;
  {
    std::lock_guard<std::mutex> lock(wce::detail::gLock);
    was = w->visible;
    w->visible = command != SW_HIDE;
  }
  wce::detail::announce(w);
  // A top-level window takes the foreground when it goes from hidden to shown. Showing it again
  // does not steal the foreground back.
  if (!w->parent && command != SW_HIDE && !was) SetForegroundWindow(hwnd);
  if (w->visible && !was) InvalidateRect(hwnd, nullptr, TRUE);
  return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  auto w = findWindow(hwnd);
  std::lock_guard<std::mutex> lock(wce::detail::gLock);
  return w && w->visible ? TRUE : FALSE;
}

// Paints at once instead of waiting for the message loop. With nothing invalid, no message is sent
// and the result is still TRUE.
BOOL UpdateWindow(HWND hwnd) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  bool invalid;
  {
    std::lock_guard<std::mutex> lock(w->queue->mutex);
    auto& list = w->queue->invalid;
    auto it = std::find(list.begin(), list.end(), w->handle);
    invalid = it != list.end();
    // The request is removed before WM_PAINT is sent, or the loop would deliver it a second time.
    // An invalidation made while painting adds a new one.
    if (invalid) list.erase(it);
  }
  if (invalid) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// The rectangle and the erase flag are ignored: a window is invalid as a whole. It stands in the
// list at most once, so many calls before the next paint lead to one WM_PAINT.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  {
    std::lock_guard<std::mutex> lock(w->queue->mutex);
    auto& list = w->queue->invalid;
    if (std::find(list.begin(), list.end(), w->handle) == list.end()) list.push_back(w->handle);
  }
  w->queue->wake.notify_all();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  std::lock_guard<std::mutex> lock(w->queue->mutex);
  auto& list = w->queue->invalid;
  list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
  return TRUE;
}

// A null text clears the title. The new title is announced for top-level windows, and the
// procedure gets no message about it.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  {
    std::lock_guard<std::mutex> lock(wce::detail::gLock);
    w->title = wce::detail::toU16(text);
  }
  wce::detail::announce(w);
  return TRUE;
}

int GetWindowTextW(HWND hwnd, WCHAR* text, int maxCount) {
  auto w = findWindow(hwnd);
  if (!w || !text || maxCount <= 0) return 0;
  std::lock_guard<std::mutex> lock(wce::detail::gLock);
  // Leaves room for the terminating zero: a title of 10 units with maxCount 5 copies 4, writes the
  // zero at index 4 and returns 4.
  int n = std::min(static_cast<int>(w->title.size()), maxCount - 1);
  std::copy(w->title.begin(), w->title.begin() + n, text);
  text[n] = 0;
  return n;
}

// The origin is always (0,0). The hook runs after gLock is released, and its scroll bar width is
// taken off the right side, never below 0.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  auto w = findWindow(hwnd);
  if (!w || w->remote || !rect) return FALSE;
  {
    std::lock_guard<std::mutex> lock(wce::detail::gLock);
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  }
  const wce::detail::WindowExtension* ext = wce::detail::gExtension.load();
  if (ext && ext->scrollBarWidth) rect->right = std::max<LONG>(0, rect->right - ext->scrollBarWidth(hwnd));
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  auto w = findWindow(hwnd);
  if (!w || w->remote || !rect) return FALSE;
  std::lock_guard<std::mutex> lock(wce::detail::gLock);
  *rect = w->rect;
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  {
    std::lock_guard<std::mutex> lock(wce::detail::gLock);
    // Moves all four edges and leaves the size alone, so resizeWindow can tell a move from a
    // resize. Moving (10,10)-(110,60) to (30,20) gives (30,20)-(130,70), still 100 by 50, and no
    // WM_SIZE follows.
    w->rect.right += x - w->rect.left;
    w->rect.bottom += y - w->rect.top;
    w->rect.left = x;
    w->rect.top = y;
  }
  wce::detail::resizeWindow(hwnd, width, height, true);
  if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LONG_PTR GetWindowLongW(HWND hwnd, int index) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return 0;
  {
    std::lock_guard<std::mutex> lock(wce::detail::gLock);
    switch (index) {
      case GWL_USERDATA: return w->userData;
      case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
      case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
      default: break;
    }
  }
  // Indexes the core does not store go to the hook, after gLock is released. The result is 0 when
  // no hook answers, which looks the same as a stored 0.
  const wce::detail::WindowExtension* ext = wce::detail::gExtension.load();
  LONG_PTR value = 0;
  return ext && ext->getLong && ext->getLong(hwnd, index, &value) ? value : 0;
}

// Returns the former value, so a caller that replaces the procedure can keep the old one and pass
// messages on through CallWindowProcW. A 0 may mean failure or a former value of 0.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return 0;
  {
    std::lock_guard<std::mutex> lock(wce::detail::gLock);
    LONG_PTR old = 0;
    switch (index) {
      case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
      case GWL_STYLE: {
        old = static_cast<LONG_PTR>(w->style);
        // Visibility stays with ShowWindow; the child bit stays as created.
        DWORD keep = w->style & (WS_VISIBLE | WS_CHILD);
        w->style = (static_cast<DWORD>(value) & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD)) | keep;
        return old;
      }
      case GWL_WNDPROC:
        // A null procedure is refused, so the present one stays in use.
        if (!value) return 0;
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
      default: break;
    }
  }
  const wce::detail::WindowExtension* ext = wce::detail::gExtension.load();
  LONG_PTR old = 0;
  return ext && ext->setLong && ext->setLong(hwnd, index, value, &old) ? old : 0;
}

namespace {
// Visits the descendants of a window; false when proc stopped the walk.
bool enumLevel(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  // Works on a copy of the child list, since proc may create or destroy windows. The hook may
  // reorder the copy before the walk.
  std::vector<HWND> kids = wce::childWindows(parent);
  const wce::detail::WindowExtension* ext = wce::detail::gExtension.load();
  if (ext && ext->orderChildren) ext->orderChildren(parent, &kids);
  for (HWND c : kids) {
    // An earlier callback may have destroyed this child. Each child is visited before its own
    // children.
    if (!IsWindow(c)) continue;
    if (!proc(c, lParam)) return false;
    if (!enumLevel(c, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  auto w = findWindow(parent);
  if (!w || w->remote || !proc) return FALSE;
  // The result of the walk is dropped: TRUE is returned also when proc stopped it early.
  enumLevel(w->handle, proc, lParam);
  return TRUE;
}

// Gives the window a child lies in. An owned top-level window returns null, as its link is in
// owner.
HWND GetParent(HWND hwnd) {
  auto w = findWindow(hwnd);
  return w ? w->parent : nullptr;
}

// Returns the id of the thread that created the window. The process id is reported as 0 for local
// windows.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return 0;
  if (processId) *processId = 0;
  return w->queue->threadId;
}

// Local windows win over remote ones. A null title matches any title.
HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
  std::u16string cls = wce::detail::toU16(className);
  std::u16string t = wce::detail::toU16(title);
  const std::u16string* tp = title ? &t : nullptr;
  if (HWND local = wce::detail::findLocalWindow(cls, tp)) return local;
  return wce::detail::findRemoteWindow(cls, tp);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace wce::detail;
  auto w = findWindow(hwnd);
  if (!w) return 0;
  // Of the messages to another process, WM_COPYDATA alone is passed on. The others return 0
  // without being delivered.
  if (w->remote) {
    if (message != WM_COPYDATA) return 0;
    return sendRemoteCopyData(*w, wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  }
  std::shared_ptr<Queue> me = currentQueue();
  // On the owner's own thread the procedure is called directly, ahead of all that is queued.
  if (w->queue == me) return callProcedure(w, message, wParam, lParam);
  auto s = std::make_shared<Sent>();
  *s = Sent{w->handle, message, wParam, lParam, 0, false, me};
  {
    std::lock_guard<std::mutex> lock(w->queue->mutex);
    // Checked under the same lock as the push. If the thread ends later, retireQueue finds the
    // entry and sets done, so the wait below still ends.
    if (!w->queue->alive) return 0;
    w->queue->sent.push_back(s);
  }
  w->queue->wake.notify_all();
  // Waits on our own queue, because handleOneSent and retireQueue set done under this mutex and
  // notify this wake. Sent messages for us arrive at the same place. The caller is blocked until
  // then, so data that lParam points to on its stack stays valid for the receiver.
  std::unique_lock<std::mutex> lock(me->mutex);
  while (!s->done) {
    if (!me->sent.empty()) {
      // Another thread waits for us meanwhile: serve it, or two senders would deadlock.
      lock.unlock();
      handleOneSent(me);
      lock.lock();
      continue;
    }
    me->wake.wait(lock);
  }
  return s->result;
}

// Queues the message even when the caller owns the window, so the procedure runs later from the
// message loop. FALSE means the window is unknown or remote, or its thread has ended.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  MSG m{w->handle, message, wParam, lParam, wce::detail::messageTime(), {0, 0}};
  return wce::detail::postTo(w->queue, m) ? TRUE : FALSE;
}

// Sets a flag on the calling thread's queue, so messages already posted are still delivered first.
// A second call before the flag is taken replaces the exit code.
void PostQuitMessage(int exitCode) {
  auto q = wce::detail::currentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  q->quit = true;
  q->quitCode = exitCode;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // With wait set, nextMessage returns only once it has filled msg, so its result needs no check.
  wce::detail::nextMessage(msg, hwnd, filterMin, filterMax, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  // Without PM_REMOVE the message stays, and a due timer stays due. Messages sent from other
  // threads are handled in either case, so procedures may run inside a peek.
  return wce::detail::nextMessage(msg, hwnd, filterMin, filterMax, false, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  // Reports whether this is a key message and posts nothing, so no character message follows from
  // it.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  auto w = findWindow(msg->hwnd);
  if (!w || w->remote) {
    // The window vanished after the message was taken. The payload the message may carry is freed
    // here, as no procedure will do it.
    wce::detail::dropMessages(std::deque<MSG>{*msg});
    return 0;
  }
  return wce::detail::callProcedure(w, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC) {
  using namespace wce::detail;
  auto w = findWindow(hwnd);
  if (!w || w->remote || id == 0) return 0;
  {
    std::lock_guard<std::mutex> lock(w->queue->mutex);
    auto& timers = w->queue->timers;
    Clock::time_point due = clockNow() + std::chrono::milliseconds(ms);
    // The window and id together name a timer. Setting it again replaces period and due time
    // instead of adding a second one. The callback argument is ignored, so ticks arrive as
    // WM_TIMER.
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == w->handle && t.id == id; });
    if (it != timers.end()) *it = Timer{w->handle, id, ms, due};
    else timers.push_back(Timer{w->handle, id, ms, due});
  }
  // The owner may be asleep until a later due time or without a limit, so it must look at its
  // timers again.
  w->queue->wake.notify_all();
  return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  using namespace wce::detail;
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  std::lock_guard<std::mutex> lock(w->queue->mutex);
  auto& timers = w->queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == w->handle && t.id == id; });
  if (it == timers.end()) return FALSE;
  // Ticks are never stored in the queue, so after this no late WM_TIMER of this timer is produced.
  timers.erase(it);
  return TRUE;
}

// Switches the foreground, then tells the old window, then the new one, and last moves the focus
// if needed. Children are refused, and remote windows are left to foregroundRemote.
BOOL SetForegroundWindow(HWND hwnd) {
  using namespace wce::detail;
  auto w = findWindow(hwnd);
  if (!w) return FALSE;
  if (w->remote) return foregroundRemote(*w);
  if (w->parent) return FALSE;
  HWND old;
  {
    std::lock_guard<std::mutex> lock(gLock);
    old = gForeground;
    // Changed before any message is sent, so both handlers already see the new foreground window.
    // The screen raises the window even when it was in front already.
    gForeground = w->handle;
    gLastForeground = w->handle;
  }
  wce::screen().raised(w->handle);
  if (old == w->handle) return TRUE;
  notifyShownChanged();
  if (old) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w->handle));
  SendMessageW(w->handle, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  HWND focus;
  {
    std::lock_guard<std::mutex> lock(gLock);
    // Read after WM_ACTIVATE, because its handler may have set the focus itself.
    focus = gFocus;
  }
  auto f = findWindow(focus);
  bool focusInside = false;
  // Climbs from the focus window to its top-level window. A focus already on this window or one of
  // its descendants is kept.
  for (auto p = f; p; p = findWindow(p->parent)) {
    if (p->handle == w->handle) focusInside = true;
    if (!p->parent) break;
  }
  if (!focusInside) SetFocus(w->handle);
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard<std::mutex> lock(wce::detail::gLock);
  return wce::detail::gForeground;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetForegroundWindow();
  // Its result is not passed on: the former foreground window is returned even when the switch
  // failed.
  SetForegroundWindow(hwnd);
  return old;
}

HWND GetActiveWindow() { return GetForegroundWindow(); }

// Null clears the focus. The new value is stored first, then the old window hears WM_KILLFOCUS and
// the new one WM_SETFOCUS, each with the other's handle. An unchanged focus sends nothing.
HWND SetFocus(HWND hwnd) {
  using namespace wce::detail;
  if (hwnd && !findWindow(hwnd)) return nullptr;
  HWND old;
  {
    std::lock_guard<std::mutex> lock(gLock);
    old = gFocus;
    gFocus = hwnd;
  }
  if (old == hwnd) return old;
  if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard<std::mutex> lock(wce::detail::gLock);
  return wce::detail::gFocus;
}

SHORT GetKeyState(int virtualKey) {
  auto q = wce::detail::currentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  // -32768 sets just the top bit of the SHORT, which means "down". The toggle bit stays 0.
  return q->keyDown[virtualKey & 0xFF] ? static_cast<SHORT>(-32768) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) {
  // The state as last delivered by setKeyDown, which may be ahead of the messages this thread has
  // handled.
  return wce::detail::gKeyDown[virtualKey & 0xFF] ? static_cast<SHORT>(-32768) : 0;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return wce::screenWidth();
    case SM_CYSCREEN:
      return wce::screenHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 13;
    case SM_CYCAPTION:
    case SM_CYMENU:
      // The title and soft-key bars double on screens wider than 320 pixels (VGA devices).
      return wce::screenWidth() >= 321 ? 52 : 26;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    // Indexes without a case give 0.
    default:
      return 0;
  }
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
  using namespace wce::detail;
  auto w = findWindow(hwnd);
  if (!w || w->remote) return FALSE;
  std::lock_guard<std::mutex> lock(gHotKeyLock);
  for (const HotKey& k : gHotKeys) {
    // A key belongs to one window whatever its modifiers are. Another window's entry blocks the
    // call just while that window exists.
    if (k.key == virtualKey && k.hwnd != hwnd && findWindow(k.hwnd)) return FALSE;
  }
  // Removes the window's earlier key under this id and any earlier entry for the key. At most one
  // entry per key remains, so findHotKey can take the first match.
  gHotKeys.erase(std::remove_if(gHotKeys.begin(), gHotKeys.end(),
                                [&](const HotKey& k) { return (k.hwnd == hwnd && k.id == id) || k.key == virtualKey; }),
                 gHotKeys.end());
  gHotKeys.push_back(HotKey{hwnd, id, modifiers & ~static_cast<UINT>(MOD_KEYUP), virtualKey});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  using namespace wce::detail;
  std::lock_guard<std::mutex> lock(gHotKeyLock);
  // Comparing sizes tells whether an entry with this window and id was there.
  size_t before = gHotKeys.size();
  gHotKeys.erase(std::remove_if(gHotKeys.begin(), gHotKeys.end(), [&](const HotKey& k) { return k.hwnd == hwnd && k.id == id; }),
                 gHotKeys.end());
  return gHotKeys.size() != before ? TRUE : FALSE;
}

BOOL GetSystemFontMetrics(TEXTMETRICW* metrics) {
  if (!metrics) return FALSE;
  // The built-in system font of the screen: 16 pixels, 13 above the base line.
  *metrics = TEXTMETRICW{16, 13, 3, 2, 0, 7, 14};
  return TRUE;
}
