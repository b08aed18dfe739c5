// What the renderer keeps between submeshes and between frames must never outlive what it was
// made from: vertices shared by submeshes of different appearances take each appearance's
// colours (inside the view and where clipping cuts them); a parent whose transform changes
// between frames, by a setter or by animation, moves its mesh in the next frame; a morphing
// mesh whose weights change between frames is drawn where the new weights put it.
#include <gtest/gtest.h>

#include "m3g_render_rig.h"

using namespace m3gtest;

namespace {

constexpr int32_t kTranslation = 275;  // AnimationTrack's TRANSLATION property

const Rgb kRed = stored(255, 0, 0), kBlue = stored(0, 0, 255), kWhite = stored(255, 255, 255),
          kBlack = {0, 0, 0};

/// A white rectangle 0..4 x 0..8 as a mesh.
M3GHandle whiteBar(RenderRig& r) {
  M3GHandle m = 0;
  EXPECT_EQ(1, M3G_Mesh_create(r.vertices(RenderRig::rect(0, 0, 4, 8), -1), r.triangles(6), r.appearance(), &m));
  return r.keep(m);
}

/// Which of the columns 0..w-1 of row y are white.
std::vector<bool> whiteColumns(const RenderRig& r, int w, int y) {
  std::vector<bool> out;
  for (int x = 0; x < w; x++) out.push_back(r.at(x, y) == kWhite);
  return out;
}

/// Columns [from, to) white, the rest not, over w columns.
std::vector<bool> span(int w, int from, int to) {
  std::vector<bool> out;
  for (int x = 0; x < w; x++) out.push_back(x >= from && x < to);
  return out;
}

}  // namespace

TEST_F(RenderRig, SubmeshesSharingVerticesEachTakeTheirOwnAppearance) {
  // A quad of four vertices split along its diagonal into two submeshes that share two
  // vertices: the lower-left one has a material with a red emissive colour (no normals, so that
  // is its whole colour), the upper-right one none (the blue vertex colour). Once wholly in
  // view, once reaching 4 pixels past the left edge, so that every triangle is clipped.
  for (float left : {0.0f, -4.0f}) {
    SCOPED_TRACE(left);
    bind(8, 8);
    clear(0);
    M3GHandle vb = vertices({left, 0, -10, left, 8, -10, 8, 8, -10, 8, 0, -10}, static_cast<int32_t>(0xFF0000FF));
    int32_t lowerLeft[3] = {0, 1, 2}, upperRight[3] = {0, 2, 3}, three = 3;
    M3GHandle ibs[2] = {0, 0};
    ASSERT_EQ(1, M3G_TriangleStripArray_createExplicit(3, lowerLeft, 1, &three, &ibs[0]));
    keep(ibs[0]);
    ASSERT_EQ(1, M3G_TriangleStripArray_createExplicit(3, upperRight, 1, &three, &ibs[1]));
    keep(ibs[1]);
    M3GHandle mat = 0;
    ASSERT_EQ(1, M3G_Material_create(&mat));
    keep(mat);
    ASSERT_EQ(1, M3G_Material_setColor(mat, kMatEmissive, 0x00FF0000));
    M3GHandle aps[2] = {appearance(), appearance()};
    ASSERT_EQ(1, M3G_Appearance_setMaterial(aps[0], mat));
    M3GHandle mesh = 0;
    ASSERT_EQ(1, M3G_Mesh_createMulti(vb, 2, ibs, 2, aps, &mesh));
    keep(mesh);
    ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, mesh, 0));
    EXPECT_EQ(kRed, at(1, 6));
    EXPECT_EQ(kRed, at(6, 7));
    EXPECT_EQ(kBlue, at(6, 1));
    EXPECT_EQ(kBlue, at(1, 0));
  }
}

TEST_F(RenderRig, AParentMovedBetweenFramesMovesItsMesh) {
  bind(16, 8);
  M3GHandle group = 0;
  ASSERT_EQ(1, M3G_Group_create(&group));
  keep(group);
  M3GHandle bar = whiteBar(*this);
  ASSERT_EQ(1, M3G_Group_addChild(group, bar));
  struct Frame {
    float groupX, barScaleX;
    int from, to;
  } frames[] = {{0, 1, 0, 4}, {4, 1, 4, 8}, {4, 2, 4, 12}, {0, 1, 0, 4}};
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.groupX);
    clear(0);
    const float at[3] = {f.groupX, 0, 0}, scale[3] = {f.barScaleX, 1, 1};
    ASSERT_EQ(1, M3G_Transformable_setTranslation(group, at));
    ASSERT_EQ(1, M3G_Transformable_setScale(bar, scale));
    ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, group, 0));
    EXPECT_EQ(span(16, f.from, f.to), whiteColumns(*this, 16, 4));
  }
}

