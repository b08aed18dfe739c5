// The kit's software renderer: draws into the bound RGB565 surface or mutable Image2D with a
// depth buffer of its own. Installed as the kit's renderer unless another one is set.
#ifndef ZELK_M3G_RENDERER_H
#define ZELK_M3G_RENDERER_H

#include "m3g_render.h"

namespace m3g {

/// The built-in renderer (one per process; the kit has one rendering context).
Renderer& softwareRenderer();

}  // namespace m3g

#endif  // ZELK_M3G_RENDERER_H
