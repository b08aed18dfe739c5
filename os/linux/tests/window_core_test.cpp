// The window core: creation and destruction, posted and sent messages across threads,
// quit, timers, painting requests, activation and focus, key state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "wce/screen.h"
#include "wce/window.h"

namespace {

using namespace std::chrono_literals;

// These tests never open a display.
const int kHeadless = setenv("ZELK_SCREEN", "headless", 1);

// Messages seen by the recording procedure, as "hwnd-index:message:wParam".
std::mutex gSeenLock;
// Window procedures run on several threads, so the record is appended to, copied and cleared under
// gSeenLock.
std::vector<std::string> gSeen;
// A window's position here is its name in the record: the first one added is w0. Tests that
// compare names depend on the order in which they make their windows.
std::vector<HWND> gNames;
// The thread that ran recordingProc last, which shows where a sent message was handled.
std::atomic<DWORD> gProcThread{0};

// Short name of a window for the record.
std::string nameOf(HWND hwnd) {
  for (size_t i = 0; i < gNames.size(); ++i) {
    if (gNames[i] == hwnd) return "w" + std::to_string(i);
  }
  // A handle is added to gNames after CreateWindowW returns, so messages that arrive during
  // creation are recorded under this name.
  return "w?";
}

// Records messages; answers 100 + wParam to WM_USER and -1 to WM_CREATE when asked to.
LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  gProcThread = wce::windowThreadId();
  {
    std::lock_guard<std::mutex> lock(gSeenLock);
    // Focus messages carry a window handle in wParam, which differs from run to run, so 0 is
    // recorded instead. For the others the low word is kept, so a timer id must fit in 16 bits to
    // be recognised in the record.
    WPARAM shown = message == WM_SETFOCUS || message == WM_KILLFOCUS ? 0 : LOWORD(wParam);
    // Paint requests stay out of the record, so the exact message lists do not depend on when
    // painting happens.
    if (message != WM_PAINT) gSeen.push_back(nameOf(hwnd) + ":" + std::to_string(message) + ":" + std::to_string(shown));
  }
  if (message == WM_CREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // A creation parameter of 1 is the tests' signal to refuse the window.
    return cs->lpCreateParams == reinterpret_cast<void*>(1) ? -1 : 0;
  }
  if (message == WM_USER) return 100 + static_cast<LRESULT>(wParam);
  if (message == WM_USER + 1) {
    // Sends back to the window named in lParam, which lives on the sender's thread.
    return SendMessageW(reinterpret_cast<HWND>(lParam), WM_USER, 5, 0) + 1000;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Starts each test with no windows, the class "Rec" registered anew and an empty record. The
// registration is asserted, so the reset must also have dropped the class of the test before.
class WindowCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wce::resetWindowsForTest();
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = u"Rec";
    ASSERT_NE(RegisterClassW(&wc), 0);
    std::lock_guard<std::mutex> lock(gSeenLock);
    gSeen.clear();
    gNames.clear();
  }
  void TearDown() override { wce::resetWindowsForTest(); }
  // Creates a window on the calling thread and gives it the next name, w0 for the first. The
  // handle is added even when creation fails, so a refused window would use up a name.
  HWND make(const char16_t* title, DWORD style = WS_OVERLAPPED) {
    HWND h = CreateWindowW(u"Rec", title, style, CW_USEDEFAULT, CW_USEDEFAULT, 100, 50, nullptr, nullptr, nullptr, nullptr);
    gNames.push_back(h);
    return h;
  }
  // Returns a copy, so a test can examine it while other threads go on recording.
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> lock(gSeenLock);
    return gSeen;
  }
  void clearSeen() {
    std::lock_guard<std::mutex> lock(gSeenLock);
    gSeen.clear();
  }
};

