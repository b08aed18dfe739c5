// The software renderer behind Graphics3D: target and depth-buffer set-up, clearing with a
// Background, vertex processing in floats (morphing, skinning, lighting, fog, texture
// coordinates), frustum clipping, culling and projection, then the fixed-point pixel stage.
// Scenes are flattened into draw items sorted by appearance layer. Each vertex a strip uses is
// placed (eye, clip, outcode, window) once for all submeshes of its mesh, and what a draw's
// appearance fixes (material colours, lights, texture matrices) is made once a draw; the
// arithmetic keeps the bits a plain per-vertex evaluation gives (up to the sign of a zero).
#include "m3g_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "m3g_deform.h"
#include "m3g_raster.h"

namespace m3g {

namespace {

using raster::FragState;
using raster::Target;
using raster::Vertex;

constexpr int kMaxLights = 8;

/// Bounds v to 0..1 (not-a-number from broken input becomes 0).
float clamp01(float v) { return v > 0 ? (v > 1 ? 1 : v) : 0; }

/// Channels of a 0xAARRGGBB word as 0..1.
void unpackColor(int32_t c, float* rgba) {
  uint32_t u = static_cast<uint32_t>(c);
  rgba[0] = static_cast<float>((u >> 16) & 0xFF) / 255.0f;
  rgba[1] = static_cast<float>((u >> 8) & 0xFF) / 255.0f;
  rgba[2] = static_cast<float>(u & 0xFF) / 255.0f;
  rgba[3] = static_cast<float>(u >> 24) / 255.0f;
}

void normalize3(float* v) {
  float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0) {
    v[0] /= l, v[1] /= l, v[2] /= l;
  }
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// p (w = 1) through a.
void point(const Mat4& a, const float* p, float* out4) {
  float v[4] = {p[0], p[1], p[2], 1};
  transform4(a, v);
  std::memcpy(out4, v, sizeof v);
}

/// A light prepared in eye space.
struct EyeLight {
  int32_t mode;
  int32_t scope;
  float color[3];  // colour times intensity
  float pos[3];    // omni and spot
  float dir[3];    // directional and spot: the direction the light shines
  float cosCutoff, exponent;
  float att[3];
};

/// One rendering pass's fixed state: the target, the view and projection, the lights.
struct Pass {
  Target target;
  float vx = 0, vy = 0, vw = 1, vh = 1;  // viewport
  float halfVw = 0.5f, halfVh = 0.5f;    // half its sides (exact: the sides are whole numbers)
  float depthNear = 0, depthFar = 1;
  float depthSpan = 1;                   // depthFar - depthNear
  Mat4 view = Mat4::identity();  // world to eye
  Mat4 proj = Mat4::identity();
  Vec<EyeLight> lights;
  int32_t cameraScope = -1;
};

/// A vertex after processing: clip coordinates and attributes (colours 0..255).
struct ClipVertex {
  float c[4];
  float front[4], back[4];
  float fog;
  float s[2], t[2];
};

ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, float k) {
  ClipVertex r;
  for (int i = 0; i < 4; i++) {
    r.c[i] = a.c[i] + (b.c[i] - a.c[i]) * k;
    r.front[i] = a.front[i] + (b.front[i] - a.front[i]) * k;
    r.back[i] = a.back[i] + (b.back[i] - a.back[i]) * k;
  }
  r.fog = a.fog + (b.fog - a.fog) * k;
  for (int u = 0; u < 2; u++) {
    r.s[u] = a.s[u] + (b.s[u] - a.s[u]) * k;
    r.t[u] = a.t[u] + (b.t[u] - a.t[u]) * k;
  }
  return r;
}

/// Signed distance of a clip vertex to frustum plane p (inside when >= 0).
float planeDistance(const ClipVertex& v, int p) {
  const float* c = v.c;
  switch (p) {
    case 0: return c[3] + c[0];
    case 1: return c[3] - c[0];
    case 2: return c[3] + c[1];
    case 3: return c[3] - c[1];
    case 4: return c[3] + c[2];
    default: return c[3] - c[2];
  }
}

/// Clips a convex polygon (in place, up to 9 vertices) against the six frustum planes.
int clipPolygon(ClipVertex* poly, int n) {
  ClipVertex tmp[12];
  for (int p = 0; p < 6 && n > 0; p++) {
    int m = 0;
    for (int i = 0; i < n; i++) {
      const ClipVertex& a = poly[i];
      const ClipVertex& b = poly[(i + 1) % n];
      float da = planeDistance(a, p), db = planeDistance(b, p);
      if (da >= 0) tmp[m++] = a;
      if ((da >= 0) != (db >= 0)) tmp[m++] = lerp(a, b, da / (da - db));
    }
    for (int i = 0; i < m; i++) poly[i] = tmp[i];
    n = m;
  }
  return n;
}

/// Per-draw vertex data gathered from a vertex buffer, before lighting.
struct Geometry {
  Vec<float> pos, nrm, col;  // 3, 3 and 4 floats per vertex; colours 0..1
  Vec<float> tex[2];         // s, t, r, q per vertex after the texture transform
  bool hasNormals = false;
  bool hasColors = false;
};

/// Reads component c of vertex v of an array with scale and bias (missing components 0).
float comp(const VertexArray& a, int32_t v, int c, float scale, float bias) {
  return scaledComponent(a, v, c, scale, bias);
}

/// The vertex attributes of vb (and, for morphing meshes, its targets blended in); normals
/// only when some draw can light them (an appearance with a material).
void gather(const VertexBuffer& vb, const MorphingMesh* morph, bool wantNormals, Geometry& g) {
  g.hasNormals = morphedVertices(vb, morph, g.pos, wantNormals ? &g.nrm : nullptr);
  int32_t n = static_cast<int32_t>(g.pos.size() / 3);
  g.hasColors = vb.colors && vb.colors->vertices >= n;
  g.col.assign(static_cast<size_t>(n) * 4, 1.0f);
  float def[4];
  unpackColor(vb.defaultColor, def);
  for (int32_t v = 0; v < n; v++) {
    for (int c = 0; c < 4; c++) {
      float x = def[c];
      if (g.hasColors && c < vb.colors->components) {
        int32_t raw = static_cast<int32_t>(vb.colors->get(v, c));
        x = static_cast<float>(raw & 0xFF) / 255.0f;
      } else if (g.hasColors && c == 3) {
        x = 1.0f;
      }
      g.col[v * 4 + c] = x;
    }
  }
  for (int u = 0; u < 2; u++) {
    g.tex[u].clear();
    const VertexArray* tc = vb.texCoords[u].get();
    if (!tc || tc->vertices < n) continue;
    g.tex[u].assign(static_cast<size_t>(n) * 4, 0.0f);
    for (int32_t v = 0; v < n; v++) {
      for (int c = 0; c < 3; c++) {
        g.tex[u][v * 4 + c] = comp(*tc, v, c, vb.texScale[u], c < tc->components ? vb.texBias[u][c] : 0);
      }
      g.tex[u][v * 4 + 3] = 1;
    }
  }
  if (!morph) return;
  // Colours morph like positions: base + sum of weight * (target - base).
  for (size_t k = 0; k < morph->targets.size() && k < morph->weights.size(); k++) {
    const VertexBuffer* t = morph->targets[k].get();
    float w = morph->weights[k];
    if (!t || isZero(w)) continue;
    if (g.hasColors && t->colors && t->colors->vertices >= n) {
      for (int32_t v = 0; v < n; v++) {
        for (int c = 0; c < vb.colors->components && c < t->colors->components; c++) {
          float a = static_cast<float>(static_cast<int32_t>(vb.colors->get(v, c)) & 0xFF) / 255.0f;
          float b = static_cast<float>(static_cast<int32_t>(t->colors->get(v, c)) & 0xFF) / 255.0f;
          g.col[v * 4 + c] += w * (b - a);
        }
      }
    }
  }
  for (float& c : g.col) c = clamp01(c);
}

/// Skinning of the gathered positions and normals.
void skin(const SkinnedMesh& m, Geometry& g, SkinScratch& scratch) {
  skinVertices(m, g.pos, g.hasNormals ? &g.nrm : nullptr, &scratch);
}

/// A material's colours unpacked once per draw, and what of the lighting equation a draw
/// needs: the specular term only when the specular colour is not black (black adds nothing).
struct Surface {
  float amb[4], dif[4], emi[4], spe[4];
  float shininess;
  bool tracking;  // ambient and diffuse follow the vertex colour
  bool specular;
};

Surface surfaceOf(const Material& mat) {
  Surface s;
  unpackColor(mat.ambient, s.amb);
  unpackColor(mat.diffuse, s.dif);
  unpackColor(mat.emissive, s.emi);
  unpackColor(mat.specular, s.spe);
  s.shininess = mat.shininess;
  s.tracking = mat.vertexColorTracking;
  s.specular = (static_cast<uint32_t>(mat.specular) & 0xFFFFFF) != 0;
  return s;
}

/// The lights reaching one draw; for a directional light seen by a camera at infinity, the
/// half vector is the same for every vertex and made once.
struct DrawLights {
  const EyeLight* light[kMaxLights];
  float half[kMaxLights][3];
  bool halfKnown[kMaxLights];
  int count = 0;
};

/// The half vector of light direction L and view direction view, normalized.
void halfVector(const float* L, const float* view, float* h) {
  h[0] = L[0] + view[0], h[1] = L[1] + view[1], h[2] = L[2] + view[2];
  normalize3(h);
}

/// The lit colour (0..1) of a vertex at eye position p with eye normal nrm.
void shade(const Surface& mat, const float* vcol, const float* p, const float* nrm,
           const DrawLights& lights, bool localCamera, float* out) {
  const float* amb = mat.tracking ? vcol : mat.amb;
  const float* dif = mat.tracking ? vcol : mat.dif;
  const float* spe = mat.spe;
  float r[3] = {mat.emi[0], mat.emi[1], mat.emi[2]};
  float view[3] = {0, 0, 1};
  if (localCamera && mat.specular && mat.shininess > 0) {
    view[0] = -p[0], view[1] = -p[1], view[2] = -p[2];
    normalize3(view);
  }
  for (int i = 0; i < lights.count; i++) {
    const EyeLight& l = *lights.light[i];
    if (l.mode == LIGHT_AMBIENT) {
      for (int c = 0; c < 3; c++) r[c] += amb[c] * l.color[c];
      continue;
    }
    float L[3], k = 1;
    if (l.mode == LIGHT_DIRECTIONAL) {
      L[0] = -l.dir[0], L[1] = -l.dir[1], L[2] = -l.dir[2];
    } else {
      L[0] = l.pos[0] - p[0], L[1] = l.pos[1] - p[1], L[2] = l.pos[2] - p[2];
      float d = std::sqrt(dot3(L, L));
      // What normalize3 would do: its length is d, made the same way.
      if (d > 0) L[0] /= d, L[1] /= d, L[2] /= d;
      // Zero attenuation terms add nothing (a zero sum leaves k 0 whatever its sign), and the
      // usual constant 1 makes k 1 without a division.
      float den = l.att[0];
      if (!isZero(l.att[1])) den = den + l.att[1] * d;
      if (!isZero(l.att[2])) den = den + l.att[2] * d * d;
      k = isOne(den) ? 1.0f : den > 0 ? 1.0f / den : 0.0f;
      if (l.mode == LIGHT_SPOT) {
        float ca = -dot3(L, l.dir);
        k *= ca < l.cosCutoff ? 0.0f : std::pow(std::fmax(ca, 0.0f), l.exponent);
      }
    }
    if (isZero(k)) continue;
    float ndl = dot3(nrm, L);
    if (ndl <= 0) continue;
    float kc[3];  // k times the light's colour (k 1: the colour itself)
    for (int c = 0; c < 3; c++) kc[c] = isOne(k) ? l.color[c] : k * l.color[c];
    if (!mat.specular) {
      // Black specular: dif * ndl + 0 * sp is dif * ndl.
      for (int c = 0; c < 3; c++) r[c] += kc[c] * (dif[c] * ndl);
      continue;
    }
    if (!(mat.shininess > 0)) {
      // Shininess 0: the highlight is the specular colour itself, wherever the half vector is.
      for (int c = 0; c < 3; c++) r[c] += kc[c] * (dif[c] * ndl + spe[c]);
      continue;
    }
    float hv[3];
    const float* h = lights.half[i];
    if (!lights.halfKnown[i]) {
      halfVector(L, view, hv);
      h = hv;
    }
    float ndh = std::fmax(dot3(nrm, h), 0.0f);
    float sp = std::pow(ndh, mat.shininess);
    for (int c = 0; c < 3; c++) r[c] += kc[c] * (dif[c] * ndl + spe[c] * sp);
  }
  for (int c = 0; c < 3; c++) out[c] = clamp01(r[c]);
  out[3] = dif[3];
}

/// The fog factor (1 clear .. 0 fog colour) at eye distance d.
float fogFactor(const Fog& f, float d) {
  if (f.mode == FOG_LINEAR) {
    if (f.farZ == f.nearZ) return d < f.nearZ ? 1.0f : 0.0f;
    return clamp01((f.farZ - d) / (f.farZ - f.nearZ));
  }
  return clamp01(std::exp(-f.density * d));
}

int32_t blendOf(int32_t mode) {
  switch (mode) {
    case CM_ALPHA: return raster::kAlpha;
    case CM_ALPHA_ADD: return raster::kAlphaAdd;
    case CM_MODULATE: return raster::kModulate;
    case CM_MODULATE_X2: return raster::kModulateX2;
    default: return raster::kReplace;
  }
}

int32_t texFuncOf(int32_t f) {
  switch (f) {
    case TEX_FUNC_REPLACE: return raster::kTexReplace;
    case TEX_FUNC_DECAL: return raster::kTexDecal;
    case TEX_FUNC_BLEND: return raster::kTexBlend;
    case TEX_FUNC_ADD: return raster::kTexAdd;
    default: return raster::kTexModulate;
  }
}

/// Compositing and fog of an appearance into the pixel stage's state.
void compositing(const Appearance& ap, FragState& st) {
  CompositingMode def;
  const CompositingMode& cm = ap.compositing ? *ap.compositing : def;
  st.blend = blendOf(cm.blending);
  st.alphaRef = static_cast<int32_t>(std::ceil(clamp01(cm.alphaThreshold) * 255.0f - 1e-3f));
  st.depthTest = cm.depthTest;
  st.depthWrite = cm.depthWrite;
  st.colorWrite = cm.colorWrite;
  st.alphaWrite = cm.alphaWrite;
  st.depthOffsetFactor = cm.offsetFactor;
  st.depthOffsetUnits = cm.offsetUnits;
  st.fog = static_cast<bool>(ap.fog);
  if (ap.fog) {
    uint32_t c = static_cast<uint32_t>(ap.fog->color);
    st.fogR = (c >> 16) & 0xFF, st.fogG = (c >> 8) & 0xFF, st.fogB = c & 0xFF;
  }
}

/// Fills the window position (x, y, depth, 1/w) of clip coordinates c, as toWindow does.
void placeInWindow(const Pass& ps, const float* c, Vertex& v) {
  float w = c[3];
  float iw = isZero(w) ? 0.0f : 1.0f / w;
  v.invW = iw;
  float xn = c[0] * iw, yn = c[1] * iw, zn = c[2] * iw;
  // (a * 0.5) * side is a * (0.5 * side): halving a whole-numbered side, or a (a sum with 1,
  // so 0 or at least 2^-24), is exact either way.
  v.x = ps.vx + (xn + 1) * ps.halfVw;
  v.y = ps.vy + (1 - yn) * ps.halfVh;
  v.z = clamp01(ps.depthNear + (zn + 1) * 0.5f * ps.depthSpan);
}

/// Projects a clip vertex to window coordinates with one face's colour.
Vertex toWindow(const Pass& ps, const ClipVertex& cv, bool back) {
  Vertex v;
  placeInWindow(ps, cv.c, v);
  const float* col = back ? cv.back : cv.front;
  v.r = col[0], v.g = col[1], v.b = col[2], v.a = col[3];
  v.fog = cv.fog;
  for (int u = 0; u < 2; u++) {
    v.s[u] = cv.s[u];
    v.t[u] = cv.t[u];
  }
  return v;
}

/// Culls and draws a convex polygon already in window coordinates with its front colours;
/// backOf(i) gives vertex i with its back colours, for a polygon seen from behind.
template <class BackOf>
void drawWindowPolygon(const Pass& ps, const FragState& st, int32_t culling, bool cw, Vertex* wv, int n,
                       BackOf backOf) {
  // Orientation from the window polygon (y points down, so counter-clockwise is negative).
  double area = 0;
  for (int i = 0; i < n; i++) {
    const Vertex& p = wv[i];
    const Vertex& q = wv[(i + 1) % n];
    area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  if (area == 0 || !std::isfinite(area)) return;
  bool ccw = area < 0;
  bool front = cw ? !ccw : ccw;
  if ((culling == PM_CULL_BACK && !front) || (culling == PM_CULL_FRONT && front)) return;
  if (!front) {
    for (int i = 0; i < n; i++) wv[i] = backOf(i);
  }
  for (int i = 1; i + 1 < n; i++) raster::drawTriangle(ps.target, st, wv[0], wv[i], wv[i + 1]);
}


/// Clips, culls and draws one triangle of processed vertices.
void drawClipTriangle(const Pass& ps, const FragState& st, int32_t culling, bool cw,
                      const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  ClipVertex poly[12] = {a, b, c};
  int n = 3;
  bool inside = true;
  for (int p = 0; p < 6 && inside; p++) {
    inside = planeDistance(a, p) >= 0 && planeDistance(b, p) >= 0 && planeDistance(c, p) >= 0;
  }
  if (!inside) n = clipPolygon(poly, n);
  if (n < 3) return;
  Vertex wv[12];
  for (int i = 0; i < n; i++) wv[i] = toWindow(ps, poly[i], false);
  drawWindowPolygon(ps, st, culling, cw, wv, n, [&](int i) { return toWindow(ps, poly[i], true); });
}

/// The texture units of an appearance that can sample (image and coordinates present).
int setupTextures(const Appearance& ap, const Geometry& g, FragState& st, int unitOf[2]) {
  st.units = 0;
  for (int u = 0; u < 2; u++) {
    unitOf[u] = -1;
    const Texture2D* t = ap.textures[u].get();
    if (!t || !t->image || g.tex[u].empty()) continue;
    const Image2D& img = *t->image;
    raster::TexUnit& tu = st.tex[st.units];
    tu = raster::TexUnit();
    tu.color = img.hasColor() && !img.color.empty() ? img.color.data() : nullptr;
    tu.alpha = img.hasAlpha() && !img.alpha.empty() ? img.alpha.data() : nullptr;
    tu.width = img.width;
    tu.height = img.height;
    tu.func = texFuncOf(t->blending);
    uint32_t bc = static_cast<uint32_t>(t->blendColor);
    tu.blendR = (bc >> 16) & 0xFF, tu.blendG = (bc >> 8) & 0xFF, tu.blendB = bc & 0xFF;
    tu.repeatS = t->wrapS == TEX_WRAP_REPEAT;
    tu.repeatT = t->wrapT == TEX_WRAP_REPEAT;
    tu.linear = t->imageFilter == TEX_FILTER_LINEAR;
    unitOf[u] = st.units++;
  }
  return st.units;
}

/// Where the vertices of one vertex data set seen through one model transform land: eye and
/// clip coordinates, frustum outcodes, window positions and eye normals, each made the first
/// time a submesh uses the vertex and kept for the other submeshes of the same mesh. The
/// vectors live as long as the renderer, so frames allocate nothing once they have grown.
struct VertexCache {
  uint32_t positions = 0;  // stands for the current vertex data and model transform
  uint32_t draw = 0;       // stands for the current submesh
  Mat4 mv, nm;             // model-view and the normals' matrix of the current model
  bool normalsKnown = false, normalsOk = false;
  Vec<uint32_t> placed, normalMade, used;  // per vertex: the stamp of its last such work
  Vec<ClipVertex> clip;
  Vec<Vertex> win;  // window vertices of those inside the frustum
  Vec<uint8_t> outcode;
  Vec<float> eye, nrm;  // 3 floats per vertex
  Vec<int32_t> tris, order;

  /// Whether normals can be carried to eye space (the model-view is invertible); the normals'
  /// matrix is made the first time a lit draw asks.
  bool normalMatrix() {
    if (!normalsKnown) {
      Mat4 inv;
      normalsOk = invert(mv, &inv);
      nm = transpose(inv);
      normalsKnown = true;
    }
    return normalsOk;
  }

  /// Starts a new vertex data set or model transform of n vertices.
  void begin(const Pass& ps, const Mat4& model, size_t n) {
    positions++;
    if (positions == 0) {  // the stamps wrapped: forget every old one
      std::fill(placed.begin(), placed.end(), 0u);
      std::fill(normalMade.begin(), normalMade.end(), 0u);
      positions = 1;
    }
    mv = mul(ps.view, model);
    normalsKnown = false;
    if (placed.size() < n) {
      placed.resize(n, 0);
      normalMade.resize(n, 0);
      used.resize(n, 0);
      clip.resize(n);
      win.resize(n);
      outcode.resize(n);
      eye.resize(n * 3);
      nrm.resize(n * 3);
    }
  }
};

/// a v for a 4-vector v, as transform4 gives it except that terms whose matrix entry is zero
/// are left out and entries of one take v's component as it is: only the sign of a zero
/// result can differ. Model-view, projection and texture matrices are mostly zeros and ones.
void sparseTransform(const Mat4& a, const float* v, float* out) {
  for (int i = 0; i < 4; i++) {
    float s = 0;
    bool any = false;
    for (int k = 0; k < 4; k++) {
      float m = a.m[i * 4 + k];
      if (isZero(m)) continue;
      float term = isOne(m) ? v[k] : m * v[k];
      s = any ? s + term : term;
      any = true;
    }
    out[i] = s;
  }
}

/// A finite float as an integer of the same order (both zeros 0), so comparisons need no
/// floating-point arithmetic.
inline int32_t orderKey(uint32_t bits) {
  int32_t magnitude = static_cast<int32_t>(bits & 0x7FFFFFFF);
  return (bits >> 31) != 0 ? -magnitude : magnitude;
}

/// The frustum planes (bit p for plane p of planeDistance) a clip vertex is outside of. For
/// finite coordinates, w + x >= 0 exactly when x >= -w (a rounded sum or difference of two
/// floats has the sign of the exact one, and is zero only when that is), so the planes are
/// compared as ordered integers; anything else takes the sums themselves.
uint8_t outcodeOf(const ClipVertex& v) {
  uint32_t bits[4];
  std::memcpy(bits, v.c, sizeof bits);
  uint8_t code = 0;
  if ((bits[0] & 0x7F800000) != 0x7F800000 && (bits[1] & 0x7F800000) != 0x7F800000 &&
      (bits[2] & 0x7F800000) != 0x7F800000 && (bits[3] & 0x7F800000) != 0x7F800000) {
    int32_t w = orderKey(bits[3]);
    for (int i = 0; i < 3; i++) {
      int32_t k = orderKey(bits[i]);
      if (!(k >= -w)) code |= static_cast<uint8_t>(1 << (2 * i));      // w + c >= 0
      if (!(w >= k)) code |= static_cast<uint8_t>(1 << (2 * i + 1));   // w - c >= 0
    }
    return code;
  }
  for (int p = 0; p < 6; p++) {
    if (!(planeDistance(v, p) >= 0)) code |= static_cast<uint8_t>(1 << p);
  }
  return code;
}

/// Makes vertex v's eye and clip coordinates, outcode and (inside the frustum) window position
/// unless they are already made for the current positions.
void placeVertex(const Pass& ps, const Geometry& geo, VertexCache& vc, int32_t v) {
  if (vc.placed[v] == vc.positions) return;
  vc.placed[v] = vc.positions;
  float p[4] = {geo.pos[v * 3], geo.pos[v * 3 + 1], geo.pos[v * 3 + 2], 1}, eye[4];
  sparseTransform(vc.mv, p, eye);
  std::memcpy(&vc.eye[v * 3], eye, 3 * sizeof(float));
  ClipVertex& o = vc.clip[v];
  sparseTransform(ps.proj, eye, o.c);
  vc.outcode[v] = outcodeOf(o);
  if (vc.outcode[v] == 0) placeInWindow(ps, o.c, vc.win[v]);
}

/// Vertex v's normal in eye space, normalized, made once for the current positions.
const float* eyeNormal(const Geometry& geo, VertexCache& vc, int32_t v) {
  float* out = &vc.nrm[v * 3];
  if (vc.normalMade[v] == vc.positions) return out;
  vc.normalMade[v] = vc.positions;
  float n[4] = {geo.nrm[v * 3], geo.nrm[v * 3 + 1], geo.nrm[v * 3 + 2], 0}, e[4];
  sparseTransform(vc.nm, n, e);
  normalize3(e);
  std::memcpy(out, e, 3 * sizeof(float));
  return out;
}

/// The colours, fog and texture coordinates of one submesh's drawing at vertex v.
struct VertexShading {
  const Appearance* ap;
  const Surface* surface;  // null: no material
  bool lit, twoSided, localCamera;
  const DrawLights* lights;
  float alphaFactor;
  const Mat4* texMatrix[2];
  int unitOf[2];
  float texW[2], texH[2];
  bool sameColours;  // unlit without vertex colours: every vertex has front and back below
  float front[4], back[4];
};

/// The front and back colours (0..255) of a vertex with colour vcol at eye position eye with
/// eye normal nrm (null unless lit).
void vertexColours(const VertexShading& sh, const float* vcol, const float* eye, const float* nrm,
                   float* outFront, float* outBack) {
  float front[4] = {vcol[0], vcol[1], vcol[2], vcol[3]}, back[4];
  bool sameBack = true;
  if (sh.surface && !sh.lit) {
    // A material without normals to light: the unlit diffuse term is all there is.
    for (int c = 0; c < 3; c++) front[c] = clamp01(sh.surface->emi[c]);
    front[3] = sh.surface->tracking ? vcol[3] : sh.surface->dif[3];
  }
  if (sh.lit) {
    shade(*sh.surface, vcol, eye, nrm, *sh.lights, sh.localCamera, front);
    if (sh.twoSided) {
      float neg[3] = {-nrm[0], -nrm[1], -nrm[2]};
      shade(*sh.surface, vcol, eye, neg, *sh.lights, sh.localCamera, back);
      sameBack = false;
    }
  }
  for (int c = 0; c < 3; c++) outFront[c] = clamp01(front[c]) * 255.0f;
  outFront[3] = clamp01(isOne(sh.alphaFactor) ? front[3] : front[3] * sh.alphaFactor) * 255.0f;
  if (sameBack) {
    std::memcpy(outBack, outFront, 4 * sizeof(float));
  } else {
    for (int c = 0; c < 3; c++) outBack[c] = clamp01(back[c]) * 255.0f;
    outBack[3] = clamp01(isOne(sh.alphaFactor) ? back[3] : back[3] * sh.alphaFactor) * 255.0f;
  }
}

void shadeVertex(const Geometry& geo, VertexCache& vc, const VertexShading& sh, int32_t v) {
  ClipVertex& o = vc.clip[v];
  const float* eye = &vc.eye[v * 3];
  if (sh.sameColours) {
    std::memcpy(o.front, sh.front, sizeof o.front);
    std::memcpy(o.back, sh.back, sizeof o.back);
  } else {
    vertexColours(sh, &geo.col[v * 4], eye, sh.lit ? eyeNormal(geo, vc, v) : nullptr, o.front, o.back);
  }
  o.fog = sh.ap->fog ? fogFactor(*sh.ap->fog, -eye[2]) : 1.0f;
  for (int u = 0; u < 2; u++) {
    o.s[u] = o.t[u] = 0;
  }
  for (int u = 0; u < 2; u++) {
    int slot = sh.unitOf[u];
    if (slot < 0) continue;
    float tc[4];
    sparseTransform(*sh.texMatrix[u], &geo.tex[u][v * 4], tc);
    if (!isZero(tc[3]) && !isOne(tc[3])) tc[0] /= tc[3], tc[1] /= tc[3];
    o.s[slot] = tc[0] * sh.texW[slot];
    o.t[slot] = tc[1] * sh.texH[slot];
  }
  if (vc.outcode[v] != 0) return;
  Vertex& w = vc.win[v];
  w.r = o.front[0], w.g = o.front[1], w.b = o.front[2], w.a = o.front[3];
  w.fog = o.fog;
  for (int u = 0; u < 2; u++) {
    w.s[u] = o.s[u];
    w.t[u] = o.t[u];
  }
}

/// Draws the triangles of one submesh; vc holds the vertices' places for geo and model,
/// begun by the caller.
void drawSubmesh(const Pass& ps, const Geometry& geo, VertexCache& vc, const IndexBuffer& ib,
                 const Appearance& ap, float alphaFactor, int32_t scope) {
  size_t n = geo.pos.size() / 3;
  if (n == 0) return;
  PolygonMode defPm;
  const PolygonMode& pm = ap.polygon ? *ap.polygon : defPm;
  FragState st;
  compositing(ap, st);
  VertexShading sh;
  setupTextures(ap, geo, st, sh.unitOf);
  Surface surface;
  if (ap.material) surface = surfaceOf(*ap.material);
  DrawLights lights;
  sh.localCamera = pm.localCamera;
  for (const auto& l : ps.lights) {
    if (lights.count < kMaxLights && (l.scope & scope) != 0) {
      int i = lights.count++;
      lights.light[i] = &l;
      lights.halfKnown[i] = l.mode == LIGHT_DIRECTIONAL && !sh.localCamera;
      if (lights.halfKnown[i]) {
        float L[3] = {-l.dir[0], -l.dir[1], -l.dir[2]}, view[3] = {0, 0, 1};
        halfVector(L, view, lights.half[i]);
      }
    }
  }
  sh.ap = &ap;
  sh.surface = ap.material ? &surface : nullptr;
  sh.lit = static_cast<bool>(ap.material) && geo.hasNormals && vc.normalMatrix();
  sh.twoSided = sh.lit && pm.twoSided;
  sh.lights = &lights;
  sh.alphaFactor = alphaFactor;
  // Unlit, without colours per vertex, all vertices have the vertex buffer's default colour.
  sh.sameColours = !sh.lit && !geo.hasColors;
  if (sh.sameColours) vertexColours(sh, &geo.col[0], nullptr, nullptr, sh.front, sh.back);
  for (int u = 0; u < 2; u++) {
    sh.texMatrix[u] = sh.unitOf[u] >= 0 ? &ap.textures[u]->composite() : nullptr;
    if (sh.unitOf[u] >= 0) {
      sh.texW[sh.unitOf[u]] = static_cast<float>(st.tex[sh.unitOf[u]].width);
      sh.texH[sh.unitOf[u]] = static_cast<float>(st.tex[sh.unitOf[u]].height);
    }
  }

  // Only the vertices the strips use are processed, each once.
  vc.draw++;
  if (vc.draw == 0) {
    std::fill(vc.used.begin(), vc.used.end(), 0u);
    vc.draw = 1;
  }
  vc.tris.clear();
  ib.triangles(vc.tris);
  Vec<int32_t>& tris = vc.tris;
  for (int32_t& i : tris) {
    if (i < 0 || static_cast<size_t>(i) >= n) continue;
    if (vc.used[i] == vc.draw) continue;
    vc.used[i] = vc.draw;
    placeVertex(ps, geo, vc, i);
    shadeVertex(geo, vc, sh, i);
  }

  bool cw = pm.winding == PM_WINDING_CW;
  bool flat = pm.shading == PM_SHADE_FLAT;
  for (size_t k = 0; k + 2 < tris.size(); k += 3) {
    int32_t i0 = tris[k], i1 = tris[k + 1], i2 = tris[k + 2];
    if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(i0) >= n ||
        static_cast<size_t>(i1) >= n || static_cast<size_t>(i2) >= n) {
      continue;
    }
    uint8_t o0 = vc.outcode[i0], o1 = vc.outcode[i1], o2 = vc.outcode[i2];
    if ((o0 & o1 & o2) != 0) continue;  // wholly outside one plane: clipping leaves nothing
    if ((o0 | o1 | o2) == 0) {
      // Wholly inside: the window vertices made once per vertex serve every triangle.
      int32_t idx[3] = {i0, i1, i2};
      Vertex wv[3] = {vc.win[i0], vc.win[i1], vc.win[i2]};
      if (flat) {
        // Flat shading: the whole triangle takes the colours of its last vertex.
        for (int i = 0; i < 2; i++) wv[i].r = wv[2].r, wv[i].g = wv[2].g, wv[i].b = wv[2].b, wv[i].a = wv[2].a;
      }
      drawWindowPolygon(ps, st, pm.culling, cw, wv, 3, [&](int i) {
        Vertex v = vc.win[idx[i]];
        const float* col = vc.clip[flat ? i2 : idx[i]].back;
        v.r = col[0], v.g = col[1], v.b = col[2], v.a = col[3];
        return v;
      });
      continue;
    }
    const Vec<ClipVertex>& cv = vc.clip;
    if (!flat) {
      drawClipTriangle(ps, st, pm.culling, cw, cv[i0], cv[i1], cv[i2]);
      continue;
    }
    // Flat shading: the whole triangle takes the colours of its last vertex.
    ClipVertex a = cv[i0], b = cv[i1], c = cv[i2];
    std::memcpy(a.front, c.front, sizeof a.front);
    std::memcpy(b.front, c.front, sizeof b.front);
    std::memcpy(a.back, c.back, sizeof a.back);
    std::memcpy(b.back, c.back, sizeof b.back);
    drawClipTriangle(ps, st, pm.culling, cw, a, b, c);
  }
}

/// Draws a sprite: a screen-aligned rectangle of its cropped image at the node's origin.
void drawSprite(const Pass& ps, const Sprite3D& sp, const Mat4& model, float alphaFactor) {
  if (!sp.image || !sp.appearance || sp.cropW == 0 || sp.cropH == 0) return;
  Mat4 mv = mul(ps.view, model);
  float o[3] = {0, 0, 0}, eye[4];
  point(mv, o, eye);
  float clip[4];
  std::memcpy(clip, eye, sizeof clip);
  transform4(ps.proj, clip);
  if (!(clip[3] > 0) || clip[2] < -clip[3] || clip[2] > clip[3]) return;
  float cx = ps.vx + (clip[0] / clip[3] + 1) * 0.5f * ps.vw;
  float cy = ps.vy + (1 - clip[1] / clip[3]) * 0.5f * ps.vh;
  float w = std::fabs(static_cast<float>(sp.cropW)), h = std::fabs(static_cast<float>(sp.cropH));
  if (sp.scaled) {
    // A unit square in the sprite's plane, scaled by the lengths of its model-view axes.
    float sx = std::sqrt(mv.at(0, 0) * mv.at(0, 0) + mv.at(1, 0) * mv.at(1, 0) + mv.at(2, 0) * mv.at(2, 0));
    float sy = std::sqrt(mv.at(0, 1) * mv.at(0, 1) + mv.at(1, 1) * mv.at(1, 1) + mv.at(2, 1) * mv.at(2, 1));
    float c1[4] = {eye[0] + sx * 0.5f, eye[1] + sy * 0.5f, eye[2], 1};
    transform4(ps.proj, c1);
    if (!(c1[3] > 0)) return;
    float x1 = ps.vx + (c1[0] / c1[3] + 1) * 0.5f * ps.vw;
    float y1 = ps.vy + (1 - c1[1] / c1[3]) * 0.5f * ps.vh;
    w = 2 * std::fabs(x1 - cx);
    h = 2 * std::fabs(y1 - cy);
  }
  const Appearance& ap = *sp.appearance;
  FragState st;
  compositing(ap, st);
  const Image2D& img = *sp.image;
  st.units = 1;
  raster::TexUnit& tu = st.tex[0];
  tu.color = img.hasColor() && !img.color.empty() ? img.color.data() : nullptr;
  tu.alpha = img.hasAlpha() && !img.alpha.empty() ? img.alpha.data() : nullptr;
  tu.width = img.width;
  tu.height = img.height;
  tu.func = raster::kTexModulate;
  tu.repeatS = tu.repeatT = false;
  tu.discardOutside = true;
  float z = clamp01(ps.depthNear + (clip[2] / clip[3] + 1) * 0.5f * (ps.depthFar - ps.depthNear));
  float fog = ap.fog ? fogFactor(*ap.fog, -eye[2]) : 1.0f;
  float x0 = std::floor(cx - w * 0.5f + 0.5f), y0 = std::floor(cy - h * 0.5f + 0.5f);
  Vertex q[4];
  float xs[4] = {x0, x0 + w, x0 + w, x0}, ys[4] = {y0, y0, y0 + h, y0 + h};
  float ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; i++) {
    q[i].x = xs[i], q[i].y = ys[i], q[i].z = z, q[i].invW = 1;
    q[i].r = q[i].g = q[i].b = 255;
    q[i].a = clamp01(alphaFactor) * 255.0f;
    q[i].fog = fog;
    q[i].s[0] = static_cast<float>(sp.cropX) + ss[i] * static_cast<float>(sp.cropW);
    q[i].t[0] = static_cast<float>(sp.cropY) + ts[i] * static_cast<float>(sp.cropH);
  }
  raster::drawTriangle(ps.target, st, q[0], q[1], q[2]);
  raster::drawTriangle(ps.target, st, q[0], q[2], q[3]);
}

