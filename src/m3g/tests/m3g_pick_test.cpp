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

namespace {

/// A vertex buffer of the square [-1, 1]^2 at z = 0 moved by (dx, 0, dz) through the position
/// bias, with the fixture's normals; the caller releases it and *pos.
M3GHandle movedSquare(float dx, float dz, M3GHandle nrm, M3GHandle* pos) {
  M3G_VertexArray_create(4, 3, 2, pos);
  const int16_t p[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
  M3G_VertexArray_setShorts(*pos, 0, 4, 12, p);
  M3GHandle vb = 0;
  M3G_VertexBuffer_create(&vb);
  float bias[3] = {dx, 0, dz};
  M3G_VertexBuffer_setPositions(vb, *pos, 1, 3, bias);
  M3G_VertexBuffer_setNormals(vb, nrm);
  return vb;
}

}  // namespace

TEST_F(Pick, MorphedMeshIsPickedWhereItsWeightsPutIt) {
  // The square (at z = -5) with two targets: one 2 units nearer (z = +2), one moved 3 units
  // along x. Current position = base + sum of w_i * (target_i - base).
  M3GHandle pn = 0, px = 0;
  M3GHandle nearer = movedSquare(0, 2, nrm, &pn), aside = movedSquare(3, 0, nrm, &px);
  M3GHandle targets[2] = {nearer, aside}, morph = 0;
  ASSERT_EQ(1, M3G_MorphingMesh_create(vb, 2, targets, ib, ap, &morph));
  M3G_Node_setPickingEnable(mesh, 0);
  float at[3] = {0, 0, -5};
  M3G_Transformable_setTranslation(morph, at);
  M3G_Group_addChild(world, morph);
  struct Row {
    float wNear, wAside, x;
    int32_t hit;
    float distance;  // from z = 0: 5 - 2 * wNear
  } rows[] = {
      {0, 0, 0.5f, 1, 5},      // rest position
      {0.5f, 0, 0.5f, 1, 4},   // z = 0 + 0.5 * 2
      {1, 0, 0.5f, 1, 3},      // z = 2
      {0, 1, 0.5f, 0, 0},      // the square now spans x 2..4: the rest position is empty
      {0, 1, 3, 1, 5},
      {0, 0.5f, 2.2f, 1, 5},   // x spans 0.5..2.5
      {0, 0.5f, 2.7f, 0, 0},
      {1, 1, 3, 1, 3},         // both targets at once
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.wNear << " " << r.wAside << " " << r.x);
    float w[2] = {r.wNear, r.wAside};
    ASSERT_EQ(1, M3G_MorphingMesh_setWeights(morph, 2, w));
    ASSERT_EQ(r.hit, ray(r.x, 0.5f, 0, 0, 0, -1));
    if (!r.hit) continue;
    EXPECT_NEAR(r.distance, get(M3G_RayIntersection_getDistance), 1e-5);
    M3GHandle got = 0;
    M3G_RayIntersection_getIntersected(ri, &got);
    EXPECT_EQ(morph, got);
    M3G_Object3D_release(got);
    EXPECT_NEAR(1, get(M3G_RayIntersection_getNormalZ), 1e-5);
  }
  for (M3GHandle h : {morph, nearer, aside, pn, px}) M3G_Object3D_release(h);
}

TEST_F(Pick, SkinnedMeshIsPickedWhereItsBonesPutIt) {
  // The square skinned to one bone at rest; moving the bone moves all four vertices with it.
  M3GHandle skeleton = 0, bone = 0, skin = 0;
  M3G_Group_create(&skeleton);
  M3G_Group_create(&bone);
  M3G_Group_addChild(skeleton, bone);
  ASSERT_EQ(1, M3G_SkinnedMesh_create(vb, ib, ap, skeleton, &skin));
  ASSERT_EQ(1, M3G_SkinnedMesh_addTransform(skin, bone, 1, 0, 4));
  M3G_Node_setPickingEnable(mesh, 0);
  float at[3] = {0, 0, -5};
  M3G_Transformable_setTranslation(skin, at);
  M3G_Group_addChild(world, skin);
  struct Row {
    float bx, bz, x;
    int32_t hit;
    float distance;
  } rows[] = {
      {0, 0, 0.5f, 1, 5},   // rest
      {0, 2, 0.5f, 1, 3},   // the bone 2 units nearer
      {3, 0, 0.5f, 0, 0},   // moved aside: the rest position is empty
      {3, 0, 3.5f, 1, 5},
      {3, -1, 2.5f, 1, 6},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.bx << " " << r.bz << " " << r.x);
    float t[3] = {r.bx, 0, r.bz};
    M3G_Transformable_setTranslation(bone, t);
    ASSERT_EQ(r.hit, ray(r.x, 0.5f, 0, 0, 0, -1));
    if (r.hit) EXPECT_NEAR(r.distance, get(M3G_RayIntersection_getDistance), 1e-5);
  }
  for (M3GHandle h : {skin, bone, skeleton}) M3G_Object3D_release(h);
}

