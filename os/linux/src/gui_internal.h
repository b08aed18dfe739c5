// Shared state of the GUI part of the platform layer (drawing, fonts, window tree, controls,
// menus): the GDI object table and canvases, the text renderer, and what the window tree
// tells painting about visibility.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "wce/gdi.h"

namespace wce {
namespace gui {
namespace detail {

// The lock every GDI call holds.
std::recursive_mutex& gdiLock();

// --- rectangles and regions (lists of disjoint rectangles) ---
bool intersect(const RECT& a, const RECT& b, RECT* out);
bool isEmpty(const RECT& r);
// a minus b, appended to out.
void subtract(const RECT& a, const RECT& b, std::vector<RECT>* out);
void clipTo(std::vector<RECT>* region, const RECT& r);
void exclude(std::vector<RECT>* region, const RECT& r);
RECT unite(const RECT& a, const RECT& b);

// --- fonts ---
struct Glyph {
  int advance = 0;
  int left = 0, top = 0;  // offset of the bitmap from the pen position, top above the base line
  int width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> bits;  // 1 bit per pixel, most significant bit leftmost
};
// A face at one pixel size with its glyph cache.
struct FontFace;
struct FontMetrics {
  int height, ascent, descent, internalLeading, externalLeading, aveCharWidth, maxCharWidth;
  int underlinePos;  // rows below the base line
};
// The face for a logical font (shared between fonts of equal choice); null when no font
// file can be read.
std::shared_ptr<FontFace> faceFor(const LOGFONTW& font);
FontMetrics metricsOf(FontFace* face);
// The glyph of a code point (the fallback face's when the main face lacks it); the reference
// holds until the next glyphOf on the same face, which may drop it from the cache.
const Glyph& glyphOf(FontFace* face, uint32_t codePoint);
// The font caches' bounds: faces (a font file at one pixel size) and, per face, glyphs and
// the bytes they account for. Text at many sizes or in many scripts thus costs a bounded
// amount of memory; the least recently used face or glyph makes room.
constexpr size_t kMaxFontFaces = 16;
constexpr size_t kMaxGlyphsPerFace = 512;
constexpr size_t kMaxGlyphBytesPerFace = 256 * 1024;
// What the font caches hold now: faces, and the most glyphs and glyph bytes of one face.
struct FontCacheUse {
  size_t faces, mostGlyphs, mostGlyphBytes;
};
FontCacheUse fontCacheUse();
// Advance sum of a UTF-16 run.
int textWidth(FontFace* face, const char16_t* text, int count);

// --- the window tree (winmgr.cpp) ---
// What a window DC draws on: the top-level window's surface, where the window's client
// origin lies on it, and the visible parts of the client area in surface coordinates
// (clipped by the ancestors, without visible children and siblings above).
struct WindowArea {
  HWND top = nullptr;
  POINT origin{0, 0};
  std::vector<RECT> visible;
};
bool windowArea(HWND hwnd, WindowArea* area);
// Runs the popup menu loop (TrackPopupMenuEx); the chosen command, 0 for none.
UINT trackMenu(void* menu, UINT flags, int x, int y, HWND owner, bool* chosenAny);
// Paints the vertical scroll bar of a window that has one (EndPaint calls it).
void paintScrollBar(HWND hwnd, HDC dc);

// --- the shell's task bar (taskbar.cpp) ---
// Draws the task bar again when what it shows changed (shown or hidden, the foreground
// window's caption, the screen width) and hands it to the screen backend; no window, shell
// or GDI lock may be held.
void refreshTaskBar();

}  // namespace detail
}  // namespace gui
}  // namespace wce
