// Glue of Appearance, CompositingMode, PolygonMode, Material, Fog, Texture2D, Background and
// Sprite3D: bags of rendering attributes, nearly all generic getters and setters.
#include "m3g_glue.h"

using namespace m3gglue;

namespace {

int32_t intWord(int i) { return static_cast<int32_t>(word(i)); }

/// The handle of a create-style kit call, checked.
int32_t madeHandle(int32_t kitResult, M3GHandle out) {
  return checked(kitResult) != 0 ? static_cast<int32_t>(out) : 0;
}

}  // namespace

extern "C" {

// ---- Appearance ----
int32_t M3GNative_Appearance_create() { return create(M3G_Appearance_create); }
int32_t M3GNative_Appearance_getLayer() { return getInt(M3G_Appearance_getLayer); }
void M3GNative_Appearance_setLayer() { setIntChecked(M3G_Appearance_setLayer); }
int32_t M3GNative_Appearance_getMaterialImpl() { return getObject(M3G_Appearance_getMaterial); }
int32_t M3GNative_Appearance_getFogImpl() { return getObject(M3G_Appearance_getFog); }
int32_t M3GNative_Appearance_getCompositingModeImpl() {
  return getObject(M3G_Appearance_getCompositingMode);
}
int32_t M3GNative_Appearance_getPolygonModeImpl() {
  return getObject(M3G_Appearance_getPolygonMode);
}
void M3GNative_Appearance_setMaterialImpl() { setObject(M3G_Appearance_setMaterial); }
void M3GNative_Appearance_setFogImpl() { setObject(M3G_Appearance_setFog); }
void M3GNative_Appearance_setCompositingModeImpl() {
  setObject(M3G_Appearance_setCompositingMode);
}
void M3GNative_Appearance_setPolygonModeImpl() { setObject(M3G_Appearance_setPolygonMode); }
int32_t M3GNative_Appearance_getTextureImpl() {
  M3GHandle out = 0;
  return madeHandle(M3G_Appearance_getTexture(self(), intWord(1), &out), out);
}
void M3GNative_Appearance_setTextureImpl() {
  checked(M3G_Appearance_setTexture(self(), intWord(1), argHandle(2, kSlotObject3D)));
}

// ---- CompositingMode ----
int32_t M3GNative_CompositingMode_create() { return create(M3G_CompositingMode_create); }
int32_t M3GNative_CompositingMode_getAlphaThreshold() {
  return getFloat(M3G_CompositingMode_getAlphaThreshold);
}
int32_t M3GNative_CompositingMode_getDepthOffsetFactor() {
  return getFloat(M3G_CompositingMode_getDepthOffsetFactor);
}
int32_t M3GNative_CompositingMode_getDepthOffsetUnits() {
  return getFloat(M3G_CompositingMode_getDepthOffsetUnits);
}
int32_t M3GNative_CompositingMode_getBlending() { return getInt(M3G_CompositingMode_getBlending); }
int32_t M3GNative_CompositingMode_isColorWriteEnabled() {
  return getBool(M3G_CompositingMode_isColorWriteEnabled);
}
int32_t M3GNative_CompositingMode_isAlphaWriteEnabled() {
  return getBool(M3G_CompositingMode_isAlphaWriteEnabled);
}
int32_t M3GNative_CompositingMode_isDepthWriteEnabled() {
  return getBool(M3G_CompositingMode_isDepthWriteEnabled);
}
int32_t M3GNative_CompositingMode_isDepthTestEnabled() {
  return getBool(M3G_CompositingMode_isDepthTestEnabled);
}
void M3GNative_CompositingMode_setAlphaThreshold() {
  setFloatChecked(M3G_CompositingMode_setAlphaThreshold);
}
void M3GNative_CompositingMode_setBlending() { setIntChecked(M3G_CompositingMode_setBlending); }
void M3GNative_CompositingMode_setColorWriteEnable() {
  setBool(M3G_CompositingMode_setColorWriteEnable);
}
void M3GNative_CompositingMode_setAlphaWriteEnable() {
  setBool(M3G_CompositingMode_setAlphaWriteEnable);
}
void M3GNative_CompositingMode_setDepthWriteEnable() {
  setBool(M3G_CompositingMode_setDepthWriteEnable);
}
void M3GNative_CompositingMode_setDepthTestEnable() {
  setBool(M3G_CompositingMode_setDepthTestEnable);
}
void M3GNative_CompositingMode_setDepthOffset() {
  checked(M3G_CompositingMode_setDepthOffset(self(), wordFloat(1), wordFloat(2)));
}

// ---- PolygonMode ----
int32_t M3GNative_PolygonMode_create() { return create(M3G_PolygonMode_create); }
int32_t M3GNative_PolygonMode_getCulling() { return getInt(M3G_PolygonMode_getCulling); }
int32_t M3GNative_PolygonMode_getShading() { return getInt(M3G_PolygonMode_getShading); }
int32_t M3GNative_PolygonMode_getWinding() { return getInt(M3G_PolygonMode_getWinding); }
int32_t M3GNative_PolygonMode_isLocalCameraLightingEnabled() {
  return getBool(M3G_PolygonMode_isLocalCameraLightingEnabled);
}
int32_t M3GNative_PolygonMode_isPerspectiveCorrectionEnabled() {
  return getBool(M3G_PolygonMode_isPerspectiveCorrectionEnabled);
}
int32_t M3GNative_PolygonMode_isTwoSidedLightingEnabled() {
  return getBool(M3G_PolygonMode_isTwoSidedLightingEnabled);
}
void M3GNative_PolygonMode_setCulling() { setIntChecked(M3G_PolygonMode_setCulling); }
void M3GNative_PolygonMode_setShading() { setIntChecked(M3G_PolygonMode_setShading); }
void M3GNative_PolygonMode_setWinding() { setIntChecked(M3G_PolygonMode_setWinding); }
void M3GNative_PolygonMode_setLocalCameraLightingEnable() {
  setBool(M3G_PolygonMode_setLocalCameraLightingEnable);
}
void M3GNative_PolygonMode_setPerspectiveCorrectionEnable() {
  setBool(M3G_PolygonMode_setPerspectiveCorrectionEnable);
}
void M3GNative_PolygonMode_setTwoSidedLightingEnable() {
  setBool(M3G_PolygonMode_setTwoSidedLightingEnable);
}

// ---- Material ----
int32_t M3GNative_Material_create() { return create(M3G_Material_create); }
int32_t M3GNative_Material_getShininess() { return getFloat(M3G_Material_getShininess); }
int32_t M3GNative_Material_isVertexColorTrackingEnabled() {
  return getBool(M3G_Material_isVertexColorTrackingEnabled);
}
void M3GNative_Material_setShininess() { setFloatChecked(M3G_Material_setShininess); }
void M3GNative_Material_setVertexColorTrackingEnable() {
  setBool(M3G_Material_setVertexColorTrackingEnable);
}
int32_t M3GNative_Material_getColor() {
  int32_t out = 0;
  checked(M3G_Material_getColor(self(), intWord(1), &out));
  return out;
}
void M3GNative_Material_setColor() {
  checked(M3G_Material_setColor(self(), intWord(1), intWord(2)));
}

// ---- Fog ----
int32_t M3GNative_Fog_create() { return create(M3G_Fog_create); }
int32_t M3GNative_Fog_getColor() { return getInt(M3G_Fog_getColor); }
int32_t M3GNative_Fog_getMode() { return getInt(M3G_Fog_getMode); }
int32_t M3GNative_Fog_getDensity() { return getFloat(M3G_Fog_getDensity); }
int32_t M3GNative_Fog_getNearDistance() { return getFloat(M3G_Fog_getNearDistance); }
int32_t M3GNative_Fog_getFarDistance() { return getFloat(M3G_Fog_getFarDistance); }
void M3GNative_Fog_setColor() { setInt(M3G_Fog_setColor); }
void M3GNative_Fog_setDensity() { setFloatChecked(M3G_Fog_setDensity); }
void M3GNative_Fog_setMode() { setIntChecked(M3G_Fog_setMode); }
void M3GNative_Fog_setLinear() { checked(M3G_Fog_setLinear(self(), wordFloat(1), wordFloat(2))); }

// ---- Texture2D ----
int32_t M3GNative_Texture2D_create() {
  M3GHandle out = 0;
  return madeHandle(M3G_Texture2D_create(argHandle(0, kSlotObject3D), &out), out);
}
int32_t M3GNative_Texture2D_getImageImpl() { return getObject(M3G_Texture2D_getImage); }
void M3GNative_Texture2D_setImageImpl() { setObjectChecked(M3G_Texture2D_setImage); }
int32_t M3GNative_Texture2D_getBlending() { return getInt(M3G_Texture2D_getBlending); }
int32_t M3GNative_Texture2D_getBlendColor() { return getInt(M3G_Texture2D_getBlendColor); }
int32_t M3GNative_Texture2D_getImageFilter() { return getInt(M3G_Texture2D_getImageFilter); }
int32_t M3GNative_Texture2D_getLevelFilter() { return getInt(M3G_Texture2D_getLevelFilter); }
int32_t M3GNative_Texture2D_getWrappingS() { return getInt(M3G_Texture2D_getWrappingS); }
int32_t M3GNative_Texture2D_getWrappingT() { return getInt(M3G_Texture2D_getWrappingT); }
void M3GNative_Texture2D_setBlending() { setIntChecked(M3G_Texture2D_setBlending); }
void M3GNative_Texture2D_setBlendColor() { setInt(M3G_Texture2D_setBlendColor); }
void M3GNative_Texture2D_setWrapping() {
  checked(M3G_Texture2D_setWrapping(self(), intWord(1), intWord(2)));
}
void M3GNative_Texture2D_setFiltering() {
  checked(M3G_Texture2D_setFiltering(self(), intWord(1), intWord(2)));
}

// ---- Background ----
int32_t M3GNative_Background_create() { return create(M3G_Background_create); }
int32_t M3GNative_Background_getColor() { return getInt(M3G_Background_getColor); }
int32_t M3GNative_Background_getImageModeX() { return getInt(M3G_Background_getImageModeX); }
int32_t M3GNative_Background_getImageModeY() { return getInt(M3G_Background_getImageModeY); }
int32_t M3GNative_Background_getCropX() { return getInt(M3G_Background_getCropX); }
int32_t M3GNative_Background_getCropY() { return getInt(M3G_Background_getCropY); }
int32_t M3GNative_Background_getCropWidth() { return getInt(M3G_Background_getCropWidth); }
int32_t M3GNative_Background_getCropHeight() { return getInt(M3G_Background_getCropHeight); }
int32_t M3GNative_Background_getImageImpl() { return getObject(M3G_Background_getImage); }
int32_t M3GNative_Background_isColorClearEnabled() {
  return getBool(M3G_Background_isColorClearEnabled);
}
int32_t M3GNative_Background_isDepthClearEnabled() {
  return getBool(M3G_Background_isDepthClearEnabled);
}
void M3GNative_Background_setColor() { setInt(M3G_Background_setColor); }
void M3GNative_Background_setColorClearEnable() { setBool(M3G_Background_setColorClearEnable); }
void M3GNative_Background_setDepthClearEnable() { setBool(M3G_Background_setDepthClearEnable); }
void M3GNative_Background_setImageImpl() { setObjectChecked(M3G_Background_setImage); }
void M3GNative_Background_setImageMode() {
  checked(M3G_Background_setImageMode(self(), intWord(1), intWord(2)));
}
void M3GNative_Background_setCrop() {
  checked(M3G_Background_setCrop(self(), intWord(1), intWord(2), intWord(3), intWord(4)));
}

// ---- Sprite3D ----
int32_t M3GNative_Sprite3D_create() {
  M3GHandle out = 0;
  return madeHandle(M3G_Sprite3D_create(wordBool(0), argHandle(1, kSlotObject3D),
                                        argHandle(2, kSlotObject3D), &out),
                    out);
}
int32_t M3GNative_Sprite3D_getAppearanceImpl() { return getObject(M3G_Sprite3D_getAppearance); }
int32_t M3GNative_Sprite3D_getImageImpl() { return getObject(M3G_Sprite3D_getImage); }
int32_t M3GNative_Sprite3D_getCropX() { return getInt(M3G_Sprite3D_getCropX); }
int32_t M3GNative_Sprite3D_getCropY() { return getInt(M3G_Sprite3D_getCropY); }
int32_t M3GNative_Sprite3D_getCropWidth() { return getInt(M3G_Sprite3D_getCropWidth); }
int32_t M3GNative_Sprite3D_getCropHeight() { return getInt(M3G_Sprite3D_getCropHeight); }
int32_t M3GNative_Sprite3D_isScaled() {
  int32_t out = 0;
  M3G_Sprite3D_isScaled(self(), &out);
  return out & 0xFF;
}
void M3GNative_Sprite3D_setAppearanceImpl() { setObject(M3G_Sprite3D_setAppearance); }
void M3GNative_Sprite3D_setImageImpl() { setObjectChecked(M3G_Sprite3D_setImage); }
void M3GNative_Sprite3D_setCrop() {
  checked(M3G_Sprite3D_setCrop(self(), intWord(1), intWord(2), intWord(3), intWord(4)));
}

}  // extern "C"
