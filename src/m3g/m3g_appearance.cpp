// Appearance and its components (CompositingMode, PolygonMode, Material, Fog, Texture2D),
// Background and Sprite3D: attribute state with the range checks of their setters.
#include <cmath>
#include <cstring>

#include "m3g_objects.h"

namespace m3g {

// Implements the objects that describe how things are drawn, and the C functions that read and
// change them. The objects report what they refer to, so that a walk such as the animation pass
// can reach it, and copy themselves while sharing those referenced parts. The animatable types
// turn the blended floats of the animation pass into stored state, often clamping values where the
// matching setter would refuse them. The C setters resolve the handle and check their arguments
// before the first write, so a refused call leaves the object as it was.
void Appearance::references(Vec<Object*>& out) const {
  Object::references(out);
  if (compositing) out.push_back(compositing.get());
  if (fog) out.push_back(fog.get());
  if (polygon) out.push_back(polygon.get());
  if (material) out.push_back(material.get());
  // Unused texture units hold null and are left out of the list.
  for (const auto& t : textures) {
    if (t) out.push_back(t.get());
  }
}

// A shallow copy: the new appearance points at the same components and textures as the original,
// so a change to a shared material shows in both. Empty texture units are copied as empty.
Object* Appearance::duplicate() const {
  Owned<Appearance> c(new Appearance());
  copyBaseInto(c.get());
  c->layer = layer;
  c->compositing = compositing;
  c->fog = fog;
  c->polygon = polygon;
  c->material = material;
  for (int i = 0; i < kTexUnits; i++) c->textures[i] = textures[i];
  return c.take();
}

// Copies field by field onto a default object, so a field added to the class must be added here
// too or the copy keeps its default.
Object* CompositingMode::duplicate() const {
  Owned<CompositingMode> c(new CompositingMode());
  copyBaseInto(c.get());
  c->blending = blending;
  c->alphaThreshold = alphaThreshold;
  c->offsetFactor = offsetFactor;
  c->offsetUnits = offsetUnits;
  c->depthTest = depthTest;
  c->depthWrite = depthWrite;
  c->colorWrite = colorWrite;
  c->alphaWrite = alphaWrite;
  return c.take();
}

// The object holds plain settings and no references, so the copy is fully independent of the
// original.
Object* PolygonMode::duplicate() const {
  Owned<PolygonMode> c(new PolygonMode());
  copyBaseInto(c.get());
  c->culling = culling;
  c->shading = shading;
  c->winding = winding;
  c->twoSided = twoSided;
  c->localCamera = localCamera;
  c->perspective = perspective;
  return c.take();
}

// The diffuse value carries the material's alpha in its top byte, so copying the four colours
// copies the alpha as well.
Object* Material::duplicate() const {
  Owned<Material> c(new Material());
  copyBaseInto(c.get());
  c->ambient = ambient;
  c->diffuse = diffuse;
  c->emissive = emissive;
  c->specular = specular;
  c->shininess = shininess;
  c->vertexColorTracking = vertexColorTracking;
  return c.take();
}

// addTrack refuses a track whose property is not accepted here, so this list and the switch in
// applyAnimation must name the same properties.
bool Material::animatable(int32_t p) const {
  return p == P_ALPHA || p == P_AMBIENT_COLOR || p == P_DIFFUSE_COLOR || p == P_EMISSIVE_COLOR ||
         p == P_SHININESS || p == P_SPECULAR_COLOR;
}

// Stores an animated value, which may lie outside the legal range because it is a weighted sum.
// Alpha and shininess are therefore clamped.
void Material::applyAnimation(int32_t p, const float* v, int n) {
  // Limits the count handed to colorFromFloats to the three colour channels.
  int k = n < 3 ? n : 3;
  switch (p) {
    case P_ALPHA: {
      // Clamps alpha to 0..1; fmax returns its other argument for a NaN, which so becomes 0.
      float a = std::fmin(1.0f, std::fmax(0.0f, v[0]));
      // Replaces the top byte and keeps the colour. Alpha 0.5 gives 127.5 + 0.5 = 128, so a
      // diffuse of 0x00112233 becomes 0x80112233. The shift is done unsigned because 128 << 24
      // does not fit a signed 32-bit integer.
      diffuse = static_cast<int32_t>((static_cast<uint32_t>(diffuse) & 0x00FFFFFF) |
                                     static_cast<uint32_t>(a * 255 + 0.5f) << 24);
      break;
    }
    case P_AMBIENT_COLOR: ambient = colorFromFloats(v, k, 0); break;
    // Diffuse passes its current value as the last argument where the other three colours pass 0,
    // as it is the one colour that carries alpha.
    case P_DIFFUSE_COLOR: diffuse = colorFromFloats(v, k, diffuse); break;
    case P_EMISSIVE_COLOR: emissive = colorFromFloats(v, k, 0); break;
    case P_SPECULAR_COLOR: specular = colorFromFloats(v, k, 0); break;
    // The same limits as in M3G_Material_setShininess, here enforced by clamping since an
    // animation has no caller to report an error to.
    case P_SHININESS: shininess = std::fmin(128.0f, std::fmax(0.0f, v[0])); break;
    default: break;
  }
}

// The parameters of both fog modes are copied, whichever mode is set, so switching the copy's mode
// later finds the same density and distances.
Object* Fog::duplicate() const {
  Owned<Fog> c(new Fog());
  copyBaseInto(c.get());
  c->mode = mode;
  c->color = color;
  c->density = density;
  c->nearZ = nearZ;
  c->farZ = farZ;
  return c.take();
}

// Has to agree with the properties handled in Fog::applyAnimation; one accepted here but not
// handled there would animate without effect.
bool Fog::animatable(int32_t p) const {
  return p == P_COLOR || p == P_DENSITY || p == P_FAR_DISTANCE || p == P_NEAR_DISTANCE;
}

void Fog::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_COLOR) color = colorFromFloats(v, n < 3 ? n : 3, 0);
  // Density is kept from going negative, matching the setter. The two distances below are stored
  // as they come, as M3G_Fog_setLinear does.
  if (p == P_DENSITY) density = std::fmax(0.0f, v[0]);
  if (p == P_FAR_DISTANCE) farZ = v[0];
  if (p == P_NEAR_DISTANCE) nearZ = v[0];
}

