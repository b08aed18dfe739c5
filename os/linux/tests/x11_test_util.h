// Helpers shared by the tests that look at our windows from the X server's side.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace x11_test {

// Finds a window with that title below `parent`, depth first; 0 when none.
inline ::Window findByTitle(Display* d, ::Window parent, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(d, parent, &name) && name) {
    bool match = title == name;
    XFree(name);
    if (match) return parent;
  }
  ::Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = findByTitle(d, children[i], title);
  if (children) XFree(children);
  return found;
}

}  // namespace x11_test
