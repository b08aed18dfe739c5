// Helpers shared by the tests that look at our windows from the X server's side.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace x11_test {

// The top `bits` bits of a visual's channel (its bits in `mask`) in pixel v; 0 for no mask.
inline unsigned channelOf(unsigned long v, unsigned long mask, int bits) {
  if (!mask) return 0;
  int shift = 0, width = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++width;
  }
  unsigned long c = (v >> shift) & ((1ul << width) - 1);
  return static_cast<unsigned>(width >= bits ? c >> (width - bits) : c << (bits - width));
}

// Which windows a title search may return.
enum class Shown { kAny, kViewable };

// Whether w is mapped with all its ancestors, so that it can be seen.
inline bool isViewable(Display* d, ::Window w) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

// Finds a window with that title below `parent` (parent included), depth first, viewable
// when `shown` asks so; 0 when none.
inline ::Window findByTitle(Display* d, ::Window parent, const std::string& title, Shown shown = Shown::kAny) {
  if (shown == Shown::kAny || isViewable(d, parent)) {
    char* name = nullptr;
    bool match = XFetchName(d, parent, &name) && name && title == name;
    if (name) XFree(name);
    if (match) return parent;
  }
  ::Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = findByTitle(d, children[i], title, shown);
  if (children) XFree(children);
  return found;
}

// Finds a viewable window whose WM_CLASS class is `cls` below `parent` (parent included),
// depth first; 0 when none.
inline ::Window findByClass(Display* d, ::Window parent, const std::string& cls) {
  if (isViewable(d, parent)) {
    XClassHint hint{};
    bool match = XGetClassHint(d, parent, &hint) && hint.res_class && cls == hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (match) return parent;
  }
  ::Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = findByClass(d, children[i], cls);
  if (children) XFree(children);
  return found;
}

// The runtime's one X window (class "Zelk"), viewable; 0 when none is.
inline ::Window deviceWindow(Display* d) { return findByClass(d, DefaultRootWindow(d), "Zelk"); }

// The viewable windows below `parent` (parent included) that carry a title or a class: the
// windows clients show, found inside a window manager's frames too (frames carry neither).
inline int countNamedWindows(Display* d, ::Window parent) {
  int found = 0;
  if (isViewable(d, parent)) {
    char* name = nullptr;
    XClassHint hint{};
    bool named = (XFetchName(d, parent, &name) && name) || XGetClassHint(d, parent, &hint);
    if (name) XFree(name);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (named) ++found;
  }
  ::Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) found += countNamedWindows(d, children[i]);
  if (children) XFree(children);
  return found;
}

}  // namespace x11_test
