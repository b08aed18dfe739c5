// Graphics3D (the one rendering context: targets, viewport, depth range, camera and lights,
// the engine properties), RayIntersection and picking through groups.
#include <cmath>
#include <cstring>

#include "m3g_deform.h"
#include "m3g_renderer.h"

namespace m3g {

namespace {
Renderer* g_renderer = nullptr;
}  // namespace

void setRenderer(Renderer* r) { g_renderer = r; }

void Graphics3D::references(Vec<Object*>& out) const {
  Object::references(out);
  if (targetImage) out.push_back(targetImage.get());
  if (camera) out.push_back(camera.get());
  for (const auto& l : lights) {
    if (l.light) out.push_back(l.light.get());
  }
}

void RayIntersection::references(Vec<Object*>& out) const {
  Object::references(out);
  if (intersected) out.push_back(intersected.get());
}

namespace {

struct Hit {
  bool found = false;
  float t = 0;
  Node* node = nullptr;
  int32_t submesh = 0;
  float normal[3] = {0, 0, 1};
  float s[2] = {0, 0}, tt[2] = {0, 0};
};

void sub3(const float* a, const float* b, float* r) {
  for (int i = 0; i < 3; i++) r[i] = a[i] - b[i];
}
void cross3(const float* a, const float* b, float* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}
float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// Vertex v of an array with scale and bias (3 components; missing ones 0).
void vertexOf(const VertexArray& a, int32_t v, float scale, const float* bias, float* out) {
  for (int c = 0; c < 3; c++) {
    out[c] = c < a.components ? a.get(v, c) * scale + bias[c] : 0.0f;
  }
}

/// Intersects a ray (in the mesh's coordinates) with every triangle of a mesh where its
/// vertices are now: morph targets blended in by their weights, bones applied.
void pickMesh(Mesh& m, const float* o, const float* d, Hit& best) {
  VertexBuffer* vb = m.vertexBuffer.get();
  if (!vb || !vb->positions) return;
  Vec<float> pos, nrm;
  bool hasNormals = currentVertices(m, pos, &nrm);
  const size_t vertices = pos.size() / 3;
  for (size_t sm = 0; sm < m.indexBuffers.size(); sm++) {
    Appearance* ap = m.appearances[sm].get();
    if (!ap) continue;  // a submesh without appearance is not drawn, so it cannot be picked
    int32_t culling = ap->polygon ? ap->polygon->culling : PM_CULL_BACK;
    bool cw = ap->polygon && ap->polygon->winding == PM_WINDING_CW;
    Vec<int32_t> tris;
    m.indexBuffers[sm]->triangles(tris);
    for (size_t k = 0; k + 2 < tris.size(); k += 3) {
      int32_t i0 = tris[k], i1 = tris[k + 1], i2 = tris[k + 2];
      if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(i0) >= vertices ||
          static_cast<size_t>(i1) >= vertices || static_cast<size_t>(i2) >= vertices) {
        continue;
      }
      const float* p0 = &pos[static_cast<size_t>(i0) * 3];
      const float* p1 = &pos[static_cast<size_t>(i1) * 3];
      const float* p2 = &pos[static_cast<size_t>(i2) * 3];
      float e1[3], e2[3], pv[3], tv[3], qv[3];
      sub3(p1, p0, e1);
      sub3(p2, p0, e2);
      cross3(d, e2, pv);
      float det = dot3(e1, pv);
      if (std::fabs(det) < 1e-12f) continue;
      // det > 0: the ray meets the triangle's front (counter-clockwise) side.
      bool front = cw ? det < 0 : det > 0;
      if ((culling == PM_CULL_BACK && !front) || (culling == PM_CULL_FRONT && front)) continue;
      float inv = 1.0f / det;
      sub3(o, p0, tv);
      float u = dot3(tv, pv) * inv;
      if (u < 0 || u > 1) continue;
      cross3(tv, e1, qv);
      float v = dot3(d, qv) * inv;
      if (v < 0 || u + v > 1) continue;
      float t = dot3(e2, qv) * inv;
      if (t < 0 || (best.found && t >= best.t)) continue;
      best.found = true;
      best.t = t;
      best.node = &m;
      best.submesh = static_cast<int32_t>(sm);
      float w = 1 - u - v;
      if (hasNormals) {
        const float* n0 = &nrm[static_cast<size_t>(i0) * 3];
        const float* n1 = &nrm[static_cast<size_t>(i1) * 3];
        const float* n2 = &nrm[static_cast<size_t>(i2) * 3];
        for (int c = 0; c < 3; c++) best.normal[c] = w * n0[c] + u * n1[c] + v * n2[c];
      } else {
        cross3(e1, e2, best.normal);
        if (!front) {
          for (float& c : best.normal) c = -c;
        }
      }
      float len = std::sqrt(dot3(best.normal, best.normal));
      if (len > 0) {
        for (float& c : best.normal) c /= len;
      }
      for (int unit = 0; unit < 2; unit++) {
        best.s[unit] = best.tt[unit] = 0;
        const VertexArray* tc = vb->texCoords[unit].get();
        if (!tc || tc->vertices < static_cast<int32_t>(vertices)) continue;
        float a0[3], a1[3], a2[3];
        vertexOf(*tc, i0, vb->texScale[unit], vb->texBias[unit], a0);
        vertexOf(*tc, i1, vb->texScale[unit], vb->texBias[unit], a1);
        vertexOf(*tc, i2, vb->texScale[unit], vb->texBias[unit], a2);
        float st[4] = {w * a0[0] + u * a1[0] + v * a2[0], w * a0[1] + u * a1[1] + v * a2[1], 0, 1};
        if (Texture2D* tex = ap->textures[unit].get()) transform4(tex->composite(), st);
        best.s[unit] = st[0];
        best.tt[unit] = st[1];
      }
    }
  }
}

/// What a pick through a camera adds: sprites are met where they are drawn, on the screen.
struct CameraRay {
  Mat4 groupToCamera;  // the picking group's coordinates to the camera's
  Mat4 projection;
  float nx, ny;        // the pick point in normalized device coordinates
  float nearZ, farZ;   // camera-space depths of the ray's ends (distance 0 and 1)
};

/// A scaled sprite against a camera ray: its rectangle is the one the renderer draws (a unit
/// square at the node's origin, scaled by the lengths of its model-view axes, facing the
/// screen), its texture coordinates run from (0, 0) at the drawn rectangle's top left to (1, 1)
/// at its bottom right, and its normal faces the viewer.
void pickSprite(Sprite3D& sp, const Mat4& toGroup, const CameraRay& cam, Hit& best) {
  if (!sp.scaled || !sp.image || !sp.appearance || sp.cropW == 0 || sp.cropH == 0) return;
  Mat4 mv = mul(cam.groupToCamera, toGroup);
  float eye[4] = {0, 0, 0, 1};
  transform4(mv, eye);
  float clip[4] = {eye[0], eye[1], eye[2], eye[3]};
  transform4(cam.projection, clip);
  if (!(clip[3] > 0) || clip[2] < -clip[3] || clip[2] > clip[3]) return;
  float sx = std::sqrt(mv.at(0, 0) * mv.at(0, 0) + mv.at(1, 0) * mv.at(1, 0) + mv.at(2, 0) * mv.at(2, 0));
  float sy = std::sqrt(mv.at(0, 1) * mv.at(0, 1) + mv.at(1, 1) * mv.at(1, 1) + mv.at(2, 1) * mv.at(2, 1));
  float corner[4] = {eye[0] + sx * 0.5f, eye[1] + sy * 0.5f, eye[2], eye[3]};
  transform4(cam.projection, corner);
  if (!(corner[3] > 0)) return;
  float cx = clip[0] / clip[3], cy = clip[1] / clip[3];
  float hw = std::fabs(corner[0] / corner[3] - cx), hh = std::fabs(corner[1] / corner[3] - cy);
  if (!(hw > 0) || !(hh > 0)) return;
  if (std::fabs(cam.nx - cx) > hw || std::fabs(cam.ny - cy) > hh) return;
  float span = cam.farZ - cam.nearZ;
  if (span == 0) return;
  float t = (eye[2] - cam.nearZ) / span;
  if (t < 0 || (best.found && t >= best.t)) return;
  best.found = true;
  best.t = t;
  best.node = &sp;
  best.submesh = 0;
  best.normal[0] = best.normal[1] = 0;
  best.normal[2] = 1;
  best.s[0] = (cam.nx - (cx - hw)) / (2 * hw);
  best.tt[0] = ((cy + hh) - cam.ny) / (2 * hh);
  best.s[1] = best.tt[1] = 0;
}

/// Walks the pickable descendants of group (ray in group coordinates); sprites only for a
/// ray through a camera.
void pickTree(Node& n, const Mat4& toGroup, int32_t scope, const float* o, const float* d,
              const CameraRay* cam, Hit& best) {
  if (!n.pickingEnabled) return;
  if (auto* g = dynamic_cast<Group*>(&n)) {
    for (auto& c : g->children) {
      pickTree(*c, mul(toGroup, c->composite()), scope, o, d, cam, best);
    }
    return;
  }
  if (auto* sp = dynamic_cast<Sprite3D*>(&n)) {
    if (cam && (n.scope & scope) != 0) pickSprite(*sp, toGroup, *cam, best);
    return;
  }
  auto* m = dynamic_cast<Mesh*>(&n);
  if (!m) return;
  // A skin's skeleton is its child: what hangs on the bones is picked like the rest.
  if (auto* sk = dynamic_cast<SkinnedMesh*>(m)) {
    if (sk->skeleton) pickTree(*sk->skeleton, mul(toGroup, sk->skeleton->composite()), scope, o, d, cam, best);
  }
  if ((n.scope & scope) == 0) return;
  Mat4 inv;
  if (!invert(toGroup, &inv)) return;
  float lo[4] = {o[0], o[1], o[2], 1}, ld[4] = {d[0], d[1], d[2], 0};
  transform4(inv, lo);
  transform4(inv, ld);
  if (!isZero(lo[3]) && !isOne(lo[3])) {
    for (int i = 0; i < 3; i++) lo[i] /= lo[3];
  }
  pickMesh(*m, lo, ld, best);
}

int32_t pick(Group& g, int32_t scope, const float* o, const float* d, const CameraRay* cam,
             RayIntersection* ri) {
  require(!isZero(d[0]) || !isZero(d[1]) || !isZero(d[2]), M3G_ERR_ARGUMENT);
  Hit best;
  for (auto& c : g.children) pickTree(*c, c->composite(), scope, o, d, cam, best);
  if (!best.found) return 0;
  if (ri) {
    ri->intersected = best.node;
    ri->distance = best.t;
    ri->submesh = best.submesh;
    std::memcpy(ri->normal, best.normal, sizeof ri->normal);
    for (int i = 0; i < 3; i++) {
      ri->ray[i] = o[i];
      ri->ray[3 + i] = d[i];
    }
    for (int u = 0; u < 2; u++) {
      ri->s[u] = best.s[u];
      ri->t[u] = best.tt[u];
    }
  }
  return 1;
}

Graphics3D* graphics(M3GHandle h) { return as<Graphics3D>(h); }

Renderer& renderer() { return g_renderer ? *g_renderer : softwareRenderer(); }

void requireBound(const Graphics3D* g) {
  require(g->surfaceBound || g->targetImage, M3G_ERR_STATE);
}

Mat4 transformOrIdentity(M3GHandle t) {
  TransformObj* tr = asOrNull<TransformObj>(t);
  return tr ? tr->mat : Mat4::identity();
}

}  // namespace
}  // namespace m3g

