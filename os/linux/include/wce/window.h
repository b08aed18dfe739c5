// Windows of the platform layer: window classes and procedures, per-thread message queues,
// synchronous SendMessage across threads, PostMessage, window timers, quit, focus and
// activation, key state, screen metrics and display orientation, FindWindow and WM_COPYDATA
// across processes, shell notifications of storage cards, and the message box. Every top-level
// window is shown by the screen backend (wce/screen.h). Strings are UTF-16 (LPCWSTR).
#pragma once

#include <vector>

#include "wce/resources.h"
#include "wce/wintypes.h"

struct HWND__;
typedef HWND__* HWND;
typedef void* HICON;
typedef void* HCURSOR;
typedef void* HMENU;
typedef void* HBRUSH;
typedef uint16_t ATOM;
typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// --- messages ---
enum : UINT {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_SETTEXT = 0x000C,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_COPYDATA = 0x004A,
  WM_HELP = 0x0053,
  WM_NCDESTROY = 0x0082,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_COMMAND = 0x0111,
  WM_TIMER = 0x0113,
  WM_HOTKEY = 0x0312,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_USER = 0x0400,
  WM_APP = 0x8000,
  WM_FILECHANGEINFO = WM_APP + 0x0101,  // shell change notifications (0x8101)
};

// WM_ACTIVATE low word of wParam.
enum : UINT { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// WM_SIZE wParam.
enum : UINT { SIZE_RESTORED = 0 };
// Mouse key state in wParam of pointer messages.
enum : UINT { MK_LBUTTON = 0x0001 };

// --- virtual keys ---
enum : int {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_HELP = 0x2F,  // the keyboard's Help key
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_F1 = 0x70,
  VK_F2 = 0x71,
  VK_F3 = 0x72,
  VK_F4 = 0x73,
  VK_F8 = 0x77,
  VK_F9 = 0x78,
  VK_ACTION = 0x86,  // the device's action (centre) key
};

// --- styles and creation ---
enum : DWORD {
  WS_OVERLAPPED = 0x00000000,
  WS_CHILD = 0x40000000,
  WS_VISIBLE = 0x10000000,
  WS_POPUP = 0x80000000,
  CS_VREDRAW = 0x0001,
  CS_HREDRAW = 0x0002,
};
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };
enum : int { GWL_WNDPROC = -4, GWL_ID = -12, GWL_STYLE = -16, GWL_EXSTYLE = -20, GWL_USERDATA = -21 };

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

struct POINT {
  LONG x, y;
};

struct RECT {
  LONG left, top, right, bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// The data of WM_COPYDATA: a tag and a byte block, copied across processes.
struct COPYDATASTRUCT {
  DWORD_PTR dwData;
  DWORD cbData;
  LPVOID lpData;
};

enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001 };

// Low and high 16 bits of a message parameter; the signed forms for pointer coordinates.
inline WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline int GET_X_LPARAM(LPARAM v) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(v))); }
inline int GET_Y_LPARAM(LPARAM v) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(v))); }
inline LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(hi) & 0xFFFF) << 16 | (static_cast<DWORD>(lo) & 0xFFFF)));
}

// --- classes and windows ---
// Registers a window class for this process; 0 when the name is taken or missing.
ATOM RegisterClassW(const WNDCLASSW* wc);
// Removes a class that no window uses; FALSE otherwise.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Creates a window owned by the calling thread; WM_CREATE is sent before it returns (-1 from
// the procedure destroys it again and gives null). Top-level windows get a backend surface.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// CreateWindowExW without extended style.
HWND CreateWindowW(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                   int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys a window of the calling thread (children first): WM_DESTROY, then WM_NCDESTROY.
BOOL DestroyWindow(HWND hwnd);
// TRUE for a live window of this process (or a found window of another one).
BOOL IsWindow(HWND hwnd);
// Default processing: WM_CLOSE destroys the window, WM_PAINT validates it; otherwise 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls a window procedure directly.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Shows or hides a window; TRUE when it was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// TRUE while the window is shown.
BOOL IsWindowVisible(HWND hwnd);
// Sends WM_PAINT at once when the window has an invalid area.
BOOL UpdateWindow(HWND hwnd);
// Marks the window for painting; WM_PAINT comes when its thread's queue is otherwise empty.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Clears the invalid area.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Sets the title (the backend shows it for top-level windows).
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
// Copies the title (at most maxCount - 1 units and a NUL); returns its length.
int GetWindowTextW(HWND hwnd, WCHAR* text, int maxCount);
// Client area (0, 0, width, height; less the vertical scroll bar while the GUI layer shows
// one) and window rectangle on the screen.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Moves and resizes; WM_SIZE is sent when the size changed.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Window longs: GWL_USERDATA, GWL_STYLE (visibility and the child bit stay as they are) and
// GWL_WNDPROC (not null) are kept here; GWL_ID, GWL_EXSTYLE and the extra values (indexes 0
// and up) by the GUI layer when it is linked. 0 for a bad window or an unknown index; a set
// returns the old value.
LONG_PTR GetWindowLongW(HWND hwnd, int index);
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value);
typedef BOOL (*WNDENUMPROC)(HWND hwnd, LPARAM lParam);
// Calls proc for every descendant of the window, parents before their children, siblings in
// z-order when the GUI layer keeps one (else in creation order), until proc gives FALSE.
// Windows created or destroyed by proc are seen as of each level's start. FALSE for a bad
// parent or no proc.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
// The parent window, or null.
HWND GetParent(HWND hwnd);
// The thread id (wce::windowThreadId) owning the window; 0 for a bad handle.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
// Finds a top-level window by class (and title when not null): this process first, then the
// other processes of the same data root. A window of another process accepts WM_COPYDATA
// through SendMessageW and SetForegroundWindow.
HWND FindWindowW(LPCWSTR className, LPCWSTR title);

