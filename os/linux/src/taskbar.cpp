// The shell's task bar: the band across the top of the screen, as high as a caption, that
// shows the foreground window's caption while the task bar is shown (a full-screen window
// hides it and owns the band). It is drawn here into pixels of its own and handed to the
// screen backend, which keeps it beneath every window; the backend also hears the caption
// itself (the X11 screen titles its window with it). It is no window: it never takes the
// foreground, the focus or input, and no search for windows by title meets it.
#include <mutex>
#include <string>
#include <vector>

#include "gui_internal.h"
#include "wce/menu.h"
#include "wce/screen.h"
#include "window_internal.h"

namespace wce {
namespace gui {
namespace detail {
namespace {

// What the band was last drawn from; the same again draws nothing.
struct BandState {
  ScreenBackend* backend = nullptr;
  bool shown = false;
  int width = 0, height = 0;
  std::u16string caption;  // what the band shows (empty while hidden)
  std::u16string title;    // the foreground caption, shown or not

  bool operator==(const BandState& o) const {
    return backend == o.backend && shown == o.shown && width == o.width && height == o.height && caption == o.caption &&
           title == o.title;
  }
};

// Held through a whole refresh, so that two threads cannot hand the backend their bands in
// the wrong order.
std::mutex gBandLock;
bool gDrawnOnce = false;
BandState gDrawn;

// Pixels of the band's left and right margins before the caption.
constexpr int kMargin = 4;

// The caption of the foreground window; empty when there is none. Read from the window
// record itself: a message to the window could wait on a busy thread.
std::u16string foregroundCaption() {
  auto w = wce::detail::findWindow(GetForegroundWindow());
  if (!w || w->remote) return u"";
  std::lock_guard<std::mutex> lock(wce::detail::windowLock());
  return w->title;
}

// The band's pixels (RGB565, width by height, rows top first): the highlight colour with the
// caption in the highlight text colour and the system font, left-aligned, centred in height
// and cut with an ellipsis where it is too wide. Empty when drawing fails.
std::vector<uint16_t> drawBand(const std::u16string& caption, int width, int height) {
  void* bits = nullptr;
  HBITMAP bitmap = createRgb565Section(width, height, &bits);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return {};
  }
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(bitmap);
    return {};
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  RECT text{kMargin, 0, width - kMargin, height};
  if (!caption.empty() && text.right > text.left) {
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // DIB rows are padded to whole 32-bit words.
  size_t rowPixels = static_cast<size_t>((width * 2 + 3) & ~3) / 2;
  std::vector<uint16_t> out(static_cast<size_t>(width) * height);
  const auto* src = static_cast<const uint16_t*>(bits);
  for (int y = 0; y < height; ++y) {
    std::copy(src + y * rowPixels, src + y * rowPixels + width, out.begin() + static_cast<size_t>(y) * width);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return out;
}

}  // namespace

// Compares what the band would show now with what it shows, and draws it only when they differ.
void refreshTaskBar() {
  std::lock_guard<std::mutex> lock(gBandLock);
  BandState now;
  now.backend = &screen();
  now.shown = taskBarShown();
  now.width = wce::screenWidth();
  now.height = systemMetric(SM_CYCAPTION);
  now.title = foregroundCaption();
  if (now.shown) now.caption = now.title;
  if (gDrawnOnce && now == gDrawn) return;
  if (!gDrawnOnce || now.title != gDrawn.title || now.backend != gDrawn.backend) now.backend->captionChanged(now.title);
  BandState drawn = gDrawn;
  if (gDrawnOnce && now.backend == drawn.backend && now.shown == drawn.shown && now.width == drawn.width &&
      now.height == drawn.height && now.caption == drawn.caption) {
    gDrawn = now;  // only the title changed
    return;
  }
  if (!now.shown || now.width <= 0 || now.height <= 0) {
    now.backend->taskBarChanged(nullptr);
  } else {
    std::vector<uint16_t> pixels = drawBand(now.caption, now.width, now.height);
    if (pixels.empty()) return;  // tried again at the next change
    Surface band{pixels.data(), now.width, now.height, now.width};
    now.backend->taskBarChanged(&band);
  }
  gDrawn = now;
  gDrawnOnce = true;
}

}  // namespace detail
}  // namespace gui
}  // namespace wce