/// Something to draw, found while walking a scene.
struct DrawItem {
  Node* node;
  int32_t submesh;  // -1: a sprite
  Mat4 model;
  float alpha;
  int32_t layer;
  bool blended;
  size_t order;
};

int32_t layerOf(const Appearance* ap) { return ap ? ap->layer : 0; }
bool blendedOf(const Appearance* ap) {
  return ap && ap->compositing && ap->compositing->blending != CM_REPLACE;
}

/// Collects the drawable nodes below n (n's own transform included).
void collect(Node& n, const Mat4& parent, float alpha, int32_t cameraScope, Vec<DrawItem>& out) {
  if (!n.renderingEnabled) return;
  Mat4 m = mul(parent, n.composite());
  float a = alpha * n.alphaFactor;
  if (auto* g = dynamic_cast<Group*>(&n)) {
    for (auto& c : g->children) collect(*c, m, a, cameraScope, out);
    return;
  }
  if ((n.scope & cameraScope) == 0) return;
  if (auto* mesh = dynamic_cast<Mesh*>(&n)) {
    for (size_t i = 0; i < mesh->indexBuffers.size(); i++) {
      Appearance* ap = mesh->appearances[i].get();
      if (!ap) continue;
      out.push_back(DrawItem{mesh, static_cast<int32_t>(i), m, a, layerOf(ap), blendedOf(ap), out.size()});
    }
    if (auto* sk = dynamic_cast<SkinnedMesh*>(mesh)) {
      if (sk->skeleton) collect(*sk->skeleton, m, a, cameraScope, out);
    }
  } else if (auto* sp = dynamic_cast<Sprite3D*>(&n)) {
    Appearance* ap = sp->appearance.get();
    if (ap) out.push_back(DrawItem{sp, -1, m, a, layerOf(ap), blendedOf(ap), out.size()});
  }
}

