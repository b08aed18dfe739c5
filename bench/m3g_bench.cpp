// Rates of the 3D renderer, to compare changes: a textured, lit, depth-tested grid mesh seen in
// perspective (triangles and covered pixels per second) and a full-screen textured quad with
// linear filtering (pixels per second), into a 240 x 320 RGB565 surface. With an .m3g file as
// argument, also the frames per second of its World animated 33 ms a frame and rendered into
// a 176 x 208 surface (the figure the Java API's benchmark stands beside); with a frame count
// after it, only that many frames of the file and their time (for instruction counts).
// With --pixels <frames> <nearest|linear> [texture repeats] or --triangles <frames>, only that
// many frames of the full-screen quad in perspective or of the grid, and how many pixels or
// triangles a frame draws, for bench/m3g_pixel_bench.py to divide the counted instructions by.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "m3g_kit.h"

namespace {

constexpr int kW = 240, kH = 320, kGrid = 32;  // grid of kGrid x kGrid quads

template <class F>
double rate(double unitsPerCall, F&& body) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  long calls = 0;
  double elapsed = 0;
  do {
    body();
    calls++;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < 0.5);
  return unitsPerCall * calls / elapsed;
}

void report(const char* what, double perSecond, const char* unit) {
  printf("%-34s %10.3f M%s/s\n", what, perSecond / 1e6, unit);
}

M3GHandle array(int n, int comps, const std::vector<int16_t>& v) {
  M3GHandle a = 0;
  M3G_VertexArray_create(n, comps, 2, &a);
  M3G_VertexArray_setShorts(a, 0, n, static_cast<int32_t>(v.size()), v.data());
  return a;
}

M3GHandle texture(int size, int32_t filter) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      bool check = ((x / 8) ^ (y / 8)) & 1;
      rgb.insert(rgb.end(), {uint8_t(check ? 230 : 40), uint8_t(x * 255 / size), uint8_t(y * 255 / size)});
    }
  }
  M3GHandle img = 0, tex = 0;
  M3G_Image2D_create(99, size, size, static_cast<int32_t>(rgb.size()), rgb.data(), &img);
  M3G_Texture2D_create(img, &tex);
  M3G_Texture2D_setFiltering(tex, 208, filter);
  M3G_Texture2D_setBlending(tex, 227);  // modulate with the lit colour
  return tex;
}

/// The first World among the roots of an M3G file fed whole to the kit's reader; 0 when the
/// file cannot be read or holds none. The caller releases it.
M3GHandle loadWorld(const char* path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  M3GHandle loader = 0, world = 0;
  if (data.empty() || M3G_Loader_create(&loader) != 1) return 0;
  int32_t rc = 0;
  M3G_Loader_onDataStart(loader, 0, &rc);
  int32_t n = static_cast<int32_t>(data.size());
  if (rc == -1) M3G_Loader_onData(loader, n, data.data(), 0, n, &rc);
  if (rc == -1) M3G_Loader_onDataEnd(loader, &rc);
  int32_t roots = 0;
  if (rc == -1) M3G_Loader_getRootCount(loader, &roots);
  for (int32_t i = 0; i < roots; i++) {
    M3GHandle h = 0;
    int32_t id = -1;
    M3G_Loader_getRoot(loader, i, &h);
    M3G_Object3D_getClassId(h, &id);
    if (id == 27 && world == 0) {
      world = h;
    } else {
      M3G_Object3D_release(h);
    }
  }
  M3G_Object3D_release(loader);
  return world;
}

/// Frames per second of a file's World through the kit alone: for half a second, or exactly
/// count frames when count is above 0.
void sceneRate(const char* path, long count) {
  M3GHandle world = loadWorld(path);
  if (world == 0) {
    printf("%s: no World loaded\n", path);
    return;
  }
  constexpr int w = 176, h = 208;
  std::vector<uint16_t> px(w * h);
  M3GHandle g = 0;
  M3G_Graphics3D_getInstance(&g);
  M3G_Graphics3D_setTargetOptions(g, 1, 0);
  M3G_Graphics3D_bindSurface(g, w, h, w, px.data(), 0, 0, w, h);
  int32_t t = 0;
  auto frame = [&] {
    int32_t next = 0;
    M3G_Object3D_animate(world, t, &next);
    t += 33;
    M3G_Graphics3D_renderWorld(g, world);
  };
  double frames = 0;
  if (count > 0) {
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; i++) frame();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames = s > 0 ? static_cast<double>(count) / s : 0;
  } else {
    frames = rate(1, frame);
  }
  M3G_Graphics3D_bindImage(g, 0);
  printf("%-34s %10.1f frames/s (%dx%d)\n", path, frames, w, h);
  M3G_Object3D_release(g);
  M3G_Object3D_release(world);
}

