// Reads the X server's screen back (a test facility of the in-VM suite): what a person would
// see of the runtime's windows on the display named by DISPLAY.
#pragma once

#include <cstdint>

// The top-left width x height pixels of the display's root window, as RGB565 (rows top to
// bottom) into out; false when the display cannot be opened or read.
bool x11GrabScreen(uint16_t* out, int width, int height);
