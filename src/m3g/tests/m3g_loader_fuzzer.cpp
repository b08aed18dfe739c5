// Fuzzes the M3G file reader: the input is fed in blocks (the last byte picks the block
// size), XREF stops are answered with a new Group each, and what loads is animated, picked,
// rendered into a small surface, duplicated and released. No input may crash, read or write
// outside its bytes or leak objects.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "m3g_kit.h"

namespace {

/// Walks a loaded object a little: animate, pick from groups, duplicate.
void exercise(M3GHandle root) {
  int32_t validity = 0;
  M3G_Object3D_animate(root, 0, &validity);
  M3G_Object3D_animate(root, 1234, &validity);
  int32_t cls = -1;
  M3G_Object3D_getClassId(root, &cls);
  if (cls == 8 || cls == 27) {
    float o[3] = {0, 0, 10}, d[3] = {0, 0, -1};
    int32_t hit = 0;
    M3GHandle ri = 0;
    M3G_RayIntersection_create(&ri);
    M3G_Group_pickRay(root, -1, o, d, ri, &hit);
    M3G_Object3D_release(ri);
  }
  // Render: a world through its own camera, anything else as a node before a fixed camera
  // (objects that are not nodes are refused by the call).
  static uint16_t pixels[48 * 64];
  M3GHandle g = 0, cam = 0;
  M3G_Graphics3D_getInstance(&g);
  M3G_Graphics3D_setTargetOptions(g, 1, 0);
  M3G_Graphics3D_bindSurface(g, 48, 64, 48, pixels, 0, 0, 48, 64);
  if (cls == 27) {
    M3G_Graphics3D_renderWorld(g, root);
  } else {
    M3G_Camera_create(&cam);
    M3G_Camera_setPerspective(cam, 60, 0.75f, 0.1f, 1000);
    M3GHandle t = 0;
    M3G_Transform_create(&t);
    float back[3] = {0, 0, 50};
    M3G_Transform_postTranslate(t, back);
    M3G_Graphics3D_setCamera(g, cam, t);
    M3G_Graphics3D_renderNode(g, root, 0);
    M3G_Graphics3D_setCamera(g, 0, 0);
    M3G_Object3D_release(t);
    M3G_Object3D_release(cam);
  }
  M3G_Graphics3D_bindImage(g, 0);
  M3G_Object3D_release(g);
  M3GHandle copy = 0;
  if (M3G_Object3D_duplicate(root, &copy) == 1) M3G_Object3D_release(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = M3G_Engine_init() == 1;
  if (!started || size < 1) return 0;
  // The last byte picks the block size without being taken from the file, so the seed files
  // load unchanged: below 16 the whole input goes in one call.
  size_t block = data[size - 1] < 16 ? size : static_cast<size_t>(data[size - 1]) * 16;
  M3GHandle l = 0;
  if (M3G_Loader_create(&l) != 1) __builtin_trap();
  int32_t rc = 0;
  M3G_Loader_onDataStart(l, size & 1, &rc);
  std::vector<M3GHandle> resolved;
  size_t pos = 0;
  while (rc == -1 && pos < size) {
    size_t n = block < size - pos ? block : size - pos;
    M3G_Loader_onData(l, static_cast<int32_t>(size), data, static_cast<int32_t>(pos),
                      static_cast<int32_t>(n), &rc);
    if (rc >= 0) {
      if (static_cast<size_t>(rc) > n) __builtin_trap();  // a resume point inside the block
      int32_t len = 0;
      while (M3G_Loader_getXREFName(l, 0, nullptr, &len) == 1 && len >= 0) {
        M3GHandle g = 0;
        M3G_Group_create(&g);
        if (M3G_Loader_resolveXREF(l, g) != 1) __builtin_trap();
        resolved.push_back(g);
      }
      M3G_Loader_onData(l, static_cast<int32_t>(size), data, static_cast<int32_t>(pos) + rc,
                        static_cast<int32_t>(n) - rc, &rc);
      if (rc >= 0) break;  // a second stop ends the load
    }
    pos += n;
  }
  if (rc == -1 || rc == -11) M3G_Loader_onDataEnd(l, &rc);
  if (rc == -1) {
    int32_t count = 0;
    M3G_Loader_getRootCount(l, &count);
    for (int32_t i = 0; i < count; i++) {
      M3GHandle r = 0;
      if (M3G_Loader_getRoot(l, i, &r) != 1 || r == 0) __builtin_trap();
      exercise(r);
      M3G_Object3D_release(r);
    }
  }
  M3G_Object3D_release(l);
  for (M3GHandle g : resolved) M3G_Object3D_release(g);
  return 0;
}