void Texture2D::references(Vec<Object*>& out) const {
  Object::references(out);
  if (image) out.push_back(image.get());
}

// Uses the Transformable copy in place of the plain base copy, because a texture has a
// transformation of its own to carry over. The image is shared.
Object* Texture2D::duplicate() const {
  Owned<Texture2D> c(new Texture2D());
  copyTransformableInto(c.get());
  c->image = image;
  c->blending = blending;
  c->blendColor = blendColor;
  c->wrapS = wrapS;
  c->wrapT = wrapT;
  c->levelFilter = levelFilter;
  c->imageFilter = imageFilter;
  return c.take();
}

// Adds the blend colour to what a Transformable accepts. The apply method splits the same way, so
// a new property needs both places.
bool Texture2D::animatable(int32_t p) const { return Transformable::animatable(p) || p == P_COLOR; }

void Texture2D::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_COLOR) {
    blendColor = colorFromFloats(v, n < 3 ? n : 3, 0);
  } else {
    // Properties other than the colour belong to the transformation and are passed on with their
    // component count, which matters for those that accept more than one.
    Transformable::applyAnimation(p, v, n);
  }
}

// Run before an image is attached to a texture, both at creation and on replacement. Width and
// height must each be a power of two up to kMaxDimension, but they may differ from each other.
void Texture2D::checkImage(const Image2D* img) {
  require(img != nullptr, M3G_ERR_NULL);
  // A power of two has a single set bit, so v & (v - 1) clears it to 0: 64 & 63 is 0, while 96 &
  // 95 is 64. The test for v > 0 is needed because 0 would pass the bit test.
  auto pow2 = [](int32_t v) { return v > 0 && (v & (v - 1)) == 0 && v <= kMaxDimension; };
  require(pow2(img->width) && pow2(img->height), M3G_ERR_ARGUMENT);
}

void Background::references(Vec<Object*>& out) const {
  Object::references(out);
  if (image) out.push_back(image.get());
}

// Shares the image but copies the crop, so the two backgrounds can show different parts of it.
Object* Background::duplicate() const {
  Owned<Background> c(new Background());
  copyBaseInto(c.get());
  c->color = color;
  c->image = image;
  c->modeX = modeX;
  c->modeY = modeY;
  c->cropX = cropX;
  c->cropY = cropY;
  c->cropW = cropW;
  c->cropH = cropH;
  c->colorClear = colorClear;
  c->depthClear = depthClear;
  return c.take();
}

bool Background::animatable(int32_t p) const {
  return p == P_ALPHA || p == P_COLOR || p == P_CROP;
}

