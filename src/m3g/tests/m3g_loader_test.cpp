// The file reader: files written by the test-side writer load back object for object (plain
// and compressed, in one call or byte by byte), external references stop the feeding once,
// the variant identifier is admitted only when asked, and damaged files give their codes.
#include <gtest/gtest.h>

#include <functional>

#include "m3g_writer.h"

using namespace m3gtest;

namespace {

struct Loader : ::testing::Test {
  void SetUp() override { ASSERT_EQ(1, M3G_Engine_init()); }
  void TearDown() override { M3G_Engine_term(); }
};

// Object indices: 1 is the header; the objects below follow from 2.
Obj vertexArray() {  // 2: three 3-component shorts, delta-encoded
  Out o;
  o.object3d(20).u8(2).u8(3).u8(1).u16(3);
  // (1,2,3), (4,6,8), (0,0,0) as deltas.
  for (int v : {1, 2, 3, 3, 4, 5, -4, -6, -8}) o.u16(static_cast<uint16_t>(v));
  return {20, o.b};
}
Obj vertexBuffer() {  // 3
  Out o;
  o.object3d(21).u8(10).u8(20).u8(30).u8(255).u32(2).f32(1).f32(2).f32(3).f32(0.5f).u32(0).u32(0).u32(0);
  return {21, o.b};
}
Obj strips() {  // 4: explicit byte indices 0 1 2
  Out o;
  o.object3d(11).u8(129).u32(3).u8(0).u8(1).u8(2).u32(1).u32(3);
  return {11, o.b};
}
Obj material() {  // 5
  Out o;
  o.object3d(13).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(0x80).u8(7).u8(8).u8(9).u8(10).u8(11).u8(12);
  o.f32(64).boolean(true);
  return {13, o.b};
}
Obj appearance() {  // 6
  Out o;
  o.object3d(3).u8(static_cast<uint8_t>(-3)).u32(0).u32(0).u32(0).u32(5).u32(0);
  return {3, o.b};
}
Obj mesh() {  // 7
  Out o;
  o.object3d(14).plainNode().u32(3).u32(1).u32(4).u32(6);
  return {14, o.b};
}
Obj camera() {  // 8
  Out o;
  o.object3d(5).plainNode().u8(50).f32(60).f32(1.5f).f32(0.1f).f32(100);
  return {5, o.b};
}
Obj world() {  // 9: children mesh and camera, active camera 8
  Out o;
  o.object3d(22).plainNode().u32(2).u32(7).u32(8).u32(8).u32(0);
  return {22, o.b};
}

std::vector<std::vector<Obj>> scene() {
  return {{vertexArray(), vertexBuffer(), strips()}, {material(), appearance(), mesh(), camera(), world()}};
}

/// Recomputes the Adler-32 of the section starting at s after a test changed its bytes.
void resum(Bytes& f, size_t s) {
  uint32_t len = f[s + 1] | f[s + 2] << 8 | f[s + 3] << 16 | uint32_t(f[s + 4]) << 24;
  uint32_t sum = static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0), f.data() + s, len - 4));
  for (int i = 0; i < 4; i++) f[s + len - 4 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

int32_t intOf(int32_t (*op)(M3GHandle, int32_t*), M3GHandle h) {
  int32_t v = -12345;
  EXPECT_EQ(1, op(h, &v));
  return v;
}

/// Checks the loaded scene against what the writer put in.
void checkScene(M3GHandle w) {
  EXPECT_EQ(27, intOf(M3G_Object3D_getClassId, w));
  EXPECT_EQ(22, intOf(M3G_Object3D_getUserID, w));
  ASSERT_EQ(2, intOf(M3G_Group_getChildCount, w));
  M3GHandle m = 0, cam = 0, active = 0, vb = 0, va = 0, ap = 0, mat = 0, ib = 0;
  M3G_Group_getChild(w, 0, &m);
  M3G_Group_getChild(w, 1, &cam);
  M3G_World_getActiveCamera(w, &active);
  EXPECT_EQ(cam, active);
  float params[4];
  int32_t type = 0;
  M3G_Camera_getProjectionParams(cam, 4, params, &type);
  EXPECT_EQ(50, type);
  EXPECT_EQ(60, params[0]);
  EXPECT_EQ(1.5f, params[1]);
  EXPECT_EQ(100, params[3]);
  M3G_Mesh_getVertexBuffer(m, &vb);
  EXPECT_EQ(static_cast<int32_t>(0xFF0A141E), intOf(M3G_VertexBuffer_getDefaultColor, vb));
  float sb[4];
  M3G_VertexBuffer_getPositions(vb, 4, sb, &va);
  EXPECT_EQ((std::vector<float>{0.5f, 1, 2, 3}), std::vector<float>(sb, sb + 4));
  int16_t v[9];
  ASSERT_EQ(1, M3G_VertexArray_getShorts(va, 0, 3, 9, v));
  EXPECT_EQ((std::vector<int16_t>{1, 2, 3, 4, 6, 8, 0, 0, 0}), std::vector<int16_t>(v, v + 9));
  M3G_Mesh_getIndexBuffer(m, 0, &ib);
  EXPECT_EQ(3, intOf(M3G_IndexBuffer_getIndexCount, ib));
  M3G_Mesh_getAppearance(m, 0, &ap);
  EXPECT_EQ(-3, intOf(M3G_Appearance_getLayer, ap));
  M3G_Appearance_getMaterial(ap, &mat);
  int32_t c = 0;
  M3G_Material_getColor(mat, 1024, &c);
  EXPECT_EQ(0x010203, c);
  M3G_Material_getColor(mat, 2048, &c);
  EXPECT_EQ(static_cast<int32_t>(0x80040506), c);
  M3G_Material_getColor(mat, 8192, &c);
  EXPECT_EQ(0x0A0B0C, c);
  for (M3GHandle h : {m, cam, active, vb, va, ap, mat, ib}) M3G_Object3D_release(h);
}

}  // namespace

