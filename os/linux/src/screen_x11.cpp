// The X11 screen: the device's screen is one X window showing the frame that the headless
// screen composes (task bar, windows, soft-key bar, menus and dialogs), titled with the
// foreground window's caption. Its keys, pointer, focus and close request become the same
// injected input as the headless screen's, so the window system hit-tests a click as it does
// a tap; focus leaving the X window sends the device to the background. One event thread
// reads the display and brings the X window up to date as soon as a change wakes it: the
// changes made by then are shown in one refresh, which composes, converts and puts only the
// damaged rectangles (many pixels through shared memory where the server offers MIT-SHM),
// each pixel converted once straight from the window that shows it into the image; every
// Xlib call is made under one lock. Losing the screen (the X connection broken, the window
// destroyed by another client) ends the run in order: no Xlib call is made after the loss,
// and the event thread asks for the close.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "screen_backends.h"
#include "pixel_copy.h"
#include "screen_compose.h"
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

// Changed pixels a refresh sends through the connection at most; more go through shared
// memory where the server offers it.
constexpr long kMostPixelsSent = 4096;

// Passes of the event thread's loop that found no event and nothing to refresh (x11IdlePasses).
std::atomic<unsigned long> gIdlePasses{0};

// Set once the connection to the X server is broken; every Xlib call is skipped from then on.
// Xlib calls its I/O error handlers on the thread whose call found the break, with the X lock
// held, so they only record it: the event thread sees it and ends the run.
std::atomic<bool> gConnectionLost{false};

// Xlib's I/O error handler: the connection is gone.
int recordConnectionLost(Display*) {
  gConnectionLost = true;
  return 0;
}

// Xlib's exit after an I/O error, replaced so the process is not ended at once from whatever
// thread found the break (Xlib's exit would run the static destructors under the other
// threads' feet): the run ends in order instead.
void keepRunningAfterIoError(Display*, void*) { gConnectionLost = true; }