namespace {
// Rounds a float to the nearest integer without overflowing. The bounds of 2.1e9 lie inside the
// 32-bit range, so the final cast fits; beyond them the result saturates. Halves go away from
// zero, so 2.5 becomes 3 and -2.5 becomes -3.
int32_t toInt(float v) {
  // The negated comparison is also true for NaN, which the inner test then separates and turns
  // into 0.
  if (!(v > -2.1e9f)) return v != v ? 0 : INT32_MIN;
  if (v > 2.1e9f) return INT32_MAX;
  return static_cast<int32_t>(std::lround(v));
}
}  // namespace

// Alpha and colour share one packed value, so animating either keeps the other's part: alpha
// replaces the top byte, and the colour call receives the current value as its last argument.
void Background::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_ALPHA) {
    float a = std::fmin(1.0f, std::fmax(0.0f, v[0]));
    color = static_cast<int32_t>((static_cast<uint32_t>(color) & 0x00FFFFFF) |
                                 static_cast<uint32_t>(a * 255 + 0.5f) << 24);
  } else if (p == P_COLOR) {
    color = colorFromFloats(v, n < 3 ? n : 3, color);
  } else if (p == P_CROP) {
    cropX = toInt(v[0]);
    // Guards the read of v[1] for a value of a single component; cropY then stays unchanged.
    cropY = n > 1 ? toInt(v[1]) : cropY;
    // A crop track has two components for the position, or four for position and size. With two,
    // the size stays as it was.
    if (n >= 4) {
      // A weighted sum can turn negative, whereas M3G_Background_setCrop allows no negative size,
      // so zero is the floor.
      cropW = std::max(0, toInt(v[2]));
      cropH = std::max(0, toInt(v[3]));
    }
  }
}

// Starts from the Node version, so what the node refers to is listed before the image and
// appearance.
void Sprite3D::references(Vec<Object*>& out) const {
  Node::references(out);
  if (image) out.push_back(image.get());
  if (appearance) out.push_back(appearance.get());
}

// Assigns the image directly and not through setImage, which would reset the crop; the original's
// crop is then copied like the other fields.
Object* Sprite3D::duplicate() const {
  Owned<Sprite3D> c(new Sprite3D());
  copyNodeInto(c.get());
  c->scaled = scaled;
  c->image = image;
  c->appearance = appearance;
  c->cropX = cropX;
  c->cropY = cropY;
  c->cropW = cropW;
  c->cropH = cropH;
  return c.take();
}

bool Sprite3D::animatable(int32_t p) const { return Node::animatable(p) || p == P_CROP; }

// The crop is handled here and the rest goes to Node. Unlike a background, a sprite may have a
// negative crop size, so the sign is kept and only the magnitude is limited.
void Sprite3D::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_CROP) {
    cropX = toInt(v[0]);
    cropY = n > 1 ? toInt(v[1]) : cropY;
    if (n >= 4) {
      // Clamps to the range that M3G_Sprite3D_setCrop accepts: a blended width beyond
      // kMaxDimension ends at kMaxDimension, and one below -kMaxDimension ends at -kMaxDimension.
      cropW = std::max(-kMaxDimension, std::min(kMaxDimension, toInt(v[2])));
      cropH = std::max(-kMaxDimension, std::min(kMaxDimension, toInt(v[3])));
    }
  } else {
    Node::applyAnimation(p, v, n);
  }
}

// Replaces the image and resets the crop to the whole of it, since the old rectangle need not fit
// the new image. A null image is refused before anything changes.
void Sprite3D::setImage(Image2D* img) {
  require(img != nullptr, M3G_ERR_NULL);
  image = img;
  cropX = cropY = 0;
  cropW = img->width;
  cropH = img->height;
}

}  // namespace m3g

using namespace m3g;

namespace {
// A range test that depends on the blending constants being consecutive from CM_ALPHA to
// CM_REPLACE.
bool blendingOk(int32_t v) { return v >= CM_ALPHA && v <= CM_REPLACE; }
}  // namespace