/// Collects the lights of a scene with their world transforms.
void collectLights(Node& n, const Mat4& parent, Vec<Graphics3D::LightEntry>& out) {
  if (!n.renderingEnabled) return;
  Mat4 m = mul(parent, n.composite());
  if (auto* g = dynamic_cast<Group*>(&n)) {
    for (auto& c : g->children) collectLights(*c, m, out);
  } else if (auto* l = dynamic_cast<Light*>(&n)) {
    out.push_back(Graphics3D::LightEntry{Ref<Light>(l), m});
  } else if (auto* sk = dynamic_cast<SkinnedMesh*>(&n)) {
    if (sk->skeleton) collectLights(*sk->skeleton, m, out);
  }
}

class SoftwareRenderer : public Renderer {
 public:
  void clear(Graphics3D& g, Background* bg) override;
  void renderPrimitive(Graphics3D& g, VertexBuffer& vb, IndexBuffer& ib, Appearance& ap,
                       const Mat4& model, int32_t scope) override;
  void renderNode(Graphics3D& g, Node& node, const Mat4& model) override;
  void renderWorld(Graphics3D& g, World& world) override;

 private:
  /// Fills the pass's target, viewport and depth range; false when nothing can be drawn.
  bool beginPass(Graphics3D& g, Pass& ps);
  void setCamera(Pass& ps, const Camera& cam, const Mat4& camToWorld);
  void setLights(Pass& ps, const Vec<Graphics3D::LightEntry>& lights);
  void drawItems(Pass& ps, Vec<DrawItem>& items);