// True when this machine keeps the low byte of a word first.
bool hostIsLsbFirst() {
  const uint16_t one = 1;
  return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

// Set by the error handler while a shared memory segment is offered to the server: the
// server could not attach it (another machine, or a segment it may not reach).
std::atomic<bool> gShmRefused{false};

// The error handler while the server attaches a segment: any error refuses it.
int noteShmRefused(Display*, XErrorEvent*) {
  gShmRefused = true;
  return 0;
}

// The title the X window has before any window of ours has the foreground.
constexpr char kDefaultTitle[] = "Zelk";

class X11Screen : public ScreenBackend {
 public:
  X11Screen(Display* display, std::string name) : display_(display), displayName_(std::move(name)) {
    screen_ = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    deleteAtom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    netNameAtom_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8Atom_ = XInternAtom(display_, "UTF8_STRING", False);
    ChannelField r = fieldOf(visual_->red_mask), g = fieldOf(visual_->green_mask), b = fieldOf(visual_->blue_mask);
    // Each channel scaled once; a pixel's colour is its three channels' fields together.
    uint32_t reds[32], greens[64], blues[32];
    for (unsigned v = 0; v < 64; ++v) {
      if (v < 32) reds[v] = static_cast<uint32_t>(packRgb565(static_cast<uint16_t>(v << 11), r, g, b));
      greens[v] = static_cast<uint32_t>(packRgb565(static_cast<uint16_t>(v << 5), r, g, b));
      if (v < 32) blues[v] = static_cast<uint32_t>(packRgb565(static_cast<uint16_t>(v), r, g, b));
    }
    // Red and green joined once per pair, blue added in the inner loop: the table fills in
    // index order (red bits high, blue low).
    colours_.resize(0x10000);
    uint32_t* out = colours_.data();
    for (unsigned red = 0; red < 32; ++red) {
      for (unsigned green = 0; green < 64; ++green) {
        const uint32_t both = reds[red] | greens[green];
        for (unsigned blue = 0; blue < 32; blue += 4, out += 4) {
          out[0] = both | blues[blue];
          out[1] = both | blues[blue + 1];
          out[2] = both | blues[blue + 2];
          out[3] = both | blues[blue + 3];
        }
      }
    }
    composer_.keepDamage(true);
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe_[0] = wakePipe_[1] = -1;
    std::thread([this] { eventLoop(); }).detach();
  }

  const char* name() const override { return "x11"; }

  void windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible) override {
    composer_.windowChanged(hwnd, title, rect, visible);
    wantRefresh();
  }

  void windowDestroyed(HWND hwnd) override {
    composer_.windowDestroyed(hwnd);
    wantRefresh();
  }

  void raised(HWND hwnd) override {
    composer_.raised(hwnd);
    wantRefresh();
  }

  void taskBarChanged(const Surface* band) override {
    composer_.taskBarChanged(band);
    wantRefresh();
  }

  void present(HWND hwnd, const Surface& surface, const RECT& dirty) override {
    composer_.present(hwnd, surface, dirty);
    // Pixels presented as they were shown (a game redrawing its food in place) alter nothing:
    // no refresh for them. Damage a refresh takes meanwhile is shown by that refresh.
    if (composer_.hasDamage()) wantRefresh();
  }

  void captionChanged(const std::u16string& caption) override {
    // While no window has the foreground the device is in the background: the X window keeps
    // the caption it had.
    if (caption.empty()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      title_ = detail::toUtf8(caption);
      if (window_ && !gConnectionLost) setTitle();
    }
    // Xlib may have read events on this thread (a flush that found the connection full): the
    // sleeping event thread is woken to take them.
    wantRefresh();
  }

  HWND windowAt(int x, int y) override { return composer_.windowAt(x, y); }

 private:
  // Asks the event thread for a refresh. It comes as soon as the thread wakes, and shows every
  // change made by then (those of one burst that came while it woke) in one compose and put.
  void wantRefresh() {
    if (wakePipe_[1] < 0) {
      // No way to wake the event thread: refresh at once.
      refresh();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(wantLock_);
      if (refreshWanted_) return;
      refreshWanted_ = true;
    }
    const char one = 1;
    // The pipe is non-blocking: when it is full, the event thread has a wake-up pending.
    ssize_t written = ::write(wakePipe_[1], &one, 1);
    (void)written;
  }

  // Brings the X window up to date: the rectangles the composer reports altered since the
  // last refresh (all of the screen for a new window or a new size) are composed, converted
  // into the image that keeps the shown frame, and put; the window is made, resized and
  // mapped as the screen needs. Runs on the event thread, under the X lock. False when there
  // was nothing to do.
  bool refresh() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A lost screen is not made again: the run is ending.
    if (gConnectionLost || windowGone_) return false;
    int width = screenWidth(), height = screenHeight();
    bool whole = !window_ || !image_ || width != width_ || height != height_;
    if (!prepareWindow(width, height)) return true;
    std::vector<RECT> rects = composer_.takeDamage();
    if (whole) rects.assign(1, RECT{0, 0, width, height});
    std::vector<RECT> shown;
    const ScreenComposer::SpanSink toImage = [this](LONG y, LONG x, const uint16_t* from, LONG n) {
      convertSpan(y, x, from, n);
    };
    for (const RECT& r : rects) {
      RECT c;
      composer_.composeSpans(r, toImage, &c);
      if (c.right <= c.left || c.bottom <= c.top) continue;
      shown.push_back(c);
    }
    const bool mapping = !mapped_ && composer_.anyVisible();
    if (mapping) {
      // The first sight of the window shows the whole kept frame.
      XMapRaised(display_, window_);
      mapped_ = true;
      shown.assign(1, RECT{0, 0, width, height});
    }
    // A few changed pixels go through the connection, copied into the requests at once;
    // more are put from shared memory, which the server reads only when it handles the
    // puts, so the next refresh may write the image only once it has: a round trip that
    // costs more than sending a few thousand pixels.
    long pixels = 0;
    for (const RECT& c : shown) pixels += static_cast<long>(c.right - c.left) * (c.bottom - c.top);
    const bool fromMemory = shared_ && pixels > kMostPixelsSent;
    if (mapped_) {
      for (const RECT& c : shown) put(fromMemory, c.left, c.top, c.right - c.left, c.bottom - c.top);
    }
    if (fromMemory && mapped_ && !shown.empty()) {
      XSync(display_, False);
    } else {
      XFlush(display_);
    }
    return whole || mapping || !rects.empty();
  }

  // Puts a rectangle of the kept image into the window, from shared memory or through the
  // connection. The X lock is held.
  void put(bool fromMemory, int x, int y, int w, int h) {
    if (fromMemory) {
      XShmPutImage(display_, window_, DefaultGC(display_, screen_), image_, x, y, x, y, w, h, False);
    } else {
      XPutImage(display_, window_, DefaultGC(display_, screen_), image_, x, y, x, y, w, h);
    }
  }

  // Makes the kept image in a shared memory segment the server attaches too, so that a put
  // copies nothing through the connection; false, with nothing kept, where the server offers
  // no MIT-SHM or cannot attach the segment. The X lock is held.
  bool makeSharedImage(int width, int height) {
    if (!XShmQueryExtension(display_)) return false;
    XImage* image = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &segment_, width, height);
    if (!image) return false;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      XDestroyImage(image);
      return false;
    }
    void* at = shmat(segment_.shmid, nullptr, 0);
    // Removed now: the segment lives until both sides have let it go.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) {
      XDestroyImage(image);
      return false;
    }
    segment_.shmaddr = image->data = static_cast<char*>(at);
    segment_.readOnly = False;
    gShmRefused = false;
    XErrorHandler before = XSetErrorHandler(noteShmRefused);
    bool attached = XShmAttach(display_, &segment_) && (XSync(display_, False), !gShmRefused);
    XSetErrorHandler(before);
    if (!attached) {
      shmdt(at);
      image->data = nullptr;
      XDestroyImage(image);
      return false;
    }
    image_ = image;
    shared_ = true;
    return true;
  }

  // Lets the kept image go (and its shared segment, when it has one). The X lock is held.
  void dropImage() {
    if (!image_) return;
    if (shared_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      shmdt(segment_.shmaddr);
      image_->data = nullptr;
      shared_ = false;
    }
    XDestroyImage(image_);
    image_ = nullptr;
  }

  // Makes the X window, or fits it and its image to a new screen size; false when no image
  // can be made. The X lock is held.
  bool prepareWindow(int width, int height) {
    if (!window_) {
      window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen_), 0, 0, width, height, 0,
                                    BlackPixel(display_, screen_), BlackPixel(display_, screen_));
      XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                          Button1MotionMask | ExposureMask | FocusChangeMask |
                                          StructureNotifyMask);
      XSetWMProtocols(display_, window_, &deleteAtom_, 1);
      XClassHint cls{const_cast<char*>("zelk"), const_cast<char*>("Zelk")};
      XSetClassHint(display_, window_, &cls);
      XWMHints hints{};
      hints.flags = InputHint | StateHint;
      hints.input = True;
      hints.initial_state = NormalState;
      XSetWMHints(display_, window_, &hints);
      setTitle();
    } else if (width != width_ || height != height_) {
      XResizeWindow(display_, window_, width, height);
    }
    if (width != width_ || height != height_ || !image_) {
      // The device's screen has one size at a time: a window manager may not stretch it.
      XSizeHints size{};
      size.flags = PMinSize | PMaxSize;
      size.min_width = size.max_width = width;
      size.min_height = size.max_height = height;
      XSetWMNormalHints(display_, window_, &size);
      dropImage();
      if (!makeSharedImage(width, height)) {
        auto* data = static_cast<char*>(std::calloc(static_cast<size_t>(width) * height, 4));
        if (!data) return false;
        image_ = XCreateImage(display_, visual_, depth_, ZPixmap, 0, data, width, height, 32, 0);
        if (!image_) {
          std::free(data);
          return false;
        }
      }
      width_ = width;
      height_ = height;
    }
    return true;
  }

  // Sets the X window's title (WM_NAME and the UTF-8 _NET_WM_NAME). The X lock is held.
  void setTitle() {
    const std::string& t = title_.empty() ? std::string(kDefaultTitle) : title_;
    XStoreName(display_, window_, t.c_str());
    XChangeProperty(display_, window_, netNameAtom_, utf8Atom_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
    XFlush(display_);
  }

  // Writes n composed RGB565 pixels (black where `from` is null) into row y of the image from
  // column x on, in the server's pixel format; whole words are written directly where the
  // image keeps this machine's byte order. The X lock is held.
  void convertSpan(LONG y, LONG x, const uint16_t* from, LONG n) {
    char* row = image_->data + static_cast<size_t>(y) * image_->bytes_per_line;
    const bool direct = (image_->byte_order == LSBFirst) == hostIsLsbFirst();
    if (direct && image_->bits_per_pixel == 32) {
      uint32_t* to = reinterpret_cast<uint32_t*>(row) + x;
      if (from) wce_convertPixels32(from, to, colours_.data(), static_cast<size_t>(n));
      else std::fill(to, to + n, colours_[0]);
    } else if (direct && image_->bits_per_pixel == 16) {
      convertRow(from, reinterpret_cast<uint16_t*>(row) + x, n);
    } else {
      for (LONG i = 0; i < n; ++i) XPutPixel(image_, x + i, y, colours_[from ? from[i] : 0]);
    }
  }

  // Converts n pixels through the colour table, four a step (all black when `from` is null).
  template <class Pixel>
  void convertRow(const uint16_t* from, Pixel* to, int n) const {
    const uint32_t* table = colours_.data();
    if (!from) {
      std::fill(to, to + n, static_cast<Pixel>(table[0]));
      return;
    }
    int x = 0;
    for (; x + 4 <= n; x += 4) {
      Pixel a = static_cast<Pixel>(table[from[x]]), b = static_cast<Pixel>(table[from[x + 1]]);
      Pixel c = static_cast<Pixel>(table[from[x + 2]]), d = static_cast<Pixel>(table[from[x + 3]]);
      to[x] = a;
      to[x + 1] = b;
      to[x + 2] = c;
      to[x + 3] = d;
    }
    for (; x < n; ++x) to[x] = static_cast<Pixel>(table[from[x]]);
  }

  // Reads the display and turns its events into window-system input, outside the X lock,
  // until the screen is lost; then the run ends in order.
  void eventLoop() {
    bool due = false;  // a refresh was asked for
    for (;;) {
      std::vector<std::function<void()>> actions;
      bool idle = true;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!gConnectionLost && !windowGone_ && XPending(display_)) {
          XEvent e;
          XNextEvent(display_, &e);
          translate(e, &actions);
          idle = false;
        }
      }
      for (auto& a : actions) a();
      if (gConnectionLost || windowGone_) break;
      if (due) {
        due = false;
        {
          // Changes from now on ask again; this refresh may show some of them already.
          std::lock_guard<std::mutex> lock(wantLock_);
          refreshWanted_ = false;
        }
        if (refresh()) idle = false;
      }
      if (idle) ++gIdlePasses;
      // Events Xlib has read already (a refresh's XSync reads what the server sent meanwhile)
      // leave nothing on the connection to wake the poll: they are taken at once. Otherwise
      // the thread sleeps until the server sends or a change asks for a refresh; a lost
      // connection wakes it too (the socket's end reads as readable).
      bool queued;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queued = !gConnectionLost && XEventsQueued(display_, QueuedAlready) > 0;
      }
      pollfd pfd[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
      ::poll(pfd, 2, queued ? 0 : -1);
      if (pfd[1].revents & POLLIN) {
        char drain[64];
        while (::read(wakePipe_[0], drain, sizeof drain) > 0) {
        }
        due = true;
      }
    }
    if (gConnectionLost) {
      endRunInOrder("screen", "the connection to the X display " + displayName_ + " was lost", kScreenLostStatus);
    } else {
      endRunInOrder("screen", "the X window was destroyed by another client", kScreenLostStatus);
    }
  }

  // True when the event that follows a key release in the queue is the press of the same key
  // at the same time: the server's repeat of a held key, which is no release. The X lock is
  // held.
  bool isRepeatRelease(const XKeyEvent& release) {
    if (!XEventsQueued(display_, QueuedAfterReading)) return false;
    XEvent next;
    XPeekEvent(display_, &next);
    return next.type == KeyPress && next.xkey.window == release.window && next.xkey.keycode == release.keycode &&
           next.xkey.time == release.time;
  }

  // True for a focus change that moves the keyboard focus into or out of the X window itself:
  // not a grab's passing change, not a move between our window and its own parts, not the
  // focus that only follows the pointer while no window has it.
  static bool realFocusChange(const XFocusChangeEvent& e) {
    return (e.mode == NotifyNormal || e.mode == NotifyWhileGrabbed) && e.detail != NotifyInferior &&
           e.detail != NotifyPointer && e.detail != NotifyPointerRoot && e.detail != NotifyDetailNone;
  }

  // One X event as input actions; the X lock is held.
  void translate(XEvent& e, std::vector<std::function<void()>>* actions) {
    if (e.xany.window != window_) return;
    switch (e.type) {
      case KeyPress:
      case KeyRelease: {
        // A held key repeats as presses alone (the window system marks a press of a key that is
        // down as a repeat); a server without detectable repeats sends a release before each.
        if (e.type == KeyRelease && isRepeatRelease(e.xkey)) break;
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
        // The X window shows the screen at its origin: a point in it is a screen point.
        if (e.xbutton.button != Button1) break;
        actions->push_back([down = e.type == ButtonPress, x = e.xbutton.x, y = e.xbutton.y] {
          injectPointer(down ? Pointer::kDown : Pointer::kUp, x, y);
        });
        break;
      case MotionNotify:
        actions->push_back([x = e.xmotion.x, y = e.xmotion.y] { injectPointer(Pointer::kMove, x, y); });
        break;
      case Expose:
        // Through the connection: the pixels are in the request before a refresh can write
        // the image again.
        if (image_) put(false, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
        break;
      case FocusIn:
        if (realFocusChange(e.xfocus)) actions->push_back([] { injectActivation(true); });
        break;
      case FocusOut:
        if (realFocusChange(e.xfocus)) actions->push_back([] { injectActivation(false); });
        break;
      case ClientMessage:
        // The window manager's close: the same orderly end as the input script's close.
        if (static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_) actions->push_back([] { injectClose(); });
        break;
      case DestroyNotify:
        // Another client destroyed the window: the device has no screen any more. No request
        // may name the window from now on.
        if (e.xdestroywindow.window == window_) windowGone_ = true;
        break;
      default:
        break;
    }
  }

  Display* display_;
  std::string displayName_;  // as DISPLAY names it, for the message when it is lost
  bool windowGone_ = false;  // the window was destroyed by another client; the X lock guards it
  int screen_;
  Visual* visual_;
  int depth_;
  Atom deleteAtom_, netNameAtom_, utf8Atom_;
  std::vector<uint32_t> colours_;  // the server's pixel of each RGB565 value (of at most 32 bits)
  ScreenComposer composer_;
  std::mutex mutex_;  // the X lock
  ::Window window_ = 0;
  XImage* image_ = nullptr;  // the shown frame, kept between refreshes and put again on Expose
  bool shared_ = false;      // image_ lies in segment_, which the server has attached
  XShmSegmentInfo segment_{};
  int width_ = 0, height_ = 0;
  bool mapped_ = false;
  std::string title_;  // the foreground caption, UTF-8
  std::mutex wantLock_;  // guards refreshWanted_
  bool refreshWanted_ = false;  // a refresh was asked for and has not begun
  int wakePipe_[2] = {-1, -1};  // wantRefresh wakes the event thread through it
};
}  // namespace

unsigned long x11IdlePasses() { return gIdlePasses.load(); }

ScreenBackend* createX11Backend(std::string* whyNot) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    *whyNot = "DISPLAY is not set";
    return nullptr;
  }
  XInitThreads();
  Display* display = XOpenDisplay(name);
  if (!display) {
    *whyNot = std::string("cannot open display ") + name;
    return nullptr;
  }
  XSetErrorHandler(ignoreErrors);
  XSetIOErrorHandler(recordConnectionLost);
  XSetIOErrorExitHandler(display, keepRunningAfterIoError, nullptr);
  // Held keys repeat as presses without releases between them where the server can.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display, True, &detectable);
  return new X11Screen(display, name);
}

}  // namespace wce
