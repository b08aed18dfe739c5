// The font slots and the glyph cache, and text drawing from cached 1-bit glyph rows.
#include "lcduiFont.h"

#include <cstdlib>
#include <cstring>

#include "fontRaster.h"

namespace {

// Draws text through two shared stores: font slots, newest first, and glyph bitmaps rasterised
// when first asked for. LCDUI_selectFont picks the current slot, LCDUI_getGlyph looks a character
// up in that slot's buckets or rasterises it, and drawGlyph blits the packed rows. The fonts share
// one record pool and one bitmap area, so filling either empties the glyphs of every font.
// LCDUI_fontCacheInit has to run first, and a glyph pointer should be used before the next glyph
// is requested.
FontSlot* g_slots = nullptr;        // kFontSlots
GlyphRecord* g_glyphs = nullptr;    // kGlyphRecords
uint8_t* g_area = nullptr;          // kGlyphArea bytes
int g_current = -1;
// Free records are chained through their next field as 8-bit indices; with 100 records, no index
// can equal the end mark 255.
uint8_t g_freeHead = kNoGlyph;
// Bitmap bytes are handed out from the front of the area only. Freeing a slot's records does not
// lower this; only a full reset does.
int32_t g_used = 0;
int32_t g_rasterCount = 0;

// The rasteriser's work bitmap: 1-bit, top-down, rows padded to 4 bytes.
uint8_t* g_work = nullptr;
int32_t g_workWidth = 0, g_workHeight = 0, g_workStride = 0;

// Grows the work bitmap to at least width by height (never shrinks); false without memory.
bool ensureWork(int32_t width, int32_t height) {
  if (g_work != nullptr && width <= g_workWidth && height <= g_workHeight) return true;
  // Each side keeps the larger of old and new: a 64 by 32 bitmap asked for 40 by 50 becomes 64 by
  // 50.
  int32_t w = width > g_workWidth ? width : g_workWidth;
  int32_t h = height > g_workHeight ? height : g_workHeight;
  w = (w + 7) & ~7;
  // A width of 70 is first rounded to 72, which needs three 32-bit words, so the stride is 12
  // bytes.
  int32_t stride = ((w + 31) / 32) * 4;
  auto* bits = static_cast<uint8_t*>(malloc(static_cast<size_t>(stride) * h));
  if (bits == nullptr) return false;
  // The old bitmap is freed only once the new one exists, so a failed allocation leaves the old
  // bitmap and its sizes usable.
  free(g_work);
  g_work = bits;
  g_workWidth = w;
  g_workHeight = h;
  g_workStride = stride;
  return true;
}

// Number of trailing zero bits of a nonzero byte.
int trailingZeros(uint8_t v) {
  // A zero byte would never end this loop; inkWidth calls it only after finding a set bit.
  int n = 0;
  while ((v & 1) == 0) {
    v >>= 1;
    n++;
  }
  return n;
}

// Ink width of the glyph in the work bitmap: rows by bytes columns.
int32_t inkWidth(int32_t rows, int32_t bytes, int32_t advance) {
  for (int32_t col = bytes - 1; col >= 0; col--) {
    uint8_t any = 0;
    // ORing a byte column over the rows shows its rightmost ink. With col 1 and a result of 0xA0,
    // five low bits are blank, so the width is 16 - 5 = 11.
    for (int32_t r = 0; r < rows; r++) any |= g_work[r * g_workStride + col];
    if (any) return (col + 1) * 8 - trailingZeros(any);
  }
  // A glyph without ink, such as a space, takes its advance as its width.
  return advance;
}

// Releases the platform font of a slot.
void releaseSlotFont(FontSlot* s) {
  fontRaster_release(s->font);
  s->font = nullptr;
}

// Pushes the glyph records of a slot's buckets onto the free list.
void freeSlotGlyphs(FontSlot* s) {
  for (uint8_t& head : s->buckets) {
    uint8_t i = head;
    while (i != kNoGlyph) {
      // The link is read before it is overwritten, or the rest of the bucket would be lost.
      uint8_t next = g_glyphs[i].next;
      g_glyphs[i].next = g_freeHead;
      g_freeHead = i;
      i = next;
    }
    head = kNoGlyph;
  }
}

// Rasterises ch in the current font into a new record; null when it cannot be stored.
const GlyphRecord* rasterise(FontSlot* s, uint16_t ch) {
  g_rasterCount++;
  int32_t advance = fontRaster_advance(s->font, ch);
  if (advance < 0) advance = 0;
  if (advance > 0xFFFF) advance = 0xFFFF;
  int32_t rows = s->ascent + s->descent;
  if (rows < 1) rows = 1;
  // Twice the advance plus some room, cut to a multiple of 8: an advance of 10 gives 26, then 24
  // pixels.
  int32_t workWidth = ((advance + 3) * 2) & ~7;
  if (!ensureWork(workWidth, rows)) return nullptr;
  // Pixels left from the previous glyph would otherwise be counted as ink and copied into this
  // one.
  memset(g_work, 0, static_cast<size_t>(g_workStride) * g_workHeight);
  int32_t drawn = fontRaster_draw(s->font, ch, g_work, g_workStride, advance, rows);
  if (drawn < rows) rows = drawn < 1 ? 1 : drawn;
  int32_t width = inkWidth(rows, (advance + 7) >> 3, advance);
  int32_t rowBytes = (width + 7) >> 3;
  int32_t size = rows * rowBytes;
  // This is tested before the reset below: a glyph larger than the whole area would not fit an
  // empty one either, so the cached glyphs are kept.
  if (size > kGlyphArea) return nullptr;
  // The reset also clears the buckets of s and rebuilds the free list, so the head and the bucket
  // may be read only after it.
  if (g_freeHead == kNoGlyph || g_used + size > kGlyphArea) LCDUI_resetGlyphCache();
  uint8_t index = g_freeHead;
  GlyphRecord* g = &g_glyphs[index];
  g_freeHead = g->next;
  int bucket = LCDUI_glyphBucket(ch);
  g->next = s->buckets[bucket];
  s->buckets[bucket] = index;
  g->offset = static_cast<uint32_t>(g_used);
  g->code = ch;
  g->height = static_cast<uint16_t>(rows);
  g->advance = static_cast<uint16_t>(advance);
  g->width = static_cast<uint16_t>(width);
  for (int32_t r = 0; r < rows; r++) {
    // Rows are stored without the work bitmap's padding: an 11-pixel width takes 2 bytes per row,
    // whatever the work stride is.
    memcpy(g_area + g_used + r * rowBytes, g_work + r * g_workStride, static_cast<size_t>(rowBytes));
  }
  g_used += size;
  return g;
}

// Writes one glyph's rows at (x, y): whole bytes when the box is inside the clip.
void drawGlyph(DrawContext* c, const GlyphRecord* g, int64_t x, int64_t y) {
  const uint8_t* bits = g_area + g->offset;
  int32_t rowBytes = (g->width + 7) >> 3;
  // The clip's right and bottom edges are exclusive. A glyph wholly inside skips the tests per row
  // and per pixel.
  bool inside = x >= c->clipX1 && x + g->width <= c->clipX2 && y >= c->clipY1 &&
                y + g->height <= c->clipY2;
  // Drops an 8-bit alpha to the 5-bit weight handed to LCDUI_blend: 128 becomes 16.
  uint32_t weight = static_cast<uint32_t>(c->alpha) >> 3;
  for (int32_t r = 0; r < g->height; r++, bits += rowBytes) {
    int64_t py = y + r;
    if (!inside && (py < c->clipY1 || py >= c->clipY2)) continue;
    uint16_t* row = LCDUI_row(c->buffer, static_cast<int32_t>(py));
    for (int32_t b = 0; b < rowBytes; b++) {
      uint8_t v = bits[b];
      if (v == 0) continue;
      for (int bit = 0; bit < 8; bit++) {
        if ((v & (0x80 >> bit)) == 0) continue;
        int64_t px = x + b * 8 + bit;
        if (!inside && (px < c->clipX1 || px >= c->clipX2)) continue;
        row[px] = c->alpha >= 255 ? c->colour : LCDUI_blend(row[px], c->colour, weight);
      }
    }
  }
}

}  // namespace

