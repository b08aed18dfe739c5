// Geometry data: Image2D planes, VertexArray, VertexBuffer, triangle strips and the Mesh,
// MorphingMesh and SkinnedMesh nodes, with the argument checks of their operations.
#include <cmath>
#include <cstring>

#include "m3g_objects.h"

namespace m3g {

// Gives the bytes one pixel takes in packed source data, which is also the size of one palette
// entry. The default covers the one-byte formats, but an unknown format would get 1 as well, so
// the create calls run checkImageSize first.
int32_t bytesPerPixel(int32_t format) {
  switch (format) {
    case IMG_LUMINANCE_ALPHA: return 2;
    case IMG_RGB: return 3;
    case IMG_RGBA: return 4;
    default: return 1;
  }
}

// The format test relies on the constants from IMG_ALPHA to IMG_RGBA being consecutive. A bad
// format or a side below 1 is an argument error, while an image that is merely too big is reported
// as out of memory.
void checkImageSize(int32_t format, int32_t w, int32_t h) {
  require(format >= IMG_ALPHA && format <= IMG_RGBA && w >= 1 && h >= 1, M3G_ERR_ARGUMENT);
  require(w < 32768 && h < 32768, M3G_ERR_OUT_OF_MEMORY);
  // The limit on each side does not bound the area enough: 32767 by 32767 would be 1,073,676,289
  // pixels, so the pixel count has a limit of its own.
  require(static_cast<int64_t>(w) * h <= kMaxElements, M3G_ERR_OUT_OF_MEMORY);
}

// The format decides which planes exist, and a plane it lacks stays empty, which is what the plane
// getters test for. New planes start as full white and full alpha, so an image made without pixels
// is opaque white until written. The size must already have passed checkImageSize.
Image2D::Image2D(int32_t f, int32_t w, int32_t h, bool m)
    : Object(M3G_CLASS_IMAGE2D), format(f), width(w), height(h), isMutable(m) {
  size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (hasColor()) color.assign(n, 0xFFFF);
  if (hasAlpha()) alpha.assign(n, 0xFF);
}

Object* Image2D::duplicate() const {
  Owned<Image2D> c(new Image2D(format, width, height, isMutable));
  copyBaseInto(c.get());
  c->color = color;
  c->alpha = alpha;
  return c.take();
}

namespace {
// Keeps the top 5, 6 and 5 bits of the channels and drops the rest. For r = 255, g = 128, b = 8
// the parts are 31, 32 and 1, giving 0xFC01. Inputs must be at most 255, or red would be cut off
// and the others would spill into their neighbours.
uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}
}  // namespace

// Converts a packed block of pixels into the planes at (x, y). The source has no row padding: src
// simply runs on from row to row. With a palette, src holds one index byte per pixel and the
// palette holds entries of bpp bytes; without one, entries is ignored. Nothing is checked here, so
// callers must first prove that the rectangle fits the image and that src is long enough.
void Image2D::store(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src,
                    const uint8_t* palette, int32_t entries) {
  int32_t bpp = bytesPerPixel(format);
  for (int32_t r = 0; r < h; r++) {
    for (int32_t c = 0; c < w; c++) {
      const uint8_t* p;
      if (palette) {
        uint8_t idx = *src++;
        // A pixel naming an entry the palette lacks reads as entry 0 (checked by callers'
        // sizes: palette holds at least one entry).
        p = palette + static_cast<size_t>(idx < entries ? idx : 0) * bpp;
      } else {
        p = src;
        src += bpp;
      }
      // Index in the destination, whose row length is the image's width and not w. In an image 8
      // wide, with x = 2, y = 1, r = 1 and c = 3, this is 2 * 8 + 5 = 21.
      size_t i = static_cast<size_t>(y + r) * width + (x + c);
      switch (format) {
        case IMG_ALPHA: alpha[i] = p[0]; break;
        // Luminance has no plane of its own: the grey value goes into all three channels, so
        // readers of the colour plane need no special case.
        case IMG_LUMINANCE: color[i] = rgb565(p[0], p[0], p[0]); break;
        case IMG_LUMINANCE_ALPHA:
          color[i] = rgb565(p[0], p[0], p[0]);
          alpha[i] = p[1];
          break;
        case IMG_RGB: color[i] = rgb565(p[0], p[1], p[2]); break;
        // Only IMG_RGBA is meant to arrive here, since checkImageSize bounds the format. A new
        // format would need its own case, because this one reads four bytes and writes both
        // planes.
        default:
          color[i] = rgb565(p[0], p[1], p[2]);
          alpha[i] = p[3];
          break;
      }
    }
  }
}

// Only one of the two stores is filled, chosen by the component size, and the other stays empty.
// Size 1 means bytes and anything else means shorts, so M3G_VertexArray_create lets through only 1
// and 2. Values start at zero.
VertexArray::VertexArray(int32_t n, int32_t comps, int32_t size)
    : Object(M3G_CLASS_VERTEXARRAY), vertices(n), components(comps), componentSize(size) {
  size_t total = static_cast<size_t>(n) * comps;
  if (size == 1) {
    bytes.assign(total, 0);
  } else {
    shorts.assign(total, 0);
  }
}

Object* VertexArray::duplicate() const {
  Owned<VertexArray> c(new VertexArray(vertices, components, componentSize));
  copyBaseInto(c.get());
  c->bytes = bytes;
  c->shorts = shorts;
  return c.take();
}

// Empty slots are skipped, so this class adds no null pointers. An array set in two slots is
// listed twice.
void VertexBuffer::references(Vec<Object*>& out) const {
  Object::references(out);
  if (positions) out.push_back(positions.get());
  if (normals) out.push_back(normals.get());
  if (colors) out.push_back(colors.get());
  for (const auto& t : texCoords) {
    if (t) out.push_back(t.get());
  }
}

