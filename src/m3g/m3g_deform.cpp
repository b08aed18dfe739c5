// Morphing and skinning of vertex positions and normals (see m3g_deform.h).
#include "m3g_deform.h"

#include <cassert>
#include <cstring>
#include <deque>

namespace m3g {

namespace {

/// 0 + x as the sum of nothing and x gives it: x itself, except that a zero becomes +0.
inline float startSum(float x) { return isZero(x) ? 0.0f : x; }

}  // namespace

float scaledComponent(const VertexArray& a, int32_t v, int c, float scale, float bias) {
  if (c >= a.components) return 0.0f;
  float x = a.get(v, c);
  if (!isOne(scale)) x *= scale;  // x * 1 is x
  if (!isZero(bias)) return x + bias;
  return bitsOf(bias) == 0 ? startSum(x) : x;  // x + +0 is x with a zero made +0; x + -0 is x
}

namespace {

/// Component c of vertex v of an array with scale and bias (missing components 0).
inline float comp(const VertexArray& a, int32_t v, int c, float scale, float bias) {
  return scaledComponent(a, v, c, scale, bias);
}

/// The transforms of a skin's bones for one deformation, each computed once: a bone named by
/// many vertex ranges (or in many ranges with one rest pose) costs its chain of products once,
/// and bones sharing the upper part of their chains share its products too.
class BoneTransforms {
 public:
  explicit BoneTransforms(const SkinnedMesh& m) : skin_(m) {}

  /// The displacement of the bone of entry b from its rest pose: the bone's current transform
  /// to the skeleton's parent, times the inverse of the rest transform.
  const Mat4& of(const SkinnedMesh::Bone& b) {
    for (Known& k : known_) {
      if (k.node != b.node.get()) continue;
      if (std::memcmp(&k.restInverse, &b.restInverse, sizeof(Mat4)) != 0) {
        k.restInverse = b.restInverse;
        k.displacement = mul(k.current, b.restInverse);
      }
      return k.displacement;
    }
    Known k;
    k.node = b.node.get();
    k.current = mul(skin_.skeleton->composite(), chainOf(b.node.get()));
    k.restInverse = b.restInverse;
    k.displacement = mul(k.current, b.restInverse);
    known_.push_back(k);
    return known_.back().displacement;
  }

 private:
  struct Known {
    const Node* node;
    Mat4 current, restInverse, displacement;
  };
  struct Chain {
    const Node* node;
    Mat4 toSkeleton;
  };

  /// The node's transform to the skeleton (Node::toAncestor, with the same products in the
  /// same order), sharing the chains of ancestors already met.
  const Mat4& chainOf(const Node* node) {
    const Node* skeleton = skin_.skeleton.get();
    if (node == skeleton) return identity_;
    // Up to the first ancestor whose chain is known, or to the top of the chain.
    Vec<const Node*>& path = path_;
    path.clear();
    const Mat4* above = nullptr;
    for (const Node* n = node; n && n != skeleton; n = n->parent) {
      if (const Mat4* m = known(n)) {
        above = m;
        break;
      }
      path.push_back(n);
    }
    for (size_t i = path.size(); i-- > 0;) {
      Chain c;
      c.node = path[i];
      c.toSkeleton = above ? mul(*above, path[i]->composite()) : path[i]->composite();
      chains_.push_back(c);
      above = &chains_.back().toSkeleton;
    }
    assert(above && "a bone's chain was found or made");
    return *above;
  }

  /// The chain already made for n, or null.
  const Mat4* known(const Node* n) const {
    for (const Chain& c : chains_) {
      if (c.node == n) return &c.toSkeleton;
    }
    return nullptr;
  }

  const SkinnedMesh& skin_;
  const Mat4 identity_ = Mat4::identity();
  std::deque<Known> known_;   // deques: references handed out stay valid as they grow
  std::deque<Chain> chains_;
  Vec<const Node*> path_;
};

/// The first three coordinates of point p (w = 1) through a: what transform4 gives them, with
/// the w column added as it stands (a * 1 is a).
inline void point3(const Mat4& a, const float* p, float* out) {
  const float* m = a.m;
  out[0] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3];
  out[1] = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7];
  out[2] = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11];
}

/// The first three coordinates of direction d (w = 0) through a.
inline void direction3(const Mat4& a, const float* d, float* out) {
  const float* m = a.m;
  out[0] = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
  out[1] = m[4] * d[0] + m[5] * d[1] + m[6] * d[2];
  out[2] = m[8] * d[0] + m[9] * d[1] + m[10] * d[2];
}

}  // namespace