  Vec<uint32_t> depth_;
  int32_t depthRect_[4] = {0, 0, 0, 0};
  Geometry geo_;        // the gathered vertex data of the mesh being drawn
  VertexCache places_;  // where its vertices land
  SkinScratch skin_;    // skinning's sums
  // A frame's draw items and lights, kept so that frames reuse their memory; the lights are
  // emptied after each frame, so that no light outlives the frame through them.
  Vec<DrawItem> items_;
  Vec<Graphics3D::LightEntry> lights_;
};

bool SoftwareRenderer::beginPass(Graphics3D& g, Pass& ps) {
  Target& t = ps.target;
  int32_t bx0, by0, bx1, by1;  // the writable part of the target: surface within clip
  if (g.targetImage) {
    Image2D& img = *g.targetImage;
    t.color = img.color.data();
    t.stride = img.width;
    t.alpha = img.alpha.empty() ? nullptr : img.alpha.data();
    t.alphaStride = img.width;
    bx0 = 0, by0 = 0, bx1 = img.width, by1 = img.height;
  } else {
    t.color = g.pixels;
    t.stride = g.stride;
    t.alpha = nullptr;
    int64_t cx1 = static_cast<int64_t>(g.clip[0]) + g.clip[2];
    int64_t cy1 = static_cast<int64_t>(g.clip[1]) + g.clip[3];
    bx0 = std::max(0, g.clip[0]);
    by0 = std::max(0, g.clip[1]);
    bx1 = static_cast<int32_t>(std::min<int64_t>(g.surfW, cx1));
    by1 = static_cast<int32_t>(std::min<int64_t>(g.surfH, cy1));
  }
  if (bx1 < bx0) bx1 = bx0;
  if (by1 < by0) by1 = by0;
  // The depth buffer covers the writable part; a different part means a new target.
  t.depth = nullptr;
  if (g.depthBuffer && bx1 > bx0 && by1 > by0) {
    int32_t want[4] = {bx0, by0, bx1 - bx0, by1 - by0};
    if (std::memcmp(want, depthRect_, sizeof want) != 0) {
      depth_.assign(static_cast<size_t>(want[2]) * static_cast<size_t>(want[3]), raster::kDepthMax);
      std::memcpy(depthRect_, want, sizeof want);
    }
    t.depth = depth_.data();
    t.depthStride = want[2];
    t.depthX = bx0;
    t.depthY = by0;
  }
  int64_t vx0 = g.viewport[0], vy0 = g.viewport[1];
  int64_t vx1 = vx0 + g.viewport[2], vy1 = vy0 + g.viewport[3];
  t.x0 = static_cast<int32_t>(std::max<int64_t>(bx0, vx0));
  t.y0 = static_cast<int32_t>(std::max<int64_t>(by0, vy0));
  t.x1 = static_cast<int32_t>(std::min<int64_t>(bx1, vx1));
  t.y1 = static_cast<int32_t>(std::min<int64_t>(by1, vy1));
  ps.vx = static_cast<float>(g.viewport[0]);
  ps.vy = static_cast<float>(g.viewport[1]);
  ps.vw = static_cast<float>(g.viewport[2]);
  ps.vh = static_cast<float>(g.viewport[3]);
  ps.depthNear = g.depthNear;
  ps.depthFar = g.depthFar;
  ps.halfVw = 0.5f * ps.vw;
  ps.halfVh = 0.5f * ps.vh;
  ps.depthSpan = ps.depthFar - ps.depthNear;
  return t.color != nullptr && t.x0 < t.x1 && t.y0 < t.y1;
}

