// Glue of VertexArray, VertexBuffer, IndexBuffer, TriangleStripArray, Mesh, SkinnedMesh,
// MorphingMesh, KeyframeSequence, AnimationTrack and AnimationController: mostly bulk data
// copied between Java arrays and the kit.
#include "m3g_glue.h"

using namespace m3gglue;

namespace {

int32_t intWord(int i) { return static_cast<int32_t>(word(i)); }

/// The handle of a create-style kit call, checked.
int32_t madeHandle(int32_t kitResult, M3GHandle out) {
  return checked(kitResult) != 0 ? static_cast<int32_t>(out) : 0;
}

/// op(h, index, &out) returning a handle, checked.
int32_t indexedObject(int32_t (*op)(M3GHandle, int32_t, M3GHandle*)) {
  M3GHandle out = 0;
  return madeHandle(op(self(), intWord(1), &out), out);
}

}  // namespace

extern "C" {

// ---- VertexArray ----
int32_t M3GNative_VertexArray_create() {
  M3GHandle out = 0;
  return madeHandle(M3G_VertexArray_create(intWord(0), intWord(1), intWord(2), &out), out);
}
int32_t M3GNative_VertexArray_getVertexCount() { return getInt(M3G_VertexArray_getVertexCount); }
int32_t M3GNative_VertexArray_getComponentCount() {
  return getInt(M3G_VertexArray_getComponentCount);
}
int32_t M3GNative_VertexArray_getComponentType() {
  return getInt(M3G_VertexArray_getComponentType);
}
void M3GNative_VertexArray_getShorts() {
  RefFrame frame;
  ArrayArg v;
  if (!v.in(frame, 3, 2, -1)) return;
  if (checked(M3G_VertexArray_getShorts(self(), intWord(1), intWord(2), v.count(),
                                        v.data<int16_t>())) != 0) {
    v.out();
  }
}
void M3GNative_VertexArray_setShorts() {
  RefFrame frame;
  ArrayArg v;
  if (!v.in(frame, 3, 2, -1)) return;
  checked(M3G_VertexArray_setShorts(self(), intWord(1), intWord(2), v.count(), v.data<int16_t>()));
}
void M3GNative_VertexArray_getBytes() {
  RefFrame frame;
  ArrayArg v;
  if (!v.in(frame, 3, 1, -1)) return;
  if (checked(M3G_VertexArray_getBytes(self(), intWord(1), intWord(2), v.count(),
                                       v.data<int8_t>())) != 0) {
    v.out();
  }
}
void M3GNative_VertexArray_setBytes() {
  RefFrame frame;
  ArrayArg v;
  if (!v.in(frame, 3, 1, -1)) return;
  checked(M3G_VertexArray_setBytes(self(), intWord(1), intWord(2), v.count(), v.data<int8_t>()));
}

// ---- VertexBuffer ----
int32_t M3GNative_VertexBuffer_create() { return create(M3G_VertexBuffer_create); }
int32_t M3GNative_VertexBuffer_getNormalsImpl() { return getObject(M3G_VertexBuffer_getNormals); }
int32_t M3GNative_VertexBuffer_getColorsImpl() { return getObject(M3G_VertexBuffer_getColors); }
int32_t M3GNative_VertexBuffer_getDefaultColor() {
  return getInt(M3G_VertexBuffer_getDefaultColor);
}
int32_t M3GNative_VertexBuffer_getVertexCount() { return getInt(M3G_VertexBuffer_getVertexCount); }
void M3GNative_VertexBuffer_setDefaultColor() { setInt(M3G_VertexBuffer_setDefaultColor); }
void M3GNative_VertexBuffer_setNormalsImpl() { setObjectChecked(M3G_VertexBuffer_setNormals); }
void M3GNative_VertexBuffer_setColorsImpl() { setObjectChecked(M3G_VertexBuffer_setColors); }
int32_t M3GNative_VertexBuffer_getPositionsImpl() {
  RefFrame frame;
  ArrayArg scaleBias;
  if (!scaleBias.in(frame, 1, 4, 4)) return 0;
  M3GHandle out = 0;
  if (checked(M3G_VertexBuffer_getPositions(self(), scaleBias.count(), scaleBias.data<float>(),
                                            &out)) == 0) {
    return 0;
  }
  scaleBias.out();
  return static_cast<int32_t>(out);
}
void M3GNative_VertexBuffer_setPositionsImpl() {
  RefFrame frame;
  ArrayArg bias;
  if (!bias.in(frame, 3, 4, 3)) return;
  checked(M3G_VertexBuffer_setPositions(self(), argHandle(1, kSlotObject3D), wordFloat(2),
                                        bias.count(), bias.data<float>()));
}
int32_t M3GNative_VertexBuffer_getTexCoordsImpl() {
  RefFrame frame;
  ArrayArg scaleBias;
  if (!scaleBias.in(frame, 2, 4, 4)) return 0;
  M3GHandle out = 0;
  if (checked(M3G_VertexBuffer_getTexCoords(self(), intWord(1), scaleBias.count(),
                                            scaleBias.data<float>(), &out)) == 0) {
    return 0;
  }
  scaleBias.out();
  return static_cast<int32_t>(out);
}
void M3GNative_VertexBuffer_setTexCoordsImpl() {
  RefFrame frame;
  ArrayArg bias;
  if (!bias.in(frame, 4, 4, 3)) return;
  checked(M3G_VertexBuffer_setTexCoords(self(), intWord(1), argHandle(2, kSlotObject3D),
                                        wordFloat(3), bias.count(), bias.data<float>()));
}

// ---- IndexBuffer and TriangleStripArray ----
int32_t M3GNative_IndexBuffer_getIndexCountImpl() { return getInt(M3G_IndexBuffer_getIndexCount); }
void M3GNative_IndexBuffer_getIndicesImpl() {
  RefFrame frame;
  ArrayArg indices;
  if (!indices.in(frame, 1, 4, -1)) return;
  if (checked(M3G_IndexBuffer_getIndices(self(), indices.count(), indices.data<int32_t>())) != 0) {
    indices.out();
  }
}
int32_t M3GNative_TriangleStripArray_createImplicit() {
  RefFrame frame;
  ArrayArg lengths;
  if (!lengths.in(frame, 1, 4, -1)) return 0;
  M3GHandle out = 0;
  return madeHandle(M3G_TriangleStripArray_createImplicit(intWord(0), lengths.count(),
                                                          lengths.data<int32_t>(), &out),
                    out);
}
int32_t M3GNative_TriangleStripArray_createExplicit() {
  RefFrame frame;
  ArrayArg indices, lengths;
  if (!indices.in(frame, 0, 4, -1) || !lengths.in(frame, 1, 4, -1)) return 0;
  M3GHandle out = 0;
  return madeHandle(M3G_TriangleStripArray_createExplicit(indices.count(), indices.data<int32_t>(),
                                                          lengths.count(), lengths.data<int32_t>(),
                                                          &out),
                    out);
}

// ---- Mesh ----
int32_t M3GNative_Mesh_create() {
  M3GHandle out = 0;
  return madeHandle(M3G_Mesh_create(argHandle(0, kSlotObject3D), argHandle(1, kSlotObject3D),
                                    argHandle(2, kSlotObject3D), &out),
                    out);
}
int32_t M3GNative_Mesh_createMulti() {
  RefFrame frame;
  ArrayArg submeshes, appearances;
  if (!submeshes.in(frame, 1, 4, -1) || !appearances.in(frame, 2, 4, -1)) return 0;
  M3GHandle out = 0;
  return madeHandle(M3G_Mesh_createMulti(argHandle(0, kSlotObject3D), submeshes.count(),
                                         submeshes.data<M3GHandle>(), appearances.count(),
                                         appearances.data<M3GHandle>(), &out),
                    out);
}
int32_t M3GNative_Mesh_getSubmeshCount() { return getInt(M3G_Mesh_getSubmeshCount); }
int32_t M3GNative_Mesh_getVertexBufferImpl() { return getObject(M3G_Mesh_getVertexBuffer); }
int32_t M3GNative_Mesh_getIndexBufferImpl() { return indexedObject(M3G_Mesh_getIndexBuffer); }
int32_t M3GNative_Mesh_getAppearanceImpl() { return indexedObject(M3G_Mesh_getAppearance); }
void M3GNative_Mesh_setAppearanceImpl() {
  checked(M3G_Mesh_setAppearance(self(), intWord(1), argHandle(2, kSlotObject3D)));
}

// ---- SkinnedMesh ----
int32_t M3GNative_SkinnedMesh_create() {
  M3GHandle out = 0;
  return madeHandle(M3G_SkinnedMesh_create(argHandle(0, kSlotObject3D), argHandle(1, kSlotObject3D),
                                           argHandle(2, kSlotObject3D), argHandle(3, kSlotObject3D),
                                           &out),
                    out);
}
int32_t M3GNative_SkinnedMesh_createMulti() {
  RefFrame frame;
  ArrayArg submeshes, appearances;
  if (!submeshes.in(frame, 1, 4, -1) || !appearances.in(frame, 2, 4, -1)) return 0;
  M3GHandle out = 0;
  return madeHandle(M3G_SkinnedMesh_createMulti(argHandle(0, kSlotObject3D), submeshes.count(),
                                                submeshes.data<M3GHandle>(), appearances.count(),
                                                appearances.data<M3GHandle>(),
                                                argHandle(3, kSlotObject3D), &out),
                    out);
}
int32_t M3GNative_SkinnedMesh_getSkeletonImpl() { return getObject(M3G_SkinnedMesh_getSkeleton); }
void M3GNative_SkinnedMesh_addTransformImpl() {
  checked(M3G_SkinnedMesh_addTransform(self(), argHandle(1, kSlotObject3D), intWord(2), intWord(3),
                                       intWord(4)));
}
int32_t M3GNative_SkinnedMesh_getBoneVertices() {
  RefFrame frame;
  ArrayArg indices, weights;
  if (!indices.in(frame, 2, 4, -1) || !weights.in(frame, 3, 4, -1)) return 0;
  int32_t out = 0;
  if (checked(M3G_SkinnedMesh_getBoneVertices(self(), argHandle(1, kSlotObject3D), indices.count(),
                                              indices.data<int32_t>(), weights.count(),
                                              weights.data<float>(), &out)) == 0) {
    return 0;
  }
  indices.out();
  weights.out();
  return out;
}
void M3GNative_SkinnedMesh_getBoneTransform() {
  checked(M3G_SkinnedMesh_getBoneTransform(self(), argHandle(1, kSlotObject3D),
                                           argHandle(2, kSlotTransform)));
}

// ---- MorphingMesh ----
int32_t M3GNative_MorphingMesh_create() {
  RefFrame frame;
  ArrayArg targets;
  if (!targets.in(frame, 1, 4, -1)) return 0;
  M3GHandle out = 0;
  return madeHandle(M3G_MorphingMesh_create(argHandle(0, kSlotObject3D), targets.count(),
                                            targets.data<M3GHandle>(), argHandle(2, kSlotObject3D),
                                            argHandle(3, kSlotObject3D), &out),
                    out);
}
int32_t M3GNative_MorphingMesh_createMulti() {
  RefFrame frame;
  ArrayArg targets, submeshes, appearances;
  if (!targets.in(frame, 1, 4, -1) || !submeshes.in(frame, 2, 4, -1) ||
      !appearances.in(frame, 3, 4, -1)) {
    return 0;
  }
  M3GHandle out = 0;
  return madeHandle(M3G_MorphingMesh_createMulti(argHandle(0, kSlotObject3D), targets.count(),
                                                 targets.data<M3GHandle>(), submeshes.count(),
                                                 submeshes.data<M3GHandle>(), appearances.count(),
                                                 appearances.data<M3GHandle>(), &out),
                    out);
}
int32_t M3GNative_MorphingMesh_getMorphTargetCount() {
  return getInt(M3G_MorphingMesh_getMorphTargetCount);
}
int32_t M3GNative_MorphingMesh_getMorphTargetImpl() {
  return indexedObject(M3G_MorphingMesh_getMorphTarget);
}
void M3GNative_MorphingMesh_getWeights() {
  RefFrame frame;
  ArrayArg weights;
  if (!weights.in(frame, 1, 4, -1)) return;
  if (checked(M3G_MorphingMesh_getWeights(self(), weights.count(), weights.data<float>())) != 0) {
    weights.out();
  }
}
void M3GNative_MorphingMesh_setWeights() {
  RefFrame frame;
  ArrayArg weights;
  if (!weights.in(frame, 1, 4, -1)) return;
  checked(M3G_MorphingMesh_setWeights(self(), weights.count(), weights.data<float>()));
}

// ---- KeyframeSequence ----
int32_t M3GNative_KeyframeSequence_create() {
  M3GHandle out = 0;
  return madeHandle(M3G_KeyframeSequence_create(intWord(0), intWord(1), intWord(2), &out), out);
}
int32_t M3GNative_KeyframeSequence_getDuration() { return getInt(M3G_KeyframeSequence_getDuration); }
int32_t M3GNative_KeyframeSequence_getRepeatMode() {
  return getInt(M3G_KeyframeSequence_getRepeatMode);
}
int32_t M3GNative_KeyframeSequence_getKeyframeCount() {
  return getInt(M3G_KeyframeSequence_getKeyframeCount);
}
int32_t M3GNative_KeyframeSequence_getComponentCount() {
  return getInt(M3G_KeyframeSequence_getComponentCount);
}
int32_t M3GNative_KeyframeSequence_getInterpolationType() {
  return getInt(M3G_KeyframeSequence_getInterpolationType);
}
int32_t M3GNative_KeyframeSequence_getValidRangeFirst() {
  return getInt(M3G_KeyframeSequence_getValidRangeFirst);
}
int32_t M3GNative_KeyframeSequence_getValidRangeLast() {
  return getInt(M3G_KeyframeSequence_getValidRangeLast);
}
void M3GNative_KeyframeSequence_setDuration() { setIntChecked(M3G_KeyframeSequence_setDuration); }
void M3GNative_KeyframeSequence_setRepeatMode() {
  setIntChecked(M3G_KeyframeSequence_setRepeatMode);
}
int32_t M3GNative_KeyframeSequence_getKeyframe() {
  RefFrame frame;
  ArrayArg value;
  if (!value.in(frame, 2, 4, -1)) return 0;
  int32_t out = 0;
  if (checked(M3G_KeyframeSequence_getKeyframe(self(), intWord(1), value.count(),
                                               value.data<float>(), &out)) == 0) {
    return 0;
  }
  value.out();
  return out;
}
void M3GNative_KeyframeSequence_setKeyframe() {
  RefFrame frame;
  ArrayArg value;
  if (!value.in(frame, 3, 4, -1)) return;
  checked(M3G_KeyframeSequence_setKeyframe(self(), intWord(1), intWord(2), value.count(),
                                           value.data<float>()));
}
void M3GNative_KeyframeSequence_setValidRange() {
  checked(M3G_KeyframeSequence_setValidRange(self(), intWord(1), intWord(2)));
}

// ---- AnimationTrack ----
int32_t M3GNative_AnimationTrack_create() {
  M3GHandle out = 0;
  return madeHandle(M3G_AnimationTrack_create(argHandle(0, kSlotObject3D), intWord(1), &out), out);
}
int32_t M3GNative_AnimationTrack_getControllerImpl() {
  return getObject(M3G_AnimationTrack_getController);
}
int32_t M3GNative_AnimationTrack_getKeyframeSequenceImpl() {
  return getObject(M3G_AnimationTrack_getKeyframeSequence);
}
int32_t M3GNative_AnimationTrack_getTargetProperty() {
  return getInt(M3G_AnimationTrack_getTargetProperty);
}
void M3GNative_AnimationTrack_setControllerImpl() { setObject(M3G_AnimationTrack_setController); }

// ---- AnimationController ----
int32_t M3GNative_AnimationController_create() { return create(M3G_AnimationController_create); }
int32_t M3GNative_AnimationController_getWeight() {
  return getFloat(M3G_AnimationController_getWeight);
}
int32_t M3GNative_AnimationController_getSpeed() {
  return getFloat(M3G_AnimationController_getSpeed);
}
int32_t M3GNative_AnimationController_getActiveIntervalStart() {
  return getInt(M3G_AnimationController_getActiveIntervalStart);
}
int32_t M3GNative_AnimationController_getActiveIntervalEnd() {
  return getInt(M3G_AnimationController_getActiveIntervalEnd);
}
int32_t M3GNative_AnimationController_getRefWorldTime() {
  return getInt(M3G_AnimationController_getRefWorldTime);
}
void M3GNative_AnimationController_setWeight() {
  setFloatChecked(M3G_AnimationController_setWeight);
}
void M3GNative_AnimationController_setActiveInterval() {
  checked(M3G_AnimationController_setActiveInterval(self(), intWord(1), intWord(2)));
}
int32_t M3GNative_AnimationController_getPosition() {
  float out = 0;
  M3G_AnimationController_getPosition(self(), intWord(1), &out);
  return floatBits(out);
}
void M3GNative_AnimationController_setPosition() {
  checked(M3G_AnimationController_setPosition(self(), wordFloat(1), intWord(2)));
}
void M3GNative_AnimationController_setSpeed() {
  checked(M3G_AnimationController_setSpeed(self(), wordFloat(1), intWord(2)));
}

}  // extern "C"