// The copy refers to the same vertex arrays as the original, so values later written into an array
// show through both buffers. Scales, biases and the default colour belong to each buffer
// separately.
Object* VertexBuffer::duplicate() const {
  Owned<VertexBuffer> c(new VertexBuffer());
  copyBaseInto(c.get());
  c->positions = positions;
  c->normals = normals;
  c->colors = colors;
  c->posScale = posScale;
  std::memcpy(c->posBias, posBias, sizeof posBias);
  for (int i = 0; i < kTexUnits; i++) {
    c->texCoords[i] = texCoords[i];
    c->texScale[i] = texScale[i];
    std::memcpy(c->texBias[i], texBias[i], sizeof texBias[i]);
  }
  c->defaultColor = defaultColor;
  return c.take();
}

bool VertexBuffer::animatable(int32_t p) const { return p == P_ALPHA || p == P_COLOR; }

void VertexBuffer::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_ALPHA) {
    // The clamp keeps the result within one byte, and fmax turns a NaN into 0. Adding 0.5 rounds
    // to nearest: 0.5 becomes 128, so the top byte is 0x80, while the low 24 bits keep the colour.
    float a = std::fmin(1.0f, std::fmax(0.0f, v[0]));
    defaultColor = static_cast<int32_t>((static_cast<uint32_t>(defaultColor) & 0x00FFFFFF) |
                                        static_cast<uint32_t>(a * 255 + 0.5f) << 24);
  } else if (p == P_COLOR) {
    // Components past the third are ignored. The current value goes in as well because this
    // property sets the colour and not the alpha.
    defaultColor = colorFromFloats(v, n < 3 ? n : 3, defaultColor);
  }
}

// Takes the count from the first array that is set, relying on the setters having run checkCount
// before storing one. With no arrays the count is 0. The list names texture units 0 and 1 by hand,
// so it must grow if kTexUnits does.
int32_t VertexBuffer::vertexCount() const {
  const Ref<VertexArray>* all[] = {&positions, &normals, &colors, &texCoords[0], &texCoords[1]};
  for (auto* a : all) {
    if (*a) return (*a)->vertices;
  }
  return 0;
}

// The array about to be replaced is left out of the comparison, since it will be gone. A buffer
// holding only 4 positions can therefore take 10 new ones, but if it also has 4 normals the call
// fails. A null array means the slot is being cleared, which needs no check.
void VertexBuffer::checkCount(const VertexArray* a, const VertexArray* replaced) const {
  if (!a) return;
  const Ref<VertexArray>* all[] = {&positions, &normals, &colors, &texCoords[0], &texCoords[1]};
  for (auto* o : all) {
    if (*o && o->get() != replaced) require((*o)->vertices == a->vertices, M3G_ERR_ARGUMENT);
  }
}

Object* IndexBuffer::duplicate() const {
  Owned<IndexBuffer> c(new IndexBuffer());
  copyBaseInto(c.get());
  c->indices = indices;
  c->stripLengths = stripLengths;
  return c.take();
}

// Expands the strips into separate triangles, a strip of n indices giving n - 2. Strip 0 1 2 3 4
// gives (0,1,2), (2,1,3) and (2,3,4). The lengths must not add up to more than the stored indices,
// which both create functions ensure.
void IndexBuffer::triangles(Vec<int32_t>& out) const {
  size_t base = 0;
  for (int32_t len : stripLengths) {
    for (int32_t i = 0; i + 2 < len; i++) {
      int32_t a = indices[base + i], b = indices[base + i + 1], c = indices[base + i + 2];
      if (i & 1) std::swap(a, b);  // keep every triangle's winding that of the strip's first
      out.push_back(a);
      out.push_back(b);
      out.push_back(c);
    }
    // The strips lie end to end in one index array, so the next one starts where this one stops.
    // The parity of i restarts with it, so each strip begins with unswapped winding.
    base += static_cast<size_t>(len);
  }
}

void Mesh::references(Vec<Object*>& out) const {
  Node::references(out);
  if (vertexBuffer) out.push_back(vertexBuffer.get());
  // indexBuffers and appearances run in parallel, entry i of both describing submesh i. Only the
  // appearance may be null.
  for (size_t i = 0; i < indexBuffers.size(); i++) {
    out.push_back(indexBuffers[i].get());
    if (appearances[i]) out.push_back(appearances[i].get());
  }
}

// Appends to the lists, so it is to be called once on a newly made mesh. aps must have at least as
// many entries as ibs; submeshes fills them in step, with null for a missing appearance.
void Mesh::init(VertexBuffer* vb, const Vec<IndexBuffer*>& ibs, const Vec<Appearance*>& aps) {
  vertexBuffer = vb;
  for (size_t i = 0; i < ibs.size(); i++) {
    indexBuffers.push_back(Ref<IndexBuffer>(ibs[i]));
    appearances.push_back(Ref<Appearance>(aps[i]));
  }
}

// The part of duplication common to plain, morphing and skinned meshes. The copy gets references
// to the same vertex buffer, index buffers and appearances, but replacing an appearance slot in
// one mesh leaves the other's slot alone.
void Mesh::copyMeshInto(Mesh* c) const {
  copyNodeInto(c);
  c->vertexBuffer = vertexBuffer;
  c->indexBuffers = indexBuffers;
  c->appearances = appearances;
}

Object* Mesh::duplicate() const {
  Owned<Mesh> c(new Mesh());
  copyMeshInto(c.get());
  return c.take();
}

void MorphingMesh::references(Vec<Object*>& out) const {
  Mesh::references(out);
  for (const auto& t : targets) out.push_back(t.get());
}