void SoftwareRenderer::setCamera(Pass& ps, const Camera& cam, const Mat4& camToWorld) {
  Mat4 inv;
  if (!invert(camToWorld, &inv)) inv = Mat4::identity();
  ps.view = inv;
  ps.proj = cam.projection();
  ps.cameraScope = cam.scope;
}

void SoftwareRenderer::setLights(Pass& ps, const Vec<Graphics3D::LightEntry>& lights) {
  ps.lights.clear();
  for (const auto& e : lights) {
    const Light* l = e.light.get();
    if (!l) continue;
    EyeLight el;
    el.mode = l->mode;
    el.scope = l->scope;
    float c[4];
    unpackColor(l->color, c);
    for (int i = 0; i < 3; i++) el.color[i] = c[i] * l->intensity;
    Mat4 m = mul(ps.view, e.transform);
    float o[3] = {0, 0, 0}, p[4];
    point(m, o, p);
    std::memcpy(el.pos, p, sizeof el.pos);
    float d[4] = {0, 0, -1, 0};
    transform4(m, d);
    normalize3(d);
    std::memcpy(el.dir, d, sizeof el.dir);
    el.cosCutoff = std::cos(l->spotAngle * 3.14159265358979323846f / 180.0f);
    el.exponent = l->spotExponent;
    std::memcpy(el.att, l->attenuation, sizeof el.att);
    ps.lights.push_back(el);
  }
}

