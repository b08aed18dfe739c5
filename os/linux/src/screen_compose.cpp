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
#include <utility>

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
  if (from >= to) return from;
  return from + static_cast<LONG>(wce_lastDifferentPixel(a + from, b + from, static_cast<size_t>(to - from)));
}

// The rectangle r clipped to the screen (empty where it lies outside).
RECT clipToScreen(const RECT& r) {
  RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, screenWidth()),
         std::min<LONG>(r.bottom, screenHeight())};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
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
  RECT c = clipToScreen(r);
  const int w = c.right - c.left;
  out->resize(static_cast<size_t>(w) * (c.bottom - c.top));
  uint16_t* to = out->data();
  composeSpans(
      c,
      [&](LONG y, LONG x, const uint16_t* from, LONG n) {
        uint16_t* at = to + static_cast<size_t>(y - c.top) * w + (x - c.left);
        if (from) std::copy(from, from + n, at);
        else std::fill(at, at + n, 0);
      },
      clipped);
}

// Hands out row y of c in one run when the front-most of the windows `over` (front first)
// that lies over the row shows its own pixels across all of c there; false, with nothing
// handed out, when it does not. The lock is held.
bool ScreenComposer::coversRow(const std::vector<const Shown*>& over, const RECT& c, LONG y, const SpanSink& sink) {
  for (const Shown* s : over) {
    if (y < s->rect.top || y >= s->rect.bottom) continue;
    const LONG wy = y - s->rect.top;
    if (s->rect.left > c.left || s->rect.right < c.right || wy >= s->height || c.right - s->rect.left > s->width) {
      return false;
    }
    sink(y, c.left, s->pixels.data() + static_cast<size_t>(wy) * s->width + (c.left - s->rect.left), c.right - c.left);
    return true;
  }
  return false;
}

void ScreenComposer::composeSpans(const RECT& r, const SpanSink& sink, RECT* clipped) {
  std::lock_guard<std::mutex> lock(mutex_);
  RECT c = clipToScreen(r);
  *clipped = c;
  if (c.right == c.left || c.bottom == c.top) return;
  // The visible windows over the rectangle, front first: each row is handed out front to
  // back, every pixel once, from the first window over it (what lies beneath is never read).
  std::vector<const Shown*> over;
  for (const Shown& s : windows_) {
    if (s.visible && !isEmpty(intersect(s.rect, c))) over.push_back(&s);
  }
  std::vector<std::pair<LONG, LONG>> open, next;  // columns of the row no window has covered yet
  for (LONG y = c.top; y < c.bottom; ++y) {
    if (coversRow(over, c, y, sink)) continue;
    open.assign(1, {c.left, c.right});
    for (const Shown* s : over) {
      if (y < s->rect.top || y >= s->rect.bottom) continue;
      const LONG a = std::max(c.left, s->rect.left), b = std::min(c.right, s->rect.right);
      if (a >= b) continue;
      // Its surface's pixels up to `edge`; black beyond, where the surface falls short.
      const LONG wy = y - s->rect.top;
      const LONG edge = wy < s->height ? std::min<LONG>(b, s->rect.left + s->width) : a;
      const uint16_t* row = s->pixels.data() + static_cast<size_t>(wy < s->height ? wy : 0) * s->width;
      next.clear();
      for (const auto& gap : open) {
        const LONG from = std::max(gap.first, a), to = std::min(gap.second, b);
        if (from >= to) {
          next.push_back(gap);
          continue;
        }
        if (from < edge) sink(y, from, row + (from - s->rect.left), std::min(to, edge) - from);
        if (to > edge) sink(y, std::max(from, edge), nullptr, to - std::max(from, edge));
        if (gap.first < from) next.push_back({gap.first, from});
        if (to < gap.second) next.push_back({to, gap.second});
      }
      open.swap(next);
      if (open.empty()) break;
    }
    // Beneath every window: the task bar while it is shown, black beside and below it.
    for (const auto& gap : open) {
      const LONG bandEnd = y < bandHeight_ ? std::min<LONG>(gap.second, bandWidth_) : gap.first;
      if (bandEnd > gap.first) {
        sink(y, gap.first, band_.data() + static_cast<size_t>(y) * bandWidth_ + gap.first, bandEnd - gap.first);
      }
      const LONG black = std::max(bandEnd, gap.first);
      if (black < gap.second) sink(y, black, nullptr, gap.second - black);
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

bool ScreenComposer::hasDamage() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !damage_.empty();
}

}  // namespace wce