TEST_F(WindowCoreTest, ClassesWindowsAndTheirLifetime) {
  WNDCLASSW again{};
  again.lpfnWndProc = recordingProc;
  again.lpszClassName = u"Rec";
  EXPECT_EQ(RegisterClassW(&again), 0) << "a class name is registered once";
  EXPECT_EQ(CreateWindowW(u"Nope", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowW(u"Rec", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, reinterpret_cast<void*>(1)), nullptr)
      << "WM_CREATE answering -1 refuses the window";
  // Neither the unknown class nor the refused WM_CREATE may leave a window behind.
  EXPECT_EQ(wce::liveWindowCount(), 0);
  HWND w = make(u"one");
  ASSERT_NE(w, nullptr);
  WCHAR title[8];
  EXPECT_EQ(GetWindowTextW(w, title, 8), 3);
  EXPECT_EQ(std::u16string(title), u"one");
  // A buffer of 3 holds two characters and the terminator, and the terminator is not counted in
  // the result.
  EXPECT_EQ(GetWindowTextW(w, title, 3), 2) << "truncated to the buffer";
  RECT r;
  ASSERT_TRUE(GetClientRect(w, &r));
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 50);
  EXPECT_EQ(UnregisterClassW(u"Rec", nullptr), FALSE) << "a class in use stays";
  SendMessageW(w, WM_CLOSE, 0, 0);  // DefWindowProc destroys it
  EXPECT_FALSE(IsWindow(w));
  auto s = seen();
  // The record also holds the messages of the creation, so the last three entries are compared: 16
  // is WM_CLOSE, 2 is WM_DESTROY and 130 is WM_NCDESTROY.
  std::vector<std::string> tail(s.end() - 3, s.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"w0:16:0", "w0:2:0", "w0:130:0"})) << "close, destroy, final destroy";
  EXPECT_EQ(PostMessageW(w, WM_USER, 0, 0), FALSE) << "a destroyed window takes no messages";
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
}

TEST_F(WindowCoreTest, PostedMessagesKeepTheirOrderAndQuitComesLast) {
  HWND w = make(u"q");
  // The quit is asked for before the three messages are posted, yet GetMessageW must hand them out
  // first and return 0 only when the queue is empty.
  PostQuitMessage(3);
  for (int i = 0; i < 3; ++i) PostMessageW(w, WM_USER + 5, i, 0);
  MSG m;
  std::vector<WPARAM> got;
  while (GetMessageW(&m, nullptr, 0, 0)) got.push_back(m.wParam);
  EXPECT_EQ(got, (std::vector<WPARAM>{0, 1, 2}));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "the quit request is used up";
  PostMessageW(w, WM_USER + 7, 1, 0);
  PostMessageW(w, WM_USER + 8, 2, 0);
  // PM_NOREMOVE leaves the message in the queue, and the filter must not drop the one it skipped:
  // the unfiltered call that follows still gets WM_USER + 7.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 8, WM_USER + 8, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u) << "the range filter picks the later message";
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 7));
}

