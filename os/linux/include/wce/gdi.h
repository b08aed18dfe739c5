// Drawing of the platform layer: device contexts over 16-bit (RGB565) and 1-bit DIB sections
// and over window surfaces, brushes, pens, bitmaps, fonts rendered by FreeType in monochrome
// (so every build draws the same pixels), text output and measurement, painting of windows
// with clipping that leaves child windows alone, and the system colours.
//
// Every GDI handle (HDC, HBITMAP, HBRUSH, HPEN, HFONT) is an index into a table with a
// generation number, never an address: a deleted object's handle stays invalid even after
// its table slot is reused, and calls with a stale handle fail instead of touching another
// object. All functions may be called from any thread; one lock serialises them.
#pragma once

#include "wce/window.h"

typedef DWORD COLORREF;
typedef void* HGDIOBJ;
typedef void* HBITMAP;
typedef void* HPEN;
typedef void* HFONT;
typedef void* HRGN;
struct HDC__;
typedef HDC__* HDC;

// Colours are 0x00BBGGRR.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// --- bitmaps ---
enum : DWORD { BI_RGB = 0, BI_BITFIELDS = 3 };
enum : UINT { DIB_RGB_COLORS = 0 };
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth, biHeight;  // a negative height is a top-down bitmap
  WORD biPlanes, biBitCount;
  DWORD biCompression, biSizeImage;
  LONG biXPelsPerMeter, biYPelsPerMeter;
  DWORD biClrUsed, biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
// The header and, for 1-bit bitmaps, the two colours (for BI_BITFIELDS 16-bit bitmaps the
// three masks, which must be RGB565).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[3];
};
struct BITMAP {
  LONG bmType, bmWidth, bmHeight, bmWidthBytes;
  WORD bmPlanes, bmBitsPixel;
  LPVOID bmBits;
};

// --- logical fonts ---
enum : LONG { FW_DONTCARE = 0, FW_NORMAL = 400, FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900 };
enum : BYTE { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2 };
enum : BYTE { FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30 };
enum : BYTE { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1 };
enum : BYTE { NONANTIALIASED_QUALITY = 3 };
constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
  LONG lfHeight;  // negative: character height in pixels; positive: cell height; 0: default
  LONG lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
  BYTE lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};

// --- stock objects ---
enum : int {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = NULL_BRUSH,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  SYSTEM_FONT = 13,
  DEFAULT_GUI_FONT = 17,
};
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_NULL = 5 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : DWORD {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  PATCOPY = 0x00F00021,
  DSTINVERT = 0x00550009,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
};

// --- system colours ---
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENU = 4,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_STATIC = 25,
  COLOR_STATICTEXT = 26,
  COLOR_COUNT = 27,
};
// The colour of a system element (RGB(0,0,0) for unknown indexes).
COLORREF GetSysColor(int index);
// A brush of a system colour; it is a stock object (DeleteObject ignores it).
HBRUSH GetSysColorBrush(int index);

// --- objects ---
// A stock object, or null for an unknown index.
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF colour);
HPEN CreatePen(int style, int width, COLORREF colour);
// A font for the logical font; fonts come from the faces shipped with the layer: a sans
// serif face for proportional and system fonts (bold at weight 600 or more, italic), a
// monospace face for fixed-pitch or modern fonts and for the face names "Courier New" and
// "Courier", and a wide-coverage face for characters the chosen face lacks.
HFONT CreateFontIndirectW(const LOGFONTW* font);
// A DIB section of 16 (RGB565) or 1 bits per pixel; *bits receives its pixel rows (top-down
// for a negative height, bottom-up otherwise, rows padded to 4 bytes). Null for other depths,
// sizes that are not positive or above 8192, or bad masks.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A 16-bit bitmap (1-bit when the DC is a memory DC holding a 1-bit bitmap), all black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of 1 or 16 bits per pixel with optional initial top-down rows (word-padded).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Deletes an object; FALSE for a stock object, a stale handle, or an object selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
// Fills a BITMAP, LOGFONTW or LOGBRUSH-sized record; the byte count written, 0 on failure.
int GetObjectW(HGDIOBJ object, int size, void* out);
// Object kinds GetObjectType reports.
enum : DWORD { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_MEMDC = 10 };
DWORD GetObjectType(HGDIOBJ object);

// --- device contexts ---
// A memory DC (holding a 1 by 1 black bitmap until one is selected); the argument is ignored.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A DC on a window's client area (null for a bad or null window). Drawing is clipped to the
// window and its ancestors and leaves the visible child windows and siblings above alone.
// ReleaseDC shows what was drawn.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Selects a bitmap (memory DCs only), brush, pen or font; returns the previous one or null.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// Narrows the DC's clipping to a rectangle (logical coordinates); the region kind (1 empty,
// 2 simple, 3 complex), 0 on failure.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// Removes a rectangle from the DC's clipping.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// With a null region: the clipping returns to the whole bitmap or window (other regions
// are not supported and give 0).
int SelectClipRgn(HDC dc, HRGN region);
// The bounding box of the clipping in logical coordinates.
int GetClipBox(HDC dc, RECT* rect);
// Moves the origin of logical coordinates (window DCs start at the client origin).
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);