uint32_t OPL_ui_fontKey(int32_t face, int32_t style, int32_t size) {
  // Face 64, style 1 and size 16 give 0x1041. The shift drops the top byte of size, so distinct
  // negative sizes can share a key.
  return static_cast<uint32_t>(face) | static_cast<uint32_t>(size) << 8 |
         static_cast<uint32_t>(style);
}

LogicalFont OPL_ui_logicalFont(int32_t face, int32_t style, int32_t size) {
  LogicalFont lf;
  if (size < 0) {
    // A negative size is a pixel height of its own, limited to 500, and bypasses the three named
    // sizes.
    lf.height = size < -500 ? -500 : size;
  } else if (size == kSizeSmall) {
    lf.height = -11;
  } else if (size == kSizeLarge) {
    lf.height = -16;
  } else {
    lf.height = -14;
  }
  lf.weight = (style & kStyleBold) ? 800 : 400;
  lf.italic = (style & kStyleItalic) != 0;
  lf.underline = (style & kStyleUnderlined) != 0;
  lf.pitchAndFamily = face == kFaceMonospace ? 0x31 : face == kFaceProportional ? 0x12 : 0;
  lf.faceName = face == kFaceMonospace ? nullptr : "Tahoma";
  return lf;
}

FontRasterFont* OPL_ui_createFont(const LogicalFont& lf) {
  // The height turns positive here, so -14 asks for 14 pixels. Only the monospace value 0x31 has 1
  // in its low four bits and asks for fixed pitch.
  return fontRaster_create(-lf.height, lf.weight >= 700, lf.italic, lf.underline,
                           (lf.pitchAndFamily & 0x0F) == 1);
}

