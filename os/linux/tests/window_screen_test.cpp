// The headless screen: surfaces read back as pixels, display orientation, storage-card
// notifications, the message box and input scripts.
#include <gtest/gtest.h>
#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "wce/screen.h"
#include "wce/window.h"

namespace {

const int kHeadless = setenv("ZELK_SCREEN", "headless", 1);

int gSizes = 0;  // WM_SIZE messages handled

LRESULT plainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) ++gSizes;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wce::resetWindowsForTest();
    WNDCLASSW wc{};
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = u"Plain";
    ASSERT_NE(RegisterClassW(&wc), 0);
  }
  void TearDown() override {
    wce::injectOrientation(0);
    wce::resetWindowsForTest();
  }
  // Takes every waiting message of this thread.
  std::vector<MSG> drain() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message != WM_PAINT) out.push_back(m);
    }
    return out;
  }
};

TEST_F(ScreenTest, APresentedSurfaceIsReadBackAsPixels) {
  EXPECT_STREQ(wce::screen().name(), "headless");
  HWND w = CreateWindowW(u"Plain", u"pix", WS_VISIBLE, 10, 20, 30, 40, nullptr, nullptr, nullptr, nullptr);
  wce::Surface s = wce::windowSurface(w);
  ASSERT_NE(s.pixels, nullptr);
  ASSERT_EQ(s.width, 30);
  ASSERT_EQ(s.height, 40);
  s.pixels[5 * s.stride + 3] = 0xF800;
  s.pixels[0] = 0x07E0;
  RECT part{0, 0, 4, 4};
  wce::presentWindow(w, &part);
  EXPECT_EQ(wce::headless::pixel(10, 20), 0x07E0) << "window origin";
  EXPECT_EQ(wce::headless::pixel(13, 25), 0) << "outside the presented part";
  wce::presentWindow(w, nullptr);
  EXPECT_EQ(wce::headless::pixel(13, 25), 0xF800);
  EXPECT_EQ(wce::headless::pixel(-1, 5), 0) << "off screen";
  EXPECT_EQ(wce::headless::shownTitles(), std::vector<std::u16string>{u"pix"});
}

// A fresh folder of this process under the temporary folder, removed with its one file when
// the holder goes: the host, sanitizer and device builds of these tests run side by side.
class ShotFolder {
 public:
  ShotFolder() {
    std::string pattern = ::testing::TempDir() + "zelk_shot_XXXXXX";
    folder_ = mkdtemp(&pattern[0]) ? pattern : std::string();
  }
  ~ShotFolder() {
    if (folder_.empty()) return;
    std::remove(file().c_str());
    rmdir(folder_.c_str());
  }
  ShotFolder(const ShotFolder&) = delete;
  ShotFolder& operator=(const ShotFolder&) = delete;
  bool ok() const { return !folder_.empty(); }
  // The screenshot's path inside the folder.
  std::string file() const { return folder_ + "/screen.ppm"; }

 private:
  std::string folder_;
};

// Fills a window's whole surface with one colour and presents it.
void paintAll(HWND w, uint16_t colour) {
  wce::Surface s = wce::windowSurface(w);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) s.pixels[y * s.stride + x] = colour;
  }
  wce::presentWindow(w, nullptr);
}

