// The engine's object classes, one per JSR-184 class, with the state the operations read and
// write, their constants and the scene-graph rules shared by the operation families.
#ifndef ZELK_M3G_OBJECTS_H
#define ZELK_M3G_OBJECTS_H

#include "m3g_core.h"
#include "m3g_math.h"

namespace m3g {

// Constants of the JSR-184 API.
enum : int32_t {
  BG_BORDER = 32, BG_REPEAT = 33,
  CAM_GENERIC = 48, CAM_PARALLEL = 49, CAM_PERSPECTIVE = 50,
  CM_ALPHA = 64, CM_ALPHA_ADD = 65, CM_MODULATE = 66, CM_MODULATE_X2 = 67, CM_REPLACE = 68,
  FOG_EXPONENTIAL = 80, FOG_LINEAR = 81,
  IMG_ALPHA = 96, IMG_LUMINANCE = 97, IMG_LUMINANCE_ALPHA = 98, IMG_RGB = 99, IMG_RGBA = 100,
  LIGHT_AMBIENT = 128, LIGHT_DIRECTIONAL = 129, LIGHT_OMNI = 130, LIGHT_SPOT = 131,
  NODE_NONE = 144, NODE_ORIGIN = 145, NODE_X_AXIS = 146, NODE_Y_AXIS = 147, NODE_Z_AXIS = 148,
  PM_CULL_BACK = 160, PM_CULL_FRONT = 161, PM_CULL_NONE = 162, PM_SHADE_FLAT = 164,
  PM_SHADE_SMOOTH = 165, PM_WINDING_CCW = 168, PM_WINDING_CW = 169,
  KF_LINEAR = 176, KF_SLERP = 177, KF_SPLINE = 178, KF_SQUAD = 179, KF_STEP = 180,
  KF_CONSTANT = 192, KF_LOOP = 193,
  TEX_FILTER_BASE_LEVEL = 208, TEX_FILTER_LINEAR = 209, TEX_FILTER_NEAREST = 210,
  TEX_FUNC_ADD = 224, TEX_FUNC_BLEND = 225, TEX_FUNC_DECAL = 226, TEX_FUNC_MODULATE = 227,
  TEX_FUNC_REPLACE = 228, TEX_WRAP_CLAMP = 240, TEX_WRAP_REPEAT = 241,
  MAT_AMBIENT = 1024, MAT_DIFFUSE = 2048, MAT_EMISSIVE = 4096, MAT_SPECULAR = 8192,
};

// Animation target properties.
enum : int32_t {
  P_ALPHA = 256, P_AMBIENT_COLOR, P_COLOR, P_CROP, P_DENSITY, P_DIFFUSE_COLOR, P_EMISSIVE_COLOR,
  P_FAR_DISTANCE, P_FIELD_OF_VIEW, P_INTENSITY, P_MORPH_WEIGHTS, P_NEAR_DISTANCE, P_ORIENTATION,
  P_PICKABILITY, P_SCALE, P_SHININESS, P_SPECULAR_COLOR, P_SPOT_ANGLE, P_SPOT_EXPONENT,
  P_TRANSLATION, P_VISIBILITY
};

/// The largest viewport, texture and sprite dimension the engine reports.
constexpr int32_t kMaxDimension = 1024;

class TransformObj : public Object {
 public:
  TransformObj() : Object(M3G_CLASS_TRANSFORM), mat(Mat4::identity()) {}
  Object* duplicate() const override;
  Mat4 mat;
};

class Transformable : public Object {
 public:
  explicit Transformable(int32_t id);
  /// T R S M: the composite of the components and the general matrix. Kept from the last
  /// call while the components and the matrix stay what they were then (compared whole on
  /// every call, so a change through any path is seen).
  const Mat4& composite() const;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  float translation[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  Quat orientation{0, 0, 0, 1};
  Mat4 matrix;
  /// Copies the transform components and the general matrix into c, nothing else.
  void copyTransformFieldsInto(Transformable* c) const;

 protected:
  void copyTransformableInto(Transformable* c) const;

 private:
  /// The fields the composite was last made of, in the order they are compared.
  struct CompositeKey {
    float translation[3], scale[3];
    Quat orientation;
    Mat4 matrix;
  };
  mutable CompositeKey compositeKey_{};
  mutable Mat4 composite_{};
  mutable bool compositeKnown_ = false;
};

class Node : public Transformable {
 public:
  explicit Node(int32_t id) : Transformable(id) {}
  ~Node() override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  /// The product of the composite transforms from this node up to (not including) ancestor;
  /// with ancestor null, up to the root.
  Mat4 toAncestor(const Node* ancestor) const;
  const Node* root() const;
  /// Whether rendering (or picking) is enabled here and in every ancestor.
  bool pickableChain() const;
  float effectiveAlpha() const;

