// The 3D engine kit's C interface: one family of operations per JSR-184 class, named
// M3G_<Class>_<operation>, over handles that name reference-counted engine objects, and the
// porting hooks (M3GPort_*) the kit calls for memory, copies, fatal stops and its one global
// context. The kit is plain C++ and does not depend on the VM.
//
// Conventions every operation keeps:
// - A handle is a non-zero 32-bit value; 0 names no object. A handle that names no live
//   object, or one of the wrong class, is refused with error 15; handle 0 where an object is
//   required with error 16.
// - Every operation returns 1 on success and 0 on failure; M3G_Engine_getLastError then gives
//   the failure's API error number (M3G_ERR_*). A successful call leaves the last error 0.
// - Every operation that hands out an object through an out parameter adds one reference for
//   the caller (constructors, getters); M3G_Object3D_release drops one.
// - An array argument is passed as its element count followed by its buffer; a null buffer
//   with count 0 stands for a missing (null) array.
// - Floats are passed and returned as C floats; the glue turns Java float bits into floats.
#ifndef ZELK_M3G_KIT_H
#define ZELK_M3G_KIT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t M3GHandle;

// API error numbers (the glue maps them to Java exceptions).
enum {
  M3G_ERR_NONE = 0,
  M3G_ERR_RUNTIME = 1,          // an engine fault without a better class
  M3G_ERR_OUT_OF_MEMORY = 2,    // an allocation failed or a size is too large
  M3G_ERR_ARITHMETIC = 3,       // a singular matrix, a zero-length axis or vector
  M3G_ERR_INDEX = 8,            // an index or range outside an object or array
  M3G_ERR_IO = 12,              // data that cannot be read (PNG decoding)
  M3G_ERR_STATE = 14,           // an operation not allowed in the object's state
  M3G_ERR_ARGUMENT = 15,        // a value out of range, an object of the wrong class
  M3G_ERR_NULL = 16             // a required object or array is missing
};

// Peer-class numbers that M3G_Object3D_getClassId reports.
enum {
  M3G_CLASS_ANIMATIONCONTROLLER = 0, M3G_CLASS_ANIMATIONTRACK = 1, M3G_CLASS_APPEARANCE = 2,
  M3G_CLASS_BACKGROUND = 3, M3G_CLASS_CAMERA = 4, M3G_CLASS_COMPOSITINGMODE = 5,
  M3G_CLASS_FOG = 6, M3G_CLASS_GRAPHICS3D = 7, M3G_CLASS_GROUP = 8, M3G_CLASS_IMAGE2D = 9,
  M3G_CLASS_KEYFRAMESEQUENCE = 10, M3G_CLASS_LIGHT = 11, M3G_CLASS_LOADER = 12,
  M3G_CLASS_MATERIAL = 13, M3G_CLASS_MESH = 14, M3G_CLASS_MORPHINGMESH = 15,
  M3G_CLASS_PLASMAIMAGE = 16, M3G_CLASS_POLYGONMODE = 17, M3G_CLASS_RAYINTERSECTION = 18,
  M3G_CLASS_SKINNEDMESH = 19, M3G_CLASS_SPRITE3D = 20, M3G_CLASS_STAGESET = 21,
  M3G_CLASS_TEXTURE2D = 22, M3G_CLASS_TRANSFORM = 23, M3G_CLASS_TRIANGLESTRIPARRAY = 24,
  M3G_CLASS_VERTEXARRAY = 25, M3G_CLASS_VERTEXBUFFER = 26, M3G_CLASS_WORLD = 27,
  M3G_CLASS_UNKNOWN = 28
};

// Results of the file reader (M3G_Loader_onData and friends); 0 or more from onData is the
// offset, within that call's bytes, at which feeding resumes once the XREFs are resolved.
enum {
  M3G_LOADER_NONE = -1, M3G_LOADER_ABORT = -2, M3G_LOADER_NOTFOUND = -3, M3G_LOADER_READ = -4,
  M3G_LOADER_UNABLETOCREATE = -5, M3G_LOADER_UNABLETOFREE = -6, M3G_LOADER_INVALIDHEADER = -7,
  M3G_LOADER_INVALIDBODY = -8, M3G_LOADER_INVALIDCHECKSUM = -9, M3G_LOADER_UNKNOWN = -10,
  M3G_LOADER_DATAPASTEOF = -11
};

// Porting hooks: provided by the program that links the kit.
void* M3GPort_malloc(size_t size);                          // a block, or null
void M3GPort_free(void* block);                             // frees a block (null allowed)
void M3GPort_memset(void* block, int value, size_t count);  // fills bytes
void M3GPort_memcpy(void* to, const void* from, size_t count);  // copies forward
void M3GPort_fatalExit(void);                               // ends the process, exit code 1
void* M3GPort_setContext(void* context);                    // stores the kit's context; returns it
void* M3GPort_getContext(void);                             // the context stored last

