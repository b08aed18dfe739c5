// The X11 screen: each shown top-level window is a real X window with its title; presented
// surfaces are copied into it, and keyboard, mouse, focus and close requests become the same
// injected input as in the headless screen; the shell's task bar is a bare X window of its
// own beneath them, unless a window manager frames and titles our windows. One event thread
// reads the display; every Xlib call is made under one lock.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "screen_backends.h"
#include "window_internal.h"

namespace wce {
namespace {

// Virtual key of an X key symbol; 0 when the device has no such key.
int virtualKeyOf(KeySym sym) {
  if (sym >= XK_0 && sym <= XK_9) return static_cast<int>('0' + (sym - XK_0));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<int>('0' + (sym - XK_KP_0));
  if (sym >= XK_a && sym <= XK_z) return static_cast<int>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<int>('A' + (sym - XK_A));
  if (sym >= XK_F1 && sym <= XK_F12) return static_cast<int>(VK_F1 + (sym - XK_F1));
  switch (sym) {
    case XK_Up: case XK_KP_Up: return VK_UP;
    case XK_Down: case XK_KP_Down: return VK_DOWN;
    case XK_Left: case XK_KP_Left: return VK_LEFT;
    case XK_Right: case XK_KP_Right: return VK_RIGHT;
    case XK_Return: return VK_RETURN;
    case XK_KP_Enter: case XK_KP_Begin: case XK_Select: return VK_ACTION;
    case XK_BackSpace: case XK_Delete: return VK_BACK;
    case XK_Escape: return VK_ESCAPE;
    case XK_Tab: return VK_TAB;
    case XK_Help: return VK_HELP;
    case XK_space: return VK_SPACE;
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    case XK_asterisk: case XK_KP_Multiply: return VK_F8;
    case XK_numbersign: return VK_F9;
    default: return 0;
  }
}

// One colour channel of the server's visual: where its bits lie in a pixel and how many.
struct ChannelField {
  int shift = 0, bits = 0;
};

// The field of a colour mask: its lowest set bit and its width.
ChannelField fieldOf(unsigned long mask) {
  ChannelField f;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++f.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++f.bits;
  }
  return f;
}

// A channel value of `from` bits scaled to `to` bits, rounded to the nearest.
unsigned long scaleChannel(unsigned v, int from, int to) {
  if (to <= 0) return 0;
  unsigned long inMax = (1ul << from) - 1, outMax = (1ul << to) - 1;
  return (v * outMax + inMax / 2) / inMax;
}

// The pixel of the visual's masks for an RGB565 value (5, 6 and 5 bits widened or narrowed
// to each field of the visual, whatever depth the server offers).
unsigned long packRgb565(uint16_t p, const ChannelField& r, const ChannelField& g, const ChannelField& b) {
  return scaleChannel((p >> 11) & 0x1F, 5, r.bits) << r.shift | scaleChannel((p >> 5) & 0x3F, 6, g.bits) << g.shift |
         scaleChannel(p & 0x1F, 5, b.bits) << b.shift;
}

// Ignores X protocol errors (a window gone between two requests) instead of ending the process.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

struct XWin {
  ::Window id = 0;
  int width = 0, height = 0;
  XImage* image = nullptr;  // the last presented contents, for Expose
  bool mapped = false;
};

class X11Screen : public ScreenBackend {
 public:
  explicit X11Screen(Display* display) : display_(display) {
    screen_ = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    deleteAtom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    netNameAtom_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8Atom_ = XInternAtom(display_, "UTF8_STRING", False);
    std::thread([this] { eventLoop(); }).detach();
  }

  const char* name() const override { return "x11"; }

  void windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible) override {
    std::lock_guard<std::mutex> lock(mutex_);
    XWin& w = windows_[hwnd];
    int width = std::max<int>(rect.right - rect.left, 1), height = std::max<int>(rect.bottom - rect.top, 1);
    if (!w.id) {
      w.id = XCreateSimpleWindow(display_, RootWindow(display_, screen_), rect.left, rect.top, width, height, 0,
                                 BlackPixel(display_, screen_), BlackPixel(display_, screen_));
      XSelectInput(display_, w.id, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                       Button1MotionMask | ExposureMask | FocusChangeMask | StructureNotifyMask);
      XSetWMProtocols(display_, w.id, &deleteAtom_, 1);
      XSizeHints hints{};
      hints.flags = PMinSize | PMaxSize;
      hints.min_width = hints.max_width = width;
      hints.min_height = hints.max_height = height;
      XSetWMNormalHints(display_, w.id, &hints);
      byId_[w.id] = hwnd;
    } else if (width != w.width || height != w.height) {
      XResizeWindow(display_, w.id, width, height);
    }
    w.width = width;
    w.height = height;
    std::string utf8 = detail::toUtf8(title);
    XStoreName(display_, w.id, utf8.c_str());
    XChangeProperty(display_, w.id, netNameAtom_, utf8Atom_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    if (visible && !w.mapped) XMapRaised(display_, w.id);
    if (!visible && w.mapped) XUnmapWindow(display_, w.id);
    w.mapped = visible;
    XFlush(display_);
  }

  void windowDestroyed(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    if (it->second.image) XDestroyImage(it->second.image);
    byId_.erase(it->second.id);
    XDestroyWindow(display_, it->second.id);
    windows_.erase(it);
    XFlush(display_);
  }

  void raised(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || !it->second.mapped) return;
    XRaiseWindow(display_, it->second.id);
    XFlush(display_);
  }