using namespace m3g;

extern "C" {

// RayIntersection

int32_t M3G_RayIntersection_create(M3GHandle* out) {
  return run([&] { handOut(new RayIntersection(), outp(out)); });
}
int32_t M3G_RayIntersection_getDistance(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<RayIntersection>(h)->distance; });
}
int32_t M3G_RayIntersection_getNormalX(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<RayIntersection>(h)->normal[0]; });
}
int32_t M3G_RayIntersection_getNormalY(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<RayIntersection>(h)->normal[1]; });
}
int32_t M3G_RayIntersection_getNormalZ(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<RayIntersection>(h)->normal[2]; });
}
int32_t M3G_RayIntersection_getIntersected(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<RayIntersection>(h)->intersected.get(), outp(out)); });
}
int32_t M3G_RayIntersection_getSubmeshIndex(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<RayIntersection>(h)->submesh; });
}
int32_t M3G_RayIntersection_getTextureS(M3GHandle h, int32_t index, float* out) {
  return run([&] {
    RayIntersection* r = as<RayIntersection>(h);
    outp(out);
    require(index >= 0 && index < 2, M3G_ERR_INDEX);
    *out = r->s[index];
  });
}
int32_t M3G_RayIntersection_getTextureT(M3GHandle h, int32_t index, float* out) {
  return run([&] {
    RayIntersection* r = as<RayIntersection>(h);
    outp(out);
    require(index >= 0 && index < 2, M3G_ERR_INDEX);
    *out = r->t[index];
  });
}
int32_t M3G_RayIntersection_getRay(M3GHandle h, int32_t count, float* ray) {
  return run([&] {
    RayIntersection* r = as<RayIntersection>(h);
    require(ray != nullptr, M3G_ERR_NULL);
    require(count >= 6, M3G_ERR_ARGUMENT);
    std::memcpy(ray, r->ray, sizeof r->ray);
  });
}

