// The main window on its UI thread, driven through the headless screen: the event words and
// hook calls of keys, characters, pointer, timer, orientation, activation, storage cards,
// platform requests and private messages, then the close paths.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wce/screen.h"
#include "wince_utils.h"
#include "zelk_events.h"
#include "zelk_eventword.h"
#include "zelk_mainwnd.h"
#include "zelk_vmport.h"

namespace {

using namespace std::chrono_literals;
namespace ew = eventword;

// Setting the variable in a namespace-scope initialiser picks the headless screen before the suite
// starts the UI. One main window then serves the whole suite: tests inject input or send messages
// and read the results from two shared records, the event ring in gRing and the hook log in gSeen.
// The suite setup installs port, queue and hooks before it starts the UI thread, and the per-test
// setup empties both records. Since handling happens on another thread, words() posts a marker and
// reads up to it before a test compares anything. The closing test shuts the UI down, so it has to
// come last.
const int kHeadless = setenv("ZELK_SCREEN", "headless", 1);

// What the hooks and the VM port saw.
struct Seen {
  // Guards vmStates and calls, which the hooks fill while the test thread reads or clears them.
  // The two counters are atomic and need no lock.
  std::mutex lock;
  std::vector<int32_t> vmStates;
  std::vector<std::string> calls;
  std::atomic<int> wakes{0};
  std::atomic<int> shutdowns{0};
  // This flag and the two members below steer what the hooks answer. The per-test setup does not
  // reset them, so a test that changes one puts it back before it ends.
  bool tckMode = false;
  bool localized = false;
  // Number of the message the media hook shall claim; 0 claims none.
  int consumeMessage = 0;
  void call(const std::string& c) {
    std::lock_guard<std::mutex> l(lock);
    calls.push_back(c);
  }
};
Seen gSeen;

// ASCII form of a UTF-16 string for the records.
std::string ascii(LPCWSTR s) {
  std::string out;
  // A null pointer gives an empty string. A unit of 128 or above becomes a question mark, so two
  // different non-ASCII texts can look alike in the records.
  for (; s && *s; ++s) out += *s < 128 ? static_cast<char>(*s) : '?';
  return out;
}

// The view holds pointers into this object, so it must stay at one address for as long as the
// queue is registered; gRing is global for that reason.
struct Ring {
  int32_t ring[kEventRingSize] = {};
  int32_t write = 0, read = 0;
  uint8_t signalled = 0;
  uint32_t pending = 0;
  NativeEventQueueView view() { return {ring, &write, &read, &signalled, &pending}; }
};
Ring gRing;
NativeEventQueueView gView;

// Builds a fresh table on each call. The lambdas capture nothing and reach the test only through
// gSeen.
MainWindowHooks hooks() {
  MainWindowHooks h{};
  h.requestVmState = [](int32_t state, int32_t, int32_t*) -> int32_t {
    std::lock_guard<std::mutex> l(gSeen.lock);
    gSeen.vmStates.push_back(state);
    return 0;
  };
  h.hasProperty = [](const char* key) { return gSeen.tckMode && std::string(key) == "TCKRunnerMIDP.URL"; };
  h.localizedText = [](int group, int number, WCHAR* buffer, int capacity) {
    // The caption word is six units plus the terminator, seven in all, so a capacity of 8 leaves
    // one to spare. Another group or number, or a smaller buffer, gets false, and the buffer is
    // left untouched.
    if (!gSeen.localized || group != 4 || number != 65 || capacity < 8) return false;
    std::u16string t = u"\u00D6ffnen";
    std::copy(t.begin(), t.end(), buffer);
    buffer[t.size()] = 0;
    return true;
  };
  h.makeCall = [](LPCWSTR n) { gSeen.call("call " + ascii(n)); };
  h.launchBrowser = [](LPCWSTR u) { gSeen.call("browser " + ascii(u)); };
  h.launchHelp = [](LPCWSTR p, LPCWSTR u) { gSeen.call("help " + ascii(p) + " " + ascii(u)); };
  // The second path is not recorded, only compared: when the two agree the entry ends after the
  // first one, as in "root 0 \Storage Card", otherwise " differs" follows and the comparison in
  // the test fails.
  h.rootChanged = [](int removed, LPCWSTR a, LPCWSTR b) {
    gSeen.call("root " + std::to_string(removed) + " " + ascii(a) + (ascii(a) == ascii(b) ? "" : " differs"));
  };
  h.socketEvent = [](WPARAM s, LPARAM bits) { gSeen.call("socket " + std::to_string(s) + " " + std::to_string(bits)); };
  h.mediaWaveMessage = [](UINT m, WPARAM, LPARAM) { gSeen.call("wave " + std::to_string(m)); };
  // Returning 1 claims the message and makes 77, a value picked to be recognisable, the result of
  // SendMessageW. Returning 0 lets the window handle the message as usual.
  h.mediaPreTranslate = [](HWND, UINT m, WPARAM, LPARAM, void (*)(int32_t), LRESULT* result) {
    if (gSeen.consumeMessage == 0 || static_cast<int>(m) != gSeen.consumeMessage) return 0;
    *result = 77;
    return 1;
  };
  // This path and the language below are the two inputs of the help address: the directory comes
  // from here, the four hex digits 0407 from the language.
  h.modulePath = []() -> const WCHAR* { return u"\\Program Files\\Zelk\\zelk.exe"; };
  h.uiLanguage = []() -> LANGID { return 0x0407; };
  return h;
}

class MainWindowTest : public ::testing::Test {
 protected:
  // The order matters: the window's thread may use the port, the queue and the hooks as soon as it
  // runs, so all three are registered before OPL_ui_start.
  static void SetUpTestSuite() {
    ZelkVmPort port{};
    port.requestShutdown = [] { ++gSeen.shutdowns; };
    port.wakeVm = [] { ++gSeen.wakes; };
    Zelk_setVmPort(&port);
    gView = gRing.view();
    OPL_os_registerEventQueue(&gView);
    MainWindowHooks h = hooks();
    OPL_ui_setHooks(&h);
    ASSERT_EQ(OPL_ui_start(), 0);
  }
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so nothing is injected into
    // a window that is gone.
    ASSERT_TRUE(IsWindow(main())) << "the UI thread owns a main window";
    // An answer of -1 means the ring is empty. Words left by an earlier test would otherwise
    // appear at the front of this one's.
    while (Zelk_nextEventWord(&gView) != -1) {
    }
    // The wake and shutdown counters keep running across tests, which is why tests compare wakes
    // with a value they saved beforehand.
    std::lock_guard<std::mutex> l(gSeen.lock);
    gSeen.calls.clear();
    gSeen.vmStates.clear();
  }
  static HWND main() { return OPL_ui_globals().mainWindow; }

