// Fuzz target: text of any content (it comes from MIDlets) measured and drawn with any
// DrawText flags, rectangle and font size into a small DIB section.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wce/gdi.h"

// Turns each input into one font, one rectangle and one UTF-16 string, and passes them to
// DrawTextW, GetTextExtentPoint32W and ExtTextOutW. Bytes 0-3 hold the format, 4-7 the box, 8 the
// font height, 9 the pitch and style bits, and the rest is text. The DC and its bitmap are kept
// for later inputs, so the font must be selected out before it is deleted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  static HDC dc = nullptr;
  if (!dc) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 64, -48, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  }
  UINT format;
  memcpy(&format, data, 4);
  int8_t box[4];
  memcpy(box, data + 4, 4);
  int8_t height = static_cast<int8_t>(data[8]);
  BYTE pitch = data[9];
  std::vector<char16_t> text((size - 10) / 2);
  if (!text.empty()) memcpy(text.data(), data + 10, text.size() * 2);
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfPitchAndFamily = pitch;
  lf.lfWeight = (pitch & 0x80) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = pitch & 0x40 ? 1 : 0;
  lf.lfUnderline = pitch & 0x04 ? 1 : 0;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  // box[2] and box[3] are signed sizes, so the rectangle can be inverted: {10, 5, -3, 4} gives
  // left 10, right 7.
  RECT r{box[0], box[1], box[0] + box[2], box[1] + box[3]};
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, format & ~0x0100u);
  SIZE s;
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &s);
  ExtTextOutW(dc, box[0], box[1], ETO_CLIPPED | ETO_OPAQUE, &r, text.data(), static_cast<UINT>(text.size()), nullptr);
  SelectObject(dc, old);
  DeleteObject(font);
  return 0;
}