  /// Records that a subtree of the given height now hangs below this node; refuses a
  /// hierarchy deeper than kMaxDepth (error 15) before anything changes.
  void growHeight(int32_t childHeight);
  Node* parent = nullptr;  // not counted: the parent counts its children
  int32_t height = 0;      // an upper bound of the levels below this node
  bool renderingEnabled = true;
  bool pickingEnabled = true;
  float alphaFactor = 1.0f;
  int32_t scope = -1;
  int32_t zTarget = NODE_NONE, yTarget = NODE_NONE;
  Weak zRef, yRef;  // not counted: an alignment target may be an ancestor
  /// Copies the transform and the node's own state (flags, alpha, scope, alignment) into c,
  /// without the base object's state and without the place in the scene graph.
  void copyNodeFieldsInto(Node* c) const;

 protected:
  void copyNodeInto(Node* c) const;
};

class Group : public Node {
 public:
  Group() : Node(M3G_CLASS_GROUP) {}
  explicit Group(int32_t id) : Node(id) {}
  ~Group() override;
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  /// Adds a child: refuses itself, an ancestor, a World and a node that has a parent.
  void addChild(Node* child);
  void removeChild(Node* child);
  Vec<Ref<Node>> children;

 protected:
  void copyChildrenInto(Group* c) const;
};

class Camera;
class Background;

class World : public Group {
 public:
  World() : Group(M3G_CLASS_WORLD) {}
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  Ref<Camera> activeCamera;
  Ref<Background> background;
};

class Camera : public Node {
 public:
  Camera() : Node(M3G_CLASS_CAMERA), generic(Mat4::identity()) {}
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  /// The projection matrix of the current parameters.
  Mat4 projection() const;
  int32_t type = CAM_GENERIC;
  float fovy = 0, aspect = 0, nearZ = 0, farZ = 0;
  Mat4 generic;
};

class Light : public Node {
 public:
  Light() : Node(M3G_CLASS_LIGHT) {}
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  int32_t mode = LIGHT_DIRECTIONAL;
  int32_t color = 0x00FFFFFF;
  float intensity = 1, spotAngle = 45, spotExponent = 0;
  float attenuation[3] = {1, 0, 0};
};

class Image2D : public Object {
 public:
  Image2D(int32_t format, int32_t w, int32_t h, bool mutableImage);
  Object* duplicate() const override;
  bool hasColor() const { return format != IMG_ALPHA; }
  bool hasAlpha() const {
    return format == IMG_ALPHA || format == IMG_LUMINANCE_ALPHA || format == IMG_RGBA;
  }
  /// Stores pixels of the format's byte layout into the planes at (x, y, w, h).
  void store(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, const uint8_t* palette,
             int32_t paletteEntries);
  int32_t format, width, height;
  bool isMutable;
  Vec<uint16_t> color;  // RGB565, width * height, rows without padding
  Vec<uint8_t> alpha;   // width * height
};

/// Bytes per pixel of a format: 1, 2 (LUMINANCE_ALPHA), 3 (RGB), 4 (RGBA).
int32_t bytesPerPixel(int32_t format);
/// Checks a format and a size: error 15 for an unknown format or a side below 1, error 2 for
/// a side of 32768 or more.
void checkImageSize(int32_t format, int32_t w, int32_t h);

class VertexArray : public Object {
 public:
  VertexArray(int32_t n, int32_t comps, int32_t size);
  Object* duplicate() const override;
  /// Component c of vertex v as a number.
  float get(int32_t v, int32_t c) const {
    size_t i = static_cast<size_t>(v) * components + c;
    return componentSize == 1 ? static_cast<float>(bytes[i]) : static_cast<float>(shorts[i]);
  }
  int32_t vertices, components, componentSize;
  Vec<int8_t> bytes;
  Vec<int16_t> shorts;
};

class VertexBuffer : public Object {
 public:
  VertexBuffer() : Object(M3G_CLASS_VERTEXBUFFER) {}
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  /// The vertex count every array must match (0 when there is no array).
  int32_t vertexCount() const;
  /// Refuses an array whose vertex count differs from the others' (except the one replaced).
  void checkCount(const VertexArray* a, const VertexArray* replaced) const;
  Ref<VertexArray> positions, normals, colors;
  float posScale = 1, posBias[3] = {0, 0, 0};
  static constexpr int kTexUnits = 2;
  Ref<VertexArray> texCoords[kTexUnits];
  float texScale[kTexUnits] = {1, 1};
  float texBias[kTexUnits][3] = {{0, 0, 0}, {0, 0, 0}};
  int32_t defaultColor = static_cast<int32_t>(0xFFFFFFFF);
};

class IndexBuffer : public Object {
 public:
  IndexBuffer() : Object(M3G_CLASS_TRIANGLESTRIPARRAY) {}
  Object* duplicate() const override;
  /// Appends the triangles (three vertex indices each) of the strips.
  void triangles(Vec<int32_t>& out) const;
  Vec<int32_t> indices;  // every strip's indices, one after another
  Vec<int32_t> stripLengths;
};

class Material;
class Fog;
class CompositingMode;
class PolygonMode;
class Texture2D;

class Appearance : public Object {
 public:
  Appearance() : Object(M3G_CLASS_APPEARANCE) {}
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  int32_t layer = 0;
  Ref<CompositingMode> compositing;
  Ref<Fog> fog;
  Ref<PolygonMode> polygon;
  Ref<Material> material;
  static constexpr int kTexUnits = 2;
  Ref<Texture2D> textures[kTexUnits];
};

class CompositingMode : public Object {
 public:
  CompositingMode() : Object(M3G_CLASS_COMPOSITINGMODE) {}
  Object* duplicate() const override;
  int32_t blending = CM_REPLACE;
  float alphaThreshold = 0, offsetFactor = 0, offsetUnits = 0;
  bool depthTest = true, depthWrite = true, colorWrite = true, alphaWrite = true;
};

class PolygonMode : public Object {
 public:
  PolygonMode() : Object(M3G_CLASS_POLYGONMODE) {}
  Object* duplicate() const override;
  int32_t culling = PM_CULL_BACK, shading = PM_SHADE_SMOOTH, winding = PM_WINDING_CCW;
  bool twoSided = false, localCamera = false, perspective = false;
};

class Material : public Object {
 public:
  Material() : Object(M3G_CLASS_MATERIAL) {}
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  int32_t ambient = 0x00333333, diffuse = static_cast<int32_t>(0xFFCCCCCC), emissive = 0,
          specular = 0;
  float shininess = 0;
  bool vertexColorTracking = false;
};

class Fog : public Object {
 public:
  Fog() : Object(M3G_CLASS_FOG) {}
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  int32_t mode = FOG_LINEAR, color = 0;
  float density = 1, nearZ = 0, farZ = 1;
};

class Texture2D : public Transformable {
 public:
  Texture2D() : Transformable(M3G_CLASS_TEXTURE2D) {}
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  /// Refuses an image that is not a power of two on each side up to the largest dimension.
  static void checkImage(const Image2D* img);
  Ref<Image2D> image;
  int32_t blending = TEX_FUNC_MODULATE, blendColor = 0;
  int32_t wrapS = TEX_WRAP_REPEAT, wrapT = TEX_WRAP_REPEAT;
  int32_t levelFilter = TEX_FILTER_BASE_LEVEL, imageFilter = TEX_FILTER_NEAREST;
};

class Background : public Object {
 public:
  Background() : Object(M3G_CLASS_BACKGROUND) {}
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  int32_t color = 0;
  Ref<Image2D> image;
  int32_t modeX = BG_BORDER, modeY = BG_BORDER;
  int32_t cropX = 0, cropY = 0, cropW = 0, cropH = 0;
  bool colorClear = true, depthClear = true;
};

class Mesh : public Node {
 public:
  Mesh() : Node(M3G_CLASS_MESH) {}
  explicit Mesh(int32_t id) : Node(id) {}
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  /// Sets the vertex buffer and submeshes, checking them as the constructors must.
  void init(VertexBuffer* vb, const Vec<IndexBuffer*>& ibs, const Vec<Appearance*>& aps);
  Ref<VertexBuffer> vertexBuffer;
  Vec<Ref<IndexBuffer>> indexBuffers;
  Vec<Ref<Appearance>> appearances;

