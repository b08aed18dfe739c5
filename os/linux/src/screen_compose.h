// The screen's composition, shared by the headless and the X11 screens: the shown top-level
// windows with the pixels each last presented, in stacking order, and the task bar beneath
// them all, composed into one RGB565 frame of the screen; it also answers which window lies
// at a point, so that the pointer hits the window that is seen there. A screen that keeps a
// composed frame of its own asks for damage: every change then records the screen
// rectangles whose pixels it altered, and nothing else, so that only those are composed again.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "wce/screen.h"

namespace wce {

class ScreenComposer {
 public:
  // A top-level window was created, shown or hidden, retitled, moved or resized; a window
  // that appears comes out on top, as a window mapped on a real display does.
  void windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible);
  // A top-level window is gone.
  void windowDestroyed(HWND hwnd);
  // Moves a window to the front.
  void raised(HWND hwnd);
  // Keeps the rectangle `dirty` of the window's surface. With damage kept, only the rows and
  // columns whose pixels differ from what the window showed are copied and count as damage.
  void present(HWND hwnd, const Surface& surface, const RECT& dirty);
  // The rows at `from` are the window's new pixels in `dirty`: into the window's surface and
  // kept, read once (ScreenBackend::presentCopy).
  void presentCopy(HWND hwnd, const uint16_t* from, int stride, const Surface& surface, const RECT& dirty);
  // The task bar's pixels (null: hidden).
  void taskBarChanged(const Surface* band);

  // The screen pixel at (x, y): the front-most visible window's there, else the task bar's, else 0.
  uint16_t pixel(int x, int y);
  // The screen rectangle r (clipped to the screen) composed row by row into *out; the
  // clipped rectangle in *clipped. One hold of the lock: a window presenting meanwhile shows
  // wholly before or wholly after.
  void compose(const RECT& r, std::vector<uint16_t>* out, RECT* clipped);
  // Where a composed run of pixels goes: n screen pixels of row y from column x on, read
  // from `from`, or black where `from` is null. Each pixel of the rectangle comes in exactly
  // one run, from whatever is seen there (nothing hidden is handed out).
  using SpanSink = std::function<void(LONG y, LONG x, const uint16_t* from, LONG n)>;
  // The screen rectangle r (clipped to the screen, the clipped rectangle in *clipped) handed
  // to `sink` as runs read straight from the windows' and the task bar's pixels, so that a
  // screen keeping a frame of another format converts them with no copy between. One hold
  // of the lock, as for compose.
  void composeSpans(const RECT& r, const SpanSink& sink, RECT* clipped);
  // The whole screen, its size in *width and *height.
  std::vector<uint16_t> frame(int* width, int* height);
  // Titles of the visible windows, front first.
  std::vector<std::u16string> titles();
  // The front-most visible window containing the screen point; null where none is.
  HWND windowAt(int x, int y);
  // The screen rectangle of a window as last told (empty when unknown).
  RECT rectOf(HWND hwnd);
  // True while some window is visible.
  bool anyVisible();

  // From now on every change records the screen rectangles it altered (off: nothing is kept).
  void keepDamage(bool on);
  // The screen rectangles altered since the last call (merged, clipped to the screen), and
  // forgets them: composing them into a frame composed before brings it up to date.
  std::vector<RECT> takeDamage();
  // True when some rectangle has been altered since the last takeDamage.
  bool hasDamage();

 private:
  // A top-level window as the screen knows it, with the pixels it last presented.
  struct Shown {
    HWND hwnd;
    std::u16string title;
    RECT rect;
    bool visible;
    int width = 0, height = 0;  // size of `pixels`, the window surface's at its last present
    std::vector<uint16_t> pixels;
  };
  std::vector<Shown>::iterator find(HWND hwnd);
  void toFront(std::vector<Shown>::iterator it);
  void damage(const RECT& r);
  void damageCovered(std::vector<Shown>::iterator it);
  void copyChanged(Shown& s, const Surface& surface, const RECT& dirty);
  bool coversRow(const std::vector<const Shown*>& over, const RECT& c, LONG y, const SpanSink& sink);
  bool fitPixels(Shown& s, const Surface& surface);

  std::mutex mutex_;
  std::vector<Shown> windows_;  // front first
  std::vector<uint16_t> band_;  // the task bar's pixels, empty while it is hidden
  int bandWidth_ = 0, bandHeight_ = 0;
  bool keepDamage_ = false;
  std::vector<RECT> damage_;  // screen rectangles altered since takeDamage, none overlapping
};

}  // namespace wce