TEST_F(ScreenTest, WindowsInFrontStayOnTopOfLaterPaintsBehindThem) {
  const uint16_t back = 0x001F, front = 0xF800, third = 0x07E0;
  HWND a = CreateWindowW(u"Plain", u"back", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  paintAll(a, back);
  // A window that appears later comes out on top, like a popup over a form.
  HWND b = CreateWindowW(u"Plain", u"front", WS_VISIBLE, 20, 20, 40, 40, nullptr, nullptr, nullptr, nullptr);
  paintAll(b, front);
  paintAll(a, back);  // the window behind repaints after the one in front
  EXPECT_EQ(wce::headless::pixel(30, 30), front) << "a paint behind must not cover the window in front";
  EXPECT_EQ(wce::headless::pixel(10, 10), back);
  EXPECT_EQ(wce::headless::shownTitles(), (std::vector<std::u16string>{u"front", u"back"}));

  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(wce::headless::pixel(30, 30), back) << "what a hidden window covered shows the window behind";
  ShowWindow(b, SW_SHOW);
  EXPECT_EQ(wce::headless::pixel(30, 30), front) << "shown again, its last pixels are back on top";

  SetForegroundWindow(a);
  EXPECT_EQ(wce::headless::pixel(30, 30), back) << "raised above the other";
  HWND c = CreateWindowW(u"Plain", u"third", WS_VISIBLE, 50, 50, 100, 100, nullptr, nullptr, nullptr, nullptr);
  paintAll(c, third);
  EXPECT_EQ(wce::headless::pixel(55, 55), third);
  DestroyWindow(c);
  EXPECT_EQ(wce::headless::pixel(55, 55), back) << "a destroyed window leaves no stale pixels";
  EXPECT_EQ(wce::headless::pixel(120, 120), 0) << "where no window lies the screen is blank";
}

// The pointer's points are screen points: each goes, in client coordinates, to the window the
// screen shows there (a bar in front of the foreground window, a child inside it), and a
// press's release goes to the window that took the press; no press moves the foreground.
TEST_F(ScreenTest, APointerGoesToTheWindowShownAtItsScreenPoint) {
  HWND main = CreateWindowW(u"Plain", u"main", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowW(u"Plain", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, main, nullptr, nullptr, nullptr);
  HWND bar = CreateWindowW(u"Plain", u"bar", WS_VISIBLE, 0, 294, 240, 26, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(main);
  ASSERT_EQ(GetForegroundWindow(), main);
  drain();
  struct Case {
    int x, y;
    HWND to;
    int cx, cy;
  } cases[] = {
      {60, 307, bar, 60, 13},    // the bar along the bottom, below the main window
      {100, 100, main, 100, 74},  // the main window below the task bar's band
      {15, 40, child, 5, 4},     // a child of it
  };
  for (const Case& c : cases) {
    wce::injectPointer(wce::Pointer::kDown, c.x, c.y);
    wce::injectPointer(wce::Pointer::kUp, c.x, c.y);
    std::vector<MSG> got = drain();
    ASSERT_EQ(got.size(), 2u) << c.x << "," << c.y;
    for (const MSG& m : got) {
      EXPECT_EQ(m.hwnd, c.to) << c.x << "," << c.y;
      EXPECT_EQ(LOWORD(m.lParam), c.cx);
      EXPECT_EQ(HIWORD(m.lParam), c.cy);
    }
    EXPECT_EQ(GetForegroundWindow(), main) << "a press keeps the foreground";
  }
  // Pressed on the bar, released over the main window: the release is the bar's, in its own
  // coordinates.
  wce::injectPointer(wce::Pointer::kDown, 20, 300);
  wce::injectPointer(wce::Pointer::kUp, 20, 200);
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].hwnd, bar);
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(static_cast<int16_t>(HIWORD(got[1].lParam)), 200 - 294);
}

TEST_F(ScreenTest, OrientationTurnsTheScreenAndResizesFullWidthWindows) {
  int w0 = GetSystemMetrics(SM_CXSCREEN), h0 = GetSystemMetrics(SM_CYSCREEN);
  HWND w = CreateWindowW(u"Plain", u"main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, w0, h0 - 52, nullptr, nullptr,
                         nullptr, nullptr);
  drain();
  struct Case {
    int degrees;
    DWORD platform;
  } cases[] = {{90, DMDO_90}, {180, DMDO_180}, {270, DMDO_270}, {0, DMDO_0}};
  for (const Case& c : cases) {
    DEVMODEW set{};
    set.dmSize = sizeof set;
    set.dmFields = DM_DISPLAYORIENTATION;
    set.dmDisplayOrientation = c.platform;
    gSizes = 0;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &set, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(gSizes, 1) << "every turn is told before the call returns, a half turn too " << c.degrees;
    DEVMODEW get{};
    get.dmSize = sizeof get;
    get.dmFields = DM_DISPLAYORIENTATION;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &get, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(get.dmDisplayOrientation, c.platform) << c.degrees;
    bool quarter = c.degrees == 90 || c.degrees == 270;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), quarter ? h0 : w0);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN)) << c.degrees;
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN) - 52) << c.degrees;
  }
  DEVMODEW bad{};
  bad.dmSize = sizeof bad;
  bad.dmFields = DM_DISPLAYORIENTATION;
  bad.dmDisplayOrientation = 3;
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &bad, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
  bad.dmSize = 10;
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &bad, nullptr, CDS_TEST, nullptr), DISP_CHANGE_FAILED);
}

