// Where a mesh's vertices are now: positions (and normals) with the morph targets blended in by
// their current weights and moved by the skin's bones, shared by the renderer and picking so
// that a pick meets the surface that is drawn.
#ifndef ZELK_M3G_DEFORM_H
#define ZELK_M3G_DEFORM_H

#include "m3g_objects.h"

namespace m3g {

/// Component c of vertex v of an array times scale plus bias (0 for a missing component),
/// bit for bit, without the arithmetic a scale of one or a bias of zero does not need.
float scaledComponent(const VertexArray& a, int32_t v, int c, float scale, float bias);

/// Positions of vb (3 floats per vertex, scale and bias applied) with morph's targets blended
/// in (morph may be null); when nrm is given, also the normals, if vb has one for every vertex.
/// Returns whether nrm was filled.
bool morphedVertices(const VertexBuffer& vb, const MorphingMesh* morph, Vec<float>& pos,
                     Vec<float>* nrm);

/// Working memory of skinning, kept by a caller that skins every frame so that frames
/// allocate nothing once it has grown.
struct SkinScratch {
  Vec<float> sumPos, sumNrm, total;
  Vec<uint8_t> started;
};

/// Moves positions (and normals, when nrm is given) with the bones of a skinned mesh: each
/// vertex by the weighted average of its bones' displacement from their rest pose.
void skinVertices(const SkinnedMesh& m, Vec<float>& pos, Vec<float>* nrm, SkinScratch* scratch = nullptr);

/// A mesh's current positions (and normals): morphed and skinned as its class asks.
bool currentVertices(const Mesh& m, Vec<float>& pos, Vec<float>* nrm);

}  // namespace m3g

#endif  // ZELK_M3G_DEFORM_H
