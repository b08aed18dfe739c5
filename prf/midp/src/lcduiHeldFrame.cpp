// The frame a GameCanvas flushed that the window copies later (the 40 ms rule held it back):
// it stays in the game's buffer, where the game drew it, until the game draws there again.
// The first drawing into that buffer afterwards keeps the frame's box aside first, so that
// the later copy still shows the frame as flushed and the common case (the game sleeps until
// its next frame, and the copy comes first) costs no copy of the frame at all.
#include <cstdlib>
#include <cstring>

#include "defaultLCDUI.h"

namespace {

// The one frame waiting for the window, and the copy of its box once the game drew again.
struct Held {
  const uint16_t* pixels = nullptr;  // the buffer's pixels (compared, read only while in use)
  int32_t stride = 0, width = 0, height = 0;
  int32_t box[4] = {0, 0, 0, 0};  // inclusive {x1, y1, x2, y2}
  uint16_t* aside = nullptr;      // the box's rows at the buffer's offsets, once kept aside
  size_t asideBytes = 0;          // size of the memory at `aside`
  bool keptAside = false;
};
Held g_held;

// Copies the rows of the held box from the buffer into the memory aside; false when that
// memory cannot be had (the frame is then lost, not torn: the caller drops it).
bool keepAside(Held& h) {
  size_t bytes = static_cast<size_t>(h.stride) * static_cast<size_t>(h.height);
  if (h.asideBytes < bytes) {
    void* more = std::realloc(h.aside, bytes);
    if (more == nullptr) return false;
    h.aside = static_cast<uint16_t*>(more);
    h.asideBytes = bytes;
  }
  const size_t from = static_cast<size_t>(h.box[0]) * 2;
  const size_t length = static_cast<size_t>(h.box[2] - h.box[0] + 1) * 2;
  const auto* in = reinterpret_cast<const uint8_t*>(h.pixels);
  auto* out = reinterpret_cast<uint8_t*>(h.aside);
  for (int32_t y = h.box[1]; y <= h.box[3]; ++y) {
    size_t row = static_cast<size_t>(y) * static_cast<size_t>(h.stride);
    std::memcpy(out + row + from, in + row + from, length);
  }
  h.keptAside = true;
  return true;
}

}  // namespace

void LCDUI_holdFrame(const ImageBuffer* b, const int32_t box[4]) {
  if (b == nullptr || b->pixels == nullptr || b->width <= 0 || b->height <= 0) return;
  int32_t clipped[4] = {box[0] < 0 ? 0 : box[0], box[1] < 0 ? 0 : box[1],
                        box[2] >= b->width ? b->width - 1 : box[2], box[3] >= b->height ? b->height - 1 : box[3]};
  if (clipped[0] > clipped[2] || clipped[1] > clipped[3]) return;
  Held& h = g_held;
  h.pixels = b->pixels;
  h.stride = b->stride;
  h.width = b->width;
  h.height = b->height;
  std::memcpy(h.box, clipped, sizeof h.box);
  h.keptAside = false;
}

bool LCDUI_heldFrame(HeldFrame* out) {
  const Held& h = g_held;
  if (h.pixels == nullptr) return false;
  out->pixels = h.keptAside ? h.aside : h.pixels;
  out->stride = h.stride;
  out->width = h.width;
  out->height = h.height;
  std::memcpy(out->box, h.box, sizeof out->box);
  return true;
}

void LCDUI_dropHeldFrame() {
  g_held.pixels = nullptr;
  g_held.keptAside = false;
}

void LCDUI_beforeDrawing(const ImageBuffer* b) {
  Held& h = g_held;
  if (b == nullptr || h.pixels == nullptr || h.keptAside || b->pixels != h.pixels) return;
  if (!keepAside(h)) LCDUI_dropHeldFrame();
}

void LCDUI_forgetHeldFrame(const uint16_t* pixels) {
  // Pixels made or freed at this address: a frame still in them is gone (one kept aside is ours).
  if (pixels != nullptr && g_held.pixels == pixels && !g_held.keptAside) LCDUI_dropHeldFrame();
}