TEST_F(ScreenTest, ABarDockedAtTheBottomStaysDockedThroughTurns) {
  int w0 = GetSystemMetrics(SM_CXSCREEN), h0 = GetSystemMetrics(SM_CYSCREEN);
  HWND form = CreateWindowW(u"Plain", u"form", WS_VISIBLE, 0, 26, w0, h0 - 52, nullptr, nullptr, nullptr, nullptr);
  HWND bar = CreateWindowW(u"Plain", u"bar", WS_VISIBLE | WS_POPUP, 0, h0 - 26, w0, 26, nullptr, nullptr, nullptr,
                           nullptr);
  drain();
  for (int degrees : {90, 0, 270, 180, 0}) {
    ASSERT_TRUE(wce::injectOrientation(degrees));
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    RECT b, f;
    GetWindowRect(bar, &b);
    GetWindowRect(form, &f);
    EXPECT_EQ(b.top, h - 26) << "the bar sits at the bottom at " << degrees;
    EXPECT_EQ(b.bottom, h) << degrees;
    EXPECT_EQ(b.right - b.left, w) << degrees;
    EXPECT_EQ(f.top, 26) << "the form keeps its top at " << degrees;
    EXPECT_EQ(f.bottom, h - 26) << "and ends where the bar starts at " << degrees;
    bool repaint = false;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) repaint = repaint || (m.message == WM_PAINT && m.hwnd == bar);
    EXPECT_TRUE(repaint) << "the bar's surface starts blank at its new size: it is painted again at " << degrees;
  }
}

TEST_F(ScreenTest, StorageCardChangesReachRegisteredWindowsAsRecords) {
  HWND w = CreateWindowW(u"Plain", u"n", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowW(u"Plain", u"o", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  SHCHANGENOTIFYENTRY entry{SHCNE_DRIVEADD | SHCNE_DRIVEREMOVED, nullptr, FALSE};
  ASSERT_TRUE(SHChangeNotifyRegister(w, &entry));
  SHCHANGENOTIFYENTRY onlyAdds{SHCNE_DRIVEADD, nullptr, FALSE};
  ASSERT_TRUE(SHChangeNotifyRegister(other, &onlyAdds));
  wce::injectStorageCard(false, u"\\Storage Card");
  auto msgs = drain();
  ASSERT_EQ(msgs.size(), 1u) << "only the window asking for removals";
  EXPECT_EQ(msgs[0].hwnd, w);
  EXPECT_EQ(msgs[0].message, static_cast<UINT>(0x8101));
  ASSERT_TRUE(SHChangeNotifyIsRecord(msgs[0].lParam));
  auto* n = reinterpret_cast<FILECHANGENOTIFY*>(msgs[0].lParam);
  EXPECT_EQ(n->fci.wEventId, SHCNE_DRIVEREMOVED);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(n->fci.dwItem1)), u"\\Storage Card");
  SHChangeNotifyFree(n);
  EXPECT_FALSE(SHChangeNotifyIsRecord(msgs[0].lParam));
  EXPECT_FALSE(SHChangeNotifyIsRecord(12345)) << "anything else is no record";
  wce::injectStorageCard(true, u"\\SD");
  msgs = drain();
  ASSERT_EQ(msgs.size(), 2u);
  for (const MSG& m : msgs) SHChangeNotifyFree(reinterpret_cast<FILECHANGENOTIFY*>(m.lParam));
  DestroyWindow(w);
  wce::injectStorageCard(true, u"\\SD");
  msgs = drain();
  EXPECT_EQ(msgs.size(), 1u) << "a destroyed window's registration ends with it";
  for (const MSG& m : msgs) SHChangeNotifyFree(reinterpret_cast<FILECHANGENOTIFY*>(m.lParam));
  wce::injectStorageCard(true, u"\\SD");
  DestroyWindow(other);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) && m.message != WM_FILECHANGEINFO) {
  }
  DispatchMessageW(&m);  // the window is gone: the record is freed, not leaked
  EXPECT_FALSE(SHChangeNotifyIsRecord(m.lParam));
}

