// The X read-back and input of x11_grab.h, each over its own connection to the display, apart
// from the screen backend's: the pixels come from the server (the runtime's one X window,
// wherever a window manager put it), not from the runtime's surfaces, and the input goes in
// as a person's would (the XTEST extension), through the server.
#include "x11_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "x11_test_util.h"

namespace {

// The lowest set bit of a channel mask.
int shiftOf(unsigned long mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// A channel of pixel v under mask, scaled to `bits` bits (rounded).
unsigned channel(unsigned long v, unsigned long mask, int bits) {
  if (mask == 0) return 0;
  unsigned long top = mask >> shiftOf(mask);
  unsigned long value = (v & mask) >> shiftOf(mask);
  unsigned long max = (1ul << bits) - 1;
  return static_cast<unsigned>((value * max + top / 2) / top);
}

}  // namespace

bool x11GrabScreen(uint16_t* out, int width, int height) {
  if (out == nullptr || width <= 0 || height <= 0) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  bool ok = false;
  ::Window device = x11_test::deviceWindow(display);
  XWindowAttributes a{};
  if (device != 0 && XGetWindowAttributes(display, device, &a) && width <= a.width && height <= a.height) {
    XImage* image = XGetImage(display, device, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image != nullptr) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          unsigned long v = XGetPixel(image, x, y);
          unsigned r = channel(v, visual->red_mask, 5), g = channel(v, visual->green_mask, 6),
                   b = channel(v, visual->blue_mask, 5);
          out[y * width + x] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
        }
      }
      XDestroyImage(image);
      ok = true;
    }
  }
  XCloseDisplay(display);
  return ok;
}

namespace {

// Opens the display when it has the XTEST extension; null otherwise.
Display* openWithXTest() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return display;
}

// The root point of the point (x, y) of the runtime's X window (where a window manager
// placed it); false when the window is not shown.
bool toRoot(Display* display, int x, int y, int* rx, int* ry) {
  ::Window device = x11_test::deviceWindow(display);
  ::Window child;
  return device != 0 && XTranslateCoordinates(display, device, DefaultRootWindow(display), x, y, rx, ry, &child);
}

}  // namespace

bool x11Key(unsigned long keysym, int px, int py) {
  Display* display = openWithXTest();
  if (display == nullptr) return false;
  KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(keysym));
  int rx = 0, ry = 0;
  bool ok = code != 0 && toRoot(display, px, py, &rx, &ry);
  if (ok) {
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return ok;
}

bool x11Tap(int x, int y) {
  Display* display = openWithXTest();
  if (display == nullptr) return false;
  int rx = 0, ry = 0;
  bool ok = toRoot(display, x, y, &rx, &ry);
  if (ok) {
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return ok;
}