/// A wavy grid 2 x 2 units of kGrid x kGrid quads in strips, with normals and texture
/// coordinates 0..1.
void makeGrid(M3GHandle* vb, M3GHandle* ib) {
  int n = (kGrid + 1) * (kGrid + 1);
  std::vector<int16_t> pos, nrm, tc;
  for (int j = 0; j <= kGrid; j++) {
    for (int i = 0; i <= kGrid; i++) {
      float x = 2.0f * i / kGrid - 1, y = 2.0f * j / kGrid - 1;
      float z = 0.15f * std::sin(6 * x) * std::cos(5 * y);
      pos.insert(pos.end(), {int16_t(x * 4096), int16_t(y * 4096), int16_t(z * 4096)});
      float nx = -0.9f * std::cos(6 * x) * std::cos(5 * y), ny = 0.75f * std::sin(6 * x) * std::sin(5 * y);
      float len = std::sqrt(nx * nx + ny * ny + 1);
      nrm.insert(nrm.end(), {int16_t(nx / len * 32767), int16_t(ny / len * 32767), int16_t(32767 / len)});
      tc.insert(tc.end(), {int16_t(i * 256 / kGrid), int16_t(j * 256 / kGrid)});
    }
  }
  std::vector<int32_t> idx, lens;
  for (int j = 0; j < kGrid; j++) {
    for (int i = 0; i <= kGrid; i++) {
      idx.push_back(j * (kGrid + 1) + i);
      idx.push_back((j + 1) * (kGrid + 1) + i);
    }
    lens.push_back(2 * (kGrid + 1));
  }
  M3G_VertexBuffer_create(vb);
  float zero[3] = {0, 0, 0};
  M3G_VertexBuffer_setPositions(*vb, array(n, 3, pos), 1.0f / 4096, 3, zero);
  M3G_VertexBuffer_setNormals(*vb, array(n, 3, nrm));
  M3G_VertexBuffer_setTexCoords(*vb, 0, array(n, 2, tc), 1.0f / 256, 2, zero);
  M3G_TriangleStripArray_createExplicit(static_cast<int32_t>(idx.size()), idx.data(),
                                        static_cast<int32_t>(lens.size()), lens.data(), ib);
}

/// The camera of the grid: perspective, 3.2 units back, the grid tilted away by 35 degrees.
M3GHandle gridView(M3GHandle g) {
  M3GHandle cam = 0, camT = 0, model = 0;
  M3G_Camera_create(&cam);
  M3G_Camera_setPerspective(cam, 60, static_cast<float>(kW) / kH, 0.5f, 20);
  M3G_Transform_create(&camT);
  float back[3] = {0, 0, 3.2f};
  M3G_Transform_postTranslate(camT, back);
  M3G_Graphics3D_setCamera(g, cam, camT);
  M3G_Transform_create(&model);
  float rot[4] = {-35, 1, 0, 0};
  M3G_Transform_postRotate(model, rot);
  return model;
}

/// A directional light tilted over the scene, added to the context.
void addLight(M3GHandle g) {
  M3GHandle light = 0, lightT = 0;
  M3G_Light_create(&light);
  M3G_Transform_create(&lightT);
  float tilt[4] = {-30, 1, 1, 0};
  M3G_Transform_postRotate(lightT, tilt);
  int32_t li = 0;
  M3G_Graphics3D_addLight(g, light, lightT, &li);
}