  // Event words up to a marker word that follows everything posted before it.
  static std::vector<int32_t> words() {
    // Posted messages are taken in order, so when this one comes back as kPrivateNotify, the
    // messages posted before it have been handled and their words are already in the ring.
    PostMessageW(main(), kNotifyMessage, 0, 0);
    std::vector<int32_t> out;
    // The limit turns a stuck UI thread into a test failure instead of a hang; the words read so
    // far are still returned.
    auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
      int32_t w = Zelk_nextEventWord(&gView);
      if (w == ew::kPrivateNotify) return out;
      if (w == -1) std::this_thread::sleep_for(1ms);
      else out.push_back(w);
    }
    ADD_FAILURE() << "the marker never came";
    return out;
  }
  // The words read on the way to the marker are thrown away. A test that checks both records must
  // call words() first and calls() second, as the Help key check does.
  static std::vector<std::string> calls() {
    words();  // the UI thread has handled everything before
    std::lock_guard<std::mutex> l(gSeen.lock);
    return gSeen.calls;
  }
  // The character goes with the press alone, and the release carries none. With the default of 0
  // the injection stands for a bare key.
  static void key(int vk, char16_t ch = 0) {
    wce::injectKey(vk, true, ch);
    wce::injectKey(vk, false);
  }
};