extern "C" {

// Appearance

int32_t M3G_Appearance_create(M3GHandle* out) {
  return run([&] { handOut(new Appearance(), outp(out)); });
}
int32_t M3G_Appearance_getLayer(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Appearance>(h)->layer; });
}
int32_t M3G_Appearance_getMaterial(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Appearance>(h)->material.get(), outp(out)); });
}
int32_t M3G_Appearance_getFog(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Appearance>(h)->fog.get(), outp(out)); });
}
int32_t M3G_Appearance_getCompositingMode(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Appearance>(h)->compositing.get(), outp(out)); });
}
int32_t M3G_Appearance_getPolygonMode(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Appearance>(h)->polygon.get(), outp(out)); });
}
// Accepts layers from -63 to 63 inclusive; 64 is refused and the present layer is kept.
int32_t M3G_Appearance_setLayer(M3GHandle h, int32_t value) {
  return run([&] {
    Appearance* a = as<Appearance>(h);
    require(value >= -63 && value <= 63, M3G_ERR_ARGUMENT);
    a->layer = value;
  });
}
// A null handle removes the material. The fog, compositing mode and polygon mode setters work the
// same way.
int32_t M3G_Appearance_setMaterial(M3GHandle h, M3GHandle value) {
  return run([&] {
    Appearance* a = as<Appearance>(h);
    a->material = asOrNull<Material>(value);
  });
}
int32_t M3G_Appearance_setFog(M3GHandle h, M3GHandle value) {
  return run([&] {
    Appearance* a = as<Appearance>(h);
    a->fog = asOrNull<Fog>(value);
  });
}
int32_t M3G_Appearance_setCompositingMode(M3GHandle h, M3GHandle value) {
  return run([&] {
    Appearance* a = as<Appearance>(h);
    a->compositing = asOrNull<CompositingMode>(value);
  });
}
int32_t M3G_Appearance_setPolygonMode(M3GHandle h, M3GHandle value) {
  return run([&] {
    Appearance* a = as<Appearance>(h);
    a->polygon = asOrNull<PolygonMode>(value);
  });
}
int32_t M3G_Appearance_getTexture(M3GHandle h, int32_t index, M3GHandle* out) {
  return run([&] {
    Appearance* a = as<Appearance>(h);
    outp(out);
    require(index >= 0 && index < Appearance::kTexUnits, M3G_ERR_INDEX);
    // A valid unit without a texture passes null on to handOut; that is not an index error.
    handOut(a->textures[index].get(), out);
  });
}
// The texture handle is resolved before the index is checked, so when both are wrong the handle's
// error is the one reported. A null handle empties the unit.
int32_t M3G_Appearance_setTexture(M3GHandle h, int32_t index, M3GHandle texture) {
  return run([&] {
    Appearance* a = as<Appearance>(h);
    Texture2D* t = asOrNull<Texture2D>(texture);
    require(index >= 0 && index < Appearance::kTexUnits, M3G_ERR_INDEX);
    a->textures[index] = t;
  });
}

// CompositingMode

int32_t M3G_CompositingMode_create(M3GHandle* out) {
  return run([&] { handOut(new CompositingMode(), outp(out)); });
}
int32_t M3G_CompositingMode_getAlphaThreshold(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<CompositingMode>(h)->alphaThreshold; });
}
int32_t M3G_CompositingMode_getDepthOffsetFactor(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<CompositingMode>(h)->offsetFactor; });
}
int32_t M3G_CompositingMode_getDepthOffsetUnits(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<CompositingMode>(h)->offsetUnits; });
}
int32_t M3G_CompositingMode_getBlending(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<CompositingMode>(h)->blending; });
}
int32_t M3G_CompositingMode_isColorWriteEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<CompositingMode>(h)->colorWrite; });
}
int32_t M3G_CompositingMode_isAlphaWriteEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<CompositingMode>(h)->alphaWrite; });
}
int32_t M3G_CompositingMode_isDepthWriteEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<CompositingMode>(h)->depthWrite; });
}
int32_t M3G_CompositingMode_isDepthTestEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<CompositingMode>(h)->depthTest; });
}
int32_t M3G_CompositingMode_setAlphaThreshold(M3GHandle h, float value) {
  return run([&] {
    CompositingMode* c = as<CompositingMode>(h);
    // Both ends are allowed. A NaN makes both comparisons false and is refused.
    require(value >= 0 && value <= 1, M3G_ERR_ARGUMENT);
    c->alphaThreshold = value;
  });
}
int32_t M3G_CompositingMode_setBlending(M3GHandle h, int32_t value) {
  return run([&] {
    CompositingMode* c = as<CompositingMode>(h);
    require(blendingOk(value), M3G_ERR_ARGUMENT);
    c->blending = value;
  });
}
// Any nonzero value switches writing on and is stored as true, so after setting 5 the getter
// reports 1. The other enable functions follow the same rule.
int32_t M3G_CompositingMode_setColorWriteEnable(M3GHandle h, int32_t value) {
  return run([&] { as<CompositingMode>(h)->colorWrite = value != 0; });
}
int32_t M3G_CompositingMode_setAlphaWriteEnable(M3GHandle h, int32_t value) {
  return run([&] { as<CompositingMode>(h)->alphaWrite = value != 0; });
}
int32_t M3G_CompositingMode_setDepthWriteEnable(M3GHandle h, int32_t value) {
  return run([&] { as<CompositingMode>(h)->depthWrite = value != 0; });
}
int32_t M3G_CompositingMode_setDepthTestEnable(M3GHandle h, int32_t value) {
  return run([&] { as<CompositingMode>(h)->depthTest = value != 0; });
}
// Sets factor and units together and without a range check, as negative offsets are also
// meaningful.
int32_t M3G_CompositingMode_setDepthOffset(M3GHandle h, float factor, float units) {
  return run([&] {
    CompositingMode* c = as<CompositingMode>(h);
    c->offsetFactor = factor;
    c->offsetUnits = units;
  });
}

