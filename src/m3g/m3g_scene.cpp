// Transform, Transformable, Node, Group, World, Camera and Light: their state rules and
// operations (composite transforms, getTransformTo, single parents without cycles, alignment).
#include <cassert>
#include <cmath>
#include <cstring>

#include "m3g_objects.h"

namespace m3g {

// Holds the scene graph's state and exposes it through C entry points. An entry point resolves its
// handles and checks its arguments inside run, then changes fields directly or calls a member
// function. Nodes form trees through a raw parent pointer upwards and counted references
// downwards, which addChild and removeChild keep in step. Matrices treat points as columns, so in
// a product the rightmost factor acts first. World matrices, picking, alpha and alignment are
// worked out by walking parent links when asked for, and just the local composite is cached.
Object* TransformObj::duplicate() const {
  auto* c = new TransformObj();
  c->mat = mat;
  return c;
}

Transformable::Transformable(int32_t id) : Object(id), matrix(Mat4::identity()) {}

// Builds translation * rotation * scale * matrix, so a point goes through the general matrix first
// and the translation last. The setters write the fields directly and set no dirty flag; instead
// the inputs are compared with the copy saved at the last build. A new field that affects the
// result must therefore also go into CompositeKey, or a stale matrix would be returned.
const Mat4& Transformable::composite() const {
  CompositeKey now;
  std::memcpy(now.translation, translation, sizeof translation);
  std::memcpy(now.scale, scale, sizeof scale);
  now.orientation = orientation;
  now.matrix = matrix;
  // The comparison is bitwise, so 0.0 and -0.0 count as different; that costs a rebuild but cannot
  // give a wrong hit.
  if (compositeKnown_ && std::memcmp(&now, &compositeKey_, sizeof now) == 0) return composite_;
  Mat4 r = m3g::translation(translation[0], translation[1], translation[2]);
  r = mul(r, rotation(orientation));
  r = mul(r, m3g::scaling(scale[0], scale[1], scale[2]));
  composite_ = mul(r, matrix);
  compositeKey_ = now;
  compositeKnown_ = true;
  return composite_;
}

bool Transformable::animatable(int32_t p) const {
  return p == P_ORIENTATION || p == P_SCALE || p == P_TRANSLATION;
}

// Translation needs three components and orientation four; with fewer, the value is ignored and
// the old one stays.
void Transformable::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_TRANSLATION && n >= 3) {
    for (int i = 0; i < 3; i++) translation[i] = v[i];
  } else if (p == P_SCALE) {
    // A track with fewer than three components scales uniformly from its first: {2} gives (2, 2,
    // 2).
    for (int i = 0; i < 3; i++) scale[i] = n >= 3 ? v[i] : v[0];
  } else if (p == P_ORIENTATION && n >= 4) {
    // Interpolated or blended quaternions need not have unit length, so the length is restored
    // before the value is stored.
    orientation = quatNormalize(Quat{v[0], v[1], v[2], v[3]});
  }
}

void Transformable::copyTransformableInto(Transformable* c) const {
  copyBaseInto(c);
  copyTransformFieldsInto(c);
}

// The cached composite is not copied. The target compares its own key on the next composite() call
// and rebuilds if the new fields differ.
void Transformable::copyTransformFieldsInto(Transformable* c) const {
  std::memcpy(c->translation, translation, sizeof translation);
  std::memcpy(c->scale, scale, sizeof scale);
  c->orientation = orientation;
  c->matrix = matrix;
}

Node::~Node() = default;

bool Node::animatable(int32_t p) const {
  return Transformable::animatable(p) || p == P_ALPHA || p == P_PICKABILITY ||
         p == P_VISIBILITY;
}

void Node::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_ALPHA) {
    // Animated values are clamped, whereas M3G_Node_setAlphaFactor refuses them: 1.3 is stored as
    // 1. A NaN becomes 0, because fmax returns its other argument.
    alphaFactor = std::fmin(1.0f, std::fmax(0.0f, v[0]));
  } else if (p == P_PICKABILITY) {
    // Booleans arrive as floats, and 0.5 is the switching point: 0.49 turns picking off, 0.5 turns
    // it on.
    pickingEnabled = v[0] >= 0.5f;
  } else if (p == P_VISIBILITY) {
    renderingEnabled = v[0] >= 0.5f;
  } else {
    Transformable::applyAnimation(p, v, n);
  }
}

// Maps this node's coordinates to those of the ancestor. This node's composite is included and the
// ancestor's is not; with null the walk runs through the root and includes it too. An ancestor
// that is not on the parent chain has the same effect as null.
Mat4 Node::toAncestor(const Node* ancestor) const {
  // Multiplied from the top down, as the renderer's scene walk multiplies: a chain shared by
  // several nodes (a skeleton's bones) then gives each of them the same bits.
  const Node* chain[kMaxDepth + 1];
  int n = 0;
  // Collects from the node upwards, so the topmost node ends up last. For C under B under A and a
  // null ancestor the chain is {C, B, A}, and the product below starts at index 2: A * B * C.
  for (const Node* p = this; p && p != ancestor; p = p->parent) {
    assert(n <= kMaxDepth && "a hierarchy deeper than kMaxDepth");
    chain[n++] = p;
  }
  // The node is its own ancestor here, so there is nothing to apply.
  if (n == 0) return Mat4::identity();
  Mat4 r = chain[n - 1]->composite();
  for (int i = n - 2; i >= 0; i--) r = mul(r, chain[i]->composite());
  return r;
}