// Picking

int32_t M3G_Group_pickRay(M3GHandle h, int32_t scope, const float* origin, const float* direction,
                          M3GHandle ri, int32_t* out) {
  return run([&] {
    Group* g = as<Group>(h);
    RayIntersection* r = asOrNull<RayIntersection>(ri);
    require(origin != nullptr && direction != nullptr, M3G_ERR_NULL);
    *outp(out) = pick(*g, scope, origin, direction, nullptr, r);
  });
}

int32_t M3G_Group_pickCamera(M3GHandle h, int32_t scope, float x, float y, M3GHandle camera,
                             M3GHandle ri, int32_t* out) {
  return run([&] {
    Group* g = as<Group>(h);
    Camera* cam = as<Camera>(camera);
    RayIntersection* r = asOrNull<RayIntersection>(ri);
    outp(out);
    require(cam->root() == g->root(), M3G_ERR_STATE);
    Mat4 invProj;
    require(invert(cam->projection(), &invProj), M3G_ERR_ARITHMETIC);
    // Viewport point (0..1, y down) to the near and far points in camera space.
    float nx = 2 * x - 1, ny = 1 - 2 * y;
    float pn[4] = {nx, ny, -1, 1}, pf[4] = {nx, ny, 1, 1};
    transform4(invProj, pn);
    transform4(invProj, pf);
    require(!isZero(pn[3]) && !isZero(pf[3]), M3G_ERR_ARITHMETIC);
    for (int i = 0; i < 3; i++) {
      pn[i] /= pn[3];
      pf[i] /= pf[3];
    }
    pn[3] = pf[3] = 1;
    CameraRay view{Mat4::identity(), cam->projection(), nx, ny, pn[2], pf[2]};
    // Camera space to group space.
    Mat4 groupToRoot = g->toAncestor(nullptr), inv;
    require(invert(groupToRoot, &inv), M3G_ERR_ARITHMETIC);
    Mat4 camToGroup = mul(inv, cam->toAncestor(nullptr));
    require(invert(camToGroup, &view.groupToCamera), M3G_ERR_ARITHMETIC);
    transform4(camToGroup, pn);
    transform4(camToGroup, pf);
    float o[3] = {pn[0], pn[1], pn[2]}, d[3] = {pf[0] - pn[0], pf[1] - pn[1], pf[2] - pn[2]};
    *out = pick(*g, scope, o, d, &view, r);
  });
}