TEST_F(MainWindowTest, TheWindowHasItsTitleAndSize) {
  WCHAR title[64];
  GetWindowTextW(main(), title, 64);
  EXPECT_EQ(std::u16string(title), u"Halvoran Zelk MIDP 2.0");
  RECT r;
  GetClientRect(main(), &r);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  // Two bars of 26 make the 52. A screen of 240 by 320 would leave 268 rows, with the last pixel
  // at 239, 267.
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN) - 52) << "a screen up to 320 wide has bars of 26";
  EXPECT_EQ(wce::headless::shownTitles(), std::vector<std::u16string>{u"Halvoran Zelk MIDP 2.0"});
  EXPECT_EQ(GetForegroundWindow(), main());
}

// Words carry negative codes for the navigation keys and the plain character for digits and signs,
// so Up arrives as -1 and the digit 5 as '5'.
TEST_F(MainWindowTest, KeysBecomeKeyWords) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // pressed and released in turn; negative: held down around the rest
    std::vector<int32_t> expected;
  } cases[] = {
      {"up", {VK_UP}, {ew::keyPressed(-1), ew::keyReleased(-1)}},
      {"down left right", {VK_DOWN, VK_LEFT, VK_RIGHT},
       {ew::keyPressed(-2), ew::keyReleased(-2), ew::keyPressed(-3), ew::keyReleased(-3), ew::keyPressed(-4),
        ew::keyReleased(-4)}},
      {"digit", {'5'}, {ew::keyPressed('5'), ew::keyReleased('5')}},
      {"shift 3 is #", {-VK_SHIFT, '3'}, {ew::keyPressed('#'), ew::keyReleased('#')}},
      {"shift 8 is *", {-VK_SHIFT, '8'}, {ew::keyPressed('*'), ew::keyReleased('*')}},
      {"shift 5 is nothing", {-VK_SHIFT, '5'}, {}},
      {"F8 F9", {VK_F8, VK_F9}, {ew::keyPressed('*'), ew::keyReleased('*'), ew::keyPressed('#'), ew::keyReleased('#')}},
      {"F3 F4", {VK_F3, VK_F4}, {ew::keyPressed(-10), ew::keyReleased(-10), ew::keyPressed(-11), ew::keyReleased(-11)}},
      {"soft keys, back and escape post nothing", {VK_F1, VK_F2, VK_BACK, VK_ESCAPE}, {}},
      {"unknown keys post nothing", {'A', VK_SPACE, VK_TAB}, {}},
      {"return alone", {VK_RETURN}, {ew::keyPressed(-5), ew::keyReleased(-5)}},
  };
  for (const Case& c : cases) {
    // A negative entry is only pressed here and is released in the second loop, so it has to stand
    // before the keys it modifies. {-VK_SHIFT, '3'} runs as shift down, 3 down, 3 up, shift up,
    // and yields the pair for '#'; shift adds no word of its own.
    for (int k : c.keys) {
      if (k < 0) wce::injectKey(-k, true);
      else key(k);
    }
    for (int k : c.keys) {
      if (k < 0) wce::injectKey(-k, false);
    }
    EXPECT_EQ(words(), c.expected) << c.name;
  }
}

TEST_F(MainWindowTest, TheActionKeyGivesOnePairAndSwallowsTheReturnAfterIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> sequence;
  } cases[] = {
      {"return inside the action key", {{VK_ACTION, true}, {VK_RETURN, true}, {VK_RETURN, false}, {VK_ACTION, false}}},
      {"return after the action key", {{VK_ACTION, true}, {VK_ACTION, false}, {VK_RETURN, true}, {VK_RETURN, false}}},
  };
  for (const Case& c : cases) {
    // Presses and releases are injected one by one because the first case nests Return inside the
    // action key, which key() cannot express.
    for (auto [vk, down] : c.sequence) wce::injectKey(vk, down);
    EXPECT_EQ(words(), (std::vector<int32_t>{ew::keyPressed(-5), ew::keyReleased(-5)})) << c.name;
  }
  // Each case above left one Return swallowed. A Return with no action key before it must give its
  // own pair again, or the key would stay dead after the first use.
  key(VK_RETURN);
  EXPECT_EQ(words(), (std::vector<int32_t>{ew::keyPressed(-5), ew::keyReleased(-5)})) << "the flag was cleared";
}

