// The argument rules of the Graphics, Font and Image natives that need no VM: anchors, arc
// angles, string and array ranges, regions, and the choice of decoder for image bytes.
#pragma once

#include <cstdint>

#include "defaultLCDUI.h"

// Whether an anchor is valid when the forbidden bits may not appear.
bool LCDUI_checkAnchor(int anchor, int forbidden);
// Arc angles before the primitive: a negative arc turns around; the start into 0..359.
void LCDUI_normaliseArc(int32_t* start, int32_t* arc);
// Range of a substring or a char[] part: kNoException or outOfRange when offset and length
// do not fit in total (overflowing sums included).
int LCDUI_checkRange(int64_t total, int32_t offset, int32_t length, int outOfRange);
// drawRegion's checks (after the null check): kNoException or kIllegalArgument.
int LCDUI_checkRegion(bool sourceIsTarget, int32_t x, int32_t y, int32_t w, int32_t h,
                      int transform, int anchor, int32_t sourceW, int32_t sourceH);