// Shifts bind tighter than the exclusive ors: for 0x41 this is 0x41 ^ 0x04 = 0x45, bucket 5.
int LCDUI_glyphBucket(uint16_t ch) { return (ch ^ ch >> 8 ^ ch >> 12 ^ ch >> 4) & 7; }

void LCDUI_fontCacheInit() {
  if (g_slots != nullptr) return;  // started already (the main window and the natives both may)
  g_slots = static_cast<FontSlot*>(calloc(kFontSlots, sizeof(FontSlot)));
  g_glyphs = static_cast<GlyphRecord*>(calloc(kGlyphRecords, sizeof(GlyphRecord)));
  g_area = static_cast<uint8_t*>(calloc(kGlyphArea, 1));
  g_current = -1;
  if (g_slots && g_glyphs && g_area) LCDUI_resetGlyphCache();
  ensureWork(64, 32);
}

void LCDUI_fontCacheFree() {
  if (g_slots != nullptr) {
    for (int i = 0; i < kFontSlots && g_slots[i].font != nullptr; i++) releaseSlotFont(&g_slots[i]);
  }
  free(g_slots);
  free(g_glyphs);
  free(g_area);
  free(g_work);
  g_slots = nullptr;
  g_glyphs = nullptr;
  g_area = nullptr;
  g_work = nullptr;
  g_workWidth = g_workHeight = g_workStride = 0;
  g_current = -1;
}

void LCDUI_resetGlyphCache() {
  for (int i = 0; i < kGlyphRecords; i++) {
    // Links each record to the one below it, so the list runs from 99 down to 0.
    g_glyphs[i].next = i == 0 ? kNoGlyph : static_cast<uint8_t>(i - 1);
  }
  g_freeHead = kGlyphRecords - 1;
  g_used = 0;
  memset(g_area, 0, kGlyphArea);
  for (int i = 0; i < kFontSlots; i++) memset(g_slots[i].buckets, kNoGlyph, 8);
}

void LCDUI_selectFont(int32_t face, int32_t style, int32_t size) {
  if (g_slots == nullptr) return;
  if (g_current >= 0) {
    const FontSlot& cur = g_slots[g_current];
    if (cur.font != nullptr && cur.face == face && cur.size == size && cur.style == style) return;
  }
  uint32_t key = OPL_ui_fontKey(face, style, size);
  for (int i = 0; i < kFontSlots; i++) {
    // The fields are compared as well because the key alone does not tell all sizes apart.
    if (g_slots[i].font != nullptr && g_slots[i].key == key && g_slots[i].face == face &&
        g_slots[i].style == style && g_slots[i].size == size) {
      // A hit leaves the slot where it is, so the last slot is the oldest created, not the least
      // recently used.
      g_current = i;
      return;
    }
  }
  FontSlot* last = &g_slots[kFontSlots - 1];
  if (last->font != nullptr) {
    // The records must go back to the free list before the move below overwrites the buckets that
    // lead to them.
    freeSlotGlyphs(last);
    releaseSlotFont(last);
  }
  memmove(&g_slots[1], &g_slots[0], sizeof(FontSlot) * (kFontSlots - 1));
  FontSlot* s = &g_slots[0];
  // After the move slot 1 owns the former font of slot 0, so the stale copy here is cleared
  // without releasing it.
  memset(s, 0, sizeof(FontSlot));
  // Zero is a valid record index, so the cleared buckets still need the empty mark.
  memset(s->buckets, kNoGlyph, 8);
  s->key = key;
  s->face = face;
  s->style = style;
  s->size = size;
  s->font = OPL_ui_createFont(OPL_ui_logicalFont(face, style, size));
  if (s->font != nullptr) fontRaster_metrics(s->font, &s->ascent, &s->descent, &s->leading);
  g_current = 0;
}