// The targets are shared with the original. The weights are carried over too, so that there is one
// per target and the copy starts in the same shape.
Object* MorphingMesh::duplicate() const {
  Owned<MorphingMesh> c(new MorphingMesh());
  copyMeshInto(c.get());
  c->targets = targets;
  c->weights = weights;
  return c.take();
}

bool MorphingMesh::animatable(int32_t p) const {
  return Mesh::animatable(p) || p == P_MORPH_WEIGHTS;
}

// The number of weights stays as it was set at creation. With 3 weights and a sequence giving 2
// values, the result is v[0], v[1] and 0.
void MorphingMesh::applyAnimation(int32_t p, const float* v, int n) {
  if (p == P_MORPH_WEIGHTS) {
    // Weights the sequence lacks are 0; extra components are ignored.
    for (size_t i = 0; i < weights.size(); i++) {
      weights[i] = static_cast<int>(i) < n ? v[i] : 0.0f;
    }
  } else {
    Mesh::applyAnimation(p, v, n);
  }
}

SkinnedMesh::~SkinnedMesh() {
  // The skeleton's parent is a plain pointer to this mesh, and the skeleton can outlive the mesh
  // when something else refers to it. Without this reset its parent would point at freed memory.
  if (skeleton && !tearingDown()) skeleton->parent = nullptr;
}

void SkinnedMesh::references(Vec<Object*>& out) const {
  Mesh::references(out);
  if (skeleton) out.push_back(skeleton.get());
}

// Links both directions: the mesh holds the skeleton and the skeleton points back at the mesh. A
// node has one parent at a time and a World cannot be a child, hence the checks. Both callers pass
// a newly made mesh, so there is no earlier skeleton to detach.
void SkinnedMesh::setSkeleton(Group* g) {
  require(g != nullptr, M3G_ERR_NULL);
  require(g->parent == nullptr && g->classId() != M3G_CLASS_WORLD, M3G_ERR_ARGUMENT);
  growHeight(g->height);
  skeleton = g;
  g->parent = this;
}

namespace {
/// Finds the node's corresponding node in a duplicated tree (same path of child indices).
Node* counterpart(const Node* from, const Node* fromRoot, Node* toRoot) {
  // Child indices are gathered from the node upwards, so the deepest comes first. For child 0 of
  // the root's child 1 the path is {0, 1}, and the walk down reads it from the back: child 1, then
  // child 0.
  Vec<size_t> path;
  for (const Node* n = from; n != fromRoot; n = n->parent) {
    const Group* p = dynamic_cast<const Group*>(n->parent);
    // Reached when the climb runs out of parents, as for a bone since taken out of the skeleton,
    // or when it meets a parent that is not a Group, such as a mesh holding a nested skeleton.
    if (!p) return nullptr;
    for (size_t i = 0; i < p->children.size(); i++) {
      if (p->children[i].get() == n) path.push_back(i);
    }
  }
  Node* cur = toRoot;
  // Testing before decrementing lets an unsigned k stop at zero. An empty path, where the node is
  // the root itself, gives toRoot.
  for (size_t k = path.size(); k-- > 0;) {
    auto* g = dynamic_cast<Group*>(cur);
    if (!g || path[k] >= g->children.size()) return nullptr;
    cur = g->children[path[k]].get();
  }
  return cur;
}
}  // namespace

// Unlike the geometry, the skeleton cannot be shared, because setSkeleton demands a group without
// a parent. It is duplicated, and the bones are then pointed at the matching nodes of the copy.
// This mesh must have a skeleton, since it is used without a test.
Object* SkinnedMesh::duplicate() const {
  Owned<SkinnedMesh> c(new SkinnedMesh());
  copyMeshInto(c.get());
  Ref<Group> skel(static_cast<Group*>(skeleton->duplicate()));
  c->setSkeleton(skel.get());
  for (const auto& b : bones) {
    Node* n = counterpart(b.node.get(), skeleton.get(), skel.get());
    // A bone with no counterpart keeps the original node. The rest inverse is carried over and not
    // worked out again, because the skeleton may have moved since the bone was added.
    c->bones.push_back(Bone{Ref<Node>(n ? n : b.node.get()), b.weight, b.first, b.count,
                            b.restInverse});
  }
  return c.take();
}

}  // namespace m3g

using namespace m3g;

namespace {

/// Checks an element range [first, first + count) of an array of n elements.
void checkRange(int32_t first, int32_t count, int32_t n) {
  // The sum is taken in 64 bits, since a large first plus count could overflow 32. An empty range
  // is accepted even at first == n.
  require(first >= 0 && count >= 0 && static_cast<int64_t>(first) + count <= n, M3G_ERR_INDEX);
}

/// Collects submesh index buffers and appearances from handle arrays.
void submeshes(int32_t ic, const M3GHandle* ib, int32_t ac, const M3GHandle* ap,
               Vec<IndexBuffer*>& ibs, Vec<Appearance*>& aps) {
  require(ib != nullptr, M3G_ERR_NULL);
  // A null ap gives every submesh a null appearance, and ac is then ignored. Otherwise ac may
  // exceed ic and the surplus handles are not read. Both lists end up with ic entries, as
  // Mesh::init needs.
  require(ic >= 1 && (ap == nullptr || ac >= ic), M3G_ERR_ARGUMENT);
  for (int32_t i = 0; i < ic; i++) {
    ibs.push_back(as<IndexBuffer>(ib[i]));
    aps.push_back(ap ? asOrNull<Appearance>(ap[i]) : nullptr);
  }
}

}  // namespace