// PolygonMode

int32_t M3G_PolygonMode_create(M3GHandle* out) {
  return run([&] { handOut(new PolygonMode(), outp(out)); });
}
int32_t M3G_PolygonMode_getCulling(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<PolygonMode>(h)->culling; });
}
int32_t M3G_PolygonMode_getShading(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<PolygonMode>(h)->shading; });
}
int32_t M3G_PolygonMode_getWinding(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<PolygonMode>(h)->winding; });
}
int32_t M3G_PolygonMode_isLocalCameraLightingEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<PolygonMode>(h)->localCamera; });
}
int32_t M3G_PolygonMode_isPerspectiveCorrectionEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<PolygonMode>(h)->perspective; });
}
int32_t M3G_PolygonMode_isTwoSidedLightingEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<PolygonMode>(h)->twoSided; });
}
int32_t M3G_PolygonMode_setCulling(M3GHandle h, int32_t value) {
  return run([&] {
    PolygonMode* p = as<PolygonMode>(h);
    // The culling constants are compared as a range and must stay consecutive, while shading and
    // winding below are compared with their two values one by one.
    require(value >= PM_CULL_BACK && value <= PM_CULL_NONE, M3G_ERR_ARGUMENT);
    p->culling = value;
  });
}
int32_t M3G_PolygonMode_setShading(M3GHandle h, int32_t value) {
  return run([&] {
    PolygonMode* p = as<PolygonMode>(h);
    require(value == PM_SHADE_FLAT || value == PM_SHADE_SMOOTH, M3G_ERR_ARGUMENT);
    p->shading = value;
  });
}
int32_t M3G_PolygonMode_setWinding(M3GHandle h, int32_t value) {
  return run([&] {
    PolygonMode* p = as<PolygonMode>(h);
    require(value == PM_WINDING_CCW || value == PM_WINDING_CW, M3G_ERR_ARGUMENT);
    p->winding = value;
  });
}
// Stores the flag alone; the lighting and perspective switches are independent of each other and
// of the shading mode.
int32_t M3G_PolygonMode_setLocalCameraLightingEnable(M3GHandle h, int32_t value) {
  return run([&] { as<PolygonMode>(h)->localCamera = value != 0; });
}
int32_t M3G_PolygonMode_setPerspectiveCorrectionEnable(M3GHandle h, int32_t value) {
  return run([&] { as<PolygonMode>(h)->perspective = value != 0; });
}
int32_t M3G_PolygonMode_setTwoSidedLightingEnable(M3GHandle h, int32_t value) {
  return run([&] { as<PolygonMode>(h)->twoSided = value != 0; });
}

// Material