TEST_F(Loader, WrittenFilesLoadBack) {
  for (bool compress : {false, true}) {
    for (size_t block : {size_t(0), size_t(1), size_t(13)}) {
      SCOPED_TRACE(testing::Message() << "compress " << compress << " block " << block);
      LoadResult r = load(file(scene(), compress), block);
      EXPECT_EQ(-1, r.feed);
      EXPECT_EQ(-1, r.end);
      ASSERT_EQ(1u, r.roots.size());  // everything else hangs off the world
      checkScene(r.roots[0]);
      r.release();
    }
  }
}

TEST_F(Loader, ExtraBytesAfterTheFileEnd) {
  Bytes f = file(scene());
  f.push_back(0x42);
  LoadResult r = load(f);
  EXPECT_EQ(-11, r.feed);
  EXPECT_EQ(-1, r.end);
  EXPECT_EQ(1u, r.roots.size());
  r.release();
}

TEST_F(Loader, VariantIdentifier) {
  Bytes f = file(scene());
  const uint8_t variant[12] = {0xBB, 'Z', 'E', 'R', 'O', 'Z', 'I', 0xAB, 0x0D, 0x0A, 0x1A, 0x0A};
  std::copy(variant, variant + 12, f.begin());
  LoadResult refused = load(f, 0, false);
  EXPECT_EQ(-7, refused.feed);
  M3GHandle l = 0;
  M3G_Loader_create(&l);
  int32_t rc = 0, ext = 0;
  M3G_Loader_onDataStart(l, 1, &rc);
  M3G_Loader_onData(l, 12, f.data(), 0, 5, &rc);  // the identifier split across calls
  EXPECT_EQ(-1, rc);
  M3G_Loader_onData(l, static_cast<int32_t>(f.size()), f.data(), 5, static_cast<int32_t>(f.size() - 5), &rc);
  EXPECT_EQ(-1, rc);
  M3G_Loader_onDataEnd(l, &rc);
  EXPECT_EQ(-1, rc);
  M3G_Loader_getbContainsExtensions(l, &ext);
  EXPECT_EQ(1, ext);
  M3G_Object3D_release(l);
}