void SoftwareRenderer::drawItems(Pass& ps, Vec<DrawItem>& items) {
  // Layers in ascending order; inside a layer, opaque before blended, else in scene order
  // (every item's order differs, so the order is total and a plain sort, which needs no
  // buffer, gives what a stable one would).
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.blended != b.blended) return !a.blended;
    return a.order < b.order;
  });
  const Mesh* current = nullptr;
  const Mat4* placedModel = nullptr;
  for (const DrawItem& it : items) {
    if (it.submesh < 0) {
      drawSprite(ps, static_cast<Sprite3D&>(*it.node), it.model, it.alpha);
      continue;
    }
    auto& mesh = static_cast<Mesh&>(*it.node);
    if (!mesh.vertexBuffer || !mesh.vertexBuffer->positions) continue;
    bool newData = current != &mesh;
    if (newData) {
      bool wantNormals = false;
      for (const auto& ap : mesh.appearances) wantNormals = wantNormals || (ap && ap->material);
      gather(*mesh.vertexBuffer, dynamic_cast<const MorphingMesh*>(&mesh), wantNormals, geo_);
      if (auto* sk = dynamic_cast<const SkinnedMesh*>(&mesh)) skin(*sk, geo_, skin_);
      current = &mesh;
    }
    // The vertices' places hold for the submeshes of one mesh under one model transform.
    if (newData || !placedModel || std::memcmp(placedModel, &it.model, sizeof(Mat4)) != 0) {
      places_.begin(ps, it.model, geo_.pos.size() / 3);
      placedModel = &it.model;
    }
    drawSubmesh(ps, geo_, places_, *mesh.indexBuffers[it.submesh], *mesh.appearances[it.submesh],
                it.alpha, mesh.scope);
  }
}

