// The screen of the window system: backend choice from the settings, screen size and
// orientation (display settings), window surfaces, the input that backends and scripts
// inject, storage-card notifications and the message box.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "screen_backends.h"
#include "wce/screen.h"
#include "wce/storage.h"
#include "window_internal.h"

namespace wce {
namespace {

std::mutex gScreenLock;
ScreenBackend* gOverride = nullptr;
ScreenBackend* gChosen = nullptr;
int gBaseWidth = 0, gBaseHeight = 0;  // orientation 0
std::atomic<int> gOrientation{0};
// Why the automatic choice fell back to the headless screen; empty when it did not.
std::string gHeadlessBecause;
// The status of the first endRunInOrder; 0 while none.
std::atomic<int> gEndStatus{0};
// Says whether a shown window takes input; null: every shown window does.
std::atomic<bool (*)(HWND)> gReadiness{nullptr};
// How long a close waits for the first screen to show.
constexpr int kFirstScreenWaitMs = 120000;

// Notification registrations and the records handed out and not yet freed.
struct Registration {
  HWND hwnd;
  DWORD mask;
};
std::mutex gNotifyLock;
std::vector<Registration> gRegistrations;
std::map<FILECHANGENOTIFY*, std::unique_ptr<char16_t[]>> gRecords;

std::mutex gBoxLock;
std::deque<int> gBoxAnswers;
bool gHaveBox = false;
MessageBoxRecord gLastBox;

// Reads the screen size setting once ("WxH", default 240x320).
void loadScreenSize() {
  if (gBaseWidth) return;
  gBaseWidth = 240;
  gBaseHeight = 320;
  if (const char* s = std::getenv("ZELK_SCREEN_SIZE")) {
    int w = 0, h = 0;
    if (std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
      gBaseWidth = w;
      gBaseHeight = h;
    }
  }
}

// True for the quarter turns.
bool turned(int degrees) { return degrees == 90 || degrees == 270; }

// Platform orientation value of degrees, or -1.
int platformValueOf(int degrees) {
  switch (degrees) {
    case 0: return DMDO_0;
    case 90: return DMDO_90;
    case 180: return DMDO_180;
    case 270: return DMDO_270;
    default: return -1;
  }
}

// Degrees of a platform orientation value, or -1.
int degreesOf(DWORD value) {
  switch (value) {
    case DMDO_0: return 0;
    case DMDO_90: return 90;
    case DMDO_180: return 180;
    case DMDO_270: return 270;
    default: return -1;
  }
}

// Turns the screen; windows that covered the old screen width follow it, and every
// top-level window is sent WM_SIZE.
bool applyOrientation(int degrees) {
  if (platformValueOf(degrees) < 0) return false;
  int oldWidth = screenWidth(), oldHeight = screenHeight();
  gOrientation = degrees;
  int width = screenWidth(), height = screenHeight();
  for (auto& w : detail::topLevelWindows()) {
    RECT r;
    {
      std::lock_guard<std::mutex> lock(detail::windowLock());
      r = w->rect;
    }
    int ww = r.right - r.left, wh = r.bottom - r.top;
    if (ww == oldWidth) {
      ww = width;
      if (r.bottom == oldHeight && r.top > oldHeight / 2) {
        // A bar docked at the bottom (the soft-key bar) keeps its height and stays docked.
        std::lock_guard<std::mutex> lock(detail::windowLock());
        w->rect.top = std::max(height - wh, 0);
        w->rect.bottom = w->rect.top + wh;
      } else {
        // Any other window as wide as the screen keeps its top and its distance to the
        // bottom, so the bars keep their room below it.
        wh = std::max(height - (oldHeight - wh), 0);
      }
      detail::resizeWindow(w->handle, ww, wh, false);
      // Its surface starts blank at the new size: it draws itself again, children and all.
      InvalidateRect(w->handle, nullptr, TRUE);
      EnumChildWindows(w->handle, [](HWND c, LPARAM) { return InvalidateRect(c, nullptr, TRUE); }, 0);
    }
    // Every top-level window hears of the turn, a half turn included, before the call
    // returns (as a resize does), so a quick second turn cannot overtake the first.
    SendMessageW(w->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ww, wh));
  }
  // The task bar follows the new screen width.
  detail::notifyShownChanged();
  return true;
}

// The words of ZELK_SCREEN and the screens they ask for.
struct ScreenWord {
  const char* word;
  ScreenSetting setting;
};
constexpr ScreenWord kScreenWords[] = {
    {"auto", ScreenSetting::kAuto}, {"headless", ScreenSetting::kHeadless}, {"x11", ScreenSetting::kX11}};

// The words of ZELK_SCREEN as a user reads them: "auto, headless or x11".
std::string screenWordsText() {
  constexpr size_t kCount = std::size(kScreenWords);
  std::string text;
  for (size_t i = 0; i < kCount; i++) {
    if (i > 0) text += i + 1 == kCount ? " or " : ", ";
    text += kScreenWords[i].word;
  }
  return text;
}

// The value of ZELK_SCREEN as given; empty when it is unset.
std::string screenSettingText() {
  const char* setting = std::getenv("ZELK_SCREEN");
  return setting ? setting : "";
}

// True when text is word in any case of its ASCII letters.
bool sameWordAnyCase(const std::string& text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Ends the process at once with one line and status 1, before anything is shown. Nothing has
// used the screen, so no orderly end is owed to it.
[[noreturn]] void endBeforeAnyScreen(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// True when an input script drives the run.
bool scriptDrivesRun() {
  const char* script = std::getenv("ZELK_INPUT_SCRIPT");
  return script && *script;
}

// text in double quotes, a quote or backslash inside it escaped by a backslash.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool readScreenSetting(ScreenSetting* setting, std::string* refusal) {
  std::string text = screenSettingText();
  if (text.empty()) {  // set but empty: unset
    *setting = ScreenSetting::kAuto;
    return true;
  }
  for (const ScreenWord& w : kScreenWords) {
    if (!sameWordAnyCase(text, w.word)) continue;
    *setting = w.setting;
    return true;
  }
  // Any other value (a misspelling) would otherwise run headless, unseen and undriven. Quoted
  // as given, so that a space before or after the word shows.
  *refusal = "Error: ZELK_SCREEN takes " + screenWordsText() + " (in any case); " + quoted(text) + " is none";
  return false;
}

ScreenBackend& screen() {
  std::lock_guard<std::mutex> lock(gScreenLock);
  if (gOverride) return *gOverride;
  if (!gChosen) {
    loadScreenSize();
    ScreenSetting choice;
    std::string refusal;
    // The start refuses such a setting already; a process that did not ask must not guess.
    if (!readScreenSetting(&choice, &refusal)) endBeforeAnyScreen(refusal);
    std::string whyNot;
    if (choice != ScreenSetting::kHeadless) gChosen = createX11Backend(&whyNot);
    // x11 insists on the X11 screen: a run that nobody can see or drive would wait for ever.
    if (!gChosen && choice == ScreenSetting::kX11) {
      endBeforeAnyScreen("screen: ZELK_SCREEN=" + screenSettingText() + " but " + whyNot);
    }
    if (!gChosen && choice == ScreenSetting::kAuto) gHeadlessBecause = whyNot;
    if (!gChosen) gChosen = createHeadlessBackend();
  }
  return *gChosen;
}

void setScreenBackend(ScreenBackend* backend) {
  std::lock_guard<std::mutex> lock(gScreenLock);
  gOverride = backend;
}

int screenWidth() {
  loadScreenSize();
  return turned(gOrientation) ? gBaseHeight : gBaseWidth;
}

int screenHeight() {
  loadScreenSize();
  return turned(gOrientation) ? gBaseWidth : gBaseHeight;
}

int screenOrientation() { return gOrientation; }

Surface windowSurface(HWND hwnd) {
  auto w = detail::findWindow(hwnd);
  if (!w || w->remote || w->parent) return Surface{nullptr, 0, 0, 0};
  std::lock_guard<std::mutex> lock(detail::windowLock());
  return Surface{w->pixels.data(), w->surfaceWidth, w->surfaceHeight, w->surfaceWidth};
}

void presentWindow(HWND hwnd, const RECT* dirty) {
  auto w = detail::findWindow(hwnd);
  if (!w || w->remote || w->parent) return;
  Surface s = windowSurface(hwnd);
  RECT all{0, 0, s.width, s.height};
  RECT r = dirty ? *dirty : all;
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, s.width);
  r.bottom = std::min<LONG>(r.bottom, s.height);
  if (r.left >= r.right || r.top >= r.bottom) return;
  screen().present(hwnd, s, r);
}

bool presentPixels(HWND hwnd, const RECT& at, const uint16_t* from, int stride) {
  auto w = detail::findWindow(hwnd);
  if (!w || w->remote || w->parent || !from) return false;
  Surface s = windowSurface(hwnd);
  if (!s.pixels || at.left < 0 || at.top < 0 || at.right > s.width || at.bottom > s.height || at.left >= at.right ||
      at.top >= at.bottom || stride < at.right - at.left) {
    return false;
  }
  screen().presentCopy(hwnd, from, stride, s, at);
  return true;
}

void ScreenBackend::presentCopy(HWND hwnd, const uint16_t* from, int stride, const Surface& surface, const RECT& dirty) {
  const size_t n = static_cast<size_t>(dirty.right - dirty.left);
  for (LONG y = dirty.top; y < dirty.bottom; ++y) {
    const uint16_t* row = from + static_cast<size_t>(y - dirty.top) * stride;
    std::copy(row, row + n, surface.pixels + static_cast<size_t>(y) * surface.stride + dirty.left);
  }
  present(hwnd, surface, dirty);
}

void injectKey(int virtualKey, bool down, char16_t character) {
  // A press of a key that is down already is its repeat (a held key): its messages say so
  // with the previous-state bit, as the platform's do.
  bool repeat = down && (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
  setKeyDown(virtualKey, down);
  HWND holder;
  int id;
  UINT modifiers;
  if (findHotKey(virtualKey, &holder, &id, &modifiers)) {
    // A hot key goes to its window whatever has the focus, and makes no key messages.
    UINT mods = modifiers | (down ? 0u : static_cast<UINT>(MOD_KEYUP));
    PostMessageW(holder, WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(static_cast<int>(mods), virtualKey));
    return;
  }
  HWND target = keyTarget();
  if (!target) return;
  LPARAM flags = down ? (repeat ? static_cast<LPARAM>(0x40000001u) : 1) : static_cast<LPARAM>(0xC0000001u);
  PostMessageW(target, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey), flags);
  if (down && character) PostMessageW(target, WM_CHAR, character, flags);
}

void injectChar(char16_t character) {
  if (HWND target = keyTarget()) PostMessageW(target, WM_CHAR, character, 1);
}

void injectPointer(Pointer what, int x, int y) { deliverPointer(what, x, y); }

void injectActivation(bool active) { deliverActivation(active); }

bool injectOrientation(int degrees) { return applyOrientation(degrees); }

void injectStorageCard(bool added, const std::u16string& path) {
  // The card set changes before anyone hears of it, so an enumeration that the notification
  // starts already sees the change; a path that names no card folder is not announced.
  if (!setStorageCardPresent(added, path)) return;
  DWORD event = added ? SHCNE_DRIVEADD : SHCNE_DRIVEREMOVED;
  std::vector<std::pair<HWND, FILECHANGENOTIFY*>> posts;
  {
    std::lock_guard<std::mutex> lock(gNotifyLock);
    for (const Registration& r : gRegistrations) {
      if (!(r.mask & event)) continue;
      auto* n = new FILECHANGENOTIFY{};
      std::unique_ptr<char16_t[]> copy(new char16_t[path.size() + 1]);
      std::copy(path.begin(), path.end(), copy.get());
      copy[path.size()] = 0;
      n->dwRefCount = 1;
      n->fci.cbSize = sizeof(FILECHANGEINFO);
      n->fci.wEventId = static_cast<LONG>(event);
      n->fci.dwItem1 = reinterpret_cast<DWORD_PTR>(copy.get());
      gRecords[n] = std::move(copy);
      posts.push_back({r.hwnd, n});
    }
  }
  for (auto& [hwnd, n] : posts) {
    if (!PostMessageW(hwnd, WM_FILECHANGEINFO, 0, reinterpret_cast<LPARAM>(n))) SHChangeNotifyFree(n);
  }
}

void injectClose() {
  if (HWND w = closeTarget()) PostMessageW(w, WM_CLOSE, 0, 0);
}

void setInputReadiness(bool (*ready)(HWND)) { gReadiness.store(ready); }

bool screenTakesInput(HWND hwnd) {
  bool (*ready)(HWND) = gReadiness.load();
  return !ready || ready(hwnd);
}

void closeOnceShown(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    HWND shown = lastForegroundWindow();
    // The application's screen must be complete (the screen the describer reports: windows
    // that come before it, the main window among them, are no screen of the application);
    // while another application has the screen, the last window that had it takes the close.
    if (shown && (GetForegroundWindow() != shown || screenTakesInput(nullptr))) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  injectClose();
}

void endRunInOrder(const std::string& who, const std::string& reason, int status) {
  int none = 0;
  if (!gEndStatus.compare_exchange_strong(none, status)) return;  // the run is ending already
  std::fprintf(stderr, "%s: %s\n%s: the run ends\n", who.c_str(), reason.c_str(), who.c_str());
  std::fflush(stderr);
  // The orderly end ends the process with the status above; one that cannot (no window took
  // the close, a stuck end) must not leave the run hanging on the data root.
  std::thread([who, status] {
    // A run cut short while it starts is closed once its first screen shows, so that the
    // MIDlet started meanwhile ends through its destroyApp.
    closeOnceShown(kFirstScreenWaitMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(kRunEndGraceMs));
    std::fprintf(stderr, "%s: the run did not end after the close; ended now\n", who.c_str());
    std::fflush(stderr);
    std::_Exit(status);
  }).detach();
}

int runEndStatus() { return gEndStatus; }

void noteHeadlessScreen() {
  static std::atomic<bool> noted{false};
  screen();  // the choice, and with it the reason, is made on first use
  if (gHeadlessBecause.empty() || noted.exchange(true)) return;
  if (scriptDrivesRun()) return;
  std::fprintf(stderr,
               "screen: no display opened (%s): the run is headless, nothing is shown and no key can be "
               "pressed; an input script (ZELK_INPUT_SCRIPT) drives such a run, and ZELK_SCREEN=headless "
               "asks for one without this note\n",
               gHeadlessBecause.c_str());
  std::fflush(stderr);
}

bool screenUnattended() { return std::strcmp(screen().name(), "headless") == 0 && !scriptDrivesRun(); }

void queueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(gBoxLock);
  gBoxAnswers.push_back(answer);
}