bool morphedVertices(const VertexBuffer& vb, const MorphingMesh* morph, Vec<float>& pos,
                     Vec<float>* nrm) {
  int32_t n = vb.positions ? vb.positions->vertices : 0;
  pos.assign(static_cast<size_t>(n) * 3, 0.0f);
  for (int32_t v = 0; v < n; v++) {
    for (int c = 0; c < 3; c++) pos[v * 3 + c] = comp(*vb.positions, v, c, vb.posScale, vb.posBias[c]);
  }
  bool hasNormals = nrm != nullptr && vb.normals && vb.normals->vertices >= n;
  if (hasNormals) {
    nrm->assign(static_cast<size_t>(n) * 3, 0.0f);
    for (int32_t v = 0; v < n; v++) {
      for (int c = 0; c < 3; c++) (*nrm)[v * 3 + c] = comp(*vb.normals, v, c, 1, 0);
    }
  }
  if (!morph) return hasNormals;
  // base + sum of weight * (target - base), for the arrays both buffers have.
  for (size_t k = 0; k < morph->targets.size() && k < morph->weights.size(); k++) {
    const VertexBuffer* t = morph->targets[k].get();
    float w = morph->weights[k];
    if (!t || isZero(w)) continue;
    if (t->positions && t->positions->vertices >= n) {
      for (int32_t v = 0; v < n; v++) {
        for (int c = 0; c < 3; c++) {
          float base = comp(*vb.positions, v, c, vb.posScale, vb.posBias[c]);
          pos[v * 3 + c] += w * (comp(*t->positions, v, c, t->posScale, t->posBias[c]) - base);
        }
      }
    }
    if (hasNormals && t->normals && t->normals->vertices >= n) {
      for (int32_t v = 0; v < n; v++) {
        for (int c = 0; c < 3; c++) {
          (*nrm)[v * 3 + c] += w * (comp(*t->normals, v, c, 1, 0) - comp(*vb.normals, v, c, 1, 0));
        }
      }
    }
  }
  return hasNormals;
}

namespace {

/// Adds w times the 3-vector p to the sum at s (the first term, when first, starts it).
inline void accumulate(float* s, const float* p, float w, bool unitWeight, bool first) {
  for (int c = 0; c < 3; c++) {
    float t = unitWeight ? p[c] : w * p[c];  // 1 * x is x
    s[c] = first ? startSum(t) : s[c] + t;
  }
}

}  // namespace

void skinVertices(const SkinnedMesh& m, Vec<float>& pos, Vec<float>* nrm, SkinScratch* scratch) {
  size_t n = pos.size() / 3;
  if (!m.skeleton || m.bones.empty() || n == 0) return;
  bool normals = nrm != nullptr && nrm->size() == pos.size();
  SkinScratch own;
  SkinScratch& s = scratch ? *scratch : own;
  s.sumPos.assign(n * 3, 0.0f);
  s.sumNrm.assign(normals ? n * 3 : 0, 0.0f);
  s.total.assign(n, 0.0f);
  s.started.assign(n, 0);  // whether a vertex's sums have a term yet
  Vec<float>& sumPos = s.sumPos;
  Vec<float>& sumNrm = s.sumNrm;
  Vec<float>& total = s.total;
  Vec<uint8_t>& started = s.started;
  BoneTransforms transforms(m);
  for (const auto& b : m.bones) {
    if (!b.node) continue;
    const Mat4& k = transforms.of(b);
    float w = static_cast<float>(b.weight);
    bool unit = b.weight == 1;
    for (int64_t v = b.first; v < static_cast<int64_t>(b.first) + b.count && v < static_cast<int64_t>(n); v++) {
      bool first = !started[v];
      started[v] = 1;
      float p[3];
      point3(k, &pos[v * 3], p);
      accumulate(&sumPos[v * 3], p, w, unit, first);
      if (normals) {
        float d[3];
        direction3(k, &(*nrm)[v * 3], d);
        accumulate(&sumNrm[v * 3], d, w, unit, first);
      }
      total[v] = first ? startSum(w) : total[v] + w;
    }
  }
  for (size_t v = 0; v < n; v++) {
    if (total[v] <= 0) continue;
    bool one = isOne(total[v]);  // x / 1 is x
    for (int c = 0; c < 3; c++) {
      pos[v * 3 + c] = one ? sumPos[v * 3 + c] : sumPos[v * 3 + c] / total[v];
      if (normals) (*nrm)[v * 3 + c] = one ? sumNrm[v * 3 + c] : sumNrm[v * 3 + c] / total[v];
    }
  }
}

bool currentVertices(const Mesh& m, Vec<float>& pos, Vec<float>* nrm) {
  pos.clear();
  if (nrm) nrm->clear();
  if (!m.vertexBuffer) return false;
  bool hasNormals = morphedVertices(*m.vertexBuffer, dynamic_cast<const MorphingMesh*>(&m), pos, nrm);
  if (auto* sk = dynamic_cast<const SkinnedMesh*>(&m)) skinVertices(*sk, pos, hasNormals ? nrm : nullptr);
  return hasNormals;
}

}  // namespace m3g
