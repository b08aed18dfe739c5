// One pass of RGB565 pixels into two places at once: the rows of a picture made elsewhere (a
// Canvas image) go to a window's surface and to the screen's copy of it while they are read
// once. The device build has an assembly version that moves eight words a step; other builds
// copy twice.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Copies `count` pixels from `from` to both `a` and `b` (none of the three may overlap).
void wce_copyPixelsTwice(const uint16_t* from, uint16_t* a, uint16_t* b, size_t count);
}
