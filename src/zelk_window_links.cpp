// The links between the window parts and the device port (see zelk_window_links.h).
#include "zelk_window_links.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "amsNative.h"
#include "displayPort.h"
#include "formdlg.h"
#include "net_launch.h"
#include "nativeui_host.h"
#include "wce/screen.h"
#include "wince_utils.h"
#include "zelk_asynch.h"
#include "zelk_file_events.h"
#include "zelk_mainwnd.h"
#include "zelk_os.h"
#include "zelk_upcall.h"
#include "zelk_vmport.h"

namespace {

// The port's orientation entry has no result.
void setOrientation(int degrees) { OPL_os_setDisplayOrientation(degrees); }

// Window search and foreground with the port's untyped handles.
void* findWindow(LPCWSTR className, LPCWSTR title) { return FindWindowW(className, title); }
BOOL setForeground(void* window) { return SetForegroundWindow(static_cast<HWND>(window)); }

// The port posts upcalls through an untyped queue handle.
int postUpcall(void* queue, int target, int kind, int subtype, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t r = Zelk_postUpcallV(static_cast<UpcallQueue*>(queue), target, kind, subtype, format, args);
  va_end(args);
  return r;
}

// The wake-up event is the VM loop's own.
void createWakeEvent() { OPL_os_createWakeupEvent(); }

// A system property exists.
bool hasProperty(const char* key) { return OPL_os_getProperty(key) != nullptr; }

// The display's screen size: the platform's system metrics, which follow a rotation.
void screenSize(int32_t* width, int32_t* height) {
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
}

// Turns the platform's display to a rotation index, unless it is turned so already (a turn
// tells every window, the main window's orientation event included).
void rotateDisplay(int32_t index) {
  int degrees = index * 90;
  if (OPL_os_getDisplayOrientation() != degrees) OPL_os_setDisplayOrientation(degrees);
}

// The form window hears of the display's size when it differs from the size it holds.
void announceScreenSize(int32_t width, int32_t height) {
  if (width != FormDlg_getScreenWidth() || height != FormDlg_getScreenHeight()) FormDlg_setScreenSize(width, height);
}

// A localized text of the resource module into a terminated buffer of capacity units.
bool mainWindowText(int group, int number, WCHAR* buffer, int capacity) {
  if (buffer == nullptr || capacity < 1) return false;
  int n = OPL_os_localizedText(group, number, reinterpret_cast<uint16_t*>(buffer), capacity - 1);
  buffer[n > 0 ? n : 0] = 0;
  return n >= 0;
}

// The native UI's texts by their number in the resource module (the soft-key labels).
bool formText(int number, std::u16string* out) {
  uint16_t text[512];
  int n = OPL_os_resourceText(number, text, 512);
  if (n < 0) return false;
  out->assign(text, text + n);
  return true;
}

// The platform's help viewer is its browser: the page's URL names the host file.
void openHelp(LPCWSTR, LPCWSTR url) {
  std::u16string u(url);
  for (char16_t& c : u) {
    if (c == u'\\') c = u'/';
  }
  OPL_os_launchBrowser(u.c_str());
}

// The native form UI's view of the port.
HWND formMainWindow() { return OPL_ui_globals().mainWindow; }
void formInstallRequest(const char* url) {
  if (OPL_ui_hooks().postInstallRequest) OPL_ui_hooks().postInstallRequest(url);
}

// The screen setting as the start checks it: 1, or 0 after the line that refuses its value.
int checkScreenSetting() {
  wce::ScreenSetting setting;
  std::string refusal;
  if (wce::readScreenSetting(&setting, &refusal)) return 1;
  std::fprintf(stderr, "%s\n", refusal.c_str());
  std::fflush(stderr);
  return 0;
}

}  // namespace

extern "C" void OPL_os_sendInstallHandOver(void* window, const char* url, uint32_t length) {
  if (!window || (!url && length)) return;
  COPYDATASTRUCT data{kInstallHandOverTag, length, const_cast<char*>(url)};
  SendMessageW(static_cast<HWND>(window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void OPL_ui_linkWithPort() {
  ZelkLinks* links = OPL_os_links();
  links->OPL_ui_start = OPL_ui_start;
  links->OPL_ui_shutdown = OPL_ui_shutdown;
  links->OPL_os_isPaused = OPL_os_isPaused;
  links->OPL_os_setDisplayOrientation = setOrientation;
  links->FindWindowW = findWindow;
  links->SetForegroundWindow = setForeground;
  links->sendInstallHandOver = OPL_os_sendInstallHandOver;
  links->runEndStatus = wce::runEndStatus;
  links->checkScreenSetting = checkScreenSetting;
  links->Zelk_runTimers = Zelk_runTimers;
  links->Zelk_dispatchUpcalls = Zelk_dispatchUpcalls;
  links->Zelk_upcallsPending = Zelk_upcallsPending;
  links->Zelk_postUpcall = postUpcall;
  links->AMS_getEventQueue = AMS_getEventQueue;

  ZelkVmPort port = zelkVmPort();
  port.wakeVm = OPL_os_wakeVm;
  port.createWakeEvent = createWakeEvent;
  port.requestShutdown = OPL_os_requestShutdown;
  port.currentTimeMillis = OPL_os_currentTimeMillis;
  Zelk_setVmPort(&port);

  MainWindowHooks hooks = OPL_ui_hooks();
  hooks.requestVmState = Zelk_requestVmState;
  hooks.postInstallRequest = AMS_postInstallRequest;
  hooks.hasProperty = hasProperty;
  hooks.localizedText = mainWindowText;
  hooks.runFormUi = FormDlg_runUiThread;
  // A test script may read back what the form window shows (builds without the test
  // facilities answer "no form window").
  wce::setScriptDescriber(FormDlg_describe);
  // A script's waits report the form window's screen once it takes input.
  wce::setInputReadiness(FormDlg_takesInput);
  hooks.hideFormUi = FormDlg_hide;
  hooks.mainWindowCreated = OPL_ui_mainWindowCreated;
  hooks.makeCall = [](LPCWSTR number) { OPL_phone_makeCall(number); };
  hooks.launchBrowser = [](LPCWSTR url) { OPL_os_launchBrowser(url); };
  hooks.launchHelp = openHelp;
  hooks.rootChanged = [](int removed, LPCWSTR path, LPCWSTR) { OPL_file_rootChanged(removed, path); };
  OPL_ui_setHooks(&hooks);

  NuiHostPort host{};
  host.mainWindow = formMainWindow;
  host.currentTimeMillis = OPL_os_currentTimeMillis;
  host.scheduleTimer = OPL_ui_scheduleTimer;
  host.translateVirtualKey = OPL_ui_translateVirtualKey;
  host.property = OPL_os_getProperty;
  host.localizedText = formText;
  host.postInstallRequest = formInstallRequest;
  // Canvas game actions and key names come from the display port's key table.
  host.keyCodeToGameAction = OPL_ui_keyCodeToGameAction;
  host.gameActionToKeyCode = OPL_ui_gameActionToKeyCode;
  host.keyName = OPL_ui_getKeyName;
  NativeUi_setHostPort(&host);

  DisplayPlatform display{screenSize, announceScreenSize, rotateDisplay};
  OPL_ui_setDisplayPlatform(&display);
}
