// Fuzz target: a program of drawing calls with any coordinates, sizes, pens and raster
// operations on a 16-bit and a 1-bit DIB section, through a clipped and moved origin.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wce/gdi.h"

namespace {

// Reads the next value of the program, 0 when it is used up.
template <typename T>
T take(const uint8_t*& data, size_t& size) {
  T v{};
  // A short tail fills only the first bytes of v and the rest stay 0, so a value cut off by the
  // end of the input is still defined.
  size_t n = size < sizeof(T) ? size : sizeof(T);
  memcpy(&v, data, n);
  data += n;
  size -= n;
  return v;
}

HDC makeDc(int bpp) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 40, -30, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
  bi.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  return dc;
}

}  // namespace

// Runs the input as up to 64 steps of at most 23 bytes each: an opcode, four coordinates and a
// pen. Clip and origin changes last into the later steps of the same input, so the calls are
// tested in combination.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HDC colour = makeDc(16), mono = makeDc(1);
  const DWORD rops[] = {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, PATCOPY, DSTINVERT, BLACKNESS, WHITENESS};
  int steps = 0;
  while (size > 0 && steps++ < 64) {
    uint8_t op = take<uint8_t>(data, size);
    // The top bit picks the destination and the other surface becomes the blit source, so cases 8
    // and 9 always convert between 16-bit and 1-bit pixels.
    HDC dc = (op & 0x80) ? mono : colour;
    HDC other = (op & 0x80) ? colour : mono;
    int a = take<int32_t>(data, size), b = take<int32_t>(data, size);
    int c = take<int32_t>(data, size), d = take<int32_t>(data, size);
    HPEN pen = CreatePen(take<uint8_t>(data, size) % 6, take<int8_t>(data, size), take<uint32_t>(data, size));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    switch (op & 0x0F) {
      case 0: Rectangle(dc, a, b, c, d); break;
      case 1: Ellipse(dc, a, b, c, d); break;
      case 2: RoundRect(dc, a, b, c, d, a ^ c, b ^ d); break;
      case 3: MoveToEx(dc, a, b, nullptr), LineTo(dc, c, d); break;
      case 4: {
        // The subtractions are done unsigned because c - a can overflow int, which is undefined: c
        // = INT_MIN, a = 1 wraps to INT_MAX instead.
        POINT pts[4] = {{a, b}, {c, d}, {a ^ d, b ^ c}, {static_cast<int>(static_cast<uint32_t>(c) - static_cast<uint32_t>(a)), static_cast<int>(static_cast<uint32_t>(d) - static_cast<uint32_t>(b))}};
        Polygon(dc, pts, 4);
        break;
      }
      case 5: {
        RECT r{a, b, c, d};
        DrawFocusRect(dc, &r);
        break;
      }
      case 6: {
        RECT r{a, b, c, d};
        DrawFrameControl(dc, &r, DFC_BUTTON, static_cast<UINT>(a));
        break;
      }
      // The cast keeps the index in 0..7 for negative coordinates: a = -1 becomes 4294967295, and
      // % 8 gives 7, WHITENESS, where a signed remainder would be -1.
      case 7: PatBlt(dc, a, b, c, d, rops[static_cast<uint32_t>(a) % 8]); break;
      case 8: StretchBlt(dc, a, b, c, d, other, d, c, b, a, rops[static_cast<uint32_t>(b) % 8]); break;
      case 9: BitBlt(dc, a, b, c, d, other, b, a, rops[static_cast<uint32_t>(c) % 8]); break;
      case 10: IntersectClipRect(dc, a, b, c, d); break;
      case 11: ExcludeClipRect(dc, a, b, c, d); break;
      case 12: SetViewportOrgEx(dc, a, b, nullptr); break;
      case 13: SetPixel(dc, a, b, static_cast<COLORREF>(c)), GetPixel(dc, c, d); break;
      case 14: {
        RECT r{a, b, c, d};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        break;
      }
      // Only opcode 15 gets here, since the switch looks at the low four bits.
      default: {
        RECT r{a, b, c, d};
        ExtTextOutW(dc, a, b, ETO_OPAQUE | ETO_CLIPPED, &r, u"Ag", 2, nullptr);
        break;
      }
    }
    // The old pen goes back first, as a pen must not be deleted while a DC still has it selected.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  // Each input starts from a clean state.
  for (HDC dc : {colour, mono}) {
    // Both DCs are static, so an origin or clip left by one input would change what the next one
    // draws and make a failure hard to repeat alone.
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
  }
  return 0;
}
