// Glue of Object3D, Transform, Transformable, Node, Group, World, Camera, Light and
// RayIntersection, and the finalize natives of every peer class.
#include "m3g_glue.h"

using namespace m3gglue;

namespace {

/// Words first .. first + n - 1 as a record of floats.
void floatRecord(int first, int n, float* out) {
  for (int i = 0; i < n; i++) out[i] = wordFloat(first + i);
}

/// op(h, record of n floats from word 1 on), checked.
void vectorOp(int32_t (*op)(M3GHandle, const float*), int n, int32_t slot) {
  float v[4];
  floatRecord(1, n, v);
  checked(op(self(slot), v));
}

/// A component getter: the kit's n floats into the Java array of word 1, which the glue
/// checks itself (null: NullPointerException, shorter than n: IllegalArgumentException).
void componentGetter(int32_t (*op)(M3GHandle, float*), int32_t n) {
  float v[4] = {0, 0, 0, 0};
  op(self(), v);
  zelk::Addr array = word(1);
  if (array == 0) {
    M3GNative_throwApiError(M3G_ERR_NULL);
    return;
  }
  if (zelk::ptr<zelk::ArrayHeader>(array)->length < n) {
    M3GNative_throwApiError(M3G_ERR_ARGUMENT);
    return;
  }
  Zelk_CopyMemory(v, zelk::ptr<uint8_t>(array + zelk::layout::ARRAY_DATA), n * 4);
}

/// op(h, index, &out) returning a handle, checked.
int32_t indexedObject(int32_t (*op)(M3GHandle, int32_t, M3GHandle*)) {
  M3GHandle out = 0;
  checked(op(self(), static_cast<int32_t>(word(1)), &out));
  return static_cast<int32_t>(out);
}

}  // namespace

