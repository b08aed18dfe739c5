// What a player sees in the runtime's X window, watched from another X client: the distinct
// pictures the window shows a second, and the time from a key press to the window's first
// changed pixel. The window is the top-level window of class "zelk"; its pixels are read with
// XGetImage as fast as the server answers (well under a millisecond for a 240x320 window on a
// local Xvfb), and a picture counts when any of its pixels differs from the one before.
//   x11_watch frames <seconds>   distinct pictures a second over that many seconds
//   x11_watch keys <count>       presses of the key "5" (XTest) 200 ms apart; for each the ms
//                                until the window changed; then the median
// It waits up to 60 s for the window. The display is $DISPLAY.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The mapped top-level window of class "zelk" below w, or 0.
Window findZelk(Display* d, Window w) {
  XClassHint hint{};
  if (XGetClassHint(d, w, &hint)) {
    bool ours = hint.res_name && std::strcmp(hint.res_name, "zelk") == 0;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    XWindowAttributes a{};
    if (ours && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = findZelk(d, children[i]);
  if (children) XFree(children);
  return found;
}

// The window's pixels now, as one 64-bit hash of all of them.
uint64_t picture(Display* d, Window w, int width, int height) {
  XImage* image = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return 0;
  uint64_t h = 1469598103934665603ull;
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * image->height;
  const auto* p = reinterpret_cast<const unsigned char*>(image->data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  XDestroyImage(image);
  return h;
}

// Counts the distinct pictures over `seconds`.
int watchFrames(Display* d, Window w, int width, int height, double seconds) {
  uint64_t last = picture(d, w, width, height);
  int changes = 0;
  const auto start = Clock::now();
  while (msSince(start) < seconds * 1000) {
    uint64_t now = picture(d, w, width, height);
    if (now != last) {
      ++changes;
      last = now;
    }
  }
  std::printf("distinct frames a second: %.1f (%d in %.1f s)\n", changes / seconds, changes, seconds);
  return 0;
}

// Presses the key "5" count times and prints each time to the first changed pixel and the median.
int watchKeys(Display* d, Window w, int width, int height, int count) {
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const KeyCode key = XKeysymToKeycode(d, XK_5);
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint64_t before = picture(d, w, width, height);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XFlush(d);
    const auto pressed = Clock::now();
    bool changed = false;
    while (msSince(pressed) < 2000) {
      if (picture(d, w, width, height) != before) {
        changed = true;
        break;
      }
    }
    double ms = msSince(pressed);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XFlush(d);
    if (!changed) {
      std::printf("key %d: no change within 2 s\n", i + 1);
      continue;
    }
    times.push_back(ms);
    std::printf("key %d: %.1f ms\n", i + 1, ms);
  }
  if (times.empty()) return 1;
  std::sort(times.begin(), times.end());
  size_t n = times.size();
  double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("key to pixel median: %.1f ms (%zu presses, %.1f to %.1f)\n", median, n, times.front(), times.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "frames") != 0 && std::strcmp(argv[1], "keys") != 0)) {
    std::fprintf(stderr, "usage: x11_watch frames <seconds> | keys <count>\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x11_watch: cannot open the display\n");
    return 2;
  }
  Window w = 0;
  const auto start = Clock::now();
  while (!(w = findZelk(d, DefaultRootWindow(d))) && msSince(start) < 60000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!w) {
    std::fprintf(stderr, "x11_watch: no zelk window within 60 s\n");
    return 1;
  }
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  int rc = std::strcmp(argv[1], "frames") == 0 ? watchFrames(d, w, a.width, a.height, std::atof(argv[2]))
                                               : watchKeys(d, w, a.width, a.height, std::atoi(argv[2]));
  XCloseDisplay(d);
  return rc;
}