// --- messages ---
// Sends a message and returns the procedure's result. From another thread the call blocks
// until the owner thread has handled it, handling messages sent to the caller meanwhile;
// 0 when the window or its thread is gone. To a window of another process only WM_COPYDATA
// is carried (the data is copied), with the remote result.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for the window's thread; FALSE for a bad handle or a dead thread.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's loop to end: GetMessage returns 0 once the queue is empty.
void PostQuitMessage(int exitCode);
// Waits for the next message of the calling thread (sent messages are handled inside);
// 0 for WM_QUIT, else nonzero. hwnd and the range filter as in the platform (0, 0 = all).
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// As GetMessageW without waiting; FALSE when nothing is there.
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Character messages are made by the screen backends; this only reports key messages.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd; 0 for messages without a window.
LRESULT DispatchMessageW(const MSG* msg);

// --- timers ---
typedef void (*TIMERPROC)(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
// Starts or restarts timer `id` of the window: WM_TIMER (wParam = id) every `ms`, made when
// the owner thread's queue is otherwise empty. Returns id (nonzero) or 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc);
// Stops the timer; FALSE when it did not exist.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// --- focus, activation, key state ---
// Brings a top-level window to the front and activates it (the platform's form with the low
// bit set is accepted). Sends WM_ACTIVATE to the old and the new active window.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Keyboard focus: WM_KILLFOCUS to the old window, WM_SETFOCUS to the new; the previous one.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Bit 15 set while the key is down: as of the key messages the calling thread has taken
// from its queue (GetKeyState), or as the screen reports it now (GetAsyncKeyState).
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);

// --- screen ---
enum : int {
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYCAPTION = 4,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CYMENU = 15,
  SM_CXEDGE = 45,
  SM_CYEDGE = 46,
  SM_CXSMICON = 49,
  SM_CYSMICON = 50,
};
// Screen width and height in the current orientation, and the sizes of the screen's parts
// (scroll bar, caption, borders, edges, icons, menu); 0 for other indexes.
int GetSystemMetrics(int index);

// --- hot keys ---
enum : UINT { MOD_ALT = 0x1, MOD_CONTROL = 0x2, MOD_SHIFT = 0x4, MOD_WIN = 0x8, MOD_KEYUP = 0x1000 };
// Registers `virtualKey` as hot key `id` of the window: its presses and releases from the
// screen reach the window as posted WM_HOTKEY (wParam id, lParam MAKELPARAM(modifiers |
// MOD_KEYUP on release, key)) instead of key messages. FALSE when another live window holds
// the key or the window is bad.
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
// Ends hot key `id` of the window; FALSE when it was not registered.
BOOL UnregisterHotKey(HWND hwnd, int id);

struct TEXTMETRICW {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
  LONG tmAveCharWidth, tmMaxCharWidth;
};
// Metrics of the system font of the screen.
BOOL GetSystemFontMetrics(TEXTMETRICW* metrics);

