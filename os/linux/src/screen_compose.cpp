// The screen's composition (screen_compose.h): windows painted back to front over the task
// bar, so each point shows the front-most visible window over it; what a hidden or destroyed
// window covered shows the windows behind it again. Damage, where it is kept, is exact for
// changes of the stacking (a raised window damages only what covered it, a retitled one
// nothing) and found by comparison for pixels (a present or a new task bar damages the
// bounding box of the pixels that differ from what was shown).
#include "screen_compose.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pixel_copy.h"

namespace wce {
namespace {

// Damage rectangles kept apart at most; beyond that they merge into their bounding box.
constexpr size_t kMostDamageRects = 8;

// True when r holds no pixel.
bool isEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The pixels both rectangles hold (empty when none).
RECT intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The bounding box of two rectangles; an empty one adds nothing.
RECT unite(const RECT& a, const RECT& b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// True when both rectangles have the same corners.
bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// True when the rectangles overlap or share an edge, so that one box covers both well.
bool touch(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The first pixel from `from` up to `to` where rows a and b differ, or `to`.
LONG firstDifference(const uint16_t* a, const uint16_t* b, LONG from, LONG to) {
  if (from >= to) return to;
  return from + static_cast<LONG>(wce_firstDifferentPixel(a + from, b + from, static_cast<size_t>(to - from)));
}

// The last pixel from `from` up to `to` where rows a and b differ, one past it; `from` when
// they do not differ there.
LONG endOfDifference(const uint16_t* a, const uint16_t* b, LONG from, LONG to) {
  LONG i = to;
  while (i > from && a[i - 1] == b[i - 1]) --i;
  return i;
}

}  // namespace

// The window's entry, or the end; the lock is held.
std::vector<ScreenComposer::Shown>::iterator ScreenComposer::find(HWND hwnd) {
  return std::find_if(windows_.begin(), windows_.end(), [&](const Shown& s) { return s.hwnd == hwnd; });
}

// Moves a window to the front of the stacking order.
void ScreenComposer::toFront(std::vector<Shown>::iterator it) { std::rotate(windows_.begin(), it, it + 1); }

// Records the screen rectangle r as altered, merged with the rectangles it touches; the
// lock is held.
void ScreenComposer::damage(const RECT& r) {
  if (!keepDamage_) return;
  RECT d = intersect(r, RECT{0, 0, screenWidth(), screenHeight()});
  if (isEmpty(d)) return;
  for (size_t i = 0; i < damage_.size();) {
    if (touch(damage_[i], d)) {
      d = unite(d, damage_[i]);
      damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    } else {
      ++i;
    }
  }
  damage_.push_back(d);
  if (damage_.size() > kMostDamageRects) {
    RECT all{};
    for (const RECT& x : damage_) all = unite(all, x);
    damage_.assign(1, all);
  }
}

// Records what covered a visible window: the parts of it under visible windows in front of
// it, which its move to the front shows. The lock is held.
void ScreenComposer::damageCovered(std::vector<Shown>::iterator it) {
  if (!it->visible) return;
  for (auto front = windows_.begin(); front != it; ++front) {
    if (front->visible) damage(intersect(it->rect, front->rect));
  }
}

// Copies the pixels of `dirty` (window coordinates) that differ from what the window shows,
// row by row from the first to the last differing pixel, and records as damage the bounding
// box of each run of rows that differ (a visible window's only). The lock is held.
void ScreenComposer::copyChanged(Shown& s, const Surface& surface, const RECT& dirty) {
  RECT box{};
  auto flush = [&] {
    if (s.visible && !isEmpty(box)) {
      RECT at{box.left + s.rect.left, box.top + s.rect.top, box.right + s.rect.left, box.bottom + s.rect.top};
      damage(intersect(at, s.rect));
    }
    box = RECT{};
  };
  for (LONG y = dirty.top; y < dirty.bottom; ++y) {
    const uint16_t* from = surface.pixels + static_cast<size_t>(y) * surface.stride;
    uint16_t* to = s.pixels.data() + static_cast<size_t>(y) * s.width;
    LONG first = firstDifference(from, to, dirty.left, dirty.right);
    if (first == dirty.right) {
      flush();
      continue;
    }
    LONG end = endOfDifference(from, to, first, dirty.right);
    std::copy(from + first, from + end, to + first);
    box = unite(box, RECT{first, y, end, y + 1});
  }
  flush();
}

void ScreenComposer::windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  if (it == windows_.end()) {
    Shown s{hwnd, title, rect, visible, 0, 0, {}};
    if (visible) windows_.insert(windows_.begin(), std::move(s));
    else windows_.push_back(std::move(s));
    if (visible) damage(rect);
    return;
  }
  bool appears = visible && !it->visible;
  bool moved = !sameRect(it->rect, rect);
  // A title alone alters no pixel; what the window left and what it covers now do.
  if (it->visible && (!visible || moved)) damage(it->rect);
  if (visible && (appears || moved)) damage(rect);
  it->title = title;
  it->rect = rect;
  it->visible = visible;
  if (appears) toFront(it);
}

void ScreenComposer::windowDestroyed(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  if (it == windows_.end()) return;
  if (it->visible) damage(it->rect);
  windows_.erase(it);
}

void ScreenComposer::raised(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  if (it == windows_.end()) return;
  damageCovered(it);
  toFront(it);
}

// Gives the window's kept pixels the surface's size, all of them damaged, when it differs;
// true when they were made anew. The lock is held.
bool ScreenComposer::fitPixels(Shown& s, const Surface& surface) {
  if (s.width == surface.width && s.height == surface.height) return false;
  s.width = surface.width;
  s.height = surface.height;
  s.pixels.assign(static_cast<size_t>(surface.width) * surface.height, 0);
  // Everything the window shows may differ now.
  if (s.visible) damage(s.rect);
  return true;
}

void ScreenComposer::present(HWND hwnd, const Surface& surface, const RECT& dirty) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  if (it == windows_.end()) return;
  bool resized = fitPixels(*it, surface);
  if (keepDamage_ && !resized) {
    copyChanged(*it, surface, dirty);
    return;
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

void ScreenComposer::presentCopy(HWND hwnd, const uint16_t* from, int stride, const Surface& surface,
                                 const RECT& dirty) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = find(hwnd);
  if (it == windows_.end() || keepDamage_ || it->width != surface.width || it->height != surface.height) {
    // Damage is found by comparing with what the window showed, and a window of a new size
    // shows all of it anew: the plain way, the surface first.
    lock.unlock();
    const size_t n = static_cast<size_t>(dirty.right - dirty.left);
    for (LONG y = dirty.top; y < dirty.bottom; ++y) {
      const uint16_t* row = from + static_cast<size_t>(y - dirty.top) * stride;
      std::copy(row, row + n, surface.pixels + static_cast<size_t>(y) * surface.stride + dirty.left);
    }
    present(hwnd, surface, dirty);
    return;
  }
  const size_t n = static_cast<size_t>(dirty.right - dirty.left);
  uint16_t* kept = it->pixels.data();
  if (n == static_cast<size_t>(surface.width) && stride == surface.width && surface.stride == surface.width) {
    // Whole rows, one after another in all three places: one pass.
    size_t first = static_cast<size_t>(dirty.top) * surface.width;
    wce_copyPixelsTwice(from, surface.pixels + first, kept + first, n * static_cast<size_t>(dirty.bottom - dirty.top));
    return;
  }
  for (LONG y = dirty.top; y < dirty.bottom; ++y) {
    wce_copyPixelsTwice(from + static_cast<size_t>(y - dirty.top) * stride,
                        surface.pixels + static_cast<size_t>(y) * surface.stride + dirty.left,
                        kept + static_cast<size_t>(y) * it->width + dirty.left, n);
  }
}

void ScreenComposer::taskBarChanged(const Surface* band) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool shown = band && band->pixels && band->width > 0 && band->height > 0;
  if (keepDamage_) {
    if (shown && band->width == bandWidth_ && band->height == bandHeight_) {
      // The same band redrawn: only the pixels that differ.
      RECT box{};
      for (int y = 0; y < bandHeight_; ++y) {
        const uint16_t* now = band->pixels + static_cast<size_t>(y) * band->stride;
        const uint16_t* was = band_.data() + static_cast<size_t>(y) * bandWidth_;
        LONG first = firstDifference(now, was, 0, bandWidth_);
        if (first < bandWidth_) box = unite(box, RECT{first, y, endOfDifference(now, was, first, bandWidth_), y + 1});
      }
      damage(box);
    } else {
      damage(RECT{0, 0, bandWidth_, bandHeight_});
      if (shown) damage(RECT{0, 0, band->width, band->height});
    }
  }
  bandWidth_ = bandHeight_ = 0;
  band_.clear();
  if (!shown) return;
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
  out->resize(static_cast<size_t>(w) * h);
  if (w == 0 || h == 0) return;
  // A visible window whose pixels cover the whole rectangle hides all behind it: composing
  // starts there.
  auto bottom = windows_.rend();
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->visible && it->rect.left <= c.left && it->rect.top <= c.top && it->rect.right >= c.right &&
        it->rect.bottom >= c.bottom && c.right - it->rect.left <= it->width && c.bottom - it->rect.top <= it->height) {
      bottom = std::make_reverse_iterator(it + 1);
      break;
    }
  }
  if (bottom == windows_.rend()) {
    std::memset(out->data(), 0, out->size() * sizeof(uint16_t));
    // Beneath every window: the task bar while it is shown.
    for (LONG y = c.top; y < std::min<LONG>(c.bottom, bandHeight_); ++y) {
      LONG right = std::min<LONG>(c.right, bandWidth_);
      if (right <= c.left) break;
      const uint16_t* row = band_.data() + static_cast<size_t>(y) * bandWidth_;
      std::copy(row + c.left, row + right, out->begin() + static_cast<size_t>(y - c.top) * w);
    }
  }
  // Then each visible window, back to front; where its surface falls short of its rectangle
  // the screen shows black.
  for (auto it = bottom == windows_.rend() ? windows_.rbegin() : bottom; it != windows_.rend(); ++it) {
    const Shown& s = *it;
    if (!s.visible) continue;
    RECT part{std::max(c.left, s.rect.left), std::max(c.top, s.rect.top), std::min(c.right, s.rect.right),
              std::min(c.bottom, s.rect.bottom)};
    if (part.left >= part.right || part.top >= part.bottom) continue;
    for (LONG y = part.top; y < part.bottom; ++y) {
      auto dst = out->begin() + static_cast<size_t>(y - c.top) * w;
      LONG wy = y - s.rect.top;
      LONG from = part.left - s.rect.left, to = wy < s.height ? std::min<LONG>(part.right - s.rect.left, s.width) : from;
      to = std::max(to, from);
      if (to > from) {
        const uint16_t* row = s.pixels.data() + static_cast<size_t>(wy) * s.width;
        std::copy(row + from, row + to, dst + (part.left - c.left));
      }
      std::fill(dst + (to + s.rect.left - c.left), dst + (part.right - c.left), 0);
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

void ScreenComposer::keepDamage(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  keepDamage_ = on;
  damage_.clear();
}

std::vector<RECT> ScreenComposer::takeDamage() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RECT> out;
  out.swap(damage_);
  return out;
}

}  // namespace wce