// Engine: start (1 when started), stop, version record 2, 2, 0, 438, 0, last error number.
int32_t M3G_Engine_init(void);
void M3G_Engine_term(void);
int32_t M3G_Engine_getVersion(int32_t* record5);
int32_t M3G_Engine_getLastError(int32_t* out);

// Object3D
int32_t M3G_Object3D_release(M3GHandle h);
int32_t M3G_Object3D_getRefCount(M3GHandle h, int32_t* out);
int32_t M3G_Object3D_getClassId(M3GHandle h, int32_t* out);
int32_t M3G_Object3D_getUserID(M3GHandle h, int32_t* out);
int32_t M3G_Object3D_getAnimationTrackCount(M3GHandle h, int32_t* out);
int32_t M3G_Object3D_setUserID(M3GHandle h, int32_t value);
int32_t M3G_Object3D_addAnimationTrack(M3GHandle h, M3GHandle value);
int32_t M3G_Object3D_removeAnimationTrack(M3GHandle h, M3GHandle value);
int32_t M3G_Object3D_getAnimationTrack(M3GHandle h, int32_t index, M3GHandle* out);
int32_t M3G_Object3D_animate(M3GHandle h, int32_t time, int32_t* out);
int32_t M3G_Object3D_find(M3GHandle h, int32_t userID, M3GHandle* out);
int32_t M3G_Object3D_getReferences(M3GHandle h, int32_t count, M3GHandle* handles, int32_t* out);
int32_t M3G_Object3D_removeUserParameters(M3GHandle h, void* reserved);
int32_t M3G_Object3D_getUserParameterID(M3GHandle h, int32_t index, int32_t* out);
int32_t M3G_Object3D_getUserParameterValue(M3GHandle h, int32_t index, int32_t count,
                                           uint8_t* value, int32_t* out);
int32_t M3G_Object3D_addUserParameter(M3GHandle h, int32_t id, int32_t count, const uint8_t* value);
int32_t M3G_Object3D_duplicate(M3GHandle h, M3GHandle* out);

// Transform
int32_t M3G_Transform_create(M3GHandle* out);
int32_t M3G_Transform_createCopy(M3GHandle source, M3GHandle* out);
int32_t M3G_Transform_get(M3GHandle h, int32_t count, float* matrix);
int32_t M3G_Transform_setMatrix(M3GHandle h, int32_t count, const float* matrix);
int32_t M3G_Transform_set(M3GHandle h, M3GHandle value);
int32_t M3G_Transform_postMultiply(M3GHandle h, M3GHandle value);
int32_t M3G_Transform_setIdentity(M3GHandle h);
int32_t M3G_Transform_invert(M3GHandle h);
int32_t M3G_Transform_transpose(M3GHandle h);
int32_t M3G_Transform_postRotate(M3GHandle h, const float* angleAxis);
int32_t M3G_Transform_postRotateQuat(M3GHandle h, const float* quat);
int32_t M3G_Transform_postScale(M3GHandle h, const float* xyz);
int32_t M3G_Transform_postTranslate(M3GHandle h, const float* xyz);
int32_t M3G_Transform_transformVertexArray(M3GHandle h, M3GHandle array, int32_t count, float* out,
                                           int32_t w);
int32_t M3G_Transform_transformVectors(M3GHandle h, int32_t count, float* vectors);

// Transformable
int32_t M3G_Transformable_getTranslation(M3GHandle h, float* out);
int32_t M3G_Transformable_getScale(M3GHandle h, float* out);
int32_t M3G_Transformable_getOrientation(M3GHandle h, float* out);
int32_t M3G_Transformable_setTranslation(M3GHandle h, const float* xyz);
int32_t M3G_Transformable_setScale(M3GHandle h, const float* xyz);
int32_t M3G_Transformable_translate(M3GHandle h, const float* xyz);
int32_t M3G_Transformable_scale(M3GHandle h, const float* xyz);
int32_t M3G_Transformable_setOrientation(M3GHandle h, const float* angleAxis);
int32_t M3G_Transformable_preRotate(M3GHandle h, const float* angleAxis);
int32_t M3G_Transformable_postRotate(M3GHandle h, const float* angleAxis);
int32_t M3G_Transformable_getTransform(M3GHandle h, M3GHandle transform);
int32_t M3G_Transformable_getCompositeTransform(M3GHandle h, M3GHandle transform);
int32_t M3G_Transformable_setTransform(M3GHandle h, M3GHandle transform);