 protected:
  void copyMeshInto(Mesh* c) const;
};

class MorphingMesh : public Mesh {
 public:
  MorphingMesh() : Mesh(M3G_CLASS_MORPHINGMESH) {}
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  Vec<Ref<VertexBuffer>> targets;
  Vec<float> weights;
};

class SkinnedMesh : public Mesh {
 public:
  SkinnedMesh() : Mesh(M3G_CLASS_SKINNEDMESH) {}
  ~SkinnedMesh() override;
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  void setSkeleton(Group* g);
  Ref<Group> skeleton;
  struct Bone {
    Ref<Node> node;
    int32_t weight, first, count;
    Mat4 restInverse;  // the bone's at-rest transform from the skeleton, inverted
  };
  Vec<Bone> bones;
};

class Sprite3D : public Node {
 public:
  Sprite3D() : Node(M3G_CLASS_SPRITE3D) {}
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  bool animatable(int32_t property) const override;
  void applyAnimation(int32_t property, const float* v, int n) override;
  void setImage(Image2D* img);
  bool scaled = false;
  Ref<Image2D> image;
  Ref<Appearance> appearance;
  int32_t cropX = 0, cropY = 0, cropW = 0, cropH = 0;
};

class KeyframeSequence : public Object {
 public:
  KeyframeSequence(int32_t n, int32_t comps, int32_t interp);
  Object* duplicate() const override;
  /// The value at sequence time t over the valid range (components written to out).
  void sample(float t, float* out) const;
  /// How much sequence time, from t in the direction of speed's sign, the sampled value
  /// surely stays what it is at t (infinity when it never changes; 0 when it may change at
  /// once); *inclusive tells whether the value still holds at the end of that span.
  float constantFor(float t, float speed, bool* inclusive) const;
  int32_t keyframes, components, interpolation;
  int32_t repeatMode = KF_CONSTANT, duration = 0, first = 0, last;
  Vec<int32_t> times;
  Vec<float> values;  // keyframes * components
};

class AnimationController : public Object {
 public:
  AnimationController() : Object(M3G_CLASS_ANIMATIONCONTROLLER) {}
  Object* duplicate() const override;
  bool active(int32_t worldTime) const {
    return start == end || (worldTime >= start && worldTime < end);
  }
  float position(int32_t worldTime) const {
    return refSeqTime + speed * static_cast<float>(static_cast<int64_t>(worldTime) - refWorldTime);
  }
  float speed = 1, weight = 1, refSeqTime = 0;
  int32_t start = 0, end = 0, refWorldTime = 0;
};

class AnimationTrack : public Object {
 public:
  AnimationTrack(KeyframeSequence* seq, int32_t property);
  void references(Vec<Object*>& out) const override;
  Object* duplicate() const override;
  Ref<KeyframeSequence> sequence;
  Ref<AnimationController> controller;
  int32_t property;
};

/// The number of components a property's keyframes must have (0 when any count is allowed).
int32_t propertyComponents(int32_t property);

class RayIntersection : public Object {
 public:
  RayIntersection() : Object(M3G_CLASS_RAYINTERSECTION) {}
  void references(Vec<Object*>& out) const override;
  Ref<Node> intersected;
  float distance = 0, normal[3] = {0, 0, 1}, ray[6] = {0, 0, 0, 0, 0, 1};
  int32_t submesh = 0;
  float s[2] = {0, 0}, t[2] = {0, 0};
};

class Graphics3D : public Object {
 public:
  Graphics3D() : Object(M3G_CLASS_GRAPHICS3D) {}
  void references(Vec<Object*>& out) const override;
  Ref<Image2D> targetImage;
  uint16_t* pixels = nullptr;
  bool surfaceBound = false;
  int32_t surfW = 0, surfH = 0, stride = 0, clip[4] = {0, 0, 0, 0};
  bool depthBuffer = true;
  int32_t hints = 0;
  int32_t viewport[4] = {0, 0, 0, 0};
  float depthNear = 0, depthFar = 1;
  Ref<Camera> camera;
  Mat4 cameraTransform = Mat4::identity();
  struct LightEntry {
    Ref<Light> light;
    Mat4 transform;
  };
  Vec<LightEntry> lights;
};

/// Converts JSR-184 0x00RRGGBB / 0xAARRGGBB colour components (0..1) to a colour word.
int32_t colorFromFloats(const float* rgba, int n, int32_t keepAlphaFrom);

/// Whether every chunk header of PNG data (signature included in length) claims no more bytes
/// than follow it, a header cut short by the end included; checked before libpng allocates.
bool pngChunkLengthsFit(int32_t length, const uint8_t* data);

}  // namespace m3g

#endif  // ZELK_M3G_OBJECTS_H