int32_t M3G_Material_create(M3GHandle* out) {
  return run([&] { handOut(new Material(), outp(out)); });
}
int32_t M3G_Material_getShininess(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Material>(h)->shininess; });
}
int32_t M3G_Material_isVertexColorTrackingEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Material>(h)->vertexColorTracking; });
}
int32_t M3G_Material_setShininess(M3GHandle h, float value) {
  return run([&] {
    Material* m = as<Material>(h);
    // 0 and 128 are both accepted. Values outside are an error here, whereas an animated shininess
    // is clamped to the same range.
    require(value >= 0 && value <= 128, M3G_ERR_ARGUMENT);
    m->shininess = value;
  });
}
int32_t M3G_Material_setVertexColorTrackingEnable(M3GHandle h, int32_t value) {
  return run([&] { as<Material>(h)->vertexColorTracking = value != 0; });
}
// Takes exactly one colour name. A combination that M3G_Material_setColor would accept matches no
// case and fails, leaving out without a colour.
int32_t M3G_Material_getColor(M3GHandle h, int32_t target, int32_t* out) {
  return run([&] {
    Material* m = as<Material>(h);
    outp(out);
    switch (target) {
      case MAT_AMBIENT: *out = m->ambient; break;
      case MAT_DIFFUSE: *out = m->diffuse; break;
      case MAT_EMISSIVE: *out = m->emissive; break;
      case MAT_SPECULAR: *out = m->specular; break;
      default: fail(M3G_ERR_ARGUMENT);
    }
  });
}
// Writes one argb value to the named colours at once. With ambient and diffuse named and argb
// 0x80FF0000, ambient becomes 0x00FF0000 and diffuse 0x80FF0000.
int32_t M3G_Material_setColor(M3GHandle h, int32_t target, int32_t argb) {
  return run([&] {
    Material* m = as<Material>(h);
    // target is a bitwise OR of the colour names; it must name at least one and nothing else.
    int32_t all = MAT_AMBIENT | MAT_DIFFUSE | MAT_EMISSIVE | MAT_SPECULAR;
    // The second condition rejects bits outside the four names, so an invalid target changes none
    // of the colours.
    require(target != 0 && (target & ~all) == 0, M3G_ERR_ARGUMENT);
    // Alpha is kept for diffuse alone; the other three are stored with a zero top byte.
    int32_t rgb = argb & 0x00FFFFFF;
    if (target & MAT_AMBIENT) m->ambient = rgb;
    if (target & MAT_DIFFUSE) m->diffuse = argb;
    if (target & MAT_EMISSIVE) m->emissive = rgb;
    if (target & MAT_SPECULAR) m->specular = rgb;
  });
}

// Fog

int32_t M3G_Fog_create(M3GHandle* out) {
  return run([&] { handOut(new Fog(), outp(out)); });
}
int32_t M3G_Fog_getColor(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Fog>(h)->color; });
}
int32_t M3G_Fog_getMode(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Fog>(h)->mode; });
}
int32_t M3G_Fog_getDensity(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Fog>(h)->density; });
}
int32_t M3G_Fog_getNearDistance(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Fog>(h)->nearZ; });
}
int32_t M3G_Fog_getFarDistance(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Fog>(h)->farZ; });
}
// Drops the top byte, so 0xFF102030 is stored and later read back as 0x00102030.
int32_t M3G_Fog_setColor(M3GHandle h, int32_t value) {
  return run([&] { as<Fog>(h)->color = value & 0x00FFFFFF; });
}
int32_t M3G_Fog_setDensity(M3GHandle h, float value) {
  return run([&] {
    Fog* f = as<Fog>(h);
    // Zero is valid. The animation path reaches the same lower limit by raising negative values to
    // 0.
    require(value >= 0, M3G_ERR_ARGUMENT);
    f->density = value;
  });
}
// Switches the mode without touching density or distances, so the parameters of the other mode
// survive for a later switch back.
int32_t M3G_Fog_setMode(M3GHandle h, int32_t value) {
  return run([&] {
    Fog* f = as<Fog>(h);
    require(value == FOG_EXPONENTIAL || value == FOG_LINEAR, M3G_ERR_ARGUMENT);
    f->mode = value;
  });
}
// Stores the two distances as given, equal or reversed ones included, and does not switch the fog
// to linear mode; that takes a separate M3G_Fog_setMode call.
int32_t M3G_Fog_setLinear(M3GHandle h, float nearZ, float farZ) {
  return run([&] {
    Fog* f = as<Fog>(h);
    f->nearZ = nearZ;
    f->farZ = farZ;
  });
}

// Texture2D