TEST_F(MainWindowTest, CharactersBecomeCharacterWords) {
  // Five characters go in and three words come out: carriage return and escape are dropped, and
  // backspace changes to -8 while 'a' and 0xe9 keep their codes.
  for (char16_t c : {u'a', u'\r', u'\x1b', u'\b', u'\u00e9'}) wce::injectChar(c);
  EXPECT_EQ(words(), (std::vector<int32_t>{ew::character('a'), ew::character(-8), ew::character(0xe9)}))
      << "control characters dropped, backspace as -8";
}

// The first argument of the expected words tells the kind: 1 for the press, 0 for a move, 2 for
// the release. The second release at 239, 267 adds nothing because the first one already ended the
// press.
TEST_F(MainWindowTest, PointerWordsComeOnlyBetweenPressAndRelease) {
  wce::injectPointer(wce::Pointer::kMove, 3, 4);
  wce::injectPointer(wce::Pointer::kUp, 3, 4);
  EXPECT_EQ(words(), std::vector<int32_t>{}) << "no press: nothing";
  wce::injectPointer(wce::Pointer::kDown, 10, 20);
  wce::injectPointer(wce::Pointer::kMove, 15, 25);
  wce::injectPointer(wce::Pointer::kUp, 239, 267);
  wce::injectPointer(wce::Pointer::kUp, 239, 267);
  EXPECT_EQ(words(), (std::vector<int32_t>{ew::pointer(1, 10, 20), ew::pointer(0, 15, 25), ew::pointer(2, 239, 267)}));
}

// The rotation index sits above the low twelve bits of the word, over a constant 0x69: 90 degrees
// is index 1 and gives 0x1069, 270 degrees is index 3 and gives 0x3069.
TEST_F(MainWindowTest, OrientationChangesAndTheNatives) {
  struct Case {
    int degrees;
    int32_t word;
  } cases[] = {{90, 0x1069}, {180, 0x2069}, {270, 0x3069}, {0, 0x69}};
  for (const Case& c : cases) {
    ASSERT_EQ(OPL_os_setDisplayOrientation(c.degrees), 1);
    EXPECT_EQ(OPL_os_getDisplayOrientation(), c.degrees);
    EXPECT_EQ(words(), std::vector<int32_t>{c.word}) << c.degrees;
  }
  EXPECT_EQ(OPL_os_setDisplayOrientation(45), 0);
  OPL_os_setDisplayOrientation(270);
  // Takes the word of the change to 270 out of the ring, so that the comparison further down sees
  // only what the post calls produce.
  words();
  uint8_t object[16] = {};
  EXPECT_EQ(OPL_ui_getOrientation(object), 270);
  int32_t field;
  // The field is four bytes at offset 12 of the raw object; copying it out avoids reading a byte
  // array through an int pointer. For 270 degrees the call returns the degrees while the field
  // holds index 3.
  std::memcpy(&field, object + 12, 4);
  EXPECT_EQ(field, 3) << "the rotation index lands in the first field";
  OPL_os_setDisplayOrientation(0);
  words();
  // This call takes the index from 0 to 3, not degrees. The values 4 and -1 are refused, and the
  // single word 0x2069 below shows that they posted nothing.
  EXPECT_EQ(OPL_ui_postOrientationEvent(2), 1);
  EXPECT_EQ(OPL_ui_postOrientationEvent(4), 0);
  EXPECT_EQ(OPL_ui_postOrientationEvent(-1), 0);
  EXPECT_EQ(words(), std::vector<int32_t>{0x2069});
  EXPECT_EQ(OPL_ui_selectRotation(3), 3);
}

