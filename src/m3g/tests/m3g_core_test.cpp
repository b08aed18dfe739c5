// The engine and object model: version and properties, handles and reference counts, class
// numbers, and the error number of the argument checks the glue relies on.
#include <gtest/gtest.h>

#include <functional>

#include "m3g_writer.h"

using namespace m3gtest;

namespace {

struct Kit : ::testing::Test {
  void SetUp() override { ASSERT_EQ(1, M3G_Engine_init()); }
  void TearDown() override { M3G_Engine_term(); }
};

M3GHandle make(int32_t (*create)(M3GHandle*)) {
  M3GHandle h = 0;
  EXPECT_EQ(1, create(&h));
  return h;
}

int32_t refs(M3GHandle h) {
  int32_t n = -1;
  M3G_Object3D_getRefCount(h, &n);
  return n;
}

}  // namespace

TEST_F(Kit, VersionAndProperties) {
  int32_t v[5] = {};
  ASSERT_EQ(1, M3G_Engine_getVersion(v));
  EXPECT_EQ((std::vector<int32_t>{2, 2, 0, 438, 0}), std::vector<int32_t>(v, v + 5));
  const int32_t expected[14] = {0, 0, 0, 0, 1, 1, 256, 1024, 1024, 1024, 2, 2, 1024, 1024};
  for (int32_t i = 0; i < 14; i++) {
    int32_t out = -1;
    EXPECT_EQ(1, M3G_Graphics3D_getProperty(i, &out));
    EXPECT_EQ(expected[i], out) << i;
    EXPECT_EQ(0, lastError());
  }
  int32_t out = 0;
  EXPECT_EQ(0, M3G_Graphics3D_getProperty(14, &out));
  EXPECT_EQ(15, lastError());
  EXPECT_EQ(0, M3G_Graphics3D_getProperty(-1, &out));
  EXPECT_EQ(15, lastError());
}

TEST_F(Kit, ClassIdsOfConstructors) {
  struct Row {
    int32_t (*create)(M3GHandle*);
    int32_t id;
  } rows[] = {
      {M3G_AnimationController_create, 0}, {M3G_Appearance_create, 2}, {M3G_Background_create, 3},
      {M3G_Camera_create, 4}, {M3G_CompositingMode_create, 5}, {M3G_Fog_create, 6},
      {M3G_Graphics3D_getInstance, 7}, {M3G_Group_create, 8}, {M3G_Light_create, 11},
      {M3G_Loader_create, 12}, {M3G_Material_create, 13}, {M3G_PolygonMode_create, 17},
      {M3G_RayIntersection_create, 18}, {M3G_Transform_create, 23}, {M3G_VertexBuffer_create, 26},
      {M3G_World_create, 27},
  };
  for (const auto& r : rows) {
    M3GHandle h = make(r.create);
    int32_t id = -1;
    EXPECT_EQ(1, M3G_Object3D_getClassId(h, &id));
    EXPECT_EQ(r.id, id);
    M3G_Object3D_release(h);
  }
  M3GHandle img = 0, va = 0, ks = 0, tsa = 0;
  ASSERT_EQ(1, M3G_Image2D_createMutable(99, 4, 4, &img));
  ASSERT_EQ(1, M3G_VertexArray_create(3, 3, 2, &va));
  ASSERT_EQ(1, M3G_KeyframeSequence_create(2, 3, 176, &ks));
  int32_t strip[] = {3};
  ASSERT_EQ(1, M3G_TriangleStripArray_createImplicit(0, 1, strip, &tsa));
  for (auto [h, id] : {std::pair{img, 9}, {va, 25}, {ks, 10}, {tsa, 24}}) {
    int32_t got = -1;
    M3G_Object3D_getClassId(h, &got);
    EXPECT_EQ(id, got);
    M3G_Object3D_release(h);
  }
}