TEST_F(ScreenTest, AThreadThatEndsFreesTheStorageCardRecordsStillQueued) {
  LPARAM record = 0;
  bool wasRecord = false;
  std::thread owner([&] {
    HWND w = CreateWindowW(u"Plain", u"t", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    SHCHANGENOTIFYENTRY entry{SHCNE_DRIVEADD, nullptr, FALSE};
    if (!SHChangeNotifyRegister(w, &entry)) return;
    wce::injectStorageCard(true, u"\\SD");
    MSG m;
    if (PeekMessageW(&m, nullptr, WM_FILECHANGEINFO, WM_FILECHANGEINFO, PM_NOREMOVE)) {
      record = m.lParam;
      wasRecord = SHChangeNotifyIsRecord(record);
    }
    // The thread ends with the message still queued and its window alive.
  });
  owner.join();
  ASSERT_TRUE(wasRecord) << "the message with its record was queued";
  EXPECT_FALSE(SHChangeNotifyIsRecord(record)) << "retiring the queue freed the record";
}

TEST(ScreenSettingTest, TakesItsThreeWordsInAnyCaseAndRefusesAnythingElseNamingIt) {
  using wce::ScreenSetting;
  const struct {
    const char* value;
    bool taken;
    ScreenSetting setting;
  } cases[] = {
      {"", true, ScreenSetting::kAuto},          {"auto", true, ScreenSetting::kAuto},
      {"AUTO", true, ScreenSetting::kAuto},      {"headless", true, ScreenSetting::kHeadless},
      {"HeadLess", true, ScreenSetting::kHeadless}, {"x11", true, ScreenSetting::kX11},
      {"X11", true, ScreenSetting::kX11},        {"bogus", false, ScreenSetting::kAuto},
      {"headles", false, ScreenSetting::kAuto},  {"headlessx", false, ScreenSetting::kAuto},
      {"x11 ", false, ScreenSetting::kAuto},     {" auto", false, ScreenSetting::kAuto},
      {"x1", false, ScreenSetting::kAuto},
  };
  for (const auto& c : cases) {
    setenv("ZELK_SCREEN", c.value, 1);
    ScreenSetting got = ScreenSetting::kAuto;
    std::string refusal;
    EXPECT_EQ(wce::readScreenSetting(&got, &refusal), c.taken) << c.value;
    if (c.taken) {
      EXPECT_EQ(got, c.setting) << c.value;
      EXPECT_EQ(refusal, "") << c.value;
    } else {
      EXPECT_EQ(refusal, std::string("Error: ZELK_SCREEN takes auto, headless or x11 (in any case); \"") + c.value +
                             "\" is none")
          << "the value is quoted as given, its spaces visible";
    }
  }
  // Quotes inside the value are escaped, so the quoted value reads back as given.
  setenv("ZELK_SCREEN", "\"x11\\", 1);
  std::string quotes;
  ScreenSetting none = ScreenSetting::kAuto;
  EXPECT_FALSE(wce::readScreenSetting(&none, &quotes));
  EXPECT_EQ(quotes, "Error: ZELK_SCREEN takes auto, headless or x11 (in any case); \"\\\"x11\\\\\" is none");
  unsetenv("ZELK_SCREEN");
  wce::ScreenSetting unset = wce::ScreenSetting::kX11;
  std::string refusal;
  EXPECT_TRUE(wce::readScreenSetting(&unset, &refusal));
  EXPECT_EQ(unset, wce::ScreenSetting::kAuto) << "unset is auto";
  setenv("ZELK_SCREEN", "headless", 1);
}

TEST(ScreenSettingTest, OnlyAHeadlessRunWithoutAnInputScriptIsUnattended) {
  ASSERT_STREQ(wce::screen().name(), "headless");
  unsetenv("ZELK_INPUT_SCRIPT");
  EXPECT_TRUE(wce::screenUnattended());
  setenv("ZELK_INPUT_SCRIPT", "", 1);
  EXPECT_TRUE(wce::screenUnattended()) << "an empty setting names no script";
  setenv("ZELK_INPUT_SCRIPT", "/tmp/some-script.txt", 1);
  EXPECT_FALSE(wce::screenUnattended()) << "a script can dismiss what the run shows";
  unsetenv("ZELK_INPUT_SCRIPT");
}

TEST_F(ScreenTest, MessageBoxesAreAnsweredFromTheQueueThenTheDefault) {
  unsetenv("ZELK_MSGBOX_ANSWER");
  wce::queueMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"http://x", u"Open URL ?", MB_YESNO | MB_ICONINFORMATION), IDNO);
  wce::MessageBoxRecord r;
  ASSERT_TRUE(wce::lastMessageBox(&r));
  EXPECT_EQ(r.text, u"http://x");
  EXPECT_EQ(r.caption, u"Open URL ?");
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDYES) << "the first button by default";
  setenv("ZELK_MSGBOX_ANSWER", "no", 1);
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDNO) << "the setting";
  unsetenv("ZELK_MSGBOX_ANSWER");
}