// Display settings (orientation only). DMDO_* are the platform's orientation values.
enum : DWORD { DM_DISPLAYORIENTATION = 0x00800000 };
enum : DWORD { DMDO_0 = 0, DMDO_90 = 1, DMDO_180 = 2, DMDO_270 = 4 };
enum : DWORD { CDS_TEST = 0x00000002, CDS_RESET = 0x40000000 };
enum : LONG { DISP_CHANGE_SUCCESSFUL = 0, DISP_CHANGE_FAILED = -1, DISP_CHANGE_BADMODE = -2 };
struct DEVMODEW {
  WCHAR dmDeviceName[32];
  WORD dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra;
  DWORD dmFields;
  DWORD dmPelsWidth, dmPelsHeight;
  DWORD dmDisplayOrientation;
  BYTE reserved[192 - 64 - 8 - 4 - 12];
};
static_assert(sizeof(DEVMODEW) == 192, "the settings record is 192 bytes");
// With CDS_TEST fills the requested fields of the current settings; without it applies the
// orientation: the screen turns, top-level windows covering it are resized, and every
// top-level window is sent WM_SIZE before the call returns.
LONG ChangeDisplaySettingsEx(LPCWSTR device, DEVMODEW* mode, HWND hwnd, DWORD flags, LPVOID param);

// --- shell notifications of storage cards ---
enum : LONG { SHCNE_DRIVEREMOVED = 0x00000080, SHCNE_DRIVEADD = 0x00000100 };
struct SHCHANGENOTIFYENTRY {
  DWORD dwEventMask;
  LPWSTR pszWatchDir;
  BOOL fRecursive;
};
struct FILECHANGEINFO {
  DWORD cbSize;
  LONG wEventId;
  ULONG uFlags;
  DWORD_PTR dwItem1;  // LPCWSTR: the drive's path
  DWORD_PTR dwItem2;
  DWORD dwAttributes;
  DWORD nFileSize;
};
struct FILECHANGENOTIFY {
  DWORD dwRefCount;
  FILECHANGEINFO fci;
};
// Registers a window for WM_FILECHANGEINFO (lParam: FILECHANGENOTIFY*) on the masked events.
BOOL SHChangeNotifyRegister(HWND hwnd, SHCHANGENOTIFYENTRY* entry);
// Ends the registrations of a window.
BOOL SHChangeNotifyDeregister(HWND hwnd);
// TRUE when lParam is a notification record that has not been freed yet.
BOOL SHChangeNotifyIsRecord(LPARAM lParam);
// Frees a notification record (ignores anything else).
void SHChangeNotifyFree(FILECHANGENOTIFY* notify);

// --- message box ---
enum : UINT {
  MB_OK = 0x0,
  MB_YESNO = 0x4,
  MB_ICONINFORMATION = 0x40,
  MB_TOPMOST = 0x40000,
  MB_SETFOREGROUND = 0x10000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
// Asks the user; the answer comes from the screen backend's answer queue (a script or a
// test), else the setting ZELK_MSGBOX_ANSWER (yes, no, ok, cancel), else the first button.
int MessageBoxW(HWND hwnd, LPCWSTR text, LPCWSTR caption, UINT type);

// --- the layer's own services ---
namespace wce {
// Id of the calling thread as GetWindowThreadProcessId reports it.
DWORD windowThreadId();
// True when the calling thread has a message queue with messages waiting.
bool hasQueuedMessages();
// Waits up to `ms` until the threads owning top-level windows (other than the caller) have
// taken every posted message from their queues; false on time-out.
bool waitForInputIdle(int ms);
// The window clock behind window timers, MSG::time and the waits of message loops. It is
// the steady clock unless a test turns the virtual clock on: that one starts at the steady
// clock's reading and moves only when advanceClock moves it, so timers fire exactly when the
// test says and never by themselves.
void useVirtualClock(bool on);
// Milliseconds of the window clock (as MSG::time).
DWORD windowClockMs();
// Moves the virtual clock forward and wakes every waiting message loop; false (and nothing
// moves) when the virtual clock is off.
bool advanceClock(DWORD ms);
// The child windows of `parent` (not their descendants) in creation order.
std::vector<HWND> childWindows(HWND parent);
// The live window holding `virtualKey` as a hot key, with its id and modifiers; false when
// none does.
bool findHotKey(int virtualKey, HWND* hwnd, int* id, UINT* modifiers);
// Wakes every thread waiting in its message loop so that it looks at its queue and timers.
void wakeAllQueues();
// Dispatches what the calling thread has waiting (sent and posted messages, paint requests,
// due timers) until none is left or `limit` messages were handled; returns the count.
// WM_QUIT is left in the queue.
int pumpUntilIdle(int limit = 10000);
// Number of live windows of this process (tests).
int liveWindowCount();
// The last message box asked: its text and caption (tests).
struct MessageBoxRecord {
  std::u16string text, caption;
  UINT type;
  int answer;
};
bool lastMessageBox(MessageBoxRecord* record);
// Queues the answer of the next message box.
void queueMessageBoxAnswer(int answer);
// Tears down every window and queue of the process state (tests between cases): windows
// must belong to no running thread.
void resetWindowsForTest();
}  // namespace wce
