// Constructors of the screen backends, for the backend choice in screen.cpp.
#pragma once

#include "wce/screen.h"

namespace wce {
// The headless screen (never fails).
ScreenBackend* createHeadlessBackend();
// An X11 screen on $DISPLAY; null when no display can be opened (reported when `required`).
ScreenBackend* createX11Backend(bool required);
}  // namespace wce
