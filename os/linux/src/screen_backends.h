// Constructors of the screen backends, for the backend choice in screen.cpp.
#pragma once

#include <string>

#include "wce/screen.h"

namespace wce {
// The headless screen (never fails).
ScreenBackend* createHeadlessBackend();
// An X11 screen on $DISPLAY; null when no display can be opened, with the reason (naming the
// display) in *whyNot.
ScreenBackend* createX11Backend(std::string* whyNot);
// Passes of the X11 screen's event thread through its loop so far (a wake-up each: an event,
// a change to show, or events Xlib had read already), for tests: an idle screen makes none.
unsigned long x11EventPasses();
}  // namespace wce