int32_t M3G_Texture2D_create(M3GHandle image, M3GHandle* out) {
  return run([&] {
    outp(out);
    Image2D* img = as<Image2D>(image);
    // The image is checked before the texture is made, so a rejected image costs no allocation.
    Texture2D::checkImage(img);
    Owned<Texture2D> t(new Texture2D());
    t->image = img;
    handOut(t.take(), out);
  });
}
int32_t M3G_Texture2D_getImage(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Texture2D>(h)->image.get(), outp(out)); });
}
int32_t M3G_Texture2D_setImage(M3GHandle h, M3GHandle value) {
  return run([&] {
    Texture2D* t = as<Texture2D>(h);
    Image2D* img = as<Image2D>(value);
    // Checked ahead of the assignment, so the texture keeps its old image when the new one is
    // refused. Filters, wrapping and blending are not reset by a new image.
    Texture2D::checkImage(img);
    t->image = img;
  });
}
int32_t M3G_Texture2D_getBlending(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Texture2D>(h)->blending; });
}
int32_t M3G_Texture2D_getBlendColor(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Texture2D>(h)->blendColor; });
}
int32_t M3G_Texture2D_getImageFilter(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Texture2D>(h)->imageFilter; });
}
int32_t M3G_Texture2D_getLevelFilter(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Texture2D>(h)->levelFilter; });
}
int32_t M3G_Texture2D_getWrappingS(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Texture2D>(h)->wrapS; });
}
int32_t M3G_Texture2D_getWrappingT(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Texture2D>(h)->wrapT; });
}
int32_t M3G_Texture2D_setBlending(M3GHandle h, int32_t value) {
  return run([&] {
    Texture2D* t = as<Texture2D>(h);
    // Another range test over constants that must be consecutive, from TEX_FUNC_ADD to
    // TEX_FUNC_REPLACE.
    require(value >= TEX_FUNC_ADD && value <= TEX_FUNC_REPLACE, M3G_ERR_ARGUMENT);
    t->blending = value;
  });
}
int32_t M3G_Texture2D_setBlendColor(M3GHandle h, int32_t value) {
  // The blend colour has no alpha; its top byte is cleared as for fog.
  return run([&] { as<Texture2D>(h)->blendColor = value & 0x00FFFFFF; });
}
int32_t M3G_Texture2D_setWrapping(M3GHandle h, int32_t s, int32_t t) {
  return run([&] {
    Texture2D* tex = as<Texture2D>(h);
    auto ok = [](int32_t v) { return v == TEX_WRAP_CLAMP || v == TEX_WRAP_REPEAT; };
    // Both directions are tested before either is stored, so a bad t does not leave a new s
    // behind.
    require(ok(s) && ok(t), M3G_ERR_ARGUMENT);
    tex->wrapS = s;
    tex->wrapT = t;
  });
}
// Here image is a filter choice and not a handle. The base level choice is valid for the level
// filter only; the image filter must be linear or nearest.
int32_t M3G_Texture2D_setFiltering(M3GHandle h, int32_t level, int32_t image) {
  return run([&] {
    Texture2D* t = as<Texture2D>(h);
    require(level >= TEX_FILTER_BASE_LEVEL && level <= TEX_FILTER_NEAREST, M3G_ERR_ARGUMENT);
    require(image == TEX_FILTER_LINEAR || image == TEX_FILTER_NEAREST, M3G_ERR_ARGUMENT);
    t->levelFilter = level;
    t->imageFilter = image;
  });
}

// Background