// Runs a thread with its own window and message loop; the window handle comes back.
struct UiThread {
  std::thread thread;
  HWND hwnd = nullptr;
  DWORD id = 0;
  explicit UiThread(const char16_t* title) {
    // The window has to be created on the new thread, since that thread will own it. The
    // constructor waits for the promise, so hwnd and id are set before a test can use them.
    std::promise<std::pair<HWND, DWORD>> ready;
    auto f = ready.get_future();
    thread = std::thread([&ready, title] {
      HWND h = CreateWindowW(u"Rec", title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      ready.set_value({h, wce::windowThreadId()});
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
      // Covers a loop that ended by a quit while the window still existed; the window is then
      // destroyed on its own thread.
      if (IsWindow(h)) DestroyWindow(h);
    });
    auto [h, tid] = f.get();
    hwnd = h;
    id = tid;
  }
  // WM_CLOSE leads to WM_DESTROY, and the loop ends only if the window's procedure then posts a
  // quit, as quittingProc does. With plain recordingProc the join would wait forever. It must be
  // called before the object goes away, because destroying a joinable std::thread ends the
  // program.
  void quit() {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    thread.join();
  }
};

// Ends the loop of a UiThread once its window is destroyed.
LRESULT quittingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure runs on the thread that owns the window, so the quit reaches that thread's loop
  // and not the one of whoever sent the message.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return recordingProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowCoreTest, SendMessageRunsTheProcedureOnTheOwnerThreadAndWaits) {
  // A class name can be registered once, so "Rec" is removed before it is registered again with
  // quittingProc. This works because no window of the class exists yet.
  UnregisterClassW(u"Rec", nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = quittingProc;
  wc.lpszClassName = u"Rec";
  ASSERT_NE(RegisterClassW(&wc), 0);
  UiThread ui(u"ui");
  gNames.push_back(ui.hwnd);
  EXPECT_EQ(SendMessageW(ui.hwnd, WM_USER, 7, 0), 107);
  EXPECT_EQ(gProcThread.load(), ui.id) << "the procedure ran on the owner thread";
  EXPECT_NE(ui.id, wce::windowThreadId());
  EXPECT_EQ(GetWindowThreadProcessId(ui.hwnd, nullptr), ui.id);
  // The UI thread's procedure sends back to a window of this thread while we wait: no deadlock.
  HWND mine = make(u"mine");
  // The procedure on the UI thread sends WM_USER with 5 back to mine, gets 105 and adds 1000. This
  // thread must therefore answer incoming sends while it waits in its own SendMessageW, or both
  // would wait for each other.
  EXPECT_EQ(SendMessageW(ui.hwnd, WM_USER + 1, 0, reinterpret_cast<LPARAM>(mine)), 1105);
  // Four threads sending at once all get their own answers.
  std::vector<std::future<LRESULT>> answers;
  for (int i = 0; i < 4; ++i) {
    answers.push_back(std::async(std::launch::async, [&, i] {
      LRESULT sum = 0;
      // Each thread sends its own number, so an answer handed to the wrong sender would change a
      // sum. For i = 2 the fifty answers of 102 add up to 5100.
      for (int k = 0; k < 50; ++k) sum += SendMessageW(ui.hwnd, WM_USER, i, 0);
      return sum;
    }));
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(answers[i].get(), 50 * (100 + i));
  ui.quit();
  EXPECT_FALSE(IsWindow(ui.hwnd));
  EXPECT_EQ(SendMessageW(ui.hwnd, WM_USER, 1, 0), 0) << "the thread and its window are gone";
}

TEST_F(WindowCoreTest, AThreadThatEndsReleasesItsSendersAndWindows) {
  std::promise<HWND> made;
  std::promise<void> release;
  std::thread owner([&] {
    HWND h = CreateWindowW(u"Rec", u"short", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    made.set_value(h);
    release.get_future().wait();  // never looks at its queue, then ends
  });
  HWND h = made.get_future().get();
  // Sent from a third thread, because the owner never takes messages and the call cannot return
  // before the owner ends.
  auto pending = std::async(std::launch::async, [h] { return SendMessageW(h, WM_USER, 1, 0); });
  // Gives the sender time to be waiting before the owner is let go; otherwise the send could find
  // the window already gone and the test would miss the case it is about.
  std::this_thread::sleep_for(50ms);
  release.set_value();
  owner.join();
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready) << "the sender is not left waiting";
  // 0 and not 101: the message was never handled, and the waiting sender gets the failure value.
  EXPECT_EQ(pending.get(), 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowCoreTest, TimersTickUntilKilledAndPaintComesOncePerInvalidation) {
  HWND w = make(u"t");
  ASSERT_EQ(SetTimer(w, 0x1234, 20, nullptr), 0x1234u);
  auto start = std::chrono::steady_clock::now();
  MSG m;
  int ticks = 0;
  // The ticks are counted as they are taken from the queue; nothing is dispatched.
  while (ticks < 3 && GetMessageW(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER && m.wParam == 0x1234) ++ticks;
  }
  // Three periods make 60 ms; the bound of 55 allows for a little rounding in the clock.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 55ms) << "three periods of 20 ms";
  EXPECT_TRUE(KillTimer(w, 0x1234));
  EXPECT_FALSE(KillTimer(w, 0x1234));
  // Longer than one period, so a timer still running would have ticked again by the time the queue
  // is emptied.
  std::this_thread::sleep_for(30ms);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(m.message, static_cast<UINT>(WM_TIMER));
  // Two requests before any painting must merge into one WM_PAINT. The loop below neither
  // dispatches the message nor calls BeginPaint, so taking it from the queue must be enough to use
  // up the request.
  InvalidateRect(w, nullptr, TRUE);
  InvalidateRect(w, nullptr, TRUE);
  int paints = 0;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) paints += m.message == WM_PAINT;
  EXPECT_EQ(paints, 1);
}

// Number of WM_TIMER messages with the id in the record, which is then cleared.
int timerTicks(std::vector<std::string> seen, UINT_PTR id) {
  // Works on a copy, so the caller has to clear the record itself. It counts ticks of w0, so the
  // window with the timer must be the first one the test makes.
  int n = 0;
  for (const std::string& s : seen) n += s == "w0:" + std::to_string(WM_TIMER) + ":" + std::to_string(id);
  return n;
}

TEST_F(WindowCoreTest, UnderTheVirtualClockATimerFiresExactlyWhenItsTimeIsPassed) {
  HWND w = make(u"v");
  // Advancing is refused until the virtual clock is switched on.
  EXPECT_FALSE(wce::advanceClock(10)) << "the real clock is not moved by hand";
  wce::useVirtualClock(true);
  DWORD t0 = wce::windowClockMs();
  ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
  // Handles what the creation left in the queue, so that the record begins with the timer.
  wce::pumpUntilIdle();
  clearSeen();
  // Real time passing does not move the virtual clock.
  std::this_thread::sleep_for(120ms);
  EXPECT_EQ(wce::pumpUntilIdle(), 0);
  EXPECT_EQ(wce::windowClockMs(), t0);
  // Each row: how far the clock moves, how many ticks the pump then sees.
  struct Step {
    DWORD advance;
    int ticks;
  } steps[] = {{99, 0}, {1, 1}, {0, 0}, {50, 0}, {50, 1}, {350, 1}, {99, 0}, {1, 1}};
  // The ticks fall at 100, 200, 550 and 650 ms. The jump of 350 passes 300, 400 and 500 but gives
  // one tick, and the next period is counted from there: nothing at 649, one at 650.
  for (const Step& step : steps) {
    ASSERT_TRUE(wce::advanceClock(step.advance));
    wce::pumpUntilIdle();
    EXPECT_EQ(timerTicks(seen(), 7), step.ticks) << "after advancing " << step.advance;
    clearSeen();
  }
  EXPECT_EQ(wce::windowClockMs(), t0 + 650);
  // MSG::time reads the same clock.
  PostMessageW(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.time, t0 + 650);
}

TEST_F(WindowCoreTest, PumpUntilIdleReturnsOnceNothingIsLeftAndLeavesQuit) {
  HWND w = make(u"p");
  wce::useVirtualClock(true);
  SetTimer(w, 1, 10, nullptr);
  // Brings the timer exactly to its first tick; the next is due at 20 ms, which the clock does not
  // reach, so the second pump finds nothing.
  wce::advanceClock(10);
  InvalidateRect(w, nullptr, TRUE);
  PostMessageW(w, WM_USER, 1, 0);
  PostMessageW(w, WM_USER, 2, 0);
  clearSeen();
  // Two posted messages, one paint, one due timer.
  EXPECT_EQ(wce::pumpUntilIdle(), 4);
  EXPECT_EQ(wce::pumpUntilIdle(), 0) << "nothing left: not the paint again, not the timer before its time";
  EXPECT_FALSE(wce::hasQueuedMessages());
  PostMessageW(w, WM_USER, 3, 0);
  PostQuitMessage(5);
  // One message is counted, and the quit is neither counted nor taken. A pump that consumed it
  // would leave the outer loop running.
  EXPECT_EQ(wce::pumpUntilIdle(), 1);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT)) << "the loop above still sees the quit";
  EXPECT_EQ(m.wParam, 5u);
}