const GlyphRecord* LCDUI_getGlyph(uint16_t ch) {
  if (g_current < 0 || g_glyphs == nullptr || g_area == nullptr) return nullptr;
  FontSlot* s = &g_slots[g_current];
  if (s->font == nullptr) return nullptr;
  for (uint8_t i = s->buckets[LCDUI_glyphBucket(ch)]; i != kNoGlyph; i = g_glyphs[i].next) {
    if (g_glyphs[i].code == ch) return &g_glyphs[i];
  }
  return rasterise(s, ch);
}

const uint8_t* LCDUI_glyphBits(const GlyphRecord* g) { return g_area + g->offset; }

void LCDUI_fontMetrics(int32_t face, int32_t style, int32_t size, int32_t* ascent,
                       int32_t* descent, int32_t* leading) {
  LCDUI_selectFont(face, style, size);
  if (g_current < 0) {
    *ascent = *descent = *leading = 0;
    return;
  }
  const FontSlot& s = g_slots[g_current];
  *ascent = s.ascent;
  *descent = s.descent;
  *leading = s.leading;
}

int32_t LCDUI_textWidth(int32_t face, int32_t style, int32_t size, const uint16_t* chars,
                        int32_t count, int32_t* advanceSum) {
  LCDUI_selectFont(face, style, size);
  int64_t before = 0, extent = 0;
  for (int32_t i = 0; i < count; i++) {
    const GlyphRecord* g = LCDUI_getGlyph(chars[i]);
    if (g == nullptr) continue;
    // The extent is the furthest ink, not the pen position: widths 5 and 4 with advances 6 and 7
    // give an extent of 10 and a sum of 13.
    if (before + g->width > extent) extent = before + g->width;
    before += g->advance;
  }
  *advanceSum = static_cast<int32_t>(before > 0x7FFFFFFF ? 0x7FFFFFFF : before);
  return static_cast<int32_t>(extent > 0x7FFFFFFF ? 0x7FFFFFFF : extent);
}

void LCDUI_drawText(DrawContext* c, int32_t face, int32_t style, int32_t size, int32_t x,
                    int32_t y, int anchor, const uint16_t* chars, int32_t count) {
  LCDUI_selectFont(face, style, size);
  if (g_current < 0 || g_slots[g_current].font == nullptr) return;
  const FontSlot s = g_slots[g_current];
  int64_t px = x, py = y;
  // Bottom wins over baseline, and neither means top. With ascent 13 and descent 3, y = 100
  // becomes 84 for bottom and 87 for baseline.
  if (anchor & kBottom) {
    py -= s.ascent + s.descent;
  } else if (anchor & kBaseline) {
    py -= s.ascent;
  }
  if (anchor & (kHCenter | kRight)) {
    int32_t sum;
    int32_t extent = LCDUI_textWidth(face, style, size, chars, count, &sum);
    // Alignment uses the ink extent, and right wins over centre when both bits are set.
    px -= (anchor & kRight) ? extent : extent / 2;
  }
  int64_t startX = px;
  // Advances are never negative, so once the pen reaches the right clip edge no later glyph can
  // show. Glyphs left of the clip are still fetched for their advances.
  for (int32_t i = 0; i < count && px < c->clipX2; i++) {
    const GlyphRecord* g = LCDUI_getGlyph(chars[i]);
    if (g == nullptr) continue;
    drawGlyph(c, g, px, py);
    px += g->advance;
  }
  if (c->trackDirty && px > startX) {
    int64_t x1 = startX > c->clipX1 ? startX : c->clipX1;
    // The dirty box is inclusive while the pen and clip ends are exclusive, hence the - 1 on both.
    int64_t x2 = px - 1 < c->clipX2 - 1 ? px - 1 : c->clipX2 - 1;
    int64_t y1 = py > c->clipY1 ? py : c->clipY1;
    int64_t y2 = py + s.ascent + s.descent - 1;
    if (y2 > c->clipY2 - 1) y2 = c->clipY2 - 1;
    if (x1 <= x2 && y1 <= y2) {
      LCDUI_addDirtyRect(c->buffer, static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                         static_cast<int32_t>(x2), static_cast<int32_t>(y2));
    }
  }
}

const FontSlot* LCDUI_fontSlot(int i) { return &g_slots[i]; }
int LCDUI_currentFontSlot() { return g_current; }
int32_t LCDUI_glyphAreaUsed() { return g_used; }

int LCDUI_freeGlyphCount() {
  int n = 0;
  // The bound on n ends the walk even if the links formed a loop.
  for (uint8_t i = g_freeHead; i != kNoGlyph && n <= kGlyphRecords; i = g_glyphs[i].next) n++;
  return n;
}
int32_t LCDUI_glyphRasterCount() { return g_rasterCount; }