TEST_F(MainWindowTest, TheUiTimerPostsOnceAndKeepsTheEarlierDeadline) {
  // The arguments are the current time and the due time on the caller's own clock, so invented
  // numbers work: 1000 and 1030 mean 30 ms from now. The deadline is kept as the absolute 1030,
  // and 0 stands for no timer pending.
  OPL_ui_scheduleTimer(1000, 1030);
  OPL_ui_scheduleTimer(1000, 5000);  // later: ignored
  EXPECT_EQ(OPL_ui_timerDeadline(), 1030);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(words(), std::vector<int32_t>{ew::kUiTimerExpired});
  EXPECT_EQ(OPL_ui_timerDeadline(), 0);
  OPL_ui_scheduleTimer(5000, 4000);  // already due: at once, not a day later
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(words(), std::vector<int32_t>{ew::kUiTimerExpired});
}

#if ZELK_TEST_FACILITIES
// The VM thread schedules while the UI thread is ending a fired timer: the new deadline must
// survive the firing timer's clear, or a later deadline would replace its timer and the wake-up
// would come late.
namespace timerrace {
// Guards both flags, which the thread running the hook and the scheduling thread pass to each
// other.
std::mutex lock;
std::condition_variable changed;
bool firing = false, scheduled = false;
// Holds the firing timer at the critical moment. The wait releases the mutex so the other thread
// can go on, and it is bounded because that thread's schedule may itself be blocked until this
// hook returns; waiting without a limit could then hang both.
void hook() {
  std::unique_lock<std::mutex> l(lock);
  firing = true;
  changed.notify_all();
  // The other thread's schedule either finishes meanwhile (no lock between them) or waits.
  changed.wait_for(l, 200ms, [] { return scheduled; });
}
}  // namespace timerrace

TEST_F(MainWindowTest, AScheduleWhileTheTimerFiresKeepsItsDeadline) {
  using namespace timerrace;
  firing = scheduled = false;
  // Set before the timer is scheduled, since a timer of 10 ms could otherwise fire without the
  // hook and the overlap would not happen.
  OPL_ui_setTimerFiringHook(hook);
  OPL_ui_scheduleTimer(1000, 1010);
  std::thread vm([] {
    {
      // The inner scope gives the mutex back before the schedule call. Keeping it would stop the
      // hook from leaving its wait, and if the schedule in turn waited for the hook, neither would
      // move.
      std::unique_lock<std::mutex> l(lock);
      changed.wait_for(l, 5s, [] { return firing; });
    }
    OPL_ui_scheduleTimer(2000, 2300);  // the next task, due in 300 ms
    std::lock_guard<std::mutex> l(lock);
    scheduled = true;
    changed.notify_all();
  });
  vm.join();
  OPL_ui_setTimerFiringHook(nullptr);
  EXPECT_TRUE(firing) << "the first timer fired";
  EXPECT_EQ(words(), std::vector<int32_t>{ew::kUiTimerExpired});
  EXPECT_EQ(OPL_ui_timerDeadline(), 2300) << "the deadline set while the timer fired is pending";
  // Tells a surviving deadline from a lost one. With 2300 still pending, 9000 is ignored and the
  // word comes within the 600 ms below; had it been cleared, this call would start a timer of 7000
  // ms and no word would arrive in time.
  OPL_ui_scheduleTimer(2000, 9000);  // later than the pending one: ignored
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(words(), std::vector<int32_t>{ew::kUiTimerExpired}) << "the 300 ms timer was not replaced";
  EXPECT_EQ(OPL_ui_timerDeadline(), 0);
}
#endif

// In the second message the top twelve bits of 0xFFF00001 are lost and the word equals the one for
// 1, while 0x12345 passes whole. So the parameter has room for 17 bits but not for the top twelve.
TEST_F(MainWindowTest, PrivateMessagesAndWaveAndSocketNotifications) {
  PostMessageW(main(), kTaskMessage, 2, 0x12345);
  PostMessageW(main(), kTaskMessage, 1, 0xFFF00001);
  EXPECT_EQ(words(), (std::vector<int32_t>{ew::privateTaskMessage(2, 0x12345), ew::privateTaskMessage(1, 1)}));
  int wakes = gSeen.wakes;
  for (UINT m : {0x3BBu, 0x3BCu, 0x3BDu}) PostMessageW(main(), m, 0, 0);
  PostMessageW(main(), kSocketMessage, 9, 0x10);
  EXPECT_EQ(calls(), (std::vector<std::string>{"wave 955", "wave 956", "wave 957", "socket 9 16"}));
  EXPECT_GT(gSeen.wakes, wakes) << "a socket notification wakes the VM";
  gSeen.consumeMessage = kTaskMessage;
  // SendMessageW waits for the result, so the 77 from the hook can be compared directly. The empty
  // word list below shows that a claimed message posts nothing to Java.
  EXPECT_EQ(SendMessageW(main(), kTaskMessage, 1, 1), 77) << "the media layer took it";
  gSeen.consumeMessage = 0;
  EXPECT_EQ(words(), std::vector<int32_t>{});
}