void SoftwareRenderer::clear(Graphics3D& g, Background* bg) {
  Pass ps;
  if (!beginPass(g, ps)) return;
  Target& t = ps.target;
  bool colorClear = bg ? bg->colorClear : true;
  bool depthClear = bg ? bg->depthClear : true;
  if (depthClear && t.depth) {
    for (int32_t y = t.y0; y < t.y1; y++) {
      uint32_t* d = t.depth + static_cast<size_t>(y - t.depthY) * t.depthStride - t.depthX;
      for (int32_t x = t.x0; x < t.x1; x++) d[x] = raster::kDepthMax;
    }
  }
  if (!colorClear) return;
  raster::Backdrop bd;
  bd.color = bg ? static_cast<uint32_t>(bg->color) : 0;
  if (const Image2D* img = bg ? bg->image.get() : nullptr) {
    bd.imageColor = img->hasColor() && !img->color.empty() ? img->color.data() : nullptr;
    bd.imageAlpha = img->hasAlpha() && !img->alpha.empty() ? img->alpha.data() : nullptr;
    bd.imageW = img->width, bd.imageH = img->height;
    bd.cropX = bg->cropX, bd.cropY = bg->cropY, bd.cropW = bg->cropW, bd.cropH = bg->cropH;
    bd.repeatX = bg->modeX == BG_REPEAT, bd.repeatY = bg->modeY == BG_REPEAT;
    bd.viewX = g.viewport[0], bd.viewY = g.viewport[1], bd.viewW = g.viewport[2], bd.viewH = g.viewport[3];
  }
  raster::fillBackdrop(t, bd);
}

