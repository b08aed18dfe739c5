// Compile-time check in the host build: every row of the layout table the image builder laid
// the class image out with equals the runtime's row of the same name in layout.h.
#include "classimage_layout.h"
#include "layout.h"

#define ZELK_PIN_LAYOUT(name, value) \
  static_assert(zelk::layout::name == (value), "layout row " #name " differs from the image builder's");
ZELK_IMAGE_LAYOUT_TABLE(ZELK_PIN_LAYOUT)
#undef ZELK_PIN_LAYOUT