bool lastMessageBox(MessageBoxRecord* record) {
  std::lock_guard<std::mutex> lock(gBoxLock);
  if (gHaveBox && record) *record = gLastBox;
  return gHaveBox;
}

}  // namespace wce

LONG ChangeDisplaySettingsEx(LPCWSTR, DEVMODEW* mode, HWND, DWORD flags, LPVOID) {
  if (!mode || mode->dmSize < sizeof(DEVMODEW)) return DISP_CHANGE_FAILED;
  if (flags & CDS_TEST) {
    if (mode->dmFields & DM_DISPLAYORIENTATION) {
      int degrees = wce::screenOrientation();
      mode->dmDisplayOrientation = degrees == 90 ? DMDO_90 : degrees == 180 ? DMDO_180 : degrees == 270 ? DMDO_270 : DMDO_0;
    }
    mode->dmPelsWidth = wce::screenWidth();
    mode->dmPelsHeight = wce::screenHeight();
    return DISP_CHANGE_SUCCESSFUL;
  }
  if (!(mode->dmFields & DM_DISPLAYORIENTATION)) return DISP_CHANGE_SUCCESSFUL;
  int degrees = wce::degreesOf(mode->dmDisplayOrientation);
  if (degrees < 0) return DISP_CHANGE_BADMODE;
  return wce::applyOrientation(degrees) ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
}

