// Closes a window on the X server as a window manager's close button does: waits for a
// viewable window with the given title (WM_NAME) and sends it the WM_DELETE_WINDOW request of
// the WM_PROTOCOLS client message. With "destroy" it destroys the window instead, as another
// client may; with "kill" it ends the window's client's connection, as xkill does. A test
// tool run beside the runtime on the same display.
// Usage: x11_close TITLE [SECONDS [close|destroy|kill]]; exits 0 once done, 1 when no such
// window appeared in time (default 120 s), 2 without a display or with another action.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "x11_test_util.h"

namespace {

// Sends the close request of the window manager's protocol to w.
void sendDelete(Display* display, Window w) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, w, False, NoEventMask, &e);
  XFlush(display);
}

// Sleeps a tenth of a second.
void pause() {
  timespec t{0, 100 * 1000 * 1000};
  nanosleep(&t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: x11_close TITLE [SECONDS]\n");
    return 2;
  }
  std::string title = argv[1];
  int tenths = (argc > 2 ? std::atoi(argv[2]) : 120) * 10;
  std::string action = argc > 3 ? argv[3] : "close";
  if (action != "close" && action != "destroy" && action != "kill") {
    std::fprintf(stderr, "x11_close: the action is close, destroy or kill, not %s\n", action.c_str());
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_close: no display\n");
    return 2;
  }
  for (int i = 0; i <= tenths; ++i) {
    Window w = x11_test::findByTitle(display, DefaultRootWindow(display), title, x11_test::Shown::kViewable);
    if (w != 0) {
      if (action == "destroy") {
        XDestroyWindow(display, w);
      } else if (action == "kill") {
        XKillClient(display, w);
      } else {
        sendDelete(display, w);
      }
      XSync(display, False);
      std::printf("x11_close: %s done on \"%s\"\n", action.c_str(), title.c_str());
      XCloseDisplay(display);
      return 0;
    }
    pause();
  }
  std::fprintf(stderr, "x11_close: no window \"%s\"\n", title.c_str());
  XCloseDisplay(display);
  return 1;
}
