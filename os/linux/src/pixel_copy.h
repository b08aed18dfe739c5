// One pass of RGB565 pixels into two places at once: the rows of a picture made elsewhere (a
// Canvas image) go to a window's surface and to the screen's copy of it while they are read
// once. The device build has an assembly version that moves eight words a step; other builds
// copy twice. Also the search for the first pixel where two rows differ, which the screen
// runs over every row it is handed to find what changed (assembly on the device as well,
// eight words of each row a step), the search for the last one that bounds what changed,
// and the conversion of RGB565 rows into a 32-bit screen
// format through a table.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Copies `count` pixels from `from` to both `a` and `b` (none of the three may overlap).
void wce_copyPixelsTwice(const uint16_t* from, uint16_t* a, uint16_t* b, size_t count);
// The index of the first of `count` pixels where rows a and b differ; count when none does.
size_t wce_firstDifferentPixel(const uint16_t* a, const uint16_t* b, size_t count);
// One past the last of `count` pixels where rows a and b differ; 0 when none does (on the
// device eight words of each row a step, from the end).
size_t wce_lastDifferentPixel(const uint16_t* a, const uint16_t* b, size_t count);
// Writes to[i] = table[from[i]] for `count` pixels: RGB565 pixels into a screen's 32-bit
// format through its table of 65536 entries (on the device eight pixels a step).
void wce_convertPixels32(const uint16_t* from, uint32_t* to, const uint32_t* table, size_t count);
}
