// The runtime's main window and its UI thread: the window procedure that turns platform
// input and notifications into event words and upcalls for Java, pauses and resumes the VM on
// deactivation and activation, carries out platform requests, and the UI timer. Other
// subsystems are reached through MainWindowHooks, which start-up fills in; a hook left null
// is skipped (or replaced by the small default named at the hook).
#ifndef ZELK_SRC_MAINWND_H
#define ZELK_SRC_MAINWND_H

#include <cstdint>

#include "wce/kernel.h"
#include "wce/window.h"
#include "zelk_platform_request.h"

// Private messages of the main window.
enum : UINT {
  kWaveOpenMessage = 0x3BB,
  kWaveDoneMessage = 0x3BD,
  kTaskMessage = WM_USER + 0x5F,             // 0x45F: wParam task, lParam payload
  kNotifyMessage = WM_USER + 0x61,           // 0x461
  kPlatformRequestMessage = WM_USER + 0x66,  // 0x466: wParam a copy of the URL
  kSocketMessage = WM_USER + 0xC9,           // 0x4C9: wParam socket, lParam event bits
  kUiTimerId = 0x1234,
  kInstallHandOverTag = 0x8002,
};

struct MainWindowHooks {
  // CPL_media_preTranslateMessage: nonzero consumes the message with *result.
  int (*mediaPreTranslate)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void (*post)(int32_t word),
                           LRESULT* result);
  // CPL_media_handleWaveMessage.
  void (*mediaWaveMessage)(UINT message, WPARAM wParam, LPARAM lParam);
  // NET_onSocketEvent.
  void (*socketEvent)(WPARAM socket, LPARAM eventBits);
  // OPL_file_rootChanged (removed 1 / added 0, the drive path twice).
  void (*rootChanged)(int removed, LPCWSTR path, LPCWSTR samePath);
  // OPL_phone_makeCall with the number after "tel:".
  void (*makeCall)(LPCWSTR number);
  // OPL_os_launchBrowser.
  void (*launchBrowser)(LPCWSTR url);
  // Starts the help viewer with its URL (default: a line on the debug output).
  void (*launchHelp)(LPCWSTR program, LPCWSTR url);
  // Zelk_requestVmState of the VM loop (the VM is woken through the VM port's wakeVm).
  int32_t (*requestVmState)(int32_t state, int32_t parameter, int32_t* oldParameter);
  // True when the system property exists ("TCKRunnerMIDP.URL").
  bool (*hasProperty)(const char* key);
  // Localized text (group, number) into buffer (capacity units with the NUL); false if none.
  bool (*localizedText)(int group, int number, WCHAR* buffer, int capacity);
  // Starts the native form UI on the UI thread: signals startEvent, runs the message loop
  // until WM_QUIT (default: shows the main window, signals, runs a plain loop).
  void (*runFormUi)(HINSTANCE instance, HANDLE startEvent);
  // The main window exists: the display's depth becomes that of its surfaces (16 bits).
  void (*mainWindowCreated)();
  // FormDlg_hide, LCDUI_fontCacheInit and the font port's release.
  void (*hideFormUi)();
  void (*fontCacheInit)();
  void (*fontRelease)();
  // AMS_postInstallRequest with a NUL-terminated UTF-8 URL (used by the hand-over receiver).
  void (*postInstallRequest)(const char* url);
  // The executable's device path ("\Program Files\Zelk\zelk.exe") and the UI language id
  // (defaults: the platform's module path and UI language).
  const WCHAR* (*modulePath)();
  LANGID (*uiLanguage)();
};

// The UI globals, one set for the process.
struct UiGlobals {
  HWND mainWindow;
  HINSTANCE instance;
  volatile bool closing;
  volatile bool paused;
  bool pointerDown;
  bool actionKey;
  volatile bool platformRequest;
  volatile bool backgroundRun;  // owned by the soft-key menu
  int64_t timerDeadline;        // ms; 0 = none; only under the timer lock (OPL_ui_timerDeadline)
  int rotationIndex;
  HANDLE uiThread;
  CRITICAL_SECTION uiLock;
  TEXTMETRICW systemFont;
};

// Installs the hooks (copied); null clears them.
void OPL_ui_setHooks(const MainWindowHooks* hooks);
// The installed hooks.
const MainWindowHooks& OPL_ui_hooks();
// The UI globals.
UiGlobals& OPL_ui_globals();

// Starts the UI thread with the main window; returns 0 (VM thread).
extern "C" int32_t OPL_ui_start();
// Closes the main window and waits for the UI thread; returns 0 (VM thread).
extern "C" int32_t OPL_ui_shutdown();
// Starts the UI thread and waits up to 10 s for its start signal.
void OPL_ui_startThread();
// The UI thread's entry.
DWORD OPL_ui_threadMain(LPVOID startBlock);
// Registers the class and creates the main window once; with a start event (the UI thread's
// call) it then runs the native form UI and its message loop.
void OPL_ui_createMainWindow(HANDLE startEvent);
// Ends the UI: close message and up to 1000 ms for the UI thread (VM thread).
void OPL_ui_closeMainWindow();
// The window procedure.
LRESULT OPL_ui_mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// 1 while the main window is inactive and Java is paused.
extern "C" int32_t OPL_os_isPaused();
// MIDP key code of a virtual key (Shift read from the key state); 0 when none.
int32_t OPL_ui_translateVirtualKey(int virtualKey, LPARAM lParam);
// The UI timer: keeps the earlier of the pending and the new deadline (ms). Any thread.
void OPL_ui_scheduleTimer(int64_t now, int64_t deadline);
// The pending UI timer deadline (ms), 0 for none. Any thread.
int64_t OPL_ui_timerDeadline();
// Tests (with the test facilities): runs hook on the UI thread while a firing timer is being
// ended, before its deadline is cleared. Null removes it.
void OPL_ui_setTimerFiringHook(void (*hook)());
// Sets window timer 0x1234 for `delay` ms (past deadlines fire at once; beyond 32 bits: a day).
void OPL_ui_setTimer(int64_t delay);

// Natives of the orientation: stores the rotation index into the object's first int field
// and returns the degrees; posts the orientation event for 0..3 (1) or refuses (0); returns
// the index unchanged.
extern "C" int32_t OPL_ui_getOrientation(void* object);
extern "C" int32_t OPL_ui_postOrientationEvent(int32_t index);
extern "C" int32_t OPL_ui_selectRotation(int32_t index);

// Receives the install hand-over of a second instance (WM_COPYDATA in the form window):
// tag 0x8002, exactly cbData bytes of URL, "wsp://" becoming "http://"; 1 when passed on.
int32_t OPL_ui_receiveInstallHandOver(const COPYDATASTRUCT* data);

#endif
