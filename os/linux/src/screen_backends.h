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
// Wake-ups of the X11 screen's event thread so far that found neither an event nor a change
// to show, for tests: a thread that sleeps until there is work makes none.
unsigned long x11IdlePasses();
}  // namespace wce
