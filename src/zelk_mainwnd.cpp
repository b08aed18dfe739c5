// The main window: UI thread start and end, the window procedure table that feeds Java
// with event words, activation (pause and resume), platform requests, storage-card and socket
// notifications, the help page, the UI timer and the virtual-key map. The procedure never
// touches Java objects: it posts event words, wakes the VM and calls the hooks, each of which
// only queues work for the VM thread.
#include "zelk_mainwnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "../base/src/vm/layout.h"
#include "nativeui/virtual_keys.h"
#include "wce/screen.h"
#include "wince_utils.h"
#include "zelk_events.h"
#include "zelk_eventword.h"
#include "zelk_vmport.h"

namespace {

enum : int32_t {
  kStartTimeoutMs = 10000,
  kCloseTimeoutMs = 1000,
  kDeactivateSleepMs = 50,
  kOneDayMs = 86400000,
  kDriveEventsMask = 0x180,
  kHelpPathChars = 260,
  kLocalizedChars = 512,
};

const char16_t kClassName[] = u"Zelk";
const char16_t kTitle[] = u"Halvoran Zelk MIDP 2.0";

MainWindowHooks gHooks{};
UiGlobals gUi{};
bool gUiLockReady = false;  // the critical section exists between UI start and end

// The UI timer's deadline is set on the VM thread and cleared on the UI thread when the timer
// fires. Both happen under this lock: a clear that ran after a newer deadline was set would
// leave that deadline's timer to be replaced by a later one (a lost wake-up), and the 64-bit
// value is two words on the device.
std::mutex gTimerLock;
void (*gTimerFiringHook)() = nullptr;

// Runs when the UI timer fires: the timer ends and the deadline with it; the caller posts the event.
void timerFired(HWND hwnd) {
  std::lock_guard<std::mutex> lock(gTimerLock);
  KillTimer(hwnd, kUiTimerId);
#if ZELK_TEST_FACILITIES
  if (gTimerFiringHook) gTimerFiringHook();
#endif
  gUi.timerDeadline = 0;
}

// A copy of a NUL-terminated UTF-16 string.
std::u16string wide(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

// True when `s` begins with `prefix` (case-sensitive).
bool startsWith(const std::u16string& s, const char16_t* prefix) {
  return s.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

// Requests a VM state when the VM loop is wired.
void requestVmState(int32_t state) {
  if (gHooks.requestVmState) gHooks.requestVmState(state, 0, nullptr);
}

// Wakes the VM loop (the wake-up event "zelkwakeup").
void wakeVm() { zelkWakeVm(); }

// The default form UI: shows the main window, signals the start and runs a plain loop.
void runPlainLoop(HINSTANCE, HANDLE startEvent) {
  ShowWindow(gUi.mainWindow, SW_SHOW);
  if (startEvent) SetEvent(startEvent);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The default help viewer: says on the debug output what would be shown.
void logHelp(LPCWSTR program, LPCWSTR url) {
  std::u16string line = u"help: " + wide(program) + u" " + wide(url) + u"\n";
  OutputDebugStringW(line.c_str());
}

// Posts the orientation word of the current display orientation.
void postOrientation() {
  int degrees = OPL_os_getDisplayOrientation();
  OPL_os_postNativeEvent(eventword::orientation(degrees / 90));
}

// WM_ACTIVATE: pause Java while another application has the screen, resume on return.
void onActivate(WPARAM wParam) {
  if ((gHooks.hasProperty && gHooks.hasProperty("TCKRunnerMIDP.URL")) || gUi.backgroundRun) return;
  if (LOWORD(wParam) == WA_INACTIVE) {
    if (!gUi.platformRequest) {
      requestVmState(1);
      wakeVm();
      Sleep(kDeactivateSleepMs);
      gUi.paused = true;
    }
    gUi.platformRequest = false;
  } else {
    gUi.paused = false;
    requestVmState(3);
    wakeVm();
  }
}

// WM_HELP: the help page next to the executable, in the user's UI language.
void onHelp() {
  std::u16string module;
  if (gHooks.modulePath) {
    module = wide(gHooks.modulePath());
  } else {
    WCHAR path[kHelpPathChars] = {};
    GetModuleFileNameW(nullptr, path, kHelpPathChars);
    module = wide(path);
  }
  size_t slash = module.find_last_of(u'\\');
  std::u16string folder = slash == std::u16string::npos ? u"" : module.substr(0, slash + 1);
  char name[64];
  std::snprintf(name, sizeof name, "%s-help.%04x.htm", "Zelk", gHooks.uiLanguage ? gHooks.uiLanguage() : GetUserDefaultUILanguage());
  std::u16string url = u"file://" + folder + std::u16string(name, name + std::strlen(name));
  if (url.size() >= kHelpPathChars) return;  // the path buffer holds 260 characters
  (gHooks.launchHelp ? gHooks.launchHelp : logHelp)(u"peghelp.exe", url.c_str());
}

// WM_KEYDOWN / WM_KEYUP: the action key comes with a Return that is swallowed.
void onKey(UINT message, WPARAM wParam, LPARAM lParam) {
  int vk = static_cast<int>(wParam);
  if (vk == VK_HELP) {
    if (message == WM_KEYDOWN) onHelp();  // the Help key opens the help page
    return;
  }
  if (vk == VK_ACTION && message == WM_KEYDOWN) gUi.actionKey = true;
  if (gUi.actionKey && vk == VK_RETURN) {
    if (message == WM_KEYUP) gUi.actionKey = false;
    return;
  }
  int32_t code = OPL_ui_translateVirtualKey(vk, lParam);
  if (code == 0 || code == -6 || code == -7 || code == -8) return;
  OPL_os_postNativeEvent(message == WM_KEYDOWN ? eventword::keyPressed(code) : eventword::keyReleased(code));
}

// WM_CHAR: control characters are dropped except backspace, which Java sees as -8.
void onChar(WPARAM wParam) {
  int32_t ch = static_cast<int32_t>(wParam & 0xFFFF);
  if (ch < 32) {
    if (ch != 8) return;
    ch = -8;
  }
  OPL_os_postNativeEvent(eventword::character(ch));
}

// Pointer messages: moves and releases only between a press and its release.
void onPointer(UINT message, LPARAM lParam) {
  int32_t x = LOWORD(static_cast<uintptr_t>(lParam)), y = HIWORD(static_cast<uintptr_t>(lParam));
  uint32_t type;
  if (message == WM_LBUTTONDOWN) {
    gUi.pointerDown = true;
    type = eventword::kPointerPressed;
  } else if (!gUi.pointerDown) {
    return;
  } else if (message == WM_MOUSEMOVE) {
    type = eventword::kPointerDragged;
  } else {
    gUi.pointerDown = false;
    type = eventword::kPointerReleased;
  }
  OPL_os_postNativeEvent(eventword::pointer(type, x, y));
}

// The platform request: a phone call, or the browser after the user agreed.
void onPlatformRequest(HWND hwnd, WPARAM wParam) {
  auto* copy = reinterpret_cast<WCHAR*>(wParam);
  if (!copy) return;
  gUi.platformRequest = true;
  std::u16string url = wide(copy);
  if (startsWith(url, u"tel:")) {
    if (gHooks.makeCall) gHooks.makeCall(url.c_str() + 4);
  } else if (startsWith(url, u"http:") || startsWith(url, u"https:")) {
    WCHAR text[kLocalizedChars] = {};
    bool found = gHooks.localizedText && gHooks.localizedText(4, 65, text, kLocalizedChars) && text[0];
    std::u16string caption = (found ? wide(text) : u"Open") + u" URL ?";
    int answer = MessageBoxW(hwnd, url.c_str(), caption.c_str(), MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST);
    if (answer != IDNO && gHooks.launchBrowser) gHooks.launchBrowser(url.c_str());
  }
  std::free(copy);
}

// WM_FILECHANGEINFO: storage cards added or removed reach the file-root registry.
void onFileChange(LPARAM lParam) {
  if (!SHChangeNotifyIsRecord(lParam)) return;
  auto* notify = reinterpret_cast<FILECHANGENOTIFY*>(lParam);
  LONG event = notify->fci.wEventId;
  if (event == SHCNE_DRIVEREMOVED || event == SHCNE_DRIVEADD) {
    auto path = reinterpret_cast<LPCWSTR>(notify->fci.dwItem1);
    if (gHooks.rootChanged) gHooks.rootChanged(event == SHCNE_DRIVEREMOVED ? 1 : 0, path, path);
    wakeVm();
  }
  SHChangeNotifyFree(notify);
}

// Thread entry adapter for CreateThread.
DWORD uiThreadEntry(LPVOID startEvent) { return OPL_ui_threadMain(startEvent); }

}  // namespace

void OPL_ui_setHooks(const MainWindowHooks* hooks) { gHooks = hooks ? *hooks : MainWindowHooks{}; }

const MainWindowHooks& OPL_ui_hooks() { return gHooks; }

UiGlobals& OPL_ui_globals() { return gUi; }

extern "C" int32_t OPL_ui_start() {
  OPL_ui_startThread();
  return 0;
}

extern "C" int32_t OPL_ui_shutdown() {
  OPL_ui_closeMainWindow();
  return 0;
}

void OPL_ui_startThread() {
  InitializeCriticalSection(&gUi.uiLock);
  gUiLockReady = true;
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  gUi.uiThread = CreateThread(nullptr, 0, uiThreadEntry, started, 0, nullptr);
  if (gUi.uiThread) SetThreadPriority(gUi.uiThread, THREAD_PRIORITY_HIGHEST);
  bool signalled = gUi.uiThread && WaitForSingleObject(started, kStartTimeoutMs) == WAIT_OBJECT_0;
  // A UI thread that is late may still signal its event: only a signalled one is closed.
  if (signalled || !gUi.uiThread) CloseHandle(started);
  OPL_ui_createMainWindow(nullptr);
  if (gHooks.fontCacheInit) gHooks.fontCacheInit();
}

DWORD OPL_ui_threadMain(LPVOID startBlock) {
  gUi.closing = false;
  OPL_ui_createMainWindow(static_cast<HANDLE>(startBlock));
  return 0;
}

void OPL_ui_createMainWindow(HANDLE startEvent) {
  HINSTANCE const kInstance = GetModuleHandleW(nullptr);
  gUi.instance = kInstance;
  if (gUi.mainWindow && IsWindow(gUi.mainWindow)) {
    std::lock_guard<std::mutex> lock(gTimerLock);
    gUi.timerDeadline = 0;
    return;
  }
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = OPL_ui_mainWindowProc;
  wc.hInstance = kInstance;
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);
  int width = GetSystemMetrics(SM_CXSCREEN);
  int bars = width > 320 ? 104 : 52;
  HWND hwnd = CreateWindowW(kClassName, kTitle, WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT, width,
                            GetSystemMetrics(SM_CYSCREEN) - bars, nullptr, nullptr, kInstance, nullptr);
  gUi.mainWindow = hwnd;
  if (hwnd && gHooks.mainWindowCreated) gHooks.mainWindowCreated();
  if (!startEvent) return;  // the VM thread's late creation runs no message loop
  wce::startInputScriptFromSetting();
  (gHooks.runFormUi ? gHooks.runFormUi : runPlainLoop)(kInstance, startEvent);
}

void OPL_ui_closeMainWindow() {
  if (gHooks.fontRelease) gHooks.fontRelease();
  if (!gUi.closing) {
    gUi.closing = true;
    KillTimer(gUi.mainWindow, kUiTimerId);
    if (gHooks.hideFormUi) gHooks.hideFormUi();
    SendMessageW(gUi.mainWindow, WM_CLOSE, 0, 0);
  }
  if (gUi.uiThread) {
    WaitForSingleObject(gUi.uiThread, kCloseTimeoutMs);
    CloseHandle(gUi.uiThread);
    gUi.uiThread = nullptr;
  }
  if (gUiLockReady) DeleteCriticalSection(&gUi.uiLock);
  gUiLockReady = false;
}

LRESULT OPL_ui_mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gHooks.mediaPreTranslate) {
    LRESULT result = 0;
    if (gHooks.mediaPreTranslate(hwnd, message, wParam, lParam, OPL_os_postNativeEvent, &result)) return result;
  }
  switch (message) {
    case WM_CREATE: {
      gUi.mainWindow = hwnd;
      GetSystemFontMetrics(&gUi.systemFont);
      SHCHANGENOTIFYENTRY entry{kDriveEventsMask, nullptr, FALSE};
      SHChangeNotifyRegister(hwnd, &entry);
      return 0;
    }
    case WM_CLOSE:
      // The user's close (from this window or the form window) asks for the orderly end the
      // VM loop then carries out: every MIDlet's destroyApp, the stores closed, the UI ended
      // last. Only the UI's own end, once closing, destroys the window.
      if (gUi.closing) break;
      OPL_os_postNativeEvent(eventword::kShutdownRequest);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      if (!gUi.closing) {
        gUi.closing = true;
        OPL_os_postNativeEvent(eventword::kShutdownRequest);
      }
      return 0;
    case WM_SIZE:
      postOrientation();
      return 0;
    case WM_ACTIVATE:
      onActivate(wParam);
      return 0;
    case WM_PAINT:
      return 0;
    case WM_HELP:
      onHelp();
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      onKey(message, wParam, lParam);
      return 0;
    case WM_CHAR:
      onChar(wParam);
      return 0;
    case WM_TIMER:
      if (wParam != kUiTimerId) break;
      timerFired(hwnd);
      OPL_os_postNativeEvent(eventword::kUiTimerExpired);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      onPointer(message, lParam);
      return 0;
    case kTaskMessage:
      OPL_os_postNativeEvent(eventword::privateTaskMessage(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)));
      return 0;
    case kNotifyMessage:
      OPL_os_postNativeEvent(eventword::kPrivateNotify);
      return 0;
    case kPlatformRequestMessage:
      onPlatformRequest(hwnd, wParam);
      break;
    case kSocketMessage:
      if (gHooks.socketEvent) gHooks.socketEvent(wParam, lParam);
      wakeVm();
      return 0;
    case WM_FILECHANGEINFO:
      onFileChange(lParam);
      break;
    default:
      if (message >= kWaveOpenMessage && message <= kWaveDoneMessage) {
        if (gHooks.mediaWaveMessage) gHooks.mediaWaveMessage(message, wParam, lParam);
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

extern "C" int32_t OPL_os_isPaused() { return gUi.paused ? 1 : 0; }

int32_t OPL_ui_translateVirtualKey(int virtualKey, LPARAM) {
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  int32_t code = midpKeyOfVirtualKey(virtualKey);
  if (code != 0) return code;
  if (virtualKey >= '0' && virtualKey <= '9') {
    if (!shift) return virtualKey;
    if (virtualKey == '3') return '#';
    if (virtualKey == '8') return '*';
  }
  return 0;
}

void OPL_ui_scheduleTimer(int64_t now, int64_t deadline) {
  std::lock_guard<std::mutex> lock(gTimerLock);
  if (gUi.timerDeadline != 0 && gUi.timerDeadline < deadline) return;
  gUi.timerDeadline = deadline;
  OPL_ui_setTimer(deadline - now);
}

int64_t OPL_ui_timerDeadline() {
  std::lock_guard<std::mutex> lock(gTimerLock);
  return gUi.timerDeadline;
}

void OPL_ui_setTimerFiringHook(void (*hook)()) {
  std::lock_guard<std::mutex> lock(gTimerLock);
  gTimerFiringHook = hook;
}

void OPL_ui_setTimer(int64_t delay) {
  // A deadline already passed fires at once rather than after a day.
  if (delay < 0) delay = 0;
  UINT ms = delay > 0xFFFFFFFFll ? static_cast<UINT>(kOneDayMs) : static_cast<UINT>(delay);
  SetTimer(gUi.mainWindow, kUiTimerId, ms, nullptr);
}

int32_t OPL_ui_postPlatformRequest(const WCHAR* url) {
  std::u16string text = wide(url);
  if (!startsWith(text, u"tel:") && !startsWith(text, u"http:") && !startsWith(text, u"https:")) return 0;
  auto* copy = static_cast<WCHAR*>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
  if (!copy) return 0;
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  if (!PostMessageW(gUi.mainWindow, kPlatformRequestMessage, reinterpret_cast<WPARAM>(copy), 0)) {
    std::free(copy);
    return 0;
  }
  return 1;
}

extern "C" int32_t OPL_ui_getOrientation(void* object) {
  int degrees = OPL_os_getDisplayOrientation();
  if (degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270) gUi.rotationIndex = degrees / 90;
  if (object) {
    int32_t index = gUi.rotationIndex;
    std::memcpy(static_cast<uint8_t*>(object) + zelk::layout::OBJ_FIELDS, &index, sizeof index);
  }
  return degrees;
}

extern "C" int32_t OPL_ui_postOrientationEvent(int32_t index) {
  if (index < 0 || index > 3) return 0;
  OPL_os_postNativeEvent(eventword::orientation(index));
  return 1;
}

extern "C" int32_t OPL_ui_selectRotation(int32_t index) { return index; }

int32_t OPL_ui_receiveInstallHandOver(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != kInstallHandOverTag || (data->cbData && !data->lpData)) return 0;
  std::string url(static_cast<const char*>(data->lpData), data->cbData);
  if (url.compare(0, 6, "wsp://") == 0) url = "http://" + url.substr(6);
  if (!gHooks.postInstallRequest) return 0;
  gHooks.postInstallRequest(url.c_str());
  return 1;
}
