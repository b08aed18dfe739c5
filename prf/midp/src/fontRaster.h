// The text rasteriser under the glyph cache: platform fonts by pixel height and style, their
// metrics and advances, and monochrome glyph images. Platform-facing (FreeType over the
// fonts shipped beside the executable) behind this narrow interface so it can move to the
// OS port.
#pragma once

#include <cstdint>

struct FontRasterFont;

// Chooses the folder of the font files (null: ZELK_FONT_DIR, else "fonts" beside the
// executable).
void fontRaster_setFontDir(const char* dir);
// A font of the given em height in pixels; null when no font file can be loaded.
FontRasterFont* fontRaster_create(int32_t pixelHeight, bool bold, bool italic, bool underline,
                                  bool monospace);
// Releases a font.
void fontRaster_release(FontRasterFont* f);
// Ascent, descent and external leading in pixels.
void fontRaster_metrics(const FontRasterFont* f, int32_t* ascent, int32_t* descent,
                        int32_t* leading);
// Advance of one character in pixels.
int32_t fontRaster_advance(FontRasterFont* f, uint32_t ch);
// Draws ch with its cell's top-left at (0, 0) into a cleared 1-bit top-down bitmap (most
// significant bit leftmost, set bit = ink) of width by height pixels and stride bytes per
// row, clipped to it; returns the rows of the cell (ascent + descent).
int32_t fontRaster_draw(FontRasterFont* f, uint32_t ch, uint8_t* bits, int32_t stride,
                        int32_t width, int32_t height);
// Releases every loaded font file; only when no font is left.
void fontRaster_shutdown();
