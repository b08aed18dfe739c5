// Helpers shared by the tests that look at our windows from the X server's side.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace x11_test {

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

}  // namespace x11_test