/// An appearance lit by a grey material, its texture modulating the lit colour.
M3GHandle litTextured(int32_t filter) {
  M3GHandle ap = 0, mat = 0, pm = 0;
  M3G_Appearance_create(&ap);
  M3G_Material_create(&mat);
  M3G_Material_setColor(mat, 8192, 0x00808080);
  M3G_Material_setShininess(mat, 20);
  M3G_Appearance_setMaterial(ap, mat);
  M3G_PolygonMode_create(&pm);
  M3G_PolygonMode_setCulling(pm, 162);
  M3G_Appearance_setPolygonMode(ap, pm);
  M3G_Appearance_setTexture(ap, 0, texture(64, filter));
  return ap;
}

/// Exactly `frames` frames of a textured, lit quad in perspective that covers the whole
/// 240 x 320 surface, leaning back from the viewer (depth tested and written, no clears in
/// between: every frame draws every pixel), its 64 x 64 texture repeated `repeats` times on each
/// axis (4: magnified, about 3 to 9 pixels a texel across; 40: every pixel a texel or more
/// apart); prints the pixels a frame draws.
void pixelFrames(long frames, int32_t filter, int16_t repeats) {
  std::vector<uint16_t> px(kW * kH, 0xF81F);
  M3GHandle g = 0;
  M3G_Graphics3D_getInstance(&g);
  M3G_Graphics3D_setTargetOptions(g, 1, 0);
  M3G_Graphics3D_bindSurface(g, kW, kH, kW, px.data(), 0, 0, kW, kH);
  M3GHandle cam = 0;
  M3G_Camera_create(&cam);
  M3G_Camera_setPerspective(cam, 60, static_cast<float>(kW) / kH, 0.5f, 50);
  M3G_Graphics3D_setCamera(g, cam, 0);
  addLight(g);
  // The plane z = -(4 + y / 4), from y -8 (2 units away) to y 8 (6 away), 16 units wide.
  float zero[3] = {0, 0, 0};
  M3GHandle vb = 0, ib = 0;
  M3G_VertexBuffer_create(&vb);
  M3G_VertexBuffer_setPositions(vb, array(4, 3, {-8, -8, -2, 8, -8, -2, -8, 8, -6, 8, 8, -6}), 1, 3, zero);
  M3G_VertexBuffer_setNormals(vb, array(4, 3, {0, -7948, 31790, 0, -7948, 31790, 0, -7948, 31790, 0, -7948, 31790}));
  const int16_t r = repeats;
  M3G_VertexBuffer_setTexCoords(vb, 0, array(4, 2, {0, r, r, r, 0, 0, r, 0}), 1, 2, zero);
  int32_t len = 4;
  M3G_TriangleStripArray_createImplicit(0, 1, &len, &ib);
  M3GHandle ap = litTextured(filter), model = 0;
  M3G_Transform_create(&model);
  M3G_Graphics3D_renderPrimitive(g, vb, ib, ap, model, -1);
  long covered = 0;
  for (uint16_t p : px) covered += p != 0xF81F;
  for (long i = 1; i < frames; i++) M3G_Graphics3D_renderPrimitive(g, vb, ib, ap, model, -1);
  printf("pixels a frame: %ld of %d\n", covered, kW * kH);
  M3G_Graphics3D_bindImage(g, 0);
}

/// Exactly `frames` frames of the lit, textured grid (linear filtering; depth tested and
/// written, no clears in between); prints the triangles a frame draws and the pixels they cover.
void triangleFrames(long frames) {
  std::vector<uint16_t> px(kW * kH, 0xF81F);
  M3GHandle g = 0;
  M3G_Graphics3D_getInstance(&g);
  M3G_Graphics3D_setTargetOptions(g, 1, 0);
  M3G_Graphics3D_bindSurface(g, kW, kH, kW, px.data(), 0, 0, kW, kH);
  M3GHandle model = gridView(g);
  addLight(g);
  M3GHandle vb = 0, ib = 0;
  makeGrid(&vb, &ib);
  M3GHandle ap = litTextured(209);
  M3G_Graphics3D_renderPrimitive(g, vb, ib, ap, model, -1);
  long covered = 0;
  for (uint16_t p : px) covered += p != 0xF81F;
  for (long i = 1; i < frames; i++) M3G_Graphics3D_renderPrimitive(g, vb, ib, ap, model, -1);
  printf("triangles a frame: %d covering %ld pixels\n", 2 * kGrid * kGrid, covered);
  M3G_Graphics3D_bindImage(g, 0);
}

}  // namespace