// Graphics3D

int32_t M3G_Graphics3D_getInstance(M3GHandle* out) {
  return run([&] {
    outp(out);
    Weak& instance = graphicsInstance();
    auto* g = dynamic_cast<Graphics3D*>(instance.get());
    if (!g) {
      g = new Graphics3D();
      g->addRef();  // the engine's own reference: the one context lives until the engine stops
      instance.set(g);
    }
    handOut(g, out);
  });
}

int32_t M3G_Graphics3D_bindImage(M3GHandle h, M3GHandle value) {
  return run([&] {
    Graphics3D* g = graphics(h);
    Image2D* img = asOrNull<Image2D>(value);
    if (img) {
      require(img->isMutable && (img->format == IMG_RGB || img->format == IMG_RGBA) &&
                  img->width <= kMaxDimension && img->height <= kMaxDimension,
              M3G_ERR_ARGUMENT);
      g->surfaceBound = false;
      // A new target starts with the viewport over all of it.
      g->viewport[0] = g->viewport[1] = 0;
      g->viewport[2] = img->width;
      g->viewport[3] = img->height;
    }
    g->targetImage = img;
  });
}

int32_t M3G_Graphics3D_setTargetOptions(M3GHandle h, int32_t depthBuffer, int32_t hints) {
  return run([&] {
    Graphics3D* g = graphics(h);
    g->depthBuffer = depthBuffer != 0;
    g->hints = hints;
  });
}