// A node without a parent is its own root. Two nodes are in the same tree exactly when their roots
// are the same pointer, which is how alignment and getTransformTo test it.
const Node* Node::root() const {
  const Node* n = this;
  while (n->parent) n = n->parent;
  return n;
}

// One ancestor with picking disabled switches off its whole subtree, whatever the flags below it
// say.
bool Node::pickableChain() const {
  for (const Node* n = this; n; n = n->parent) {
    if (!n->pickingEnabled) return false;
  }
  return true;
}

// Factors multiply along the chain, this node's included: 0.5 on the node and 0.5 on its parent
// give 0.25.
float Node::effectiveAlpha() const {
  float a = 1;
  for (const Node* n = this; n; n = n->parent) a *= n->alphaFactor;
  return a;
}

void Node::copyNodeInto(Node* c) const {
  copyBaseInto(c);
  copyNodeFieldsInto(c);
}

// Parent and height are left out on purpose of the copied state: the copy starts detached, which
// addChild demands of a new child.
void Node::copyNodeFieldsInto(Node* c) const {
  copyTransformFieldsInto(c);
  c->renderingEnabled = renderingEnabled;
  c->pickingEnabled = pickingEnabled;
  c->alphaFactor = alphaFactor;
  c->scope = scope;
  c->zTarget = zTarget;
  c->yTarget = yTarget;
  c->zRef = zRef;
  c->yRef = yRef;
}

// Checks the depth limit for a new child, then raises the stored heights. The check comes before
// the first write, so a refusal changes nothing. This limit is what keeps the fixed array in
// toAncestor large enough.
void Node::growHeight(int32_t childHeight) {
  int32_t depth = 0;
  for (const Node* a = this; a; a = a->parent) depth++;
  // depth counts this node and its ancestors, and childHeight + 1 the levels of the new subtree. A
  // childless node of height 0 added to a root gives 1 + 0 + 1 = 2.
  require(depth + childHeight + 1 <= kMaxDepth, M3G_ERR_ARGUMENT);
  int32_t h = childHeight + 1;
  // Stops at the first ancestor that is already tall enough, since the nodes above it are taller
  // still. removeChild does not lower heights, so a height is an upper bound on the real one.
  for (Node* a = this; a && a->height < h; a = a->parent, h++) a->height = h;
}

// The parent link is a raw pointer. A child that is still referenced elsewhere outlives the group,
// and without this reset it would point to freed memory.
Group::~Group() {
  if (tearingDown()) return;
  for (auto& c : children) c->parent = nullptr;
}

void Group::references(Vec<Object*>& out) const {
  Node::references(out);
  for (const auto& c : children) out.push_back(c.get());
}

// The child must have no parent, so moving a node means removing it first. A World is refused as a
// child, which leaves it usable as a root alone.
void Group::addChild(Node* child) {
  require(child != nullptr, M3G_ERR_NULL);
  require(child != this && child->classId() != M3G_CLASS_WORLD && child->parent == nullptr,
          M3G_ERR_ARGUMENT);
  // Adding an ancestor below itself would close a loop, and the parent walks in this code would
  // then not end.
  for (const Node* a = parent; a; a = a->parent) require(a != child, M3G_ERR_ARGUMENT);
  // Must run before the two links are made, because it can still refuse the child.
  growHeight(child->height);
  children.push_back(Ref<Node>(child));
  child->parent = this;
}

// Null, or a node that is not a child of this group, is ignored without an error.
void Group::removeChild(Node* child) {
  if (!child) return;
  for (size_t i = 0; i < children.size(); i++) {
    if (children[i].get() == child) {
      // Holds a reference across the erase; the vector's may be the last one, and the child must
      // still exist when its parent is cleared.
      Ref<Node> keep = children[i];
      children.erase(children.begin() + static_cast<ptrdiff_t>(i));
      child->parent = nullptr;
      return;
    }
  }
}

// Copies the subtree recursively, through each child's virtual duplicate. Going through addChild
// gives the copies their own parent links and heights, and dup holds the new child until the group
// has its own reference.
void Group::copyChildrenInto(Group* c) const {
  copyNodeInto(c);
  for (const auto& ch : children) {
    Ref<Node> dup(static_cast<Node*>(ch->duplicate()));
    c->addChild(dup.get());
  }
}

Object* Group::duplicate() const {
  Owned<Group> c(new Group());
  copyChildrenInto(c.get());
  return c.take();
}

// The camera and background may be unset, and a null is not put on the list.
void World::references(Vec<Object*>& out) const {
  Group::references(out);
  if (activeCamera) out.push_back(activeCamera.get());
  if (background) out.push_back(background.get());
}

Object* World::duplicate() const {
  Owned<World> c(new World());
  copyChildrenInto(c.get());
  c->activeCamera = activeCamera;
  c->background = background;
  return c.take();
}

Object* Camera::duplicate() const {
  Owned<Camera> c(new Camera());
  copyNodeInto(c.get());
  c->type = type;
  c->fovy = fovy;
  c->aspect = aspect;
  c->nearZ = nearZ;
  c->farZ = farZ;
  c->generic = generic;
  return c.take();
}

