// The headless screen: shown windows are composed into one RGB565 frame of the screen that
// tests read back; input comes from tests or an input script through the inject functions.
#include <algorithm>
#include <mutex>

#include "screen_backends.h"
#include "window_internal.h"

namespace wce {
namespace {

struct Shown {
  HWND hwnd;
  std::u16string title;
  RECT rect;
  bool visible;
};

class HeadlessScreen : public ScreenBackend {
 public:
  const char* name() const override { return "headless"; }

  void windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(hwnd);
    if (it == windows_.end()) windows_.push_back(Shown{hwnd, title, rect, visible});
    else *it = Shown{hwnd, title, rect, visible};
  }

  void windowDestroyed(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(hwnd);
    if (it != windows_.end()) windows_.erase(it);
  }

  void raised(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(hwnd);
    if (it == windows_.end()) return;
    Shown s = *it;
    windows_.erase(it);
    windows_.insert(windows_.begin(), s);
  }

  void present(HWND hwnd, const Surface& surface, const RECT& dirty) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(hwnd);
    if (it == windows_.end() || !it->visible) return;
    fitFrame();
    for (LONG y = dirty.top; y < dirty.bottom; ++y) {
      for (LONG x = dirty.left; x < dirty.right; ++x) {
        LONG sx = it->rect.left + x, sy = it->rect.top + y;
        if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
        frame_[static_cast<size_t>(sy) * width_ + sx] = surface.pixels[static_cast<size_t>(y) * surface.stride + x];
      }
    }
  }

  // The frame pixel at (x, y), 0 outside.
  uint16_t pixel(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    fitFrame();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return frame_[static_cast<size_t>(y) * width_ + x];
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
  std::vector<Shown>::iterator find(HWND hwnd) {
    return std::find_if(windows_.begin(), windows_.end(), [&](const Shown& s) { return s.hwnd == hwnd; });
  }
  // Keeps the frame as large as the screen in its current orientation.
  void fitFrame() {
    int w = screenWidth(), h = screenHeight();
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    frame_.assign(static_cast<size_t>(w) * h, 0);
  }

  std::mutex mutex_;
  std::vector<Shown> windows_;
  std::vector<uint16_t> frame_;
  int width_ = 0, height_ = 0;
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

std::vector<std::u16string> shownTitles() {
  auto* s = static_cast<HeadlessScreen*>(createHeadlessBackend());
  return s->titles();
}

}  // namespace headless
}  // namespace wce