extern "C" {

// Image2D

int32_t M3G_Image2D_create(int32_t format, int32_t width, int32_t height, int32_t count,
                           const uint8_t* pixels, M3GHandle* out) {
  return run([&] {
    outp(out);
    checkImageSize(format, width, height);
    require(pixels != nullptr, M3G_ERR_NULL);
    // Computed in 64 bits: the largest sides with four bytes per pixel would need 4,294,705,156
    // bytes, more than an int32_t holds.
    int64_t need = static_cast<int64_t>(width) * height * bytesPerPixel(format);
    require(count >= 0 && count >= need, M3G_ERR_ARGUMENT);
    Owned<Image2D> img(new Image2D(format, width, height, false));
    img->store(0, 0, width, height, pixels, nullptr, 0);
    handOut(img.take(), out);
  });
}

int32_t M3G_Image2D_createPalettized(int32_t format, int32_t width, int32_t height,
                                     int32_t pixelCount, const uint8_t* pixels,
                                     int32_t paletteCount, const uint8_t* palette,
                                     M3GHandle* out) {
  return run([&] {
    outp(out);
    checkImageSize(format, width, height);
    require(pixels != nullptr && palette != nullptr, M3G_ERR_NULL);
    int32_t bpp = bytesPerPixel(format);
    require(pixelCount >= 0 && pixelCount >= static_cast<int64_t>(width) * height,
            M3G_ERR_ARGUMENT);
    // paletteCount is in bytes, so 10 bytes of RGB make 3 entries and the last byte is unused. A
    // negative count becomes 0 and is refused below.
    int32_t entries = paletteCount >= 0 ? paletteCount / bpp : 0;
    // A pixel is a one-byte index, so entries past 256 could not be reached.
    if (entries > 256) entries = 256;
    // store falls back to entry 0 for an index out of range, so at least one whole entry must
    // exist.
    require(entries >= 1, M3G_ERR_ARGUMENT);
    Owned<Image2D> img(new Image2D(format, width, height, false));
    img->store(0, 0, width, height, pixels, palette, entries);
    handOut(img.take(), out);
  });
}

int32_t M3G_Image2D_createMutable(int32_t format, int32_t width, int32_t height, M3GHandle* out) {
  return run([&] {
    outp(out);
    checkImageSize(format, width, height);
    handOut(new Image2D(format, width, height, true), out);
  });
}

int32_t M3G_Image2D_createForImage(int32_t format, int32_t width, int32_t height, int32_t flag,
                                   M3GHandle* out) {
  return run([&] {
    outp(out);
    checkImageSize(format, width, height);
    // The flag marks an image filled from an LCDUI image: immutable once made.
    handOut(new Image2D(format, width, height, flag == 0), out);
  });
}

int32_t M3G_Image2D_getFormat(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Image2D>(h)->format; });
}
int32_t M3G_Image2D_getWidth(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Image2D>(h)->width; });
}
int32_t M3G_Image2D_getHeight(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Image2D>(h)->height; });
}
int32_t M3G_Image2D_isMutable(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Image2D>(h)->isMutable ? 1 : 0; });
}

int32_t M3G_Image2D_set(M3GHandle h, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t count, const uint8_t* pixels) {
  return run([&] {
    Image2D* img = as<Image2D>(h);
    require(pixels != nullptr, M3G_ERR_NULL);
    require(img->isMutable, M3G_ERR_STATE);
    // The rectangle must have a positive size and lie wholly inside the image; nothing is clipped.
    // The sums are widened so that a huge x or width cannot wrap round and pass.
    require(x >= 0 && y >= 0 && width > 0 && height > 0 &&
                static_cast<int64_t>(x) + width <= img->width &&
                static_cast<int64_t>(y) + height <= img->height,
            M3G_ERR_ARGUMENT);
    int64_t need = static_cast<int64_t>(width) * height * bytesPerPixel(img->format);
    require(count >= need, M3G_ERR_ARGUMENT);
    img->store(x, y, width, height, pixels, nullptr, 0);
  });
}

// Hands out a pointer into the image's own storage and not a copy, so it must not be used once the
// image is gone. The plane has width * height values, row after row. It is null for a format
// without colour.
int32_t M3G_Image2D_getColorPlane(M3GHandle h, uint16_t** out) {
  return run([&] {
    Image2D* img = as<Image2D>(h);
    *outp(out) = img->color.empty() ? nullptr : img->color.data();
  });
}

int32_t M3G_Image2D_getAlphaPlane(M3GHandle h, uint8_t** out) {
  return run([&] {
    Image2D* img = as<Image2D>(h);
    *outp(out) = img->alpha.empty() ? nullptr : img->alpha.data();
  });
}

// VertexArray

int32_t M3G_VertexArray_create(int32_t n, int32_t comps, int32_t size, M3GHandle* out) {
  return run([&] {
    outp(out);
    // With these limits an array has at most 65535 * 4 = 262,140 components.
    require(n >= 1 && n <= 65535 && comps >= 2 && comps <= 4 && (size == 1 || size == 2),
            M3G_ERR_ARGUMENT);
    handOut(new VertexArray(n, comps, size), out);
  });
}

int32_t M3G_VertexArray_getVertexCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<VertexArray>(h)->vertices; });
}
int32_t M3G_VertexArray_getComponentCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<VertexArray>(h)->components; });
}
int32_t M3G_VertexArray_getComponentType(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<VertexArray>(h)->componentSize; });
}

namespace {
/// Checks a get/set call on a vertex array of component size 'size'.
void checkValues(VertexArray* va, int32_t size, int32_t first, int32_t count, int32_t arrayCount,
                 const void* values) {
  require(values != nullptr, M3G_ERR_NULL);
  // The store for the other component size is empty, so a copy of the wrong type would run outside
  // it.
  require(va->componentSize == size, M3G_ERR_STATE);
  // arrayCount counts single components and not vertices: 10 vertices of 3 components need 30.
  require(count >= 0 &&
              arrayCount >= static_cast<int64_t>(count) * va->components,
          M3G_ERR_ARGUMENT);
  checkRange(first, count, va->vertices);
}
}  // namespace