bool Camera::animatable(int32_t p) const {
  return Node::animatable(p) || p == P_FAR_DISTANCE || p == P_NEAR_DISTANCE ||
         p == P_FIELD_OF_VIEW;
}

// The field of view shares its slot with the height of a parallel camera, so this property
// animates whichever of the two the current type uses.
void Camera::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_FAR_DISTANCE) {
    farZ = v[0];
  } else if (p == P_NEAR_DISTANCE) {
    nearZ = v[0];
  } else if (p == P_FIELD_OF_VIEW) {
    fovy = v[0];
  } else {
    Node::applyAnimation(p, v, n);
  }
}

// Maps the near plane to -1 and the far plane to +1 in depth, looking down negative z. A generic
// camera returns its stored matrix untouched.
Mat4 Camera::projection() const {
  if (type == CAM_GENERIC) return generic;
  Mat4 r{};
  float n = nearZ, f = farZ;
  if (type == CAM_PERSPECTIVE) {
    // fovy is the full vertical angle in degrees; dividing by 360 rather than 180 also halves it.
    // At 90 degrees h is tan(45) = 1.
    float h = std::tan(fovy * 3.14159265358979323846f / 360.0f);
    r.at(0, 0) = 1.0f / (aspect * h);
    r.at(1, 1) = 1.0f / h;
    r.at(2, 2) = -(n + f) / (f - n);
    // With near 1 and far 3 the two depth terms are -2 and -3. A point at z = -1 gives (2 - 3) / 1
    // = -1, and one at z = -3 gives (6 - 3) / 3 = 1.
    r.at(2, 3) = -2.0f * n * f / (f - n);
    r.at(3, 2) = -1.0f;
  } else {
    // For a parallel camera fovy is the view height in units, not an angle; height 2 and aspect
    // 1.5 give width 3.
    float h = fovy, w = aspect * fovy;
    r.at(0, 0) = 2.0f / w;
    r.at(1, 1) = 2.0f / h;
    r.at(2, 2) = -2.0f / (f - n);
    r.at(2, 3) = -(n + f) / (f - n);
    r.at(3, 3) = 1.0f;
  }
  return r;
}

Object* Light::duplicate() const {
  Owned<Light> c(new Light());
  copyNodeInto(c.get());
  c->mode = mode;
  c->color = color;
  c->intensity = intensity;
  c->spotAngle = spotAngle;
  c->spotExponent = spotExponent;
  std::memcpy(c->attenuation, attenuation, sizeof attenuation);
  return c.take();
}

bool Light::animatable(int32_t p) const {
  return Node::animatable(p) || p == P_COLOR || p == P_INTENSITY || p == P_SPOT_ANGLE ||
         p == P_SPOT_EXPONENT;
}

void Light::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_COLOR) {
    // At most three components are used and the alpha base is 0, so the top byte stays clear, as
    // it does after M3G_Light_setColor.
    color = colorFromFloats(v, n < 3 ? n : 3, 0);
  } else if (p == P_INTENSITY) {
    intensity = v[0];
  } else if (p == P_SPOT_ANGLE) {
    // Clamped to the range that M3G_Light_setSpotAngle accepts, so an overshooting curve does not
    // fail.
    spotAngle = std::fmin(90.0f, std::fmax(0.0f, v[0]));
  } else if (p == P_SPOT_EXPONENT) {
    spotExponent = std::fmin(128.0f, std::fmax(0.0f, v[0]));
  } else {
    Node::applyAnimation(p, v, n);
  }
}

// Packs floats as 0xAARRGGBB. With four components alpha comes from the fourth, otherwise from the
// top byte of keepAlphaFrom. Fewer than three components leave the colour bits at 0.
int32_t colorFromFloats(const float* c, int n, int32_t keepAlphaFrom) {
  auto byte = [](float v) {
    float x = std::fmin(1.0f, std::fmax(0.0f, v));
    // Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes 255.5, cut to
    // 255.
    return static_cast<uint32_t>(x * 255.0f + 0.5f);
  };
  uint32_t r = static_cast<uint32_t>(keepAlphaFrom) & 0xFF000000u;
  if (n >= 4) r = byte(c[3]) << 24;
  if (n >= 3) r |= byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
  return static_cast<int32_t>(r);
}

namespace {

/// The rotation part of an orthonormal basis (columns x, y, z) as a quaternion.
Quat quatFromBasis(const float* x, const float* y, const float* z) {
  // The trace equals 4w² - 1, so a positive one means w is large enough to divide by. Otherwise
  // the branch with the largest diagonal entry is taken, which keeps s away from zero. A half turn
  // about x has trace -1 and takes the second branch, with s = 4 and x = 1.
  float tr = x[0] + y[1] + z[2];
  Quat q;
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = Quat{(y[2] - z[1]) / s, (z[0] - x[2]) / s, (x[1] - y[0]) / s, 0.25f * s};
  } else if (x[0] > y[1] && x[0] > z[2]) {
    float s = std::sqrt(1.0f + x[0] - y[1] - z[2]) * 2;
    q = Quat{0.25f * s, (y[0] + x[1]) / s, (z[0] + x[2]) / s, (y[2] - z[1]) / s};
  } else if (y[1] > z[2]) {
    float s = std::sqrt(1.0f + y[1] - x[0] - z[2]) * 2;
    q = Quat{(y[0] + x[1]) / s, 0.25f * s, (z[1] + y[2]) / s, (z[0] - x[2]) / s};
  } else {
    float s = std::sqrt(1.0f + z[2] - x[0] - y[1]) * 2;
    q = Quat{(z[0] + x[2]) / s, (z[1] + y[2]) / s, 0.25f * s, (x[1] - y[0]) / s};
  }
  return quatNormalize(q);
}