TEST_F(Kit, HandlesAndReferenceCounts) {
  M3GHandle g = make(M3G_Group_create), c = make(M3G_Group_create);
  EXPECT_EQ(1, refs(c));
  ASSERT_EQ(1, M3G_Group_addChild(g, c));
  EXPECT_EQ(2, refs(c));  // the caller's and the parent's; the parent link is not counted
  EXPECT_EQ(1, refs(g));
  M3GHandle got = 0;
  ASSERT_EQ(1, M3G_Group_getChild(g, 0, &got));
  EXPECT_EQ(c, got);
  EXPECT_EQ(3, refs(c));  // a getter hands out one reference
  M3G_Object3D_release(got);
  M3G_Object3D_release(c);
  EXPECT_EQ(1, refs(c));  // alive through its parent
  M3G_Object3D_release(g);  // frees the group, then the child
  int32_t n = 0;
  EXPECT_EQ(0, M3G_Object3D_getRefCount(c, &n));
  EXPECT_EQ(15, lastError());  // a stale handle names nothing
  M3GHandle fresh = make(M3G_Group_create);
  EXPECT_NE(c, fresh);  // a reused slot gets a new handle
  EXPECT_EQ(0, M3G_Object3D_getRefCount(0, &n));
  EXPECT_EQ(16, lastError());
  M3G_Object3D_release(fresh);
}

TEST_F(Kit, PeersInCyclesAreFreed) {
  // A node aligned to its own parent, and a skinned mesh whose skeleton's parent is the mesh:
  // neither back link is counted, so releasing the outside handles frees everything.
  M3GHandle g = make(M3G_Group_create), n = make(M3G_Group_create);
  ASSERT_EQ(1, M3G_Group_addChild(g, n));
  ASSERT_EQ(1, M3G_Node_setAlignment(n, g, 145, 0, 144));
  EXPECT_EQ(1, refs(g));
  M3G_Object3D_release(n);
  M3G_Object3D_release(g);
  int32_t x = 0;
  EXPECT_EQ(0, M3G_Object3D_getRefCount(g, &x));
  EXPECT_EQ(0, M3G_Object3D_getRefCount(n, &x));
}

TEST_F(Kit, UserParameters) {
  M3GHandle g = make(M3G_Group_create);
  const uint8_t v5[] = {1, 2};
  ASSERT_EQ(1, M3G_Object3D_addUserParameter(g, 5, 2, v5));
  ASSERT_EQ(1, M3G_Object3D_addUserParameter(g, 9, 0, nullptr));
  int32_t id = 0, len = 0;
  ASSERT_EQ(1, M3G_Object3D_getUserParameterID(g, 1, &id));
  EXPECT_EQ(9, id);
  ASSERT_EQ(1, M3G_Object3D_getUserParameterValue(g, 0, 0, nullptr, &len));
  EXPECT_EQ(2, len);
  uint8_t buf[4] = {9, 9, 9, 9};
  ASSERT_EQ(1, M3G_Object3D_getUserParameterValue(g, 0, 4, buf, &len));
  EXPECT_EQ(1, buf[0]);
  EXPECT_EQ(2, buf[1]);
  EXPECT_EQ(9, buf[2]);
  ASSERT_EQ(1, M3G_Object3D_getUserParameterValue(g, 2, 0, nullptr, &len));
  EXPECT_EQ(-1, len);
  ASSERT_EQ(1, M3G_Object3D_removeUserParameters(g, nullptr));
  ASSERT_EQ(1, M3G_Object3D_getUserParameterValue(g, 0, 0, nullptr, &len));
  EXPECT_EQ(-1, len);
  M3G_Object3D_release(g);
}

