// The screen behind the windows: a backend shows top-level windows composed into one frame
// of the screen (headless: a frame the tests read back; X11: the same frame shown in one X
// window) and feeds the platform's input into the window
// system through the injection functions below, which every backend and the input script
// share. The backend is chosen once per process: the setting ZELK_SCREEN (headless, x11 or
// auto, in any case; auto takes X11 when a display can be opened). ZELK_SCREEN_SIZE (e.g. 240x320) sets
// the screen size in orientation 0; ZELK_INPUT_SCRIPT names an input script to replay.
#pragma once

#include <string>
#include <vector>

#include "wce/window.h"

namespace wce {

// A window's pixels: RGB565, `stride` pixels per row.
struct Surface {
  uint16_t* pixels;
  int width, height, stride;
};

// What the window system asks of a screen backend. Calls come from any thread.
class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // "headless" or "x11".
  virtual const char* name() const = 0;
  // A top-level window was created, shown or hidden, retitled, moved or resized.
  virtual void windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible) = 0;
  // A top-level window was destroyed.
  virtual void windowDestroyed(HWND hwnd) = 0;
  // The rectangle `dirty` of a window's surface should reach the screen.
  virtual void present(HWND hwnd, const Surface& surface, const RECT& dirty) = 0;
  // The rows at `from` (dirty's top-left pixel, rows `stride` pixels apart) are the window's
  // new pixels in `dirty`: they go into the window's `surface` and reach the screen, as a copy
  // into the surface and a present would. A backend that keeps a copy of its own may write
  // both places in one pass.
  virtual void presentCopy(HWND hwnd, const uint16_t* from, int stride, const Surface& surface, const RECT& dirty);
  // The window became the foreground window.
  virtual void raised(HWND hwnd) {}
  // The shell's task bar, a band at the top-left of the screen, now looks like `band`; null
  // while it is hidden. It lies beneath every window: a window over the band covers it.
  virtual void taskBarChanged(const Surface* band) {}
  // The foreground window's caption is now `caption` (empty: no window has the foreground).
  virtual void captionChanged(const std::u16string& caption) {}
  // The front-most shown top-level window at a screen point, as the screen shows it; null
  // where none is, or when the backend does not compose the screen.
  virtual HWND windowAt(int x, int y) { return nullptr; }
};

// The screens the setting ZELK_SCREEN asks for.
enum class ScreenSetting { kAuto, kHeadless, kX11 };
// Reads ZELK_SCREEN: auto, headless or x11, letters in any case; unset or empty is auto. False
// for any other value, with the one line that refuses it (naming it) in *refusal.
bool readScreenSetting(ScreenSetting* setting, std::string* refusal);

// The backend of this process (created on first use from the settings; a ZELK_SCREEN that
// readScreenSetting refuses ends the process with its line and status 1).
ScreenBackend& screen();
// Replaces the backend (tests); null returns to the one the settings choose.
void setScreenBackend(ScreenBackend* backend);
// Screen size in the current orientation, and the orientation in degrees.
int screenWidth();
int screenHeight();
int screenOrientation();

// The surface of a top-level window (null pixels for others).
Surface windowSurface(HWND hwnd);
// Hands a rectangle of the window's surface to the backend (null: all of it).
void presentWindow(HWND hwnd, const RECT* dirty);
// Writes rows of pixels made elsewhere into the rectangle `at` of a top-level window's
// surface and shows them, reading them once (`from` is at's top-left pixel, rows `stride`
// pixels apart); false, with nothing done, unless `at` lies inside the surface of a
// top-level window of this process.
bool presentPixels(HWND hwnd, const RECT& at, const uint16_t* from, int stride);

// --- input, as the platform delivers it; from any thread ---
// A key went down or up: WM_KEYDOWN / WM_KEYUP to the focus window (else the foreground
// window), key state updated; `character` (0 = none) follows a key-down as WM_CHAR. A press
// of a key that is down already is a held key's repeat: its messages carry the previous-state
// bit (bit 30 of lParam).
void injectKey(int virtualKey, bool down, char16_t character = 0);
// A character without a key (WM_CHAR).
void injectChar(char16_t character);
// The pointer at a screen point: WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP in client
// coordinates to the window seen there (the deepest child of the front-most top-level window
// at the point; where no window is, the foreground window), or to the window that took the
// press until its release. A press never changes the foreground window.
enum class Pointer { kDown, kMove, kUp };
void injectPointer(Pointer what, int x, int y);
// Another application takes the screen (false) or gives it back (true): WM_ACTIVATE.
void injectActivation(bool active);
// The display turns to `degrees` (0, 90, 180, 270).
bool injectOrientation(int degrees);
// A storage card is inserted (true) or removed, at the device path `path`: the card set
// changes (wce/storage.h), then the registered windows are notified; a path that names no
// card folder is ignored.
void injectStorageCard(bool added, const std::u16string& path);
// Closes the foreground window as the user would (WM_CLOSE); while no window has the
// foreground (the device is in the background), the last one that had it.
void injectClose();