// --- drawing ---
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// The rectangle's outline with the current pen, its inside with the current brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// A closed polygon filled (even-odd rule) with the current brush and outlined with the pen.
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
// A line from the current position to (x, y), not including (x, y).
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
// Inverts every other pixel of the rectangle's outline (drawing it twice removes it).
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// Frame controls: a check box, radio button or push button in the rectangle.
enum : UINT { DFC_BUTTON = 4 };
enum : UINT {
  DFCS_BUTTONCHECK = 0x0000,
  DFCS_BUTTONRADIO = 0x0004,
  DFCS_BUTTONPUSH = 0x0010,
  DFCS_INACTIVE = 0x0100,
  DFCS_PUSHED = 0x0200,
  DFCS_CHECKED = 0x0400,
  DFCS_FLAT = 0x4000,
};
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT kind, UINT state);
enum : UINT { BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, EDGE_SUNKEN = 0x000A, EDGE_RAISED = 0x0005 };
enum : UINT { BF_RECT = 0x000F };
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Copies a rectangle between DCs with a raster operation. From a 1-bit source, 0 bits take
// the destination's text colour and 1 bits its background colour; into a 1-bit destination,
// source pixels of the source DC's background colour become 1 and all others 0.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
// BitBlt with scaling (nearest pixel); negative sizes mirror.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop);

// --- text ---
// Logical-font metrics (the system font's are what GetSystemFontMetrics reports).
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Weight, italic, pitch and family of the selected font (TEXTMETRICW of the window part does
// not carry them).
struct TEXTMETRICEXTRA {
  LONG tmWeight;
  BYTE tmItalic, tmUnderlined, tmPitchAndFamily;
};
BOOL GetTextMetricsExtra(HDC dc, TEXTMETRICEXTRA* extra);
struct SIZE {
  LONG cx, cy;
};
// Width (sum of advances) and height of `count` characters in the selected font.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
// How many of the characters fit in maxExtent pixels (*fit), and the advance sum up to each.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
enum : UINT { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004 };
// Draws characters with their cell's top-left at (x, y); ETO_OPAQUE fills `rect` with the
// background colour first, ETO_CLIPPED clips to it.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
enum : UINT {
  DT_TOP = 0x0000,
  DT_LEFT = 0x0000,
  DT_CENTER = 0x0001,
  DT_RIGHT = 0x0002,
  DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008,
  DT_WORDBREAK = 0x0010,
  DT_SINGLELINE = 0x0020,
  DT_EXPANDTABS = 0x0040,
  DT_NOCLIP = 0x0100,
  DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800,
  DT_EDITCONTROL = 0x2000,
  DT_END_ELLIPSIS = 0x8000,
};
// Draws text in a rectangle and returns the height of the text (0 on failure). Line breaks
// are "\r\n", "\n" or "\r" alone; DT_WORDBREAK breaks lines after blanks (a word wider than
// the line stays whole unless DT_EDITCONTROL is given, which breaks it at the last character
// that fits); DT_CALCRECT draws nothing and sets the rectangle's right and bottom to what
// the text needs; '&' underlines the next character and "&&" shows one '&' unless
// DT_NOPREFIX; DT_END_ELLIPSIS ends a single line that does not fit with "...";
// DT_VCENTER and DT_BOTTOM apply with DT_SINGLELINE; text is clipped to the rectangle
// unless DT_NOCLIP.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);

// --- painting ---
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore, fIncUpdate;
  BYTE rgbReserved[32];
};
// Starts painting a window: validates it, sends WM_ERASEBKGND (when the procedure gives 0
// the client area is filled with COLOR_WINDOW) and hands out a window DC.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
// Releases the DC of BeginPaint, draws the window's scroll bar and shows the result.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
enum : UINT { WM_ERASEBKGND = 0x0014 };

namespace wce {
namespace gui {
// Number of live GDI objects and DCs (tests check that nothing leaks).
int liveGdiObjects();
// The folder font files were found in ("" when none): the setting ZELK_FONT_DIR, the
// "fonts" folder beside the executable, else the font folders of the system.
std::string fontFileFor(const char* fileName);
// RGB565 of a colour, and back.
uint16_t toRgb565(COLORREF colour);
COLORREF fromRgb565(uint16_t pixel);
// A top-down RGB565 DIB section of width x height pixels (CreateDIBSection with the 16-bit
// masks); *bits gets its pixels, rows padded to whole 32-bit words. Null when it cannot be made.
HBITMAP createRgb565Section(int width, int height, void** bits);
// Shows a width x height block of RGB565 pixels (`from` its top-left pixel, rows `stride`
// bytes apart) at the client point (x, y) of a window, as a BitBlt to the window's DC and its
// release would, but reading the rows once: they go to the window's surface and to the
// screen together. False, with nothing done, where the block does not lie wholly in the
// window's visible client area (a child over it, an edge): draw through a DC then.
bool showPixels(HWND hwnd, int x, int y, int width, int height, const uint8_t* from, int stride);
}  // namespace gui
}  // namespace wce