int32_t M3G_Graphics3D_bindSurface(M3GHandle h, int32_t width, int32_t height, int32_t stride,
                                   uint16_t* pixels, int32_t clipX, int32_t clipY,
                                   int32_t clipWidth, int32_t clipHeight) {
  return run([&] {
    Graphics3D* g = graphics(h);
    require(pixels != nullptr, M3G_ERR_NULL);
    require(width >= 1 && height >= 1 && width <= 65535 && height <= 65535, M3G_ERR_ARGUMENT);
    require(stride >= width || stride <= -width, M3G_ERR_ARGUMENT);
    require(clipWidth <= kMaxDimension && clipHeight <= kMaxDimension, M3G_ERR_ARGUMENT);
    g->targetImage = Ref<Image2D>();
    g->surfaceBound = true;
    g->pixels = pixels;
    g->surfW = width;
    g->surfH = height;
    g->stride = stride;
    g->clip[0] = clipX;
    g->clip[1] = clipY;
    g->clip[2] = clipWidth;
    g->clip[3] = clipHeight;
    // A new target starts with the viewport over its clip rectangle.
    std::memcpy(g->viewport, g->clip, sizeof g->viewport);
  });
}

int32_t M3G_Graphics3D_updateSurfacePointer(M3GHandle h, int32_t width, int32_t height,
                                            int32_t stride, uint16_t* pixels) {
  return run([&] {
    Graphics3D* g = graphics(h);
    require(g->surfaceBound, M3G_ERR_STATE);
    require(pixels != nullptr, M3G_ERR_NULL);
    require(width >= 1 && height >= 1 && width <= 65535 && height <= 65535, M3G_ERR_ARGUMENT);
    require(stride >= width || stride <= -width, M3G_ERR_ARGUMENT);
    // The surface may have been reallocated with another size or stride (a rotated screen, a
    // new image buffer): every later pixel access goes by this description, and drawing stays
    // within the clip rectangle intersected with the new size.
    g->pixels = pixels;
    g->surfW = width;
    g->surfH = height;
    g->stride = stride;
  });
}

int32_t M3G_Graphics3D_setViewport(M3GHandle h, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
  return run([&] {
    Graphics3D* g = graphics(h);
    require(width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension,
            M3G_ERR_ARGUMENT);
    g->viewport[0] = x;
    g->viewport[1] = y;
    g->viewport[2] = width;
    g->viewport[3] = height;
  });
}

int32_t M3G_Graphics3D_setDepthRange(M3GHandle h, float nearZ, float farZ) {
  return run([&] {
    Graphics3D* g = graphics(h);
    require(nearZ >= 0 && nearZ <= 1 && farZ >= 0 && farZ <= 1, M3G_ERR_ARGUMENT);
    g->depthNear = nearZ;
    g->depthFar = farZ;
  });
}

int32_t M3G_Graphics3D_clear(M3GHandle h, M3GHandle background) {
  return run([&] {
    Graphics3D* g = graphics(h);
    Background* bg = asOrNull<Background>(background);
    requireBound(g);
    renderer().clear(*g, bg);
  });
}

int32_t M3G_Graphics3D_renderWorld(M3GHandle h, M3GHandle world) {
  return run([&] {
    Graphics3D* g = graphics(h);
    World* w = as<World>(world);
    requireBound(g);
    require(w->activeCamera && w->activeCamera->root() == w, M3G_ERR_STATE);
    renderer().renderWorld(*g, *w);
  });
}

int32_t M3G_Graphics3D_renderPrimitive(M3GHandle h, M3GHandle vertexBuffer, M3GHandle indexBuffer,
                                       M3GHandle appearance, M3GHandle transform, int32_t scope) {
  return run([&] {
    Graphics3D* g = graphics(h);
    VertexBuffer* vb = as<VertexBuffer>(vertexBuffer);
    IndexBuffer* ib = as<IndexBuffer>(indexBuffer);
    Appearance* ap = as<Appearance>(appearance);
    Mat4 model = transformOrIdentity(transform);
    requireBound(g);
    require(static_cast<bool>(g->camera), M3G_ERR_STATE);
    require(static_cast<bool>(vb->positions), M3G_ERR_STATE);
    renderer().renderPrimitive(*g, *vb, *ib, *ap, model, scope);
  });
}