TEST_F(Loader, ExternalReferencesStopOnce) {
  // The XREFs are objects 2 and 3; the world (index 4) has the first as its child.
  Out w;
  w.object3d(22).plainNode().u32(1).u32(2).u32(0).u32(0);
  Bytes f = file({{Obj{22, w.b}}}, false, {"a.m3g", "dir/b.m3g"});
  M3GHandle l = 0;
  M3G_Loader_create(&l);
  int32_t rc = 0;
  M3G_Loader_onDataStart(l, 0, &rc);
  ASSERT_EQ(1, M3G_Loader_onData(l, static_cast<int32_t>(f.size()), f.data(), 0,
                                 static_cast<int32_t>(f.size()), &rc));
  ASSERT_GE(rc, 0);
  int32_t len = 0;
  ASSERT_EQ(1, M3G_Loader_getXREFName(l, 0, nullptr, &len));
  EXPECT_EQ(5, len);
  uint8_t name[16] = {};
  M3G_Loader_getXREFName(l, 16, name, &len);
  EXPECT_EQ("a.m3g", std::string(reinterpret_cast<char*>(name), 5));
  M3GHandle g = 0, mat = 0;
  M3G_Group_create(&g);
  M3G_Material_create(&mat);
  ASSERT_EQ(1, M3G_Loader_resolveXREF(l, g));
  M3G_Loader_getXREFName(l, 0, nullptr, &len);
  EXPECT_EQ(9, len);
  ASSERT_EQ(1, M3G_Loader_resolveXREF(l, mat));
  M3G_Loader_getXREFName(l, 0, nullptr, &len);
  EXPECT_EQ(-1, len);
  int32_t resume = rc;
  M3G_Loader_onData(l, static_cast<int32_t>(f.size()), f.data(), resume,
                    static_cast<int32_t>(f.size()) - resume, &rc);
  EXPECT_EQ(-1, rc);
  M3G_Loader_onDataEnd(l, &rc);
  EXPECT_EQ(-1, rc);
  int32_t roots = 0;
  M3G_Loader_getRootCount(l, &roots);
  EXPECT_EQ(2, roots);  // the world and the unused material
  M3GHandle parent = 0;
  M3G_Node_getParent(g, &parent);
  EXPECT_NE(0u, parent);
  for (M3GHandle h : {parent, g, mat, l}) M3G_Object3D_release(h);

  // An XREF that resolves to an object of the wrong class fails the file.
  M3GHandle l2 = 0, mat2 = 0;
  M3G_Loader_create(&l2);
  M3G_Material_create(&mat2);
  M3G_Loader_onDataStart(l2, 0, &rc);
  M3G_Loader_onData(l2, static_cast<int32_t>(f.size()), f.data(), 0, static_cast<int32_t>(f.size()), &rc);
  resume = rc;
  M3G_Loader_resolveXREF(l2, mat2);
  M3G_Loader_resolveXREF(l2, mat2);
  M3G_Loader_onData(l2, static_cast<int32_t>(f.size()), f.data(), resume,
                    static_cast<int32_t>(f.size()) - resume, &rc);
  EXPECT_EQ(-8, rc);
  // Feeding on with references left unresolved is refused.
  M3GHandle l3 = 0;
  M3G_Loader_create(&l3);
  M3G_Loader_onDataStart(l3, 0, &rc);
  M3G_Loader_onData(l3, static_cast<int32_t>(f.size()), f.data(), 0, static_cast<int32_t>(f.size()), &rc);
  resume = rc;
  M3G_Loader_onData(l3, static_cast<int32_t>(f.size()), f.data(), resume,
                    static_cast<int32_t>(f.size()) - resume, &rc);
  EXPECT_EQ(-3, rc);
  for (M3GHandle h : {l2, mat2, l3}) M3G_Object3D_release(h);
}