int main(int argc, char** argv) {
  M3G_Engine_init();
  if (argc > 2 && std::strcmp(argv[1], "--pixels") == 0) {
    bool linear = argc > 3 && std::strcmp(argv[3], "linear") == 0;
    long repeats = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 4;
    if (repeats < 1 || repeats > 1000) repeats = 4;
    pixelFrames(std::strtol(argv[2], nullptr, 10), linear ? 209 : 210, static_cast<int16_t>(repeats));
    M3G_Engine_term();
    return 0;
  }
  if (argc > 2 && std::strcmp(argv[1], "--triangles") == 0) {
    triangleFrames(std::strtol(argv[2], nullptr, 10));
    M3G_Engine_term();
    return 0;
  }
  if (argc > 2) {
    sceneRate(argv[1], std::strtol(argv[2], nullptr, 10));
    M3G_Engine_term();
    return 0;
  }
  if (argc > 1) sceneRate(argv[1], 0);
  std::vector<uint16_t> px(kW * kH);
  M3GHandle g = 0;
  M3G_Graphics3D_getInstance(&g);
  M3G_Graphics3D_setTargetOptions(g, 1, 0);
  M3G_Graphics3D_bindSurface(g, kW, kH, kW, px.data(), 0, 0, kW, kH);

  float zero[3] = {0, 0, 0};
  M3GHandle vb = 0, ib = 0;
  makeGrid(&vb, &ib);
  M3GHandle ap = litTextured(209);

  M3GHandle model = gridView(g);
  addLight(g);

  // Pixels the mesh covers in one frame: those that differ from a sentinel clear.
  M3GHandle bg = 0;
  M3G_Background_create(&bg);
  M3G_Background_setColor(bg, 0x00FF00FF);
  M3G_Graphics3D_clear(g, bg);
  uint16_t sentinel = px[0];
  M3G_Graphics3D_renderPrimitive(g, vb, ib, ap, model, -1);
  long covered = 0;
  for (uint16_t p : px) covered += p != sentinel;
  double tris = 2.0 * kGrid * kGrid;
  double frames = rate(1, [&] {
    M3G_Graphics3D_clear(g, bg);
    M3G_Graphics3D_renderPrimitive(g, vb, ib, ap, model, -1);
  });
  printf("lit textured grid: %.0f triangles, %ld pixels covered of %d\n", tris, covered, kW * kH);
  report("lit textured grid", frames * tris, "tri");
  report("lit textured grid", frames * static_cast<double>(covered), "px");

  // A full-screen quad (parallel camera), linear filtering.
  M3GHandle quadVb = 0, quadIb = 0, quadAp = 0, par = 0;
  M3G_VertexBuffer_create(&quadVb);
  M3G_VertexBuffer_setPositions(quadVb, array(4, 3, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0}), 1, 3, zero);
  M3G_VertexBuffer_setTexCoords(quadVb, 0, array(4, 2, {0, 4, 4, 4, 0, 0, 4, 0}), 1, 2, zero);
  int32_t qlen = 4;
  M3G_TriangleStripArray_createImplicit(0, 1, &qlen, &quadIb);
  M3G_Appearance_create(&quadAp);
  M3G_Appearance_setTexture(quadAp, 0, texture(64, 209));
  M3G_Camera_create(&par);
  M3G_Camera_setParallel(par, 2, static_cast<float>(kW) / kH, -1, 1);
  M3GHandle scale = 0;
  M3G_Transform_create(&scale);
  float s[3] = {static_cast<float>(kW) / kH, 1, 1};
  M3G_Transform_postScale(scale, s);
  M3G_Graphics3D_setCamera(g, par, 0);
  report("full-screen textured quad", rate(kW * kH, [&] {
           M3G_Graphics3D_renderPrimitive(g, quadVb, quadIb, quadAp, scale, -1);
         }), "px");
  M3G_Engine_term();
  return 0;
}