// r is written while a and b are still being read, so it must not be the same array as either.
void cross(const float* a, const float* b, float* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

// Returns false and leaves v as it was when the length is practically zero. The negated test also
// catches NaN.
bool normalize3(float* v) {
  float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(l > 1e-12f)) return false;
  for (int i = 0; i < 3; i++) v[i] /= l;
  return true;
}

/// The direction an alignment target gives, in the coordinates of the node's own frame before
/// its orientation (translation applied): the reference's origin or axis.
bool alignDirection(const Node* node, const Node* ref, int32_t target, float* dir) {
  // Reference frame expressed in node-parent coordinates, then undo the node's translation.
  Mat4 refToRoot = ref->toAncestor(nullptr);
  // The node's own transform is left out, since its orientation is what is being computed. Going
  // through the root works for a reference anywhere in the same tree.
  Mat4 parentToRoot = node->parent ? node->parent->toAncestor(nullptr) : Mat4::identity();
  Mat4 inv;
  // A parent chain with a zero scale has no inverse, so the reference cannot be expressed in
  // parent coordinates.
  if (!invert(parentToRoot, &inv)) fail(M3G_ERR_ARITHMETIC);
  Mat4 m = mul(inv, refToRoot);
  if (target == NODE_ORIGIN) {
    // With the reference at (0, 0, 5) and the node at (0, 0, 2), both in parent coordinates, this
    // gives (0, 0, 3), normalized to (0, 0, 1). The axis case needs no subtraction, as a direction
    // has no position.
    for (int i = 0; i < 3; i++) dir[i] = m.at(i, 3) - node->translation[i];
  } else {
    int axis = target == NODE_X_AXIS ? 0 : target == NODE_Y_AXIS ? 1 : 2;
    for (int i = 0; i < 3; i++) dir[i] = m.at(i, axis);
  }
  // False when, for instance, the reference sits exactly at the node's position; the caller then
  // keeps the axis it had.
  return normalize3(dir);
}

/// Aligns one node: its Z axis to its Z target, then its Y axis as near its Y target as the
/// Z axis allows.
void alignNode(Node* n, Node* given) {
  if (n->zTarget == NODE_NONE && n->yTarget == NODE_NONE) return;
  // A reference stored on the node takes precedence over the one given to the align call. If
  // neither yields a node, or the node is in another tree, alignment stops with a state error.
  auto pick = [&](const Weak& w) -> Node* {
    Node* r = w.h ? dynamic_cast<Node*>(w.get()) : given;
    require(r != nullptr, M3G_ERR_STATE);
    require(r->root() == n->root(), M3G_ERR_STATE);
    return r;
  };
  float z[3] = {0, 0, 1}, y[3] = {0, 1, 0}, x[3];
  // Starting from the current axes lets an axis without a target, or with a degenerate one, keep
  // its present direction as input.
  Mat4 cur = rotation(n->orientation);
  for (int i = 0; i < 3; i++) {
    z[i] = cur.at(i, 2);
    y[i] = cur.at(i, 1);
  }
  if (n->zTarget != NODE_NONE) {
    float d[3];
    if (alignDirection(n, pick(n->zRef), n->zTarget, d)) std::memcpy(z, d, sizeof z);
  }
  if (n->yTarget != NODE_NONE) {
    float d[3];
    if (alignDirection(n, pick(n->yRef), n->yTarget, d)) std::memcpy(y, d, sizeof y);
  }
  // Y need not be perpendicular to Z yet. Taking X from both and then Y from Z and X leaves Z
  // exact and bends Y: Z = (0, 0, 1) with Y towards (0, 1, 1) gives X = (1, 0, 0) and Y = (0, 1,
  // 0).
  cross(y, z, x);
  if (!normalize3(x)) {
    // Y target parallel to Z: keep any perpendicular.
    float t[3] = {1, 0, 0};
    // The helper must not be nearly parallel to Z itself, so the y axis replaces the x axis when Z
    // lies close to x.
    if (std::fabs(z[0]) > 0.9f) t[0] = 0, t[1] = 1;
    cross(t, z, x);
    normalize3(x);
  }
  cross(z, x, y);
  n->orientation = quatFromBasis(x, y, z);
}

// Parents are aligned before their children, because a child's direction is computed from its
// parent's new orientation. The same given reference serves the whole subtree.
void alignTree(Node* n, Node* given) {
  alignNode(n, given);
  if (auto* g = dynamic_cast<Group*>(n)) {
    for (auto& c : g->children) alignTree(c.get(), given);
  }
}

// Relies on the target constants being consecutive, with NODE_NONE lowest and NODE_Z_AXIS highest.
bool validTarget(int32_t t) { return t >= NODE_NONE && t <= NODE_Z_AXIS; }

}  // namespace
}  // namespace m3g