int32_t M3G_VertexArray_getShorts(M3GHandle h, int32_t first, int32_t count, int32_t arrayCount,
                                  int16_t* values) {
  return run([&] {
    VertexArray* va = as<VertexArray>(h);
    checkValues(va, 2, first, count, arrayCount, values);
    // The offset is in shorts and the length in bytes. With 3 components, first = 2 and count = 3,
    // the copy starts at short 6 and moves 18 bytes.
    std::memcpy(values, va->shorts.data() + static_cast<size_t>(first) * va->components,
                static_cast<size_t>(count) * va->components * 2);
  });
}

int32_t M3G_VertexArray_setShorts(M3GHandle h, int32_t first, int32_t count, int32_t arrayCount,
                                  const int16_t* values) {
  return run([&] {
    VertexArray* va = as<VertexArray>(h);
    checkValues(va, 2, first, count, arrayCount, values);
    // Writes into the array in place, so vertex buffers that refer to it see the new values
    // without being set again.
    std::memcpy(va->shorts.data() + static_cast<size_t>(first) * va->components, values,
                static_cast<size_t>(count) * va->components * 2);
  });
}

int32_t M3G_VertexArray_getBytes(M3GHandle h, int32_t first, int32_t count, int32_t arrayCount,
                                 int8_t* values) {
  return run([&] {
    VertexArray* va = as<VertexArray>(h);
    checkValues(va, 1, first, count, arrayCount, values);
    std::memcpy(values, va->bytes.data() + static_cast<size_t>(first) * va->components,
                static_cast<size_t>(count) * va->components);
  });
}

int32_t M3G_VertexArray_setBytes(M3GHandle h, int32_t first, int32_t count, int32_t arrayCount,
                                 const int8_t* values) {
  return run([&] {
    VertexArray* va = as<VertexArray>(h);
    checkValues(va, 1, first, count, arrayCount, values);
    std::memcpy(va->bytes.data() + static_cast<size_t>(first) * va->components, values,
                static_cast<size_t>(count) * va->components);
  });
}

// VertexBuffer

int32_t M3G_VertexBuffer_create(M3GHandle* out) {
  return run([&] { handOut(new VertexBuffer(), outp(out)); });
}

int32_t M3G_VertexBuffer_getNormals(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<VertexBuffer>(h)->normals.get(), outp(out)); });
}
int32_t M3G_VertexBuffer_getColors(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<VertexBuffer>(h)->colors.get(), outp(out)); });
}
int32_t M3G_VertexBuffer_getDefaultColor(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<VertexBuffer>(h)->defaultColor; });
}
int32_t M3G_VertexBuffer_getVertexCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<VertexBuffer>(h)->vertexCount(); });
}
int32_t M3G_VertexBuffer_setDefaultColor(M3GHandle h, int32_t value) {
  return run([&] { as<VertexBuffer>(h)->defaultColor = value; });
}

int32_t M3G_VertexBuffer_setNormals(M3GHandle h, M3GHandle value) {
  return run([&] {
    VertexBuffer* vb = as<VertexBuffer>(h);
    VertexArray* a = asOrNull<VertexArray>(value);
    if (a) require(a->components == 3, M3G_ERR_ARGUMENT);
    // Checked before the assignment, so a refused array leaves the old one in place.
    vb->checkCount(a, vb->normals.get());
    vb->normals = a;
  });
}

int32_t M3G_VertexBuffer_setColors(M3GHandle h, M3GHandle value) {
  return run([&] {
    VertexBuffer* vb = as<VertexBuffer>(h);
    VertexArray* a = asOrNull<VertexArray>(value);
    // Colours must be bytes; creation caps components at 4, so this admits 3 or 4.
    if (a) require(a->componentSize == 1 && a->components >= 3, M3G_ERR_ARGUMENT);
    vb->checkCount(a, vb->colors.get());
    vb->colors = a;
  });
}

int32_t M3G_VertexBuffer_getPositions(M3GHandle h, int32_t count, float* scaleBias,
                                      M3GHandle* out) {
  return run([&] {
    VertexBuffer* vb = as<VertexBuffer>(h);
    outp(out);
    // scaleBias receives the scale followed by three biases, hence room for 4 floats. With no
    // positions set it is left untouched and count is not checked.
    if (scaleBias && vb->positions) {
      require(count >= 4, M3G_ERR_ARGUMENT);
      scaleBias[0] = vb->posScale;
      for (int i = 0; i < 3; i++) scaleBias[1 + i] = vb->posBias[i];
    }
    handOut(vb->positions.get(), out);
  });
}

int32_t M3G_VertexBuffer_setPositions(M3GHandle h, M3GHandle positions, float scale,
                                      int32_t count, const float* bias) {
  return run([&] {
    VertexBuffer* vb = as<VertexBuffer>(h);
    VertexArray* a = asOrNull<VertexArray>(positions);
    if (a) {
      require(a->components == 3, M3G_ERR_ARGUMENT);
      require(bias == nullptr || count >= 3, M3G_ERR_ARGUMENT);
    }
    vb->checkCount(a, vb->positions.get());
    vb->positions = a;
    // Clearing the positions also resets the scale to 1 and the bias to 0, so no old values
    // remain. A null bias with a real array means zero bias.
    vb->posScale = a ? scale : 1.0f;
    for (int i = 0; i < 3; i++) vb->posBias[i] = (a && bias) ? bias[i] : 0.0f;
  });
}