BOOL SHChangeNotifyRegister(HWND hwnd, SHCHANGENOTIFYENTRY* entry) {
  if (!IsWindow(hwnd) || !entry) return FALSE;
  std::lock_guard<std::mutex> lock(wce::gNotifyLock);
  wce::gRegistrations.push_back({hwnd, entry->dwEventMask});
  return TRUE;
}

BOOL SHChangeNotifyDeregister(HWND hwnd) {
  std::lock_guard<std::mutex> lock(wce::gNotifyLock);
  auto& regs = wce::gRegistrations;
  size_t before = regs.size();
  regs.erase(std::remove_if(regs.begin(), regs.end(), [&](const wce::Registration& r) { return r.hwnd == hwnd; }),
             regs.end());
  return regs.size() != before ? TRUE : FALSE;
}

BOOL SHChangeNotifyIsRecord(LPARAM lParam) {
  std::lock_guard<std::mutex> lock(wce::gNotifyLock);
  return wce::gRecords.count(reinterpret_cast<FILECHANGENOTIFY*>(lParam)) ? TRUE : FALSE;
}

void SHChangeNotifyFree(FILECHANGENOTIFY* notify) {
  std::lock_guard<std::mutex> lock(wce::gNotifyLock);
  auto it = wce::gRecords.find(notify);
  if (it == wce::gRecords.end()) return;
  wce::gRecords.erase(it);
  delete notify;
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  int answer;
  {
    std::lock_guard<std::mutex> lock(wce::gBoxLock);
    if (!wce::gBoxAnswers.empty()) {
      answer = wce::gBoxAnswers.front();
      wce::gBoxAnswers.pop_front();
    } else {
      const char* setting = std::getenv("ZELK_MSGBOX_ANSWER");
      std::string s = setting ? setting : "";
      answer = s == "yes" ? IDYES : s == "no" ? IDNO : s == "ok" ? IDOK : s == "cancel" ? IDCANCEL
               : (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
    wce::gLastBox = wce::MessageBoxRecord{wce::detail::toU16(text), wce::detail::toU16(caption), type, answer};
    wce::gHaveBox = true;
  }
  return answer;
}