// Node
int32_t M3G_Node_getParent(M3GHandle h, M3GHandle* out);
int32_t M3G_Node_getAlphaFactor(M3GHandle h, float* out);
int32_t M3G_Node_getScope(M3GHandle h, int32_t* out);
int32_t M3G_Node_isRenderingEnabled(M3GHandle h, int32_t* out);
int32_t M3G_Node_isPickingEnabled(M3GHandle h, int32_t* out);
int32_t M3G_Node_setAlphaFactor(M3GHandle h, float value);
int32_t M3G_Node_setRenderingEnable(M3GHandle h, int32_t value);
int32_t M3G_Node_setPickingEnable(M3GHandle h, int32_t value);
int32_t M3G_Node_setScope(M3GHandle h, int32_t value);
int32_t M3G_Node_align(M3GHandle h, M3GHandle value);
int32_t M3G_Node_getTransformTo(M3GHandle h, M3GHandle target, M3GHandle result, int32_t* out);
int32_t M3G_Node_setAlignment(M3GHandle h, M3GHandle zRef, int32_t zTarget, M3GHandle yRef,
                              int32_t yTarget);
int32_t M3G_Node_getAlignmentTarget(M3GHandle h, int32_t axis, int32_t* out);
int32_t M3G_Node_getAlignmentReference(M3GHandle h, int32_t axis, M3GHandle* out);

// Group
int32_t M3G_Group_create(M3GHandle* out);
int32_t M3G_Group_getChildCount(M3GHandle h, int32_t* out);
int32_t M3G_Group_getChild(M3GHandle h, int32_t index, M3GHandle* out);
int32_t M3G_Group_addChild(M3GHandle h, M3GHandle value);
int32_t M3G_Group_removeChild(M3GHandle h, M3GHandle value);
int32_t M3G_Group_pickRay(M3GHandle h, int32_t scope, const float* origin, const float* direction,
                          M3GHandle ri, int32_t* out);
int32_t M3G_Group_pickCamera(M3GHandle h, int32_t scope, float x, float y, M3GHandle camera,
                             M3GHandle ri, int32_t* out);

// World
int32_t M3G_World_create(M3GHandle* out);
int32_t M3G_World_getActiveCamera(M3GHandle h, M3GHandle* out);
int32_t M3G_World_getBackground(M3GHandle h, M3GHandle* out);
int32_t M3G_World_setActiveCamera(M3GHandle h, M3GHandle value);
int32_t M3G_World_setBackground(M3GHandle h, M3GHandle value);

// Camera
int32_t M3G_Camera_create(M3GHandle* out);
int32_t M3G_Camera_getProjectionParams(M3GHandle h, int32_t count, float* params, int32_t* out);
int32_t M3G_Camera_getProjectionTransform(M3GHandle h, M3GHandle transform, int32_t* out);
int32_t M3G_Camera_setGeneric(M3GHandle h, M3GHandle value);
int32_t M3G_Camera_setParallel(M3GHandle h, float fovy, float aspectRatio, float near, float far);
int32_t M3G_Camera_setPerspective(M3GHandle h, float fovy, float aspectRatio, float near,
                                  float far);

// Light
int32_t M3G_Light_create(M3GHandle* out);
int32_t M3G_Light_getMode(M3GHandle h, int32_t* out);
int32_t M3G_Light_getColor(M3GHandle h, int32_t* out);
int32_t M3G_Light_getIntensity(M3GHandle h, float* out);
int32_t M3G_Light_getSpotAngle(M3GHandle h, float* out);
int32_t M3G_Light_getSpotExponent(M3GHandle h, float* out);
int32_t M3G_Light_getConstantAttenuation(M3GHandle h, float* out);
int32_t M3G_Light_getLinearAttenuation(M3GHandle h, float* out);
int32_t M3G_Light_getQuadraticAttenuation(M3GHandle h, float* out);
int32_t M3G_Light_setMode(M3GHandle h, int32_t value);
int32_t M3G_Light_setIntensity(M3GHandle h, float value);
int32_t M3G_Light_setColor(M3GHandle h, int32_t value);
int32_t M3G_Light_setSpotAngle(M3GHandle h, float value);
int32_t M3G_Light_setSpotExponent(M3GHandle h, float value);
int32_t M3G_Light_setAttenuation(M3GHandle h, float constant, float linear, float quadratic);

// RayIntersection
int32_t M3G_RayIntersection_create(M3GHandle* out);
int32_t M3G_RayIntersection_getDistance(M3GHandle h, float* out);
int32_t M3G_RayIntersection_getNormalX(M3GHandle h, float* out);
int32_t M3G_RayIntersection_getNormalY(M3GHandle h, float* out);
int32_t M3G_RayIntersection_getNormalZ(M3GHandle h, float* out);
int32_t M3G_RayIntersection_getIntersected(M3GHandle h, M3GHandle* out);
int32_t M3G_RayIntersection_getSubmeshIndex(M3GHandle h, int32_t* out);
int32_t M3G_RayIntersection_getTextureS(M3GHandle h, int32_t index, float* out);
int32_t M3G_RayIntersection_getTextureT(M3GHandle h, int32_t index, float* out);
int32_t M3G_RayIntersection_getRay(M3GHandle h, int32_t count, float* ray);