TEST_F(Loader, DamagedFiles) {
  Bytes good = file(scene());
  // Positions inside the file: the header section starts at 12; its object data at 12 + 9 + 5.
  size_t headerObj = 12 + 9 + 5;
  size_t firstSection = 12 + section({Obj{0, Out().u8(1).u8(0).boolean(false).u32(0).u32(0).str("zelk test").b}}, false).size();
  struct Row {
    const char* what;
    std::function<Bytes()> make;
    int32_t code;  // the first error the feed or the end reports
  } rows[] = {
      {"identifier", [&] { Bytes f = good; f[3] = 'X'; return f; }, -7},
      {"checksum", [&] { Bytes f = good; f[firstSection + 20] ^= 1; return f; }, -9},
      {"version 2.0", [&] {
         Out h;
         h.u8(2).u8(0).boolean(false).u32(0).u32(0).str("x");
         Bytes f(kJsr184Id, kJsr184Id + 12);
         Bytes s = section({Obj{0, h.b}}, false);
         f.insert(f.end(), s.begin(), s.end());
         return f;
       }, -7},
      {"truncated", [&] { return Bytes(good.begin(), good.end() - 10); }, -8},
      {"truncated identifier", [&] { return Bytes(good.begin(), good.begin() + 6); }, -7},
      {"total size too small", [&] {
         Bytes f = good;
         f[headerObj + 3] = 20;  // the header's total file size
         f[headerObj + 4] = f[headerObj + 5] = f[headerObj + 6] = 0;
         resum(f, 12);
         return f;
       }, -7},
      {"forward object index", [&] {
         auto s = scene();
         Out m;
         m.object3d(14).plainNode().u32(3).u32(1).u32(4).u32(10);  // appearance 10 comes later
         s[1][2] = Obj{14, m.b};
         return file(s);
       }, -8},
      {"index of the wrong class", [&] {
         auto s = scene();
         Out m;
         m.object3d(14).plainNode().u32(2).u32(1).u32(4).u32(6);  // a VertexArray as buffer
         s[1][2] = Obj{14, m.b};
         return file(s);
       }, -8},
      {"count beyond the object", [&] {
         Out g;
         g.object3d(9).plainNode().u32(0x40000000);
         return file({{Obj{9, g.b}}});
       }, -8},
      {"boolean 2", [&] {
         Out g;
         g.object3d(9).boolean(false).boolean(false).u8(2).boolean(true).u8(255).u32(0).boolean(false).u32(0);
         return file({{Obj{9, g.b}}});
       }, -8},
      {"two parents", [&] {
         Out c, g1, g2;
         c.object3d(1).plainNode().u32(0);
         g1.object3d(2).plainNode().u32(1).u32(2);
         g2.object3d(3).plainNode().u32(1).u32(2);
         return file({{Obj{9, c.b}, Obj{9, g1.b}, Obj{9, g2.b}}});
       }, -8},
      {"bytes left in an object", [&] {
         Out g;
         g.object3d(9).plainNode().u32(0).u8(0);
         return file({{Obj{9, g.b}}});
       }, -8},
      {"unknown object type", [&] { return file({{Obj{23, Out().object3d(1).b}}}); }, -8},
      {"inflated size claim", [&] {
         Bytes f = file(scene(), true);
         size_t s = firstSection;  // the first object section: claim 64 MB uncompressed
         f[s + 5] = 0;
         f[s + 6] = 0;
         f[s + 7] = 0;
         f[s + 8] = 4;
         resum(f, s);
         return f;
       }, -8},
      {"vertex count beyond the bytes", [&] {
         Out va;
         va.object3d(1).u8(2).u8(3).u8(0).u16(60000).u16(1);
         return file({{Obj{20, va.b}}});
       }, -8},
      {"keyframes beyond the bytes", [&] {
         Out k;
         k.object3d(1).u8(176).u8(192).u8(0).u32(100).u32(0).u32(0).u32(3).u32(0x10000000);
         return file({{Obj{19, k.b}}});
       }, -8},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    LoadResult res = load(r.make());
    int32_t first = res.feed != -1 && res.feed != -11 ? res.feed : res.end;
    EXPECT_EQ(r.code, first);
    EXPECT_TRUE(res.roots.empty());
    res.release();
  }
}

