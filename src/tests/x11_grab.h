// Reads the X server's screen back and sends it input (a test facility of the in-VM suite):
// what a person would see of the runtime's windows on the display named by DISPLAY, and do.
#pragma once

#include <cstdint>

// The top-left width x height pixels of the runtime's X window (the device's screen), as
// RGB565 (rows top to bottom) into out; false when the display cannot be opened or read.
bool x11GrabScreen(uint16_t* out, int width, int height);

// Presses and releases the key of an X keysym on the display, the pointer first moved to the
// device's screen point (px, py) in the runtime's X window, so that it takes the key; false
// without a display, the XTEST extension or the window.
bool x11Key(unsigned long keysym, int px, int py);
// A click of the first button at the device's screen point (x, y); false as for x11Key.
bool x11Tap(int x, int y);