// VertexArray
int32_t M3G_VertexArray_create(int32_t numVertices, int32_t numComponents, int32_t componentSize,
                               M3GHandle* out);
int32_t M3G_VertexArray_getVertexCount(M3GHandle h, int32_t* out);
int32_t M3G_VertexArray_getComponentCount(M3GHandle h, int32_t* out);
int32_t M3G_VertexArray_getComponentType(M3GHandle h, int32_t* out);
int32_t M3G_VertexArray_getShorts(M3GHandle h, int32_t first, int32_t count, int32_t arrayCount,
                                  int16_t* values);
int32_t M3G_VertexArray_setShorts(M3GHandle h, int32_t first, int32_t count, int32_t arrayCount,
                                  const int16_t* values);
int32_t M3G_VertexArray_getBytes(M3GHandle h, int32_t first, int32_t count, int32_t arrayCount,
                                 int8_t* values);
int32_t M3G_VertexArray_setBytes(M3GHandle h, int32_t first, int32_t count, int32_t arrayCount,
                                 const int8_t* values);

// VertexBuffer
int32_t M3G_VertexBuffer_create(M3GHandle* out);
int32_t M3G_VertexBuffer_getNormals(M3GHandle h, M3GHandle* out);
int32_t M3G_VertexBuffer_getColors(M3GHandle h, M3GHandle* out);
int32_t M3G_VertexBuffer_getDefaultColor(M3GHandle h, int32_t* out);
int32_t M3G_VertexBuffer_getVertexCount(M3GHandle h, int32_t* out);
int32_t M3G_VertexBuffer_setDefaultColor(M3GHandle h, int32_t value);
int32_t M3G_VertexBuffer_setNormals(M3GHandle h, M3GHandle value);
int32_t M3G_VertexBuffer_setColors(M3GHandle h, M3GHandle value);
int32_t M3G_VertexBuffer_getPositions(M3GHandle h, int32_t count, float* scaleBias, M3GHandle* out);
int32_t M3G_VertexBuffer_setPositions(M3GHandle h, M3GHandle positions, float scale, int32_t count,
                                      const float* bias);
int32_t M3G_VertexBuffer_getTexCoords(M3GHandle h, int32_t index, int32_t count, float* scaleBias,
                                      M3GHandle* out);
int32_t M3G_VertexBuffer_setTexCoords(M3GHandle h, int32_t index, M3GHandle coords, float scale,
                                      int32_t count, const float* bias);

// IndexBuffer
int32_t M3G_IndexBuffer_getIndexCount(M3GHandle h, int32_t* out);
int32_t M3G_IndexBuffer_getIndices(M3GHandle h, int32_t count, int32_t* indices);

// TriangleStripArray
int32_t M3G_TriangleStripArray_createImplicit(int32_t firstIndex, int32_t count,
                                              const int32_t* stripLengths, M3GHandle* out);
int32_t M3G_TriangleStripArray_createExplicit(int32_t indexCount, const int32_t* indices,
                                              int32_t stripCount, const int32_t* stripLengths,
                                              M3GHandle* out);

// Mesh
int32_t M3G_Mesh_create(M3GHandle vertexBuffer, M3GHandle indexBuffer, M3GHandle appearance,
                        M3GHandle* out);
int32_t M3G_Mesh_createMulti(M3GHandle vertexBuffer, int32_t indexCount,
                             const M3GHandle* indexBuffers, int32_t appearanceCount,
                             const M3GHandle* appearances, M3GHandle* out);
int32_t M3G_Mesh_getSubmeshCount(M3GHandle h, int32_t* out);
int32_t M3G_Mesh_getVertexBuffer(M3GHandle h, M3GHandle* out);
int32_t M3G_Mesh_getIndexBuffer(M3GHandle h, int32_t index, M3GHandle* out);
int32_t M3G_Mesh_getAppearance(M3GHandle h, int32_t index, M3GHandle* out);
int32_t M3G_Mesh_setAppearance(M3GHandle h, int32_t index, M3GHandle appearance);

// SkinnedMesh
int32_t M3G_SkinnedMesh_create(M3GHandle vertexBuffer, M3GHandle indexBuffer, M3GHandle appearance,
                               M3GHandle skeleton, M3GHandle* out);
int32_t M3G_SkinnedMesh_createMulti(M3GHandle vertexBuffer, int32_t indexCount,
                                    const M3GHandle* indexBuffers, int32_t appearanceCount,
                                    const M3GHandle* appearances, M3GHandle skeleton,
                                    M3GHandle* out);
int32_t M3G_SkinnedMesh_getSkeleton(M3GHandle h, M3GHandle* out);
int32_t M3G_SkinnedMesh_addTransform(M3GHandle h, M3GHandle bone, int32_t weight,
                                     int32_t firstVertex, int32_t numVertices);