TEST_F(ScreenTest, InputScriptsReplayInputAndReportBadLines) {
  HWND w = CreateWindowW(u"Plain", u"Script target", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  drain();
  std::string error;
  ASSERT_TRUE(wce::runInputScript(
      "# comment\n"
      "wait-window Script target\n"
      "key action\n"
      "key 3 down #\n"
      "key 0x33 up\n"
      "char 97\n"
      "tap 5 6\n"
      "msgbox no\n",
      &error))
      << error;
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& m : drain()) got.push_back({m.message, m.message >= WM_MOUSEMOVE ? static_cast<WPARAM>(m.lParam) : m.wParam});
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_ACTION}, {WM_KEYUP, VK_ACTION}, {WM_KEYDOWN, '3'}, {WM_CHAR, '3'}, {WM_KEYUP, '3'}, {WM_CHAR, 'a'},
      {WM_LBUTTONDOWN, static_cast<WPARAM>(MAKELPARAM(5, 6))}, {WM_LBUTTONUP, static_cast<WPARAM>(MAKELPARAM(5, 6))}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(MessageBoxW(w, u"q", u"c", MB_YESNO), IDNO);
  struct Bad {
    const char* line;
  } bad[] = {{"jump 1"},         {"key nokey"},       {"tap 1"},         {"orientation 45"}, {"msgbox maybe"},
             {"describe"},       {"wait-text"},       {"wait-text 100"}, {"wait-text x y"},  {"wait-text -1 y"},
             {"wait-text 600001 y"}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(wce::runInputScript(b.line, &error)) << b.line;
    EXPECT_NE(error.find(b.line), std::string::npos) << error;
  }
  EXPECT_FALSE(wce::runInputScript("key up\njump 2\n", &error));
  EXPECT_TRUE(drain().empty()) << "a script with a bad line runs nothing";
  // A NUL inside a line is a bad line too, never a shorter one ("sleep 1" here).
  const char withNul[] = "key up\nsleep 1\0" "00\n";
  EXPECT_FALSE(wce::runInputScript(std::string(withNul, sizeof(withNul) - 1), &error));
  EXPECT_NE(error.find("NUL character in the line at column 8: sleep 1?00"), std::string::npos) << error;
  EXPECT_TRUE(drain().empty()) << "a script with a NUL in a line runs nothing";
}