TEST_F(WindowCoreTest, AMessageLoopWaitingOnATimerWakesWhenTheVirtualClockPassesIt) {
  // Switched on before the thread starts, so its timer is set against the virtual clock.
  wce::useVirtualClock(true);
  std::promise<HWND> made;
  std::atomic<int> ticks{0};
  std::thread owner([&] {
    HWND h = CreateWindowW(u"Rec", u"o", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A minute on the virtual clock, which the test passes in two calls. If the timer followed
    // real time, the join below would take that long.
    SetTimer(h, 3, 60000, nullptr);
    made.set_value(h);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
      if (m.message == WM_TIMER) {
        // The tick is counted here and not dispatched; the quit then ends the loop after the first
        // one.
        ++ticks;
        PostQuitMessage(0);
      }
    }
  });
  HWND h = made.get_future().get();
  // Real time, which gives the owner a chance to tick wrongly before the count is checked.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ticks.load(), 0);
  wce::advanceClock(59999);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ticks.load(), 0) << "not before its time";
  // Completes the 60000 ms while the owner is blocked in GetMessageW. The advance itself must wake
  // it, as no message is posted.
  wce::advanceClock(1);
  owner.join();
  EXPECT_EQ(ticks.load(), 1);
  // The owner never destroys its window; it goes when the thread ends.
  EXPECT_FALSE(IsWindow(h));
}

