// The headless screen: shown windows are composed into one RGB565 frame of the screen that
// tests read back; input comes from tests or an input script through the inject functions.
#include <algorithm>
#include <mutex>
#include <vector>

#include "screen_backends.h"
#include "window_internal.h"

namespace wce {
namespace {

// A top-level window as the screen knows it, with the pixels it last presented.
struct Shown {
  HWND hwnd;
  std::u16string title;
  RECT rect;
  bool visible;
  int width = 0, height = 0;    // size of `pixels`, the window surface's at its last present
  std::vector<uint16_t> pixels;
};

// The screen is composed when it is read: each point shows the front-most visible window
// over it, so a window behind that presents later cannot paint over one in front, and what
// a hidden or destroyed window covered shows the windows behind it again (or the task bar,
// which lies beneath them all).
class HeadlessScreen : public ScreenBackend {
 public:
  const char* name() const override { return "headless"; }

  void windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(hwnd);
    if (it == windows_.end()) {
      Shown s{hwnd, title, rect, visible};
      if (visible) windows_.insert(windows_.begin(), std::move(s));
      else windows_.push_back(std::move(s));
      return;
    }
    bool appears = visible && !it->visible;
    it->title = title;
    it->rect = rect;
    it->visible = visible;
    // A window that appears comes out on top, as a window mapped on a real display does.
    if (appears) toFront(it);
  }

  void windowDestroyed(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(hwnd);
    if (it != windows_.end()) windows_.erase(it);
  }

  void raised(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(hwnd);
    if (it != windows_.end()) toFront(it);
  }

  void present(HWND hwnd, const Surface& surface, const RECT& dirty) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(hwnd);
    if (it == windows_.end()) return;
    if (it->width != surface.width || it->height != surface.height) {
      it->width = surface.width;
      it->height = surface.height;
      it->pixels.assign(static_cast<size_t>(surface.width) * surface.height, 0);
    }
    if (dirty.left == 0 && dirty.right == surface.width && surface.stride == surface.width) {
      // Whole rows, one after another on both sides: one copy.
      const uint16_t* from = surface.pixels + static_cast<size_t>(dirty.top) * surface.stride;
      std::copy(from, from + static_cast<size_t>(dirty.bottom - dirty.top) * surface.width,
                it->pixels.begin() + static_cast<size_t>(dirty.top) * it->width);
      return;
    }
    for (LONG y = dirty.top; y < dirty.bottom; ++y) {
      const uint16_t* row = surface.pixels + static_cast<size_t>(y) * surface.stride;
      std::copy(row + dirty.left, row + dirty.right, it->pixels.begin() + static_cast<size_t>(y) * it->width + dirty.left);
    }
  }

  void taskBarChanged(const Surface* band) override {
    std::lock_guard<std::mutex> lock(mutex_);
    bandWidth_ = bandHeight_ = 0;
    band_.clear();
    if (!band || !band->pixels || band->width <= 0 || band->height <= 0) return;
    bandWidth_ = band->width;
    bandHeight_ = band->height;
    band_.resize(static_cast<size_t>(bandWidth_) * bandHeight_);
    for (int y = 0; y < bandHeight_; ++y) {
      const uint16_t* row = band->pixels + static_cast<size_t>(y) * band->stride;
      std::copy(row, row + bandWidth_, band_.begin() + static_cast<size_t>(y) * bandWidth_);
    }
  }

  // The screen pixel at (x, y): the front-most visible window's there, else the task bar's, else 0.
  uint16_t pixel(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    return pixelLocked(x, y);
  }

  // The whole screen, composed under one hold of the lock.
  std::vector<uint16_t> frame(int* width, int* height) {
    std::lock_guard<std::mutex> lock(mutex_);
    int w = screenWidth(), h = screenHeight();
    *width = w;
    *height = h;
    std::vector<uint16_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = pixelLocked(x, y);
    }
    return out;
  }

  // Titles of the visible windows, front first.
  std::vector<std::u16string> titles() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::u16string> out;
    for (const Shown& s : windows_) {
      if (s.visible) out.push_back(s.title);
    }
    return out;
  }

 private:
  // The pixel at (x, y) as pixel() gives it; the lock is held.
  uint16_t pixelLocked(int x, int y) const {
    if (x < 0 || y < 0 || x >= screenWidth() || y >= screenHeight()) return 0;
    for (const Shown& s : windows_) {
      if (!s.visible || x < s.rect.left || y < s.rect.top || x >= s.rect.right || y >= s.rect.bottom) continue;
      int wx = x - s.rect.left, wy = y - s.rect.top;
      if (wx >= s.width || wy >= s.height) return 0;
      return s.pixels[static_cast<size_t>(wy) * s.width + wx];
    }
    // Beneath every window: the task bar while it is shown.
    if (x < bandWidth_ && y < bandHeight_) return band_[static_cast<size_t>(y) * bandWidth_ + x];
    return 0;
  }
  std::vector<Shown>::iterator find(HWND hwnd) {
    return std::find_if(windows_.begin(), windows_.end(), [&](const Shown& s) { return s.hwnd == hwnd; });
  }
  // Moves a window to the front of the stacking order.
  void toFront(std::vector<Shown>::iterator it) { std::rotate(windows_.begin(), it, it + 1); }

  std::mutex mutex_;
  std::vector<Shown> windows_;  // front first
  std::vector<uint16_t> band_;  // the task bar's pixels, empty while it is hidden
  int bandWidth_ = 0, bandHeight_ = 0;
};

HeadlessScreen* gHeadless = nullptr;

}  // namespace

ScreenBackend* createHeadlessBackend() {
  if (!gHeadless) gHeadless = new HeadlessScreen;
  return gHeadless;
}

namespace headless {

uint16_t pixel(int x, int y) {
  auto* s = static_cast<HeadlessScreen*>(createHeadlessBackend());
  return s->pixel(x, y);
}

std::vector<uint16_t> frame(int* width, int* height) {
  auto* s = static_cast<HeadlessScreen*>(createHeadlessBackend());
  return s->frame(width, height);
}

std::vector<std::u16string> shownTitles() {
  auto* s = static_cast<HeadlessScreen*>(createHeadlessBackend());
  return s->titles();
}

}  // namespace headless
}  // namespace wce