// A key carries its own character when the script gives none, as a real keyboard's does; a
// single character argument is that character, a longer one a code.
TEST_F(ScreenTest, ScriptKeysCarryTheirOwnCharacterAndASingleCharacterIsItself) {
  CreateWindowW(u"Plain", u"Chars", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  std::string shown;
  ASSERT_TRUE(wce::runInputScript("wait-window Chars\n", &shown)) << shown;
  drain();
  const struct {
    const char* line;
    std::vector<std::pair<UINT, WPARAM>> messages;
  } cases[] = {
      {"key 4", {{WM_KEYDOWN, '4'}, {WM_CHAR, '4'}, {WM_KEYUP, '4'}}},
      {"key a", {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}},
      {"key Q down", {{WM_KEYDOWN, 'Q'}, {WM_CHAR, 'Q'}}},
      {"key 0x35", {{WM_KEYDOWN, '5'}, {WM_CHAR, '5'}, {WM_KEYUP, '5'}}},
      {"key 0x42", {{WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}, {WM_KEYUP, 'B'}}},
      {"key return", {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYUP, VK_RETURN}}},
      {"key tab", {{WM_KEYDOWN, VK_TAB}, {WM_CHAR, 9}, {WM_KEYUP, VK_TAB}}},
      {"key back", {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}, {WM_KEYUP, VK_BACK}}},
      {"key escape", {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}, {WM_KEYUP, VK_ESCAPE}}},
      {"key space", {{WM_KEYDOWN, VK_SPACE}, {WM_CHAR, ' '}, {WM_KEYUP, VK_SPACE}}},
      {"key up", {{WM_KEYDOWN, VK_UP}, {WM_KEYUP, VK_UP}}},
      {"key f1", {{WM_KEYDOWN, VK_F1}, {WM_KEYUP, VK_F1}}},
      {"key 5 down 1", {{WM_KEYDOWN, '5'}, {WM_CHAR, '1'}}},
      {"key 5 down 53", {{WM_KEYDOWN, '5'}, {WM_CHAR, '5'}}},
      {"key 5 down 0x0", {{WM_KEYDOWN, '5'}}},
      {"key 5 up", {{WM_KEYUP, '5'}}},
      {"char 1", {{WM_CHAR, '1'}}},
      {"char x", {{WM_CHAR, 'x'}}},
      {"char 97", {{WM_CHAR, 'a'}}},
      {"char 0x263A", {{WM_CHAR, 0x263A}}},
      {"char \xc3\xa9", {{WM_CHAR, 0xE9}}},
  };
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(wce::runInputScript(std::string(c.line) + "\n", &error)) << c.line << ": " << error;
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const MSG& m : drain()) got.push_back({m.message, m.wParam});
    EXPECT_EQ(got, c.messages) << c.line;
  }
  std::string error;
  for (const char* bad : {"char", "char 0x10000", "char -1", "char ab", "key 5 down xy"}) {
    EXPECT_FALSE(wce::runInputScript(std::string(bad) + "\n", &error)) << bad;
  }
}

// "describe" appends the registered describer's text and a separator to a host file, each
// time it runs; without a describer it says so; a file it cannot write fails the script.
std::string describeText() { return "title Test\n"; }

// A press of a key that is down already is a held key's repeat: its key and character
// messages carry the previous-state bit, the first press's do not; the release ends the hold.
TEST_F(ScreenTest, APressOfAKeyThatIsDownIsARepeat) {
  CreateWindowW(u"Plain", u"Keys", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  drain();
  wce::injectKey('7', true, u'7');
  wce::injectKey('7', true, u'7');
  wce::injectKey('7', false);
  wce::injectKey('7', true, u'7');
  std::vector<std::pair<UINT, bool>> got;
  for (const MSG& m : drain()) got.push_back({m.message, (m.lParam & (1 << 30)) != 0});
  std::vector<std::pair<UINT, bool>> expected = {{WM_KEYDOWN, false}, {WM_CHAR, false}, {WM_KEYDOWN, true},
                                                 {WM_CHAR, true},     {WM_KEYUP, true},  {WM_KEYDOWN, false},
                                                 {WM_CHAR, false}};
  EXPECT_EQ(got, expected);
  wce::injectKey('7', false);
}

// A close that comes before any window has had the foreground goes to the first window made
// (the application's main window), so an early close still ends the run.
TEST_F(ScreenTest, ACloseBeforeAnyForegroundGoesToTheFirstWindow) {
  HWND first = CreateWindowW(u"Plain", u"Main", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  CreateWindowW(u"Plain", u"Second", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetForegroundWindow(), nullptr);
  drain();
  wce::injectClose();
  std::vector<std::pair<HWND, UINT>> got;
  for (const MSG& m : drain()) got.push_back({m.hwnd, m.message});
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{first, WM_CLOSE}}));
}