TEST_F(Kit, ArgumentChecksGiveTheirErrorNumbers) {
  M3GHandle g = make(M3G_Group_create), mat = make(M3G_Material_create),
            t = make(M3G_Transform_create), light = make(M3G_Light_create),
            cam = make(M3G_Camera_create), cm = make(M3G_CompositingMode_create),
            pm = make(M3G_PolygonMode_create), fog = make(M3G_Fog_create),
            ap = make(M3G_Appearance_create), bg = make(M3G_Background_create),
            vb = make(M3G_VertexBuffer_create), ac = make(M3G_AnimationController_create);
  M3GHandle img = 0, npot = 0, va = 0, ks = 0;
  ASSERT_EQ(1, M3G_Image2D_createMutable(100, 8, 8, &img));
  ASSERT_EQ(1, M3G_Image2D_create(97, 3, 2, 6, (const uint8_t*)"abcdef", &npot));
  ASSERT_EQ(1, M3G_VertexArray_create(4, 3, 2, &va));
  ASSERT_EQ(1, M3G_KeyframeSequence_create(2, 3, 176, &ks));
  M3GHandle out = 0;
  int32_t iout = 0;
  float f16[16] = {}, f3[3] = {0, 0, 0}, rot0[4] = {30, 0, 0, 0};
  int16_t s4[12] = {};
  struct Row {
    const char* what;
    std::function<int32_t()> call;
    int32_t error;
  } rows[] = {
      {"handle 0 as receiver", [&] { return M3G_Group_getChildCount(0, &iout); }, 16},
      {"wrong class", [&] { return M3G_Group_addChild(g, mat); }, 15},
      {"child index", [&] { return M3G_Group_getChild(g, 0, &out); }, 8},
      {"null out", [&] { return M3G_Group_getChildCount(g, nullptr); }, 16},
      {"image format", [&] { return M3G_Image2D_createMutable(95, 4, 4, &out); }, 15},
      {"image width 0", [&] { return M3G_Image2D_createMutable(99, 0, 4, &out); }, 15},
      {"image 32768 wide", [&] { return M3G_Image2D_createMutable(99, 32768, 1, &out); }, 2},
      {"image pixels missing", [&] { return M3G_Image2D_create(99, 2, 2, 0, nullptr, &out); }, 16},
      {"image pixels short", [&] { return M3G_Image2D_create(99, 2, 2, 11, (const uint8_t*)"x", &out); }, 15},
      {"set on immutable", [&] { return M3G_Image2D_set(npot, 0, 0, 1, 1, 1, (const uint8_t*)"x"); }, 14},
      {"set outside", [&] { return M3G_Image2D_set(img, 7, 7, 2, 2, 16, (const uint8_t*)"0123456789abcdef"); }, 15},
      {"texture not power of two", [&] { return M3G_Texture2D_create(npot, &out); }, 15},
      {"texture image null", [&] { return M3G_Texture2D_create(0, &out); }, 16},
      {"transform get short", [&] { return M3G_Transform_get(t, 10, f16); }, 15},
      {"transform get null", [&] { return M3G_Transform_get(t, 16, nullptr); }, 16},
      {"rotate about zero axis", [&] { return M3G_Transform_postRotate(t, rot0); }, 15},
      {"singular invert", [&] {
         float z[3] = {0, 1, 1};
         M3G_Transform_postScale(t, z);
         return M3G_Transform_invert(t);
       }, 3},
      {"orientation zero axis", [&] { return M3G_Transformable_setOrientation(g, rot0); }, 15},
      {"alpha factor", [&] { return M3G_Node_setAlphaFactor(g, 1.5f); }, 15},
      {"alignment target", [&] { return M3G_Node_setAlignment(g, 0, 150, 0, 144); }, 15},
      {"alignment to self", [&] { return M3G_Node_setAlignment(g, g, 145, 0, 144); }, 15},
      {"alignment axis", [&] { return M3G_Node_getAlignmentTarget(g, 146, &iout); }, 15},
      {"perspective fovy", [&] { return M3G_Camera_setPerspective(cam, 180, 1, 1, 10); }, 15},
      {"perspective near", [&] { return M3G_Camera_setPerspective(cam, 60, 1, 0, 10); }, 15},
      {"parallel near = far", [&] { return M3G_Camera_setParallel(cam, 2, 1, 5, 5); }, 15},
      {"generic null", [&] { return M3G_Camera_setGeneric(cam, 0); }, 16},
      {"light mode", [&] { return M3G_Light_setMode(light, 127); }, 15},
      {"spot angle", [&] { return M3G_Light_setSpotAngle(light, 91); }, 15},
      {"spot exponent", [&] { return M3G_Light_setSpotExponent(light, 129); }, 15},
      {"attenuation zero", [&] { return M3G_Light_setAttenuation(light, 0, 0, 0); }, 15},
      {"blending", [&] { return M3G_CompositingMode_setBlending(cm, 63); }, 15},
      {"alpha threshold", [&] { return M3G_CompositingMode_setAlphaThreshold(cm, -0.1f); }, 15},
      {"culling", [&] { return M3G_PolygonMode_setCulling(pm, 163); }, 15},
      {"winding", [&] { return M3G_PolygonMode_setWinding(pm, 167); }, 15},
      {"fog mode", [&] { return M3G_Fog_setMode(fog, 82); }, 15},
      {"fog density", [&] { return M3G_Fog_setDensity(fog, -1); }, 15},
      {"material target", [&] { return M3G_Material_setColor(mat, 512, 0); }, 15},
      {"shininess", [&] { return M3G_Material_setShininess(mat, 129); }, 15},
      {"layer", [&] { return M3G_Appearance_setLayer(ap, 64); }, 15},
      {"texture unit", [&] { return M3G_Appearance_getTexture(ap, 2, &out); }, 8},
      {"image mode", [&] { return M3G_Background_setImageMode(bg, 32, 34); }, 15},
      {"background format", [&] {
         M3GHandle lum = 0;
         M3G_Image2D_createMutable(97, 2, 2, &lum);
         int32_t r = M3G_Background_setImage(bg, lum);
         int32_t e = lastError();
         M3G_Object3D_release(lum);
         return r == 0 && e == 15 ? 0 : 1;
       }, 0},
      {"vertex array components", [&] { return M3G_VertexArray_create(4, 5, 2, &out); }, 15},
      {"vertex array size", [&] { return M3G_VertexArray_create(4, 3, 4, &out); }, 15},
      {"vertex array range", [&] { return M3G_VertexArray_setShorts(va, 3, 2, 12, s4); }, 8},
      {"vertex array short values", [&] { return M3G_VertexArray_setShorts(va, 0, 4, 11, s4); }, 15},
      {"vertex array wrong type", [&] { return M3G_VertexArray_setBytes(va, 0, 1, 3, (const int8_t*)"abc"); }, 14},
      {"normals of 2 components", [&] {
         M3GHandle a2 = 0;
         M3G_VertexArray_create(4, 2, 1, &a2);
         int32_t r = M3G_VertexBuffer_setNormals(vb, a2);
         int32_t e = lastError();
         M3G_Object3D_release(a2);
         return r == 0 && e == 15 ? 0 : 1;
       }, 0},
      {"strip shorter than 3", [&] {
         int32_t len[] = {2};
         return M3G_TriangleStripArray_createImplicit(0, 1, len, &out);
       }, 15},
      {"mesh without index buffer", [&] { return M3G_Mesh_create(vb, 0, 0, &out); }, 16},
      {"keyframe interpolation", [&] { return M3G_KeyframeSequence_create(2, 3, 175, &out); }, 15},
      {"slerp needs 4", [&] { return M3G_KeyframeSequence_create(2, 3, 177, &out); }, 15},
      {"keyframe index", [&] { return M3G_KeyframeSequence_setKeyframe(ks, 2, 0, 3, f3); }, 8},
      {"duration", [&] { return M3G_KeyframeSequence_setDuration(ks, 0); }, 15},
      {"repeat mode", [&] { return M3G_KeyframeSequence_setRepeatMode(ks, 191); }, 15},
      {"track property", [&] { return M3G_AnimationTrack_create(ks, 255, &out); }, 15},
      {"track components", [&] { return M3G_AnimationTrack_create(ks, 268, &out); }, 15},
      {"controller interval", [&] { return M3G_AnimationController_setActiveInterval(ac, 5, 4); }, 15},
      {"controller weight", [&] { return M3G_AnimationController_setWeight(ac, -1); }, 15},
      {"sprite crop", [&] {
         M3GHandle sp = 0;
         M3G_Sprite3D_create(1, img, 0, &sp);
         int32_t r = M3G_Sprite3D_setCrop(sp, 0, 0, 1025, 1);
         int32_t e = lastError();
         M3G_Object3D_release(sp);
         return r == 0 && e == 15 ? 0 : 1;
       }, 0},
      {"viewport", [&] {
         M3GHandle g3 = 0;
         M3G_Graphics3D_getInstance(&g3);
         int32_t r = M3G_Graphics3D_setViewport(g3, 0, 0, 0, 10);
         int32_t e = lastError();
         M3G_Object3D_release(g3);
         return r == 0 && e == 15 ? 0 : 1;
       }, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(0, r.call());
    EXPECT_EQ(r.error, lastError());
  }
  for (M3GHandle h : {g, mat, t, light, cam, cm, pm, fog, ap, bg, vb, ac, img, npot, va, ks}) {
    M3G_Object3D_release(h);
  }
}

TEST_F(Kit, OperationsBeforeTheEngineStartsAreRefused) {
  M3G_Engine_term();
  M3GHandle h = 0;
  EXPECT_EQ(0, M3G_Group_create(&h));
  EXPECT_EQ(14, lastError());
  ASSERT_EQ(1, M3G_Engine_init());
}