int32_t M3G_Graphics3D_renderNode(M3GHandle h, M3GHandle node, M3GHandle transform) {
  return run([&] {
    Graphics3D* g = graphics(h);
    Node* n = as<Node>(node);
    require(n->classId() != M3G_CLASS_WORLD, M3G_ERR_ARGUMENT);
    Mat4 model = transformOrIdentity(transform);
    requireBound(g);
    require(static_cast<bool>(g->camera), M3G_ERR_STATE);
    renderer().renderNode(*g, *n, model);
  });
}

int32_t M3G_Graphics3D_getCamera(M3GHandle h, M3GHandle transform, M3GHandle* out) {
  return run([&] {
    Graphics3D* g = graphics(h);
    outp(out);
    if (TransformObj* t = asOrNull<TransformObj>(transform)) {
      if (g->camera) t->mat = g->cameraTransform;
    }
    handOut(g->camera.get(), out);
  });
}

int32_t M3G_Graphics3D_setCamera(M3GHandle h, M3GHandle camera, M3GHandle transform) {
  return run([&] {
    Graphics3D* g = graphics(h);
    Camera* c = asOrNull<Camera>(camera);
    Mat4 m = transformOrIdentity(transform), inv;
    require(invert(m, &inv), M3G_ERR_ARITHMETIC);
    g->camera = c;
    g->cameraTransform = m;
  });
}

int32_t M3G_Graphics3D_setLight(M3GHandle h, int32_t index, M3GHandle light, M3GHandle transform) {
  return run([&] {
    Graphics3D* g = graphics(h);
    Light* l = asOrNull<Light>(light);
    require(index >= 0 && static_cast<size_t>(index) < g->lights.size(), M3G_ERR_INDEX);
    g->lights[index] = Graphics3D::LightEntry{Ref<Light>(l), transformOrIdentity(transform)};
  });
}

int32_t M3G_Graphics3D_getLight(M3GHandle h, int32_t index, M3GHandle transform, M3GHandle* out) {
  return run([&] {
    Graphics3D* g = graphics(h);
    outp(out);
    require(index >= 0 && static_cast<size_t>(index) < g->lights.size(), M3G_ERR_INDEX);
    if (TransformObj* t = asOrNull<TransformObj>(transform)) t->mat = g->lights[index].transform;
    handOut(g->lights[index].light.get(), out);
  });
}

int32_t M3G_Graphics3D_addLight(M3GHandle h, M3GHandle light, M3GHandle transform, int32_t* out) {
  return run([&] {
    Graphics3D* g = graphics(h);
    Light* l = as<Light>(light);
    outp(out);
    require(g->lights.size() < 256, M3G_ERR_ARGUMENT);
    g->lights.push_back(Graphics3D::LightEntry{Ref<Light>(l), transformOrIdentity(transform)});
    *out = static_cast<int32_t>(g->lights.size() - 1);
  });
}

int32_t M3G_Graphics3D_resetLights(M3GHandle h) {
  return run([&] { graphics(h)->lights.clear(); });
}

int32_t M3G_Graphics3D_getDepthRangeNear(M3GHandle h, float* out) {
  return run([&] { *outp(out) = graphics(h)->depthNear; });
}
int32_t M3G_Graphics3D_getDepthRangeFar(M3GHandle h, float* out) {
  return run([&] { *outp(out) = graphics(h)->depthFar; });
}
int32_t M3G_Graphics3D_isDepthBufferEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = graphics(h)->depthBuffer ? 1 : 0; });
}
int32_t M3G_Graphics3D_getHints(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = graphics(h)->hints; });
}
int32_t M3G_Graphics3D_getLightCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = static_cast<int32_t>(graphics(h)->lights.size()); });
}

int32_t M3G_Graphics3D_getProperty(int32_t index, int32_t* out) {
  return run([&] {
    outp(out);
    // antialiasing, true colour, dithering, mipmaps, perspective correction, local camera
    // lighting, lights, viewport, texture, sprite crop, texture units, transforms per vertex,
    // viewport width and height.
    static const int32_t kValues[14] = {0, 0, 0, 0, 1, 1, 256, 1024, 1024, 1024, 2, 2, 1024, 1024};
    require(index >= 0 && index < 14, M3G_ERR_ARGUMENT);
    *out = kValues[index];
  });
}

}  // extern "C"