  // The task bar is an X window of its own across the top of the screen, kept beneath our
  // windows; it is not managed by the window manager, has no title and takes no input.
  // Windows mapped after it come out above it.
  void taskBarChanged(const Surface* band) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!band || !band->pixels || band->width <= 0 || band->height <= 0 || windowManagerRuns()) {
      if (bar_.mapped) XUnmapWindow(display_, bar_.id);
      bar_.mapped = false;
      XFlush(display_);
      return;
    }
    if (!bar_.id) {
      XSetWindowAttributes a{};
      a.override_redirect = True;
      a.background_pixel = BlackPixel(display_, screen_);
      a.event_mask = ExposureMask;
      bar_.id = XCreateWindow(display_, RootWindow(display_, screen_), 0, 0, band->width, band->height, 0,
                              CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                              &a);
      XWMHints hints{};
      hints.flags = InputHint;
      hints.input = False;
      XSetWMHints(display_, bar_.id, &hints);
    } else if (bar_.width != band->width || bar_.height != band->height) {
      XResizeWindow(display_, bar_.id, band->width, band->height);
    }
    bar_.width = band->width;
    bar_.height = band->height;
    RECT all{0, 0, band->width, band->height};
    if (!copyToImage(&bar_, *band, all)) return;
    if (!bar_.mapped) {
      XMapWindow(display_, bar_.id);
      placeBarBeneathOurWindows();
      bar_.mapped = true;
    }
    XPutImage(display_, bar_.id, DefaultGC(display_, screen_), bar_.image, 0, 0, 0, 0, band->width, band->height);
    XFlush(display_);
  }

  void present(HWND hwnd, const Surface& surface, const RECT& dirty) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    XWin& w = it->second;
    if (!copyToImage(&w, surface, dirty)) return;
    if (w.mapped) {
      XPutImage(display_, w.id, DefaultGC(display_, screen_), w.image, dirty.left, dirty.top, dirty.left, dirty.top,
                dirty.right - dirty.left, dirty.bottom - dirty.top);
      XFlush(display_);
    }
  }

 private:
  // True when a window manager runs on our screen (it owns the screen's WM_Sn selection): it
  // frames and places our windows and shows their titles itself, and a bar at the corner of
  // the screen would only float over other clients' windows. The X lock is held.
  bool windowManagerRuns() {
    char name[24];
    std::snprintf(name, sizeof name, "WM_S%d", screen_);
    return XGetSelectionOwner(display_, XInternAtom(display_, name, False)) != None;
  }

  // Restacks the task bar just beneath the lowest of our windows among the root's children,
  // so that a window of ours over the band covers it and other clients' windows (a desktop
  // window behind everything) do not. Where a window manager has framed our windows none is
  // a child of the root and the bar stays where mapping put it. The X lock is held.
  void placeBarBeneathOurWindows() {
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, RootWindow(display_, screen_), &root, &parent, &children, &count)) return;
    ::Window lowest = 0;
    for (unsigned int i = 0; i < count && !lowest; ++i) {  // bottom first
      if (children[i] != bar_.id && byId_.count(children[i])) lowest = children[i];
    }
    if (children) XFree(children);
    if (!lowest) return;
    XWindowChanges change{};
    change.sibling = lowest;
    change.stack_mode = Below;
    XConfigureWindow(display_, bar_.id, CWSibling | CWStackMode, &change);
  }

  // Copies the rectangle `dirty` of a surface into the window's image, made anew at the
  // surface's size when that changed; false when no image can be made. The X lock is held.
  bool copyToImage(XWin* w, const Surface& surface, const RECT& dirty) {
    if (!w->image || w->image->width != surface.width || w->image->height != surface.height) {
      if (w->image) XDestroyImage(w->image);
      w->image = nullptr;
      auto* data = static_cast<char*>(std::calloc(static_cast<size_t>(surface.width) * surface.height, 4));
      if (!data) return false;
      w->image = XCreateImage(display_, visual_, depth_, ZPixmap, 0, data, surface.width, surface.height, 32, 0);
      if (!w->image) {
        std::free(data);
        return false;
      }
    }
    ChannelField r = fieldOf(visual_->red_mask), g = fieldOf(visual_->green_mask), b = fieldOf(visual_->blue_mask);
    for (LONG y = dirty.top; y < dirty.bottom; ++y) {
      for (LONG x = dirty.left; x < dirty.right; ++x) {
        uint16_t p = surface.pixels[static_cast<size_t>(y) * surface.stride + x];
        XPutPixel(w->image, x, y, packRgb565(p, r, g, b));
      }
    }
    return true;
  }

  // Reads the display and turns its events into window-system input, outside the X lock.
  void eventLoop() {
    for (;;) {
      std::vector<std::function<void()>> actions;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        while (XPending(display_)) {
          XEvent e;
          XNextEvent(display_, &e);
          translate(e, &actions);
        }
      }
      for (auto& a : actions) a();
      pollfd pfd{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&pfd, 1, 50);
    }
  }

  // One X event as input actions; the X lock is held.
  void translate(XEvent& e, std::vector<std::function<void()>>* actions) {
    if (bar_.id && e.xany.window == bar_.id) {
      // The task bar only ever needs its pixels back.
      if (e.type == Expose && bar_.image) {
        XPutImage(display_, bar_.id, DefaultGC(display_, screen_), bar_.image, e.xexpose.x, e.xexpose.y, e.xexpose.x,
                  e.xexpose.y, e.xexpose.width, e.xexpose.height);
      }
      return;
    }
    auto found = byId_.find(e.xany.window);
    if (found == byId_.end()) return;
    HWND hwnd = found->second;
    switch (e.type) {
      case KeyPress:
      case KeyRelease: {
        char text[8] = {};
        KeySym sym = 0;
        int n = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
        int vk = virtualKeyOf(sym);
        char16_t ch = n == 1 ? static_cast<unsigned char>(text[0]) : 0;
        bool down = e.type == KeyPress;
        if (vk) actions->push_back([vk, down, ch] { injectKey(vk, down, ch); });
        else if (down && ch) actions->push_back([ch] { injectChar(ch); });
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        if (e.xbutton.button != Button1) break;
        actions->push_back([hwnd, down = e.type == ButtonPress, x = e.xbutton.x, y = e.xbutton.y] {
          if (down && GetForegroundWindow() != hwnd) SetForegroundWindow(hwnd);
          injectPointer(down ? Pointer::kDown : Pointer::kUp, x, y);
        });
        break;
      case MotionNotify:
        actions->push_back([x = e.xmotion.x, y = e.xmotion.y] { injectPointer(Pointer::kMove, x, y); });
        break;
      case Expose: {
        XWin& w = windows_[hwnd];
        if (w.image) {
          XPutImage(display_, w.id, DefaultGC(display_, screen_), w.image, e.xexpose.x, e.xexpose.y, e.xexpose.x,
                    e.xexpose.y, e.xexpose.width, e.xexpose.height);
        }
        break;
      }
      case FocusIn:
        if (e.xfocus.mode == NotifyNormal) actions->push_back([] { injectActivation(true); });
        break;
      case FocusOut:
        if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior && e.xfocus.detail != NotifyPointer)
          actions->push_back([] { injectActivation(false); });
        break;
      case ClientMessage:
        if (static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_)
          actions->push_back([hwnd] { PostMessageW(hwnd, WM_CLOSE, 0, 0); });
        break;
      default:
        break;
    }
  }

  Display* display_;
  int screen_;
  Visual* visual_;
  int depth_;
  Atom deleteAtom_, netNameAtom_, utf8Atom_;
  std::mutex mutex_;
  std::map<HWND, XWin> windows_;
  std::map<::Window, HWND> byId_;
  XWin bar_;  // the task bar's window, made when first shown
};

}  // namespace

ScreenBackend* createX11Backend(bool required) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    if (required) std::fprintf(stderr, "screen: ZELK_SCREEN=x11 but DISPLAY is not set; headless\n");
    return nullptr;
  }
  XInitThreads();
  Display* display = XOpenDisplay(name);
  if (!display) {
    if (required) std::fprintf(stderr, "screen: cannot open display %s; headless\n", name);
    return nullptr;
  }
  XSetErrorHandler(ignoreErrors);
  return new X11Screen(display);
}

}  // namespace wce
