// Transforms against hand-computed matrices, Transformable composites, getTransformTo, and the
// scene-graph rules: one parent, no cycles, find, duplicate and references.
#include <gtest/gtest.h>

#include <cmath>

#include "m3g_writer.h"

using namespace m3gtest;

namespace {

struct Scene : ::testing::Test {
  void SetUp() override { ASSERT_EQ(1, M3G_Engine_init()); }
  void TearDown() override { M3G_Engine_term(); }
};

using M = std::array<float, 16>;

M matrixOf(M3GHandle t) {
  M m{};
  EXPECT_EQ(1, M3G_Transform_get(t, 16, m.data()));
  return m;
}

void expectNear(const M& want, const M& got) {
  for (int i = 0; i < 16; i++) EXPECT_NEAR(want[i], got[i], 1e-5f) << "element " << i;
}

M3GHandle newTransform() {
  M3GHandle t = 0;
  EXPECT_EQ(1, M3G_Transform_create(&t));
  return t;
}

M3GHandle newGroup() {
  M3GHandle g = 0;
  EXPECT_EQ(1, M3G_Group_create(&g));
  return g;
}

}  // namespace

TEST_F(Scene, PostMultipliedTransforms) {
  // Each row: the operations and the matrix worked out by hand (row-major; column vectors).
  M3GHandle t = newTransform();
  float tr[3] = {1, 2, 3}, sc[3] = {2, 3, 4}, rz[4] = {90, 0, 0, 1};
  ASSERT_EQ(1, M3G_Transform_postTranslate(t, tr));
  ASSERT_EQ(1, M3G_Transform_postScale(t, sc));
  expectNear({2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1}, matrixOf(t));
  // T S R: rotation by 90 degrees about Z maps x to y; the scale then stretches it.
  ASSERT_EQ(1, M3G_Transform_postRotate(t, rz));
  expectNear({0, -2, 0, 1, 3, 0, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1}, matrixOf(t));
  ASSERT_EQ(1, M3G_Transform_setIdentity(t));
  float q[4] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};  // the same 90 degrees as a quaternion
  ASSERT_EQ(1, M3G_Transform_postRotateQuat(t, q));
  expectNear({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, matrixOf(t));
  ASSERT_EQ(1, M3G_Transform_transpose(t));
  expectNear({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, matrixOf(t));
  float rx[4] = {180, 1, 0, 0};
  ASSERT_EQ(1, M3G_Transform_setIdentity(t));
  ASSERT_EQ(1, M3G_Transform_postRotate(t, rx));
  expectNear({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, matrixOf(t));
  M3G_Object3D_release(t);
}

TEST_F(Scene, InvertAndSingularMatrices) {
  M3GHandle t = newTransform();
  float m[16] = {2, 0, 0, 4, 0, 4, 0, -8, 0, 0, 0.5f, 1, 0, 0, 0, 1};
  ASSERT_EQ(1, M3G_Transform_setMatrix(t, 16, m));
  ASSERT_EQ(1, M3G_Transform_invert(t));
  expectNear({0.5f, 0, 0, -2, 0, 0.25f, 0, 2, 0, 0, 2, -2, 0, 0, 0, 1}, matrixOf(t));
  float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};  // rows 0 and 1 parallel
  ASSERT_EQ(1, M3G_Transform_setMatrix(t, 16, singular));
  EXPECT_EQ(0, M3G_Transform_invert(t));
  EXPECT_EQ(3, lastError());
  M want;
  std::copy(singular, singular + 16, want.begin());
  expectNear(want, matrixOf(t));  // left unchanged
  M3G_Object3D_release(t);
}

TEST_F(Scene, TransformVectorsAndVertexArrays) {
  M3GHandle t = newTransform();
  float tr[3] = {1, 2, 3};
  M3G_Transform_postTranslate(t, tr);
  float v[8] = {1, 1, 1, 1, 1, 1, 1, 0};  // a point and a direction
  ASSERT_EQ(1, M3G_Transform_transformVectors(t, 8, v));
  EXPECT_EQ((std::vector<float>{2, 3, 4, 1, 1, 1, 1, 0}), std::vector<float>(v, v + 8));
  EXPECT_EQ(0, M3G_Transform_transformVectors(t, 6, v));
  EXPECT_EQ(15, lastError());
  M3GHandle va = 0;
  ASSERT_EQ(1, M3G_VertexArray_create(2, 2, 1, &va));
  const int8_t xy[4] = {5, 6, -1, -2};
  ASSERT_EQ(1, M3G_VertexArray_setBytes(va, 0, 2, 4, xy));
  float out[8];
  ASSERT_EQ(1, M3G_Transform_transformVertexArray(t, va, 8, out, 1));
  EXPECT_EQ((std::vector<float>{6, 8, 3, 1, 0, 0, 3, 1}), std::vector<float>(out, out + 8));
  ASSERT_EQ(1, M3G_Transform_transformVertexArray(t, va, 8, out, 0));
  EXPECT_EQ((std::vector<float>{5, 6, 0, 0, -1, -2, 0, 0}), std::vector<float>(out, out + 8));
  EXPECT_EQ(0, M3G_Transform_transformVertexArray(t, va, 7, out, 0));
  EXPECT_EQ(15, lastError());
  M3G_Object3D_release(va);
  M3G_Object3D_release(t);
}

TEST_F(Scene, CompositeTransformIsTranslationRotationScaleMatrix) {
  M3GHandle g = newGroup(), t = newTransform();
  float tr[3] = {10, 0, 0}, sc[3] = {2, 2, 2}, rot[4] = {90, 0, 0, 1}, gm[3] = {0, 1, 0};
  M3G_Transformable_setTranslation(g, tr);
  M3G_Transformable_setScale(g, sc);
  M3G_Transformable_setOrientation(g, rot);
  M3GHandle general = newTransform();
  M3G_Transform_postTranslate(general, gm);
  ASSERT_EQ(1, M3G_Transformable_setTransform(g, general));
  ASSERT_EQ(1, M3G_Transformable_getCompositeTransform(g, t));
  // M moves +1 in y; S doubles; R turns y into -x; T adds 10 in x.
  expectNear({0, -2, 0, 8, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, matrixOf(t));
  float o[4];
  ASSERT_EQ(1, M3G_Transformable_getOrientation(g, o));
  EXPECT_NEAR(90, o[0], 1e-4);
  EXPECT_NEAR(1, o[3], 1e-5);
  // A node's general matrix must keep the bottom row 0 0 0 1.
  float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  M3G_Transform_setMatrix(general, 16, proj);
  EXPECT_EQ(0, M3G_Transformable_setTransform(g, general));
  EXPECT_EQ(15, lastError());
  for (M3GHandle h : {g, t, general}) M3G_Object3D_release(h);
}

TEST_F(Scene, TransformToAnotherNode) {
  // root -> a (translated by 1,2,3) -> b (scaled by 2); root -> c (rotated 90 about z).
  M3GHandle root = newGroup(), a = newGroup(), b = newGroup(), c = newGroup(), t = newTransform();
  float ta[3] = {1, 2, 3}, sb[3] = {2, 2, 2}, rc[4] = {90, 0, 0, 1};
  M3G_Transformable_setTranslation(a, ta);
  M3G_Transformable_setScale(b, sb);
  M3G_Transformable_setOrientation(c, rc);
  M3G_Group_addChild(root, a);
  M3G_Group_addChild(a, b);
  M3G_Group_addChild(root, c);
  int32_t ok = 0;
  ASSERT_EQ(1, M3G_Node_getTransformTo(b, c, t, &ok));
  EXPECT_EQ(1, ok);
  // From b to root: T(1,2,3) S(2); from root to c: R(-90 about z).
  expectNear({0, 2, 0, 2, -2, 0, 0, -1, 0, 0, 2, 3, 0, 0, 0, 1}, matrixOf(t));
  ASSERT_EQ(1, M3G_Node_getTransformTo(c, b, t, &ok));
  expectNear({0, -0.5f, 0, -0.5f, 0.5f, 0, 0, -1, 0, 0, 0.5f, -1.5f, 0, 0, 0, 1}, matrixOf(t));
  M3GHandle other = newGroup();
  ASSERT_EQ(1, M3G_Node_getTransformTo(b, other, t, &ok));
  EXPECT_EQ(0, ok);  // not in the same scene graph
  float zero[3] = {0, 0, 0};
  M3G_Transformable_setScale(c, zero);
  EXPECT_EQ(0, M3G_Node_getTransformTo(b, c, t, &ok));
  EXPECT_EQ(3, lastError());
  for (M3GHandle h : {root, a, b, c, t, other}) M3G_Object3D_release(h);
}

TEST_F(Scene, OneParentAndNoCycles) {
  M3GHandle g1 = newGroup(), g2 = newGroup(), child = newGroup(), w = 0;
  ASSERT_EQ(1, M3G_World_create(&w));
  ASSERT_EQ(1, M3G_Group_addChild(g1, child));
  EXPECT_EQ(0, M3G_Group_addChild(g2, child));  // a second parent
  EXPECT_EQ(15, lastError());
  EXPECT_EQ(0, M3G_Group_addChild(child, g1));  // its own ancestor
  EXPECT_EQ(15, lastError());
  EXPECT_EQ(0, M3G_Group_addChild(g1, g1));
  EXPECT_EQ(15, lastError());
  EXPECT_EQ(0, M3G_Group_addChild(g1, w));
  EXPECT_EQ(15, lastError());
  EXPECT_EQ(0, M3G_Group_addChild(g1, 0));
  EXPECT_EQ(16, lastError());
  M3GHandle p = 0;
  ASSERT_EQ(1, M3G_Node_getParent(child, &p));
  EXPECT_EQ(g1, p);
  M3G_Object3D_release(p);
  ASSERT_EQ(1, M3G_Group_removeChild(g1, child));
  ASSERT_EQ(1, M3G_Node_getParent(child, &p));
  EXPECT_EQ(0u, p);
  EXPECT_EQ(1, M3G_Group_addChild(g2, child));  // free again
  for (M3GHandle h : {g1, g2, child, w}) M3G_Object3D_release(h);
}

TEST_F(Scene, FindDuplicateAndReferences) {
  M3GHandle g = newGroup(), mesh = 0, vb = 0, ib = 0, ap = 0, mat = 0;
  int32_t strip[] = {3};
  ASSERT_EQ(1, M3G_VertexBuffer_create(&vb));
  ASSERT_EQ(1, M3G_TriangleStripArray_createImplicit(0, 1, strip, &ib));
  ASSERT_EQ(1, M3G_Appearance_create(&ap));
  ASSERT_EQ(1, M3G_Material_create(&mat));
  ASSERT_EQ(1, M3G_Appearance_setMaterial(ap, mat));
  ASSERT_EQ(1, M3G_Mesh_create(vb, ib, ap, &mesh));
  ASSERT_EQ(1, M3G_Group_addChild(g, mesh));
  M3G_Object3D_setUserID(g, 1);
  M3G_Object3D_setUserID(mesh, 2);
  M3G_Object3D_setUserID(mat, 7);
  M3GHandle found = 0;
  ASSERT_EQ(1, M3G_Object3D_find(g, 7, &found));
  EXPECT_EQ(mat, found);
  M3G_Object3D_release(found);
  ASSERT_EQ(1, M3G_Object3D_find(g, 99, &found));
  EXPECT_EQ(0u, found);
  int32_t n = 0;
  ASSERT_EQ(1, M3G_Object3D_getReferences(mesh, 0, nullptr, &n));
  EXPECT_EQ(3, n);  // vertex buffer, index buffer, appearance
  M3GHandle refs[4] = {};
  ASSERT_EQ(1, M3G_Object3D_getReferences(mesh, 4, refs, &n));
  EXPECT_EQ(vb, refs[0]);
  EXPECT_EQ(ib, refs[1]);
  EXPECT_EQ(ap, refs[2]);
  for (int i = 0; i < n; i++) M3G_Object3D_release(refs[i]);

  M3GHandle copy = 0;
  ASSERT_EQ(1, M3G_Object3D_duplicate(g, &copy));
  EXPECT_NE(g, copy);
  int32_t id = 0, count = 0;
  M3G_Object3D_getUserID(copy, &id);
  EXPECT_EQ(1, id);
  M3G_Group_getChildCount(copy, &count);
  ASSERT_EQ(1, count);
  M3GHandle copiedMesh = 0, copiedAp = 0;
  M3G_Group_getChild(copy, 0, &copiedMesh);
  EXPECT_NE(mesh, copiedMesh);  // nodes are copied
  M3G_Object3D_getUserID(copiedMesh, &id);
  EXPECT_EQ(2, id);
  M3G_Mesh_getAppearance(copiedMesh, 0, &copiedAp);
  EXPECT_EQ(ap, copiedAp);  // components are shared
  for (M3GHandle h : {copiedMesh, copiedAp, copy, g, mesh, vb, ib, ap, mat}) M3G_Object3D_release(h);
}

TEST_F(Scene, AlignmentTargetsAreWeak) {
  M3GHandle root = newGroup(), node = newGroup(), target = newGroup();
  M3G_Group_addChild(root, node);
  M3G_Group_addChild(root, target);
  float tt[3] = {0, 0, -10};
  M3G_Transformable_setTranslation(target, tt);
  ASSERT_EQ(1, M3G_Node_setAlignment(node, target, 145, 0, 144));
  ASSERT_EQ(1, M3G_Node_align(node, 0));
  // The node's Z axis now points at the target's origin: straight down -Z, a half turn.
  M3GHandle t = newTransform();
  M3G_Transformable_getCompositeTransform(node, t);
  M m = matrixOf(t);
  EXPECT_NEAR(-1, m[10], 1e-5);
  ASSERT_EQ(1, M3G_Group_removeChild(root, target));
  M3G_Object3D_release(target);  // the alignment does not keep it
  M3GHandle ref = 1;
  ASSERT_EQ(1, M3G_Node_getAlignmentReference(node, 148, &ref));
  EXPECT_EQ(0u, ref);
  EXPECT_EQ(0, M3G_Node_align(node, 0));  // no reference left
  EXPECT_EQ(14, lastError());
  for (M3GHandle h : {root, node, t}) M3G_Object3D_release(h);
}

TEST_F(Scene, HierarchiesHaveABoundedDepth) {
  // Walks over the graph recurse, so a chain deeper than 512 levels is refused, however it is
  // put together (here from the top down and from the bottom up).
  std::vector<M3GHandle> chain;
  for (int i = 0; i < 520; i++) chain.push_back(newGroup());
  int added = 0;
  for (size_t i = 1; i < chain.size(); i++) {
    if (M3G_Group_addChild(chain[i - 1], chain[i]) != 1) break;
    added++;
  }
  EXPECT_EQ(511, added);
  EXPECT_EQ(15, lastError());
  M3GHandle top = newGroup(), bottom = newGroup();
  EXPECT_EQ(0, M3G_Group_addChild(top, chain[0]));
  EXPECT_EQ(1, M3G_Group_addChild(chain[100], bottom));  // a shallow branch still fits
  for (M3GHandle h : chain) M3G_Object3D_release(h);
  M3G_Object3D_release(top);
  M3G_Object3D_release(bottom);
}
