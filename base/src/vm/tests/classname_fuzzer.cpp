// Fuzzes class lookup by name, as Class.forName gets it from applications: any text is looked
// up (internal or visible), descriptor names build array classes; a class found must carry
// the very name asked for. The world is rebuilt every few thousand inputs so that interned
// names and device classes do not pile up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "classes.h"
#include "startimage.h"

namespace {

using namespace zelk;

// A heap and object space over a small image with a few classes and array classes.
struct World {
  test::ImageBuilder img;
  ClassImage classImage;
  LowMemoryChunkSource source{1u << 20, 8u << 20};
  Heap heap;
  ObjectSpace objects{heap};
  ClassRegistry registry;
  int inputs = 0;

  World() {
    Addr object = img.synth().objectClass();
    img.addPrimitiveArray("int", typecode::kInt, 2, "[I");
    img.addPrimitiveArray("byte", typecode::kByte, 0, "[B");
    Addr app = img.addClass("a.b.App", object, {}, 0, classflag::kPublic | classflag::kListedApi);
    img.addObjectArray(app, "[La.b.App;");
    img.addClass("a.b.Hidden", object, {});
    img.finish();
    classImage.open(img.imageStart());
    ImageParameters& p = classImage.parameters();
    if (!heap.start(classImage.sentinel(), &p.heapLow, &p.heapHigh, &source)) std::abort();
    objects.known().object = object;
    objects.known().string = img.synth().stringClass();
    objects.known().charArray = img.synth().charArrayClass();
    VmStatus st;
    if (!objects.initInterning(p.internTable, img.synth().stringArrayClass(), &st)) std::abort();
    registry.attach(p.classTable, &objects);
  }

  // A heap String of the bytes as Latin-1 characters, or 0.
  Addr string(const uint8_t* data, size_t size) {
    VmStatus st;
    Addr chars = objects.allocateArray(static_cast<int32_t>(size), objects.known().charArray, &st);
    if (chars == 0) return 0;
    Addr slot = heap.pushLocalRoot(chars);
    Addr s = objects.allocateObject(objects.known().string, &st);
    chars = loadWord(slot);
    heap.popLocalRoots(1);
    if (s == 0) return 0;
    for (size_t i = 0; i < size; ++i) ptr<uint16_t>(chars + layout::ARRAY_DATA)[i] = data[i];
    StringObject& so = *ptr<StringObject>(s);
    so.value = chars;
    so.offset = layout::ARRAY_DATA;
    so.length = static_cast<int32_t>(size);
    return s;
  }
};

std::unique_ptr<World> g_world;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 256) return 0;
  if (!g_world || ++g_world->inputs > 2000) g_world = std::make_unique<World>();
  World& w = *g_world;
  bool internal = (data[0] & 1) != 0;
  Addr name = w.string(data + 1, size - 1);
  if (name == 0) return 0;
  Addr slot = w.heap.pushLocalRoot(name);
  ClassLookup r = w.registry.loadClass(name, internal);
  name = loadWord(slot);
  w.heap.popLocalRoots(1);
  if (r.cls != 0) {
    if (r.failure != ClassFailure::None) std::abort();
    if (!stringEquals(ptr<ClassDescriptor>(r.cls)->name, name)) std::abort();
    if (w.registry.classForNumber(classNumberOf(r.cls)) != r.cls) std::abort();
  } else if (r.failure == ClassFailure::None) {
    std::abort();
  }
  return 0;
}