int32_t M3G_SkinnedMesh_getBoneVertices(M3GHandle h, M3GHandle bone, int32_t indexCount,
                                        int32_t* indices, int32_t weightCount, float* weights,
                                        int32_t* out);
int32_t M3G_SkinnedMesh_getBoneTransform(M3GHandle h, M3GHandle bone, M3GHandle transform);

// MorphingMesh
int32_t M3G_MorphingMesh_create(M3GHandle base, int32_t targetCount, const M3GHandle* targets,
                                M3GHandle indexBuffer, M3GHandle appearance, M3GHandle* out);
int32_t M3G_MorphingMesh_createMulti(M3GHandle base, int32_t targetCount, const M3GHandle* targets,
                                     int32_t indexCount, const M3GHandle* indexBuffers,
                                     int32_t appearanceCount, const M3GHandle* appearances,
                                     M3GHandle* out);
int32_t M3G_MorphingMesh_getMorphTargetCount(M3GHandle h, int32_t* out);
int32_t M3G_MorphingMesh_getMorphTarget(M3GHandle h, int32_t index, M3GHandle* out);
int32_t M3G_MorphingMesh_getWeights(M3GHandle h, int32_t count, float* weights);
int32_t M3G_MorphingMesh_setWeights(M3GHandle h, int32_t count, const float* weights);

// KeyframeSequence
int32_t M3G_KeyframeSequence_create(int32_t numKeyframes, int32_t numComponents,
                                    int32_t interpolation, M3GHandle* out);
int32_t M3G_KeyframeSequence_getDuration(M3GHandle h, int32_t* out);
int32_t M3G_KeyframeSequence_getRepeatMode(M3GHandle h, int32_t* out);
int32_t M3G_KeyframeSequence_getKeyframeCount(M3GHandle h, int32_t* out);
int32_t M3G_KeyframeSequence_getComponentCount(M3GHandle h, int32_t* out);
int32_t M3G_KeyframeSequence_getInterpolationType(M3GHandle h, int32_t* out);
int32_t M3G_KeyframeSequence_getValidRangeFirst(M3GHandle h, int32_t* out);
int32_t M3G_KeyframeSequence_getValidRangeLast(M3GHandle h, int32_t* out);
int32_t M3G_KeyframeSequence_setDuration(M3GHandle h, int32_t value);
int32_t M3G_KeyframeSequence_setRepeatMode(M3GHandle h, int32_t value);
int32_t M3G_KeyframeSequence_getKeyframe(M3GHandle h, int32_t index, int32_t count, float* value,
                                         int32_t* out);
int32_t M3G_KeyframeSequence_setKeyframe(M3GHandle h, int32_t index, int32_t time, int32_t count,
                                         const float* value);
int32_t M3G_KeyframeSequence_setValidRange(M3GHandle h, int32_t first, int32_t last);

// AnimationTrack
int32_t M3G_AnimationTrack_create(M3GHandle sequence, int32_t property, M3GHandle* out);
int32_t M3G_AnimationTrack_getController(M3GHandle h, M3GHandle* out);
int32_t M3G_AnimationTrack_getKeyframeSequence(M3GHandle h, M3GHandle* out);
int32_t M3G_AnimationTrack_getTargetProperty(M3GHandle h, int32_t* out);
int32_t M3G_AnimationTrack_setController(M3GHandle h, M3GHandle value);

// AnimationController
int32_t M3G_AnimationController_create(M3GHandle* out);
int32_t M3G_AnimationController_getWeight(M3GHandle h, float* out);
int32_t M3G_AnimationController_getSpeed(M3GHandle h, float* out);
int32_t M3G_AnimationController_getActiveIntervalStart(M3GHandle h, int32_t* out);
int32_t M3G_AnimationController_getActiveIntervalEnd(M3GHandle h, int32_t* out);
int32_t M3G_AnimationController_getRefWorldTime(M3GHandle h, int32_t* out);
int32_t M3G_AnimationController_setWeight(M3GHandle h, float value);
int32_t M3G_AnimationController_setActiveInterval(M3GHandle h, int32_t start, int32_t end);
int32_t M3G_AnimationController_getPosition(M3GHandle h, int32_t worldTime, float* out);
int32_t M3G_AnimationController_setPosition(M3GHandle h, float sequenceTime, int32_t worldTime);
int32_t M3G_AnimationController_setSpeed(M3GHandle h, float speed, int32_t worldTime);

