// The screen's composition (screen_compose.h): windows painted back to front over the task
// bar, so each point shows the front-most visible window over it; what a hidden or destroyed
// window covered shows the windows behind it again.
#include "screen_compose.h"

#include <algorithm>

namespace wce {

// The window's entry, or the end; the lock is held.
std::vector<ScreenComposer::Shown>::iterator ScreenComposer::find(HWND hwnd) {
  return std::find_if(windows_.begin(), windows_.end(), [&](const Shown& s) { return s.hwnd == hwnd; });
}

// Moves a window to the front of the stacking order.
void ScreenComposer::toFront(std::vector<Shown>::iterator it) { std::rotate(windows_.begin(), it, it + 1); }

void ScreenComposer::windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  if (it == windows_.end()) {
    Shown s{hwnd, title, rect, visible, 0, 0, {}};
    if (visible) windows_.insert(windows_.begin(), std::move(s));
    else windows_.push_back(std::move(s));
    return;
  }
  bool appears = visible && !it->visible;
  it->title = title;
  it->rect = rect;
  it->visible = visible;
  if (appears) toFront(it);
}

void ScreenComposer::windowDestroyed(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  if (it != windows_.end()) windows_.erase(it);
}

void ScreenComposer::raised(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  if (it != windows_.end()) toFront(it);
}

void ScreenComposer::present(HWND hwnd, const Surface& surface, const RECT& dirty) {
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

void ScreenComposer::taskBarChanged(const Surface* band) {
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

uint16_t ScreenComposer::pixel(int x, int y) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (x < 0 || y < 0 || x >= screenWidth() || y >= screenHeight()) return 0;
  // The front-most visible window over the point, as compose paints it last.
  for (const Shown& s : windows_) {
    if (!s.visible || x < s.rect.left || y < s.rect.top || x >= s.rect.right || y >= s.rect.bottom) continue;
    int wx = x - s.rect.left, wy = y - s.rect.top;
    if (wx >= s.width || wy >= s.height) return 0;
    return s.pixels[static_cast<size_t>(wy) * s.width + wx];
  }
  if (x < bandWidth_ && y < bandHeight_) return band_[static_cast<size_t>(y) * bandWidth_ + x];
  return 0;
}

void ScreenComposer::compose(const RECT& r, std::vector<uint16_t>* out, RECT* clipped) {
  std::lock_guard<std::mutex> lock(mutex_);
  RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, screenWidth()),
         std::min<LONG>(r.bottom, screenHeight())};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  *clipped = c;
  int w = c.right - c.left, h = c.bottom - c.top;
  out->assign(static_cast<size_t>(w) * h, 0);
  if (w == 0 || h == 0) return;
  // Beneath every window: the task bar while it is shown.
  for (LONG y = c.top; y < std::min<LONG>(c.bottom, bandHeight_); ++y) {
    LONG right = std::min<LONG>(c.right, bandWidth_);
    if (right <= c.left) break;
    const uint16_t* row = band_.data() + static_cast<size_t>(y) * bandWidth_;
    std::copy(row + c.left, row + right, out->begin() + static_cast<size_t>(y - c.top) * w);
  }
  // Then each visible window, back to front; where its surface falls short of its rectangle
  // the screen shows black.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    const Shown& s = *it;
    if (!s.visible) continue;
    RECT part{std::max(c.left, s.rect.left), std::max(c.top, s.rect.top), std::min(c.right, s.rect.right),
              std::min(c.bottom, s.rect.bottom)};
    if (part.left >= part.right || part.top >= part.bottom) continue;
    for (LONG y = part.top; y < part.bottom; ++y) {
      auto dst = out->begin() + static_cast<size_t>(y - c.top) * w;
      std::fill(dst + (part.left - c.left), dst + (part.right - c.left), 0);
      LONG wy = y - s.rect.top;
      if (wy >= s.height) continue;
      LONG from = part.left - s.rect.left, to = std::min<LONG>(part.right - s.rect.left, s.width);
      if (to <= from) continue;
      const uint16_t* row = s.pixels.data() + static_cast<size_t>(wy) * s.width;
      std::copy(row + from, row + to, dst + (part.left - c.left));
    }
  }
}

std::vector<uint16_t> ScreenComposer::frame(int* width, int* height) {
  std::vector<uint16_t> out;
  RECT clipped;
  compose(RECT{0, 0, screenWidth(), screenHeight()}, &out, &clipped);
  *width = clipped.right - clipped.left;
  *height = clipped.bottom - clipped.top;
  return out;
}

std::vector<std::u16string> ScreenComposer::titles() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::u16string> out;
  for (const Shown& s : windows_) {
    if (s.visible) out.push_back(s.title);
  }
  return out;
}

HWND ScreenComposer::windowAt(int x, int y) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Shown& s : windows_) {
    if (s.visible && x >= s.rect.left && y >= s.rect.top && x < s.rect.right && y < s.rect.bottom) return s.hwnd;
  }
  return nullptr;
}

RECT ScreenComposer::rectOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  return it == windows_.end() ? RECT{} : it->rect;
}

bool ScreenComposer::anyVisible() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(windows_.begin(), windows_.end(), [](const Shown& s) { return s.visible; });
}

}  // namespace wce