int32_t M3G_Background_create(M3GHandle* out) {
  return run([&] { handOut(new Background(), outp(out)); });
}
int32_t M3G_Background_getColor(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->color; });
}
int32_t M3G_Background_getImageModeX(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->modeX; });
}
int32_t M3G_Background_getImageModeY(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->modeY; });
}
int32_t M3G_Background_getCropX(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->cropX; });
}
int32_t M3G_Background_getCropY(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->cropY; });
}
int32_t M3G_Background_getCropWidth(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->cropW; });
}
int32_t M3G_Background_getCropHeight(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->cropH; });
}
int32_t M3G_Background_getImage(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Background>(h)->image.get(), outp(out)); });
}
int32_t M3G_Background_isColorClearEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->colorClear; });
}
int32_t M3G_Background_isDepthClearEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Background>(h)->depthClear; });
}
int32_t M3G_Background_setColor(M3GHandle h, int32_t value) {
  // Keeps the full 32 bits, unlike the fog and blend colours, because the top byte is the
  // background's alpha and can be animated by itself.
  return run([&] { as<Background>(h)->color = value; });
}
int32_t M3G_Background_setColorClearEnable(M3GHandle h, int32_t value) {
  return run([&] { as<Background>(h)->colorClear = value != 0; });
}
int32_t M3G_Background_setDepthClearEnable(M3GHandle h, int32_t value) {
  return run([&] { as<Background>(h)->depthClear = value != 0; });
}
// A null handle removes the image and sets the crop to zero size. A new image brings its full size
// as the crop, so a custom crop has to be set after this call.
int32_t M3G_Background_setImage(M3GHandle h, M3GHandle value) {
  return run([&] {
    Background* b = as<Background>(h);
    Image2D* img = asOrNull<Image2D>(value);
    // Only the RGB and RGBA formats are accepted. There is no power of two rule here, in contrast
    // to textures.
    if (img) require(img->format == IMG_RGB || img->format == IMG_RGBA, M3G_ERR_ARGUMENT);
    b->image = img;
    b->cropX = b->cropY = 0;
    b->cropW = img ? img->width : 0;
    b->cropH = img ? img->height : 0;
  });
}
int32_t M3G_Background_setImageMode(M3GHandle h, int32_t modeX, int32_t modeY) {
  return run([&] {
    Background* b = as<Background>(h);
    auto ok = [](int32_t v) { return v == BG_BORDER || v == BG_REPEAT; };
    // The two directions may use different modes, but one invalid mode rejects the whole call.
    require(ok(modeX) && ok(modeY), M3G_ERR_ARGUMENT);
    b->modeX = modeX;
    b->modeY = modeY;
  });
}
int32_t M3G_Background_setCrop(M3GHandle h, int32_t x, int32_t y, int32_t width, int32_t height) {
  return run([&] {
    Background* b = as<Background>(h);
    // A zero size is allowed. The position is not checked, so the rectangle may start at a
    // negative coordinate or reach beyond the image.
    require(width >= 0 && height >= 0, M3G_ERR_ARGUMENT);
    b->cropX = x;
    b->cropY = y;
    b->cropW = width;
    b->cropH = height;
  });
}

// Sprite3D

int32_t M3G_Sprite3D_create(int32_t scaled, M3GHandle image, M3GHandle appearance,
                            M3GHandle* out) {
  return run([&] {
    outp(out);
    Image2D* img = as<Image2D>(image);
    // Both handles are resolved before the sprite is created. The appearance may be null, the
    // image may not.
    Appearance* ap = asOrNull<Appearance>(appearance);
    Owned<Sprite3D> s(new Sprite3D());
    s->scaled = scaled != 0;
    // Goes through setImage so that the new sprite starts with a crop covering the whole image.
    s->setImage(img);
    s->appearance = ap;
    handOut(s.take(), out);
  });
}
int32_t M3G_Sprite3D_getAppearance(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Sprite3D>(h)->appearance.get(), outp(out)); });
}
int32_t M3G_Sprite3D_getImage(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Sprite3D>(h)->image.get(), outp(out)); });
}
int32_t M3G_Sprite3D_getCropX(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Sprite3D>(h)->cropX; });
}
int32_t M3G_Sprite3D_getCropY(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Sprite3D>(h)->cropY; });
}
int32_t M3G_Sprite3D_getCropWidth(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Sprite3D>(h)->cropW; });
}
int32_t M3G_Sprite3D_getCropHeight(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Sprite3D>(h)->cropH; });
}
int32_t M3G_Sprite3D_isScaled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Sprite3D>(h)->scaled ? 1 : 0; });
}
int32_t M3G_Sprite3D_setAppearance(M3GHandle h, M3GHandle value) {
  return run([&] {
    Sprite3D* s = as<Sprite3D>(h);
    // A null handle takes the appearance away; image and crop are unaffected.
    s->appearance = asOrNull<Appearance>(value);
  });
}
int32_t M3G_Sprite3D_setImage(M3GHandle h, M3GHandle value) {
  return run([&] {
    Sprite3D* s = as<Sprite3D>(h);
    // Resets the crop to the new image, so a custom crop must be set again afterwards.
    s->setImage(as<Image2D>(value));
  });
}
// Negative sizes down to -kMaxDimension are accepted, unlike for a background. A size outside the
// limits is refused here, while the animation path clamps it to the same limits. The position is
// stored unchecked.
int32_t M3G_Sprite3D_setCrop(M3GHandle h, int32_t x, int32_t y, int32_t width, int32_t height) {
  return run([&] {
    Sprite3D* s = as<Sprite3D>(h);
    require(width >= -kMaxDimension && width <= kMaxDimension && height >= -kMaxDimension &&
                height <= kMaxDimension,
            M3G_ERR_ARGUMENT);
    s->cropX = x;
    s->cropY = y;
    s->cropW = width;
    s->cropH = height;
  });
}

}  // extern "C"