int32_t M3G_VertexBuffer_getTexCoords(M3GHandle h, int32_t index, int32_t count,
                                      float* scaleBias, M3GHandle* out) {
  return run([&] {
    VertexBuffer* vb = as<VertexBuffer>(h);
    outp(out);
    require(index >= 0 && index < VertexBuffer::kTexUnits, M3G_ERR_INDEX);
    const Ref<VertexArray>& a = vb->texCoords[index];
    if (scaleBias && a) {
      // One float for the scale plus one per component, so a two-component array needs 3.
      require(count >= a->components + 1, M3G_ERR_ARGUMENT);
      scaleBias[0] = vb->texScale[index];
      for (int i = 0; i < a->components; i++) scaleBias[1 + i] = vb->texBias[index][i];
    }
    handOut(a.get(), out);
  });
}

int32_t M3G_VertexBuffer_setTexCoords(M3GHandle h, int32_t index, M3GHandle coords, float scale,
                                      int32_t count, const float* bias) {
  return run([&] {
    VertexBuffer* vb = as<VertexBuffer>(h);
    VertexArray* a = asOrNull<VertexArray>(coords);
    require(index >= 0 && index < VertexBuffer::kTexUnits, M3G_ERR_INDEX);
    if (a) {
      require(a->components == 2 || a->components == 3, M3G_ERR_ARGUMENT);
      require(bias == nullptr || count >= a->components, M3G_ERR_ARGUMENT);
    }
    vb->checkCount(a, vb->texCoords[index].get());
    vb->texCoords[index] = a;
    vb->texScale[index] = a ? scale : 1.0f;
    for (int i = 0; i < 3; i++) {
      // For two-component coordinates the third bias is set to 0, so one left from an earlier
      // three-component array does not linger.
      vb->texBias[index][i] = (a && bias && i < a->components) ? bias[i] : 0.0f;
    }
  });
}

// IndexBuffer and TriangleStripArray

int32_t M3G_IndexBuffer_getIndexCount(M3GHandle h, int32_t* out) {
  // Runs the same expansion as getIndices, so the two agree on the size. Strips of 5 and 4 indices
  // give 3 + 2 triangles, so the count is 15.
  return run([&] {
    Vec<int32_t> tris;
    as<IndexBuffer>(h)->triangles(tris);
    *outp(out) = static_cast<int32_t>(tris.size());
  });
}

int32_t M3G_IndexBuffer_getIndices(M3GHandle h, int32_t count, int32_t* indices) {
  return run([&] {
    IndexBuffer* ib = as<IndexBuffer>(h);
    require(indices != nullptr, M3G_ERR_NULL);
    Vec<int32_t> tris;
    ib->triangles(tris);
    require(count >= static_cast<int64_t>(tris.size()), M3G_ERR_ARGUMENT);
    // The data pointer of an empty list may be null, which memcpy must not be given even for zero
    // bytes.
    if (!tris.empty()) std::memcpy(indices, tris.data(), tris.size() * sizeof(int32_t));
  });
}

namespace {
/// Checks strip lengths (each 3 or more) and returns their sum.
int64_t stripTotal(int32_t count, const int32_t* lengths) {
  require(lengths != nullptr, M3G_ERR_NULL);
  require(count >= 1, M3G_ERR_ARGUMENT);
  int64_t total = 0;
  for (int32_t i = 0; i < count; i++) {
    // A strip shorter than 3 would yield no triangle.
    require(lengths[i] >= 3, M3G_ERR_ARGUMENT);
    total += lengths[i];
  }
  require(total <= kMaxElements, M3G_ERR_OUT_OF_MEMORY);
  return total;
}
}  // namespace

int32_t M3G_TriangleStripArray_createImplicit(int32_t firstIndex, int32_t count,
                                              const int32_t* stripLengths, M3GHandle* out) {
  return run([&] {
    outp(out);
    int64_t total = stripTotal(count, stripLengths);
    // The test is on the last index used: firstIndex 65530 with 6 indices ends at 65535 and
    // passes, while 7 fails. The indices are then written out in full, so triangles treats both
    // kinds of strip array alike.
    require(firstIndex >= 0 && firstIndex + total - 1 <= 65535, M3G_ERR_ARGUMENT);
    Owned<IndexBuffer> ib(new IndexBuffer());
    for (int64_t i = 0; i < total; i++) ib->indices.push_back(static_cast<int32_t>(firstIndex + i));
    ib->stripLengths.assign(stripLengths, stripLengths + count);
    handOut(ib.take(), out);
  });
}

int32_t M3G_TriangleStripArray_createExplicit(int32_t indexCount, const int32_t* indices,
                                              int32_t stripCount, const int32_t* stripLengths,
                                              M3GHandle* out) {
  return run([&] {
    outp(out);
    require(indices != nullptr, M3G_ERR_NULL);
    int64_t total = stripTotal(stripCount, stripLengths);
    // Must come before the loop below, which reads total entries from the caller's array. Indices
    // beyond the strips' total are neither checked nor kept.
    require(indexCount >= total, M3G_ERR_ARGUMENT);
    for (int64_t i = 0; i < total; i++) {
      require(indices[i] >= 0 && indices[i] <= 65535, M3G_ERR_ARGUMENT);
    }
    Owned<IndexBuffer> ib(new IndexBuffer());
    ib->indices.assign(indices, indices + total);
    ib->stripLengths.assign(stripLengths, stripLengths + stripCount);
    handOut(ib.take(), out);
  });
}

// Mesh

int32_t M3G_Mesh_create(M3GHandle vertexBuffer, M3GHandle indexBuffer, M3GHandle appearance,
                        M3GHandle* out) {
  // The single handles are passed as arrays of one through their addresses. ap is thus not null
  // even when the appearance handle is, and submeshes deals with the handle itself.
  return M3G_Mesh_createMulti(vertexBuffer, 1, &indexBuffer, 1, &appearance, out);
}