// Readiness that comes on its fourth question, as a screen completes after its title shows.
std::atomic<int> gReadinessCalls{0};
bool readyOnFourth(HWND) { return ++gReadinessCalls >= 4; }
bool neverReady(HWND) { return false; }

// wait-window and wait-text report a screen only once it takes input: a shown, titled,
// foreground window, or a describer holding the text, is not enough before that.
TEST_F(ScreenTest, WaitsReportAScreenOnlyOnceItTakesInput) {
  CreateWindowW(u"Plain", u"Ready", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  std::string error;
  gReadinessCalls = 0;
  wce::setInputReadiness(readyOnFourth);
  EXPECT_TRUE(wce::runInputScript("wait-window Ready\n", &error)) << error;
  EXPECT_GE(gReadinessCalls.load(), 4);
  wce::setScriptDescriber(describeText);
  gReadinessCalls = 0;
  EXPECT_TRUE(wce::runInputScript("wait-text 20000 title Test\n", &error)) << error;
  EXPECT_GE(gReadinessCalls.load(), 4);
  wce::setInputReadiness(neverReady);
  EXPECT_FALSE(wce::runInputScript("wait-text 300 title Test\n", &error));
  EXPECT_NE(error.find("not shown in 300 ms"), std::string::npos) << error;
  wce::setInputReadiness(nullptr);
  EXPECT_TRUE(wce::runInputScript("wait-text 0 title Test\n", &error)) << error;
  wce::setScriptDescriber(nullptr);
}


TEST(InputScriptTest, DescribeAppendsTheDescriberText) {
  char folder[] = "/tmp/zelk_describe_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  std::string file = std::string(folder) + "/screen.txt";
  std::string error;
  wce::setScriptDescriber(nullptr);
  ASSERT_TRUE(wce::runInputScript("describe " + file + "\n", &error)) << error;
  wce::setScriptDescriber(describeText);
  ASSERT_TRUE(wce::runInputScript("describe " + file + "\ndescribe " + file + "\n", &error)) << error;
  wce::setScriptDescriber(nullptr);
  std::ifstream in(file, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("no describer\n---\ntitle Test\n---\ntitle Test\n---\n", got);
  EXPECT_FALSE(wce::runInputScript("describe " + std::string(folder) + "/none/screen.txt\n", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  std::remove(file.c_str());
  rmdir(folder);
}
// A describer whose report changes on its fourth call, as a screen does when the application
// gets round to showing what the script waits for.
std::atomic<int> gDescribeCalls{0};
std::string changingText() { return ++gDescribeCalls < 4 ? "title Waiting\n" : "title Ready now\nalert x\n"; }

// "wait-text" polls the describer until its report holds the text (spaces and all), and fails
// the script when the time runs out first, running nothing after it.
TEST(InputScriptTest, WaitTextPollsTheDescriberUntilTheTextIsShown) {
  struct Case {
    const char* script;
    bool passes;
    int minCalls;
    const char* error;
  } cases[] = {
      {"wait-text 20000 Ready now\n", true, 4, ""},
      {"wait-text 20000 title Waiting\n", true, 1, ""},
      {"wait-text 300 Ready  now\n", false, 2, "not shown in 300 ms: Ready  now"},
      {"wait-text 0 alert\n", false, 1, "not shown in 0 ms: alert"},
  };
  for (const Case& c : cases) {
    gDescribeCalls = 0;
    wce::setScriptDescriber(changingText);
    std::string error;
    EXPECT_EQ(c.passes, wce::runInputScript(c.script, &error)) << c.script;
    wce::setScriptDescriber(nullptr);
    EXPECT_GE(gDescribeCalls.load(), c.minCalls) << c.script;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.script << ": " << error;
  }
  // Without a describer nothing is ever shown; a failed wait stops the script there.
  char folder[] = "/tmp/zelk_waittext_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  std::string file = std::string(folder) + "/screen.txt";
  std::string error;
  EXPECT_FALSE(wce::runInputScript("wait-text 200 title\ndescribe " + file + "\n", &error));
  EXPECT_NE(error.find("not shown in 200 ms: title"), std::string::npos) << error;
  EXPECT_NE(0, access(file.c_str(), F_OK)) << "nothing runs after a failed wait";
  rmdir(folder);
}

#if defined(ZELK_TEST_FACILITIES) && ZELK_TEST_FACILITIES
// A screen that changes while the screenshot is taken never tears: each picture shows the
// window wholly in one of its two colours.
TEST_F(ScreenTest, AScreenshotOfAChangingScreenDoesNotTear) {
  const int w = wce::screenWidth(), h = wce::screenHeight();
  HWND win = CreateWindowW(u"Plain", u"flip", WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
  paintAll(win, 0xF800);
  ShotFolder folder;
  ASSERT_TRUE(folder.ok());
  std::string path = folder.file();
  std::atomic<bool> stop{false};
  std::thread painter([&] {
    for (uint16_t c = 0x001F; !stop; c = c == 0x001F ? 0xF800 : 0x001F) paintAll(win, c);
  });
  // The painter ends however the checks below end, a failed assertion too.
  struct Ender {
    std::atomic<bool>& stop;
    std::thread& painter;
    ~Ender() {
      stop = true;
      painter.join();
    }
  } ender{stop, painter};
  int torn = 0;
  for (int i = 0; i < 12; ++i) {
    std::string error;
    ASSERT_TRUE(wce::runInputScript("screenshot " + path + "\n", &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ASSERT_EQ(data.size(), head.size() + static_cast<size_t>(w) * h * 3);
    std::string first = data.substr(head.size(), 3);
    for (size_t at = head.size(); at < data.size(); at += 3) {
      if (data.compare(at, 3, first) != 0) {
        ++torn;
        break;
      }
    }
  }
  EXPECT_EQ(torn, 0) << "screenshots that show two colours";
}

TEST_F(ScreenTest, AScreenshotWritesTheScreenAsAPortablePixmap) {
  HWND w = CreateWindowW(u"Plain", u"shot", WS_VISIBLE, 2, 3, 8, 8, nullptr, nullptr, nullptr, nullptr);
  wce::Surface s = wce::windowSurface(w);
  ASSERT_NE(s.pixels, nullptr);
  // Pure channels at their extremes and a mixed value whose low bits show the widening.
  const struct {
    int x, y;
    uint16_t p;
    unsigned char rgb[3];
  } cases[] = {
      {0, 0, 0xF800, {0xFF, 0x00, 0x00}}, {1, 0, 0x07E0, {0x00, 0xFF, 0x00}}, {2, 0, 0x001F, {0x00, 0x00, 0xFF}},
      {3, 0, 0x0000, {0x00, 0x00, 0x00}}, {4, 1, 0x8410, {0x84, 0x82, 0x84}}, {7, 7, 0x0821, {0x08, 0x04, 0x08}},
  };
  for (const auto& c : cases) s.pixels[c.y * s.stride + c.x] = c.p;
  wce::presentWindow(w, nullptr);
  ShotFolder folder;
  ASSERT_TRUE(folder.ok());
  std::string path = folder.file();
  std::string error;
  ASSERT_TRUE(wce::runInputScript("screenshot " + path + "\n", &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string data = all.str();
  std::string head = "P6\n" + std::to_string(wce::screenWidth()) + " " + std::to_string(wce::screenHeight()) + "\n255\n";
  ASSERT_EQ(data.substr(0, head.size()), head);
  ASSERT_EQ(data.size(), head.size() + static_cast<size_t>(wce::screenWidth()) * wce::screenHeight() * 3);
  for (const auto& c : cases) {
    size_t at = head.size() + (static_cast<size_t>(3 + c.y) * wce::screenWidth() + 2 + c.x) * 3;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<unsigned char>(data[at + i]), c.rgb[i]) << "pixel " << c.x << "," << c.y << " channel " << i;
    }
  }
  EXPECT_FALSE(wce::runInputScript("screenshot\n", &error)) << "a screenshot needs a file";
  EXPECT_FALSE(wce::runInputScript("screenshot /nonexistent-folder/x.ppm\n", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}
#endif

}  // namespace
