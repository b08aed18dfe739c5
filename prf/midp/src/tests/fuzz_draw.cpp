// libFuzzer target: the drawing entry points with arbitrary (often extreme) arguments on a
// small buffer, with arbitrary clips, alpha and stroke.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fakeVm.h"
#include "lcduiFont.h"
#include "nokiaGraphics.h"

namespace {
// Reads fuzzer bytes as values; zeros once they run out.
struct Input {
  const uint8_t* p;
  size_t n;
  // Joins four bytes, first one highest, and lets the low two bits choose the range of the result.
  // For 00 00 00 07 the low bits are 3 and bit 2 is set, so the result is INT32_MAX - 0.
  int32_t i32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; k++) v = v << 8 | byte();
    // Bias towards the edges of the range and small values.
    switch (v & 3) {
      case 0: return static_cast<int32_t>(v);
      // The top 12 bits give 0..4095, shifted to -2048..2047: well past the small buffers but far
      // from overflow.
      case 1: return static_cast<int32_t>(v >> 20) - 2048;
      // The top 6 bits give 0..63, shifted to -8..55, so shapes often straddle the edges of the
      // 23x17 target.
      case 2: return static_cast<int32_t>(v >> 26) - 8;
      default: return (v & 4) ? INT32_MAX - static_cast<int32_t>(v >> 28) : INT32_MIN + static_cast<int32_t>(v >> 28);
    }
  }
  // Leaves p and n alone once n is 0, so n cannot wrap round and the loop on in.n ends.
  uint8_t byte() {
    if (n == 0) return 0;
    n--;
    return *p++;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  // Static, so what one input draws is still in the pixels when the next input runs.
  static FakeImage* target = fakeVm_mutableImage(23, 17);
  static FakeImage* source = fakeVm_mutableImage(9, 7);
  ImageBuffer* b = fakeVm_buffer(target);
  const int32_t clip[4] = {in.i32(), in.i32(), in.i32(), in.i32()};
  DrawContext c;
  LCDUI_initContext(&c, b, clip, static_cast<uint16_t>(in.i32()), in.byte(), in.byte() & 1,
                    in.byte() & 1);
  int32_t a[8];
  // A round takes one byte for the operation and 32 for a[]; a round cut short by the end of the
  // input still runs, with zeros for the rest.
  while (in.n > 0) {
    int op = in.byte() % 13;
    for (int32_t& v : a) v = in.i32();
    switch (op) {
      case 0: LCDUI_drawLine(&c, a[0], a[1], a[2], a[3]); break;
      case 1: LCDUI_drawRect(&c, a[0], a[1], a[2], a[3]); break;
      case 2: LCDUI_fillRect(&c, a[0], a[1], a[2], a[3]); break;
      case 3: LCDUI_drawRoundRect(&c, a[0], a[1], a[2], a[3], a[4], a[5]); break;
      case 4: LCDUI_fillRoundRect(&c, a[0], a[1], a[2], a[3], a[4], a[5]); break;
      case 5: LCDUI_drawArc(&c, a[0], a[1], a[2], a[3], a[4], a[5]); break;
      case 6: LCDUI_fillArc(&c, a[0], a[1], a[2], a[3], a[4], a[5]); break;
      case 7: LCDUI_fillTriangle(&c, a[0], a[1], a[2], a[3], a[4], a[5]); break;
      case 8: {
        // The first two x values also supply the last two arguments of the call below, so large
        // coordinates meet large offsets.
        const int32_t xs[4] = {a[0], a[1], a[2], a[3]}, ys[4] = {a[4], a[5], a[6], a[7]};
        LCDUI_fillPolygon(&c, xs, ys, 4, a[0] >> 3, a[1] >> 3);
        break;
      }
      case 9:
        // The masks give 0..15 against a 9x7 source, so the rectangle can lie inside, across or
        // beyond it.
        LCDUI_drawRegion(&c, fakeVm_buffer(source), nullptr, a[0] & 15, a[1] & 15, a[2] & 15,
                         a[3] & 15, a[4] & 7, a[5], a[6], a[7] & 0x3F);
        break;
      case 10: {
        int32_t argb[16] = {};
        LCDUI_drawRGB(&c, argb, 16, a[0], a[1], a[2], a[3], a[4], a[5], a[6] & 1);
        // Sizes of 0..31 can exceed both the 23x17 target and the 16 elements of argb.
        LCDUI_getRGB(argb, 16, a[0], a[1], a[2], a[3], a[4] & 31, a[5] & 31, b, nullptr);
        break;
      }
      case 11: {
        LCDUI_copyArea(&c, a[0], a[1], a[2], a[3], a[4], a[5], a[6] & 0x3F);
        int16_t px[16] = {};
        NokiaGraphics_drawPixels(&c, px, 16, a[7] & 1, a[0], a[1], a[2], a[3], a[4], a[5],
                                 a[6], 4444);
        break;
      }
      default: {
        static bool fonts = false;
        // The font cache is set up at the first text operation and kept for the rest of the
        // process.
        if (!fonts) {
          LCDUI_fontCacheInit();
          fonts = true;
        }
        const uint16_t text[3] = {static_cast<uint16_t>(a[0]), static_cast<uint16_t>(a[1]), 'x'};
        LCDUI_drawText(&c, (a[2] & 3) * 32, a[3] & 7, a[4] % 64, a[5], a[6], a[7] & 0x7F, text, 3);
        break;
      }
    }
  }
  return 0;
}