using namespace m3g;

extern "C" {

// Transform

int32_t M3G_Transform_create(M3GHandle* out) {
  return run([&] {
    // The pointer is checked before the object is created, so a refused one leaves no object
    // behind.
    outp(out);
    handOut(new TransformObj(), out);
  });
}

int32_t M3G_Transform_createCopy(M3GHandle source, M3GHandle* out) {
  return run([&] {
    outp(out);
    TransformObj* src = as<TransformObj>(source);
    handOut(src->duplicate(), out);
  });
}

int32_t M3G_Transform_get(M3GHandle h, int32_t count, float* matrix) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    require(matrix != nullptr, M3G_ERR_NULL);
    require(count >= 16, M3G_ERR_ARGUMENT);
    std::memcpy(matrix, t->mat.m, sizeof t->mat.m);
  });
}

int32_t M3G_Transform_setMatrix(M3GHandle h, int32_t count, const float* matrix) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    require(matrix != nullptr, M3G_ERR_NULL);
    require(count >= 16, M3G_ERR_ARGUMENT);
    std::memcpy(t->mat.m, matrix, sizeof t->mat.m);
  });
}

int32_t M3G_Transform_set(M3GHandle h, M3GHandle value) {
  return run([&] { as<TransformObj>(h)->mat = as<TransformObj>(value)->mat; });
}

int32_t M3G_Transform_postMultiply(M3GHandle h, M3GHandle value) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    // Passing the same transform twice is fine and squares it, since mul builds its result in a
    // new matrix.
    t->mat = mul(t->mat, as<TransformObj>(value)->mat);
  });
}

int32_t M3G_Transform_setIdentity(M3GHandle h) {
  return run([&] { as<TransformObj>(h)->mat = Mat4::identity(); });
}

int32_t M3G_Transform_invert(M3GHandle h) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    Mat4 r;
    // Inverts into a local, so a singular matrix gives an error and the transform keeps its value.
    require(invert(t->mat, &r), M3G_ERR_ARITHMETIC);
    t->mat = r;
  });
}

int32_t M3G_Transform_transpose(M3GHandle h) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    t->mat = transpose(t->mat);
  });
}

int32_t M3G_Transform_postRotate(M3GHandle h, const float* a) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    require(a != nullptr, M3G_ERR_NULL);
    Mat4 r;
    require(rotation(a[0], a[1], a[2], a[3], &r), M3G_ERR_ARGUMENT);
    t->mat = mul(t->mat, r);
  });
}

int32_t M3G_Transform_postRotateQuat(M3GHandle h, const float* q) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    require(q != nullptr, M3G_ERR_NULL);
    // A zero quaternion has no direction and stands for no rotation, so it is refused.
    require(!isZero(q[0]) || !isZero(q[1]) || !isZero(q[2]) || !isZero(q[3]), M3G_ERR_ARGUMENT);
    t->mat = mul(t->mat, rotation(Quat{q[0], q[1], q[2], q[3]}));
  });
}

int32_t M3G_Transform_postScale(M3GHandle h, const float* v) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    require(v != nullptr, M3G_ERR_NULL);
    t->mat = mul(t->mat, scaling(v[0], v[1], v[2]));
  });
}

int32_t M3G_Transform_postTranslate(M3GHandle h, const float* v) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    require(v != nullptr, M3G_ERR_NULL);
    t->mat = mul(t->mat, translation(v[0], v[1], v[2]));
  });
}

// Writes four floats per vertex whatever the array's component count, so 10 vertices need a count
// of at least 40.
int32_t M3G_Transform_transformVertexArray(M3GHandle h, M3GHandle array, int32_t count,
                                           float* out, int32_t w) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    VertexArray* va = as<VertexArray>(array);
    require(out != nullptr, M3G_ERR_NULL);
    require(va->components >= 2, M3G_ERR_ARGUMENT);
    // 4LL makes the product 64 bits wide, so a large vertex count cannot wrap round and pass the
    // test.
    require(count >= 0 && static_cast<int64_t>(count) >= 4LL * va->vertices, M3G_ERR_ARGUMENT);
    for (int32_t v = 0; v < va->vertices; v++) {
      // Missing components are filled in: z is 0, and w is 1 for positions or 0 for directions,
      // which translation then does not move. A four-component array supplies its own w and the
      // argument has no effect.
      float p[4] = {va->get(v, 0), va->get(v, 1), 0, w ? 1.0f : 0.0f};
      if (va->components >= 3) p[2] = va->get(v, 2);
      if (va->components >= 4) p[3] = va->get(v, 3);
      transform4(t->mat, p);
      std::memcpy(out + 4 * v, p, sizeof p);
    }
  });
}

int32_t M3G_Transform_transformVectors(M3GHandle h, int32_t count, float* vectors) {
  return run([&] {
    TransformObj* t = as<TransformObj>(h);
    require(vectors != nullptr, M3G_ERR_NULL);
    require(count >= 0 && count % 4 == 0, M3G_ERR_ARGUMENT);
    // Works in place on groups of four floats; a count of 0 does nothing.
    for (int32_t i = 0; i < count; i += 4) transform4(t->mat, vectors + i);
  });
}

// Transformable