// Runs the commands of an input script (one per line, '#' starts a comment):
//   wait-window <title> | sleep <ms> | key <vk|name> [down|up] [<char>] | char <c>
//   press|move|release|tap <x> <y> | activate | deactivate | orientation <deg>
//   card-add <path> | card-remove <path> | msgbox yes|no|ok|cancel | close
//   screenshot <host file> (test facilities only: the headless screen as a binary PPM)
//   describe <host file>: appends what the registered describer reports, then "---"
//   wait-text <ms> <text>: until the describer's report holds the text (the rest of the line,
//   as it stands), for up to ms; the script fails when it never does
// The whole script is read first: a bad line runs nothing. After each command the script
// waits until the windows' threads have taken what it posted. Returns false at the first bad
// line or failed wait (message in *error).
bool runInputScript(const std::string& text, std::string* error);
// One command of a script: its name, numbers and text as the command takes them.
struct ScriptCommand {
  std::string name;
  int a = 0, b = 0, c = 0;
  std::u16string text;
  std::string file;
};
// Reads a script into commands without running them; false at the first bad line.
bool parseInputScript(const std::string& text, std::vector<ScriptCommand>* commands, std::string* error);
// Sets the function whose text "describe" appends (the form window's; null: none).
void setScriptDescriber(std::string (*describe)());
// Sets the function that says whether a shown window takes input yet (the form window's: not
// before the screen it shows is complete, its commands and items in place); null: every shown
// window does. wait-window and wait-text report a screen only once it takes input, so a key
// sent at once after them reaches it.
void setInputReadiness(bool (*takesInput)(HWND hwnd));
// Starts a thread replaying the file named by ZELK_INPUT_SCRIPT, once per process. A script
// that cannot be read (a folder too), or a step that fails or cannot be read, ends the run in
// order (endRunInOrder) with kScriptFailureStatus.
void startInputScriptFromSetting();
// Ends the run in order because the platform cut it short (a failed input script, the screen
// lost): `who: reason` on stderr, then the window's close once a screen has shown and taken
// input (a run cut short while it starts waits for its first screen, up to 120 s, so the MIDlet
// started meanwhile ends too; then the close goes to the first window made, the application's
// main window), the orderly end that runs every MIDlet's destroyApp; the process ends with
// `status` (runEndStatus). If that end has not ended the process within kRunEndGraceMs of the
// close, it is ended at once with `status`.
// The first call's status holds; from any thread that holds no window-system lock.
void endRunInOrder(const std::string& who, const std::string& reason, int status);
// 0, or the status of the first endRunInOrder: the status the process ends with, as such a
// run must not read as a success.
int runEndStatus();
// How long an end of endRunInOrder is left before the process is ended.
constexpr int kRunEndGraceMs = 20000;
// The process status of a run whose input script failed.
constexpr int kScriptFailureStatus = 3;
// The process status of a run whose screen was lost (the X connection, the X window).
constexpr int kScreenLostStatus = 4;
// Says on stderr, once, that the run is headless because no display opened (ZELK_SCREEN
// unset or auto) and how such a run is driven; called when an application's first screen
// shows. Nothing when the headless screen was asked for or an input script drives the run.
void noteHeadlessScreen();
// True when nobody can give the run input: the headless screen without an input script, where
// a screen that waits for a key (an error alert) would wait for ever.
bool screenUnattended();

// The headless screen: one RGB565 frame of the whole screen composed from the shown windows.
namespace headless {
// The pixel at (x, y) of the screen; 0 outside.
uint16_t pixel(int x, int y);
// The whole screen, row by row, its size in *width and *height, composed under one lock so
// that a window presenting meanwhile shows either wholly before or wholly after.
std::vector<uint16_t> frame(int* width, int* height);
// Titles of the shown top-level windows, front first.
std::vector<std::u16string> shownTitles();
}  // namespace headless

// Translates a virtual-key name of the input script ("up", "return", "f1", "a", "0x86").
int virtualKeyByName(const std::string& name);

}  // namespace wce