// The paused state is read straight after each injection without a marker, so the test relies on
// the activation being handled by the time the call returns.
TEST_F(MainWindowTest, ActivationPausesAndResumesJava) {
  wce::injectActivation(false);
  EXPECT_EQ(OPL_os_isPaused(), 1);
  wce::injectActivation(true);
  EXPECT_EQ(OPL_os_isPaused(), 0);
  {
    std::lock_guard<std::mutex> l(gSeen.lock);
    EXPECT_EQ(gSeen.vmStates, (std::vector<int32_t>{1, 3}));
    // Drops the pause request 1 and the resume request 3, so that the final check can demand an
    // empty list for the two modes that keep running.
    gSeen.vmStates.clear();
  }
  gSeen.tckMode = true;
  wce::injectActivation(false);
  EXPECT_EQ(OPL_os_isPaused(), 0) << "the test runner keeps running";
  wce::injectActivation(true);
  gSeen.tckMode = false;
  OPL_ui_globals().backgroundRun = true;
  wce::injectActivation(false);
  EXPECT_EQ(OPL_os_isPaused(), 0) << "background run keeps running";
  wce::injectActivation(true);
  OPL_ui_globals().backgroundRun = false;
  std::lock_guard<std::mutex> l(gSeen.lock);
  EXPECT_TRUE(gSeen.vmStates.empty());
}

// The exemption lasts for one deactivation: the first after the call leaves Java running, the
// second pauses it. The hook receives the number without its scheme, "+123" from "tel:+123".
TEST_F(MainWindowTest, APhoneCallDoesNotPauseJavaButTheNextDeactivationDoes) {
  ASSERT_EQ(OPL_ui_postPlatformRequest(u"tel:+123"), 1);
  EXPECT_EQ(calls(), std::vector<std::string>{"call +123"});
  wce::injectActivation(false);  // the dialer takes the screen
  EXPECT_EQ(OPL_os_isPaused(), 0);
  wce::injectActivation(true);
  wce::injectActivation(false);
  EXPECT_EQ(OPL_os_isPaused(), 1);
  wce::injectActivation(true);
  EXPECT_EQ(OPL_ui_postPlatformRequest(u"mailto:x"), 0) << "other schemes are refused";
}

TEST_F(MainWindowTest, TheBrowserOpensUnlessTheUserSaysNo) {
  // The answer has to be queued before the request, because the box takes it when it opens and no
  // user is there to press a button.
  wce::queueMessageBoxAnswer(IDNO);
  OPL_ui_postPlatformRequest(u"http://a.example/");
  EXPECT_EQ(calls(), std::vector<std::string>{});
  wce::MessageBoxRecord box;
  ASSERT_TRUE(wce::lastMessageBox(&box));
  EXPECT_EQ(box.caption, u"Open URL ?");
  EXPECT_EQ(box.text, u"http://a.example/");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST));
  wce::queueMessageBoxAnswer(IDYES);
  // Only the first word of the caption is looked up; " URL ?" is added in both languages.
  gSeen.localized = true;
  OPL_ui_postPlatformRequest(u"https://b.example/");
  EXPECT_EQ(calls(), std::vector<std::string>{"browser https://b.example/"});
  wce::lastMessageBox(&box);
  EXPECT_EQ(box.caption, u"\u00D6ffnen URL ?") << "the localized caption";
  gSeen.localized = false;
  // If the launch left a one-time exemption from pausing, as a phone call does, this pair uses it
  // up before the next test.
  wce::injectActivation(false);
  wce::injectActivation(true);
}