int32_t M3G_Mesh_createMulti(M3GHandle vertexBuffer, int32_t ic, const M3GHandle* ib, int32_t ac,
                             const M3GHandle* ap, M3GHandle* out) {
  return run([&] {
    outp(out);
    VertexBuffer* vb = as<VertexBuffer>(vertexBuffer);
    Vec<IndexBuffer*> ibs;
    Vec<Appearance*> aps;
    submeshes(ic, ib, ac, ap, ibs, aps);
    Owned<Mesh> m(new Mesh());
    m->init(vb, ibs, aps);
    handOut(m.take(), out);
  });
}

int32_t M3G_Mesh_getSubmeshCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = static_cast<int32_t>(as<Mesh>(h)->indexBuffers.size()); });
}

int32_t M3G_Mesh_getVertexBuffer(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<Mesh>(h)->vertexBuffer.get(), outp(out)); });
}

int32_t M3G_Mesh_getIndexBuffer(M3GHandle h, int32_t index, M3GHandle* out) {
  return run([&] {
    Mesh* m = as<Mesh>(h);
    outp(out);
    require(index >= 0 && static_cast<size_t>(index) < m->indexBuffers.size(), M3G_ERR_INDEX);
    handOut(m->indexBuffers[index].get(), out);
  });
}

int32_t M3G_Mesh_getAppearance(M3GHandle h, int32_t index, M3GHandle* out) {
  return run([&] {
    Mesh* m = as<Mesh>(h);
    outp(out);
    require(index >= 0 && static_cast<size_t>(index) < m->appearances.size(), M3G_ERR_INDEX);
    handOut(m->appearances[index].get(), out);
  });
}

int32_t M3G_Mesh_setAppearance(M3GHandle h, int32_t index, M3GHandle appearance) {
  return run([&] {
    Mesh* m = as<Mesh>(h);
    Appearance* a = asOrNull<Appearance>(appearance);
    require(index >= 0 && static_cast<size_t>(index) < m->appearances.size(), M3G_ERR_INDEX);
    m->appearances[index] = a;
  });
}

// SkinnedMesh

int32_t M3G_SkinnedMesh_create(M3GHandle vertexBuffer, M3GHandle indexBuffer, M3GHandle appearance,
                               M3GHandle skeleton, M3GHandle* out) {
  return M3G_SkinnedMesh_createMulti(vertexBuffer, 1, &indexBuffer, 1, &appearance, skeleton, out);
}

int32_t M3G_SkinnedMesh_createMulti(M3GHandle vertexBuffer, int32_t ic, const M3GHandle* ib,
                                    int32_t ac, const M3GHandle* ap, M3GHandle skeleton,
                                    M3GHandle* out) {
  return run([&] {
    outp(out);
    VertexBuffer* vb = as<VertexBuffer>(vertexBuffer);
    Vec<IndexBuffer*> ibs;
    Vec<Appearance*> aps;
    submeshes(ic, ib, ac, ap, ibs, aps);
    Group* skel = as<Group>(skeleton);
    // setSkeleton makes the same test, but here it runs before a mesh is built.
    require(skel->parent == nullptr && skel->classId() != M3G_CLASS_WORLD, M3G_ERR_ARGUMENT);
    Owned<SkinnedMesh> m(new SkinnedMesh());
    m->init(vb, ibs, aps);
    m->setSkeleton(skel);
    handOut(m.take(), out);
  });
}

int32_t M3G_SkinnedMesh_getSkeleton(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<SkinnedMesh>(h)->skeleton.get(), outp(out)); });
}

namespace {
// Climbs the parent links from the bone. The skeleton root itself counts as a bone, and a node
// elsewhere runs out of parents and gives false.
bool inSkeleton(const SkinnedMesh* m, const Node* bone) {
  for (const Node* n = bone; n; n = n->parent) {
    if (n == m->skeleton.get()) return true;
  }
  return false;
}
}  // namespace

int32_t M3G_SkinnedMesh_addTransform(M3GHandle h, M3GHandle bone, int32_t weight,
                                     int32_t firstVertex, int32_t numVertices) {
  return run([&] {
    SkinnedMesh* m = as<SkinnedMesh>(h);
    Node* b = as<Node>(bone);
    // Comes before toAncestor, which is asked for a path up to the skeleton.
    require(inSkeleton(m, b), M3G_ERR_ARGUMENT);
    require(weight > 0 && numVertices > 0 && firstVertex >= 0 &&
                static_cast<int64_t>(firstVertex) + numVertices <= 65535,
            M3G_ERR_ARGUMENT);
    // The at-rest pose: the bone's transform relative to the skeleton now.
    Mat4 rest = b->toAncestor(m->skeleton.get());
    // Takes the rest pose on into the space of the skeleton's parent, the mesh. BoneTransforms::of
    // builds the current transform in the same way, so an unmoved bone gives no displacement. With
    // the skeleton at identity, a bone at x = 5 now and x = 7 later shifts its vertices by 2.
    rest = mul(m->skeleton->composite(), rest);
    Mat4 inv;
    // A bone scaled to zero, for instance, has no inverse; the call then fails before an entry is
    // added.
    require(invert(rest, &inv), M3G_ERR_ARITHMETIC);
    // Adding the same bone again appends another entry, so its weights add up where the ranges
    // overlap.
    m->bones.push_back(SkinnedMesh::Bone{Ref<Node>(b), weight, firstVertex, numVertices, inv});
  });
}