TEST_F(Loader, FeedingRangeAndStateErrors) {
  M3GHandle l = 0;
  M3G_Loader_create(&l);
  int32_t rc = 0;
  uint8_t b[4] = {};
  EXPECT_EQ(1, M3G_Loader_onData(l, 4, b, 0, 4, &rc));
  EXPECT_EQ(-2, rc);  // fed before it was started
  M3G_Loader_onDataStart(l, 0, &rc);
  EXPECT_EQ(0, M3G_Loader_onData(l, 4, b, 2, 3, &rc));
  EXPECT_EQ(8, lastError());
  ASSERT_EQ(1, M3G_Loader_onError(l, -10));
  M3G_Loader_onDataEnd(l, &rc);
  EXPECT_EQ(-10, rc);
  M3GHandle root = 0;
  EXPECT_EQ(0, M3G_Loader_getRoot(l, 0, &root));
  EXPECT_EQ(8, lastError());
  M3G_Object3D_release(l);
}

TEST_F(Loader, SpriteKeepsItsWholeNodePart) {
  // Objects from 2: a group A, an image, a sprite whose node part carries a translation,
  // alpha 128, picking off, scope 5 and a z alignment to A, and a root group holding A and
  // the sprite.
  Out a, image, sprite, root;
  a.object3d(1).plainNode().u32(0);
  image.object3d(2).u8(99).boolean(true).u32(4).u32(4);
  sprite.object3d(3);
  sprite.boolean(true).f32(1).f32(2).f32(3).f32(1).f32(1).f32(1).f32(0).f32(0).f32(1).f32(0);
  sprite.boolean(false);
  sprite.boolean(true).boolean(false).u8(128).u32(5);
  sprite.boolean(true).u8(145).u8(144).u32(2).u32(0);  // z: ORIGIN of A; y: NONE
  sprite.u32(3).u32(0).boolean(true).u32(0).u32(0).u32(4).u32(4);
  root.object3d(4).plainNode().u32(2).u32(2).u32(4);
  Bytes f = file({{Obj{9, a.b}, Obj{10, image.b}, Obj{18, sprite.b}, Obj{9, root.b}}});
  LoadResult r = load(f);
  ASSERT_EQ(-1, r.end) << "the file loads";
  ASSERT_EQ(1u, r.roots.size());
  M3GHandle s = 0;
  ASSERT_EQ(1, M3G_Object3D_find(r.roots[0], 3, &s));
  ASSERT_NE(0u, s);
  int32_t target = 0;
  ASSERT_EQ(1, M3G_Node_getAlignmentTarget(s, 148, &target));
  EXPECT_EQ(145, target) << "the z alignment of a sprite's node part";
  M3GHandle ref = 0;
  ASSERT_EQ(1, M3G_Node_getAlignmentReference(s, 148, &ref));
  ASSERT_NE(0u, ref);
  EXPECT_EQ(1, intOf(M3G_Object3D_getUserID, ref));
  M3G_Object3D_release(ref);
  int32_t scope = 0;
  ASSERT_EQ(1, M3G_Node_getScope(s, &scope));
  EXPECT_EQ(5, scope);
  float t[3] = {};
  ASSERT_EQ(1, M3G_Transformable_getTranslation(s, t));
  EXPECT_EQ(2.0f, t[1]);
  M3G_Object3D_release(s);
  r.release();
}