// Appearance
int32_t M3G_Appearance_create(M3GHandle* out);
int32_t M3G_Appearance_getLayer(M3GHandle h, int32_t* out);
int32_t M3G_Appearance_getMaterial(M3GHandle h, M3GHandle* out);
int32_t M3G_Appearance_getFog(M3GHandle h, M3GHandle* out);
int32_t M3G_Appearance_getCompositingMode(M3GHandle h, M3GHandle* out);
int32_t M3G_Appearance_getPolygonMode(M3GHandle h, M3GHandle* out);
int32_t M3G_Appearance_setLayer(M3GHandle h, int32_t value);
int32_t M3G_Appearance_setMaterial(M3GHandle h, M3GHandle value);
int32_t M3G_Appearance_setFog(M3GHandle h, M3GHandle value);
int32_t M3G_Appearance_setCompositingMode(M3GHandle h, M3GHandle value);
int32_t M3G_Appearance_setPolygonMode(M3GHandle h, M3GHandle value);
int32_t M3G_Appearance_getTexture(M3GHandle h, int32_t index, M3GHandle* out);
int32_t M3G_Appearance_setTexture(M3GHandle h, int32_t index, M3GHandle texture);

// CompositingMode
int32_t M3G_CompositingMode_create(M3GHandle* out);
int32_t M3G_CompositingMode_getAlphaThreshold(M3GHandle h, float* out);
int32_t M3G_CompositingMode_getDepthOffsetFactor(M3GHandle h, float* out);
int32_t M3G_CompositingMode_getDepthOffsetUnits(M3GHandle h, float* out);
int32_t M3G_CompositingMode_getBlending(M3GHandle h, int32_t* out);
int32_t M3G_CompositingMode_isColorWriteEnabled(M3GHandle h, int32_t* out);
int32_t M3G_CompositingMode_isAlphaWriteEnabled(M3GHandle h, int32_t* out);
int32_t M3G_CompositingMode_isDepthWriteEnabled(M3GHandle h, int32_t* out);
int32_t M3G_CompositingMode_isDepthTestEnabled(M3GHandle h, int32_t* out);
int32_t M3G_CompositingMode_setAlphaThreshold(M3GHandle h, float value);
int32_t M3G_CompositingMode_setBlending(M3GHandle h, int32_t value);
int32_t M3G_CompositingMode_setColorWriteEnable(M3GHandle h, int32_t value);
int32_t M3G_CompositingMode_setAlphaWriteEnable(M3GHandle h, int32_t value);
int32_t M3G_CompositingMode_setDepthWriteEnable(M3GHandle h, int32_t value);
int32_t M3G_CompositingMode_setDepthTestEnable(M3GHandle h, int32_t value);
int32_t M3G_CompositingMode_setDepthOffset(M3GHandle h, float factor, float units);

// PolygonMode
int32_t M3G_PolygonMode_create(M3GHandle* out);
int32_t M3G_PolygonMode_getCulling(M3GHandle h, int32_t* out);
int32_t M3G_PolygonMode_getShading(M3GHandle h, int32_t* out);
int32_t M3G_PolygonMode_getWinding(M3GHandle h, int32_t* out);
int32_t M3G_PolygonMode_isLocalCameraLightingEnabled(M3GHandle h, int32_t* out);
int32_t M3G_PolygonMode_isPerspectiveCorrectionEnabled(M3GHandle h, int32_t* out);
int32_t M3G_PolygonMode_isTwoSidedLightingEnabled(M3GHandle h, int32_t* out);
int32_t M3G_PolygonMode_setCulling(M3GHandle h, int32_t value);
int32_t M3G_PolygonMode_setShading(M3GHandle h, int32_t value);
int32_t M3G_PolygonMode_setWinding(M3GHandle h, int32_t value);
int32_t M3G_PolygonMode_setLocalCameraLightingEnable(M3GHandle h, int32_t value);
int32_t M3G_PolygonMode_setPerspectiveCorrectionEnable(M3GHandle h, int32_t value);
int32_t M3G_PolygonMode_setTwoSidedLightingEnable(M3GHandle h, int32_t value);

// Material
int32_t M3G_Material_create(M3GHandle* out);
int32_t M3G_Material_getShininess(M3GHandle h, float* out);
int32_t M3G_Material_isVertexColorTrackingEnabled(M3GHandle h, int32_t* out);
int32_t M3G_Material_setShininess(M3GHandle h, float value);
int32_t M3G_Material_setVertexColorTrackingEnable(M3GHandle h, int32_t value);
int32_t M3G_Material_getColor(M3GHandle h, int32_t target, int32_t* out);
int32_t M3G_Material_setColor(M3GHandle h, int32_t target, int32_t argb);

// Fog
int32_t M3G_Fog_create(M3GHandle* out);
int32_t M3G_Fog_getColor(M3GHandle h, int32_t* out);
int32_t M3G_Fog_getMode(M3GHandle h, int32_t* out);
int32_t M3G_Fog_getDensity(M3GHandle h, float* out);
int32_t M3G_Fog_getNearDistance(M3GHandle h, float* out);
int32_t M3G_Fog_getFarDistance(M3GHandle h, float* out);
int32_t M3G_Fog_setColor(M3GHandle h, int32_t value);
int32_t M3G_Fog_setDensity(M3GHandle h, float value);
int32_t M3G_Fog_setMode(M3GHandle h, int32_t value);
int32_t M3G_Fog_setLinear(M3GHandle h, float near, float far);