int32_t M3G_Transformable_getTranslation(M3GHandle h, float* out) {
  return run([&] { std::memcpy(outp(out), as<Transformable>(h)->translation, 3 * sizeof(float)); });
}

int32_t M3G_Transformable_getScale(M3GHandle h, float* out) {
  return run([&] { std::memcpy(outp(out), as<Transformable>(h)->scale, 3 * sizeof(float)); });
}

int32_t M3G_Transformable_getOrientation(M3GHandle h, float* out) {
  return run([&] { quatToAxisAngle(as<Transformable>(h)->orientation, outp(out)); });
}

int32_t M3G_Transformable_setTranslation(M3GHandle h, const float* v) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    std::memcpy(t->translation, outp(v), 3 * sizeof(float));
  });
}

int32_t M3G_Transformable_setScale(M3GHandle h, const float* v) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    std::memcpy(t->scale, outp(v), 3 * sizeof(float));
  });
}

int32_t M3G_Transformable_translate(M3GHandle h, const float* v) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    outp(v);
    // Adds in the parent's coordinates: translation is the leftmost factor of the composite, so
    // the object's own rotation and scale do not affect the step.
    for (int i = 0; i < 3; i++) t->translation[i] += v[i];
  });
}

int32_t M3G_Transformable_scale(M3GHandle h, const float* v) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    outp(v);
    for (int i = 0; i < 3; i++) t->scale[i] *= v[i];
  });
}

namespace {
// Takes the angle first, then the axis. A zero axis passes just with a zero angle, where no axis
// is needed; with a real angle the rotation would be undefined.
Quat checkedRotation(const float* a) {
  require(a != nullptr, M3G_ERR_NULL);
  bool zeroAxis = isZero(a[1]) && isZero(a[2]) && isZero(a[3]);
  require(!(zeroAxis && !isZero(a[0])), M3G_ERR_ARGUMENT);
  return quatFromAxisAngle(a[0], a[1], a[2], a[3]);
}
}  // namespace

int32_t M3G_Transformable_setOrientation(M3GHandle h, const float* a) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    t->orientation = checkedRotation(a);
  });
}

int32_t M3G_Transformable_preRotate(M3GHandle h, const float* a) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    // The new rotation goes on the left, so it acts after the present one, about the parent's
    // axes. postRotate puts it on the right, about the object's own axes. Normalizing keeps
    // rounding errors from building up over many calls.
    t->orientation = quatNormalize(quatMul(checkedRotation(a), t->orientation));
  });
}

int32_t M3G_Transformable_postRotate(M3GHandle h, const float* a) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    t->orientation = quatNormalize(quatMul(t->orientation, checkedRotation(a)));
  });
}

int32_t M3G_Transformable_getTransform(M3GHandle h, M3GHandle transform) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    as<TransformObj>(transform)->mat = t->matrix;
  });
}

int32_t M3G_Transformable_getCompositeTransform(M3GHandle h, M3GHandle transform) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    as<TransformObj>(transform)->mat = t->composite();
  });
}

int32_t M3G_Transformable_setTransform(M3GHandle h, M3GHandle transform) {
  return run([&] {
    Transformable* t = as<Transformable>(h);
    TransformObj* src = asOrNull<TransformObj>(transform);
    // A null transform resets the matrix to identity.
    Mat4 m = src ? src->mat : Mat4::identity();
    // Nodes must have (0, 0, 0, 1) as the bottom row. Products along a parent chain then stay
    // affine, and alignDirection can read positions and axes from columns without dividing by w.
    // Other transformables may hold a projective matrix.
    if (dynamic_cast<Node*>(t)) {
      require(isZero(m.at(3, 0)) && isZero(m.at(3, 1)) && isZero(m.at(3, 2)) && isOne(m.at(3, 3)),
              M3G_ERR_ARGUMENT);
    }
    t->matrix = m;
  });
}

// Node

int32_t M3G_Node_getParent(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Node>(h)->parent, outp(out)); });
}

int32_t M3G_Node_getAlphaFactor(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Node>(h)->alphaFactor; });
}

int32_t M3G_Node_getScope(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Node>(h)->scope; });
}

int32_t M3G_Node_isRenderingEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Node>(h)->renderingEnabled ? 1 : 0; });
}

int32_t M3G_Node_isPickingEnabled(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Node>(h)->pickingEnabled ? 1 : 0; });
}

int32_t M3G_Node_setAlphaFactor(M3GHandle h, float value) {
  return run([&] {
    Node* n = as<Node>(h);
    // NaN fails both comparisons and is refused as well.
    require(value >= 0.0f && value <= 1.0f, M3G_ERR_ARGUMENT);
    n->alphaFactor = value;
  });
}

int32_t M3G_Node_setRenderingEnable(M3GHandle h, int32_t value) {
  return run([&] { as<Node>(h)->renderingEnabled = value != 0; });
}

int32_t M3G_Node_setPickingEnable(M3GHandle h, int32_t value) {
  return run([&] { as<Node>(h)->pickingEnabled = value != 0; });
}

int32_t M3G_Node_setScope(M3GHandle h, int32_t value) {
  return run([&] { as<Node>(h)->scope = value; });
}