void SoftwareRenderer::renderPrimitive(Graphics3D& g, VertexBuffer& vb, IndexBuffer& ib,
                                       Appearance& ap, const Mat4& model, int32_t scope) {
  Pass ps;
  if (!beginPass(g, ps) || !g.camera) return;
  setCamera(ps, *g.camera, g.cameraTransform);
  if ((scope & ps.cameraScope) == 0) return;
  setLights(ps, g.lights);
  gather(vb, nullptr, static_cast<bool>(ap.material), geo_);
  places_.begin(ps, model, geo_.pos.size() / 3);
  drawSubmesh(ps, geo_, places_, ib, ap, 1.0f, scope);
}

void SoftwareRenderer::renderNode(Graphics3D& g, Node& node, const Mat4& model) {
  Pass ps;
  if (!beginPass(g, ps) || !g.camera) return;
  setCamera(ps, *g.camera, g.cameraTransform);
  setLights(ps, g.lights);
  items_.clear();
  collect(node, model, 1.0f, ps.cameraScope, items_);
  drawItems(ps, items_);
}

void SoftwareRenderer::renderWorld(Graphics3D& g, World& world) {
  clear(g, world.background.get());
  Pass ps;
  if (!beginPass(g, ps) || !world.activeCamera) return;
  Camera& cam = *world.activeCamera;
  setCamera(ps, cam, cam.toAncestor(nullptr));
  lights_.clear();
  collectLights(world, Mat4::identity(), lights_);
  setLights(ps, lights_);
  lights_.clear();
  items_.clear();
  collect(world, Mat4::identity(), 1.0f, ps.cameraScope, items_);
  drawItems(ps, items_);
}

}  // namespace

Renderer& softwareRenderer() {
  static SoftwareRenderer r;
  return r;
}

}  // namespace m3g