// Records nothing, so an empty record shows that it has replaced recordingProc.
LRESULT otherProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WindowCoreTest, WindowLongsAndMetricsOfTheCoreAlone) {
  HWND w = make(u"l", WS_OVERLAPPED | WS_VISIBLE);
  EXPECT_EQ(GetWindowLongW(w, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&recordingProc));
  EXPECT_EQ(SetWindowLongW(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&otherProc)), reinterpret_cast<LONG_PTR>(&recordingProc));
  clearSeen();
  SendMessageW(w, WM_USER, 1, 0);
  EXPECT_TRUE(seen().empty()) << "the new procedure has the messages";
  // SetWindowLongW returns the former value. WS_OVERLAPPED is 0, so the old style is WS_VISIBLE
  // alone, and that bit survives although the new value lacks it.
  EXPECT_EQ(SetWindowLongW(w, GWL_STYLE, 0x00200000), static_cast<LONG_PTR>(WS_VISIBLE));
  EXPECT_EQ(GetWindowLongW(w, GWL_STYLE), static_cast<LONG_PTR>(0x00200000 | WS_VISIBLE)) << "visibility stays";
  EXPECT_EQ(SetWindowLongW(w, GWL_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongW(w, GWL_USERDATA), 42);
  // Without the GUI layer nothing keeps control ids.
  EXPECT_EQ(GetWindowLongW(w, GWL_ID), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), wce::screenWidth());
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 13);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 26);
  EXPECT_EQ(GetSystemMetrics(999), 0);
  RECT r{};
  ASSERT_TRUE(GetClientRect(w, &r));
  EXPECT_EQ(r.right, 100) << "no scroll bar without the GUI layer";
}

// Collects enumerated windows into a vector; stops at the window in gStopAt.
HWND gStopAt = nullptr;
BOOL collect(HWND hwnd, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  // The window is stored before the check, so the one that stops the walk is still in the result.
  // With gStopAt null the walk runs to its end.
  return hwnd != gStopAt;
}