int32_t M3G_Node_align(M3GHandle h, M3GHandle value) {
  return run([&] {
    Node* n = as<Node>(h);
    Node* ref = asOrNull<Node>(value);
    if (ref) require(ref->root() == n->root(), M3G_ERR_STATE);
    alignTree(n, ref);
  });
}

int32_t M3G_Node_getTransformTo(M3GHandle h, M3GHandle target, M3GHandle result, int32_t* out) {
  return run([&] {
    Node* n = as<Node>(h);
    Node* t = as<Node>(target);
    TransformObj* r = as<TransformObj>(result);
    outp(out);
    // Nodes in different trees are not an error: the call reports 0 and leaves the result
    // transform unchanged.
    if (n->root() != t->root()) {
      *out = 0;
      return;
    }
    Mat4 inv;
    require(invert(t->toAncestor(nullptr), &inv), M3G_ERR_ARITHMETIC);
    // Goes up from the node to the root, then down to the target. With the node at x = 5 and the
    // target at x = 2 under one root, the result is a translation of 3.
    r->mat = mul(inv, n->toAncestor(nullptr));
    *out = 1;
  });
}

int32_t M3G_Node_setAlignment(M3GHandle h, M3GHandle zRef, int32_t zTarget, M3GHandle yRef,
                              int32_t yTarget) {
  return run([&] {
    Node* n = as<Node>(h);
    Node* zr = asOrNull<Node>(zRef);
    Node* yr = asOrNull<Node>(yRef);
    require(validTarget(zTarget) && validTarget(yTarget), M3G_ERR_ARGUMENT);
    require(zr != n && yr != n, M3G_ERR_ARGUMENT);
    // The same target on the same reference would ask Y and Z to point the same way. Two null
    // references count as the same, since both would be resolved to the one passed to align.
    require(!(zr == yr && zTarget == yTarget && zTarget != NODE_NONE), M3G_ERR_ARGUMENT);
    n->zTarget = zTarget;
    n->yTarget = yTarget;
    // An axis without a target drops its reference, so the getter does not report one that has no
    // effect.
    n->zRef.set(zTarget == NODE_NONE ? nullptr : zr);
    n->yRef.set(yTarget == NODE_NONE ? nullptr : yr);
  });
}

int32_t M3G_Node_getAlignmentTarget(M3GHandle h, int32_t axis, int32_t* out) {
  return run([&] {
    Node* n = as<Node>(h);
    outp(out);
    require(axis == NODE_Z_AXIS || axis == NODE_Y_AXIS, M3G_ERR_ARGUMENT);
    *out = axis == NODE_Z_AXIS ? n->zTarget : n->yTarget;
  });
}

int32_t M3G_Node_getAlignmentReference(M3GHandle h, int32_t axis, M3GHandle* out) {
  return run([&] {
    Node* n = as<Node>(h);
    outp(out);
    require(axis == NODE_Z_AXIS || axis == NODE_Y_AXIS, M3G_ERR_ARGUMENT);
    handOut((axis == NODE_Z_AXIS ? n->zRef : n->yRef).get(), out);
  });
}

// Group

int32_t M3G_Group_create(M3GHandle* out) {
  return run([&] { handOut(new Group(), outp(out)); });
}

int32_t M3G_Group_getChildCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = static_cast<int32_t>(as<Group>(h)->children.size()); });
}

int32_t M3G_Group_getChild(M3GHandle h, int32_t index, M3GHandle* out) {
  return run([&] {
    Group* g = as<Group>(h);
    outp(out);
    require(index >= 0 && static_cast<size_t>(index) < g->children.size(), M3G_ERR_INDEX);
    handOut(g->children[index].get(), out);
  });
}

int32_t M3G_Group_addChild(M3GHandle h, M3GHandle value) {
  return run([&] { as<Group>(h)->addChild(as<Node>(value)); });
}

int32_t M3G_Group_removeChild(M3GHandle h, M3GHandle value) {
  return run([&] {
    Group* g = as<Group>(h);
    Node* n = asOrNull<Node>(value);
    // A skinned mesh is its skeleton's parent although the skeleton was not added as an ordinary
    // child, so it cannot be detached this way. The test looks at the node's actual parent, not at
    // the group passed in.
    if (auto* sm = dynamic_cast<SkinnedMesh*>(n ? n->parent : nullptr)) {
      require(sm->skeleton.get() != n, M3G_ERR_ARGUMENT);
    }
    g->removeChild(n);
  });
}

// World

int32_t M3G_World_create(M3GHandle* out) {
  return run([&] { handOut(new World(), outp(out)); });
}

int32_t M3G_World_getActiveCamera(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<World>(h)->activeCamera.get(), outp(out)); });
}

int32_t M3G_World_getBackground(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<World>(h)->background.get(), outp(out)); });
}

int32_t M3G_World_setActiveCamera(M3GHandle h, M3GHandle value) {
  return run([&] {
    World* w = as<World>(h);
    w->activeCamera = as<Camera>(value);
  });
}

int32_t M3G_World_setBackground(M3GHandle h, M3GHandle value) {
  return run([&] {
    World* w = as<World>(h);
    // Null is accepted here and removes the background.
    w->background = asOrNull<Background>(value);
  });
}

// Camera

int32_t M3G_Camera_create(M3GHandle* out) {
  return run([&] { handOut(new Camera(), outp(out)); });
}