TEST_F(RenderRig, AParentAnimatedBetweenFramesMovesItsMesh) {
  // The group's translation runs from 0 to 8 over 1000 ms: each frame animates, then draws.
  bind(16, 8);
  M3GHandle group = 0, seq = 0, track = 0, ctrl = 0;
  ASSERT_EQ(1, M3G_Group_create(&group));
  keep(group);
  ASSERT_EQ(1, M3G_Group_addChild(group, whiteBar(*this)));
  ASSERT_EQ(1, M3G_KeyframeSequence_create(2, 3, 176, &seq));  // linear
  keep(seq);
  const float from[3] = {0, 0, 0}, to[3] = {8, 0, 0};
  ASSERT_EQ(1, M3G_KeyframeSequence_setKeyframe(seq, 0, 0, 3, from));
  ASSERT_EQ(1, M3G_KeyframeSequence_setKeyframe(seq, 1, 1000, 3, to));
  ASSERT_EQ(1, M3G_KeyframeSequence_setDuration(seq, 1000));
  ASSERT_EQ(1, M3G_AnimationTrack_create(seq, kTranslation, &track));
  keep(track);
  ASSERT_EQ(1, M3G_AnimationController_create(&ctrl));
  keep(ctrl);
  ASSERT_EQ(1, M3G_AnimationTrack_setController(track, ctrl));
  ASSERT_EQ(1, M3G_Object3D_addAnimationTrack(group, track));
  for (int32_t t : {0, 500, 1000, 250}) {
    SCOPED_TRACE(t);
    clear(0);
    int32_t next = 0;
    ASSERT_EQ(1, M3G_Object3D_animate(group, t, &next));
    ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, group, 0));
    int shift = static_cast<int>(t * 8 / 1000);
    EXPECT_EQ(span(16, shift, shift + 4), whiteColumns(*this, 16, 4));
  }
}

TEST_F(RenderRig, MorphWeightsChangedBetweenFramesMoveTheMesh) {
  // Base 0..4, target 8..12: the weight slides the bar along; two submeshes share the vertices.
  bind(16, 8);
  M3GHandle base = vertices(rect(0, 0, 4, 8), -1);
  M3GHandle target = vertices(rect(8, 0, 12, 8), -1);
  int32_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5}, three = 3;
  M3GHandle ibs[2] = {0, 0};
  ASSERT_EQ(1, M3G_TriangleStripArray_createExplicit(3, first, 1, &three, &ibs[0]));
  keep(ibs[0]);
  ASSERT_EQ(1, M3G_TriangleStripArray_createExplicit(3, second, 1, &three, &ibs[1]));
  keep(ibs[1]);
  M3GHandle aps[2] = {appearance(), appearance()};
  M3GHandle mm = 0;
  ASSERT_EQ(1, M3G_MorphingMesh_createMulti(base, 1, &target, 2, ibs, 2, aps, &mm));
  keep(mm);
  for (float w : {0.0f, 1.0f, 0.5f, 0.0f}) {
    SCOPED_TRACE(w);
    clear(0);
    ASSERT_EQ(1, M3G_MorphingMesh_setWeights(mm, 1, &w));
    ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, mm, 0));
    int shift = static_cast<int>(w * 8);
    EXPECT_EQ(span(16, shift, shift + 4), whiteColumns(*this, 16, 4));
  }
  EXPECT_EQ(kBlack, at(15, 4));
}

TEST_F(RenderRig, MeshesUnderOneTransformEachDrawTheirOwnVertices) {
  // Two meshes with the same (identity) transform in one group, and a third with the same
  // vertex buffer as the first: each is drawn from its own vertices.
  bind(16, 8);
  clear(0);
  M3GHandle group = 0;
  ASSERT_EQ(1, M3G_Group_create(&group));
  keep(group);
  M3GHandle leftVb = vertices(rect(0, 0, 4, 8), -1), rightVb = vertices(rect(8, 0, 12, 8), -1);
  M3GHandle meshes[3] = {0, 0, 0};
  ASSERT_EQ(1, M3G_Mesh_create(leftVb, triangles(6), appearance(), &meshes[0]));
  ASSERT_EQ(1, M3G_Mesh_create(rightVb, triangles(6), appearance(), &meshes[1]));
  ASSERT_EQ(1, M3G_Mesh_create(leftVb, triangles(6), appearance(), &meshes[2]));
  const float down[3] = {0, 0, 0}, scale[3] = {0.5f, 1, 1};
  ASSERT_EQ(1, M3G_Transformable_setTranslation(meshes[2], down));
  ASSERT_EQ(1, M3G_Transformable_setScale(meshes[2], scale));
  for (M3GHandle m : meshes) {
    keep(m);
    ASSERT_EQ(1, M3G_Group_addChild(group, m));
  }
  ASSERT_EQ(1, M3G_Graphics3D_renderNode(g3d, group, 0));
  std::vector<bool> want = span(16, 0, 4), right = span(16, 8, 12);
  for (int x = 0; x < 16; x++) want[x] = want[x] || right[x];
  EXPECT_EQ(want, whiteColumns(*this, 16, 4));
}