TEST_F(WindowCoreTest, ChildWindowsAreEnumeratedParentsFirstInCreationOrder) {
  HWND top = make(u"top");
  auto child = [&](HWND parent) {
    return CreateWindowW(u"Rec", u"", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
  };
  // The grandchildren are created between the children, so the order of creation alone would give
  // a, b, a1, c, b1. The walk must instead visit a window's children before its next sibling,
  // while childWindows lists direct children only.
  HWND a = child(top), b = child(top), a1 = child(a), c = child(top), b1 = child(b);
  std::vector<HWND> got;
  gStopAt = nullptr;
  EXPECT_TRUE(EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got, (std::vector<HWND>{a, a1, b, b1, c}));
  EXPECT_EQ(wce::childWindows(top), (std::vector<HWND>{a, b, c}));
  got.clear();
  gStopAt = b;
  EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got, (std::vector<HWND>{a, a1, b})) << "the walk stops where proc says";
  // Takes b1 with it, so both are missing from the next walk.
  DestroyWindow(b);
  got.clear();
  gStopAt = nullptr;
  EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got, (std::vector<HWND>{a, a1, c}));
  EXPECT_FALSE(EnumChildWindows(nullptr, collect, 0));
  EXPECT_FALSE(EnumChildWindows(top, nullptr, 0));
}

TEST_F(WindowCoreTest, ActivationAndFocusMoveBetweenWindows) {
  HWND a = make(u"a", WS_VISIBLE);
  EXPECT_EQ(GetForegroundWindow(), a) << "showing a top-level window activates it";
  EXPECT_EQ(GetFocus(), a);
  // Created without WS_VISIBLE, so it does not take the activation and a stays in front until the
  // call below.
  HWND b = make(u"b");
  clearSeen();
  ASSERT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(b) | 1)))
      << "the form with the low bit set is accepted";
  EXPECT_EQ(GetForegroundWindow(), b);
  // 6 is WM_ACTIVATE, with 0 for leaving and 1 for coming, 8 is WM_KILLFOCUS and 7 is WM_SETFOCUS.
  // The focus entries end in 0 because recordingProc hides the handle.
  EXPECT_EQ(seen(), (std::vector<std::string>{"w0:6:0", "w1:6:1", "w0:8:0", "w1:7:0"}))
      << "deactivate a, activate b, focus moves";
  clearSeen();
  wce::injectActivation(false);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  wce::injectActivation(true);
  EXPECT_EQ(GetForegroundWindow(), b);
  // Losing and regaining the screen sends b its activation messages but no focus messages.
  EXPECT_EQ(seen(), (std::vector<std::string>{"w1:6:0", "w1:6:1"}));
}

TEST_F(WindowCoreTest, KeysGoToTheFocusWindowAndSetTheKeyState) {
  HWND a = make(u"a", WS_VISIBLE);
  // An injected key changes the asynchronous state at once, while GetKeyState changes when the
  // message is taken from the queue.
  wce::injectKey(VK_SHIFT, true);
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "not yet taken from the queue";
  // The character given with the key must arrive as WM_CHAR right after its WM_KEYDOWN; the loop
  // below does not call TranslateMessage.
  wce::injectKey('3', true, u'#');
  wce::injectKey('3', false);
  wce::injectKey(VK_SHIFT, false);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  MSG m;
  std::vector<std::pair<UINT, WPARAM>> got;
  std::vector<bool> shiftWhileTaking;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The range covers WM_KEYDOWN, WM_KEYUP and WM_CHAR, so a paint request of the visible window
    // is not counted.
    if (m.message >= WM_KEYDOWN && m.message <= WM_CHAR) {
      got.push_back({m.message, m.wParam});
      shiftWhileTaking.push_back((GetKeyState(VK_SHIFT) & 0x8000) != 0);
    }
    EXPECT_EQ(m.hwnd, a);
  }
  // Shift reads as down from its own key-down message up to the release of '3', and as up once its
  // key-up is taken, although it was released before the loop began.
  EXPECT_EQ(shiftWhileTaking, (std::vector<bool>{true, true, true, true, false}))
      << "the key state follows the messages as they are taken";
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, '3'}, {WM_CHAR, '#'}, {WM_KEYUP, '3'}, {WM_KEYUP, VK_SHIFT}};
  EXPECT_EQ(got, expected);
}

}  // namespace
