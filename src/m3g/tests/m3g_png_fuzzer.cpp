// Fuzzes the PNG decoder behind Image2D: any input either decodes to an image whose planes
// match its size and format, or is refused with handle 0.
#include <cstddef>
#include <cstdint>

#include "m3g_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = M3G_Engine_init() == 1;
  if (!started || size > (1u << 24)) return 0;
  M3GHandle h = 0;
  if (M3GNative_decodePng(static_cast<int32_t>(size), data, &h) != 1) {
    if (h != 0) __builtin_trap();
    return 0;
  }
  int32_t w = 0, ht = 0, fmt = 0;
  M3G_Image2D_getWidth(h, &w);
  M3G_Image2D_getHeight(h, &ht);
  M3G_Image2D_getFormat(h, &fmt);
  if (w < 1 || ht < 1 || fmt < 97 || fmt > 100) __builtin_trap();
  uint16_t* color = nullptr;
  M3G_Image2D_getColorPlane(h, &color);
  // Touch the last pixel: the plane must hold width * height values.
  volatile uint16_t last = color[static_cast<size_t>(w) * ht - 1];
  (void)last;
  M3G_Object3D_release(h);
  return 0;
}