int32_t M3G_SkinnedMesh_getBoneVertices(M3GHandle h, M3GHandle bone, int32_t indexCount,
                                        int32_t* indices, int32_t weightCount, float* weights,
                                        int32_t* out) {
  return run([&] {
    SkinnedMesh* m = as<SkinnedMesh>(h);
    Node* b = as<Node>(bone);
    outp(out);
    require(inSkeleton(m, b), M3G_ERR_ARGUMENT);
    int32_t vcount = m->vertexBuffer ? m->vertexBuffer->vertexCount() : 0;
    // Per vertex: the total weight of all bones and this bone's share.
    Vec<int64_t> total(static_cast<size_t>(vcount), 0), mine(static_cast<size_t>(vcount), 0);
    for (const auto& bn : m->bones) {
      // A range may reach past the vertices the buffer now has, and the surplus is skipped. first
      // + count cannot overflow, as addTransform caps it at 65535.
      for (int32_t v = bn.first; v < bn.first + bn.count && v < vcount; v++) {
        total[v] += bn.weight;
        if (bn.node.get() == b) mine[v] += bn.weight;
      }
    }
    int32_t n = 0;
    for (int32_t v = 0; v < vcount; v++) n += mine[v] > 0 ? 1 : 0;
    // With both arrays null the call only reports n, so a caller can ask for the size first.
    // Otherwise both sizes are checked before anything is written.
    if (indices || weights) {
      require((!indices || indexCount >= n) && (!weights || weightCount >= n), M3G_ERR_ARGUMENT);
      int32_t k = 0;
      for (int32_t v = 0; v < vcount; v++) {
        if (mine[v] <= 0) continue;
        if (indices) indices[k] = v;
        // Weights come out as shares: 3 from this bone and 1 from another give 0.75. The total is
        // at least mine[v], which is positive here, so there is no division by zero.
        if (weights) weights[k] = static_cast<float>(mine[v]) / static_cast<float>(total[v]);
        k++;
      }
    }
    *out = n;
  });
}

int32_t M3G_SkinnedMesh_getBoneTransform(M3GHandle h, M3GHandle bone, M3GHandle transform) {
  return run([&] {
    SkinnedMesh* m = as<SkinnedMesh>(h);
    Node* b = as<Node>(bone);
    TransformObj* t = as<TransformObj>(transform);
    require(inSkeleton(m, b), M3G_ERR_ARGUMENT);
    // The first entry for the bone decides, even if a later one was added in another pose. A node
    // of the skeleton that was never added as a bone ends in the failure below.
    for (const auto& bn : m->bones) {
      if (bn.node.get() == b) {
        t->mat = bn.restInverse;
        return;
      }
    }
    fail(M3G_ERR_ARGUMENT);
  });
}

// MorphingMesh

int32_t M3G_MorphingMesh_create(M3GHandle base, int32_t targetCount, const M3GHandle* targets,
                                M3GHandle indexBuffer, M3GHandle appearance, M3GHandle* out) {
  return M3G_MorphingMesh_createMulti(base, targetCount, targets, 1, &indexBuffer, 1, &appearance,
                                      out);
}

int32_t M3G_MorphingMesh_createMulti(M3GHandle base, int32_t tc, const M3GHandle* targets,
                                     int32_t ic, const M3GHandle* ib, int32_t ac,
                                     const M3GHandle* ap, M3GHandle* out) {
  return run([&] {
    outp(out);
    VertexBuffer* vb = as<VertexBuffer>(base);
    require(targets != nullptr, M3G_ERR_NULL);
    require(tc >= 0, M3G_ERR_ARGUMENT);
    Vec<VertexBuffer*> ts;
    for (int32_t i = 0; i < tc; i++) ts.push_back(as<VertexBuffer>(targets[i]));
    Vec<IndexBuffer*> ibs;
    Vec<Appearance*> aps;
    submeshes(ic, ib, ac, ap, ibs, aps);
    Owned<MorphingMesh> m(new MorphingMesh());
    m->init(vb, ibs, aps);
    // Vertex counts are not compared with the base here; morphedVertices skips a target's array
    // that is shorter than the base positions.
    for (VertexBuffer* t : ts) m->targets.push_back(Ref<VertexBuffer>(t));
    // One weight per target, which the weight getter and setter rely on. At zero the mesh starts
    // in its base shape.
    m->weights.assign(ts.size(), 0.0f);
    handOut(m.take(), out);
  });
}

int32_t M3G_MorphingMesh_getMorphTargetCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = static_cast<int32_t>(as<MorphingMesh>(h)->targets.size()); });
}

int32_t M3G_MorphingMesh_getMorphTarget(M3GHandle h, int32_t index, M3GHandle* out) {
  return run([&] {
    MorphingMesh* m = as<MorphingMesh>(h);
    outp(out);
    require(index >= 0 && static_cast<size_t>(index) < m->targets.size(), M3G_ERR_INDEX);
    handOut(m->targets[index].get(), out);
  });
}

int32_t M3G_MorphingMesh_getWeights(M3GHandle h, int32_t count, float* weights) {
  return run([&] {
    MorphingMesh* m = as<MorphingMesh>(h);
    require(weights != nullptr, M3G_ERR_NULL);
    require(count >= static_cast<int64_t>(m->weights.size()), M3G_ERR_ARGUMENT);
    for (size_t i = 0; i < m->weights.size(); i++) weights[i] = m->weights[i];
  });
}

int32_t M3G_MorphingMesh_setWeights(M3GHandle h, int32_t count, const float* weights) {
  return run([&] {
    MorphingMesh* m = as<MorphingMesh>(h);
    require(weights != nullptr, M3G_ERR_NULL);
    // The caller must supply a value for each target; surplus values are ignored. As the check
    // precedes the loop, a failed call changes no weight.
    require(count >= static_cast<int64_t>(m->weights.size()), M3G_ERR_ARGUMENT);
    for (size_t i = 0; i < m->weights.size(); i++) m->weights[i] = weights[i];
  });
}

}  // extern "C"