TEST_F(Pick, ScaledSpritesThroughTheCamera) {
  // A camera at the origin, 90 degrees, aspect 1, near 1, far 11: a point at depth z has
  // normalized device coordinates x / -z, and a pick point (px, py) of the viewport is
  // (2 px - 1, 1 - 2 py). A scaled sprite is a unit square scaled like its node, at the node's
  // origin, facing the screen: at z = -5 it spans +-0.5 / 5 = +-0.1 in device coordinates.
  // The distance runs from the near plane (0) to the far plane (1): (5 - 1) / (11 - 1) = 0.4.
  M3GHandle cam = 0, img = 0, spriteAp = 0, sprite = 0, flat = 0;
  M3G_Camera_create(&cam);
  ASSERT_EQ(1, M3G_Camera_setPerspective(cam, 90, 1, 1, 11));
  M3G_Group_addChild(world, cam);
  const uint8_t rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  ASSERT_EQ(1, M3G_Image2D_create(99, 2, 2, 12, rgb, &img));
  M3G_Appearance_create(&spriteAp);
  ASSERT_EQ(1, M3G_Sprite3D_create(1, img, spriteAp, &sprite));
  float at[3] = {0, 0, -5};
  M3G_Transformable_setTranslation(sprite, at);
  M3G_Group_addChild(world, sprite);
  M3G_Node_setPickingEnable(mesh, 0);
  auto through = [&](float px, float py) {
    int32_t hit = -1;
    EXPECT_EQ(1, M3G_Group_pickCamera(world, -1, px, py, cam, ri, &hit));
    return hit;
  };
  struct Row {
    float scale, px, py;
    int32_t hit;
    float s, t;
  } rows[] = {
      {1, 0.5f, 0.5f, 1, 0.5f, 0.5f},
      // Device (0.05, 0.05): s = (0.05 + 0.1) / 0.2, t from the top: (0.1 - 0.05) / 0.2.
      {1, 0.525f, 0.475f, 1, 0.75f, 0.25f},
      {1, 0.575f, 0.5f, 0, 0, 0},            // device x 0.15: beside it
      {2, 0.575f, 0.5f, 1, 0.875f, 0.5f},    // scaled twice: +-0.2, s = 0.35 / 0.4
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.scale << " " << r.px << " " << r.py);
    float sc[3] = {r.scale, r.scale, r.scale};
    M3G_Transformable_setScale(sprite, sc);
    ASSERT_EQ(r.hit, through(r.px, r.py));
    if (!r.hit) continue;
    EXPECT_NEAR(0.4f, get(M3G_RayIntersection_getDistance), 1e-5);
    M3GHandle got = 0;
    M3G_RayIntersection_getIntersected(ri, &got);
    EXPECT_EQ(sprite, got);
    M3G_Object3D_release(got);
    float s = -1, t = -1;
    M3G_RayIntersection_getTextureS(ri, 0, &s);
    M3G_RayIntersection_getTextureT(ri, 0, &t);
    EXPECT_NEAR(r.s, s, 1e-4);
    EXPECT_NEAR(r.t, t, 1e-4);
    EXPECT_NEAR(0, get(M3G_RayIntersection_getNormalX), 1e-6);
    EXPECT_NEAR(1, get(M3G_RayIntersection_getNormalZ), 1e-6);
  }
  float one[3] = {1, 1, 1};
  M3G_Transformable_setScale(sprite, one);
  // An explicit ray never meets a sprite; nor does the camera ray an unscaled one.
  EXPECT_EQ(0, ray(0, 0, 0, 0, 0, -1));
  ASSERT_EQ(1, M3G_Sprite3D_create(0, img, spriteAp, &flat));
  M3G_Transformable_setTranslation(flat, at);
  M3G_Group_addChild(world, flat);
  M3G_Node_setPickingEnable(sprite, 0);
  EXPECT_EQ(0, through(0.5f, 0.5f));
  // With the square (at z = -5, distance 0.4) pickable again, the nearer of the two wins: the
  // sprite at z = -3 (distance 0.2), then the square when the sprite moves behind it.
  M3G_Node_setPickingEnable(sprite, 1);
  M3G_Node_setPickingEnable(mesh, 1);
  float front[3] = {0, 0, -3}, behind[3] = {0, 0, -8};
  M3G_Transformable_setTranslation(sprite, front);
  ASSERT_EQ(1, through(0.5f, 0.5f));
  EXPECT_NEAR(0.2f, get(M3G_RayIntersection_getDistance), 1e-5);
  M3G_Transformable_setTranslation(sprite, behind);
  ASSERT_EQ(1, through(0.5f, 0.5f));
  EXPECT_NEAR(0.4f, get(M3G_RayIntersection_getDistance), 1e-5);
  M3GHandle got = 0;
  M3G_RayIntersection_getIntersected(ri, &got);
  EXPECT_EQ(mesh, got);
  M3G_Object3D_release(got);
  for (M3GHandle h : {flat, sprite, spriteAp, img, cam}) M3G_Object3D_release(h);
}