// Texture2D
int32_t M3G_Texture2D_create(M3GHandle image, M3GHandle* out);
int32_t M3G_Texture2D_getImage(M3GHandle h, M3GHandle* out);
int32_t M3G_Texture2D_getBlending(M3GHandle h, int32_t* out);
int32_t M3G_Texture2D_getBlendColor(M3GHandle h, int32_t* out);
int32_t M3G_Texture2D_getImageFilter(M3GHandle h, int32_t* out);
int32_t M3G_Texture2D_getLevelFilter(M3GHandle h, int32_t* out);
int32_t M3G_Texture2D_getWrappingS(M3GHandle h, int32_t* out);
int32_t M3G_Texture2D_getWrappingT(M3GHandle h, int32_t* out);
int32_t M3G_Texture2D_setImage(M3GHandle h, M3GHandle value);
int32_t M3G_Texture2D_setBlending(M3GHandle h, int32_t value);
int32_t M3G_Texture2D_setBlendColor(M3GHandle h, int32_t value);
int32_t M3G_Texture2D_setWrapping(M3GHandle h, int32_t s, int32_t t);
int32_t M3G_Texture2D_setFiltering(M3GHandle h, int32_t level, int32_t image);

// Background
int32_t M3G_Background_create(M3GHandle* out);
int32_t M3G_Background_getColor(M3GHandle h, int32_t* out);
int32_t M3G_Background_getImageModeX(M3GHandle h, int32_t* out);
int32_t M3G_Background_getImageModeY(M3GHandle h, int32_t* out);
int32_t M3G_Background_getCropX(M3GHandle h, int32_t* out);
int32_t M3G_Background_getCropY(M3GHandle h, int32_t* out);
int32_t M3G_Background_getCropWidth(M3GHandle h, int32_t* out);
int32_t M3G_Background_getCropHeight(M3GHandle h, int32_t* out);
int32_t M3G_Background_getImage(M3GHandle h, M3GHandle* out);
int32_t M3G_Background_isColorClearEnabled(M3GHandle h, int32_t* out);
int32_t M3G_Background_isDepthClearEnabled(M3GHandle h, int32_t* out);
int32_t M3G_Background_setColor(M3GHandle h, int32_t value);
int32_t M3G_Background_setColorClearEnable(M3GHandle h, int32_t value);
int32_t M3G_Background_setDepthClearEnable(M3GHandle h, int32_t value);
int32_t M3G_Background_setImage(M3GHandle h, M3GHandle value);
int32_t M3G_Background_setImageMode(M3GHandle h, int32_t modeX, int32_t modeY);
int32_t M3G_Background_setCrop(M3GHandle h, int32_t x, int32_t y, int32_t width, int32_t height);

// Sprite3D
int32_t M3G_Sprite3D_create(int32_t scaled, M3GHandle image, M3GHandle appearance, M3GHandle* out);
int32_t M3G_Sprite3D_getAppearance(M3GHandle h, M3GHandle* out);
int32_t M3G_Sprite3D_getImage(M3GHandle h, M3GHandle* out);
int32_t M3G_Sprite3D_getCropX(M3GHandle h, int32_t* out);
int32_t M3G_Sprite3D_getCropY(M3GHandle h, int32_t* out);
int32_t M3G_Sprite3D_getCropWidth(M3GHandle h, int32_t* out);
int32_t M3G_Sprite3D_getCropHeight(M3GHandle h, int32_t* out);
int32_t M3G_Sprite3D_isScaled(M3GHandle h, int32_t* out);
int32_t M3G_Sprite3D_setAppearance(M3GHandle h, M3GHandle value);
int32_t M3G_Sprite3D_setImage(M3GHandle h, M3GHandle value);
int32_t M3G_Sprite3D_setCrop(M3GHandle h, int32_t x, int32_t y, int32_t width, int32_t height);

// Image2D
int32_t M3G_Image2D_create(int32_t format, int32_t width, int32_t height, int32_t count,
                           const uint8_t* pixels, M3GHandle* out);
int32_t M3G_Image2D_createPalettized(int32_t format, int32_t width, int32_t height,
                                     int32_t pixelCount, const uint8_t* pixels,
                                     int32_t paletteCount, const uint8_t* palette, M3GHandle* out);
int32_t M3G_Image2D_createMutable(int32_t format, int32_t width, int32_t height, M3GHandle* out);
int32_t M3G_Image2D_createForImage(int32_t format, int32_t width, int32_t height, int32_t flag,
                                   M3GHandle* out);
