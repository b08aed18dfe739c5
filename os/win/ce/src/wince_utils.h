// Display orientation of the device: the platform's display settings in degrees.
#ifndef ZELK_WINCE_UTILS_H
#define ZELK_WINCE_UTILS_H

#include <cstdint>

// The current orientation: 0, 90, 180 or 270 (0 for anything the platform reports else).
extern "C" int32_t OPL_os_getDisplayOrientation();
// Turns the display to 0, 90, 180 or 270 degrees at once; 1 when applied, 0 for any other
// value or when the platform refuses.
extern "C" int32_t OPL_os_setDisplayOrientation(int32_t degrees);

#endif