TEST_F(MainWindowTest, StorageCardsReachTheFileRoots) {
  int wakes = gSeen.wakes;
  wce::injectStorageCard(true, u"\\Storage Card");
  wce::injectStorageCard(false, u"\\Storage Card");
  EXPECT_EQ(calls(), (std::vector<std::string>{"root 0 \\Storage Card", "root 1 \\Storage Card"}));
  // At least one wake for the insertion and one for the removal; a lower bound, as other work may
  // wake the VM too.
  EXPECT_GE(gSeen.wakes, wakes + 2);
}

// The address joins the executable's directory, the fixed name Zelk-help, the language as four hex
// digits and .htm, so language 0x0407 leads to Zelk-help.0407.htm.
TEST_F(MainWindowTest, HelpOpensThePageBesideTheExecutable) {
  SendMessageW(main(), WM_HELP, 0, 0);
  EXPECT_EQ(calls(), std::vector<std::string>{"help peghelp.exe file://\\Program Files\\Zelk\\Zelk-help.0407.htm"});
  // The Help key does the same, and gives Java no key words.
  {
    std::lock_guard<std::mutex> l(gSeen.lock);
    gSeen.calls.clear();
  }
  key(VK_HELP);
  EXPECT_EQ(words(), std::vector<int32_t>{});
  EXPECT_EQ(calls(), std::vector<std::string>{"help peghelp.exe file://\\Program Files\\Zelk\\Zelk-help.0407.htm"});
}

TEST_F(MainWindowTest, TheInstallHandOverIsTakenByTagAndLength) {
  static std::vector<std::string> got;
  MainWindowHooks h = hooks();
  h.postInstallRequest = [](const char* url) { got.push_back(url); };
  OPL_ui_setHooks(&h);
  const char text[] = "wsp://host/app.jadXXXX";
  COPYDATASTRUCT wsp{0x8002, 18, const_cast<char*>(text)};
  COPYDATASTRUCT other{0x8001, 18, const_cast<char*>(text)};
  COPYDATASTRUCT file{0x8002, 24, const_cast<char*>("file:///Storage/a.jad!!")};
  EXPECT_EQ(OPL_ui_receiveInstallHandOver(&wsp), 1);
  EXPECT_EQ(OPL_ui_receiveInstallHandOver(&other), 0);
  EXPECT_EQ(OPL_ui_receiveInstallHandOver(&file), 1);
  EXPECT_EQ(OPL_ui_receiveInstallHandOver(nullptr), 0);
  EXPECT_EQ(got, (std::vector<std::string>{"http://host/app.jad", "file:///Storage/a.jad!!"}));
  // Puts the common table back, so that later tests run without the extra hook that writes to got.
  OPL_ui_setHooks(nullptr);
  h = hooks();
  OPL_ui_setHooks(&h);
}

// Runs last: the window is created once per process.
TEST_F(MainWindowTest, ZZClosingTheWindowRequestsTheOrderlyEnd) {
  // The user's close asks the VM for the end and leaves the window (and the UI thread) to the
  // end of the VM loop, so that the MIDlets' destroyApp still has a screen.
  wce::injectClose();
  auto until = std::chrono::steady_clock::now() + 5s;
  while (gSeen.shutdowns == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(gSeen.shutdowns, 1);
  words();  // everything before the marker is handled
  EXPECT_TRUE(IsWindow(main())) << "the close does not destroy the window";
  // The closing flag belongs to the UI's own end, so a close by the user must leave it unset.
  EXPECT_FALSE(OPL_ui_globals().closing);
  wce::injectClose();
  words();
  EXPECT_EQ(gSeen.shutdowns, 2) << "every close asks again (the VM keeps the first deadline)";
  EXPECT_TRUE(IsWindow(main()));
  EXPECT_EQ(Zelk_nextEventWord(&gView), -1) << "-1 is never queued";
  auto start = std::chrono::steady_clock::now();
  OPL_ui_shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_FALSE(IsWindow(main())) << "the UI's own end destroys the window";
  EXPECT_EQ(gSeen.shutdowns, 2) << "the UI's end asks for nothing more";
}

}  // namespace
