// Picking against analytic answers: a square of two triangles in front of the ray, with
// distance, submesh, normal and texture coordinates; misses, scopes, culling and the camera ray.
#include <gtest/gtest.h>

#include "m3g_writer.h"

using namespace m3gtest;

namespace {

/// A world holding a mesh: the square [-1, 1] x [-1, 1] at z = 0, moved to z = -5, with texture
/// coordinates (x + 1) / 2, (y + 1) / 2 and normals (0, 0, 1).
struct Pick : ::testing::Test {
  M3GHandle world = 0, mesh = 0, vb = 0, ib = 0, ap = 0, pm = 0, pos = 0, tex = 0, nrm = 0, ri = 0;
  void SetUp() override {
    ASSERT_EQ(1, M3G_Engine_init());
    M3G_World_create(&world);
    M3G_VertexArray_create(4, 3, 2, &pos);
    const int16_t p[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    M3G_VertexArray_setShorts(pos, 0, 4, 12, p);
    M3G_VertexArray_create(4, 2, 1, &tex);
    const int8_t t[8] = {0, 0, 2, 0, 0, 2, 2, 2};
    M3G_VertexArray_setBytes(tex, 0, 4, 8, t);
    M3G_VertexArray_create(4, 3, 1, &nrm);
    const int8_t n[12] = {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127};
    M3G_VertexArray_setBytes(nrm, 0, 4, 12, n);
    M3G_VertexBuffer_create(&vb);
    float zero[3] = {0, 0, 0};
    M3G_VertexBuffer_setPositions(vb, pos, 1, 3, zero);
    M3G_VertexBuffer_setTexCoords(vb, 0, tex, 0.5f, 3, zero);
    M3G_VertexBuffer_setNormals(vb, nrm);
    int32_t strip[] = {4};
    M3G_TriangleStripArray_createImplicit(0, 1, strip, &ib);
    M3G_Appearance_create(&ap);
    M3G_PolygonMode_create(&pm);
    M3G_Appearance_setPolygonMode(ap, pm);
    ASSERT_EQ(1, M3G_Mesh_create(vb, ib, ap, &mesh));
    float at[3] = {0, 0, -5};
    M3G_Transformable_setTranslation(mesh, at);
    M3G_Group_addChild(world, mesh);
    M3G_RayIntersection_create(&ri);
  }
  void TearDown() override {
    for (M3GHandle h : {world, mesh, vb, ib, ap, pm, pos, tex, nrm, ri}) M3G_Object3D_release(h);
    M3G_Engine_term();
  }
  int32_t ray(float ox, float oy, float oz, float dx, float dy, float dz, int32_t scope = -1) {
    float o[3] = {ox, oy, oz}, d[3] = {dx, dy, dz};
    int32_t hit = -1;
    EXPECT_EQ(1, M3G_Group_pickRay(world, scope, o, d, ri, &hit));
    return hit;
  }
  float get(int32_t (*op)(M3GHandle, float*)) {
    float v = -99;
    op(ri, &v);
    return v;
  }
};

}  // namespace

TEST_F(Pick, RayHitsTheSquare) {
  ASSERT_EQ(1, ray(0.5f, 0.5f, 0, 0, 0, -1));
  EXPECT_NEAR(5, get(M3G_RayIntersection_getDistance), 1e-5);
  M3GHandle hit = 0;
  M3G_RayIntersection_getIntersected(ri, &hit);
  EXPECT_EQ(mesh, hit);
  M3G_Object3D_release(hit);
  int32_t sub = -1;
  M3G_RayIntersection_getSubmeshIndex(ri, &sub);
  EXPECT_EQ(0, sub);
  EXPECT_NEAR(0, get(M3G_RayIntersection_getNormalX), 1e-5);
  EXPECT_NEAR(1, get(M3G_RayIntersection_getNormalZ), 1e-5);
  float s = 0, t = 0;
  ASSERT_EQ(1, M3G_RayIntersection_getTextureS(ri, 0, &s));
  ASSERT_EQ(1, M3G_RayIntersection_getTextureT(ri, 0, &t));
  EXPECT_NEAR(0.75f, s, 1e-5);
  EXPECT_NEAR(0.75f, t, 1e-5);
  EXPECT_EQ(0, M3G_RayIntersection_getTextureS(ri, 2, &s));
  EXPECT_EQ(8, lastError());
  float r[6];
  ASSERT_EQ(1, M3G_RayIntersection_getRay(ri, 6, r));
  EXPECT_EQ(0.5f, r[0]);
  EXPECT_EQ(-1, r[5]);
  // A direction of length 2 halves the distance: it is measured in direction lengths.
  ASSERT_EQ(1, ray(-0.5f, 0, 1, 0, 0, -2));
  EXPECT_NEAR(3, get(M3G_RayIntersection_getDistance), 1e-5);
}

TEST_F(Pick, MissesScopesCullingAndDisabledPicking) {
  EXPECT_EQ(0, ray(2, 0, 0, 0, 0, -1));   // beside the square
  EXPECT_EQ(0, ray(0, 0, 0, 0, 0, 1));    // pointing away
  M3G_Node_setScope(mesh, 4);
  EXPECT_EQ(0, ray(0, 0, 0, 0, 0, -1, 3));
  EXPECT_EQ(1, ray(0, 0, 0, 0, 0, -1, 4));
  // From behind the square sees its back face: culled unless culling is off.
  EXPECT_EQ(0, ray(0, 0, -10, 0, 0, 1));
  M3G_PolygonMode_setCulling(pm, 162);
  EXPECT_EQ(1, ray(0, 0, -10, 0, 0, 1));
  EXPECT_NEAR(5, get(M3G_RayIntersection_getDistance), 1e-5);
  M3G_Node_setPickingEnable(mesh, 0);
  EXPECT_EQ(0, ray(0, 0, 0, 0, 0, -1));
  float o[3] = {0, 0, 0}, d[3] = {0, 0, 0};
  int32_t hit;
  EXPECT_EQ(0, M3G_Group_pickRay(world, -1, o, d, ri, &hit));
  EXPECT_EQ(15, lastError());
}

TEST_F(Pick, CameraRayThroughTheViewportCentre) {
  M3GHandle cam = 0;
  M3G_Camera_create(&cam);
  ASSERT_EQ(1, M3G_Camera_setPerspective(cam, 90, 1, 1, 11));
  M3G_Group_addChild(world, cam);
  int32_t hit = 0;
  ASSERT_EQ(1, M3G_Group_pickCamera(world, -1, 0.5f, 0.5f, cam, ri, &hit));
  ASSERT_EQ(1, hit);
  // The ray runs from the near plane (z = -1) to the far plane (z = -11); the square is at -5.
  EXPECT_NEAR(0.4f, get(M3G_RayIntersection_getDistance), 1e-5);
  // With a 90 degree field of view the viewport corner (1, 0) looks along (1, 1, -1): it
  // meets z = -5 at x = y = 5, outside the square.
  ASSERT_EQ(1, M3G_Group_pickCamera(world, -1, 1, 0, cam, ri, &hit));
  EXPECT_EQ(0, hit);
  M3GHandle lone = 0;
  M3G_Camera_create(&lone);
  EXPECT_EQ(0, M3G_Group_pickCamera(world, -1, 0.5f, 0.5f, lone, ri, &hit));
  EXPECT_EQ(14, lastError());
  M3G_Object3D_release(lone);
  M3G_Object3D_release(cam);
}
