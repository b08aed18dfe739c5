// The hook through which a renderer joins the kit: Graphics3D checks its state and arguments,
// then hands the drawing calls to the installed renderer (the kit's own software renderer
// unless another one is set).
#ifndef ZELK_M3G_RENDER_H
#define ZELK_M3G_RENDER_H

#include "m3g_objects.h"

namespace m3g {

class Renderer {
 public:
  virtual ~Renderer() = default;
  /// Clears the bound target's viewport with a background (null: the defaults).
  virtual void clear(Graphics3D& g, Background* bg) = 0;
  /// Draws one submesh-like primitive with the current camera and lights.
  virtual void renderPrimitive(Graphics3D& g, VertexBuffer& vb, IndexBuffer& ib, Appearance& ap,
                               const Mat4& model, int32_t scope) = 0;
  /// Draws a node (and its descendants) with a model transform.
  virtual void renderNode(Graphics3D& g, Node& node, const Mat4& model) = 0;
  /// Clears with the world's background and draws the world through its active camera.
  virtual void renderWorld(Graphics3D& g, World& world) = 0;
};

/// Installs a renderer (null restores the built-in one); the kit does not own it.
void setRenderer(Renderer* r);

}  // namespace m3g

#endif  // ZELK_M3G_RENDER_H