int32_t M3G_Camera_getProjectionParams(M3GHandle h, int32_t count, float* params, int32_t* out) {
  return run([&] {
    Camera* c = as<Camera>(h);
    outp(out);
    // A generic camera has no such parameters, so the array is left untouched and its size
    // unchecked. A null array is allowed for callers that want just the type.
    if (params && c->type != CAM_GENERIC) {
      require(count >= 4, M3G_ERR_ARGUMENT);
      // For a parallel camera this first value is the view height.
      params[0] = c->fovy;
      params[1] = c->aspect;
      params[2] = c->nearZ;
      params[3] = c->farZ;
    }
    *out = c->type;
  });
}

int32_t M3G_Camera_getProjectionTransform(M3GHandle h, M3GHandle transform, int32_t* out) {
  return run([&] {
    Camera* c = as<Camera>(h);
    outp(out);
    if (TransformObj* t = asOrNull<TransformObj>(transform)) t->mat = c->projection();
    *out = c->type;
  });
}

int32_t M3G_Camera_setGeneric(M3GHandle h, M3GHandle value) {
  return run([&] {
    Camera* c = as<Camera>(h);
    c->generic = as<TransformObj>(value)->mat;
    c->type = CAM_GENERIC;
  });
}

int32_t M3G_Camera_setParallel(M3GHandle h, float height, float aspect, float nearZ, float farZ) {
  return run([&] {
    Camera* c = as<Camera>(h);
    // Near and far may be zero, negative or in reverse order, but not equal, because projection()
    // divides by their difference.
    require(height > 0 && aspect > 0 && nearZ != farZ, M3G_ERR_ARGUMENT);
    c->type = CAM_PARALLEL;
    c->fovy = height;
    c->aspect = aspect;
    c->nearZ = nearZ;
    c->farZ = farZ;
  });
}

int32_t M3G_Camera_setPerspective(M3GHandle h, float fovy, float aspect, float nearZ, float farZ) {
  return run([&] {
    Camera* c = as<Camera>(h);
    // At 180 degrees the half angle reaches 90, where the tangent is unbounded. Both distances
    // must be positive because perspective divides by depth.
    require(fovy > 0 && fovy < 180 && aspect > 0 && nearZ > 0 && farZ > 0 && nearZ != farZ,
            M3G_ERR_ARGUMENT);
    c->type = CAM_PERSPECTIVE;
    c->fovy = fovy;
    c->aspect = aspect;
    c->nearZ = nearZ;
    c->farZ = farZ;
  });
}

// Light

int32_t M3G_Light_create(M3GHandle* out) {
  return run([&] { handOut(new Light(), outp(out)); });
}

int32_t M3G_Light_getMode(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Light>(h)->mode; });
}
int32_t M3G_Light_getColor(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Light>(h)->color; });
}
int32_t M3G_Light_getIntensity(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Light>(h)->intensity; });
}
int32_t M3G_Light_getSpotAngle(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Light>(h)->spotAngle; });
}
int32_t M3G_Light_getSpotExponent(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Light>(h)->spotExponent; });
}
int32_t M3G_Light_getConstantAttenuation(M3GHandle h, float* out) {
  // The array holds the constant, linear and quadratic factors in this order, as setAttenuation
  // stores them.
  return run([&] { *outp(out) = as<Light>(h)->attenuation[0]; });
}
int32_t M3G_Light_getLinearAttenuation(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Light>(h)->attenuation[1]; });
}
int32_t M3G_Light_getQuadraticAttenuation(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<Light>(h)->attenuation[2]; });
}

int32_t M3G_Light_setMode(M3GHandle h, int32_t value) {
  return run([&] {
    Light* l = as<Light>(h);
    require(value >= LIGHT_AMBIENT && value <= LIGHT_SPOT, M3G_ERR_ARGUMENT);
    l->mode = value;
  });
}

int32_t M3G_Light_setIntensity(M3GHandle h, float value) {
  return run([&] { as<Light>(h)->intensity = value; });
}

int32_t M3G_Light_setColor(M3GHandle h, int32_t value) {
  // The top byte is dropped, so a colour passed as 0xFF112233 reads back as 0x00112233.
  return run([&] { as<Light>(h)->color = value & 0x00FFFFFF; });
}

int32_t M3G_Light_setSpotAngle(M3GHandle h, float value) {
  return run([&] {
    Light* l = as<Light>(h);
    require(value >= 0 && value <= 90, M3G_ERR_ARGUMENT);
    l->spotAngle = value;
  });
}

int32_t M3G_Light_setSpotExponent(M3GHandle h, float value) {
  return run([&] {
    Light* l = as<Light>(h);
    require(value >= 0 && value <= 128, M3G_ERR_ARGUMENT);
    l->spotExponent = value;
  });
}

int32_t M3G_Light_setAttenuation(M3GHandle h, float c, float l, float q) {
  return run([&] {
    Light* light = as<Light>(h);
    // One factor must be positive: with three zeros the usual divisor c + l*d + q*d² would be zero
    // at every distance d.
    require(c >= 0 && l >= 0 && q >= 0 && (c > 0 || l > 0 || q > 0), M3G_ERR_ARGUMENT);
    light->attenuation[0] = c;
    light->attenuation[1] = l;
    light->attenuation[2] = q;
  });
}

}  // extern "C"