extern "C" {

// ---- finalize of every class with a handle ----
void M3GNative_AnimationController_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_AnimationTrack_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Appearance_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Background_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Camera_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_CompositingMode_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Fog_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Graphics3D_finalize() { M3GNative_finalizePeer(kSlotGraphics3D); }
void M3GNative_Group_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Image2D_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_KeyframeSequence_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Light_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Loader_finalize() { M3GNative_finalizePeer(kSlotLoader); }
void M3GNative_Material_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Mesh_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_MorphingMesh_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_PolygonMode_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_RayIntersection_finalize() { M3GNative_finalizePeer(kSlotRayIntersection); }
void M3GNative_SkinnedMesh_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Sprite3D_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Texture2D_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_Transform_finalize() { M3GNative_finalizePeer(kSlotTransform); }
void M3GNative_TriangleStripArray_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_VertexArray_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_VertexBuffer_finalize() { M3GNative_finalizePeer(kSlotObject3D); }
void M3GNative_World_finalize() { M3GNative_finalizePeer(kSlotObject3D); }

// ---- Object3D ----
int32_t M3GNative_Object3D_getUserID() { return getInt(M3G_Object3D_getUserID); }
int32_t M3GNative_Object3D_getAnimationTrackCount() {
  return getInt(M3G_Object3D_getAnimationTrackCount);
}
void M3GNative_Object3D_setUserID() { setInt(M3G_Object3D_setUserID); }
int32_t M3GNative_Object3D_getAnimationTrackImpl() {
  return indexedObject(M3G_Object3D_getAnimationTrack);
}
void M3GNative_Object3D_addAnimationTrackImpl() {
  setObjectChecked(M3G_Object3D_addAnimationTrack);
}
void M3GNative_Object3D_removeAnimationTrack() { setObject(M3G_Object3D_removeAnimationTrack); }
int32_t M3GNative_Object3D_animate() {
  int32_t out = 0;
  checked(M3G_Object3D_animate(self(), static_cast<int32_t>(word(1)), &out));
  return out;
}
int32_t M3GNative_Object3D_findImpl() {
  M3GHandle out = 0;
  M3G_Object3D_find(self(), static_cast<int32_t>(word(1)), &out);
  return static_cast<int32_t>(out);
}
int32_t M3GNative_Object3D_getReferencesImpl() {
  RefFrame frame;
  ArrayArg handles;
  if (!handles.in(frame, 1, 4, -1)) return 0;
  int32_t out = 0;
  if (M3G_Object3D_getReferences(self(), handles.count(), handles.data<M3GHandle>(), &out) != 0) {
    handles.out();
  }
  return out;
}
void M3GNative_Object3D_removeUserParameters() {
  M3G_Object3D_removeUserParameters(self(), nullptr);
}
int32_t M3GNative_Object3D_getUserParameterID() {
  int32_t out = 0;
  M3G_Object3D_getUserParameterID(self(), static_cast<int32_t>(word(1)), &out);
  return out;
}
int32_t M3GNative_Object3D_getUserParameterValue() {
  RefFrame frame;
  ArrayArg value;
  if (!value.in(frame, 2, 1, -1)) return 0;
  int32_t out = -1;
  if (M3G_Object3D_getUserParameterValue(self(), static_cast<int32_t>(word(1)), value.count(),
                                         value.data<uint8_t>(), &out) != 0) {
    value.out();
  }
  return out;
}
int32_t M3GNative_Object3D_duplicateImpl() {
  M3GHandle out = 0;
  checked(M3G_Object3D_duplicate(self(), &out));
  return static_cast<int32_t>(out);
}

// ---- Transform (receiver slot 4) ----
int32_t M3GNative_Transform_create() { return create(M3G_Transform_create); }
int32_t M3GNative_Transform_createCopy() {
  M3GHandle out = 0;
  checked(M3G_Transform_createCopy(argHandle(0, kSlotTransform), &out));
  return static_cast<int32_t>(out);
}
void M3GNative_Transform_get() {
  RefFrame frame;
  ArrayArg m;
  if (!m.in(frame, 1, 4, 16)) return;
  if (checked(M3G_Transform_get(self(kSlotTransform), m.count(), m.data<float>())) != 0) m.out();
}
void M3GNative_Transform_setMatrix() {
  RefFrame frame;
  ArrayArg m;
  if (!m.in(frame, 1, 4, 16)) return;
  checked(M3G_Transform_setMatrix(self(kSlotTransform), m.count(), m.data<float>()));
}
void M3GNative_Transform_setImpl() {
  setObjectChecked(M3G_Transform_set, kSlotTransform, kSlotTransform);
}
void M3GNative_Transform_setIdentity() { M3G_Transform_setIdentity(self(kSlotTransform)); }
void M3GNative_Transform_invert() { checked(M3G_Transform_invert(self(kSlotTransform))); }
void M3GNative_Transform_postMultiply() {
  setObjectChecked(M3G_Transform_postMultiply, kSlotTransform, kSlotTransform);
}
void M3GNative_Transform_postRotate() { vectorOp(M3G_Transform_postRotate, 4, kSlotTransform); }
void M3GNative_Transform_postRotateQuat() {
  vectorOp(M3G_Transform_postRotateQuat, 4, kSlotTransform);
}
void M3GNative_Transform_postScale() { vectorOp(M3G_Transform_postScale, 3, kSlotTransform); }
void M3GNative_Transform_postTranslate() {
  vectorOp(M3G_Transform_postTranslate, 3, kSlotTransform);
}
void M3GNative_Transform_transform() {
  RefFrame frame;
  ArrayArg out;
  if (!out.in(frame, 2, 4, -1)) return;
  if (checked(M3G_Transform_transformVertexArray(self(kSlotTransform), argHandle(1, kSlotObject3D),
                                                 out.count(), out.data<float>(), wordBool(3))) != 0) {
    out.out();
  }
}
void M3GNative_Transform_transformVectors() {
  RefFrame frame;
  ArrayArg v;
  if (!v.in(frame, 1, 4, -1)) return;
  if (checked(M3G_Transform_transformVectors(self(kSlotTransform), v.count(), v.data<float>())) != 0) {
    v.out();
  }
}
void M3GNative_Transform_transpose() { M3G_Transform_transpose(self(kSlotTransform)); }

// ---- Transformable ----
void M3GNative_Transformable_getTranslation() {
  componentGetter(M3G_Transformable_getTranslation, 3);
}
void M3GNative_Transformable_getScale() { componentGetter(M3G_Transformable_getScale, 3); }
void M3GNative_Transformable_getOrientation() {
  componentGetter(M3G_Transformable_getOrientation, 4);
}
void M3GNative_Transformable_setTranslation() {
  vectorOp(M3G_Transformable_setTranslation, 3, kSlotObject3D);
}
void M3GNative_Transformable_setScale() { vectorOp(M3G_Transformable_setScale, 3, kSlotObject3D); }
void M3GNative_Transformable_translate() { vectorOp(M3G_Transformable_translate, 3, kSlotObject3D); }
void M3GNative_Transformable_scale() { vectorOp(M3G_Transformable_scale, 3, kSlotObject3D); }
void M3GNative_Transformable_setOrientation() {
  vectorOp(M3G_Transformable_setOrientation, 4, kSlotObject3D);
}
void M3GNative_Transformable_preRotate() { vectorOp(M3G_Transformable_preRotate, 4, kSlotObject3D); }
void M3GNative_Transformable_postRotate() {
  vectorOp(M3G_Transformable_postRotate, 4, kSlotObject3D);
}
void M3GNative_Transformable_getTransform() {
  checked(M3G_Transformable_getTransform(self(), argHandle(1, kSlotTransform)));
}
void M3GNative_Transformable_getCompositeTransform() {
  checked(M3G_Transformable_getCompositeTransform(self(), argHandle(1, kSlotTransform)));
}
void M3GNative_Transformable_setTransform() {
  setObjectChecked(M3G_Transformable_setTransform, kSlotObject3D, kSlotTransform);
}

// ---- Node ----
int32_t M3GNative_Node_getParentImpl() { return getObject(M3G_Node_getParent); }
int32_t M3GNative_Node_getAlphaFactor() { return getFloat(M3G_Node_getAlphaFactor); }
int32_t M3GNative_Node_getScope() { return getInt(M3G_Node_getScope); }
int32_t M3GNative_Node_isRenderingEnabled() { return getBool(M3G_Node_isRenderingEnabled); }
int32_t M3GNative_Node_isPickingEnabled() { return getBool(M3G_Node_isPickingEnabled); }
void M3GNative_Node_setAlphaFactor() { setFloatChecked(M3G_Node_setAlphaFactor); }
void M3GNative_Node_setRenderingEnable() { setBool(M3G_Node_setRenderingEnable); }
void M3GNative_Node_setPickingEnable() { setBool(M3G_Node_setPickingEnable); }
void M3GNative_Node_setScope() { setInt(M3G_Node_setScope); }
int32_t M3GNative_Node_getTransformTo() {
  int32_t out = 0;
  checked(M3G_Node_getTransformTo(self(), argHandle(1, kSlotObject3D), argHandle(2, kSlotTransform),
                                  &out));
  return out & 0xFF;
}
void M3GNative_Node_setAlignmentImpl() {
  checked(M3G_Node_setAlignment(self(), argHandle(1, kSlotObject3D), static_cast<int32_t>(word(2)),
                                argHandle(3, kSlotObject3D), static_cast<int32_t>(word(4))));
}
int32_t M3GNative_Node_getAlignmentTarget() {
  int32_t out = 0;
  checked(M3G_Node_getAlignmentTarget(self(), static_cast<int32_t>(word(1)), &out));
  return out;
}
int32_t M3GNative_Node_getAlignmentReferenceImpl() {
  return indexedObject(M3G_Node_getAlignmentReference);
}
void M3GNative_Node_align() { setObjectChecked(M3G_Node_align); }

// ---- Group ----
int32_t M3GNative_Group_create() { return create(M3G_Group_create); }
int32_t M3GNative_Group_getChildCount() { return getInt(M3G_Group_getChildCount); }
int32_t M3GNative_Group_getChildImpl() { return indexedObject(M3G_Group_getChild); }
void M3GNative_Group_addChildImpl() { setObjectChecked(M3G_Group_addChild); }
void M3GNative_Group_removeChild() { setObjectChecked(M3G_Group_removeChild); }
int32_t M3GNative_Group_pickRay() {
  float origin[3], direction[3];
  floatRecord(2, 3, origin);
  floatRecord(5, 3, direction);
  int32_t out = 0;
  checked(M3G_Group_pickRay(self(), static_cast<int32_t>(word(1)), origin, direction,
                            argHandle(8, kSlotRayIntersection), &out));
  return out & 0xFF;
}
int32_t M3GNative_Group_pickCamera() {
  int32_t out = 0;
  checked(M3G_Group_pickCamera(self(), static_cast<int32_t>(word(1)), wordFloat(2), wordFloat(3),
                               argHandle(4, kSlotObject3D), argHandle(5, kSlotRayIntersection),
                               &out));
  return out & 0xFF;
}

// ---- World ----
int32_t M3GNative_World_create() { return create(M3G_World_create); }
int32_t M3GNative_World_getActiveCameraImpl() { return getObject(M3G_World_getActiveCamera); }
int32_t M3GNative_World_getBackgroundImpl() { return getObject(M3G_World_getBackground); }
void M3GNative_World_setActiveCameraImpl() { setObjectChecked(M3G_World_setActiveCamera); }
void M3GNative_World_setBackgroundImpl() { setObject(M3G_World_setBackground); }

// ---- Camera ----
int32_t M3GNative_Camera_create() { return create(M3G_Camera_create); }
int32_t M3GNative_Camera_getProjectionParams() {
  RefFrame frame;
  ArrayArg params;
  if (!params.in(frame, 1, 4, 4)) return 0;
  int32_t out = 0;
  if (checked(M3G_Camera_getProjectionParams(self(), params.count(), params.data<float>(), &out)) !=
      0) {
    params.out();
  }
  return out;
}
int32_t M3GNative_Camera_getProjectionTransform() {
  int32_t out = 0;
  checked(M3G_Camera_getProjectionTransform(self(), argHandle(1, kSlotTransform), &out));
  return out;
}
void M3GNative_Camera_setGeneric() {
  setObjectChecked(M3G_Camera_setGeneric, kSlotObject3D, kSlotTransform);
}
void M3GNative_Camera_setParallel() {
  checked(M3G_Camera_setParallel(self(), wordFloat(1), wordFloat(2), wordFloat(3), wordFloat(4)));
}
void M3GNative_Camera_setPerspective() {
  checked(M3G_Camera_setPerspective(self(), wordFloat(1), wordFloat(2), wordFloat(3), wordFloat(4)));
}

// ---- Light ----
int32_t M3GNative_Light_create() { return create(M3G_Light_create); }
int32_t M3GNative_Light_getMode() { return getInt(M3G_Light_getMode); }
int32_t M3GNative_Light_getColor() { return getInt(M3G_Light_getColor); }
int32_t M3GNative_Light_getIntensity() { return getFloat(M3G_Light_getIntensity); }
int32_t M3GNative_Light_getSpotAngle() { return getFloat(M3G_Light_getSpotAngle); }
int32_t M3GNative_Light_getSpotExponent() { return getFloat(M3G_Light_getSpotExponent); }
int32_t M3GNative_Light_getConstantAttenuation() {
  return getFloat(M3G_Light_getConstantAttenuation);
}
int32_t M3GNative_Light_getLinearAttenuation() { return getFloat(M3G_Light_getLinearAttenuation); }
int32_t M3GNative_Light_getQuadraticAttenuation() {
  return getFloat(M3G_Light_getQuadraticAttenuation);
}
void M3GNative_Light_setMode() { setIntChecked(M3G_Light_setMode); }
void M3GNative_Light_setIntensity() { setFloatChecked(M3G_Light_setIntensity); }
void M3GNative_Light_setColor() { setInt(M3G_Light_setColor); }
void M3GNative_Light_setSpotAngle() { setFloatChecked(M3G_Light_setSpotAngle); }
void M3GNative_Light_setSpotExponent() { setFloatChecked(M3G_Light_setSpotExponent); }
void M3GNative_Light_setAttenuation() {
  checked(M3G_Light_setAttenuation(self(), wordFloat(1), wordFloat(2), wordFloat(3)));
}

// ---- RayIntersection (slot 3) ----
int32_t M3GNative_RayIntersection_create() { return create(M3G_RayIntersection_create); }
int32_t M3GNative_RayIntersection_getDistance() {
  return getFloat(M3G_RayIntersection_getDistance, kSlotRayIntersection);
}
int32_t M3GNative_RayIntersection_getNormalX() {
  return getFloat(M3G_RayIntersection_getNormalX, kSlotRayIntersection);
}
int32_t M3GNative_RayIntersection_getNormalY() {
  return getFloat(M3G_RayIntersection_getNormalY, kSlotRayIntersection);
}
int32_t M3GNative_RayIntersection_getNormalZ() {
  return getFloat(M3G_RayIntersection_getNormalZ, kSlotRayIntersection);
}
int32_t M3GNative_RayIntersection_getIntersectedImpl() {
  return getObject(M3G_RayIntersection_getIntersected, kSlotRayIntersection);
}
int32_t M3GNative_RayIntersection_getSubmeshIndex() {
  return getInt(M3G_RayIntersection_getSubmeshIndex, kSlotRayIntersection);
}
int32_t M3GNative_RayIntersection_getTextureS() {
  float out = 0;
  checked(M3G_RayIntersection_getTextureS(self(kSlotRayIntersection), static_cast<int32_t>(word(1)),
                                          &out));
  return floatBits(out);
}
int32_t M3GNative_RayIntersection_getTextureT() {
  float out = 0;
  checked(M3G_RayIntersection_getTextureT(self(kSlotRayIntersection), static_cast<int32_t>(word(1)),
                                          &out));
  return floatBits(out);
}
void M3GNative_RayIntersection_getRay() {
  RefFrame frame;
  ArrayArg ray;
  if (!ray.in(frame, 1, 4, 6)) return;
  if (checked(M3G_RayIntersection_getRay(self(kSlotRayIntersection), ray.count(),
                                         ray.data<float>())) != 0) {
    ray.out();
  }
}

}  // extern "C"
