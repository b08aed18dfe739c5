// Fonts and the glyph cache: 72 font slots ordered by creation, 100 glyph records in eight
// hash buckets per font, and an 80 KB area of 1-bit glyph rows, filled on demand by the
// rasteriser and drawn into RGB565 buffers.
#pragma once

#include <cstdint>

#include "defaultLCDUI.h"

struct FontRasterFont;

constexpr int kFontSlots = 72;
constexpr int kGlyphRecords = 100;
constexpr int32_t kGlyphArea = 81920;
constexpr uint8_t kNoGlyph = 255;

// MIDP font values.
enum FontValues : int32_t {
  kFaceSystem = 0, kFaceMonospace = 32, kFaceProportional = 64,
  kStyleBold = 1, kStyleItalic = 2, kStyleUnderlined = 4,
  kSizeMedium = 0, kSizeSmall = 8, kSizeLarge = 16,
};

struct FontSlot {
  FontRasterFont* font;   // null: slot unused
  uint32_t key;           // OPL_ui_fontKey
  int32_t ascent, descent, leading;
  int32_t style, size, face;
  uint8_t buckets[8];     // first glyph record of each bucket, kNoGlyph = empty
};

// One cached glyph. Offsets and metrics are wide enough for the whole area and large fonts.
struct GlyphRecord {
  uint32_t offset;        // first byte in the bitmap area
  uint16_t code;          // character
  uint8_t next;           // next record in the bucket or the free list, kNoGlyph = end
  uint16_t height;        // rows: ascent + descent
  uint16_t advance;       // pixels
  uint16_t width;         // ink width in pixels
};

// The logical font a slot asks the platform for.
struct LogicalFont {
  int32_t height;         // negative: em height in pixels
  int32_t weight;         // 400 or 800
  bool italic, underline;
  int32_t pitchAndFamily; // 0x31 fixed modern, 0x12 variable swiss, 0
  const char* faceName;   // "Tahoma", or null for the fixed face
};

uint32_t OPL_ui_fontKey(int32_t face, int32_t style, int32_t size);
// The logical font of a MIDP face, style and size.
LogicalFont OPL_ui_logicalFont(int32_t face, int32_t style, int32_t size);
// Creates the platform font of a logical font; null when it cannot.
FontRasterFont* OPL_ui_createFont(const LogicalFont& lf);

// Allocates and resets the cache; starts the rasteriser.
void LCDUI_fontCacheInit();
// Releases the fonts and the cache.
void LCDUI_fontCacheFree();
// Empties every font's glyphs.
void LCDUI_resetGlyphCache();
// Makes the slot of (face, style, size) current, creating it when needed.
void LCDUI_selectFont(int32_t face, int32_t style, int32_t size);
// The glyph record of ch in the current font, or null.
const GlyphRecord* LCDUI_getGlyph(uint16_t ch);
// 1-bit rows of a glyph: height rows of (width + 7) >> 3 bytes.
const uint8_t* LCDUI_glyphBits(const GlyphRecord* g);
// Ascent, descent and leading of a font.
void LCDUI_fontMetrics(int32_t face, int32_t style, int32_t size, int32_t* ascent,
                       int32_t* descent, int32_t* leading);
// Ink extent of the characters; the sum of their advances goes to *advanceSum.
int32_t LCDUI_textWidth(int32_t face, int32_t style, int32_t size, const uint16_t* chars,
                        int32_t count, int32_t* advanceSum);
// Draws characters at the anchor point (x, y).
void LCDUI_drawText(DrawContext* c, int32_t face, int32_t style, int32_t size, int32_t x,
                    int32_t y, int anchor, const uint16_t* chars, int32_t count);
// Bucket of a character code.
int LCDUI_glyphBucket(uint16_t ch);
// Inspection for tests: slot i, the current slot index (-1 none), the free list head and the
// used bytes of the area.
const FontSlot* LCDUI_fontSlot(int i);
int LCDUI_currentFontSlot();
int32_t LCDUI_glyphAreaUsed();
int LCDUI_freeGlyphCount();
// Counts rasterisations since start (tests see cache misses with it).
int32_t LCDUI_glyphRasterCount();