int32_t M3G_Image2D_getFormat(M3GHandle h, int32_t* out);
int32_t M3G_Image2D_getWidth(M3GHandle h, int32_t* out);
int32_t M3G_Image2D_getHeight(M3GHandle h, int32_t* out);
int32_t M3G_Image2D_isMutable(M3GHandle h, int32_t* out);
int32_t M3G_Image2D_set(M3GHandle h, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t count, const uint8_t* pixels);
int32_t M3G_Image2D_getColorPlane(M3GHandle h, uint16_t** out);
int32_t M3G_Image2D_getAlphaPlane(M3GHandle h, uint8_t** out);

// Graphics3D
int32_t M3G_Graphics3D_getInstance(M3GHandle* out);
int32_t M3G_Graphics3D_bindImage(M3GHandle h, M3GHandle value);
int32_t M3G_Graphics3D_setTargetOptions(M3GHandle h, int32_t depthBuffer, int32_t hints);
int32_t M3G_Graphics3D_bindSurface(M3GHandle h, int32_t width, int32_t height, int32_t stride,
                                   uint16_t* pixels, int32_t clipX, int32_t clipY,
                                   int32_t clipWidth, int32_t clipHeight);
/// Refreshes the bound surface's description (its pixels may have moved and its size or stride
/// changed since binding); the clip rectangle stays.
int32_t M3G_Graphics3D_updateSurfacePointer(M3GHandle h, int32_t width, int32_t height,
                                            int32_t stride, uint16_t* pixels);
int32_t M3G_Graphics3D_setViewport(M3GHandle h, int32_t x, int32_t y, int32_t width,
                                   int32_t height);
int32_t M3G_Graphics3D_setDepthRange(M3GHandle h, float near, float far);
int32_t M3G_Graphics3D_clear(M3GHandle h, M3GHandle value);
int32_t M3G_Graphics3D_renderWorld(M3GHandle h, M3GHandle value);
int32_t M3G_Graphics3D_renderPrimitive(M3GHandle h, M3GHandle vertexBuffer, M3GHandle indexBuffer,
                                       M3GHandle appearance, M3GHandle transform, int32_t scope);
int32_t M3G_Graphics3D_renderNode(M3GHandle h, M3GHandle node, M3GHandle transform);
int32_t M3G_Graphics3D_getCamera(M3GHandle h, M3GHandle transform, M3GHandle* out);
int32_t M3G_Graphics3D_setCamera(M3GHandle h, M3GHandle camera, M3GHandle transform);
int32_t M3G_Graphics3D_setLight(M3GHandle h, int32_t index, M3GHandle light, M3GHandle transform);
int32_t M3G_Graphics3D_getLight(M3GHandle h, int32_t index, M3GHandle transform, M3GHandle* out);
int32_t M3G_Graphics3D_addLight(M3GHandle h, M3GHandle light, M3GHandle transform, int32_t* out);
int32_t M3G_Graphics3D_resetLights(M3GHandle h);
int32_t M3G_Graphics3D_getDepthRangeNear(M3GHandle h, float* out);
int32_t M3G_Graphics3D_getDepthRangeFar(M3GHandle h, float* out);
int32_t M3G_Graphics3D_isDepthBufferEnabled(M3GHandle h, int32_t* out);
int32_t M3G_Graphics3D_getHints(M3GHandle h, int32_t* out);
int32_t M3G_Graphics3D_getLightCount(M3GHandle h, int32_t* out);
int32_t M3G_Graphics3D_getProperty(int32_t index, int32_t* out);

// Loader
int32_t M3G_Loader_create(M3GHandle* out);
int32_t M3G_Loader_onDataStart(M3GHandle h, int32_t admitVariant, int32_t* out);
int32_t M3G_Loader_onData(M3GHandle h, int32_t count, const uint8_t* data, int32_t offset,
                          int32_t length, int32_t* out);
int32_t M3G_Loader_onDataEnd(M3GHandle h, int32_t* out);
int32_t M3G_Loader_onError(M3GHandle h, int32_t code);
int32_t M3G_Loader_getRootCount(M3GHandle h, int32_t* out);
int32_t M3G_Loader_getbContainsExtensions(M3GHandle h, int32_t* out);
int32_t M3G_Loader_getRoot(M3GHandle h, int32_t index, M3GHandle* out);
int32_t M3G_Loader_getXREFName(M3GHandle h, int32_t count, uint8_t* name, int32_t* out);
int32_t M3G_Loader_resolveXREF(M3GHandle h, M3GHandle value);

// PNG data decoded with libpng into a new immutable Image2D (RGB, RGBA, LUMINANCE,
// LUMINANCE_ALPHA or a palette image); 1 and the handle, or 0 with handle 0.
int32_t M3GNative_decodePng(int32_t length, const uint8_t* data, M3GHandle* out);

#ifdef __cplusplus
}
#endif

#endif  // ZELK_M3G_KIT_H
