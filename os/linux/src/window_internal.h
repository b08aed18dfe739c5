// Shared state of the window system's source files: windows, per-thread message queues and
// the helpers the screen, input and cross-process parts use.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <chrono>
#include <sys/socket.h>
#include <sys/un.h>

#include "wce/window.h"

namespace wce {
namespace detail {

using Clock = std::chrono::steady_clock;

struct Queue;

// A message sent from another thread, waiting for its result.
struct Sent {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;              // guarded by sender->mutex
  std::shared_ptr<Queue> sender;  // notified when done
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  Clock::time_point due;
};

// One thread's message queue.
struct Queue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<Sent>> sent;
  std::vector<Timer> timers;
  std::vector<HWND> invalid;  // windows waiting for WM_PAINT
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  DWORD threadId = 0;
  // Key state as of the key messages this thread has taken from its queue (GetKeyState).
  uint8_t keyDown[256] = {};
};

struct Window {
  HWND handle = nullptr;
  std::u16string className;
  WNDPROC proc = nullptr;
  std::u16string title;
  DWORD style = 0;
  HWND parent = nullptr;
  // A top-level window's owner (a dialog's window), always a top-level window, or null.
  HWND owner = nullptr;
  RECT rect{};  // screen rectangle for top-level windows, parent client coordinates else
  LONG_PTR userData = 0;
  bool visible = false;
  std::shared_ptr<Queue> queue;
  std::vector<uint16_t> pixels;  // top-level windows: the surface
  int surfaceWidth = 0, surfaceHeight = 0;
  // A window of another process found by FindWindowW.
  bool remote = false;
  int remotePid = 0;
  uint64_t remoteId = 0;
};

// What a layer above adds to the core's answers (the GUI layer's window tree). Hooks are
// called with no core lock held; a null hook is skipped.
struct WindowExtension {
  // A window long the core does not keep: true with its value.
  bool (*getLong)(HWND hwnd, int index, LONG_PTR* value);
  // Sets such a window long: true with the old value.
  bool (*setLong)(HWND hwnd, int index, LONG_PTR value, LONG_PTR* old);
  // Pixels the window's shown vertical scroll bar takes at the right of its client area.
  int (*scrollBarWidth)(HWND hwnd);
  // Puts the children of a window (the core's list, creation order) into z-order.
  void (*orderChildren)(HWND parent, std::vector<HWND>* children);
  // The foreground window, a top-level window's caption or visibility, or the screen size
  // may have changed: what shows them outside any window (the shell's task bar) follows.
  void (*shownChanged)();
};
// Installs the extension (one per process; null removes it).
void setWindowExtension(const WindowExtension* extension);

// Calls the extension's shownChanged hook, if any; no core lock may be held.
void notifyShownChanged();

// The process-wide window state lock (windows, classes, focus).
std::mutex& windowLock();
// The window behind a handle (the low bit ignored), or null.
std::shared_ptr<Window> findWindow(HWND hwnd);
// What the layers above read of a window most often.
struct WindowFacts {
  HWND parent = nullptr;
  RECT rect{};
  DWORD style = 0;
  bool visible = false;
};
// The facts of a window of this process, read under one hold of the lock; false for a bad or
// remote handle (facts null: only whether the window lives here).
bool readWindowFacts(HWND hwnd, WindowFacts* facts);
// Top-level windows of this process (not remote), in creation order.
std::vector<std::shared_ptr<Window>> topLevelWindows();
// Adds a proxy for a window of another process; returns its handle.
HWND addRemoteWindow(int pid, uint64_t remoteId, const std::u16string& className);
// The calling thread's queue, created on first use.
std::shared_ptr<Queue> currentQueue();
// Sets the size of a window and tells the backend; with `notify`, WM_SIZE is sent when it
// changed.
void resizeWindow(HWND hwnd, int width, int height, bool notify);
// Handle of a top-level window of this process with the class and title (null = any).
HWND findLocalWindow(const std::u16string& className, const std::u16string* title);

// The answer to a request of another process: a result and a window id.
struct WindowReply {
  int64_t result;
  uint64_t extra;
};
// Serves one request of another process (find, copy data, foreground); malformed requests
// get a zero reply.
WindowReply serveWindowRequest(uint32_t op, const std::vector<uint8_t>& payload);

// Cross-process part: starts the listener that lets other processes find this one's windows,
// first removing the markers that killed processes left.
void ensureWindowListener();
// Whether process `pid` listens for window requests on this data root (true when unsure).
bool windowListenerAnswers(int pid);
// Removes the marker files of processes that no longer listen (killed without their exit).
void removeStaleWindowMarkers();
// Fills in the socket address on which process `pid` listens for this data root; its length.
socklen_t windowListenerAddress(int pid, sockaddr_un* addr);
// Looks for a window of another process; null when none answers.
HWND findRemoteWindow(const std::u16string& className, const std::u16string* title);
// WM_COPYDATA to a window of another process; the remote result (0 when unreachable).
LRESULT sendRemoteCopyData(const Window& window, WPARAM wParam, const COPYDATASTRUCT* data);
// Brings a window of another process to the front.
BOOL foregroundRemote(const Window& window);

// Text helpers.
std::u16string toU16(LPCWSTR text);
std::string toUtf8(const std::u16string& text);
std::u16string fromUtf8(const std::string& text);

}  // namespace detail

enum class Pointer;
// The window that receives keys: the focus window, else the foreground window.
HWND keyTarget();
// Records a key as down or up for GetKeyState.
void setKeyDown(int virtualKey, bool down);
// Delivers a pointer action at a screen point to the window seen there (or the one that
// got the press).
void deliverPointer(Pointer what, int x, int y);
// The window a close from outside goes to: the foreground window, else the last one, else
// the first top-level window made.
HWND closeTarget();
// The foreground window, else the last one that had it; null before any had it.
HWND lastForegroundWindow();
// Whether a shown window takes input (setInputReadiness); null asks about the window the
// script's describer reports.
bool screenTakesInput(HWND hwnd);
// The window's close as a user gives it: once a window has shown and taken input (a close
// cannot come before there is something to close), waiting up to ms, then injectClose.
void closeOnceShown(int ms);
// The platform takes the screen from the foreground window (false) or gives it back.
void deliverActivation(bool active);

}  // namespace wce
